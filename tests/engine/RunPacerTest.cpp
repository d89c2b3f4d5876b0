/*
 * Checks the pacing of a simulator run on a clock moved by hand, so the timing tests need no real
 * waiting. A run goes from Start through Report calls to Finish, each given the cycles done, the
 * cycles to do and a flag that turns the title from Clocking into Rewinding. Report answers
 * whether to process events and whether to show the progress, while the texts and the speed come
 * from the cycles and the time since Start.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/RunPacer.h"

using namespace dravik;
using namespace std::chrono_literals;

namespace {

// A pacer on a clock that the test moves.
struct RunPacer : ::testing::Test {
    // The lambda captures the fixture, not a copy of the time, so the pacer sees every later
    // change of now.
    std::chrono::steady_clock::time_point now{};
    TRunPacer pacer{[this] { return now; }};
};

TEST_F(RunPacer, EventsEvery50MillisecondsAndTheProgressAfterHalfASecond) {
    pacer.Start({0, 1000000, false});
    EXPECT_TRUE(pacer.Running());
    std::vector<int> events, shown;
    for (int ms = 10; ms <= 700; ms += 10) {
        now += 10ms;
        const TRunPacer::TStep step = pacer.Report({ms * 1000, 1000000, false});
        if (step.ProcessEvents) events.push_back(ms);
        if (step.ShowProgress) shown.push_back(ms);
        EXPECT_EQ(pacer.ProgressShown(), ms >= 500) << ms;
    }
    EXPECT_EQ(events,
              (std::vector<int>{50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700}));
    EXPECT_EQ(shown, std::vector<int>{500});
    EXPECT_EQ(pacer.ProgressTitle(), "Clocking");
    EXPECT_EQ(pacer.ProgressText(), "700,000 of 1,000,000 cycles\n1,000,000 cycles per second");

    // These 300 ms complete one second since Start, so Finish measures 1,000,000 cycles in 1 s.
    now += 300ms;
    pacer.Finish({1000000, 1000000, false});
    EXPECT_FALSE(pacer.Running());
    EXPECT_FALSE(pacer.ProgressShown());
    EXPECT_EQ(pacer.LastRunText(), "Last run: 1,000,000 cycles, 1,000,000 cycles per second");
    ASSERT_TRUE(pacer.LastCyclesPerSecond());
    EXPECT_DOUBLE_EQ(*pacer.LastCyclesPerSecond(), 1e6);
}

TEST_F(RunPacer, TheProgressShowsAtTheFirstReportAfterTheDelay) {
    // Reports far apart: the first one after half a second shows the progress and runs the events.
    pacer.Start({0, 100, true});
    now += 2s;
    const TRunPacer::TStep step = pacer.Report({50, 100, true});
    EXPECT_TRUE(step.ShowProgress);
    EXPECT_TRUE(step.ProcessEvents);
    EXPECT_FALSE(pacer.Report({60, 100, true}).ProcessEvents); // no time passed
    EXPECT_EQ(pacer.ProgressTitle(), "Rewinding");
    // 60 cycles in the 2 s since Start give 30 per second.
    EXPECT_EQ(pacer.ProgressText(), "60 of 100 cycles\n30 cycles per second");
    // A new run starts without the progress.
    pacer.Finish({60, 100, true});
    pacer.Start({0, 100, false});
    EXPECT_FALSE(pacer.ProgressShown());
    EXPECT_FALSE(pacer.Report({10, 100, false}).ShowProgress);
}

TEST_F(RunPacer, ARunTooShortToMeasureHasNoSpeed) {
    EXPECT_EQ(pacer.LastRunText(), "");
    // The clock stands still for this whole run, so there is no elapsed time to divide by and both
    // texts leave the speed out.
    pacer.Start({0, 100, false});
    EXPECT_EQ(pacer.ProgressText(), "0 of 100 cycles");
    pacer.Finish({100, 100, false});
    EXPECT_EQ(pacer.LastRunText(), "Last run: 100 cycles");
    EXPECT_FALSE(pacer.LastCyclesPerSecond());
}

TEST(RunPacerText, DigitsInGroupsOfThree) {
    EXPECT_EQ(TRunPacer::Grouped(0), "0");
    EXPECT_EQ(TRunPacer::Grouped(999), "999");
    EXPECT_EQ(TRunPacer::Grouped(1000), "1,000");
    EXPECT_EQ(TRunPacer::Grouped(100000000), "100,000,000");
    // The sign is not counted as a digit of the first group.
    EXPECT_EQ(TRunPacer::Grouped(-2147483648LL), "-2,147,483,648");
}

TEST(RunPacerText, TheSystemClockByDefault) {
    TRunPacer pacer;
    pacer.Start({0, 10, false});
    pacer.Finish({10, 10, false});
    EXPECT_FALSE(pacer.Running());
    // The real time elapsed is unknown here, so the text may or may not hold a speed.
    EXPECT_NE(pacer.LastRunText(), "");
}

} // namespace
