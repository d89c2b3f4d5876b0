#pragma once
// The simulator of the five-stage pipelined processor: fetch (IF), decode and register read (ID),
// ALU and comparator (EX), data memory (MEM) and register write (WB).
//
// The netlist is built once by the constructor from the engine's generic components and the pipeline's
// control and hazard components. Every component is a typed member of TPipeDatapath, so the clock
// phases call them directly; nothing on the cycle path allocates or builds text while the display is
// off. The stage boundaries are ordinary registers enabled by the four stall controls; an instruction's
// identity travels with it as IR, IR1, IR2, IR3 and the stage status words ST1, ST2, ST3.
//
// While the pipeline diagrams are enabled the simulator owns the pipeline history and both diagram
// models, and records one cycle after every clock edge.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Components.h"
#include "engine/Memory.h"
#include "engine/Registers.h"
#include "engine/TrackBuffer.h"
#include "machine/ArchSimulator.h"
#include "pipe/Control.h"
#include "pipe/Hazards.h"
#include "pipe/PipeDiagrams.h"
#include "pipe/PipeHistory.h"

namespace dravik {

class TPipeCode;
class TProgram;

// The widgets of the datapath drawing that components write into. Every entry is optional.
struct TPSimulatorViews {
    TView* PC = nullptr;
    TView* PC1 = nullptr;
    TView* A = nullptr;
    TView* B = nullptr;
    TView* Cond = nullptr;
    TView* SMDR = nullptr;
    TView* MAR = nullptr;
    TView* RES1 = nullptr;
    TView* LMDR = nullptr;
    TView* RES2 = nullptr;
    TView* IR = nullptr;
    TView* IR1 = nullptr;
    TView* IR2 = nullptr;
    TView* IR3 = nullptr;
    // The ST boxes: their colour follows the function registers, their text the status views.
    TView* ST1 = nullptr;
    TView* ST2 = nullptr;
    TView* ST3 = nullptr;
    TView* IncrMux = nullptr; // the PC multiplexer
    TView* AMux = nullptr;
    TView* BMux = nullptr;
    TView* CompMux = nullptr;
    TView* S1Mux = nullptr;
    TView* S2Mux = nullptr;
    TView* WBMux = nullptr;
    TView* RegFile = nullptr;
    TView* CompLabel = nullptr;  // comparator function name
    TView* ALULabel = nullptr;   // ALU function name
    TView* ImemLabel3 = nullptr; // instruction memory operation
    TView* DmemLabel3 = nullptr; // data memory operation
};

// Every component of the pipelined datapath, declared (and so created) in netlist order and connected
// by the constructor. Unnamed components have an empty name.
//
// A cycle runs in one of two ways on the same components. Evaluate and Propagate are the cached
// evaluation: every source computes on demand, views follow while the display is on, and every
// register that changes adds a change record. With the display off, EvaluateScheduled computes every
// combinational source the next states read once, in an order checked against the netlist at
// construction, as plain loads and stores; the registers then read those values, and only the memory
// ports' read data is still computed on demand (a read may set a status flag). Every register but the
// register file keeps its state in the register bank, so PropagateBlock saves their old state, and
// takes their next state, as two block copies; the memory ports' state follows in the same rewind
// block (the register file and a completed write keep their change records).
struct TPipeDatapath final : TBlockRecorder {
    TPipeDatapath(TArchSimulator& machine, TProgram& program, const TPipeCode& code,
                  const TPipeOptions& options, const TPSimulatorViews& views);
    ~TPipeDatapath() override;
    TPipeDatapath(const TPipeDatapath&) = delete;
    TPipeDatapath& operator=(const TPipeDatapath&) = delete;

    TBankReg PC, PC1, A, B, COND, SMDR, MAR, RES1, LMDR, RES2;
    TBankRegIR IR, IR1, IR2, IR3;
    TBankReg ST1Operand, ST2Operand, ST3Operand;
    TBankReg ST1Function, ST2Function, ST3Function;
    TSTYCombiSource ST1, ST2, ST3;
    TMux PCMux;
    TBankReg IdAddress, ExAddress, MemAddress, WbAddress;
    TMux AMux, BMux, CompMux, S1Mux, S2Mux, WBMux;
    TRegFile RegFile;
    TRegFileBis RegFilePortB;
    TActual AReadIndex, BReadIndex, WriteIndex;
    TIncrementor PCIncrementer;
    TComparator Comparator;
    TAlu ALU;
    TSignExtend SignExtender;
    TRWMem InstructionPort;
    TRWMemAddress InstructionAddress;
    TRegIRPC IRAddress, IR1Address, IR2Address;
    TRWMem DataPort;
    TRWMemBusy DataBusy;
    TConstant AlwaysOne;
    TBankReg MemoryBusy;
    TABMuxSelect ASelect, BSelect;
    TCompS1S2MuxSelect CompSelect, S1Select, S2Select;
    TWBMuxSelect WBSelect;
    TResourceFunc AluFunctionSource;
    TCompFunc CompFunctionSource;
    TExtendSize ExtendSizeSource;
    TConstant ReadWordConstant;
    TResourceFunc MemFunctionSource;
    TDecoderX DecoderX;
    TDecoderY Decoder;
    TNullifier ExNullifier, MemNullifier;
    TSTYCombiSource ExNullator, MemNullator;
    TWBStallControl WBStall;
    TMemStallControl MemStall;
    TEX2MemStallControl EX2MemStall;
    TEXStallControl EXStall;
    TOrGate AEnable, BEnable;

