#include "engine/Simulator.h"

#include <algorithm>

#include "common/Conversions.h"
#include "common/Errors.h"
#include "engine/TraceFile.h"
#include "engine/TrackBuffer.h"

namespace dravik {

// A multi-cycle run or rewind switches the display off, hides the memory windows and tells the
// listener that it starts; the scope puts everything back and tells the listener that the run ended
// however the loop ends, so the interface never stays blank after a component error. The cycles done
// follow from the cycle counter, so the loops keep no count of their own for the reports.
class TSimulator::TRunScope {
public:
    TRunScope(TSimulator& sim, std::int32_t asked, bool rewinding)
        : sim_(sim), start_(sim.ctx_.Cycle), progress_{0, asked, rewinding} {
        sim_.ctx_.Display = false;
        sim_.HideMemoryWindows(true);
        if (sim_.listener_) sim_.listener_->RunStarted(progress_);
    }
    ~TRunScope() {
        if (sim_.listener_) sim_.listener_->RunEnded(Progress());
        sim_.HideMemoryWindows(false);
        sim_.ctx_.Display = true;
    }
    TRunScope(const TRunScope&) = delete;
    TRunScope& operator=(const TRunScope&) = delete;

    // The progress report: whether the run goes on.
    bool Continue() { return sim_.listener_ == nullptr || sim_.listener_->RunProgress(Progress()); }

private:
    const TRunProgress& Progress() {
        const std::int32_t moved = WrapSub(sim_.ctx_.Cycle, start_);
        progress_.Done = progress_.Rewinding ? WrapSub(0, moved) : moved;
        return progress_;
    }

