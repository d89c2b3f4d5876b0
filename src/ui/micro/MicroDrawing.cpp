/*
 * Draws a microprogrammed datapath with child widgets for its boxes and lines for its wires. The
 * constructor creates the widgets once; a resize, a new zoom or a new simulator then runs Layout,
 * which sizes the three panels, places the boxes and rebuilds the wires. The Place methods record
 * in a TPlaces the rows and columns that SetTaps and AddWires read, so they must run before those
 * two. A wire that crosses from one panel to another is drawn as one piece per panel, and the
 * pieces meet only while both sides work out the same point. Without a simulator the boxes are
 * placed but no wires are drawn.
 */
#include "ui/micro/MicroDrawing.h"

#include "ui/app/ViewSettings.h"
#include "ui/widgets/DatapathLineBox.h"
#include "ui/widgets/DatapathWidgets.h"
#include "ui/widgets/DrawingSupport.h"

#include <QGroupBox>
#include <QResizeEvent>

#include <algorithm>

namespace dravik {

using namespace drawing;

namespace {

// These lengths are for 100 per cent and go through Z() wherever they are used; adding one to a
// widget's coordinate without Z() would break the drawing at other zooms.
constexpr int ControlFrameHeight = 200;
constexpr int BusWidth = 12;
// The datapath's columns: the S1 and S2 buses, then the registers (their names before them), the
// register file, C and the result bus, with these gaps.
constexpr int S1Left = 22;
// With a bus 12 wide, S1 covers 22 to 34 and S2 covers 42 to 54, so their wires join them at the
// centres 28 and 48.
constexpr int S2Left = 42;
// The smallest left edge of the register column; RegisterX moves the column further right when a
// name needs the room.
constexpr int RegisterLeft = 110;
constexpr int RegisterFileGap = 20;
constexpr int CToResultBus = 16;
// Measured from the bus's left edge to the panel's right edge: the bus centre lies 24 - 6 = 18
// from that edge, and C's box ends 24 + 16 = 40 from it.
constexpr int ResultBusToEdge = 24;

// Indexed by TRegIndex, so the order must stay that of the enumeration A, B, C, PC, MAR, MDR.
constexpr const char* RegisterNames[] = {"A", "B", "C", "PC", "MAR", "MDR"};

// One past the last column, in the parent's coordinates. QRect::right() is one less, so the two
// must not be mixed in the wire ends.
int Right(const QWidget* w) {
    return w->x() + w->width();
}
int Bottom(const QWidget* w) {
    return w->y() + w->height();
}
// Where a register's wire to the buses leaves it: below its lower left corner.
int BusRow(const QWidget* w, int zoom) {
    // Shared by the wires, the bus taps and the address multiplexer's inputs, which therefore stay
    // on one line when the distance of 5 is changed.
    return Bottom(w) + TViewSettings::Scaled(5, zoom);
}

} // namespace

// Made afresh by each Layout. The control values are in the control panel's coordinates and the
// others in the datapath panel's; AddWires adds a panel's offset when it continues a wire on the
// strip.
struct TMicroDrawing::TPlaces {
    // Control panel.
    int uarIn[3] = {0, 0, 0};
    // Needed in two panels: the control panel draws the constant's wire to its right edge on this
    // row, and the strip takes it up there.
    int constantY = 0; // where the constant leaves the microcode block
    // Datapath panel.
    int yU = 0, yL = 0, aluOut = 0; // ALU inputs and output
    int yK = 0;                     // microcode constant row
    int xReg = 0;
    // From the top down these rows are yMem, yIRup, irTop and cIR. The IR's wire to the left runs
    // on yIRup, 6 below the memory's row and 6 above the box, so it touches neither.
    int cIR = 0, irTop = 0, yIRup = 0, yMem = 0;
    int xRBc = 0; // result bus centre
    int s1 = 0, s2 = 0;
};

// Every widget gets a parent here, so Qt destroys it with the drawing. Nothing is placed yet:
// positions come with the first resize, zoom change or simulator. Siblings created later lie above
// earlier ones, so the order of creation is also the order of stacking.
TMicroDrawing::TMicroDrawing(const TConfiguration& configuration, QWidget* parent)
    : QWidget(parent), registerCount_(configuration.NumberOfRegisters()) {
    // The memory strip lies under the Control frame, so that its wires can pass beside the frame.
    strip_ = new TLineBox(this);
    controlFrame_ = new QGroupBox(QStringLiteral("Control"), this);
    datapathFrame_ = new QGroupBox(QStringLiteral("Datapath"), this);
    // A child of the drawing and not of the group box, so its position is in the drawing's
    // coordinates, which PlaceStrip and AddWires count on for the panels.
    control_ = new TLineBox(this);
    datapath_ = new TLineBox(this);

    const QFont small = SmallFont(this);
    const auto label = [&small](const QString& text, QWidget* area) { return NewLabel(text, area, small); };

    // Control.
    uar_ = new TRegBox(control_);
    uarName_ = label(QString::fromUtf8("\u00b5AR"), control_);
    uarMux_ = new TMuxBox(control_);
    uarMux_->SetInputs(3);
    uarMux_->SetLeftToRight(false);
    incrementer_ = new TComparatorBox(control_);
    incrementer_->SetLeftToRight(false);
    incrementer_->SetSymbol(TSymbolColour::Incrementer);
    plusOne_ = label(QStringLiteral("+1"), control_);
    microcode_ = new TShape3D(control_);
    jumpTable_ = new TShape3D(control_);
    for (TShape3D* block : {microcode_, jumpTable_}) {
        block->SetShape(TShape3D::TShape::Rectangle);
        block->SetSymbol(TSymbolColour::Microcode);
    }
    blockNames_[0] = label(QStringLiteral("Microcode"), control_);
    blockNames_[1] = label(QStringLiteral("Jump Table"), control_);
    for (TDatapathLabel* name : blockNames_) {
        name->setAlignment(Qt::AlignCenter);
        name->SetStandsOn(TSymbolColour::Microcode);
    }

    // Memory strip.
    memory_ = new TShape3D(strip_);
    memory_->SetShape(TShape3D::TShape::Rectangle);
    memory_->SetSymbol(TSymbolColour::Memory);
    memoryName_ = new TDatapathLabel(QStringLiteral("Memory"), strip_);
    memoryText_ = new TDatapathLabel(QStringLiteral("NOP"), strip_);
    for (TDatapathLabel* name : {memoryName_, memoryText_}) {
        name->setAlignment(Qt::AlignCenter);
        name->SetStandsOn(TSymbolColour::Memory);
    }

    // Datapath.
    for (auto& bus : bus_) {
        // Created before the other boxes of the panel, so the buses lie beneath whatever overlaps
        // them.
        bus = new TBusBox(datapath_);
        bus->resize(Z(BusWidth), bus->height());
    }
    alu_ = new TAluBox(datapath_);
    alu_->SetSymbol(TSymbolColour::Alu);
    aluText_ = new TDatapathLabel(QStringLiteral("NOP"), datapath_);
    regFile_ = new TRegFileBox(datapath_);
    for (int r = 0; r < RegCount; ++r) {
        reg_[static_cast<std::size_t>(r)] = new TRegBox(datapath_);
        names_[static_cast<std::size_t>(r)] = label(QString::fromLatin1(RegisterNames[r]), datapath_);
    }
    for (int k = 0; k < configuration.NumberOfExtraRegisters(); ++k) {
        // Box and label are added in pairs: Layout uses one index for both vectors, and
        // ExtraCount() looks at the boxes alone.
        extra_.push_back(new TRegBox(datapath_));
        extraNames_.push_back(label(QString::fromStdString(configuration.ExtraRegister(k)), datapath_));
    }
    ir_ = new TRegBox(datapath_);
    irName_ = label(QStringLiteral("IR"), datapath_);
    addressMux_ = new TMuxBox(datapath_);
    addressMux_->SetLeftToRight(false);
    mdrMux_ = new TMuxBox(datapath_);
    mdrMux_->SetLeftToRight(false);
    signExtender_ = new TShape3D(datapath_);
    signExtender_->SetShape(TShape3D::TShape::Ellipse);
    signExtender_->SetSymbol(TSymbolColour::Extender);

    valueBox_ = new TWireValueBox(this);
    for (TLineBox* area : {control_, strip_, datapath_})
        valueBox_->Watch(*area);
    // The box is a sibling of the panels and must stay above them, or they would cover it.
    valueBox_->raise();
}

// Hands out plain pointers to child widgets. The drawing keeps them, so whoever holds the result
// must let go of it before the drawing is destroyed.
TMViews TMicroDrawing::Views() {
    TMViews v;
    v.UAR = uar_;
    v.A = reg_[A];
    v.B = reg_[B];
    v.C = reg_[C];
    v.PC = reg_[PC];
    v.MAR = reg_[MAR];
    v.MDR = reg_[MDR];
    v.IR = ir_;
    v.RegisterFile = regFile_;
    v.UARMultiplexer = uarMux_;
    v.MDRMultiplexer = mdrMux_;
    v.AddressMultiplexer = addressMux_;
    v.S1Bus = bus_[0];
    v.S2Bus = bus_[1];
    // The ALU and the memory are represented by their text labels, not by their shapes.
    v.Alu = aluText_;
    v.Memory = memoryText_;
    for (std::size_t k = 0; k < extra_.size(); ++k)
        v.ExtraRegisters[k] = extra_[k];
    return v;
}

int TMicroDrawing::Z(int pixels) const {
    return TViewSettings::Scaled(pixels, zoom_);
}

// The new zoom is stored first because Z() reads it in all that follows. The labels are resized
// before Layout, since RegisterX measures the names to find the register column.
void TMicroDrawing::SetZoom(int percent) {
    if (percent == zoom_) return;
    zoom_ = percent;
    // The fonts followed the window; the labels take the size of their texts again.
    for (TDatapathLabel* label : findChildren<TDatapathLabel*>())
        label->adjustSize();
    for (TBusBox* bus : bus_)
        bus->resize(Z(BusWidth), bus->height());
    setMinimumHeight(MinimumDrawingHeight());
    updateGeometry();
    Layout();
}

// The simulator is not owned. Later layouts read it again and the wires are given addresses of its
// components, so it has to outlive its use here or be replaced first. Null is accepted and leaves
// the panels without wires.
void TMicroDrawing::SetSimulator(TMSimulator* simulator) {
    sim_ = simulator;
    Layout();
}

int TMicroDrawing::MinimumDrawingHeight() const {
    // At 100 per cent one extra register gives 372, so 392 holds; two give 404. At 150 per cent
    // two give 510 + 2 * 48 = 606.
    return std::max(Z(392), Z(340) + Z(RowSpacing) * ExtraCount());
}

TLineBox* TMicroDrawing::Area(TArea area) const {
    switch (area) {
    case TArea::Control:
        return control_;
    case TArea::MemoryStrip:
        return strip_;
    case TArea::Datapath:
        return datapath_;
    }
    // Reached only by a value that is none of the enumerators.
    return nullptr;
}

int TMicroDrawing::MinimumDrawingWidth(int drawingHeight) const {
    return Z(LeftColumnWidth) + RequiredDatapathWidth(drawingHeight);
}

QSize TMicroDrawing::minimumSizeHint() const {
    // Depends on the present height, so the layout system must be told when a new height changes
    // the width; resizeEvent does that.
    return {MinimumDrawingWidth(height()), MinimumDrawingHeight()};
}

QSize TMicroDrawing::sizeHint() const {
    // 750 by 560 at 100 per cent; from seven extra registers on, the minimum height of 340 + 7 *
    // 32 = 564 takes over.
    return {Z(LeftColumnWidth) + Z(520), std::max(Z(560), MinimumDrawingHeight())};
}

void TMicroDrawing::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A lower register file needs more columns: the window scrolls sideways before it cuts them.
    if (event->oldSize().height() != height() &&
        RequiredDatapathWidth(height()) != RequiredDatapathWidth(event->oldSize().height()))
        updateGeometry();
    Layout();
}

