#pragma once
// The clock of a simulated machine: simulated time, the two-phase clock over the architecture's
// netlist, multi-cycle runs with a breakpoint test after every cycle, rewind through the history, and
// the status report at the end of a run. The two processor organisations derive from it.
#include <cstdint>

#include "common/UserInterface.h"
#include "engine/DataSource.h"
#include "engine/SimContext.h"
#include "engine/TraceFile.h"
#include "engine/TrackBuffer.h"

namespace dravik {

// Shows the status flags to the user, one message box per flag; the memory arrays use it too for a
// failed access made by a memory window.
class TStatusReporter {
public:
    virtual ~TStatusReporter() = default;
    virtual bool ReportStatus(std::uint8_t flags) = 0;
};

// How far a multi-cycle run or rewind has come.
struct TRunProgress {
    std::int32_t Done = 0;  // cycles run or rewound so far
    std::int32_t Asked = 0; // the count the run or rewind was asked for
    bool Rewinding = false;
};

// What the kernel tells its architecture window. Every notification is optional.
class TKernelListener {
public:
    virtual ~TKernelListener() = default;
    virtual void RewindEnabledChanged(bool /*enabled*/) {}
    virtual void ClockFieldChanged(std::int32_t /*cycle*/) {}
    virtual void BringToFront() {}
    // A multi-cycle run or rewind tells when it starts, every ProgressInterval() cycles while it lasts
    // and when it ends, however it ends (also by a component error, so RunEnded must not raise).
    // Returning false from RunProgress stops it after the current cycle, without a message: the machine
    // is then exactly as after a run or rewind of that many cycles.
    virtual void RunStarted(const TRunProgress& /*progress*/) {}
    virtual bool RunProgress(const TRunProgress& /*progress*/) { return true; }
    virtual void RunEnded(const TRunProgress& /*progress*/) {}
};

// The settings of the clock panel and the two commands the kernel reads.
struct TClockSettings {
    static constexpr std::int32_t MinCycleCount = 1;
    static constexpr std::int32_t MaxCycleCount = 100000000;
    std::int32_t CycleCount = 100;
    bool MultipleCycles = false;
};

class TSimulator : public TStatusReporter {
public:
    // Cycles between two progress reports of a multi-cycle run: a millisecond or two of simulated time,
    // so that a stop is noticed at once and the report costs nothing measurable.
    static constexpr std::int32_t DefaultProgressInterval = 4096;
    // The last time the cycle counter holds. A run stops there with this message; rewinding and a reset
    // still work.
    static constexpr std::int32_t MaxCycle = 2147483647;
    static constexpr const char* CycleLimitText =
        "The cycle counter has reached its limit of 2147483647 cycles: the run stops here";

    TSimulator(TTrackBuffer& history, TUserInterface& ui, bool stabilityCheck);
    ~TSimulator() override = default;
    TSimulator(const TSimulator&) = delete;
    TSimulator& operator=(const TSimulator&) = delete;

    virtual void Reset();
    virtual void UpdateDisplay() {}
    virtual void Step();
    virtual void Rewind(std::int32_t count);
    virtual void Run(std::int32_t count) { RunAs<TSimulator>(count); }

    void ResetCommand();
    void ClockCommand();
    void RewindCommand();
    void SetTime(std::int32_t time);
    void ToggleRecording();
    bool ReportStatus(std::uint8_t flags) override;

    void SetListener(TKernelListener* listener) { listener_ = listener; }
    void SetCycleCount(std::int32_t count);
    std::int32_t ProgressInterval() const { return progressInterval_; }
    void SetProgressInterval(std::int32_t cycles) { progressInterval_ = cycles < 1 ? 1 : cycles; }

    TSimContext& Context() { return ctx_; }
    const TSimContext& Context() const { return ctx_; }
    TClockSettings& Settings() { return settings_; }
    const TClockSettings& Settings() const { return settings_; }
    TTrackBuffer& History() { return history_; }
    TUserInterface& UI() { return ui_; }
    std::int32_t Cycle() const { return ctx_.Cycle; }
    std::int32_t HighestCycle() const { return highestCycle_; }
    std::uint32_t LastTracedAddress() const { return lastTracedAddress_; }
    bool RewindEnabled() const { return rewindEnabled_; }
    // The check state of Enable Rewind: the recording flag itself.
    bool RecordingChecked() const { return ctx_.Recording; }
    TSeqSource* PCRegister() const { return pcRegister_; }
    TSeqSource* RegisterFile() const { return registerFile_; }

protected:
    // Services of the architecture, reached through these hooks; the kernel alone does nothing.
    virtual void WriteTraceLine() {}
    virtual void CommitInstructionEdit() {}
    virtual void ReadBreakpointValues() {}
    virtual void CheckBreakpoints() {}
    // Hides the memory windows for a multi-cycle run (true) and restores what was visible (false).
    virtual void HideMemoryWindows(bool /*hide*/) {}

