#pragma once
// What the engine tests share: a settable input that counts how often it is read, the message of the
// error a call raises, and a listener that stops a long run, with the check that a stopped run equals
// a run of the cycles done.
#include "common/Errors.h"
#include "engine/DataSource.h"
#include "engine/Simulator.h"

#include <gtest/gtest.h>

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

// A run asked for some cycles and stopped by its listener after done cycles, against a run of done
// cycles of a second machine like it: compare checks that the two agree after the runs and again after
// both rewound 1023 cycles, as far as the history reaches.
inline void CheckStoppedRun(TSimulator& stopped, TSimulator& exact, std::int32_t asked, std::int32_t done,
                            const std::function<void()>& compare) {
    TStopAfter stop(done);
    stopped.SetListener(&stop);
    stopped.Run(asked);
    stopped.SetListener(nullptr);
    exact.Run(done);
    ASSERT_EQ(stopped.Cycle(), done);
    EXPECT_EQ(stopped.HighestCycle(), done);
    compare();
    stopped.Rewind(1023);
    exact.Rewind(1023);
    EXPECT_EQ(stopped.Cycle(), done - 1023);
    EXPECT_EQ(exact.Cycle(), done - 1023);
    compare();
    EXPECT_THROW(stopped.Rewind(1), EDravikError);
}

} // namespace dravik::test
