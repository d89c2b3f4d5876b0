#pragma once
// How a window paces a long run or rewind on its one thread: at the kernel's progress reports it lets
// its event loop run every EventInterval, shows the progress (cycles done of cycles asked, cycles per
// second, a Stop button) once the run has lasted ProgressDelay, and afterwards shows the speed of the
// last multi-cycle run. The clock is given, so that tests need not wait.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/Simulator.h"

namespace dravik {

class TRunPacer {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds EventInterval{50};
    static constexpr std::chrono::milliseconds ProgressDelay{500};

    // What the window does at a progress report.
    struct TStep {
        bool ProcessEvents = false; // let the event loop handle what is pending
        bool ShowProgress = false;  // show the progress now: the run has lasted ProgressDelay
    };

    // The monotonic clock of the system unless another is given.
    explicit TRunPacer(TClock clock = {});
    void SetClock(TClock clock);

    void Start(const TRunProgress& progress);
    TStep Report(const TRunProgress& progress);
    void Finish(const TRunProgress& progress);

    // Between Start and Finish.
    bool Running() const { return running_; }
    // Whether the progress is shown in this run.
    bool ProgressShown() const { return shown_; }

    // "Clocking" or "Rewinding".
    std::string ProgressTitle() const;
    // "4,096 of 100,000,000 cycles" and, once measurable, "\n3,912,345 cycles per second".
    std::string ProgressText() const;
    // The speed of the last multi-cycle run that ended: "Last run: 100,000,000 cycles, 3,912,345 cycles
    // per second" (without the speed when no time could be measured); empty before the first.
    std::string LastRunText() const;
    std::optional<double> LastCyclesPerSecond() const { return lastSpeed_; }

    // The number with a comma between groups of three digits.
    static std::string Grouped(std::int64_t number);

private:
    static std::optional<double> Speed(std::int32_t cycles, std::chrono::steady_clock::duration elapsed);

    TClock clock_;
    std::chrono::steady_clock::time_point start_{}, lastEvents_{}, now_{};
    TRunProgress progress_;
    bool running_ = false;
    bool shown_ = false;
    bool ended_ = false;
    std::int32_t lastDone_ = 0;
    std::optional<double> lastSpeed_;
};

} // namespace dravik