    // The kernel's part of a clock edge, called by the architecture's Step: the new cycle, its rewind
    // slot, then propagateFirst(), which takes the edges that come before the trace line follows the PC
    // (the PC's at least, or every edge of the datapath), then the trace, which reads the PC's value as
    // pcValue() returns it, and the Rewind command. The architecture passes lambdas that use its own
    // members, so those calls are direct and inlined.
    template <class F, class P> [[gnu::always_inline]] inline void TakeEdge(F&& propagateFirst, P&& pcValue);
    // Run for an architecture whose final type is M (this simulator is one): its Run calls it, so that
    // the cycles of a multi-cycle run call M's Step and UpdateDisplay directly, inlined into the one
    // loop of RunCycles. The kernel alone runs itself through its virtual operations.
    template <class M> void RunAs(std::int32_t count) {
        RunWith(count,
                [](TSimulator& sim, std::int32_t cycles) { sim.RunCycles(static_cast<M&>(sim), cycles); });
    }

    void SetPCRegister(TSeqSource* pc) { pcRegister_ = pc; }
    // The trace writer WriteTraceLine appends with: a step then tests its switch inline and calls the
    // hook only while the trace is on. Without one, the hook is called for every new address.
    void SetTraceWriter(const TTraceWriter* trace) { traceWriter_ = trace; }
    // The number of enabled breakpoints: a run reads it after every cycle and calls CheckBreakpoints
    // only while it is not zero. Without one, CheckBreakpoints follows every cycle.
    void SetEnabledBreakpointCount(const int* count) { enabledBreakpoints_ = count; }
    void SetRegisterFile(TSeqSource* regFile) { registerFile_ = regFile; }

private:
    // The frame of a multi-cycle run or rewind (display off, memory windows hidden, progress reports).
    class TRunScope;

    // Up to count cycles of a multi-cycle run: Step, the breakpoint test, UpdateDisplay, and a stop
    // after a cycle that set a status flag. Flattened: the machine's whole cycle is inlined into the
    // one loop, so a cycle makes no call on its quiet path.
    template <class M> void RunCycles(M& machine, std::int32_t count);
    // Run, with the cycles of a multi-cycle run given to cycles, a progress interval at a time.
    using TCycles = void (*)(TSimulator& sim, std::int32_t count);
    void RunWith(std::int32_t count, TCycles runCycles);

    void UpdateRewindCommand();
    void ShowClock();

    TSimContext ctx_;
    TTrackBuffer& history_;
    TUserInterface& ui_;
    TKernelListener* listener_ = nullptr;
    TClockSettings settings_;
    TSeqSource* pcRegister_ = nullptr;
    TSeqSource* registerFile_ = nullptr;
    const TTraceWriter* traceWriter_ = nullptr;
    const int* enabledBreakpoints_ = nullptr;
    std::uint32_t lastTracedAddress_ = 0;
    std::int32_t highestCycle_ = 0;
    std::int32_t progressInterval_ = DefaultProgressInterval;
    bool rewindEnabled_ = false;
    // Set by a run for cycles that all go beyond the highest cycle with the trace off: such a step
    // writes no trace line and only notes the new highest cycle and the PC's value.
    bool untraced_ = false;
};

template <class F, class P> void TSimulator::TakeEdge(F&& propagateFirst, P&& pcValue) {
    ctx_.Cycle = WrapAdd(ctx_.Cycle, 1);
    history_.NewCycle();
    propagateFirst();
    if (untraced_) {
        highestCycle_ = ctx_.Cycle;
        lastTracedAddress_ = static_cast<std::uint32_t>(pcValue());
    } else if (ctx_.Cycle > highestCycle_) {
        highestCycle_ = ctx_.Cycle;
        const auto pc = static_cast<std::uint32_t>(pcValue());
        if (pc != lastTracedAddress_) {
            lastTracedAddress_ = pc;
            if (traceWriter_ == nullptr || traceWriter_->Enabled()) WriteTraceLine();
        }
    }
    // A step only moves the cycle away from the oldest one kept, so a rewind possible before stays
    // possible, and with recording off none becomes possible: only a disabled command can change, and
    // only while recording.
    if (!rewindEnabled_ && ctx_.Recording) UpdateRewindCommand();
}

template <class M> [[gnu::flatten]] void TSimulator::RunCycles(M& machine, std::int32_t count) {
    // Nothing a cycle does enables or disables a breakpoint or switches the trace.
    const bool breakpoints = enabledBreakpoints_ == nullptr || *enabledBreakpoints_ != 0;
    untraced_ = traceWriter_ != nullptr && !traceWriter_->Enabled() && ctx_.Cycle >= highestCycle_;
    try {
        for (std::int32_t i = 0; i < count; ++i) {
            machine.Step();
            if (breakpoints) CheckBreakpoints();
            machine.UpdateDisplay();
            if (ctx_.Status != 0) break;
        }
    } catch (...) {
        untraced_ = false;
        throw;
    }
    untraced_ = false;
}

} // namespace dravik
