/*
 * Builds the rows of the activity and usage diagrams from the recorded pipeline history and writes
 * both diagrams as comma-separated text. Each model walks the history ring from nextIndex_ to the
 * history's next index, so an update handles just the records added since the last one. A table
 * with one entry per code word carries the colour or row and the stall mark from record to record.
 * After a trim, Clear must run before the next update, because it puts nextIndex_ back on the
 * oldest record kept. Usage time lines are not stored; Path traces them through the history on
 * request.
 */
#include "pipe/PipeDiagrams.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "common/Csv.h"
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

// Masking before the shift keeps the word index within the code address range; address 0x12 gives
// word 4. The diagrams store this text in their rows, so it does not follow later changes to code
// memory.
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
        // A word gets a new colour when it has none yet, or when it is fetched and its last
        // handled record was not stalled. Stalled in IF in cycle 5 and still there in cycle 6, it
        // keeps its colour; a later fetch takes the next one. Colour 5 is followed by 0.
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
    // The mark means that the word's previous IF record was stalled, so this record only repeats
    // that fetch. Stalled in cycle 5 and not in cycle 6, a word gets one row starting at 5; cycle
    // 6 clears the mark, and its next fetch opens a new row.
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

// A row number without a row, such as 0 in an empty diagram or one passed in by the window, falls
// back to the last recorded time.
void TUsageDiagram::UpdateOrigin() {
    originTime_ = firstVisible_ >= 0 && firstVisible_ < rowCount_
                      ? rows_[static_cast<std::size_t>(firstVisible_)].StartTime
                      : history_.LastRecordedTime();
}

std::vector<TUsageBox> TUsageDiagram::TimeLine(int row, int width) const {
    std::vector<TUsageBox> boxes;
    for (const TUsageStep& step : Path(row)) {
        // With origin 10, a step in cycle 12 starts at pixel 46. Steps before the origin get a
        // negative x and are kept; as steps ascend in time, the first one beyond the width ends
        // the line.
        const std::int64_t x = (std::int64_t{step.Time} - originTime_) * CycleWidth;
        if (x > width) break;
        const auto s = static_cast<std::size_t>(step.Stage);
        boxes.push_back({step.Stage, StageLabels[s], StageColours[s], step.Stalled,
                         static_cast<int>(std::clamp<std::int64_t>(x, INT_MIN, INT_MAX))});
    }
    return boxes;
}

// Looks up, cycle by cycle, the stage the instruction should be in: a stalled record holds the
// stage, any other moves it on. Fetched in cycle 5 and stalled in ID in 6, it gives IF 5, ID 6
// stalled, ID 7, EX 8, MEM 9, WB 10. A missing or empty record or another address ends the path
// early.
std::vector<TUsageStep> TUsageDiagram::Path(int row) const {
    const TUsageRow& usage = Row(row);
    std::vector<TUsageStep> steps;
    int stage = StageIF;
    bool expectedSet = false;
    std::uint32_t expected = 0;
    // The 64-bit counter can step past INT32_MAX and end the loop, where a 32-bit one would
    // overflow.
    for (std::int64_t t = usage.StartTime; t <= INT32_MAX && stage <= StageWB; ++t) {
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
        steps.push_back({static_cast<std::int32_t>(t), stage, stalled});
        if (!stalled) ++stage;
    }
    return steps;
}

// --- comma-separated values ---

namespace {

constexpr const char* CsvStalledMark = " (stalled)";

std::string StalledText(const std::string& text, bool stalled) {
    return stalled ? text + CsvStalledMark : text;
}

} // namespace

std::string ActivityCsv(const TActivityDiagram& diagram) {
    std::string out;
    AppendCsvLine(out, {ActivityColumnTitles.begin(), ActivityColumnTitles.end()});
    std::vector<std::string> fields;
    for (int r = 0; r < diagram.RowCount(); ++r) {
        const TActivityRow& row = diagram.Row(r);
        fields.assign(1, row.TimeText());
        for (const TActivityCell& cell : row.Cells)
            fields.push_back(cell.Empty() ? std::string() : StalledText(cell.Text, cell.Stalled));
        AppendCsvLine(out, fields);
    }
    return out;
}

std::string UsageCsv(const TUsageDiagram& diagram) {
    const TPipeHistory& history = diagram.History();
    const std::int64_t first = history.FirstTime();
    // A last time of -1 with a first cycle of 7 gives a negative span, which the maximum turns
    // into zero cycles, leaving only the instruction column.
    const std::int64_t cycles =
        std::max<std::int64_t>(0, std::int64_t{history.LastRecordedTime()} - first + 1);
    std::vector<std::string> fields{UsageInstructionTitle};
    for (std::int64_t c = 0; c < cycles; ++c)
        fields.push_back(std::to_string(first + c));
    std::string out;
    AppendCsvLine(out, fields);
    for (int r = 0; r < diagram.RowCount(); ++r) {
        // Refilling the whole line wipes the stages of the row before; the extra field is for the
        // row's text.
        fields.assign(static_cast<std::size_t>(cycles + 1), std::string());
        fields[0] = diagram.Row(r).Text;
        for (const TUsageStep& step : diagram.Path(r)) {
            // Column 0 holds the text, so with a first cycle of 100 a step in cycle 103 lands in
            // column 4.
            const std::int64_t column = std::int64_t{step.Time} - first + 1;
            if (column < 1 || column > cycles) continue;
            fields[static_cast<std::size_t>(column)] =
                StalledText(ActivityColumnTitles[static_cast<std::size_t>(1 + step.Stage)], step.Stalled);
        }
        AppendCsvLine(out, fields);
    }
    return out;
}

} // namespace dravik