// The box's top left corner is given; the name ends 4 before the box and is centred on its height.
// The name's width must be up to date, as it is not measured again here.
void TMicroDrawing::PlaceRegister(TRegBox* box, TDatapathLabel* name, int x, int top, int width) {
    box->setGeometry(x, top, width, box->BoxHeight());
    name->move(x - Z(4) - name->width(), CentreY(box) - name->height() / 2);
}

// Runs in a fixed order: panels, boxes, taps, wires. Width and height are raised to the minimum
// first, so a widget that is too small cuts the drawing off instead of pushing boxes over each
// other.
void TMicroDrawing::Layout() {
    const int w = std::max(width(), Z(LeftColumnWidth) + RequiredDatapathWidth(height()));
    const int h = std::max(height(), MinimumDrawingHeight());
    // The frame ends at 216 while the left column is 230 wide. The gap of 14 is where the wires on
    // the strip pass beside the frame.
    controlFrame_->setGeometry(0, 0, Z(LeftColumnWidth) - Z(14), Z(ControlFrameHeight));
    control_->setGeometry(Z(FrameSide), Z(FrameTop), controlFrame_->width() - 2 * Z(FrameSide),
                          Z(ControlFrameHeight) - Z(FrameTop) - Z(FrameSide));
    datapathFrame_->setGeometry(Z(LeftColumnWidth), 0, w - Z(LeftColumnWidth), h);
    datapath_->setGeometry(Z(LeftColumnWidth) + Z(FrameSide), Z(FrameTop),
                           datapathFrame_->width() - 2 * Z(FrameSide), h - Z(FrameTop) - Z(FrameSide));
    // The strip reaches the datapath's panel, across the frame's left line.
    strip_->setGeometry(0, 0, datapath_->x(), h);

    // PlaceStrip reads the address multiplexer's position and the memory's row, so it must follow
    // PlaceDatapath.
    TPlaces at;
    PlaceControl(at);
    PlaceDatapath(at);
    PlaceStrip(at);
    SetTaps(at);
    for (TLineBox* area : {control_, strip_, datapath_})
        area->Clear();
    // The old wires are already cleared, so a drawing whose simulator was taken away does not keep
    // them. The register file's lines are made last because they depend on the width it has just
    // been given.
    if (sim_ != nullptr) {
        AddWires(at);
        regFile_->SetLines(TRegFile::ViewLines(sim_->RegFile().Registers(), regFile_->WidthInCharacters()));
    }
}

