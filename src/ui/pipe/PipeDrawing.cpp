/*
 * Draws the pipelined datapath from child widgets that are created once and placed afresh on every
 * resize, zoom or change of machine. Layout first settles how wide the texts are and how many
 * lines the status boxes take, then places the datapath, the control unit and the memories in that
 * order, since each step reads positions set by the one before, and adds the wires last. TPlaces
 * carries the shared coordinates through these steps. The size hints use the same column and gap
 * helpers as the placing, so both must change together.
 */
#include "ui/pipe/PipeDrawing.h"

#include "common/Conversions.h"
#include "isa/Program.h"
#include "pipe/Control.h"
#include "pipe/PipeCode.h"
#include "ui/app/ViewSettings.h"
#include "ui/widgets/DatapathLineBox.h"
#include "ui/widgets/DatapathWidgets.h"
#include "ui/widgets/DrawingSupport.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QResizeEvent>

#include <algorithm>

namespace dravik {

using namespace drawing;

namespace {

// Indexed by TRegIndex, so the order must match it. IR and the names after it go to the control
// unit's panel, those before it to the datapath's; the constructor and AddWires both split the
// list at IR.
constexpr const char* RegisterNames[] = {"PC",   "PC1", "A",   "B",   "COND", "SMDR", "MAR", "RES1", "LMDR",
                                         "RES2", "IR",  "IR1", "IR2", "IR3",  "ST1",  "ST2", "ST3"};

constexpr int MuxWidth = 10;

// The control unit: its boxes keep this far from the panel's sides, and this far from each other
// (room for a decoder or nullifier square with a wire on either side).
constexpr int ControlMargin = 6;
constexpr int StageGap = 24;

// The datapath's columns: PC this far from the panel's left side; the least gap from ID/EX to EX/MEM
// (the EX stage's multiplexers, ALU and comparator); the write-back multiplexer this far right of
// MEM/WB, and LMDR's wire into it reaching this far right of it, this far from the panel's right side.
constexpr int PCLeft = 40;
constexpr int LeastExMemGap = 120;
constexpr int WriteBackMuxGap = 24;
constexpr int WriteBackWireReach = 14;
constexpr int RightMargin = 4;
// The data memory area starts this far right of EX/MEM, its box this far inside the area; the box's
// output wire down to LMDR keeps this far left of MEM/WB.
constexpr int DataMemoryGap = 14;
constexpr int DataMemoryInset = 16;
constexpr int DataPortToMemWb = 10;
constexpr int LeastMemoryBox = 40;
constexpr int WidestMemoryBox = 110;

// The text with every digit of its numbers replaced by the font's widest digit: hexadecimal after
// "0x", decimal in register numbers ("R31") and bracketed values ("[16]"); the widest the text gets
// with other values of as many digits.
QString WidestDigits(const QString& text, const QFontMetrics& fm) {
    const auto widest = [&fm](const QString& digits) {
        QChar best = digits.front();
        for (const QChar c : digits)
            if (fm.horizontalAdvance(c) > fm.horizontalAdvance(best)) best = c;
        return best;
    };
    const QChar hex = widest(QStringLiteral("0123456789ABCDEF"));
    const QChar decimal = widest(QStringLiteral("0123456789"));
    QString out = text;
    bool inHex = false;
    bool inDecimal = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar before = i > 0 ? text[i - 1] : QChar();
        // A run starts on the character after its prefix and ends at the first one that does not
        // fit. In "R31, 0x1F" the 3 and the 1 become the widest decimal digit, the comma ends the
        // run, the 0 and the x stay, and 1 and F become the widest hexadecimal digit. An R
        // followed by a letter, as in a mnemonic, is set and cleared within the same step.
        if (i >= 2 && before == QLatin1Char('x') && text[i - 2] == QLatin1Char('0')) inHex = true;
        if (before == QLatin1Char('[') || before == QLatin1Char('R')) inDecimal = true;
        inHex = inHex && (c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('F')));
        inDecimal = inDecimal && c.isDigit();
        if (inHex)
            out[i] = hex;
        else if (inDecimal)
            out[i] = decimal;
    }
    return out;
}

// The middle of the right edge in the coordinates of the widget's own panel, where an output wire
// starts. It may be used for wires of that panel only; other panels need the offset between the
// two.
QPoint Right(const QWidget* w) {
    return {w->x() + w->width(), w->y() + w->height() / 2};
}
QPoint Left(const QWidget* w) {
    return {w->x(), w->y() + w->height() / 2};
}

} // namespace

// Lives for one Layout call. The datapath's values, dmemLeft and xM54 included, are in that
// panel's coordinates, while cIR, cST and xPassControl are in the control unit's and the last two
// in the instruction memory area's. xPass and xPassControl are the same place seen from two
// panels.
struct TPipeDrawing::TPlaces {
    // Datapath panel.
    int w = 0, h = 0;
    int rw = 0, rh = 0;
    int yWB = 0, yRes1 = 0; // the write-back row and the RES1 row along the bottom
    int xB2 = 0, xB15 = 0;  // the PC and RES1 risers into the PC multiplexer
    int xWr = 0;            // the write-back riser into the A and B multiplexers
    int c0 = 0;             // right edge of the ID/EX column
    int xMux = 0;           // the S1, S2 and comparator multiplexers
    int xALU = 0, aluW = 0;
    int xJ = 0;           // the ALU's junction
    int xEM = 0, xMW = 0; // EX/MEM and MEM/WB columns
    int xJ13 = 0;         // the RES1 junction for the PC multiplexer
    int xWBM = 0;         // write-back multiplexer
    int xPass = 0;        // where IR1 enters the datapath from below
    int dmemLeft = 0, dmemHeight = 0;
    int xM54 = 0; // the data memory's output
    // Control unit panel.
    int cIR = 0, cST = 0;
    int xPassControl = 0;
    // Instruction memory area.
    int imemWireX = 0, imemRowY = 0;
};

