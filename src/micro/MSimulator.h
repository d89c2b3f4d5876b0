#pragma once
// The microprogrammed processor: a bus-based datapath (two source buses into the ALU, whose result is
// the only way into C, PC, MAR, MDR and the extra registers; A and B loaded from the register file;
// one memory for code and data) driven by the control store through uAR, the uAR multiplexer and the
// jump tables. The netlist is built once, from the configuration in force, and owned here; the
// control store is read through TMicroCode on every evaluation and is not part of the simulated state.
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/Components.h"
#include "engine/Memory.h"
#include "engine/Registers.h"
#include "isa/Configuration.h"
#include "machine/ArchSimulator.h"
#include "micro/MicroControl.h"

namespace dravik {

class TMicroCode;
class TMicroEditorModel;

// The widgets of the datapath drawing, one per displayed component; every one is optional.
struct TMViews {
    TView* UAR = nullptr;
    TView* A = nullptr;
    TView* B = nullptr;
    TView* C = nullptr;
    TView* PC = nullptr;
    TView* MAR = nullptr;
    TView* MDR = nullptr;
    TView* IR = nullptr;
    TView* RegisterFile = nullptr;
    TView* UARMultiplexer = nullptr;
    TView* MDRMultiplexer = nullptr;
    TView* AddressMultiplexer = nullptr;
    TView* S1Bus = nullptr;
    TView* S2Bus = nullptr;
    TView* Alu = nullptr;
    TView* Memory = nullptr;
    std::array<TView*, TConfiguration::MaxExtraRegisters> ExtraRegisters{};
};

class TMSimulator final : public TArchSimulator {
public:
    // The data inputs of a multiplexer or bus, in select order.
    struct TMuxInputs {
        std::array<TDataSource*, TMux::MaxDataInputs> Data{};
        std::uint32_t Count = 0;
        void Add(std::initializer_list<TDataSource*> inputs) {
            for (TDataSource* input : inputs)
                Data[Count++] = input;
        }
        bool Selects(TValue select) const { return static_cast<std::uint32_t>(select) < Count; }
    };

    // Builds the netlist from the configuration of the program (applied) over the control store; the
    // memory access time starts at 1 until the project gives its own.
    TMSimulator(TProgram& program, const TMicroCode& code, const TMViews& views = {});
    ~TMSimulator() override;

    // The microcode editor told of the uAR row after every run and rewind (none by default).
    void SetEditor(TMicroEditorModel* editor) { editor_ = editor; }
    void SetMemoryAccessTime(std::int32_t cycles) { memory_.SetAccessTime(cycles); }
    // Whether the cycles of a multi-cycle run (display off) are evaluated quietly, from the
    // microinstruction straight into the next states (on by default), or through the caches of every
    // source as a cycle with the display on is; both give the same machine.
    void SetQuietCycles(bool on) {
        quietCycles_ = on;
        quietNext_ = false;
    }
    bool QuietCycles() const { return quietCycles_; }

    void Reset() override;
    void UpdateDisplay() override;
    // Inline, so that the kernel's run loop takes a whole cycle without a call.
    [[gnu::always_inline]] inline void Step() override;
    void Run(std::int32_t count) override;
    void Rewind(std::int32_t count) override;

