#pragma once
// The models of the two pipeline diagram windows. Both are built only from the pipeline history and the
// instruction memory; a window draws what its model says.
//
// TActivityDiagram, the model of TActivityForm: one row per recorded cycle and one cell per stage. Each
// fetch of an instruction hands out a new colour, except a fetch that repeats because IF was stalled;
// the instruction keeps its colour through the later stages.
//
// TUsageDiagram, the model of TUsageForm: one row per fetched instruction with the time line of the
// stages it went through, each stalled cycle a hatched repetition of the same stage.
//
// Model rows count from 0; the window's grid shows row i in grid row i + 1 below its title row. Both
// models are history listeners: add them to the history (TPipeHistory::AddListener) so that restarts,
// trims and updates reach them; a window that repaints on these events adds itself after its model.
//
// ActivityCsv and UsageCsv write what the two diagrams hold as comma-separated values for a
// spreadsheet or a slide (see their comments at the end of this file).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pipe/PipeHistory.h"

namespace dravik {

class TDisassembler;
class TMemoryInterface;

// A colour as red, green and blue.
struct TRgb {
    std::uint8_t Red = 0, Green = 0, Blue = 0;
    friend constexpr bool operator==(const TRgb&, const TRgb&) = default;
};

// The diagrams' colour numbers.
enum TDiagramColour : int {
    ColourYellow = 0,
    ColourLime = 1,
    ColourAqua = 2,
    ColourRed = 3,
    ColourSilver = 4,
    ColourFuchsia = 5,
};
inline constexpr int DiagramColourCount = 6;
// No colour: an empty cell, drawn white.
inline constexpr int NoColour = -1;
inline constexpr std::array<TRgb, DiagramColourCount> DiagramColours{{
    {255, 255, 0},   // yellow
    {0, 255, 0},     // lime
    {0, 255, 255},   // aqua
    {255, 0, 0},     // red
    {192, 192, 192}, // silver
    {255, 0, 255},   // fuchsia
}};

inline constexpr const char* ActivityCaption = "Pipeline Activity Diagram";
inline constexpr const char* UsageCaption = "Pipeline Usage Diagram";
inline constexpr const char* HideFormCaption = "&Hide Form"; // F4
inline constexpr std::array<const char*, 1 + PipeStageCount> ActivityColumnTitles{"Time", "IF",  "ID",
                                                                                  "EX",   "MEM", "WB"};
inline constexpr const char* UsageInstructionTitle = "Instruction";
inline constexpr const char* UsageRowErrorText = "Failure: usage diagram: row out of range";

// Word entries of the per-address tables: one per word of a 32768-byte code memory.
inline constexpr int CodeWords = 8192;
// Grid rows below the title row.
inline constexpr int DiagramRows = TPipeHistory::Size;

// What both diagrams show of an instruction: the disassembly of the word at its address.
class TDiagramBase : public TPipeHistoryListener {
public:
    TDiagramBase(const TPipeHistory& history, const TMemoryInterface& code, const TDisassembler& disassembler)
        : history_(history), code_(code), disassembler_(disassembler) {}

    // The history index of the next record to show.
    int NextIndex() const { return nextIndex_; }
    const TPipeHistory& History() const { return history_; }

    void HistoryCleared(const TPipeHistory&) override { Clear(); }
    void HistoryUpdated(const TPipeHistory&) override { BringUpToDate(); }

    virtual void Clear() = 0;
    virtual void BringUpToDate() = 0;

protected:
    // The disassembly (hexadecimal, no labels created) of the instruction memory word at the code
    // address.
    std::string Disassembly(std::uint32_t codeAddress) const;

    const TPipeHistory& history_;
    const TMemoryInterface& code_;
    const TDisassembler& disassembler_;
    int nextIndex_ = 0;
};

// One stage cell of the activity diagram.
struct TActivityCell {
    std::string Text;      // the disassembly of the instruction; empty for an empty cell
    int Colour = NoColour; // a colour number, NoColour for an empty (white) cell
    bool Stalled = false;  // drawn with a grey diagonal cross-hatch
    bool Empty() const { return Colour == NoColour; }
};

struct TActivityRow {
    std::int32_t Time = 0;
    std::array<TActivityCell, PipeStageCount> Cells; // indexed by TPipeStage
    std::string TimeText() const { return std::to_string(Time); }
};

class TActivityDiagram final : public TDiagramBase {
public:
    TActivityDiagram(const TPipeHistory& history, const TMemoryInterface& code,
                     const TDisassembler& disassembler);

    // Empties the diagram: no rows, no colour entries, the next colour handed out is 0, the next index
    // the history's first index.
    void Clear() override;
    // Adds the rows of the records from the next index up to the history's next index.
    void BringUpToDate() override;

    int RowCount() const { return rowCount_; }
    // Row 0 to RowCount() - 1.
    const TActivityRow& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    // The row added last, which the window scrolls into view; -1 when there is none.
    int ScrollRow() const { return rowCount_ - 1; }

    // The colour entry of the word holding a code address: its colour number (NoColour when it has
    // none) and whether its latest record was stalled.
    int EntryColour(std::uint32_t codeAddress) const { return entries_[EntryIndex(codeAddress)].Colour; }
    bool EntryStalled(std::uint32_t codeAddress) const { return entries_[EntryIndex(codeAddress)].Stalled; }

private:
    struct TEntry {
        std::int8_t Colour = NoColour;
        bool Stalled = false;
    };
    static std::size_t EntryIndex(std::uint32_t codeAddress) { return (codeAddress & CodeAddressMask) >> 2; }
    void AddRow(int index);