TPipeDrawing::TPipeDrawing(QWidget* parent) : QWidget(parent) {
    datapathFrame_ = new QGroupBox(QStringLiteral("Datapath"), this);
    controlFrame_ = new QGroupBox(QStringLiteral("Control Unit"), this);
    dp_ = new TLineBox(this);
    cu_ = new TLineBox(this);
    imemArea_ = new TLineBox(this);
    dmemArea_ = new TLineBox(this);
    for (auto& p : passage_)
        p = new TLineBox(this);

    const QFont small = SmallFont(this);
    for (int r = 0; r < RegCount; ++r) {
        QWidget* area = r >= IR ? cu_ : dp_;
        reg_[static_cast<std::size_t>(r)] = new TRegBox(area);
        names_[static_cast<std::size_t>(r)] = NewLabel(QString::fromLatin1(RegisterNames[r]), area, small);
    }
    // Checked once the current event is done: a box's text arrives while the machine evaluates.
    for (int r = IR; r <= ST3; ++r)
        connect(reg_[static_cast<std::size_t>(r)], &TRegBox::TextCut, this, [this] {
            // Several boxes may report a cut text during one evaluation; the flag folds them into
            // one queued check. CheckNeeds clears it before anything else, so a cut that happens
            // during the check can queue another.
            if (checkPending_) return;
            checkPending_ = true;
            QMetaObject::invokeMethod(
                this, [this] { CheckNeeds(); }, Qt::QueuedConnection);
        });
    for (auto& m : mux_)
        m = new TMuxBox(dp_);
    // These two pass their value back to the left, so AddWires starts their output wires at the
    // left edge and brings their inputs to the right edge.
    mux_[PCMux]->SetLeftToRight(false);
    mux_[WBMux]->SetLeftToRight(false);
    // AddWires relies on these counts when it asks for InputY. CompMux takes B, write-back and
    // RES1. S1Mux takes PC1, A, write-back and RES1, but S2Mux has write-back and RES1 first, then
    // B and the sign extender.
    mux_[CompMux]->SetInputs(3);
    mux_[S1Mux]->SetInputs(4);
    mux_[S2Mux]->SetInputs(4);

    regFile_ = new TRegFileBox(dp_);
    alu_ = new TAluBox(dp_);
    alu_->SetSymbol(TSymbolColour::Alu);
    aluText_ = new TDatapathLabel(QStringLiteral("NOP"), dp_);
    comparator_ = new TComparatorBox(dp_);
    comparator_->SetSymbol(TSymbolColour::Comparator);
    compText_ = new TDatapathLabel(QStringLiteral("NOP"), dp_);
    incrementer_ = new TComparatorBox(dp_);
    incrementer_->SetSymbol(TSymbolColour::Incrementer);
    plusFour_ = new TDatapathLabel(QStringLiteral("+4"), dp_);
    signExtender_ = new TShape3D(dp_);
    signExtender_->SetShape(TShape3D::TShape::Ellipse);
    signExtender_->SetSymbol(TSymbolColour::Extender);
    decoder_ = new TShape3D(cu_);
    decoder_->SetSymbol(TSymbolColour::Control);
    for (auto& n : nullifier_) {
        n = new TShape3D(cu_);
        n->SetSymbol(TSymbolColour::Control);
    }

    imem_ = new TShape3D(imemArea_);
    dmem_ = new TShape3D(dmemArea_);
    for (TShape3D* memory : {imem_, dmem_}) {
        memory->SetShape(TShape3D::TShape::Rectangle);
        memory->SetSymbol(TSymbolColour::Memory);
    }
    // Entries 0 and 1 belong to the instruction memory, 2 and 3 to the data memory;
    // LeastDataMemoryWidth and PlaceMemories pick them by these numbers.
    memoryNames_[0] = new TDatapathLabel(QStringLiteral("Instruction"), imemArea_);
    memoryNames_[1] = new TDatapathLabel(QStringLiteral("Memory"), imemArea_);
    imemText_ = new TDatapathLabel(QStringLiteral("NOP"), imemArea_);
    memoryNames_[2] = new TDatapathLabel(QStringLiteral("Data"), dmemArea_);
    memoryNames_[3] = new TDatapathLabel(QStringLiteral("Memory"), dmemArea_);
    dmemText_ = new TDatapathLabel(QStringLiteral("NOP"), dmemArea_);
    for (TDatapathLabel* label :
         {memoryNames_[0], memoryNames_[1], imemText_, memoryNames_[2], memoryNames_[3], dmemText_}) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        label->SetStandsOn(TSymbolColour::Memory);
    }

    valueBox_ = new TWireValueBox(this);
    for (TLineBox* area : {dp_, cu_, imemArea_, dmemArea_, passage_[0], passage_[1]})
        valueBox_->Watch(*area);
    // The panels lie over the frames; the frames' lines show through where wires cross them.
    dmemArea_->raise();
    for (auto* p : passage_)
        p->raise();
    // Raised last so that a displayed wire value is not covered by the areas and passages raised
    // before it.
    valueBox_->raise();
}

// Hands out the widgets the machine writes its state to. They stay children of this drawing, so
// the pointers must not be used after it is gone. The view called IncrMux is the multiplexer
// called PCMux here.
TPSimulatorViews TPipeDrawing::Views() {
    TPSimulatorViews v;
    v.PC = reg_[PC];
    v.PC1 = reg_[PC1];
    v.A = reg_[A];
    v.B = reg_[B];
    v.Cond = reg_[COND];
    v.SMDR = reg_[SMDR];
    v.MAR = reg_[MAR];
    v.RES1 = reg_[RES1];
    v.LMDR = reg_[LMDR];
    v.RES2 = reg_[RES2];
    v.IR = reg_[IR];
    v.IR1 = reg_[IR1];
    v.IR2 = reg_[IR2];
    v.IR3 = reg_[IR3];
    v.ST1 = reg_[ST1];
    v.ST2 = reg_[ST2];
    v.ST3 = reg_[ST3];
    v.IncrMux = mux_[PCMux];
    v.AMux = mux_[AMux];
    v.BMux = mux_[BMux];
    v.CompMux = mux_[CompMux];
    v.S1Mux = mux_[S1Mux];
    v.S2Mux = mux_[S2Mux];
    v.WBMux = mux_[WBMux];
    v.RegFile = regFile_;
    v.CompLabel = compText_;
    v.ALULabel = aluText_;
    v.ImemLabel3 = imemText_;
    v.DmemLabel3 = dmemText_;
    return v;
}

// Every length is scaled by itself, so Z(18) + Z(8) need not equal Z(26) to the pixel. Code that
// must agree on a position has to add up the same parts.
int TPipeDrawing::Z(int pixels) const {
    return TViewSettings::Scaled(pixels, zoom_);
}

void TPipeDrawing::SetZoom(int percent) {
    if (percent == zoom_) return;
    zoom_ = percent;
    // The fonts followed the window; the labels take the size of their texts again.
    for (TDatapathLabel* label : findChildren<TDatapathLabel*>())
        label->adjustSize();
    // The least size changes with the zoom, so the parent's layout has to ask for it again. Layout
    // is called directly as well, because the widget may keep its size and then gets no resize
    // event.
    updateGeometry();
    Layout();
}

// Only addresses are kept: the simulator and the control code must live as long as the drawing
// uses them. A new layout is needed because the number of registers and the opcode names decide
// the widths. Until the first call the panels are laid out without wires.
void TPipeDrawing::SetMachine(TPSimulator& simulator, const TPipeCode& code) {
    d_ = &simulator.Datapath();
    program_ = &simulator.Program();
    code_ = &code;
    Layout();
}

