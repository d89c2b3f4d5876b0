/*
 * Stores byte, half-word and word lanes into an array of big-endian words, passes change notices
 * to observers, and carries the port's steps outside its inlined evaluate and edge code. At a
 * clock edge the port's countdown reaches CompleteWrite, which saves the old word for rewind, goes
 * through the array's checked Write and then notifies the observers itself. RestoreState undoes
 * such records one at a time and relies on getting the newest first.
 */
#include "engine/Memory.h"
#include "engine/TrackBuffer.h"

#include <algorithm>
#include <string>

#include "common/Errors.h"
#include "engine/Simulator.h"
#include "engine/View.h"

namespace dravik {

namespace {

// Longest access time whose countdown still fits the rewind record exactly (remaining x 4 + 3).
constexpr std::int32_t MaxAccessTime = (1 << 29) - 1;

// An empty list, a null first input and a source of another type all end in the same exception, so
// a connected port_ is never null.
TRWMem* PortInput(std::span<TDataSource* const> inputs) {
    auto* port = inputs.empty() ? nullptr : dynamic_cast<TRWMem*>(inputs[0]);
    if (port == nullptr) throw EDravikError("Invalid class typecast");
    return port;
}

} // namespace

std::string_view MemFunctionName(TValue code) {
    if (code < 0 || code >= MemFunctionCount) return {};
    return MemFunctionNames[static_cast<std::size_t>(code)];
}

// ---------------------------------------------------------------------------------------------------
// The array

TMemoryInterface::TMemoryInterface(TSimContext& context, TStatusReporter& reporter, std::uint8_t kind,
                                   std::uint32_t sizeLimit)
    : ctx_(&context), reporter_(&reporter), kind_(kind), sizeLimit_(std::min(sizeLimit, Bytes)) {}

void TMemoryInterface::Store(std::uint32_t address, TValue value, int size) {
    auto& slot = words_[address >> 2];
    const auto word = static_cast<std::uint32_t>(slot);
    const auto v = static_cast<std::uint32_t>(value);
    switch (size) {
    case SizeByte: {
        // Byte 0 is the most significant: address 5 is byte 1 of word 1, so the shift is (3 - 1) *
        // 8 = 16 and bits 16 to 23 are replaced.
        const std::uint32_t shift = (3u - (address & 3u)) * 8u;
        slot = static_cast<TValue>((word & ~(0xFFu << shift)) | ((v & 0xFFu) << shift));
        break;
    }
    case SizeHalf: {
        const std::uint32_t shift = (address & 2u) != 0 ? 0u : 16u;
        slot = static_cast<TValue>((word & ~(0xFFFFu << shift)) | ((v & 0xFFFFu) << shift));
        break;
    }
    case SizeWord:
        slot = value;
        break;
    default: // size code 3 writes nothing
        break;
    }
}

TValue TMemoryInterface::Read(std::uint32_t address, int size) {
    if (const std::uint8_t status = CheckAccess(address, size); status != 0) {
        reporter_->ReportStatus(status);
        return -1;
    }
    return Load(address, size & 3);
}

void TMemoryInterface::Write(std::uint32_t address, TValue value, int size) {
    if (const std::uint8_t status = CheckAccess(address, size); status != 0) {
        reporter_->ReportStatus(status);
        return;
    }
    Store(address, value, size & 3);
}

void TMemoryInterface::AddObserver(TMemoryObserver* observer) {
    // Null and repeated observers are ignored, so each is told once per change. The pointers are
    // not owned: an observer must be removed before it is destroyed.
    if (observer != nullptr && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void TMemoryInterface::RemoveObserver(TMemoryObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TMemoryInterface::WordChanged(std::uint32_t address) const {
    // Observers must not add or remove observers from inside a notification, as that would
    // invalidate this iteration.
    for (auto* o : observers_)
        o->WordChanged(address);
}

void TMemoryInterface::RangeChanged(std::uint32_t from, std::uint32_t to) const {
    for (auto* o : observers_)
        o->RangeChanged(from, to);
}

void TMemoryInterface::AllChanged() const {
    for (auto* o : observers_)
        o->AllChanged();
}

void TMemoryInterface::ContentsModified() const {
    for (auto* o : observers_)
        o->ContentsModified();
}

// ---------------------------------------------------------------------------------------------------
// The port

TRWMem::TRWMem(TSimContext& context, TView* view, std::string name)
    : TSeqSource(context, view, std::move(name)) {
    SetReadMode(TReadMode::Cached); // the read data is computed once per cycle
    stamp_ = -1;
}

void TRWMem::SetAccessTime(std::int32_t cycles) {
    // At 0 the countdown would never pass through 1, the value at which an access completes.
    accessTime_ = std::clamp(cycles, std::int32_t{1}, MaxAccessTime);
}

void TRWMem::ConnectInputs(std::span<TDataSource* const> inputs) {
    function_ = inputs[0];
    address_ = inputs[1];
    data_ = inputs[2];
}

void TRWMem::ShowAccess() {
    std::string text;
    // Until the edge, held_ still describes the previous access, so a starting one is named from
    // nextFunction_.
    if (held_.Start != 0)
        text = MemFunctionName(nextFunction_);
    else if (held_.Remaining > 0)
        text = MemFunctionName(held_.Function);
    // With an access time of 3, the label shows busy in the start cycle and at 2 remaining, but
    // not at 1, the final cycle.
    if ((accessTime_ > 1 && held_.Start != 0) || held_.Remaining > 1) text += " - Busy";
    view_->SetText(text);
}

void TRWMem::CompleteWrite(std::uint32_t before) {
    const auto address = static_cast<std::uint32_t>(held_.Address);
    // Must precede the write, while the array still holds the old word. A multi-cycle access
    // arrives with before = 1 and records 1 * 4 + 3 = 7; a single-cycle one has 0 and records 3.
    Record(static_cast<TValue>(before * 4u + (RecordCountdown | RecordWrite)),
           memory_->Word(static_cast<int>(address >> 2)));
    // Leaves PropagateWith nothing to count down, so it adds no second countdown record.
    held_.Remaining = 0;
    memory_->Write(address, held_.Data, held_.Function & 3);
    memory_->WordChanged(address & ~3u);
    memory_->ContentsModified();
}

void TRWMem::Reset() {
    held_.Remaining = 0;
    stamp_ = -1;
}

void TRWMem::RestoreState(const TIncrementalChange& change) {
    const auto first = static_cast<std::uint32_t>(change.First);
    if ((first & RecordCountdown) != 0) {
        held_.Remaining = static_cast<std::int32_t>(first >> 2);
        if ((first & RecordWrite) != 0) {
            // The write record carries no address; it is taken from the held access, which is why
            // the older start record must not be restored before this one.
            const std::uint32_t address = static_cast<std::uint32_t>(held_.Address) & ~3u;
            memory_->SetWord(static_cast<int>(address >> 2), change.Second);
            memory_->WordChanged(address);
        }
    } else if ((first & RecordHeldData) != 0) {
        held_.Data = change.Second;
    } else {
        // The signed shift brings a negative function code back unchanged: -1 is recorded as -4
        // and returns as -1.
        held_.Function = change.First >> 2;
        held_.Address = change.Second;
        // A start record is made only at an edge where Start was set, so the state before it had
        // an access about to start.
        held_.Start = 1;
    }
}

// ---------------------------------------------------------------------------------------------------
// The port's combinational outputs

void TRWMemBusy::ConnectInputs(std::span<TDataSource* const> inputs) {
    port_ = PortInput(inputs);
}

void TRWMemAddress::ConnectInputs(std::span<TDataSource* const> inputs) {
    port_ = PortInput(inputs);
}

} // namespace dravik