void TMicroDrawing::PlaceControl(TPlaces& at) {
    const int cw = control_->width();
    const int rw = uar_->WidthForDigits(8);
    uarName_->move(Z(60), 0);
    uar_->setGeometry(Z(60), uarName_->height(), rw, uar_->BoxHeight());
    uarMux_->PlaceInputs(Z(16), Z(10), Z(62), Z(132));
    // The rows are read back from the multiplexer, and the incrementer and jump table are then
    // centred on inputs 0 and 1, so that their wires run straight.
    for (int i = 0; i < 3; ++i)
        at.uarIn[i] = uarMux_->InputY(i);
    incrementer_->setGeometry(Z(36), at.uarIn[0] - Z(13), Z(18), Z(25));
    plusOne_->move(Z(38), Bottom(incrementer_) + 1);
    jumpTable_->setGeometry(Z(60), at.uarIn[1] - Z(14), Z(64), Z(28));
    // Takes the width left in the panel less a margin of 4, but at least 60.
    microcode_->setGeometry(Z(134), Z(44), std::max(Z(60), cw - Z(134) - Z(4)), Z(116));
    blockNames_[0]->setGeometry(microcode_->x() + Z(2), CentreY(microcode_) - Z(8),
                                microcode_->width() - Z(4), Z(16));
    blockNames_[1]->setGeometry(jumpTable_->x() + Z(2), CentreY(jumpTable_) - Z(8),
                                jumpTable_->width() - Z(4), Z(16));
    at.constantY = Z(70);
}

