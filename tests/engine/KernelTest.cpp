/*
 * Runs a tiny two-register machine through the simulator's clock, run, rewind and reset commands,
 * and checks its state, history, messages and listener calls. The base simulator drives the cycles
 * and calls back into the machine, which evaluates its registers in UpdateDisplay and commits them
 * in Step. A register records its old value in the shared history before changing, and rewinding
 * hands those values back. The PC grows by 4 and ACC by 1 per cycle, so their values tell how many
 * cycles took effect. The last tests check the history ring itself, one of them without a
 * simulator.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "engine/EngineTestSupport.h"
#include "engine/Simulator.h"
#include "engine/TraceFile.h"
#include "engine/TrackBuffer.h"

using namespace dravik;

namespace {

using test::ErrorOf;

// A register that adds a fixed amount at every edge.
class TCounter final : public TSeqSource {
public:
    TCounter(TSimContext& ctx, std::string name, TValue step)
        : TSeqSource(ctx, nullptr, std::move(name)), step_(step) {
        SetReadMode(TReadMode::Direct);
    }
    // Only next_ changes here; value_ waits for Propagate. Splitting the edge in two keeps
    // registers from seeing each other's new values halfway through it.
    void Evaluate() override { next_ = WrapAdd(value_, step_); }
    // The old value must be recorded before it is overwritten, or a rewind would have nothing to
    // restore. An unchanged register adds no record.
    void Propagate() override {
        if (next_ == value_) return;
        Record(value_);
        value_ = next_;
    }
    // next_ keeps its old value, so Evaluate has to run before the next Propagate, or the register
    // would jump to a state from before the reset.
    void Reset() override { value_ = 0; }
    // First holds the old value that Propagate passed to Record.
    void RestoreState(const TIncrementalChange& c) override { value_ = c.First; }

private:
    TValue step_;
    TValue next_ = 0;
};

class TMachine final : public TSimulator {
public:
    // The base class is built before the members, so Context() is ready when the two registers are
    // given it.
    TMachine(TTrackBuffer& h, TUserInterface& ui)
        : TSimulator(h, ui, false), pc(Context(), "PC", 4), acc(Context(), "ACC", 1) {
        SetPCRegister(&pc);
    }
    void Reset() override {
        TSimulator::Reset();
        pc.Reset();
        acc.Reset();
    }
    // The count goes up before a possible failure, so a failed update is counted too. The throw
    // comes before both Evaluate calls, so the registers keep their previous next state.
    void UpdateDisplay() override {
        ++updates;
        if (failAt && Cycle() == failAt) throw EDravikError("component failure");
        pc.Evaluate();
        acc.Evaluate();
    }
    // Only ACC is propagated here: the base Step takes care of the PC, which it knows through
    // SetPCRegister.
    void Step() override {
        TSimulator::Step();
        acc.Propagate();
    }
    using TSimulator::SetEnabledBreakpointCount;
    using TSimulator::SetTraceWriter;

    TCounter pc, acc;
    int updates = 0;
    int traces = 0;
    // 0 means that no cycle fails, so a failure at cycle 0 cannot be asked for.
    std::int32_t failAt = 0;
    std::function<void(TSimContext&)> onBreakpointTest;
    int hides = 0, restores = 0;

protected:
    void WriteTraceLine() override { ++traces; }
    void CheckBreakpoints() override {
        if (onBreakpointTest) onBreakpointTest(Context());
    }
    // Hiding and restoring are counted apart, so a test can check that a run does each exactly
    // once.
    void HideMemoryWindows(bool hide) override { ++(hide ? hides : restores); }
};

struct TRecordingListener : TKernelListener {
    std::vector<bool> rewind;
    std::vector<std::int32_t> clock;
    void RewindEnabledChanged(bool e) override { rewind.push_back(e); }
    void ClockFieldChanged(std::int32_t c) override { clock.push_back(c); }
};

// The machine refers to history and ui, so both must be declared before it.
struct Kernel : ::testing::Test {
    TTrackBuffer history;
    TScriptedUserInterface ui;
    TMachine m{history, ui};
    TRecordingListener listener;
    // The listener is set before the reset so that it also hears what the reset reports. The reset
    // writes a trace line as well, which is why tests compare m.traces with a count taken
    // beforehand.
    void SetUp() override {
        m.SetListener(&listener);
        m.ResetCommand();
    }
};

TEST_F(Kernel, RunOfZeroOrNegativeCountIsOneStep) {
    m.Run(0);
    EXPECT_EQ(m.Cycle(), 1);
    m.Run(-3);
    EXPECT_EQ(m.Cycle(), 2);
    EXPECT_EQ(m.pc.Value(), 8);
    EXPECT_EQ(listener.clock.back(), 2);
}

TEST_F(Kernel, MultiCycleRunStopsAfterTheCycleThatSetAFlag) {
    // No breakpoint count is registered in this test, and the hook is still called in every cycle.
    // Registering a count is what allows the machine to skip it.
    m.onBreakpointTest = [&](TSimContext& ctx) {
        if (ctx.Cycle == 3) {
            ctx.FaultAddress = 0x400;
            ctx.Status |= StatusOutOfRange;
        }
    };
    m.Run(100);
    EXPECT_EQ(m.Cycle(), 3);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Address 0x00000400 out of range");
    EXPECT_EQ(ui.Messages[0].Title, "Error");
    EXPECT_TRUE(m.Context().Display);
    // The memory windows are hidden once for the whole run, not once per cycle, and are restored
    // although the run ended early.
    EXPECT_EQ(m.hides, 1);
    EXPECT_EQ(m.restores, 1);
}

TEST_F(Kernel, RunCallsTheTraceAndBreakpointHooksOnlyWhileTheyHaveWork) {
    TTraceWriter trace;
    int enabledBreakpoints = 0;
    int tests = 0;
    m.onBreakpointTest = [&](TSimContext&) { ++tests; };
    m.SetTraceWriter(&trace);
    // The machine keeps the address of the count, so setting the variable to 1 below takes effect
    // without registering it again. The variable has to outlive the runs.
    m.SetEnabledBreakpointCount(&enabledBreakpoints);
    const int traces = m.traces;
    m.Run(5);
    EXPECT_EQ(m.traces, traces);
    EXPECT_EQ(tests, 0);
    trace.SetEnabled(true);
    enabledBreakpoints = 1;
    m.Run(5);
    EXPECT_EQ(m.traces, traces + 5); // the PC takes a new value at every new cycle
    EXPECT_EQ(tests, 5);
}

TEST_F(Kernel, WithTheTraceOffTheLastTracedAddressStillFollowsThePCAtEveryNewCycle) {
    // The PC adds 4 at every edge: at cycle t it holds 4t.
    TTraceWriter trace;
    m.SetTraceWriter(&trace);
    const int traces = m.traces;
    m.Run(5);
    EXPECT_EQ(m.HighestCycle(), 5);
    EXPECT_EQ(m.LastTracedAddress(), 20u);
    // Back from cycle 5 to 2, so the next five cycles end at 7, where the PC holds 28.
    m.Rewind(3);
    m.Run(5); // three cycles done before, then two new ones
    EXPECT_EQ(m.HighestCycle(), 7);
    EXPECT_EQ(m.LastTracedAddress(), 28u);
    // A component error ends a run at its cycle; the cycles after it are traced as before.
    m.failAt = 9;
    EXPECT_EQ(ErrorOf([&] { m.Run(5); }), "component failure");
    EXPECT_EQ(m.HighestCycle(), 9);
    EXPECT_EQ(m.LastTracedAddress(), 36u);
    m.failAt = 0;
    trace.SetEnabled(true);
    m.Run(1); // the PC keeps 36: the failed evaluation left its next state as it was
    // Tracing is on, but the PC still holds 36, which is already the last traced address, so the
    // new cycle writes no line.
    EXPECT_EQ(m.traces, traces);
    m.Run(1);
    EXPECT_EQ(m.traces, traces + 1);
    EXPECT_EQ(m.LastTracedAddress(), 40u);
}

TEST_F(Kernel, ReportOrderIsOneTwoFourSixteenEightThirtyTwo) {
    // One address serves both the range and the alignment message.
    m.Context().FaultAddress = 2;
    // 63 sets all six status bits. They are reported in a fixed order that is not numeric, with 16
    // before 8, and the result tells whether there was anything to report.
    EXPECT_TRUE(m.ReportStatus(63));
    EXPECT_EQ(ui.MessageTexts(), (std::vector<std::string>{
                                     "Memory function input is unstable", "Memory address input is unstable",
                                     "Memory data input is unstable", "Address 0x00000002 out of range",
                                     "Address 0x00000002 not aligned", "Breakpoint condition met"}));
    EXPECT_EQ(ui.Messages.back().Title, "Note");
    EXPECT_EQ(ui.Messages.back().Icon, TMsgIcon::Information);
    EXPECT_EQ(ui.Messages.front().Icon, TMsgIcon::Warning);
    EXPECT_FALSE(m.ReportStatus(0));
}

TEST_F(Kernel, SingleCycleClockReportsABreakpoint) {
    m.onBreakpointTest = [](TSimContext& ctx) { ctx.Status |= StatusBreakpoint; };
    // A single clock has to check breakpoints and report them just as a longer run does.
    m.ClockCommand();
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Breakpoint condition met"});
}

TEST_F(Kernel, RewindRestoresStateAndHighestCycleStays) {
    m.Run(5);
    EXPECT_EQ(m.acc.Value(), 5);
    m.Rewind(5);
    EXPECT_EQ(m.Cycle(), 0);
    EXPECT_EQ(m.acc.Value(), 0);
    EXPECT_EQ(m.pc.Value(), 0);
    EXPECT_FALSE(m.RewindEnabled());
    int traces = m.traces;
    m.Run(5);
    // The rewind left the highest cycle at 5, so cycles 1 to 5 are repeats and only the sixth is
    // new.
    EXPECT_EQ(m.HighestCycle(), 5);
    EXPECT_EQ(m.traces, traces); // re-executed cycles write no trace line
    m.Run(1);
    EXPECT_EQ(m.traces, traces + 1);
    EXPECT_EQ(m.acc.Value(), 6);
}

TEST_F(Kernel, RewindBeyondTheHistoryStopsThenRaises) {
    m.Run(3);
    // Asking for more than the history holds is no error as long as one cycle can be undone: the
    // rewind stops at 0. Only a rewind with nothing left to undo raises.
    m.Rewind(10);
    EXPECT_EQ(m.Cycle(), 0);
    EXPECT_EQ(ErrorOf([&] { m.Rewind(1); }), "Rewind is not possible now");
    EXPECT_EQ(m.Cycle(), 0);
}

TEST_F(Kernel, RecordingOffRefusesRewindAndToggleClearsHistory) {
    m.Run(3);
    m.ToggleRecording();
    EXPECT_FALSE(m.RewindEnabled());
    // Cycle 1 lies behind the current cycle 3, so SetTime needs a rewind and meets the same
    // refusal.
    EXPECT_EQ(ErrorOf([&] { m.SetTime(1); }), "Rewind is not possible now");
    m.ToggleRecording();
    EXPECT_EQ(ErrorOf([&] { m.Rewind(1); }), "Rewind is not possible now");
    m.Run(1);
    EXPECT_TRUE(m.RewindEnabled());
    EXPECT_TRUE(m.RewindEnabled());
    // The listener hears only changes: true at the first run and false when recording goes off.
    // Turning it on again says nothing, as the cleared history still allows no rewind, and the
    // next cycle gives true. Asking RewindEnabled twice adds no entry.
    EXPECT_EQ(listener.rewind, (std::vector<bool>{true, false, true}));
}

TEST_F(Kernel, SetTimeRunsOrRewindsTheDifference) {
    m.SetTime(7);
    EXPECT_EQ(m.Cycle(), 7);
    m.SetTime(2);
    EXPECT_EQ(m.Cycle(), 2);
    EXPECT_EQ(m.acc.Value(), 2);
    int updates = m.updates;
    m.SetTime(2);
    // A time equal to the current cycle must do no work, not even an update of the display.
    EXPECT_EQ(m.updates, updates);
}

TEST_F(Kernel, ARunStopsAtTheLastTimeTheCounterHolds) {
    // As if the machine had run that long: the counter is set and the history starts there.
    const std::int32_t start = TSimulator::MaxCycle - 3;
    m.Context().Cycle = start;
    // The history has to start at the same cycle as the counter, or its oldest cycle would not
    // match the time the machine claims.
    history.Clear(start);
    m.Run(10);
    EXPECT_EQ(m.Cycle(), TSimulator::MaxCycle);
    // ACC was not moved along with the counter, so its 3 shows that just three of the ten
    // requested cycles ran.
    EXPECT_EQ(m.acc.Value(), 3);
    EXPECT_EQ(m.HighestCycle(), TSimulator::MaxCycle);
    EXPECT_EQ(listener.clock.back(), TSimulator::MaxCycle);
    EXPECT_TRUE(m.Context().Display);
    ASSERT_EQ(ui.MessageTexts(), std::vector<std::string>{TSimulator::CycleLimitText});
    EXPECT_EQ(ui.Messages[0].Title, "Error");
    // A single clock at the limit moves nothing and says so again.
    m.ClockCommand();
    EXPECT_EQ(m.Cycle(), TSimulator::MaxCycle);
    EXPECT_EQ(m.acc.Value(), 3);
    EXPECT_EQ(ui.Messages.size(), 2u);
    // Rewinding still works, and a run that ends exactly at the limit is no error.
    m.SetTime(start + 1);
    // Two cycles back from the limit leave one of the three increments.
    EXPECT_EQ(m.acc.Value(), 1);
    m.SetTime(TSimulator::MaxCycle);
    EXPECT_EQ(m.Cycle(), TSimulator::MaxCycle);
    EXPECT_EQ(m.acc.Value(), 3);
    EXPECT_EQ(ui.Messages.size(), 2u);
}

TEST_F(Kernel, AComponentErrorWhereARewindEndsLeavesTheClockAndRewindAtThatCycle) {
    m.Run(3);
    m.ToggleRecording();
    // Switching recording off and on clears the history, which makes cycle 3 the oldest one that
    // can be reached.
    m.ToggleRecording(); // the history now starts at cycle 3
    m.Run(2);
    ASSERT_TRUE(listener.rewind.back());
    // The failure is set only now, because the first run would already have thrown at cycle 3. It
    // strikes in the update that follows the undone cycles.
    m.failAt = 3;
    EXPECT_EQ(ErrorOf([&] { m.Rewind(2); }), "component failure");
    EXPECT_EQ(m.Cycle(), 3);
    EXPECT_EQ(listener.clock.back(), 3);
    EXPECT_FALSE(listener.rewind.back()); // the oldest cycle the history holds
}

TEST_F(Kernel, ComponentErrorInARunRestoresTheDisplay) {
    m.failAt = 4;
    EXPECT_EQ(ErrorOf([&] { m.Run(10); }), "component failure");
    EXPECT_EQ(m.Cycle(), 4);
    // The run switches the display off, so it has to be switched on again even when an exception
    // leaves the run.
    EXPECT_TRUE(m.Context().Display);
    EXPECT_EQ(m.restores, 1);
}

// Records the progress reports of multi-cycle runs and asks to stop at a chosen report.
struct TProgressListener : TKernelListener {
    std::vector<std::string> calls;
    int stopAtReport = 0; // 0: never
    int reports = 0;
    static std::string Text(const char* what, const TRunProgress& p) {
        return std::string(what) + " " + std::to_string(p.Done) + "/" + std::to_string(p.Asked) +
               (p.Rewinding ? " back" : "");
    }
    void RunStarted(const TRunProgress& p) override { calls.push_back(Text("start", p)); }
    bool RunProgress(const TRunProgress& p) override {
        calls.push_back(Text("progress", p));
        // The counter is raised before the comparison, so it is at least 1 and a stopAtReport of 0
        // never matches. Returning false asks the simulator to stop.
        return ++reports != stopAtReport;
    }
    void RunEnded(const TRunProgress& p) override { calls.push_back(Text("end", p)); }
};

TEST_F(Kernel, AMultiCycleRunReportsItsProgressEveryInterval) {
    TProgressListener progress;
    m.SetListener(&progress);
    m.SetProgressInterval(4);
    m.Run(10);
    // Reports come at multiples of the interval, 4 and 8; the last two cycles are covered by the
    // end report.
    EXPECT_EQ(progress.calls,
              (std::vector<std::string>{"start 0/10", "progress 4/10", "progress 8/10", "end 10/10"}));
    progress.calls.clear();
    // The machine goes to cycle 11 and back to 10, and neither move makes a report, since a single
    // cycle back counts no more than one forward.
    m.Run(1); // a single cycle is no run to report
    m.Rewind(1);
    EXPECT_TRUE(progress.calls.empty());
    m.Rewind(9);
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"start 0/9 back", "progress 4/9 back",
                                                        "progress 8/9 back", "end 9/9 back"}));
    EXPECT_EQ(m.Cycle(), 1);
    // An interval of 0 is raised to 1.
    m.SetProgressInterval(0); // at least one cycle
    EXPECT_EQ(m.ProgressInterval(), 1);
    EXPECT_EQ(TSimulator::DefaultProgressInterval, 4096);
}

TEST_F(Kernel, StoppingARunLeavesTheStateOfTheCyclesDone) {
    // Stopped at the second report of a 100-cycle run: as a run of 6 cycles, with no message.
    TProgressListener progress;
    progress.stopAtReport = 2;
    m.SetListener(&progress);
    // With a report every 3 cycles, stopping at the second one ends the run after 6, so ACC holds
    // 6 and the PC 24.
    m.SetProgressInterval(3);
    const int updates = m.updates;
    m.Run(100);
    EXPECT_EQ(m.Cycle(), 6);
    EXPECT_EQ(m.acc.Value(), 6);
    EXPECT_EQ(m.pc.Value(), 24);
    EXPECT_EQ(m.updates, updates + 7); // every cycle and once more with the display on
    EXPECT_EQ(progress.calls.back(), "end 6/100");
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_TRUE(m.Context().Display);
    EXPECT_EQ(m.restores, 1);
    EXPECT_TRUE(m.RewindEnabled());
    // A stopped rewind leaves the cycles not undone in the history.
    progress.reports = 0;
    // The first report comes after 3 undone cycles, so the rewind stops at 6 - 3 = 3. The next
    // rewind is not stopped, as the report counter has already passed 1.
    progress.stopAtReport = 1;
    m.Rewind(5);
    EXPECT_EQ(m.Cycle(), 3);
    EXPECT_EQ(m.acc.Value(), 3);
    m.Rewind(5);
    EXPECT_EQ(m.Cycle(), 0);
}

TEST_F(Kernel, ABreakpointOrAComponentErrorStillEndsTheReports) {
    TProgressListener progress;
    m.SetListener(&progress);
    m.SetProgressInterval(2);
    m.onBreakpointTest = [](TSimContext& ctx) {
        if (ctx.Cycle == 4) ctx.Status |= StatusBreakpoint;
    };
    m.Run(100);
    EXPECT_EQ(m.Cycle(), 4);
    // The breakpoint falls on cycle 4, where a report would also be due, but only the end report
    // is made.
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"start 0/100", "progress 2/100", "end 4/100"}));
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Breakpoint condition met"});
    m.onBreakpointTest = nullptr;
    progress.calls.clear();
    m.failAt = 7;
    EXPECT_EQ(ErrorOf([&] { m.Run(10); }), "component failure");
    // Progress counts the cycles of this run, not machine time: from cycle 4 to the failure at 7
    // are 3. The end report is made although the error goes on to the caller.
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"start 0/10", "progress 2/10", "end 3/10"}));
}

TEST_F(Kernel, ResetWritesATraceLineAndDisablesRewind) {
    int traces = m.traces;
    m.Run(2);
    m.ResetCommand();
    // Two lines come from the two cycles and the third from the reset.
    EXPECT_EQ(m.traces, traces + 3);
    EXPECT_EQ(m.Cycle(), 0);
    EXPECT_FALSE(m.RewindEnabled());
    ASSERT_FALSE(listener.rewind.empty());
    EXPECT_FALSE(listener.rewind.back());
    EXPECT_EQ(listener.clock.back(), 0);
}

TEST(TrackBuffer, RingHoldsTheLast1023Cycles) {
    // The sizes cover a full ring, one cycle beyond it and several times round. The oldest cycles
    // are 0, 1 and 1977.
    for (int steps : {1023, 1024, 3000}) {
        TTrackBuffer h;
        TScriptedUserInterface ui;
        TMachine m(h, ui);
        m.ResetCommand();
        m.Settings().CycleCount = steps;
        m.Run(steps);
        EXPECT_EQ(h.OldestCycle(), std::max(0, steps - 1023)) << steps;
        m.Rewind(5000);
        EXPECT_EQ(m.Cycle(), h.OldestCycle());
        // ACC equals the cycle number, so this shows that undoing restored the state of that very
        // cycle and not just the counter.
        EXPECT_EQ(m.acc.Value(), h.OldestCycle()) << steps;
        EXPECT_FALSE(h.CanRewind(m.Cycle()));
    }
}

TEST(TrackBuffer, EmptySlotAndNewestFirstUndo) {
    TTrackBuffer h;
    TSimContext ctx(h);
    TCounter a(ctx, "A", 1);
    // This test has no simulator to set up the history, so it clears the history and opens the
    // cycle itself.
    h.Clear(0);
    EXPECT_FALSE(h.CanRewind(0));
    h.NewCycle();
    // A cycle in which nothing changed still takes a slot and can be rewound.
    EXPECT_TRUE(h.HeadSlot().Empty());
    // Two records of one source in one cycle: the older value wins because undo runs newest first.
    h.AddChange(&a, 10, 0);
    // Undoing writes 20 first and then 10, the value at the start of the cycle. In the opposite
    // order the source would be left at 20.
    h.AddChange(&a, 20, 0);
    h.UndoCycle();
    EXPECT_EQ(a.Value(), 10);
}

} // namespace
