#include "engine/TrackBuffer.h"

namespace dravik {

void TIncrementalState::Undo() {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        it->Source->RestoreState(*it);
    records_.clear();
}

void TTrackBuffer::Clear(std::int32_t cycle) {
    oldest_ = cycle;
    tail_ = 0;
    head_ = 0;
}

void TTrackBuffer::NewCycle() {
    head_ = (head_ + 1) % Slots;
    if (head_ == tail_) {
        tail_ = (tail_ + 1) % Slots;
        oldest_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(oldest_) + 1u);
    }
    slots_[head_].Clear();
}

void TTrackBuffer::UndoCycle() {
    slots_[head_].Undo();
    head_ = (head_ + Slots - 1) % Slots;
}

} // namespace dravik