// Works from the bottom edge upwards for IR, the memory's row and MDR, and from the top downwards
// for A and the register file. RequiredDatapathWidth and PlaceDatapath both use it, so the width
// asked for fits the height really drawn.
TMicroDrawing::TRows TMicroDrawing::Rows(int hd) const {
    const int rh = reg_[A]->BoxHeight();
    TRows rows;
    rows.IRTop = hd - Z(8) - rh;
    rows.Memory = rows.IRTop - Z(12);
    rows.MDRTop = rows.Memory - Z(6) - rh - Z(5);
    // The top of the first extra register, or of PC when there are none: PC stands two rows above
    // MDR, and each extra register adds one row.
    const int firstRow = rows.MDRTop - (2 + ExtraCount()) * Z(RowSpacing);
    // A and B below the ALU; the register file beside them, from just below the ALU's output wire
    // down to the first register of the rows.
    rows.ATop = Z(AluTop) + (8 * Z(AluStep) + 2) + Z(10) + Z(10);
    // At 100 per cent 8 + 28 + 1 + 8 = 45, which is 8 below the ALU's output wire at 37; A's top
    // is 86.
    rows.RegisterFileTop = Z(AluTop) + 4 * Z(AluStep) + 1 + Z(8);
    // Never ends above B's bus row plus 8, so the two port wires, at the centres of A and B, meet
    // the register file even in a low drawing.
    rows.RegisterFileBottom = std::max(rows.ATop + Z(RowSpacing) + rh + Z(5) + Z(8), firstRow - Z(12));
    return rows;
}

