#pragma once
// The rewind history: for each of the last 1023 clock cycles, the old state of every sequential source
// that changed at that edge. A ring of 1024 cycle slots; the records of a slot live in a vector whose
// storage is kept when the slot is reused, so a long run allocates nothing per cycle once warm.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/DataSource.h"

namespace dravik {

// A machine that saves the old state of its fixed set of registers whole at every edge, as one block
// per cycle in storage of its own, instead of a change record for each register that changed. The
// history only remembers which slots hold a block of the recorder and hands the slot back on undo.
class TBlockRecorder {
public:
    virtual ~TBlockRecorder() = default;
    // Puts back the state saved for the slot.
    virtual void RestoreBlock(int slot) = 0;
};

// The records of one cycle, newest last. The storage grows when needed and is kept when the slot is
// reused, so adding a record in steady state is a store and an increment.
class TIncrementalState {
public:
    TIncrementalState() = default;
    ~TIncrementalState() { delete[] begin_; }
    TIncrementalState(const TIncrementalState&) = delete;
    TIncrementalState& operator=(const TIncrementalState&) = delete;

    void AddChange(const TIncrementalChange& change) {
        if (end_ == capacity_) Grow();
        *end_++ = change;
    }
    // Hands every record back to its source, newest first, and forgets them; then the block.
    void Undo(int slot);
    void Clear() {
        end_ = begin_;
        block_ = nullptr;
    }
    bool Empty() const { return end_ == begin_ && block_ == nullptr; }
    std::size_t Size() const { return static_cast<std::size_t>(end_ - begin_); }
    void SetBlock(TBlockRecorder* recorder) { block_ = recorder; }
    TBlockRecorder* Block() const { return block_; }

private:
    void Grow();

    TBlockRecorder* block_ = nullptr;
    TIncrementalChange* begin_ = nullptr;
    TIncrementalChange* end_ = nullptr;
    TIncrementalChange* capacity_ = nullptr;
};

class TTrackBuffer {
public:
    static constexpr int Slots = 1024;
    static_assert((Slots & (Slots - 1)) == 0, "the ring index wraps with a mask");

    // The oldest reachable cycle becomes cycle.
    void Clear(std::int32_t cycle);
    // Opens the slot of a new cycle (called right after the cycle counter was incremented). With the
    // ring full, as in every long run, the oldest cycle goes.
    void NewCycle() {
        head_ = (head_ + 1) & (Slots - 1); // Slots is a power of two and head_ is never negative
        if (depth_ == Slots - 1)
            oldest_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(oldest_) + 1u);
        else
            ++depth_;
        head_slot_ = &slots_[static_cast<std::size_t>(head_)];
        head_slot_->Clear();
    }
    void AddChange(TSeqSource* source, TValue first, TValue second) {
        head_slot_->AddChange({source, first, second});
    }
    // Marks the current cycle's slot as holding a block of the recorder; returns the slot index under
    // which the recorder keeps the block (0 to Slots - 1).
    int RecordBlock(TBlockRecorder* recorder) {
        head_slot_->SetBlock(recorder);
        return head_;
    }
    // Forgets every block of the recorder (a machine that goes away).
    void ForgetBlocks(const TBlockRecorder* recorder);
    // Undoes the current cycle's slot (called right after the cycle counter was decremented).
    void UndoCycle();
    bool CanRewind(std::int32_t cycle) const { return oldest_ < cycle; }

    std::int32_t OldestCycle() const { return oldest_; }
    const TIncrementalState& HeadSlot() const { return slots_[head_]; }

private:
    std::array<TIncrementalState, Slots> slots_;
    std::int32_t oldest_ = 0;
    int head_ = 0;
    // The slots from the oldest cycle's to head_, modulo Slots: head_ minus the oldest cycle's slot.
    int depth_ = 0;
    TIncrementalState* head_slot_ = &slots_[0];
};

inline void TSeqSource::Record(TValue first, TValue second) {
    if (ctx_->Recording) ctx_->History->AddChange(this, first, second);
}

} // namespace dravik
