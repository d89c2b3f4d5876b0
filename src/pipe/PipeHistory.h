#pragma once
// The pipeline history: for each of the last cycles, which instruction address occupies each of the
// five stages, whether the stage holds no instruction and whether it is stalled. The simulator records
// one cycle after every clock edge while the pipeline diagrams are enabled; the activity and usage
// diagrams read nothing else (besides the instruction memory).
//
// Five rings of 1024 records, one per stage; the same index in the five rings belongs to the same
// cycle. When a recorded cycle fills the rings, the oldest 100 cycles are dropped and the diagrams are
// cleared and rebuilt, so between two clears the history holds at most 1023 cycles.
//
// Recording writes into the fixed rings and allocates nothing.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/DataSource.h"

namespace dravik {

// The five stages, in pipeline order; also the index of each stage's ring.
enum TPipeStage : int { StageIF = 0, StageID = 1, StageEX = 2, StageMEM = 3, StageWB = 4 };
inline constexpr int PipeStageCount = 5;

// One stage in one cycle: bits 0-29 the instruction address, bit 30 stalled, bit 31 empty.
using TPipeRecord = std::uint32_t;
inline constexpr TPipeRecord RecordAddressMask = 0x3FFFFFFFu;
inline constexpr TPipeRecord RecordStalledBit = 0x40000000u;
inline constexpr TPipeRecord RecordEmptyBit = 0x80000000u;
// The diagrams look at the low 15 bits of an address: the code memory holds at most 32768 bytes.
inline constexpr std::uint32_t CodeAddressMask = 0x7FFFu;

constexpr TPipeRecord MakeRecord(TValue address, bool stalled, bool empty) {
    return (static_cast<std::uint32_t>(address) & RecordAddressMask) | (stalled ? RecordStalledBit : 0u) |
           (empty ? RecordEmptyBit : 0u);
}
constexpr std::uint32_t RecordAddress(TPipeRecord record) {
    return record & RecordAddressMask;
}
constexpr std::uint32_t RecordCodeAddress(TPipeRecord record) {
    return record & CodeAddressMask;
}
constexpr bool RecordStalled(TPipeRecord record) {
    return (record & RecordStalledBit) != 0;
}
constexpr bool RecordEmpty(TPipeRecord record) {
    return (record & RecordEmptyBit) != 0;
}

// The records of one cycle, indexed by TPipeStage.
using TStageRecords = std::array<TPipeRecord, PipeStageCount>;

// What the datapath shows after a clock edge, i.e. its state during the new cycle: the values the
// history needs from the simulator's components. A stall control's value is an enable: 0 holds the
// registers it drives, so their stage is stalled.
struct TPipeStageSignals {
    TValue FetchAddress = 0; // the PC multiplexer
    TValue IdAddress = 0;    // the four stage address registers
    TValue ExAddress = 0;
    TValue MemAddress = 0;
    TValue WbAddress = 0;
    bool St1Bubble = false; // the ST1, ST2, ST3 operand registers hold a bubble
    bool St2Bubble = false;
    bool St3Bubble = false;
    bool CycleZero = false; // the cycle counter is 0: the decoder turns everything into a bubble
    TValue ExStall = 1;     // the EX, Mem and WB stall controls
    TValue MemStall = 1;
    TValue WbStall = 1;
};

// The five records of a cycle. IF is never empty; ID is empty in cycle 0, EX, MEM and WB when their
// operand register holds a bubble. IF and ID are stalled when the EX stall control is 0, EX too (it is
// held by the same control), MEM when the Mem stall control is 0 and WB when the WB stall control is 0.
constexpr TStageRecords BuildStageRecords(const TPipeStageSignals& s) {
    const bool exHeld = s.ExStall == 0;
    return {MakeRecord(s.FetchAddress, exHeld, false), MakeRecord(s.IdAddress, exHeld, s.CycleZero),
            MakeRecord(s.ExAddress, exHeld, s.St1Bubble),
            MakeRecord(s.MemAddress, s.MemStall == 0, s.St2Bubble),
            MakeRecord(s.WbAddress, s.WbStall == 0, s.St3Bubble)};
}

class TPipeHistory;

// What the diagrams learn from the history. Listeners are told in the order they were added.
class TPipeHistoryListener {
public:
    virtual ~TPipeHistoryListener() = default;
    // The history restarted or dropped its oldest cycles: empty the diagram and continue from the
    // history's first index.
    virtual void HistoryCleared(const TPipeHistory& history) = 0;
    // Add the rows of the records from the diagram's next index up to the history's next index.
    virtual void HistoryUpdated(const TPipeHistory& history) = 0;
};

class TPipeHistory {
public:
    static constexpr int Size = 1024; // records per ring
    static constexpr int TrimCount = 100;