    TSimulator& sim_;
    const std::int32_t start_;
    TRunProgress progress_;
};

TSimulator::TSimulator(TTrackBuffer& history, TUserInterface& ui, bool stabilityCheck)
    : ctx_(history), history_(history), ui_(ui) {
    ctx_.StabilityCheck = stabilityCheck;
    ctx_.Recording = true; // Enable Rewind starts checked
    ctx_.Display = true;
}

void TSimulator::SetCycleCount(std::int32_t count) {
    settings_.CycleCount = std::clamp(count, TClockSettings::MinCycleCount, TClockSettings::MaxCycleCount);
}

void TSimulator::UpdateRewindCommand() {
    const bool enabled = history_.CanRewind(ctx_.Cycle) && ctx_.Recording;
    if (enabled == rewindEnabled_) return; // told only on a change: a run steps millions of times
    rewindEnabled_ = enabled;
    if (listener_) listener_->RewindEnabledChanged(enabled);
}

void TSimulator::ShowClock() {
    if (listener_) listener_->ClockFieldChanged(ctx_.Cycle);
}

void TSimulator::Reset() {
    ctx_.Cycle = 0;
    ctx_.Status = 0; // the state shown after a reset reads real memory
    lastTracedAddress_ = 0;
    highestCycle_ = 0;
    WriteTraceLine();
    history_.Clear(ctx_.Cycle);
    UpdateRewindCommand();
}

void TSimulator::RunWith(std::int32_t count, TCycles runCycles) {
    ctx_.Status = 0;
    ReadBreakpointValues();
    CommitInstructionEdit();
    // Time never goes beyond what the cycle counter holds: a run that would stops at the limit.
    const std::int64_t room = std::int64_t{MaxCycle} - ctx_.Cycle;
    const std::int32_t steps = static_cast<std::int32_t>(std::min<std::int64_t>(std::max(count, 1), room));
    if (count <= 1) {
        if (steps > 0) {
            Step();
            CheckBreakpoints();
        }
    } else {
        TRunScope scope(*this, count, false);
        // The cycles between two progress reports run in one go: the report costs nothing per cycle.
        for (std::int32_t left = steps; left > 0;) {
            const std::int32_t interval = progressInterval_;
            const std::int32_t burst = std::min(left, interval);
            runCycles(*this, burst);
            left -= burst;
            if (ctx_.Status != 0) break;
            if (burst == interval && !scope.Continue()) break;
        }
    }
    if (count > 1 && listener_) listener_->BringToFront();
    UpdateDisplay();
    ShowClock();
    if (ctx_.Status != 0) ReportStatus(ctx_.Status);
    if (steps < std::max(count, 1) && ctx_.Cycle == MaxCycle)
        ui_.ShowMessageBox(CycleLimitText, "Error", TMsgIcon::Warning, TMsgButtons::Ok);
}

void TSimulator::Rewind(std::int32_t count) {
    if (!history_.CanRewind(ctx_.Cycle) || !ctx_.Recording) throw EDravikError("Rewind is not possible now");
    ctx_.Status = 0; // the state shown after a rewind reads real memory
    if (count <= 1) {
        ctx_.Cycle = WrapSub(ctx_.Cycle, 1);
        history_.UndoCycle();
    } else {
        TRunScope scope(*this, count, true);
        std::int32_t countdown = progressInterval_;
        for (std::int32_t i = 0; i < count && history_.CanRewind(ctx_.Cycle); ++i) {
            ctx_.Cycle = WrapSub(ctx_.Cycle, 1);
            history_.UndoCycle();
            if (--countdown == 0) [[unlikely]] {
                countdown = progressInterval_;
                if (!scope.Continue()) break;
            }
        }
    }
    if (count > 1 && listener_) listener_->BringToFront();
    try {
        UpdateDisplay();
    } catch (...) {
        // A component error at the cycle reached: the time stands, and the clock and Rewind follow it.
        ShowClock();
        UpdateRewindCommand();
        throw;
    }
    ShowClock();
    UpdateRewindCommand();
}

void TSimulator::ResetCommand() {
    CommitInstructionEdit();
    Reset();
    UpdateDisplay();
    ShowClock();
}

void TSimulator::ClockCommand() {
    Run(settings_.MultipleCycles ? settings_.CycleCount : 1);
}

void TSimulator::RewindCommand() {
    Rewind(settings_.MultipleCycles ? settings_.CycleCount : 1);
}

void TSimulator::SetTime(std::int32_t time) {
    if (time > ctx_.Cycle)
        Run(WrapSub(time, ctx_.Cycle));
    else if (time < ctx_.Cycle)
        Rewind(WrapSub(ctx_.Cycle, time));
}

void TSimulator::ToggleRecording() {
    ctx_.Recording = !ctx_.Recording;
    if (ctx_.Recording) history_.Clear(ctx_.Cycle);
    UpdateRewindCommand();
}

bool TSimulator::ReportStatus(std::uint8_t flags) {
    struct TReport {
        std::uint8_t Bit;
        const char* Text;
    };
    static constexpr TReport reports[] = {
        {StatusUnstableFunction, "Memory function input is unstable"},
        {StatusUnstableAddress, "Memory address input is unstable"},
        {StatusUnstableData, "Memory data input is unstable"},
        {StatusOutOfRange, nullptr},
        {StatusNotAligned, nullptr},
        {StatusBreakpoint, "Breakpoint condition met"},
    };
    for (const auto& r : reports) {
        if (!(flags & r.Bit)) continue;
        std::string text;
        if (r.Bit == StatusOutOfRange)
            text = "Address 0x" + HexText(ctx_.FaultAddress, 8) + " out of range";
        else if (r.Bit == StatusNotAligned)
            text = "Address 0x" + HexText(ctx_.FaultAddress, 8) + " not aligned";
        else
            text = r.Text;
        if (r.Bit == StatusBreakpoint)
            ui_.ShowMessageBox(text, "Note", TMsgIcon::Information, TMsgButtons::Ok);
        else
            ui_.ShowMessageBox(text, "Error", TMsgIcon::Warning, TMsgButtons::Ok);
    }
    return flags != 0;
}

} // namespace dravik
