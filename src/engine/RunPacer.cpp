/*
 * Times a run by reading a clock at Start, at each Report and at Finish, and derives from these
 * readings which window actions are due and how fast the run goes. The text methods format the
 * state stored last and read no clock themselves. Start must come first, since elapsed time counts
 * from its reading.
 */
#include "engine/RunPacer.h"

#include <cmath>
#include <utility>

namespace dravik {

TRunPacer::TRunPacer(TClock clock) {
    SetClock(std::move(clock));
}

void TRunPacer::SetClock(TClock clock) {
    clock_ = clock ? std::move(clock) : TClock([] { return std::chrono::steady_clock::now(); });
}

void TRunPacer::Start(const TRunProgress& progress) {
    start_ = lastEvents_ = now_ = clock_();
    progress_ = progress;
    running_ = true;
    shown_ = false;
}

TRunPacer::TStep TRunPacer::Report(const TRunProgress& progress) {
    progress_ = progress;
    now_ = clock_();
    TStep step;
    if (!shown_ && now_ - start_ >= ProgressDelay) {
        shown_ = true;
        step.ShowProgress = true;
    }
    // Showing the progress also asks for event processing, even within EventInterval. Otherwise,
    // reports at 20, 60 and 90 ms after Start process events at 60 only.
    if (step.ShowProgress || now_ - lastEvents_ >= EventInterval) {
        lastEvents_ = now_;
        step.ProcessEvents = true;
    }
    return step;
}

void TRunPacer::Finish(const TRunProgress& progress) {
    progress_ = progress;
    now_ = clock_();
    running_ = false;
    shown_ = false;
    ended_ = true;
    lastDone_ = progress.Done;
    lastSpeed_ = Speed(progress.Done, now_ - start_);
}

std::optional<double> TRunPacer::Speed(std::int32_t cycles, std::chrono::steady_clock::duration elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    // Avoids a division by zero when the clock has not advanced; the texts then leave the speed
    // out.
    if (seconds <= 0) return std::nullopt;
    return cycles / seconds;
}

std::string TRunPacer::Grouped(std::int64_t number) {
    std::string digits = std::to_string(number < 0 ? -number : number);
    // Working from the right keeps the remaining positions valid: 1234567 gets a comma at 4, then
    // at 1, giving 1,234,567.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return number < 0 ? "-" + digits : digits;
}

std::string TRunPacer::ProgressTitle() const {
    return progress_.Rewinding ? "Rewinding" : "Clocking";
}

std::string TRunPacer::ProgressText() const {
    std::string text = Grouped(progress_.Done) + " of " + Grouped(progress_.Asked) + " cycles";
    if (const auto speed = Speed(progress_.Done, now_ - start_))
        text += "\n" + Grouped(std::llround(*speed)) + " cycles per second";
    return text;
}

std::string TRunPacer::LastRunText() const {
    if (!ended_) return "";
    std::string text = "Last run: " + Grouped(lastDone_) + " cycles";
    if (lastSpeed_) text += ", " + Grouped(std::llround(*lastSpeed_)) + " cycles per second";
    return text;
}

} // namespace dravik
