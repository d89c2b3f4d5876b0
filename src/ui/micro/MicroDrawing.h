#pragma once
// The live drawing of the microprogrammed datapath: the "Control" frame at the top left (uAR, its
// multiplexer and incrementer, the microcode and jump-table blocks), the memory strip below it with the
// memory block, and the "Datapath" frame (the S1 and S2 buses into the ALU, the result bus back to the
// registers, A, B, C, the register file, one box per configured extra register, PC, MAR, MDR, IR).
// Every register, multiplexer, bus and text is the view of its component; every wire knows the
// component that drives it. The layout follows the widget's size; the wires are rebuilt on every
// resize.
#include "isa/Configuration.h"
#include "micro/MSimulator.h"

#include <QWidget>

#include <array>
#include <vector>

class QGroupBox;

namespace dravik {

class TAluBox;
class TBusBox;
class TComparatorBox;
class TDatapathLabel;
class TLineBox;
class TMuxBox;
class TRegBox;
class TRegFileBox;
class TShape3D;
class TWireValueBox;

class TMicroDrawing : public QWidget {
    Q_OBJECT

public:
    // At the normal size: the datapath frame is never narrower than this, nor than the register file needs
    // beside C.
    static constexpr int MinimumDatapathWidth = 357;
    static constexpr int LeftColumnWidth = 230;
    static constexpr int RowSpacing = 32;

    // One box and label per extra register of the configuration (in force for the window's life).
    TMicroDrawing(const TConfiguration& configuration, QWidget* parent = nullptr);

    TMViews Views();
    // The components that drive the wires; the drawing is laid out again with them.
    void SetSimulator(TMSimulator* simulator);
    // The zoom in per cent: the drawing's lengths at the normal size scale with it (its fonts follow the
    // window's); the drawing is laid out again.
    void SetZoom(int percent);
    int Zoom() const { return zoom_; }
    // The height below which the window scrolls: 340 + 32 per extra register, at least 392.
    int MinimumDrawingHeight() const;
    // The width below which the window scrolls sideways at a drawing height: a taller register file
    // needs fewer columns.
    int MinimumDrawingWidth(int drawingHeight) const;

    enum class TArea { Control, MemoryStrip, Datapath };
    TLineBox* Area(TArea area) const;
    TWireValueBox* ValueBox() const { return valueBox_; }
    TRegBox* UARBox() const { return uar_; }
    TRegBox* PCBox() const { return reg_[PC]; }
    TRegBox* ExtraBox(int i) const { return extra_.at(static_cast<std::size_t>(i)); }
    int ExtraCount() const { return static_cast<int>(extra_.size()); }
    TBusBox* S1Bus() const { return bus_[0]; }
    TBusBox* S2Bus() const { return bus_[1]; }
    TBusBox* ResultBus() const { return bus_[2]; }
    TRegFileBox* RegisterFileBox() const { return regFile_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum TRegIndex { A, B, C, PC, MAR, MDR, RegCount };
    // Where the layout put what the wires join.
    struct TPlaces;
    // The rows of the datapath panel that follow its height.
    struct TRows {
        int IRTop = 0, Memory = 0, MDRTop = 0, ATop = 0;
        int RegisterFileTop = 0, RegisterFileBottom = 0;
    };
    static constexpr int AluTop = 8;
    static constexpr int AluStep = 7;
    static constexpr int AluHeight = 8 * AluStep + 2;

    // A length at the normal size, at the drawing's zoom.
    int Z(int pixels) const;
    TRows Rows(int datapathHeight) const;
    // Where the register boxes stand: right of the buses, leaving room for the widest name.
    int RegisterX() const;
    // The datapath frame's width that shows the register file whole beside C at this drawing height.
    int RequiredDatapathWidth(int drawingHeight) const;

    void Layout();
    void PlaceControl(TPlaces& at);
    void PlaceDatapath(TPlaces& at);
    void PlaceStrip(TPlaces& at);
    void SetTaps(const TPlaces& at);
    void AddWires(const TPlaces& at);
    void PlaceRegister(TRegBox* box, TDatapathLabel* name, int x, int top, int width);

    int zoom_ = 100;
    TMSimulator* sim_ = nullptr;
    int registerCount_ = 0;
    QGroupBox* controlFrame_ = nullptr;
    QGroupBox* datapathFrame_ = nullptr;
    TLineBox* control_ = nullptr;
    TLineBox* strip_ = nullptr;
    TLineBox* datapath_ = nullptr;
    TRegBox* uar_ = nullptr;
    TDatapathLabel* uarName_ = nullptr;
    TMuxBox* uarMux_ = nullptr;
    TComparatorBox* incrementer_ = nullptr;
    TDatapathLabel* plusOne_ = nullptr;
    TShape3D* microcode_ = nullptr;
    TShape3D* jumpTable_ = nullptr;
    std::array<TDatapathLabel*, 2> blockNames_{};
    TShape3D* memory_ = nullptr;
    TDatapathLabel* memoryName_ = nullptr;
    TDatapathLabel* memoryText_ = nullptr;
    std::array<TRegBox*, RegCount> reg_{};
    std::array<TDatapathLabel*, RegCount> names_{};
    std::vector<TRegBox*> extra_;
    std::vector<TDatapathLabel*> extraNames_;
    TRegBox* ir_ = nullptr;
    TDatapathLabel* irName_ = nullptr;
    TRegFileBox* regFile_ = nullptr;
    std::array<TBusBox*, 3> bus_{}; // S1, S2, result
    TAluBox* alu_ = nullptr;
    TDatapathLabel* aluText_ = nullptr;
    TMuxBox* addressMux_ = nullptr;
    TMuxBox* mdrMux_ = nullptr;
    TShape3D* signExtender_ = nullptr;
    TWireValueBox* valueBox_ = nullptr;
};

} // namespace dravik
