#pragma once
// The live drawing of the pipelined datapath: the "Datapath" and "Control Unit" frames with their wire
// panels, the instruction memory area to the left of the control unit, the data memory area at the
// upper right of the datapath and the two small panels that carry IR1 from the control unit up to the
// sign extender. Every register, multiplexer and label is the view of its component; every wire knows
// the component that drives it. The layout follows the widget's size; the wires are rebuilt on every
// resize. The drawing is never narrower than its stage columns need: the lower it is, the more columns
// of registers the register file takes and the wider its minimum.
//
// The instruction boxes are as wide as the longest disassembly of the configured instruction set and
// the status boxes as their longest status text under the functionality table; where the window is
// too narrow for the status boxes on one line each they take two or three lines, and the control unit
// grows by as many lines. A text that still does not fit is the box's tooltip, and a press on any register
// box shows its driver and whole value like a press on a wire.
#include "pipe/PSimulator.h"
#include "ui/widgets/DatapathWidgets.h"

#include <QWidget>

#include <array>
#include <utility>

class QGroupBox;

namespace dravik {

class TPipeCode;
class TProgram;

class TAluBox;
class TComparatorBox;
class TDatapathLabel;
class TLineBox;
class TMuxBox;
class TRegFileBox;
class TShape3D;
class TWireValueBox;

class TPipeDrawing : public QWidget {
    Q_OBJECT

public:
    // At the normal size: the datapath frame is never smaller than this; the control unit and the memory area
    // below it take this height.
    static constexpr int MinimumDatapathWidth = 632;
    static constexpr int MinimumDatapathHeight = 265;
    static constexpr int ControlHeight = 96;
    static constexpr int MemoryAreaWidth = 96;

    explicit TPipeDrawing(QWidget* parent = nullptr);

    // The widgets the components write into.
    TPSimulatorViews Views();
    // The machine whose datapath is drawn, and the instruction set and functionality table whose
    // texts the instruction and status boxes must hold; the drawing is laid out again with them.
    void SetMachine(TPSimulator& simulator, const TPipeCode& code);
    // The zoom in per cent: the drawing's lengths at the normal size scale with it (its fonts follow the
    // window's); the drawing is laid out again.
    void SetZoom(int percent);
    int Zoom() const { return zoom_; }
    // The height of the control unit box: taller by the status boxes' further lines.
    int ControlUnitHeight() const;

    enum class TArea { Datapath, Control, InstructionMemory, DataMemory, LowerPassage, UpperPassage };
    TLineBox* Area(TArea area) const;
    TWireValueBox* ValueBox() const { return valueBox_; }
    TRegBox* PCBox() const { return reg_[PC]; }
    TRegBox* PC1Box() const { return reg_[PC1]; }
    TRegBox* IRBox() const { return reg_[IR]; }
    TRegBox* ST1Box() const { return reg_[ST1]; }
    // IR, IR1, IR2, IR3 for 0 to 3; ST1, ST2, ST3 for 4 to 6.
    TRegBox* ControlBox(int i) const { return reg_.at(static_cast<std::size_t>(IR + i)); }
    TRegFileBox* RegisterFileBox() const { return regFile_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum TRegIndex {
        PC,
        PC1,
        A,
        B,
        COND,
        SMDR,
        MAR,
        RES1,
        LMDR,
        RES2,
        IR,
        IR1,
        IR2,
        IR3,
        ST1,
        ST2,
        ST3,
        RegCount
    };
    enum TMuxIndex { PCMux, AMux, BMux, CompMux, S1Mux, S2Mux, WBMux, MuxCount };

    // Where the layout put what the wires join (coordinates of the area they are drawn in).
    struct TPlaces;
    // The box widths the longest texts need: an instruction, and a status text on one, two or three
    // lines.
    struct TTextNeeds {
        int Instruction = 0;
        std::array<int, TRegBox::MaxLines> Status{};
        bool operator==(const TTextNeeds&) const = default;
    };

    // A length at the normal size, at the drawing's zoom.
    int Z(int pixels) const;
    TTextNeeds ComputeNeeds() const;
    // A box was given a text it cannot show: lays the drawing out again if the texts it must hold
    // became longer (another functionality table).
    void CheckNeeds();
    void Layout();
    void PlaceDatapath(TPlaces& at);
    void PlaceControl(TPlaces& at);
    void PlaceMemories(TPlaces& at);
    void AddWires(const TPlaces& at);
    void PlaceBox(TRegIndex r, int x, int centreY, int width);
    int RegisterFileWidth(int height) const;
    // The columns from PC to ID/EX in a datapath panel of this height: the register file between
    // them needs more columns of registers, and so more width, the lower the panel is.
    struct TLeftColumns {
        int RegisterFileTop = 0, RegisterFileBottom = 0, RegisterFileWidth = 0;
        int xB2 = 0, xB15 = 0; // the PC and RES1 risers into the PC multiplexer
        int xRF = 0, xAM = 0, xIE = 0, c0 = 0;
    };
    TLeftColumns LeftColumns(int panelHeight) const;
    // The gap from the ID/EX column to EX/MEM and from EX/MEM to MEM/WB in a datapath panel of this
    // width; the least gaps leave room for the comparator's text and for the data memory's name.
    std::pair<int, int> StageGaps(int panelWidth, int c0) const;
    // The data memory's box at its narrowest, as wide as its name, and the gap from EX/MEM to MEM/WB
    // that leaves room for it.
    int LeastDataMemoryWidth() const;
    int LeastMemWbGap() const;
    // The least width of the datapath panel of this height that holds every column up to the
    // write-back multiplexer's inputs; the drawing is never laid out narrower.
    int RequiredDatapathWidth(int panelHeight) const;
    // The datapath frame's least height: the rows of its stage columns keep clear of each other.
    int LeastDatapathHeight() const;
    // The drawing's least width at its height and with its control unit's lines.
    int LeastWidth() const;

    int zoom_ = 100;
    TPipeDatapath* d_ = nullptr;
    TProgram* program_ = nullptr;
    const TPipeCode* code_ = nullptr;
    TTextNeeds needs_;
    bool checkPending_ = false;
    int requiredWidth_ = 0; // the drawing's least width at its height, as last laid out
    QGroupBox* datapathFrame_ = nullptr;
    QGroupBox* controlFrame_ = nullptr;
    TLineBox* dp_ = nullptr;
    TLineBox* cu_ = nullptr;
    TLineBox* imemArea_ = nullptr;
    TLineBox* dmemArea_ = nullptr;
    std::array<TLineBox*, 2> passage_{};
    std::array<TRegBox*, RegCount> reg_{};
    std::array<TDatapathLabel*, RegCount> names_{};
    std::array<TMuxBox*, MuxCount> mux_{};
    TRegFileBox* regFile_ = nullptr;
    TAluBox* alu_ = nullptr;
    TComparatorBox* comparator_ = nullptr;
    TComparatorBox* incrementer_ = nullptr;
    TShape3D* signExtender_ = nullptr;
    TShape3D* imem_ = nullptr;
    TShape3D* dmem_ = nullptr;
    TShape3D* decoder_ = nullptr;
    std::array<TShape3D*, 2> nullifier_{};
    TDatapathLabel* aluText_ = nullptr;
    TDatapathLabel* compText_ = nullptr;
    TDatapathLabel* plusFour_ = nullptr;
    TDatapathLabel* imemText_ = nullptr;
    TDatapathLabel* dmemText_ = nullptr;
    std::array<TDatapathLabel*, 4> memoryNames_{};
    TWireValueBox* valueBox_ = nullptr;
};

} // namespace dravik
