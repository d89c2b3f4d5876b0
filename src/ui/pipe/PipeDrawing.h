#pragma once
// The live drawing of the pipelined datapath: the "Datapath" and "Control Unit" frames with their wire
// panels, the instruction memory area to the left of the control unit, the data memory area at the
// upper right of the datapath and the two small panels that carry IR1 from the control unit up to the
// sign extender. Every register, multiplexer and label is the view of its component; every wire knows
// the component that drives it. The layout follows the widget's size; the wires are rebuilt on every
// resize.
#include "pipe/PSimulator.h"

#include <QWidget>

#include <array>

class QGroupBox;

namespace dravik {

class TAluBox;
class TComparatorBox;
class TDatapathLabel;
class TLineBox;
class TMuxBox;
class TRegBox;
class TRegFileBox;
class TShape3D;
class TWireValueBox;

class TPipeDrawing : public QWidget {
    Q_OBJECT

public:
    // The datapath frame is never smaller than this; the control unit and the memory area below it
    // take this height.
    static constexpr int MinimumDatapathWidth = 632;
    static constexpr int MinimumDatapathHeight = 265;
    static constexpr int ControlHeight = 96;
    static constexpr int MemoryAreaWidth = 96;

    explicit TPipeDrawing(QWidget* parent = nullptr);

    // The widgets the components write into.
    TPSimulatorViews Views();
    // The components that drive the wires; the drawing is laid out again with them.
    void SetDatapath(TPipeDatapath* datapath);

    enum class TArea { Datapath, Control, InstructionMemory, DataMemory, LowerPassage, UpperPassage };
    TLineBox* Area(TArea area) const;
    TWireValueBox* ValueBox() const { return valueBox_; }
    TRegBox* PCBox() const { return reg_[PC]; }
    TRegBox* PC1Box() const { return reg_[PC1]; }
    TRegBox* IRBox() const { return reg_[IR]; }
    TRegBox* ST1Box() const { return reg_[ST1]; }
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

    void Layout();
    void PlaceDatapath(TPlaces& at);
    void PlaceControl(TPlaces& at);
    void PlaceMemories(TPlaces& at);
    void AddWires(const TPlaces& at);
    void PlaceBox(TRegIndex r, int x, int centreY, int width);
    int RegisterFileWidth(int height) const;

    TPipeDatapath* d_ = nullptr;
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