int TMicroDrawing::RegisterX() const {
    // Right of the buses, with room for the widest name before the boxes.
    int widest = 0;
    for (const TDatapathLabel* name : names_)
        widest = std::max(widest, name->width());
    for (const TDatapathLabel* name : extraNames_)
        widest = std::max(widest, name->width());
    // The names have 110 - 66 = 44 pixels before the column must move: a widest name of 60 puts
    // the boxes at 126.
    return std::max(Z(RegisterLeft), Z(S2Left) + Z(BusWidth) + Z(8) + widest + Z(4));
}

// Adds up the same columns that PlaceDatapath subtracts from the panel's width; a gap changed in
// one has to change in the other. The height is reduced exactly as Layout does it, so both see the
// same rows.
int TMicroDrawing::RequiredDatapathWidth(int drawingHeight) const {
    const int hd = std::max(drawingHeight, MinimumDrawingHeight()) - Z(FrameTop) - Z(FrameSide);
    const TRows rows = Rows(hd);
    const int rw = reg_[A]->WidthForDigits(8);
    const int registerFile =
        regFile_->WidthForRegisters(registerCount_, rows.RegisterFileBottom - rows.RegisterFileTop);
    const int wd = RegisterX() + rw + Z(RegisterFileGap) + registerFile + Z(RegisterFileGap) + rw +
                   Z(CToResultBus) + Z(ResultBusToEdge);
    return std::max(Z(MinimumDatapathWidth), wd + 2 * Z(FrameSide));
}