// ControlHeight holds for status boxes of one line. IR keeps one line, so the difference between
// the two boxes is just the height of the further lines, and the result changes as soon as Layout
// sets a new line count.
int TPipeDrawing::ControlUnitHeight() const {
    return Z(ControlHeight) + reg_[ST1]->BoxHeight() - reg_[IR]->BoxHeight();
}

// Measures a sample for every named opcode rather than the texts shown at the moment, so the
// widths also hold for values that come later. All measuring is done with IR's box, whose font
// stands for that of the other boxes.
TPipeDrawing::TTextNeeds TPipeDrawing::ComputeNeeds() const {
    const TRegBox& box = *reg_[IR];
    TTextNeeds needs;
    needs.Instruction = box.WidthForDigits(8);
    // Without a machine these are the final widths: eight digits for an instruction and "NULL" for
    // a status, the same for any number of lines. With a machine they are the lower limits for the
    // maxima below.
    needs.Status.fill(box.WidthForText(QStringLiteral("NULL"), 1));
    if (program_ == nullptr || code_ == nullptr) return needs;
    const QFontMetrics fm = box.fontMetrics();
    const TEncoding& encoding = program_->Encoding();
    const TUnravel& unravel = program_->Unravel();
    // Puts the highest register number into each of the three low bytes, so that all register
    // numbers in a status text have their full count of digits. With 32 registers the highest is
    // 31, or 0x1F, and the word is 0x1F1F1F.
    const auto highest = static_cast<std::uint32_t>(program_->Configuration().NumberOfRegisters() - 1);
    const std::uint32_t registers = highest | highest << 8 | highest << 16;
    // All operand bits set: a width of 26, for instance, gives 0x3FFFFFF.
    const std::uint32_t operand = (std::uint32_t{1} << unravel.OperandWidth()) - 1;
    for (int opcode = 0; opcode < encoding.NumberOfOpcodes(); ++opcode) {
        if (encoding.OpcodeName(opcode).empty()) continue;
        // Every field at its widest; a PC-relative target just below the top of the address space
        // shows all eight digits.
        const std::uint32_t word = unravel.EncodeOpcode(static_cast<std::uint32_t>(opcode)) | operand;
        const QString instruction =
            QString::fromStdString(program_->Assembler().Disassemble(word, -16, BaseHex, false));
        needs.Instruction = std::max(needs.Instruction, box.WidthForText(WidestDigits(instruction, fm), 1));
        const TPipeCode::TRowControl& row = code_->RowControl(opcode);
        const QString status =
            WidestDigits(QString::fromStdString(StatusText(static_cast<TValue>(row.OperandFlags | registers),
                                                           static_cast<TValue>(row.FunctionWord))),
                         fm);
        // Keeps one width for each number of lines the status may be broken into, the entry for n
        // lines at n - 1. Layout walks through them until the row fits.
        for (int lines = 1; lines <= TRegBox::MaxLines; ++lines) {
            int& need = needs.Status[static_cast<std::size_t>(lines - 1)];
            need = std::max(need, box.WidthForText(status, lines));
        }
    }
    return needs;
}

void TPipeDrawing::CheckNeeds() {
    checkPending_ = false;
    // Lays out only if the wanted widths differ from those of the last layout. A text cut merely
    // because the panel is too narrow leaves them equal, so a cut caused by Layout itself cannot
    // start an endless round.
    if (ComputeNeeds() != needs_) Layout();
}

TLineBox* TPipeDrawing::Area(TArea area) const {
    switch (area) {
    case TArea::Datapath:
        return dp_;
    case TArea::Control:
        return cu_;
    case TArea::InstructionMemory:
        return imemArea_;
    case TArea::DataMemory:
        return dmemArea_;
    case TArea::LowerPassage:
        return passage_[0];
    case TArea::UpperPassage:
        return passage_[1];
    }
    return nullptr;
}

QSize TPipeDrawing::minimumSizeHint() const {
    return {LeastWidth(), LeastDatapathHeight() + ControlUnitHeight()};
}

QSize TPipeDrawing::sizeHint() const {
    return {Z(1000), Z(560)};
}

void TPipeDrawing::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

// Centres the box on centreY whatever its number of lines, so the wires meet its middle; the line
// count must therefore be set before placing. The name ends flush with the box's right edge, its
// lowest pixel row overlapping the box's top one.
void TPipeDrawing::PlaceBox(TRegIndex r, int x, int centreY, int width) {
    TRegBox* box = reg_[static_cast<std::size_t>(r)];
    box->setGeometry(x, centreY - box->BoxHeight() / 2, width, box->BoxHeight());
    TDatapathLabel* name = names_[static_cast<std::size_t>(r)];
    name->move(x + width - name->width(), box->y() - name->height() + 1);
}

int TPipeDrawing::RegisterFileWidth(int height) const {
    // Counts on 32 registers until a machine is set, so that the least width is already sensible
    // before then.
    return regFile_->WidthForRegisters(d_ != nullptr ? d_->RegFile.Count() : 32, height);
}

// Works out everything from PC to the right edge of the ID/EX column from the panel's height
// alone, since the register file's width follows from its height and the other parts are fixed.
// PlaceDatapath and RequiredDatapathWidth share it, which keeps the least width true to what is
// drawn.
TPipeDrawing::TLeftColumns TPipeDrawing::LeftColumns(int panelHeight) const {
    const int rw = reg_[PC]->WidthForDigits(8);
    const int rh = reg_[PC]->BoxHeight();
    const int cPC = names_[PC]->height() + 1 + rh / 2;
    TLeftColumns c;
    c.RegisterFileTop = cPC + rh / 2 + Z(6);
    c.RegisterFileBottom = panelHeight - Z(18) - Z(8); // above the write-back row
    c.RegisterFileWidth = RegisterFileWidth(c.RegisterFileBottom - c.RegisterFileTop);
    // Two risers run in the gap between PC and the register file, xB2 for PC's own value and xB15
    // for RES1, both on their way to the PC multiplexer.
    c.xB2 = Z(PCLeft) + rw + Z(8);
    c.xB15 = c.xB2 + Z(8);
    c.xRF = c.xB15 + Z(10);
    c.xAM = c.xRF + c.RegisterFileWidth + Z(14);
    c.xIE = c.xAM + Z(MuxWidth) + Z(14);
    c.c0 = c.xIE + rw;
    return c;
}

