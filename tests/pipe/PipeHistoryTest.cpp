/*
 * Checks how one cycle's pipeline signals are packed into a record per stage, and how a bounded
 * history of such records behaves when it restarts, fills up or is offered a cycle again. The
 * first half feeds hand-made signals to BuildStageRecords and compares whole records, flag bits
 * included. The second half records recognisable sets in a TPipeHistory while a listener logs the
 * notifications as text, so that contents and order of events can both be compared.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "pipe/PipeHistory.h"

namespace dravik {
namespace {

// --- the records of one cycle from the datapath's values ---

struct TRecordCase {
    const char* Name;
    TPipeStageSignals Signals;
    TStageRecords Expected; // IF, ID, EX, MEM, WB
};

// Gives each stage its own address, so that a record taken from the wrong stage shows in the
// comparison. A stall argument of 1 lets the stage move on and 0 holds it.
TPipeStageSignals Signals(TValue exStall, TValue memStall, TValue wbStall) {
    TPipeStageSignals s;
    s.FetchAddress = 0x14;
    s.IdAddress = 0x10;
    s.ExAddress = 0x0C;
    s.MemAddress = 0x08;
    s.WbAddress = 0x04;
    s.ExStall = exStall;
    s.MemStall = memStall;
    s.WbStall = wbStall;
    return s;
}

// Takes the signals by value, so a case changes its own copy. The change is a plain function
// pointer, which accepts no lambda with captures.
TPipeStageSignals With(TPipeStageSignals s, void (*change)(TPipeStageSignals&)) {
    change(s);
    return s;
}

class StageRecordsTest : public ::testing::TestWithParam<TRecordCase> {};

TEST_P(StageRecordsTest, FollowsTheRecordingTable) {
    const TStageRecords records = BuildStageRecords(GetParam().Signals);
    for (int stage = 0; stage < PipeStageCount; ++stage)
        EXPECT_EQ(records[static_cast<std::size_t>(stage)],
                  GetParam().Expected[static_cast<std::size_t>(stage)])
            << "stage " << stage;
}

// Bit 31 of an expected record marks an empty stage, bit 30 a stalled one, and the low 30 bits
// hold the address. WB at 4, stalled and a bubble, gives 0x80000000 + 0x40000000 + 4 = 0xC0000004.
// A fetch address of -4 is 0xFFFFFFFC and keeps 0x3FFFFFFC, so an address cannot set the flags.
INSTANTIATE_TEST_SUITE_P(
    Cases, StageRecordsTest,
    ::testing::Values(
        TRecordCase{"Flowing", Signals(1, 1, 1), {0x14, 0x10, 0x0C, 0x08, 0x04}},
        TRecordCase{"CycleZeroEmptiesIdOnly",
                    With(Signals(1, 1, 1), [](TPipeStageSignals& s) { s.CycleZero = true; }),
                    {0x14, 0x80000010, 0x0C, 0x08, 0x04}},
        TRecordCase{"BubblesEmptyExMemWb",
                    With(Signals(1, 1, 1),
                         [](TPipeStageSignals& s) { s.St1Bubble = s.St2Bubble = s.St3Bubble = true; }),
                    {0x14, 0x10, 0x8000000C, 0x80000008, 0x80000004}},
        TRecordCase{"ExStallHoldsIfIdEx", Signals(0, 1, 1), {0x40000014, 0x40000010, 0x4000000C, 0x08, 0x04}},
        TRecordCase{"MemStallHoldsMem", Signals(1, 0, 1), {0x14, 0x10, 0x0C, 0x40000008, 0x04}},
        TRecordCase{"WbStallHoldsWb", Signals(1, 1, 0), {0x14, 0x10, 0x0C, 0x08, 0x40000004}},
        TRecordCase{"StalledBubbleKeepsBothBits",
                    With(Signals(1, 1, 0), [](TPipeStageSignals& s) { s.St3Bubble = true; }),
                    {0x14, 0x10, 0x0C, 0x08, 0xC0000004}},
        TRecordCase{"AddressKeepsThirtyBits",
                    With(Signals(1, 1, 1), [](TPipeStageSignals& s) { s.FetchAddress = -4; }),
                    {0x3FFFFFFC, 0x10, 0x0C, 0x08, 0x04}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PipeRecordTest, FieldsReadBack) {
    // The address has bits 31 and 30 set, yet the record must read as stalled and not empty. The
    // code address is narrower still: bit 15 is dropped too, which leaves 0x0010.
    const TPipeRecord record = MakeRecord(static_cast<TValue>(0xFFFF8010u), true, false);
    EXPECT_EQ(RecordAddress(record), 0x3FFF8010u);
    EXPECT_EQ(RecordCodeAddress(record), 0x0010u);
    EXPECT_TRUE(RecordStalled(record));
    EXPECT_FALSE(RecordEmpty(record));
    EXPECT_TRUE(RecordEmpty(MakeRecord(0, false, true)));
}

// --- the rings ---

// Logs the notifications: "C<first time>" for a clear, "U<next index>" for an update.
class TLogListener final : public TPipeHistoryListener {
public:
    void HistoryCleared(const TPipeHistory& h) override {
        Log.push_back("C" + std::to_string(h.FirstTime()) + "@" + std::to_string(h.LastRecordedTime()));
    }
    void HistoryUpdated(const TPipeHistory& h) override {
        Log.push_back("U" + std::to_string(h.NextIndex()));
    }
    std::vector<std::string> Log;
};

// A recognisable record set for a cycle: IF holds 4 × cycle, the other stages its predecessors.
TStageRecords CycleRecords(std::int32_t cycle) {
    TStageRecords records{};
    // The product is formed unsigned because cycles near INT32_MAX would overflow a signed
    // multiplication. For cycle 37, IF holds 148 and WB, four stages on, holds 33 × 4 = 132.
    for (int stage = 0; stage < PipeStageCount; ++stage)
        records[static_cast<std::size_t>(stage)] = MakeRecord(
            static_cast<TValue>(static_cast<std::uint32_t>(WrapAdd(cycle, -stage)) * 4u), false, false);
    return records;
}

class PipeHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { history.AddListener(&listener); }
    TPipeHistory history;
    TLogListener listener;
};

TEST_F(PipeHistoryTest, RestartRecordsTheCurrentCycle) {
    history.Restart(37, CycleRecords(37));
    // The clear arrives before the cycle is stored, hence the last recorded time of -1; the update
    // follows once the next index is 1.
    EXPECT_EQ(listener.Log, (std::vector<std::string>{"C37@-1", "U1"}));
    EXPECT_EQ(history.FirstIndex(), 0);
    EXPECT_EQ(history.NextIndex(), 1);
    EXPECT_EQ(history.FirstTime(), 37);
    EXPECT_EQ(history.LastRecordedTime(), 37);
    EXPECT_EQ(history.RecordAt(StageIF, 37), CycleRecords(37)[StageIF]);
    EXPECT_FALSE(history.RecordAt(StageIF, 36));
    EXPECT_FALSE(history.RecordAt(StageIF, 38));
}

TEST_F(PipeHistoryTest, BareRestartHoldsNothing) {
    history.Restart(5, CycleRecords(5));
    history.Restart(9);
    EXPECT_EQ(history.Count(), 0);
    EXPECT_EQ(history.LastRecordedTime(), -1);
    EXPECT_FALSE(history.RecordAt(StageIF, 9));
    EXPECT_FALSE(history.RecordAt(StageIF, 5));
}

TEST_F(PipeHistoryTest, NothingIsRecordedUntilTheLastRecordedTimeIsPassed) {
    history.Restart(0, CycleRecords(0));
    for (std::int32_t cycle = 1; cycle <= 10; ++cycle)
        ASSERT_TRUE(history.Record(cycle, CycleRecords(cycle)));
    // A rewind to cycle 5 followed by five clock cycles: only cycle 11 is new.
    for (std::int32_t cycle = 6; cycle <= 10; ++cycle)
        EXPECT_FALSE(history.Record(cycle, CycleRecords(100)));
    // The repeated cycles were offered the records of cycle 100, so a match here shows that the
    // first recording was kept.
    EXPECT_EQ(history.RecordAt(StageIF, 6), CycleRecords(6)[StageIF]);
    EXPECT_EQ(history.Count(), 11);
    EXPECT_TRUE(history.Record(11, CycleRecords(11)));
    EXPECT_EQ(history.Count(), 12);
}

// Recording 1101 cycles from a restart: the cycle that fills the rings drops the oldest 100 and has the
// diagrams cleared and rebuilt. Also near the top of the cycle counter's range.
class PipeHistoryTrimTest : public PipeHistoryTest, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(PipeHistoryTrimTest, KeepsTheNewestCyclesAfterFilling) {
    const std::int32_t start = GetParam();
    history.Restart(start, CycleRecords(start));
    for (std::int32_t n = 1; n <= 1100; ++n) {
        listener.Log.clear();
        history.Record(start + n, CycleRecords(start + n));
        // The restart stored one record, so n = 1023 brings the 1024th. The clear already reports
        // that cycle as the last recorded one, and the next index has wrapped to 0.
        if (n == 1023)
            EXPECT_EQ(listener.Log,
                      (std::vector<std::string>{
                          "C" + std::to_string(start + 100) + "@" + std::to_string(start + 1023), "U0"}));
        else
            ASSERT_TRUE(listener.Log.empty()) << "cycle " << n;
    }
    EXPECT_EQ(history.FirstIndex(), 100);
    EXPECT_EQ(history.FirstTime(), start + 100);
    EXPECT_EQ(history.LastRecordedTime(), start + 1100);
    // 1101 recorded less 100 dropped: 924 were left after the trim at n = 1023, and 77 more
    // followed.
    EXPECT_EQ(history.Count(), 1001);
    EXPECT_FALSE(history.RecordAt(StageWB, start + 99));
    EXPECT_EQ(history.RecordAt(StageWB, start + 100), CycleRecords(start + 100)[StageWB]);
    EXPECT_EQ(history.RecordAt(StageMEM, start + 1100), CycleRecords(start + 1100)[StageMEM]);
    EXPECT_EQ(history.TimeAt(history.FirstIndex()), start + 100);
}

// The second start makes the last recorded cycle exactly INT32_MAX, so start + n stays in range.
INSTANTIATE_TEST_SUITE_P(Starts, PipeHistoryTrimTest, ::testing::Values(0, INT32_MAX - 1100));

TEST_F(PipeHistoryTest, RemovedListenerHearsNothing) {
    history.RemoveListener(&listener);
    history.Restart(0, CycleRecords(0));
    EXPECT_TRUE(listener.Log.empty());
}

} // namespace
} // namespace dravik
