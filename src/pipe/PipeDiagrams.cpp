#include "pipe/PipeDiagrams.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "common/Errors.h"
#include "engine/IsaHooks.h"
#include "engine/Memory.h"

namespace dravik {

namespace {

// The stages in the order the activity diagram hands out colours: an instruction leaving the pipeline
// keeps its old colour while the same address may be fetched again in the same cycle.
constexpr std::array<int, PipeStageCount> ActivityStageOrder{StageWB, StageMEM, StageEX, StageID, StageIF};

std::string Hex4(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

} // namespace

std::string TDiagramBase::Disassembly(std::uint32_t codeAddress) const {
    const std::uint32_t address = codeAddress & CodeAddressMask;
    return disassembler_.DisassembleWord(code_.Word(static_cast<int>(address >> 2)),
                                         static_cast<std::int32_t>(address));
}

// --- activity diagram ---

TActivityDiagram::TActivityDiagram(const TPipeHistory& history, const TMemoryInterface& code,
                                   const TDisassembler& disassembler)
    : TDiagramBase(history, code, disassembler) {
    Clear();
}

void TActivityDiagram::Clear() {
    for (int row = 0; row < rowCount_; ++row)
        rows_[static_cast<std::size_t>(row)] = TActivityRow{};
    rowCount_ = 0;
    entries_.fill(TEntry{});
    nextColour_ = 0;
    nextIndex_ = history_.FirstIndex();
}

void TActivityDiagram::BringUpToDate() {
    while (nextIndex_ != history_.NextIndex()) {
        AddRow(nextIndex_);
        nextIndex_ = (nextIndex_ + 1) % TPipeHistory::Size;
    }
}

void TActivityDiagram::AddRow(int index) {
    const int row = history_.Distance(index);
    TActivityRow& target = rows_[static_cast<std::size_t>(row)];
    target.Time = history_.TimeAt(index);
    for (const int stage : ActivityStageOrder) {
        TActivityCell& cell = target.Cells[static_cast<std::size_t>(stage)];
        const TPipeRecord record = history_.At(stage, index);
        if (RecordEmpty(record)) {
            cell = TActivityCell{};
            continue;
        }
        const std::uint32_t address = RecordCodeAddress(record);
        TEntry& entry = entries_[EntryIndex(address)];
        if (entry.Colour == NoColour || (stage == StageIF && !entry.Stalled)) {
            entry.Colour = static_cast<std::int8_t>(nextColour_);
            nextColour_ = (nextColour_ + 1) % DiagramColourCount;
        }
        entry.Stalled = RecordStalled(record);
        cell.Colour = entry.Colour;
        cell.Stalled = RecordStalled(record);
        cell.Text = Disassembly(address);
    }
    rowCount_ = std::max(rowCount_, row + 1);
}

// --- usage diagram ---

TUsageDiagram::TUsageDiagram(const TPipeHistory& history, const TMemoryInterface& code,
                             const TDisassembler& disassembler)
    : TDiagramBase(history, code, disassembler) {
    Clear();
}

void TUsageDiagram::Clear() {
    for (int row = 0; row < rowCount_; ++row)
        rows_[static_cast<std::size_t>(row)] = TUsageRow{};
    rowCount_ = 0;
    entries_.fill(TEntry{});
    nextIndex_ = history_.FirstIndex();
    firstVisible_ = 0;
    UpdateOrigin();
}

void TUsageDiagram::BringUpToDate() {
    if (nextIndex_ == history_.NextIndex()) return;
    while (nextIndex_ != history_.NextIndex()) {
        AddFetch(nextIndex_);
        nextIndex_ = (nextIndex_ + 1) % TPipeHistory::Size;
    }
    firstVisible_ = std::max(rowCount_ - 1, 0);
    UpdateOrigin();
}

void TUsageDiagram::AddFetch(int index) {
    const TPipeRecord record = history_.At(StageIF, index);
    if (RecordEmpty(record)) return;
    const std::uint32_t address = RecordCodeAddress(record);
    TEntry& entry = entries_[EntryIndex(address)];
    if (!entry.Stalled) {
        if (rowCount_ >= MaxRows) throw EDravikError(UsageRowErrorText);
        TUsageRow& row = rows_[static_cast<std::size_t>(rowCount_)];
        row.StartTime = history_.TimeAt(index);
        row.Address = address;
        row.Text = Hex4(address) + ": " + Disassembly(address);
        entry.Row = static_cast<std::int16_t>(rowCount_);
        ++rowCount_;
    }
    entry.Stalled = RecordStalled(record);
}

const TUsageRow& TUsageDiagram::Row(int row) const {
    if (row < 0 || row >= rowCount_) throw EDravikError(UsageRowErrorText);
    return rows_[static_cast<std::size_t>(row)];
}

void TUsageDiagram::SetFirstVisibleRow(int row) {
    firstVisible_ = row;
    UpdateOrigin();
}

void TUsageDiagram::UpdateOrigin() {
    originTime_ = firstVisible_ >= 0 && firstVisible_ < rowCount_
                      ? rows_[static_cast<std::size_t>(firstVisible_)].StartTime
                      : history_.LastRecordedTime();
}

std::vector<TUsageBox> TUsageDiagram::TimeLine(int row, int width) const {
    const TUsageRow& usage = Row(row);
    std::vector<TUsageBox> boxes;
    std::int64_t x = (std::int64_t{usage.StartTime} - originTime_) * CycleWidth;
    int stage = StageIF;
    bool expectedSet = false;
    std::uint32_t expected = 0;
    for (std::int64_t t = usage.StartTime; t <= INT32_MAX; ++t) {
        if (x > width || stage > StageWB) break;
        const auto record = history_.RecordAt(stage, static_cast<std::int32_t>(t));
        if (!record || RecordEmpty(*record)) break;
        const std::uint32_t address = RecordCodeAddress(*record);
        if (!expectedSet) {
            expected = address;
            expectedSet = true;
        } else if (address != expected) {
            break;
        }
        const bool stalled = RecordStalled(*record);
        const auto s = static_cast<std::size_t>(stage);
        boxes.push_back({stage, StageLabels[s], StageColours[s], stalled,
                         static_cast<int>(std::clamp<std::int64_t>(x, INT_MIN, INT_MAX))});
        x += CycleWidth;
        if (!stalled) ++stage;
    }
    return boxes;
}

} // namespace dravik