void TMicroDrawing::PlaceDatapath(TPlaces& at) {
    const int wd = datapath_->width();
    const int hd = datapath_->height();
    const int rw = reg_[A]->WidthForDigits(8);
    const int rh = reg_[A]->BoxHeight();
    const TRows rows = Rows(hd);
    at.s1 = Z(S1Left);
    at.s2 = Z(S2Left);
    at.xReg = RegisterX();

    // The ALU at the top, fed by the buses on its left.
    const int d = Z(AluStep);
    // The step is scaled first and multiplied afterwards, here as in Rows, so rounding at a zoom
    // cannot move the ports against the box.
    alu_->setGeometry(Z(60), Z(AluTop), Z(29), (8 * Z(AluStep) + 2));
    // With a step of 7 the inputs are at 19 and 54 and the output at 37, in integer division; the
    // box reaches from 8 to 66.
    at.yU = Z(AluTop) + (3 * d) / 2 + 1;
    at.yL = Z(AluTop) + (13 * d) / 2 + 1;
    at.aluOut = Z(AluTop) + 4 * d + 1;
    aluText_->adjustSize();
    // The text changes while the simulator runs, so its label is measured again before it is
    // placed.
    aluText_->move(Right(alu_) + Z(4), at.aluOut + Z(4));
    at.yK = Bottom(alu_) + Z(10);

    // From the bottom up: IR, the memory's row, MDR, MAR, PC, the extra registers.
    at.irTop = rows.IRTop;
    at.cIR = at.irTop + rh / 2;
    at.yIRup = at.irTop - Z(6);
    at.yMem = rows.Memory;
    const int mdrTop = rows.MDRTop;
    PlaceRegister(reg_[MDR], names_[MDR], at.xReg, mdrTop, rw);
    PlaceRegister(reg_[MAR], names_[MAR], at.xReg, mdrTop - Z(RowSpacing), rw);
    PlaceRegister(reg_[PC], names_[PC], at.xReg, mdrTop - 2 * Z(RowSpacing), rw);
    const int n = ExtraCount();
    for (int k = 0; k < n; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // Keeps the configured order from the top down: with two extra registers the first is four
        // rows above MDR and the second three, right above PC at two.
        PlaceRegister(extra_[i], extraNames_[i], at.xReg, mdrTop - (2 + n - k) * Z(RowSpacing), rw);
    }

    PlaceRegister(reg_[A], names_[A], at.xReg, rows.ATop, rw);
    PlaceRegister(reg_[B], names_[B], at.xReg, rows.ATop + Z(RowSpacing), rw);
    ir_->setGeometry(Z(96), at.irTop, std::max(rw, wd - Z(96) - Z(10)), rh);
    irName_->move(Z(96) - Z(4) - irName_->width(), at.irTop - irName_->height() + 2);
    // Centred on IR's middle row, but pushed down if the IR's name would otherwise overlap it.
    signExtender_->setGeometry(Z(62), std::max(at.cIR - Z(7), Bottom(irName_)), Z(24), Z(15));

    // The result bus on the right, C beside the register file.
    const int xRB = wd - Z(ResultBusToEdge);
    at.xRBc = xRB + Z(BusWidth) / 2;
    const int xC = xRB - Z(CToResultBus) - rw;
    const int xRF = at.xReg + rw + Z(RegisterFileGap);
    const int rfTop = rows.RegisterFileTop;
    const int rfBottom = rows.RegisterFileBottom;
    // At the required width this comes out as exactly the width asked of the register file; the 40
    // is a floor.
    regFile_->setGeometry(xRF, rfTop, std::max(Z(40), xC - Z(RegisterFileGap) - xRF), rfBottom - rfTop);
    PlaceRegister(reg_[C], names_[C], xC, (rfTop + rfBottom) / 2 - rh / 2, rw);
    // Overrides the place PlaceRegister chose: the register file stands to the left of C, so the
    // name goes above the box.
    names_[C]->move(xC - names_[C]->width() - Z(2), reg_[C]->y() - names_[C]->height());
    mdrMux_->PlaceInputs(Right(reg_[MDR]) + Z(16), Z(10), CentreY(reg_[MDR]) - Z(8),
                         CentreY(reg_[MDR]) + Z(8));
    // The inputs lie on the bus rows of PC and MAR, so both registers have to be placed before
    // this.
    addressMux_->PlaceInputs(Z(6), Z(8), BusRow(reg_[PC], zoom_), BusRow(reg_[MAR], zoom_));

    // Both operand buses start 8 above the ALU's upper input and end 6 below IR's centre. The last
    // argument is a height, hence bottom minus top.
    bus_[0]->setGeometry(at.s1, at.yU - Z(8), Z(BusWidth), at.cIR + Z(6) - (at.yU - Z(8)));
    bus_[1]->setGeometry(at.s2, at.yU - Z(8), Z(BusWidth), at.cIR + Z(6) - (at.yU - Z(8)));
    bus_[2]->setGeometry(xRB, at.aluOut - Z(8), Z(BusWidth), mdrMux_->InputY(0) + Z(6) - (at.aluOut - Z(8)));
}

void TMicroDrawing::PlaceStrip(TPlaces& at) {
    const int dy = datapath_->y();
    const int top = dy + addressMux_->y() - Z(30);
    const int bottom = dy + at.yMem + Z(30);
    // Spans 30 to 200 in the left column, which leaves the space up to the datapath for the wires.
    memory_->setGeometry(Z(30), top, Z(LeftColumnWidth) - Z(60), bottom - top);
    memoryName_->setGeometry(memory_->x() + Z(2), memory_->y() + Z(6), memory_->width() - Z(4), Z(16));
    memoryText_->setGeometry(memory_->x() + Z(2), memory_->y() + Z(22), memory_->width() - Z(4), Z(16));
}