int TPipeDrawing::LeastDataMemoryWidth() const {
    int box = Z(LeastMemoryBox);
    // The wider of the two name labels decides; the 4 pixels are the margins of 2 on either side
    // that PlaceMemories leaves around the texts.
    for (const std::size_t k : {std::size_t{2}, std::size_t{3}})
        box = std::max(box, memoryNames_[k]->sizeHint().width() + Z(4));
    return box;
}

int TPipeDrawing::LeastMemWbGap() const {
    // The data memory's output wire, at the middle of its box, keeps left of MEM/WB.
    return Z(DataMemoryGap) + Z(DataMemoryInset) + (LeastDataMemoryWidth() + 1) / 2 + Z(DataPortToMemWb);
}

// Both gaps run from the right edge of one column to the left edge of the next. Their sum exceeds
// the room only when the panel is narrower than RequiredDatapathWidth, for then the least gaps
// win.
std::pair<int, int> TPipeDrawing::StageGaps(int panelWidth, int c0) const {
    const int rw = reg_[PC]->WidthForDigits(8);
    // What the two gaps may take together, and the share of the width they take in a wide window.
    const int room =
        panelWidth - c0 - 2 * rw - Z(WriteBackMuxGap) - Z(MuxWidth) - Z(WriteBackWireReach) - Z(RightMargin);
    const int rest = std::max(0, panelWidth - c0 - 2 * rw - Z(60));
    const int leastMemWb = LeastMemWbGap();
    // EX/MEM chooses first but leaves MEM/WB its least gap. With c0 300, registers 70 wide, a
    // least gap of 60 and a panel of 900, room is 408 and rest 400, which gives 180 and 160. At a
    // panel of 700 they are 208 and 200: 45 percent would be 90, so the least 120 holds, and
    // MEM/WB gets 80.
    const int exMem = std::max(Z(LeastExMemGap), std::min(rest * 45 / 100, room - leastMemWb));
    const int memWb = std::max(leastMemWb, std::min(rest * 40 / 100, room - exMem));
    return {exMem, memWb};
}

// Adds up the parts that StageGaps subtracts, with both gaps at their least. At exactly this width
// its room equals the two least gaps, so a part added in one place must be added in the other.
int TPipeDrawing::RequiredDatapathWidth(int panelHeight) const {
    const int rw = reg_[PC]->WidthForDigits(8);
    return LeftColumns(panelHeight).c0 + Z(LeastExMemGap) + rw + LeastMemWbGap() + rw + Z(WriteBackMuxGap) +
           Z(MuxWidth) + Z(WriteBackWireReach) + Z(RightMargin);
}

int TPipeDrawing::LeastDatapathHeight() const {
    // RES2 and LMDR stand a sixth of the rows' span apart, LMDR's name between them.
    const int rh = reg_[PC]->BoxHeight();
    const int lh = names_[PC]->height();
    const int firstRow = lh + 1 + rh + lh + Z(8);
    // Turns the distance of 0.16 of the span between RES2 and LMDR into the whole span; the 1
    // makes up for the division rounding down. With a box of 20 and a name of 12, 34 * 100 / 16 +
    // 1 is 213, and 0.16 of that is just over 34.
    const int span = (rh + lh + 2) * 100 / 16 + 1;
    const int panel = firstRow + span + Z(14) + Z(18);
    return std::max(Z(MinimumDatapathHeight), panel + Z(FrameTop) + Z(FrameSide));
}

int TPipeDrawing::LeastWidth() const {
    // Takes the panel height Layout would choose at the widget's present height, because a lower
    // register file needs more columns. The result is thus good for this height only, and Layout
    // compares it again on every call.
    const int panelHeight =
        std::max(height() - ControlUnitHeight(), LeastDatapathHeight()) - Z(FrameTop) - Z(FrameSide);
    return std::max(Z(MinimumDatapathWidth), RequiredDatapathWidth(panelHeight) + 2 * Z(FrameSide));
}

void TPipeDrawing::Layout() {
    int width = std::max(this->width(), Z(MinimumDatapathWidth));
    // The status boxes take further lines where the control unit is too narrow for them on one.
    needs_ = ComputeNeeds();
    const int controlWidth = width - Z(MemoryAreaWidth) - 2 * Z(FrameSide);
    int lines = 1;
    // Tries further lines until margins, gaps, the IR box and three equal stage boxes fit. With an
    // instruction of 150, a status of 240 on one line or 130 on two, and a control width of 800,
    // one line needs 12 + 72 + 150 + 720 = 954, two need 12 + 72 + 150 + 450 = 684. At MaxLines
    // the search ends even without a fit, and PlaceControl cuts the widths.
    while (lines < TRegBox::MaxLines &&
           2 * Z(ControlMargin) + 3 * Z(StageGap) + needs_.Instruction +
                   3 * std::max(needs_.Instruction, needs_.Status[static_cast<std::size_t>(lines - 1)]) >
               controlWidth)
        ++lines;
    // Must be read before the line count is set, since the height is taken from ST1's box.
    const int oldHeight = ControlUnitHeight();
    for (int r = ST1; r <= ST3; ++r)
        reg_[static_cast<std::size_t>(r)]->SetLineCount(lines);
    const int controlHeight = ControlUnitHeight();
    const int datapathHeight = std::max(height() - controlHeight, LeastDatapathHeight());
    // A lower drawing needs more columns in its register file: the window grows wider before the
    // stages right of it leave the panel. The minimum height follows the control unit's lines.
    const int required = LeastWidth();
    // updateGeometry makes the parent lay out again, which may resize this widget and lead back
    // here. Calling it only when the least size has really changed ends that circle.
    if (controlHeight != oldHeight || required != requiredWidth_) {
        requiredWidth_ = required;
        updateGeometry();
    }
    width = std::max(width, required);
    datapathFrame_->setGeometry(0, 0, width, datapathHeight);
    controlFrame_->setGeometry(Z(MemoryAreaWidth), datapathHeight, width - Z(MemoryAreaWidth), controlHeight);
    dp_->setGeometry(Z(FrameSide), Z(FrameTop), width - 2 * Z(FrameSide),
                     datapathHeight - Z(FrameTop) - Z(FrameSide));
    cu_->setGeometry(Z(MemoryAreaWidth) + Z(FrameSide), datapathHeight + Z(FrameTop), controlWidth,
                     controlHeight - Z(FrameTop) - Z(FrameSide));
    // The instruction memory area reaches the control unit's panel, across the frame's left line.
    imemArea_->setGeometry(0, datapathHeight, cu_->x(), controlHeight);

    TPlaces at;
    PlaceDatapath(at);
    PlaceControl(at);
    PlaceMemories(at);
    // The wires are given in pixels, so the old ones are dropped and built anew from the new
    // positions. Without a machine there are no sources to draw from and the areas stay empty.
    for (TLineBox* area : {dp_, cu_, imemArea_, dmemArea_, passage_[0], passage_[1]})
        area->Clear();
    if (d_ != nullptr) {
        AddWires(at);
        // The number of registers on a line depends on the width just set, so the text is renewed
        // even though no register changed.
        regFile_->SetLines(TRegFile::ViewLines(d_->RegFile.Registers(), regFile_->WidthInCharacters()));
    }
}