    // Resets every sequential component and invalidates every combinational one.
    void Reset();
    // Forgets every cached combinational value: the current cycle is computed again when read.
    void InvalidateCombinational();
    // Computes every next state (the evaluation phase of a clock cycle).
    void Evaluate();
    // Takes every next state (the propagation phase), the PC's first.
    void Propagate();

    // The same phases through the schedule and the rewind block (display off for the first). The
    // scheduled pass stores the values of the combinational sources without their cache stamps: its
    // machine reads them as stored values and clears the cache before the cached evaluation takes
    // over. False when a component error made the cached evaluation compute the cycle instead.
    bool EvaluateScheduled();
    void PropagateBlock();
    void RestoreBlock(int slot) override;

private:
    // The combinational sources the next states read, each after every source it reads; those that
    // read plain inputs with them, in the order of Connect: their one wiring, which the constructor
    // connects.
    template <class F> void ForEachScheduled(F&& f);
    // The next-state phase: each register with its inputs (enable, data and for an instruction register
    // the address; the register file's write index and data; a port's function, address and data): the
    // one wiring of these registers, which the constructor connects (the register file's by the
    // schedule).
    template <class F> void ForEachNextState(F&& f);
    // The registers that keep their state in the bank, in the order of their cells: all but the
    // register file.
    template <class F> void ForEachBankRegister(F&& f);
    // The settings of components that the constructor fixes for good (multiplexer sizes, the kind of
    // each index, function and select source, the constants, the PC step, the instruction port's
    // access time), each as a fact that holds: checked once by the constructor, and given to the
    // compiler in the scheduled pass and the rewind block, which then fold them. Nothing changes them
    // after construction (the data port's access time is not among them).
    template <class F> void ForEachFixedSetting(F&& fact) const;
    // Gives the compiler those facts (no code of its own).
    [[gnu::always_inline]] inline void AssumeFixedSettings() const;
    // The cell index of a banked register: a constant wherever the register is named in the pass.
    template <class G> int CellOf(const G& reg);
    // The position of a scheduled source in the schedule: a constant wherever the source is named in
    // the pass.
    static constexpr int MaxScheduled = 64;
    template <class S> int PassIndexOf(const S& source);
    // The values of one scheduled pass, and how it reads its inputs.
    struct TPass;
    // Raises an error when a scheduled source reads a source that is not computed before it.
    void CheckSchedule();

    TRegisterBank bank_;
    // A rewind block: the bank's current values, then the state of the data port and of the
    // instruction port.
    static constexpr std::size_t BlockWords = TRegisterBank::Words + 2 * TRWMem::StateWords;
    std::vector<TValue> blocks_; // one block per slot of the rewind history
};

class TPSimulator final : public TArchSimulator {
public:
    static constexpr std::int32_t InstructionAccessTime = 1;
    static constexpr std::int32_t NewDataAccessTime = 3;
    static constexpr int MaxDelaySlots = 2;
    // The registers the organisational breakpoint slots offer, in this order.
    static constexpr std::array<const char*, 14> BreakpointNames{
        "PC", "PC1", "COND", "A", "B", "RES1", "RES2", "SMDR", "MAR", "LMDR", "IR", "IR1", "IR2", "IR3"};

    // The functionality table must outlive the simulator; the views are not owned.
    TPSimulator(TProgram& program, const TPipeCode& code, const TPSimulatorViews& views = {});
    ~TPSimulator() override;

    void Reset() override;
    void UpdateDisplay() override;
    // Inline, so that the kernel's run loop takes a whole cycle without a call.
    [[gnu::always_inline]] inline void Step() override;
    void Run(std::int32_t count) override;