    TPipeHistory() = default;
    TPipeHistory(const TPipeHistory&) = delete;
    TPipeHistory& operator=(const TPipeHistory&) = delete;

    // Listeners are not owned; a listener must be removed before it is destroyed.
    void AddListener(TPipeHistoryListener* listener);
    void RemoveListener(TPipeHistoryListener* listener);

    // Empties the history, the oldest kept cycle becoming the given one, and clears the diagrams.
    void Restart(std::int32_t cycle);
    // The complete restart of the simulator's reset and of switching the diagrams on: empties the
    // history at the cycle, records the cycle's records and brings the diagrams up to date.
    void Restart(std::int32_t cycle, const TStageRecords& records);
    // Records the cycle that the cycle counter now shows. Nothing is recorded unless the cycle lies
    // beyond the last recorded one (after a rewind the history is not rewound; recording resumes once
    // the counter passes the last recorded cycle again). When the rings are full the oldest 100 cycles
    // are dropped and the diagrams cleared and rebuilt. Returns whether the cycle was recorded.
    bool Record(std::int32_t cycle, const TStageRecords& records);
    // Tells the diagrams to add the rows of the cycles recorded since their last update (after a run,
    // or after every step while single-stepping).
    void BringUpToDate() const;
    // While a run goes on with the display off nobody looks at the diagrams: a trim then only notes
    // that they must be cleared, and CatchUp, at the end of the run, clears and rebuilds them once.
    // The result is the same as rebuilding at every trim, since each rebuild starts from a clear.
    void SetDeferTrims(bool defer) { deferTrims_ = defer; }
    void CatchUp();

    int FirstIndex() const { return first_; }
    int NextIndex() const { return next_; }
    std::int32_t FirstTime() const { return firstTime_; }
    // The newest recorded cycle, -1 when none has been recorded since the restart.
    std::int32_t LastRecordedTime() const { return lastTime_; }
    // The number of cycles held.
    int Count() const { return Distance(next_); }

    // The distance from the first index to the index, counted forwards around the ring.
    int Distance(int index) const { return (index - first_ + Size) % Size; }
    // The cycle of the record at a ring index: first time + its distance from the first index.
    std::int32_t TimeAt(int index) const { return WrapAdd(firstTime_, Distance(index)); }
    // The raw record of a stage at a ring index (0 to Size - 1).
    TPipeRecord At(int stage, int index) const {
        return rings_[static_cast<std::size_t>(stage)][static_cast<std::size_t>(index)];
    }
    // The record of a stage in a cycle; none when the cycle lies before the first time or after the
    // last recorded time.
    std::optional<TPipeRecord> RecordAt(int stage, std::int32_t time) const;

private:
    void NotifyCleared() const;

    std::array<std::array<TPipeRecord, Size>, PipeStageCount> rings_{};
    int first_ = 0;
    int next_ = 0;
    std::int32_t firstTime_ = 0;
    std::int32_t lastTime_ = -1;
    bool deferTrims_ = false;
    bool pendingClear_ = false;
    std::vector<TPipeHistoryListener*> listeners_;
};

} // namespace dravik