void TPipeDrawing::PlaceDatapath(TPlaces& at) {
    at.w = dp_->width();
    at.h = dp_->height();
    at.rw = reg_[PC]->WidthForDigits(8);
    at.rh = reg_[PC]->BoxHeight();
    const int lh = names_[PC]->height();
    const int yTop = lh + 1;
    const int cPC = yTop + at.rh / 2;
    at.yRes1 = at.h - Z(6);
    at.yWB = at.h - Z(18);
    const int t0 = yTop + at.rh + lh + Z(8);
    // The rows of the later stages stand at fractions of this span, which runs from below the PC
    // row to above the write-back row. With t0 at 60 and a span of 230, Y(0.48) is 60 + 110 = 170.
    // The lower limit keeps the rows in order in a very low panel.
    const int span = std::max(Z(60), at.yWB - Z(14) - t0);
    const auto Y = [&](double f) { return t0 + static_cast<int>(f * span); };
    const TLeftColumns left = LeftColumns(at.h);

    // IF: the incrementer, PC and the PC multiplexer at the left.
    const int xPC = Z(PCLeft);
    PlaceBox(PC, xPC, cPC, at.rw);
    incrementer_->setGeometry(Z(12), yTop + at.rh + Z(4), Z(18), Z(26));
    // The label needs its final size first: the PC multiplexer's upper input is placed 10 pixels
    // below it.
    plusFour_->adjustSize();
    plusFour_->move(CentreX(incrementer_) - plusFour_->width() / 2,
                    incrementer_->y() + incrementer_->height());
    const int pcIn0 = plusFour_->y() + plusFour_->height() + Z(10);
    mux_[PCMux]->PlaceInputs(Z(12), Z(MuxWidth), pcIn0, pcIn0 + Z(16));
    at.xB2 = left.xB2;
    at.xB15 = left.xB15;

    // ID: the register file and the write-through multiplexers.
    regFile_->setGeometry(left.xRF, left.RegisterFileTop, left.RegisterFileWidth,
                          left.RegisterFileBottom - left.RegisterFileTop);
    at.xWr = regFile_->x() + regFile_->width() + Z(7);
    mux_[AMux]->PlaceInputs(left.xAM, Z(MuxWidth), Y(0.36) - Z(8), Y(0.36) + Z(8));
    mux_[BMux]->PlaceInputs(left.xAM, Z(MuxWidth), Y(0.80) - Z(8), Y(0.80) + Z(8));
    PlaceBox(PC1, left.xIE, cPC, at.rw);
    // A and B stand level with the outputs of their multiplexers, so that wires 4 and 19 are
    // straight lines.
    PlaceBox(A, left.xIE, CentreY(mux_[AMux]), at.rw);
    PlaceBox(B, left.xIE, CentreY(mux_[BMux]), at.rw);

    // EX: operand multiplexers, comparator, ALU, sign extender.
    at.c0 = left.c0;
    // The 46 pixels hold five risers, which AddWires draws 4, 8, 12, 16 and 20 pixels right of c0,
    // and then the sign extender from 22 to 40. A further riser needs more room here and in
    // LeastExMemGap.
    at.xMux = at.c0 + Z(46);
    mux_[CompMux]->PlaceInputs(at.xMux, Z(MuxWidth), Y(0.0), Y(0.16));
    mux_[S1Mux]->PlaceInputs(at.xMux, Z(MuxWidth), Y(0.28), Y(0.52));
    mux_[S2Mux]->PlaceInputs(at.xMux, Z(MuxWidth), Y(0.64), Y(0.88));
    signExtender_->setGeometry(at.c0 + Z(22), mux_[S2Mux]->InputY(3) - Z(6), Z(18), Z(13));
    at.xALU = at.xMux + Z(MuxWidth) + Z(16);
    const int s1Out = CentreY(mux_[S1Mux]);
    const int s2Out = CentreY(mux_[S2Mux]);
    // Divides the ALU's height into eighths so that its two inputs meet the multiplexer outputs,
    // one and a half eighths from the top and from the bottom. With outputs at 150 and 250, d is
    // 20, the top 119 and the height 162, so the middle is 200, halfway between the inputs.
    const int d = std::max(Z(2), (s2Out - s1Out) / 5);
    at.aluW = Z(29);
    alu_->setGeometry(at.xALU, s1Out - (3 * d) / 2 - 1, at.aluW, 8 * d + 2);
    aluText_->adjustSize();
    aluText_->move(at.xALU, alu_->y() + alu_->height() + 1);
    const int compOut = CentreY(mux_[CompMux]);
    comparator_->setGeometry(at.xALU, compOut - Z(13), Z(20), Z(26));
    at.xJ = at.xALU + at.aluW + Z(10);

    // The three stage columns follow the width.
    const auto [exMem, memWb] = StageGaps(at.w, at.c0);
    at.xEM = at.c0 + exMem;
    at.xMW = at.xEM + at.rw + memWb;
    at.xWBM = at.xMW + at.rw + Z(WriteBackMuxGap);
    at.xJ13 = at.xEM + at.rw + Z(6);

    PlaceBox(COND, at.xEM, compOut, reg_[COND]->WidthForDigits(1) + Z(3));
    compText_->adjustSize();
    compText_->move(comparator_->x(), comparator_->y() + comparator_->height() + 1);
    PlaceBox(SMDR, at.xEM, Y(0.22), at.rw);
    PlaceBox(MAR, at.xEM, Y(0.48), at.rw);
    // RES1 and RES2 share a row so that wire 13 is straight. The write-back multiplexer's inputs
    // at 0.74 and 0.82 lie between RES2 and LMDR.
    PlaceBox(RES1, at.xEM, Y(0.70), at.rw);
    PlaceBox(RES2, at.xMW, Y(0.70), at.rw);
    PlaceBox(LMDR, at.xMW, Y(0.86), at.rw);
    mux_[WBMux]->PlaceInputs(at.xWBM, Z(MuxWidth), Y(0.74), Y(0.82));

    // The data memory area: above the MEM/WB column, right of EX/MEM.
    at.dmemLeft = at.xEM + at.rw + Z(DataMemoryGap);
    at.dmemHeight = CentreY(reg_[MAR]) + Z(16);
    // The wanted place of the output wire only. PlaceMemories sizes the box around it and then
    // replaces it with the box's true middle.
    at.xM54 = at.xMW - Z(DataPortToMemWb);
}

