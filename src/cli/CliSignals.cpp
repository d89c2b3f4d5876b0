#include "cli/CliSignals.h"

namespace dravik::cli {

namespace {

// The signal number of the first stop signal, 0 before one came. A signal handler can reach nothing
// but an object of static storage, and may only store into a volatile sig_atomic_t: this is the one
// such object of the program, written by the handler alone and reset when the handlers are installed.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void NoteStopSignal(int signal) {
    if (stopSignal == 0) stopSignal = signal;
}

struct sigaction StopAction() {
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // output written after the stop is not cut short by a second signal
    return action;
}

} // namespace

TStopSignals::TStopSignals() {
    stopSignal = 0;
    const struct sigaction action = StopAction();
    sigaction(SIGINT, &action, &oldInterrupt_);
    sigaction(SIGTERM, &action, &oldTerminate_);
}

TStopSignals::~TStopSignals() {
    sigaction(SIGTERM, &oldTerminate_, nullptr);
    sigaction(SIGINT, &oldInterrupt_, nullptr);
}

bool TStopSignals::StopRequested() const {
    return stopSignal != 0;
}

int TStopSignals::ExitStatus() const {
    const int signal = stopSignal;
    return signal == 0 ? 0 : 128 + signal;
}

} // namespace dravik::cli