    // The components, for the drawing and for tests.
    TReg& UAR() { return uar_; }
    TReg& A() { return a_; }
    TReg& B() { return b_; }
    TReg& C() { return c_; }
    TReg& PC() { return pc_; }
    TReg& MAR() { return mar_; }
    TReg& MDR() { return mdr_; }
    TRegIR& IR() { return ir_; }
    int ExtraRegisterCount() const { return extraCount_; }
    TReg& ExtraRegister(int i) { return *extra_[static_cast<std::size_t>(i)]; }
    TRegFile& RegFile() { return regFile_; }
    TRWMem& Memory() { return memory_; }
    TAlu& Alu() { return alu_; }
    TMux& S1Bus() { return s1Bus_; }
    TMux& S2Bus() { return s2Bus_; }
    TMux& UARMultiplexer() { return uarMux_; }
    TMux& MDRMultiplexer() { return mdrMux_; }
    TMux& AddressMultiplexer() { return addressMux_; }
    // The source whose Name is the given one (the drivers of the drawing's wires), or null.
    TDataSource* FindSource(const std::string& name);
    // Every source of the netlist, in the order they were created.
    const std::vector<TDataSource*>& Sources() const { return sources_; }

private:
    // The clock edge of every register after the PC, after an evaluation through the caches.
    [[gnu::noinline]] void PropagateAll();
    void NotifyEditor();
    // Runs a move in time, then shows uAR in the editor, also when a component error ends the move.
    void MoveAndNotifyEditor(const std::function<void()>& move);
    // The control values that depend only on uAR and IR, computed for the cycle before anything
    // reads them.
    void PrimeControl();
    // The next state of every sequential source for a cycle with the display off, computed from the
    // microinstruction at uAR with the control rules of the control sources and the components' own
    // operations. Returns false, having changed no state, when a component would raise an error (or
    // meets a select out of range): the evaluation through the caches then raises it as it does.
    [[gnu::always_inline]] inline bool EvaluateQuietly();
    // Every source evaluated through the caches, reading its inputs as they ask (the views follow
    // while the display is on).
    [[gnu::noinline]] void EvaluateThroughCaches();
    struct TQuietRow;
    // How a quiet cycle reads a bus input: a register's value as it is, the microcode constant and the
    // sign extension computed here from the microinstruction and IR, any other source through Value.
    enum class TBusKind : std::uint8_t { Register, Constant, SignExtended, Other };
    TValue BusInput(TBusKind kind, TDataSource* source, const TQuietRow& row, TValue ir) {
        if (kind == TBusKind::Register) return source->StoredValue();
        if (kind == TBusKind::Constant) return row.Const;
        if (kind == TBusKind::SignExtended) {
            const TValue size = row.ExtIR;
            if (size < 8) return ir;
            return TSignExtend::Extend(size, ir, InstructionFormat().TableWidth(ir));
        }
        return source->Value();
    }
    // Whether the memory port starts or continues an access at the coming edge.
    bool MemoryActive() const { return memory_.Starting() || memory_.RemainingCycles() != 0; }
    // A register the quiet evaluation found loading, to be propagated at the coming edge.
    void Loads(TReg& reg, TValue data) {
        reg.EvaluateFrom(true, data);
        loading_[static_cast<std::size_t>(loadingCount_++)] = &reg;
    }

    const TMicroCode& code_;
    TMicroEditorModel* editor_ = nullptr;
    int extraCount_ = 0;
    bool quietCycles_ = true;
    // After a quiet evaluation, the registers besides uAR that load at the coming edge (the others
    // keep their value, so their Propagate would change and record nothing), in the order of Step, and
    // whether IR loads (it comes before the registers from irPosition_ on).
    bool quietEdge_ = false;
    bool quietNext_ = false; // quiet cycles on, an edge taken and no evaluation since
    bool irLoading_ = false;
    int irPosition_ = 0;
    int loadingCount_ = 0;
    std::array<TReg*, 4 + TConfiguration::MaxExtraRegisters> loading_{};

    TConstant one_;
    TConstant minusOne_;
    TReg uar_, a_, b_, c_, pc_, mar_, mdr_;
    TRegIR ir_;
    std::array<std::unique_ptr<TReg>, TConfiguration::MaxExtraRegisters> extra_;
    TRegFile regFile_;
    TRegFileBis regFile2_;
    TMux uarMux_, mdrMux_, addressMux_, s1Bus_, s2Bus_;
    TAlu alu_;
    TRWMem memory_;
    TRWMemBusy memBusy_;
    TRWMemAddress memAddress_;
    TIncrementor uarIncrementer_;
    TSignExtend signExtender_;

    // Field sources.
    TuCode destField_, adrField_, madrField_, mdestField_, aluField_, s1Field_, s2Field_, constField_,
        memField_, extIRField_;
    TJumpTable jumpTable_;
    TJump jump_;
    TuARMuxSelect uarSelect_;
    TRegFileRegister regA_, regB_, regW_;
    TRegReadEnable readA_, readB_;
    TResultBusEnable destC_, destPC_, destMAR_;
    std::array<std::unique_ptr<TResultBusEnable>, TConfiguration::MaxExtraRegisters> destExtra_;
    TMDREnable mdrEnable_;
    TIREnable irEnable_;