void TPipeDrawing::PlaceControl(TPlaces& at) {
    const int cw = cu_->width();
    const int ch = cu_->height();
    const int lh = names_[IR]->height();
    // Carries an x of the datapath's panel over to the control unit's, as both panels have the
    // same parent. The three centres are those of the ID/EX, EX/MEM and MEM/WB columns.
    const int toControl = dp_->x() - cu_->x();
    const std::array<int, 3> centres{toControl + CentreX(reg_[PC1]), toControl + CentreX(reg_[SMDR]),
                                     toControl + CentreX(reg_[RES2])};

    // Widths: IR as wide as the longest instruction, each stage's IR and ST box as wide as the
    // longer of an instruction and a status text, both growing with the window as far as the
    // stage columns are apart and the panel leaves room; cut where the panel is too narrow.
    const int lines = reg_[ST1]->LineCount();
    const int room = cw - 2 * Z(ControlMargin) - 3 * Z(StageGap); // IR and the three stage boxes
    int irWidth = std::max(at.rw, needs_.Instruction);
    int stage = std::max({at.rw, needs_.Instruction, needs_.Status[static_cast<std::size_t>(lines - 1)]});
    // The stage boxes give way first, IR only when they are down to the width of a plain register.
    // With IR 160, stages of 200 and a room of 700, the stages shrink to 180 and IR keeps 160.
    // With a room of 300 and registers of 70, the stages stop at 70 and IR gets the remaining 90.
    if (irWidth + 3 * stage > room) {
        stage = std::max(at.rw, (room - irWidth) / 3);
        irWidth = std::max(at.rw, std::min(irWidth, room - 3 * stage));
    }
    const int spread = std::min(centres[1] - centres[0], centres[2] - centres[1]) - Z(40);
    // Only ever widens: where the columns stand close together or the room is used up, the width
    // found above remains.
    stage = std::max(stage, std::min(spread, (room - irWidth) / 3));

    // Centred on the columns as far as the neighbours and the panel's sides allow.
    std::array<int, 3> left{};
    for (std::size_t k = 0; k < 3; ++k)
        left[k] = centres[k] - stage / 2;
    // The first pass moves boxes to the right until they clear IR and each other, the second moves
    // them back to the left from the panel's right side. If the widths fit the room, the second
    // pass cannot push the first box over IR, since room already counts all margins and gaps.
    left[0] = std::max(left[0], Z(ControlMargin) + irWidth + Z(StageGap));
    for (std::size_t k = 1; k < 3; ++k)
        left[k] = std::max(left[k], left[k - 1] + stage + Z(StageGap));
    left[2] = std::min(left[2], cw - Z(ControlMargin) - stage);
    // Runs for 1 and then 0. The decrement sits in the test because k is unsigned and could not go
    // below zero to end the loop.
    for (std::size_t k = 2; k-- > 0;)
        left[k] = std::min(left[k], left[k + 1] - Z(StageGap) - stage);
    // IR takes the space left over before the first stage box, but grows no wider than a stage.
    // The outer max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    irWidth = std::clamp(left[0] - Z(StageGap) - Z(ControlMargin), irWidth, std::max(irWidth, stage));

    at.cIR = lh + at.rh / 2;
    const int stageHeight = reg_[ST1]->BoxHeight();
    // The status row lies at the bottom of the panel, yet no higher than the IR row with the
    // status boxes' own names beneath it.
    const int stTop = std::max(lh + at.rh + lh, ch - stageHeight - Z(2));
    at.cST = stTop + stageHeight / 2;
    for (int k = 0; k < 3; ++k) {
        const int x = left[static_cast<std::size_t>(k)];
        PlaceBox(static_cast<TRegIndex>(IR1 + k), x, at.cIR, stage);
        PlaceBox(static_cast<TRegIndex>(ST1 + k), x, at.cST, stage);
    }
    PlaceBox(IR, Z(ControlMargin), at.cIR, irWidth);
    const int square = Z(12);
    const auto between = [](QWidget* a, QWidget* b) { return (a->x() + a->width() + b->x()) / 2; };
    // The decoder stands under the wire from IR to IR1, so its input can drop straight from there,
    // and level with the status boxes, so its output runs straight into ST1.
    decoder_->setGeometry(between(reg_[IR], reg_[IR1]) - square / 2, at.cST - square / 2, square, square);
    nullifier_[0]->setGeometry(between(reg_[ST1], reg_[ST2]) - square / 2, at.cST - square / 2, square,
                               square);
    nullifier_[1]->setGeometry(between(reg_[ST2], reg_[ST3]) - square / 2, at.cST - square / 2, square,
                               square);
    // Lies in the gap between IR1 and IR2, a third of StageGap from IR1, so the branch meets the
    // wire between the two boxes.
    at.xPassControl = reg_[IR1]->x() + reg_[IR1]->width() + Z(8);
    at.xPass = at.xPassControl + cu_->x() - dp_->x();

    // The IR1 passage from the control unit's panel up to the datapath's panel.
    const int passX = cu_->x() + at.xPassControl - Z(3);
    const int frameBottom = datapathFrame_->y() + datapathFrame_->height();
    passage_[0]->setGeometry(passX, dp_->y() + dp_->height(), Z(7), frameBottom - dp_->y() - dp_->height());
    passage_[1]->setGeometry(passX, frameBottom, Z(7), cu_->y() - frameBottom);
}

