#pragma once
// SIGINT (Ctrl+C) and SIGTERM ask a long command to stop. While a TStopSignals object lives, either
// signal only notes that it came; the command asks StopRequested between two pieces of work (a long run
// through TStopOnSignal), ends as it would have ended anyway, prints what it has and exits with
// ExitStatus: 128 + the signal number, 130 for SIGINT and 143 for SIGTERM.
#include "engine/Simulator.h"

#include <csignal>

namespace dravik::cli {

class TStopSignals {
public:
    TStopSignals();
    // Puts back what the two signals did before.
    ~TStopSignals();
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;

    bool StopRequested() const;
    // The exit status the stop asks for: 128 + the signal number of the first signal, 0 without one.
    int ExitStatus() const;

private:
    struct sigaction oldInterrupt_ {};
    struct sigaction oldTerminate_ {};
};

// Stops a multi-cycle run at its next progress report (every few thousand cycles) once a signal came.
class TStopOnSignal final : public TKernelListener {
public:
    explicit TStopOnSignal(const TStopSignals& signals) : signals_(signals) {}
    bool RunProgress(const TRunProgress&) override { return !signals_.StopRequested(); }

private:
    const TStopSignals& signals_;
};

} // namespace dravik::cli