    // Whether cycles with the display off run through the schedule and the rewind block (the default)
    // or through the cached evaluation and change records alone, which the tests use as the reference.
    bool ScheduledEvaluation() const { return scheduled_; }
    void SetScheduledEvaluation(bool on) { scheduled_ = on; }

    TPipeDatapath& Datapath() { return d_; }
    const TPipeDatapath& Datapath() const { return d_; }

    // ----- the settings the control and hazard components read -----
    const TPipeOptions& Options() const { return options_; }
    bool Forwarding() const { return options_.Forwarding; }
    int DelaySlots() const { return options_.DelaySlots; }
    bool OnlyStallWhenNecessary() const { return options_.OnlyStallWhenNecessary; }
    // A change takes effect at once: the next state of the current cycle is computed again.
    void SetForwarding(bool on);
    void SetDelaySlots(int slots); // limited to 0 to 2
    // The data memory port's access time (at least 1).
    std::int32_t MemoryAccessTime() const { return d_.DataPort.AccessTime(); }
    void SetMemoryAccessTime(std::int32_t cycles) { d_.DataPort.SetAccessTime(cycles); }
    TRWMem& DataMemoryPort() { return d_.DataPort; }

    // ----- what the pipeline history reads -----
    TMux& PCMultiplexer() { return d_.PCMux; }
    TBankReg& IdAddressRegister() { return d_.IdAddress; }
    TBankReg& ExAddressRegister() { return d_.ExAddress; }
    TBankReg& MemAddressRegister() { return d_.MemAddress; }
    TBankReg& WbAddressRegister() { return d_.WbAddress; }
    TBankReg& ST1OperandRegister() { return d_.ST1Operand; }
    TBankReg& ST2OperandRegister() { return d_.ST2Operand; }
    TBankReg& ST3OperandRegister() { return d_.ST3Operand; }
    TEXStallControl& EXStallControl() { return d_.EXStall; }
    TMemStallControl& MemStallControl() { return d_.MemStall; }
    TWBStallControl& WBStallControl() { return d_.WBStall; }
    // The state of the stages during the current cycle.
    TPipeStageSignals StageSignals();
    // Clock edges since the last reset that ended a cycle in which the WB stage held an instruction
    // and was not stalled (rewinding does not count back).
    std::int64_t RetiredCount() const { return retired_; }

    // ----- pipeline diagrams -----
    bool DiagramsEnabled() const { return diagrams_ != nullptr; }
    // On: creates the history and both diagram models and restarts the history at the current cycle.
    // Off: destroys them.
    void EnableDiagrams(bool on);
    // Null while the diagrams are disabled.
    TPipeHistory* PipeHistory() { return diagrams_ ? &diagrams_->History : nullptr; }
    TActivityDiagram* ActivityDiagram() { return diagrams_ ? &diagrams_->Activity : nullptr; }
    TUsageDiagram* UsageDiagram() { return diagrams_ ? &diagrams_->Usage : nullptr; }

private:
    struct TDiagrams {
        TDiagrams(const TMemoryInterface& code, const TDisassembler& disassembler);
        ~TDiagrams();
        TDiagrams(const TDiagrams&) = delete;
        TDiagrams& operator=(const TDiagrams&) = delete;
        TPipeHistory History;
        TActivityDiagram Activity;
        TUsageDiagram Usage;
    };

    // Every clock edge of the datapath, the PC's first.
    [[gnu::always_inline]] inline void PropagateFirst();
    // Recomputes the current cycle after a setting changed.
    void Reevaluate();

    TPipeOptions options_;
    TPipeDatapath d_;
    std::unique_ptr<TDiagrams> diagrams_;
    std::int64_t retired_ = 0;
    bool scheduled_ = true;
    bool quiet_ = false;           // the last evaluation ran with the display off
    bool scheduledValues_ = false; // the current cycle's values are the stored values of the schedule
};

inline void TPSimulator::Step() {
    // Both values of the ending cycle are already computed: a register read, and a stored value of the
    // schedule or a cache hit.
    if (!operand_word::IsNull(d_.ST3Operand.StoredValue()) &&
        (scheduledValues_ ? d_.WBStall.StoredValue() : d_.WBStall.Value()) != 0)
        ++retired_;
    TakeEdge([this] { PropagateFirst(); }, [this] { return d_.PC.StoredValue(); });
    if (diagrams_) {
        diagrams_->History.SetDeferTrims(!Context().Display);
        diagrams_->History.Record(Cycle(), BuildStageRecords(StageSignals()));
    }
}

inline void TPSimulator::PropagateFirst() {
    scheduledValues_ = false; // a new cycle
    if (scheduled_)
        d_.PropagateBlock();
    else
        d_.Propagate();
}

} // namespace dravik
