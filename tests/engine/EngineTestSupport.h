#pragma once
// What the engine tests share: a settable input that counts how often it is read, the message of the
// error a call raises, and a listener that stops a long run.
#include "common/Errors.h"
#include "engine/DataSource.h"
#include "engine/Simulator.h"

#include <functional>
#include <string>

namespace dravik::test {

// A settable input that counts how often it is read.
class TProbe final : public TDataSource {
public:
    TProbe(TSimContext& ctx, TValue v = 0) : TDataSource(ctx, nullptr, "probe"), Current(v) {}
    TValue Current;
    int Reads = 0;

protected:
    TValue ReadValue() override {
        ++Reads;
        return Current;
    }
};

// The message of the simulator error the call raises; empty when it raises none.
inline std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EDravikError& e) {
        return e.what();
    }
    return "";
}

// Stops a multi-cycle run at the first progress report with at least the given cycles done.
struct TStopAfter final : TKernelListener {
    explicit TStopAfter(std::int32_t cycles) : Cycles(cycles) {}
    std::int32_t Cycles;
    bool RunProgress(const TRunProgress& progress) override { return progress.Done < Cycles; }
};

} // namespace dravik::test