// Needs the buses and registers in their final places. As used here, kind 0 marks a wire on the
// bus's left, 1 one on its right and 2 one that crosses it.
void TMicroDrawing::SetTaps(const TPlaces& at) {
    const int n = ExtraCount();
    // Tap positions in the buses' own coordinates.
    const auto tap = [](TBusBox* bus, int i, int y, int kind) { bus->SetInput(i, y - bus->y(), kind); };
    for (int b = 0; b < 2; ++b) {
        TBusBox* bus = bus_[static_cast<std::size_t>(b)];
        const bool first = b == 0; // S1 is the left bus: wires from the right end there
        bus->SetInputs(7 + n);
        tap(bus, 0, first ? at.yU : at.yL, 1);
        tap(bus, 1, BusRow(reg_[first ? A : B], zoom_), 1);
        // The constant comes from the left and ends at S2, so it crosses S1.
        tap(bus, 2, at.yK, first ? 2 : 0);
        tap(bus, 3, BusRow(reg_[PC], zoom_), 2);
        tap(bus, 4, BusRow(reg_[MAR], zoom_), 2);
        tap(bus, 5, BusRow(reg_[MDR], zoom_), 2);
        // The sign extender's wire, like those of the extra registers below, comes from the right
        // and ends at S1, crossing S2 on the way.
        tap(bus, 6, at.cIR, first ? 1 : 2);
        for (int k = 0; k < n; ++k)
            tap(bus, 7 + k, BusRow(extra_[static_cast<std::size_t>(k)], zoom_), first ? 1 : 2);
    }
    TBusBox* result = bus_[2];
    result->SetInputs(5 + n);
    tap(result, 0, at.aluOut, 0);
    tap(result, 1, CentreY(reg_[C]), 0);
    tap(result, 2, CentreY(reg_[PC]), 0);
    tap(result, 3, CentreY(reg_[MAR]), 0);
    tap(result, 4, mdrMux_->InputY(0), 0);
    for (int k = 0; k < n; ++k)
        tap(result, 5 + k, CentreY(extra_[static_cast<std::size_t>(k)]), 0);
    result->SetIndex(0); // the ALU drives the result bus
}