    // The data inputs of the multiplexers and buses, in select order (as connected).
    TMuxInputs mdrData_, addressData_, s1Data_, s2Data_;
    TBusKind BusKind(TDataSource* source) const;
    // The register loaded from the ALU for each Dest code (none for 0 and MDR), and whether it comes
    // after IR in the order of Step (the extra registers).
    struct TDestination {
        TReg* Reg = nullptr;
        bool AfterIR = false;
    };
    std::array<TDestination, 5 + TConfiguration::MaxExtraRegisters> destinations_{};
    // A microinstruction compiled for the quiet cycles: its decoded fields and what they select.
    struct TQuietRow {
        bool Valid = false; // false: a select names no input (left to the evaluation through the caches)
        bool UsesA = false, UsesB = false;
        bool MDRLoads = false, IRLoads = false;
        std::uint8_t Saved = 0; // what a quiet cycle of the row keeps aside (TLastValues)
        TBusKind S1Kind = TBusKind::Other, S2Kind = TBusKind::Other;
        TValue Function = 0, Const = 0, ExtIR = 0, Mem = 0, JCond = 0, Adr = 0, Regs = 0;
        TDataSource* S1 = nullptr; // the bus inputs the ALU reads
        TDataSource* S2 = nullptr;
        TDataSource* Address = nullptr;   // the address multiplexer's selected input
        TDataSource* MDRSource = nullptr; // the MDR multiplexer's selected input
        TDestination Target{};
    };
    // Every store row compiled (and the empty row after them), recompiled when the microcode changes.
    void CompileRows();
    std::vector<TQuietRow> quietRows_;
    std::uint64_t compiledRevision_ = 0; // a control store counts from 1
    // What the quiet cycles computed last for the sources that keep their value when their
    // computation fails, given to them before the next evaluation through the caches.
    enum : std::uint8_t { SavedAlu = 1, SavedS1 = 2, SavedS2 = 4 }; // SavedAlu: all but the buses
    struct TLastValues {
        std::uint8_t Saved = 0;
        TValue Alu = 0, S1 = 0, S2 = 0, Select = 0, Next = 0, Mdr = 0;
    };
    TLastValues last_;
    // The old uAR of every quiet edge that changed it, as a rewind block per cycle instead of a change
    // record: uAR changes in nearly every cycle.
    class TUARHistory final : public TBlockRecorder {
    public:
        explicit TUARHistory(TReg& uar) : uar_(&uar) {}
        void Save(int slot) {
            TValue* to = &values_[static_cast<std::size_t>(slot)];
            uar_->SaveState(to);
        }
        void RestoreBlock(int slot) override {
            const TValue* from = &values_[static_cast<std::size_t>(slot)];
            uar_->LoadState(from);
        }

    private:
        TReg* uar_;
        std::array<TValue, TTrackBuffer::Slots> values_{};
    };
    TUARHistory uarHistory_{uar_};

    std::vector<TDataSource*> sources_;
    std::vector<TCombiSource*> combinational_;
};

inline void TMSimulator::Step() {
    TakeEdge([this] { pc_.Propagate(); }, [this] { return pc_.StoredValue(); }); // the PC first
    quietNext_ = quietCycles_;
    if (!quietEdge_) {
        PropagateAll();
        return;
    }
    // The same records in the same order, without visiting the registers that keep their value; the
    // old uAR goes into a block.
    if (uar_.NextValue() != uar_.StoredValue()) {
        if (Context().Recording) uarHistory_.Save(History().RecordBlock(&uarHistory_));
        uar_.PropagateUnrecorded();
    }
    int i = 0;
    for (; i < irPosition_; ++i)
        loading_[static_cast<std::size_t>(i)]->Propagate();
    if (irLoading_) ir_.Propagate();
    for (; i < loadingCount_; ++i)
        loading_[static_cast<std::size_t>(i)]->Propagate();
    if (regFile_.WritesRegister()) regFile_.Propagate();
    if (MemoryActive()) memory_.Propagate(); // an idle port that starts nothing changes nothing
}

} // namespace dravik