void TPipeDrawing::PlaceMemories(TPlaces& at) {
    // Instruction memory: fed from above by the PC multiplexer, feeding IR on the right.
    const int areaWidth = imemArea_->width();
    // Both values continue wires of the neighbouring panels: the x is that of wire 27, 5 pixels
    // inside the datapath's panel, and the row is that of IR, where wire 41 takes over. The
    // offsets between the panels must be taken out, or the pieces would not meet.
    at.imemWireX = dp_->x() + Z(5) - imemArea_->x();
    at.imemRowY = cu_->y() + at.cIR - imemArea_->y();
    imem_->setGeometry(Z(16), Z(8), areaWidth - Z(16) - Z(14), imemArea_->height() - Z(16));
    const int lineHeight = memoryNames_[0]->sizeHint().height();
    // Centres three lines of text as one block: the two lines of the name and the current
    // operation.
    const int textTop = imem_->y() + (imem_->height() - 3 * lineHeight) / 2;
    for (int k = 0; k < 2; ++k)
        memoryNames_[static_cast<std::size_t>(k)]->setGeometry(imem_->x() + Z(2), textTop + k * lineHeight,
                                                               imem_->width() - Z(4), lineHeight);
    imemText_->setGeometry(imem_->x() + Z(2), textTop + 2 * lineHeight, imem_->width() - Z(4), lineHeight);

    // Data memory: SMDR and MAR enter on the left, LMDR is fed from below.
    dmemArea_->setGeometry(dp_->x() + at.dmemLeft, dp_->y(), std::max(Z(40), dp_->width() - at.dmemLeft),
                           at.dmemHeight);
    // The area has the same top as the datapath's panel, so the heights of SMDR and MAR are valid
    // in both and their wires go on without a step.
    const int smdrY = CentreY(reg_[SMDR]);
    const int marY = CentreY(reg_[MAR]);
    const int leastBox = LeastDataMemoryWidth();
    // Twice the distance from the box's left side to the wanted wire puts the wire in the middle.
    // With the wire 66 pixels into the area the box is 2 * (66 - 16) = 100 wide. At 90 pixels it
    // would be 148 and is held to 110, so the middle moves to 71.
    const int boxWidth = std::clamp(2 * (at.xM54 - at.dmemLeft - Z(DataMemoryInset)), leastBox,
                                    std::max(leastBox, Z(WidestMemoryBox)));
    dmem_->setGeometry(Z(DataMemoryInset), std::max(Z(2), smdrY - Z(14)), boxWidth,
                       marY + Z(12) - std::max(Z(2), smdrY - Z(14)));
    // Wire 37 starts at this x in the datapath's panel and wire 54 ends at it in the memory's
    // area, so it must be the middle of the box as really placed.
    at.xM54 = at.dmemLeft + CentreX(dmem_);
    const int dataTop = dmem_->y() + (dmem_->height() - 3 * lineHeight) / 2;
    for (int k = 0; k < 2; ++k)
        memoryNames_[static_cast<std::size_t>(k + 2)]->setGeometry(
            dmem_->x() + Z(2), dataTop + k * lineHeight, dmem_->width() - Z(4), lineHeight);
    dmemText_->setGeometry(dmem_->x() + Z(2), dataTop + 2 * lineHeight, dmem_->width() - Z(4), lineHeight);
}

