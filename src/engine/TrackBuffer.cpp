/*
 * Takes a recorded cycle back by handing its slot's records to their sources and moving the ring's
 * head one slot back; UndoCycle checks no bound, so CanRewind has to be asked first.
 */
#include "engine/TrackBuffer.h"

#include <algorithm>

namespace dravik {

void TIncrementalState::Undo(int slot) {
    while (end_ != begin_) {
        // Going backwards, a source recorded twice in one cycle is given its oldest state last.
        --end_;
        end_->Source->RestoreState(*end_);
    }
    if (block_ != nullptr) {
        TBlockRecorder* recorder = block_;
        block_ = nullptr;
        recorder->RestoreBlock(slot);
    }
}

void TIncrementalState::Grow() {
    const std::size_t size = Size();
    const std::size_t capacity = size == 0 ? 16 : 2 * size;
    auto* storage = new TIncrementalChange[capacity];
    std::copy(begin_, end_, storage);
    delete[] begin_;
    begin_ = storage;
    end_ = storage + size;
    capacity_ = storage + capacity;
}

void TTrackBuffer::Clear(std::int32_t cycle) {
    oldest_ = cycle;
    head_ = 0;
    depth_ = 0;
    head_slot_ = &slots_[0];
}

void TTrackBuffer::ForgetBlocks(const TBlockRecorder* recorder) {
    for (TIncrementalState& slot : slots_)
        if (slot.Block() == recorder) slot.SetBlock(nullptr);
}

void TTrackBuffer::UndoCycle() {
    slots_[head_].Undo(head_);
    // Adding Slots - 1 is a step back that never goes negative: from slot 0 the head moves to
    // 1023.
    head_ = (head_ + Slots - 1) % Slots;
    depth_ = (depth_ + Slots - 1) % Slots;
    head_slot_ = &slots_[head_];
}

} // namespace dravik
