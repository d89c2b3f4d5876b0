#pragma once
// The rewind history: for each of the last 1023 clock cycles, the old state of every sequential source
// that changed at that edge. A ring of 1024 cycle slots; the records of a slot live in a vector whose
// storage is kept when the slot is reused, so a long run allocates nothing per cycle once warm.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/DataSource.h"

namespace dravik {

// The records of one cycle, newest last.
class TIncrementalState {
public:
    void AddChange(const TIncrementalChange& change) { records_.push_back(change); }
    // Hands every record back to its source, newest first, and forgets them.
    void Undo();
    void Clear() { records_.clear(); }
    bool Empty() const { return records_.empty(); }
    std::size_t Size() const { return records_.size(); }

private:
    std::vector<TIncrementalChange> records_;
};

class TTrackBuffer {
public:
    static constexpr int Slots = 1024;

    // The oldest reachable cycle becomes cycle.
    void Clear(std::int32_t cycle);
    // Opens the slot of a new cycle (called right after the cycle counter was incremented).
    void NewCycle();
    void AddChange(TSeqSource* source, TValue first, TValue second) {
        slots_[head_].AddChange({source, first, second});
    }
    // Undoes the current cycle's slot (called right after the cycle counter was decremented).
    void UndoCycle();
    bool CanRewind(std::int32_t cycle) const { return oldest_ < cycle; }

    std::int32_t OldestCycle() const { return oldest_; }
    const TIncrementalState& HeadSlot() const { return slots_[head_]; }

private:
    std::array<TIncrementalState, Slots> slots_;
    std::int32_t oldest_ = 0;
    int tail_ = 0;
    int head_ = 0;
};

} // namespace dravik