// In these calls the first flag is true where a wire branches off another of the same source. The
// second tells whether the first stretch is horizontal, and the list gives the next x and y in
// turn. Wire 7 thus runs left from the write-back multiplexer to xWBM - 8, down to yWB, left to
// the middle of the register file and up to its bottom edge. A branch must start on its parent's
// path, so moving one wire may mean moving others.
void TPipeDrawing::AddWires(const TPlaces& at) {
    TPipeDatapath& d = *d_;
    TLineBox& dp = *dp_;
    const int cPC = CentreY(reg_[PC]);
    const QPoint pc = Right(reg_[PC]);
    const int muxRight = at.xMux + Z(MuxWidth);
    const int pcMuxRight = mux_[PCMux]->x() + Z(MuxWidth);
    const int wbMuxRight = at.xWBM + Z(MuxWidth);
    const int rfRight = regFile_->x() + regFile_->width();
    const int xAM = mux_[AMux]->x();
    const int xIE = reg_[A]->x();
    const int xWBr = at.c0 + Z(12); // write-back riser into the EX multiplexers
    const int xR1r = at.c0 + Z(16); // RES1 riser into the EX multiplexers
    const int s1Out = CentreY(mux_[S1Mux]);
    const int s2Out = CentreY(mux_[S2Mux]);
    const int compOut = CentreY(mux_[CompMux]);
    // Finds the ALU's middle by the same eighths PlaceDatapath used: a height of 162 gives 4 * 20
    // + 1 = 81 pixels below the top.
    const int aluOut = alu_->y() + 4 * ((alu_->height() - 1) / 8) + 1;
    const QPoint res1 = Right(reg_[RES1]);

    dp.AddWire(&d.PC, false, pc, true, {xIE});                                                          // 1
    dp.AddWire(&d.PC, true, {at.xB2, cPC}, false, {mux_[PCMux]->InputY(0), pcMuxRight});                // 2
    dp.AddWire(&d.PC1, false, Right(reg_[PC1]), true, {at.c0 + Z(4), mux_[S1Mux]->InputY(0), at.xMux}); // 3
    dp.AddWire(&d.AMux, false, Right(mux_[AMux]), true, {xIE});                                         // 4
    dp.AddWire(&d.A, false, Right(reg_[A]), true, {at.c0 + Z(20), mux_[S1Mux]->InputY(1), at.xMux});    // 5
    const QPoint b = Right(reg_[B]);
    dp.AddWire(&d.B, true, {at.c0 + Z(8), b.y()}, false, {mux_[CompMux]->InputY(0), at.xMux}); // 6
    dp.AddWire(&d.WBMux, false, Left(mux_[WBMux]), true,
               {at.xWBM - Z(8), at.yWB, CentreX(regFile_), regFile_->y() + regFile_->height()}); // 7
    // This branch climbs from the write-back row to the comparator's multiplexer and passes S1Mux
    // and S2Mux on the way; wires 9 and 10 leave it there. Wires 16 to 18 do the same for RES1,
    // one riser further right.
    dp.AddWire(&d.WBMux, true, {xWBr, at.yWB}, false, {mux_[CompMux]->InputY(1), at.xMux});      // 8
    dp.AddWire(&d.WBMux, true, {xWBr, mux_[S1Mux]->InputY(2)}, true, {at.xMux});                 // 9
    dp.AddWire(&d.WBMux, true, {xWBr, mux_[S2Mux]->InputY(0)}, true, {at.xMux});                 // 10
    dp.AddWire(&d.WBMux, true, {at.xWr, at.yWB}, false, {mux_[AMux]->InputY(1), xAM});           // 11
    dp.AddWire(&d.WBMux, true, {at.xWr, mux_[BMux]->InputY(1)}, true, {xAM});                    // 12
    dp.AddWire(&d.RES1, false, res1, true, {at.xMW});                                            // 13
    dp.AddWire(&d.RES2, false, Right(reg_[RES2]), true,
               {wbMuxRight + Z(8), mux_[WBMux]->InputY(0), wbMuxRight}); // 14
    dp.AddWire(&d.RES1, true, {at.xJ13, res1.y()}, false,
               {at.yRes1, at.xB15, mux_[PCMux]->InputY(1), pcMuxRight});                     // 15
    dp.AddWire(&d.RES1, true, {xR1r, at.yRes1}, false, {mux_[CompMux]->InputY(2), at.xMux}); // 16
    dp.AddWire(&d.RES1, true, {xR1r, mux_[S1Mux]->InputY(3)}, true, {at.xMux});              // 17
    dp.AddWire(&d.RES1, true, {xR1r, mux_[S2Mux]->InputY(1)}, true, {at.xMux});              // 18
    dp.AddWire(&d.BMux, false, Right(mux_[BMux]), true, {xIE});                              // 19
    dp.AddWire(&d.B, false, b, true, {at.c0 + Z(20), mux_[S2Mux]->InputY(2), at.xMux});      // 20
    dp.AddWire(&d.RegFile, false, {rfRight, mux_[AMux]->InputY(0)}, true, {xAM});            // 21
    dp.AddWire(&d.RegFilePortB, false, {rfRight, mux_[BMux]->InputY(0)}, true, {xAM});       // 22
    dp.AddWire(&d.SignExtender, false, Right(signExtender_), true, {at.xMux});               // 23
    // Comes in through the bottom of the panel, where the passages deliver IR1 from the control
    // unit, and passes above the write-back row to rise into the sign extender.
    dp.AddWire(&d.IR1, false, {at.xPass, at.h}, false,
               {at.yWB - Z(6), CentreX(signExtender_), signExtender_->y() + signExtender_->height()}); // 24
    const QPoint inc = Right(incrementer_);
    dp.AddWire(&d.PCIncrementer, false, inc, true, {reg_[PC]->x() - Z(5), cPC, reg_[PC]->x()}); // 25
    const QPoint pcMuxOut = Left(mux_[PCMux]);
    dp.AddWire(&d.PCMux, false, pcMuxOut, true, {Z(5), CentreY(incrementer_), incrementer_->x()}); // 26
    dp.AddWire(&d.PCMux, true, {Z(5), pcMuxOut.y()}, false, {at.h});                               // 27
    // A panel draws only its own part of a connection, so one that crosses panels is made of
    // several wires with the same source. This one continues 27; likewise 41 continues 40, 52 and
    // 53 continue 35 and 36, and 37 continues 54.
    imemArea_->AddWire(&d.PCMux, false, {at.imemWireX, 0}, false, {CentreY(imem_), imem_->x()});   // 28
    dp.AddWire(&d.CompMux, false, {muxRight, compOut}, true,
               {muxRight + Z(6), CentreY(reg_[SMDR]), at.xEM});                // 29
    dp.AddWire(&d.CompMux, true, {muxRight + Z(6), compOut}, true, {at.xALU}); // 30
    dp.AddWire(&d.Comparator, false, {comparator_->x() + comparator_->width() - 1, compOut}, true,
               {at.xEM});                                            // 31
    dp.AddWire(&d.S1Mux, false, {muxRight, s1Out}, true, {at.xALU}); // 32
    dp.AddWire(&d.S2Mux, false, {muxRight, s2Out}, true, {at.xALU}); // 33
    dp.AddWire(&d.LMDR, false, Right(reg_[LMDR]), true,
               {wbMuxRight + Z(14), mux_[WBMux]->InputY(1), wbMuxRight});                           // 34
    dp.AddWire(&d.SMDR, false, Right(reg_[SMDR]), true, {at.dmemLeft});                             // 35
    dp.AddWire(&d.MAR, false, Right(reg_[MAR]), true, {at.dmemLeft});                               // 36
    dp.AddWire(&d.DataPort, false, {at.xM54, at.dmemHeight}, false, {CentreY(reg_[LMDR]), at.xMW}); // 37
    // Drawn as one line from MAR to the junction and on to RES1, though the value comes from the
    // ALU; wire 39 joins the ALU's output to it. The junction's height differs from that of both
    // registers, as the output lies at the ALU's middle.
    dp.AddWire(&d.ALU, false, Left(reg_[MAR]), true, {at.xJ, res1.y(), at.xEM});                    // 38
    dp.AddWire(&d.ALU, true, {at.xJ, aluOut}, true, {at.xALU + at.aluW - 1});                       // 39

    imemArea_->AddWire(&d.InstructionPort, false, {imem_->x() + imem_->width(), at.imemRowY}, true,
                       {imemArea_->width()}); // 40

    TLineBox& cu = *cu_;
    cu.AddWire(&d.InstructionPort, false, {0, at.cIR}, true, {reg_[IR]->x()});       // 41
    cu.AddWire(&d.IR, false, Right(reg_[IR]), true, {reg_[IR1]->x()});               // 42
    cu.AddWire(&d.IR1, false, Right(reg_[IR1]), true, {reg_[IR2]->x()});             // 43
    cu.AddWire(&d.IR1, true, {at.xPassControl, at.cIR}, false, {0});                 // 44
    cu.AddWire(&d.IR2, false, Right(reg_[IR2]), true, {reg_[IR3]->x()});             // 45
    cu.AddWire(&d.IR, true, {CentreX(decoder_), at.cIR}, false, {decoder_->y()});    // 46
    cu.AddWire(&d.Decoder, false, Right(decoder_), true, {reg_[ST1]->x()});          // 47
    cu.AddWire(&d.ST1, false, Right(reg_[ST1]), true, {nullifier_[0]->x()});         // 48
    cu.AddWire(&d.ExNullator, false, Right(nullifier_[0]), true, {reg_[ST2]->x()});  // 49
    cu.AddWire(&d.ST2, false, Right(reg_[ST2]), true, {nullifier_[1]->x()});         // 50
    cu.AddWire(&d.MemNullator, false, Right(nullifier_[1]), true, {reg_[ST3]->x()}); // 51

    TLineBox& dm = *dmemArea_;
    dm.AddWire(&d.SMDR, false, {0, CentreY(reg_[SMDR])}, true, {dmem_->x()}); // 52
    dm.AddWire(&d.MAR, false, {0, CentreY(reg_[MAR])}, true, {dmem_->x()});   // 53
    dm.AddWire(&d.DataPort, false, {CentreX(dmem_), dmem_->y() + dmem_->height()}, false,
               {dm.height()}); // 54

    for (TLineBox* passage : passage_)
        passage->AddWire(&d.IR1, false, {Z(3), 0}, false, {passage->height()}); // 55, 56

    // A press on a register box shows the register's whole value.
    const std::array<TDataSource*, RegCount> drivers{&d.PC,  &d.PC1,  &d.A,    &d.B,    &d.COND, &d.SMDR,
                                                     &d.MAR, &d.RES1, &d.LMDR, &d.RES2, &d.IR,   &d.IR1,
                                                     &d.IR2, &d.IR3,  &d.ST1,  &d.ST2,  &d.ST3};
    // The drivers stand in the order of RegisterNames, so one index serves box, name and source. A
    // register put in at a different place in one list would show another register's value.
    for (int r = 0; r < RegCount; ++r) {
        const auto i = static_cast<std::size_t>(r);
        (r >= IR ? cu_ : dp_)->AddBox(reg_[i], drivers[i]);
    }
}

} // namespace dravik