    std::array<TActivityRow, DiagramRows> rows_;
    int rowCount_ = 0;
    std::array<TEntry, CodeWords> entries_{};
    int nextColour_ = 0;
};

// One box of a usage time line.
struct TUsageBox {
    int Stage = StageIF;    // TPipeStage
    const char* Label = ""; // "IF", "ID", "EX", "M", "W"
    int Colour = ColourYellow;
    bool Stalled = false; // drawn with a grey diagonal cross-hatch
    int X = 0;            // the box's left edge, in pixels from the cell's left edge
};

// One cycle of an instruction's path through the pipeline.
struct TUsageStep {
    std::int32_t Time = 0;
    int Stage = StageIF; // TPipeStage
    bool Stalled = false;
};

struct TUsageRow {
    std::int32_t StartTime = 0; // the cycle in which the instruction was fetched
    std::uint32_t Address = 0;  // its code address
    std::string Text;           // "0010: " and the disassembly
};

class TUsageDiagram final : public TDiagramBase {
public:
    static constexpr int CycleWidth = 23; // pixels per cycle; thin lines every CycleWidth pixels
    static constexpr int BoxWidth = 22;
    static constexpr int MaxRows = DiagramRows - 1;
    static constexpr int InstructionColumnWidth = 164;
    static constexpr std::array<const char*, PipeStageCount> StageLabels{"IF", "ID", "EX", "M", "W"};
    static constexpr std::array<int, PipeStageCount> StageColours{ColourYellow, ColourLime, ColourAqua,
                                                                  ColourSilver, ColourRed};

    TUsageDiagram(const TPipeHistory& history, const TMemoryInterface& code,
                  const TDisassembler& disassembler);

    // Empties the diagram: no rows, no address entries, the next index the history's first index.
    void Clear() override;
    // Adds a row for every fetch among the records from the next index up to the history's next
    // index, except a fetch repeated because IF was stalled; then the last row becomes the first
    // visible row and the origin time is recomputed. Raises UsageRowErrorText (EDravikError) when a
    // row beyond MaxRows would be needed; the update stops there.
    void BringUpToDate() override;

    int RowCount() const { return rowCount_; }
    // Row 0 to RowCount() - 1; any other row raises UsageRowErrorText (EDravikError).
    const TUsageRow& Row(int row) const;
    // The row the window scrolls into view after an update: the last row, -1 when there is none.
    int ScrollRow() const { return rowCount_ - 1; }
    // The latest row of the word holding a code address (-1 when none) and its stalled-in-IF mark.
    int EntryRow(std::uint32_t codeAddress) const { return entries_[EntryIndex(codeAddress)].Row; }
    bool EntryStalled(std::uint32_t codeAddress) const { return entries_[EntryIndex(codeAddress)].Stalled; }

    // The window tells which row is the first visible one (after scrolling or resizing); the origin
    // time follows.
    void SetFirstVisibleRow(int row);
    int FirstVisibleRow() const { return firstVisible_; }
    // The start time of the first visible row, or the last recorded time when that row has none.
    std::int32_t OriginTime() const { return originTime_; }
    // The title of the time-line column: "Time: " and the origin time.
    std::string TimeLineTitle() const { return "Time: " + std::to_string(originTime_); }

    // The boxes of a row's time line in a cell of the given width in pixels, left to right: one per
    // cycle from the fetch on, as long as the history has a record of the instruction in the stage
    // reached; a stalled cycle repeats its stage.
    std::vector<TUsageBox> TimeLine(int row, int width) const;
    // The cycles of a row's instruction from its fetch on, whatever the width: as long as the history
    // has a record of the instruction in the stage reached; a stalled cycle repeats its stage.
    std::vector<TUsageStep> Path(int row) const;

private:
    struct TEntry {
        std::int16_t Row = -1;
        bool Stalled = false;
    };
    static std::size_t EntryIndex(std::uint32_t codeAddress) { return (codeAddress & CodeAddressMask) >> 2; }
    void AddFetch(int index);
    void UpdateOrigin();

    std::array<TUsageRow, MaxRows> rows_;
    int rowCount_ = 0;
    std::array<TEntry, CodeWords> entries_{};
    int firstVisible_ = 0;
    std::int32_t originTime_ = -1;
};

// The diagrams as comma-separated values (RFC 4180). Every line, the last one included, ends in CR LF,
// as every text file of the system does. A field holding a comma, a double quote, CR or LF is written
// in double quotes, each double quote in it doubled; other fields are written as they are. A stalled
// stage's cell holds its text followed by " (stalled)"; an empty stage gives an empty field.
//
// The activity diagram: the title row "Time,IF,ID,EX,MEM,WB", then one line per row of the diagram,
// oldest first: the time in decimal and the five stage texts (the disassembly of the instruction).
std::string ActivityCsv(const TActivityDiagram& diagram);
// The usage diagram: the title row "Instruction" followed by every cycle the history holds, in
// decimal and ascending; then one line per row of the diagram, oldest first: the row's text (address
// and disassembly) and, per cycle, the stage the instruction was in ("IF", "ID", "EX", "MEM", "WB"),
// empty before its fetch and after it left the pipeline.
std::string UsageCsv(const TUsageDiagram& diagram);

} // namespace dravik
