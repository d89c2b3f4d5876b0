/*
 * Keeps the stage records of recent cycles in rings that share one write position, and tells the
 * listeners what changed. first_ is the oldest record and next_ the slot to write next; equal
 * indexes mean an empty history. A ring that fills up therefore drops its oldest TrimCount
 * records, and listeners are cleared before they are updated. Without a pending trim Record
 * notifies nobody, so new records reach the listeners through BringUpToDate or CatchUp.
 */
#include "pipe/PipeHistory.h"

#include <algorithm>

namespace dravik {

void TPipeHistory::AddListener(TPipeHistoryListener* listener) {
    if (listener != nullptr && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void TPipeHistory::RemoveListener(TPipeHistoryListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void TPipeHistory::Restart(std::int32_t cycle) {
    pendingClear_ = false;
    first_ = 0;
    next_ = 0;
    firstTime_ = cycle;
    // The -1 lets Record accept any cycle from 0 on, even one earlier than those recorded before
    // the restart.
    lastTime_ = -1;
    NotifyCleared();
}

void TPipeHistory::Restart(std::int32_t cycle, const TStageRecords& records) {
    Restart(cycle);
    Record(cycle, records);
    BringUpToDate();
}

bool TPipeHistory::Record(std::int32_t cycle, const TStageRecords& records) {
    if (lastTime_ >= cycle) return false;
    for (int stage = 0; stage < PipeStageCount; ++stage)
        rings_[static_cast<std::size_t>(stage)][static_cast<std::size_t>(next_)] =
            records[static_cast<std::size_t>(stage)];
    lastTime_ = cycle;
    next_ = (next_ + 1) % Size;
    if (next_ == first_) {
        first_ = (first_ + TrimCount) % Size;
        firstTime_ = WrapAdd(firstTime_, TrimCount);
        pendingClear_ = true;
    }
    if (pendingClear_ && !deferTrims_) CatchUp();
    return true;
}

void TPipeHistory::CatchUp() {
    if (pendingClear_) {
        pendingClear_ = false;
        NotifyCleared();
    }
    BringUpToDate();
}

void TPipeHistory::BringUpToDate() const {
    for (TPipeHistoryListener* listener : listeners_)
        listener->HistoryUpdated(*this);
}

void TPipeHistory::NotifyCleared() const {
    for (TPipeHistoryListener* listener : listeners_)
        listener->HistoryCleared(*this);
}

std::optional<TPipeRecord> TPipeHistory::RecordAt(int stage, std::int32_t time) const {
    if (stage < 0 || stage >= PipeStageCount || time < firstTime_ || time > lastTime_) return std::nullopt;
    // Counts one slot per cycle: with firstTime_ 100, time 103 is three slots after first_. The
    // count test then rejects a time that has no slot.
    const std::int64_t distance = std::int64_t{time} - firstTime_;
    if (distance >= Count()) return std::nullopt;
    return At(stage, (first_ + static_cast<int>(distance)) % Size);
}

} // namespace dravik