// A wire starts at a point and follows a list of coordinates that are x and y in turn; the flag
// after the point is true when the first leg is horizontal. For example, {80, bottom}, false,
// {row, right} goes down to the row and then sideways. Layout clears the panels before calling
// this.
void TMicroDrawing::AddWires(const TPlaces& at) {
    TMSimulator& s = *sim_;
    const auto source = [&s](const char* name) { return s.FindSource(name); };

    // Control.
    TLineBox& c = *control_;
    const int muxRight = Right(uarMux_);
    c.AddWire(source("uAR Incrementer"), false, {incrementer_->x(), at.uarIn[0]}, true, {muxRight});
    c.AddWire(source("Jump Table Address"), false, {jumpTable_->x(), at.uarIn[1]}, true, {muxRight});
    c.AddWire(source("Microcode Address"), false, {microcode_->x(), at.uarIn[2]}, true, {muxRight});
    c.AddWire(&s.UARMultiplexer(), false, {uarMux_->x(), CentreY(uarMux_)}, true,
              {Z(6), CentreY(uar_), uar_->x()});
    c.AddWire(&s.UAR(), false, {Right(uar_), CentreY(uar_)}, true, {CentreX(microcode_), microcode_->y()});
    c.AddWire(&s.UAR(), false, {Z(80), Bottom(uar_)}, false, {at.uarIn[0], Right(incrementer_)});
    c.AddWire(source("Microcode Jump Table"), false, {microcode_->x(), at.uarIn[1]}, true,
              {Right(jumpTable_)});
    c.AddWire(source("Microcode Constant"), false, {Right(microcode_), at.constantY}, true, {c.width()});
    // Enters through the panel's lower edge at x = 90, below the jump table, which covers 60 to
    // 124. The strip's IR wire must end at the same x.
    c.AddWire(&s.IR(), false, {Z(90), c.height()}, false, {Bottom(jumpTable_)});

    // Memory strip (the strip lies at the drawing's origin).
    TLineBox& m = *strip_;
    const int dx = datapath_->x();
    const int dy = datapath_->y();
    // At 226 this lies between the Control frame's edge at 216 and the datapath frame at 230. The
    // IR's wire climbs 6 to the left, at 220, so the two do not run on top of each other.
    const int channel = Z(LeftColumnWidth) - Z(4);
    m.AddWire(source("Microcode Constant"), false,
              {control_->x() + control_->width(), control_->y() + at.constantY}, true,
              {channel, dy + at.yK, dx});
    m.AddWire(&s.IR(), false, {dx, dy + at.yIRup}, true,
              {channel - Z(6), Bottom(control_) + Z(10), control_->x() + Z(90), Bottom(control_)});
    m.AddWire(&s.AddressMultiplexer(), false, {dx, dy + CentreY(addressMux_)}, true, {Right(memory_)});
    m.AddWire(&s.MDR(), false, {dx, dy + BusRow(reg_[MDR], zoom_)}, true, {Right(memory_)});
    m.AddWire(&s.Memory(), false, {Right(memory_), dy + at.yMem}, true, {dx});

    // Datapath.
    TLineBox& p = *datapath_;
    const int s1c = at.s1 + Z(BusWidth) / 2;
    const int s2c = at.s2 + Z(BusWidth) / 2;
    const int regLeft = at.xReg + Z(6);
    const int regRight = Right(reg_[A]);
    p.AddWire(&s.S1Bus(), false, {s1c, at.yU}, true, {alu_->x()});
    p.AddWire(&s.S2Bus(), false, {s2c, at.yL}, true, {alu_->x()});
    p.AddWire(&s.Alu(), false, {Right(alu_) - 1, at.aluOut}, true, {at.xRBc});
    p.AddWire(&s.Alu(), false, {at.xRBc, CentreY(reg_[C])}, true, {Right(reg_[C])});
    for (TRegBox* target : {reg_[PC], reg_[MAR]})
        p.AddWire(&s.Alu(), false, {at.xRBc, CentreY(target)}, true, {Right(target)});
    for (TRegBox* target : extra_)
        p.AddWire(&s.Alu(), false, {at.xRBc, CentreY(target)}, true, {Right(target)});
    p.AddWire(&s.Alu(), false, {at.xRBc, mdrMux_->InputY(0)}, true, {Right(mdrMux_)});
    p.AddWire(&s.A(), false, {regLeft, Bottom(reg_[A])}, false, {BusRow(reg_[A], zoom_), s1c});
    p.AddWire(&s.B(), false, {regLeft, Bottom(reg_[B])}, false, {BusRow(reg_[B], zoom_), s2c});
    p.AddWire(&s.RegFile(), false, {regFile_->x(), CentreY(reg_[A])}, true, {regRight});
    p.AddWire(source("Register File (port 2)"), false, {regFile_->x(), CentreY(reg_[B])}, true, {regRight});
    p.AddWire(&s.C(), false, {reg_[C]->x(), CentreY(reg_[C])}, true, {Right(regFile_)});
    p.AddWire(&s.PC(), false, {regLeft, Bottom(reg_[PC])}, false,
              {BusRow(reg_[PC], zoom_), Right(addressMux_)});
    p.AddWire(&s.MAR(), false, {regLeft, Bottom(reg_[MAR])}, false,
              {BusRow(reg_[MAR], zoom_), Right(addressMux_)});
    for (int k = 0; k < ExtraCount(); ++k) {
        TRegBox* box = extra_[static_cast<std::size_t>(k)];
        p.AddWire(&s.ExtraRegister(k), false, {regLeft, Bottom(box)}, false, {BusRow(box, zoom_), s1c});
    }
    // Leaves at the panel's left edge; the strip carries it on to the memory on the same row, as
    // with the other wires that end or start at 0 here.
    p.AddWire(&s.MDR(), false, {regLeft, Bottom(reg_[MDR])}, false, {BusRow(reg_[MDR], zoom_), 0});
    p.AddWire(&s.MDRMultiplexer(), false, {mdrMux_->x(), CentreY(mdrMux_)}, true, {regRight});
    p.AddWire(source("Sign Extender"), false, {signExtender_->x(), at.cIR}, true, {s1c});
    p.AddWire(&s.IR(), false, {ir_->x(), at.cIR}, true, {Right(signExtender_)});
    p.AddWire(&s.IR(), false, {ir_->x() + Z(10), at.irTop}, false, {at.yIRup, 0});
    const int memoryTurn = Right(mdrMux_) + Z(8);
    p.AddWire(&s.Memory(), false, {0, at.yMem}, true, {memoryTurn, mdrMux_->InputY(1), Right(mdrMux_)});
    // Branches off the memory's wire above, between MDR and its multiplexer, and goes down to IR;
    // it is the only wire here that passes true as its second argument.
    p.AddWire(&s.Memory(), true, {regRight + Z(4), at.yMem}, false, {at.irTop});
    p.AddWire(&s.AddressMultiplexer(), false, {addressMux_->x(), CentreY(addressMux_)}, true, {0});
    p.AddWire(source("Microcode Constant"), false, {0, at.yK}, true, {s2c});
}

} // namespace dravik
