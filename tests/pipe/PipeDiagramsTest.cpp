/*
 * Checks how cycle-by-cycle pipeline records turn into an activity diagram, a usage diagram and
 * their comma-separated forms. Cycles are written as short text lines, turned into stage records
 * and put into a history. Bringing that history up to date makes the registered diagrams add rows,
 * disassembling words from a small code memory, and the tests compare text, colours, stall marks
 * and start times. The first line must go through Restart before later cycles are recorded. The
 * last test runs a real program on the pipelined simulator instead of hand-written cycles.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "engine/IsaHooks.h"
#include "engine/Memory.h"
#include "engine/Simulator.h"
#include "engine/TrackBuffer.h"
#include "isa/Program.h"
#include "pipe/PSimulator.h"
#include "pipe/PipeCode.h"
#include "pipe/PipeDiagrams.h"
#include "pipe/PipeProject.h"

namespace dravik {
namespace {

// Disassembles every word as "w<word>@<address>", both in hexadecimal.
class TStubDisassembler final : public TDisassembler {
public:
    std::string DisassembleWord(std::int32_t word, std::int32_t address) const override {
        // The longest text is "w", eight digits, "@", eight digits and the terminator, 19
        // characters, so 32 are enough. The casts to unsigned print a word with its top bit set,
        // such as 0xA0000000, as eight plain digits.
        char text[32];
        std::snprintf(text, sizeof text, "w%X@%X", static_cast<unsigned>(word),
                      static_cast<unsigned>(address));
        return text;
    }
};

// Ignores the status code and answers false, which lets a memory be built without a user
// interface.
class TNoReporter final : public TStatusReporter {
public:
    bool ReportStatus(std::uint8_t) override { return false; }
};

// A code memory of bytes on its own simulation context, for the diagrams to disassemble.
struct TCodeMemory {
    // Members are initialised in this order, and each later one is built from those above it:
    // context takes track, and code takes context and reporter. Reordering them would hand over
    // objects that are not constructed yet.
    TTrackBuffer track;
    TSimContext context{track};
    TNoReporter reporter;
    TMemoryInterface code{context, reporter, TMemoryInterface::InstructionMemory, TMemoryInterface::Bytes};
};

// One cycle written as its five stages IF ID EX MEM WB: a hexadecimal address, "*" after it when the
// stage is stalled, "." for an empty stage.
TStageRecords Cycle(const std::string& line) {
    // Needs five tokens separated by blanks. A read past the end leaves the previous token in
    // place, so a short line would silently repeat its last stage.
    TStageRecords records{};
    std::istringstream in(line);
    std::string token;
    for (TPipeRecord& record : records) {
        in >> token;
        if (token == ".") {
            record = RecordEmptyBit;
            continue;
        }
        // The star can stay in the token because stoul stops at the first character that is not a
        // hexadecimal digit: "10*" gives address 0x10 and stalled true.
        const bool stalled = token.back() == '*';
        record = MakeRecord(static_cast<TValue>(std::stoul(token, nullptr, 16)), stalled, false);
    }
    return records;
}

// A load held in WB for two cycles by a slow data memory; everything behind it waits.
const std::vector<std::string> SlowLoad{
    "0 . . . .",       "4 0 . . .",       "8 4 0 . .",  "C 8 4 0 .",
    "10* C* 8* 4* 0*", "10* C* 8* 4* 0*", "10 C 8 4 0", "14 10 C 8 4",
};

class PipeDiagramsTest : public ::testing::Test {
protected:
    // Word i lies at address 4i and holds 0xA0000000 + 4i, so a disassembled word reveals where it
    // was read: address 0x190 is word 100 and shows as "wA0000190@190".
    PipeDiagramsTest() {
        for (int i = 0; i < TMemoryInterface::Words; ++i)
            code.SetWord(i, static_cast<TValue>(0xA0000000u + 4u * i));
        history.AddListener(&activity);
        history.AddListener(&usage);
    }

    // Restarts the history at the cycle with the first line, records one cycle per further line and
    // brings the diagrams up to date.
    void Feed(std::int32_t start, const std::vector<std::string>& lines) {
        // Restart consumes the first line, so lines must not be empty. Line i then becomes cycle
        // start + i; a loop from 0 would record the first cycle twice.
        history.Restart(start, Cycle(lines.front()));
        for (std::size_t i = 1; i < lines.size(); ++i)
            history.Record(start + static_cast<std::int32_t>(i), Cycle(lines[i]));
        history.BringUpToDate();
    }

    // The time line of a usage row as its labels, "*" after a stalled box.
    std::string Boxes(int row, int width = 1000) const {
        // Joins the box labels with single blanks. The default width of 1000 leaves room for about
        // 43 cycles of 23 units to the right of the origin, so the short runs here are not cut off
        // at the edge.
        std::string text;
        for (const TUsageBox& box : usage.TimeLine(row, width))
            text += (text.empty() ? "" : " ") + std::string(box.Label) + (box.Stalled ? "*" : "");
        return text;
    }

    // The order of these members matters: code is bound to memory, and both diagrams take history,
    // code and disassembler in their constructors. Destruction runs backwards, so the diagrams go
    // before the history and the memory they were given.
    TCodeMemory memory;
    TMemoryInterface& code = memory.code;
    TStubDisassembler disassembler;
    TPipeHistory history;
    TActivityDiagram activity{history, code, disassembler};
    TUsageDiagram usage{history, code, disassembler};
};

TEST_F(PipeDiagramsTest, RestartShowsTheFirstFetch) {
    Feed(0, {"0 . . . ."});
    // A restart alone yields a complete row at the start time, with the four later stages empty
    // and one usage row for the instruction in IF.
    ASSERT_EQ(activity.RowCount(), 1);
    const TActivityRow& row = activity.Row(0);
    EXPECT_EQ(row.TimeText(), "0");
    EXPECT_EQ(row.Cells[StageIF].Text, "wA0000000@0");
    EXPECT_EQ(row.Cells[StageIF].Colour, ColourYellow);
    EXPECT_FALSE(row.Cells[StageIF].Stalled);
    for (int stage = StageID; stage <= StageWB; ++stage) {
        EXPECT_TRUE(row.Cells[static_cast<std::size_t>(stage)].Empty());
        EXPECT_EQ(row.Cells[static_cast<std::size_t>(stage)].Text, "");
    }
    EXPECT_EQ(activity.ScrollRow(), 0);
    ASSERT_EQ(usage.RowCount(), 1);
    EXPECT_EQ(usage.Row(0).Text, "0000: wA0000000@0");
    EXPECT_EQ(usage.TimeLineTitle(), "Time: 0");
}

TEST_F(PipeDiagramsTest, FillingTheHistoryRebuildsFromCycle100) {
    // A straight run: cycle c fetches address 4c; in cycle 100, WB holds 0x180 and IF 0x190.
    std::vector<std::string> lines;
    for (int c = 0; c <= 1100; ++c) {
        std::string line;
        for (int stage = 0; stage < PipeStageCount; ++stage) {
            // Stage s of cycle c holds the instruction fetched s cycles earlier, at address 4(c -
            // s). In cycle 2 this gives " 8 4 0 . ."; the negative differences are replaced by
            // dots.
            char token[16];
            std::snprintf(token, sizeof token, " %X", 4 * (c - stage));
            line += c - stage >= 0 ? token : " .";
        }
        lines.push_back(line);
    }
    Feed(0, lines);
    // Cycles 100 to 1100 inclusive make 1001 rows, so row i shows time 100 + i. The last fetch is
    // at 4 * 1100 = 4400, which is 0x1130.
    ASSERT_EQ(activity.RowCount(), 1001);
    EXPECT_EQ(activity.Row(0).Time, 100);
    EXPECT_EQ(activity.Row(1000).Time, 1100);
    EXPECT_EQ(activity.Row(1000).Cells[StageIF].Text, "wA0001130@1130");
    // Colours start again at 0 after the rebuild and are handed out from WB to IF.
    const auto& cells = activity.Row(0).Cells;
    EXPECT_EQ(cells[StageWB].Colour, 0);
    EXPECT_EQ(cells[StageMEM].Colour, 1);
    EXPECT_EQ(cells[StageEX].Colour, 2);
    EXPECT_EQ(cells[StageID].Colour, 3);
    EXPECT_EQ(cells[StageIF].Colour, 4);
    ASSERT_EQ(usage.RowCount(), 1001);
    // The four instructions already past IF in cycle 100 get no usage row, since a row starts with
    // a fetch. The first row is therefore the fetch of 4 * 100 = 0x190.
    EXPECT_EQ(usage.Row(0).StartTime, 100);
    EXPECT_EQ(usage.Row(0).Text, "0190: wA0000190@190");
    EXPECT_EQ(usage.OriginTime(), 1100);
}

TEST_F(PipeDiagramsTest, EveryFetchOfALoopGetsANewColourAndRow) {
    // 0, 4, 8, then a branch back to 0 fetched while the first 0 is in MEM.
    Feed(0, {"0 . . . .", "4 0 . . .", "8 4 0 . .", "0 8 4 0 .", "4 0 8 4 0"});
    // In cycle 3, address 0 is in both IF and MEM, so an address alone does not identify an
    // instruction. Colours follow the fetches: 0, 4 and 8 took 0 to 2, the second 0 takes 3 and
    // the second 4 takes 4.
    const TActivityRow& again = activity.Row(3);
    EXPECT_EQ(again.Cells[StageMEM].Colour, 0); // the first fetch of 0 keeps its colour
    EXPECT_EQ(again.Cells[StageIF].Colour, 3);  // the second one gets the next
    EXPECT_EQ(activity.Row(4).Cells[StageIF].Colour, 4);
    ASSERT_EQ(usage.RowCount(), 5);
    EXPECT_EQ(usage.Row(3).StartTime, 3);
    EXPECT_EQ(usage.Row(3).Text, "0000: wA0000000@0");
    // With rows 0 and 3 both for address 0, the lookup gives the later one.
    EXPECT_EQ(usage.EntryRow(0), 3);
    // Both rows pass through cycle 4, where address 0 is in WB and in ID. Each row follows its own
    // instruction from stage to stage, so row 0 ends in W and row 3 in ID.
    EXPECT_EQ(Boxes(0), "IF ID EX M W");
    EXPECT_EQ(Boxes(3), "IF ID");
}

TEST_F(PipeDiagramsTest, AFetchHeldByAStallKeepsItsColourAndRow) {
    Feed(0, {"0 . . . .", "4 0 . . .", "8* 4* 0* . .", "8* 4* 0* . .", "8 4 0 . .", "C 8 4 0 ."});
    // A stall mark means that the instruction is still in the stage in the next cycle. Address 8
    // is marked in cycles 2 and 3, so cycle 4 shows the same fetch although its own mark is gone.
    // Cycle 5 follows an unmarked IF and counts as a new fetch.
    for (int row = 2; row <= 4; ++row)
        EXPECT_EQ(activity.Row(row).Cells[StageIF].Colour, 2) << row;
    EXPECT_TRUE(activity.Row(3).Cells[StageIF].Stalled);
    EXPECT_FALSE(activity.Row(4).Cells[StageIF].Stalled);
    EXPECT_EQ(activity.Row(5).Cells[StageIF].Colour, 3);
    // Six cycles give four rows, because the two repeated sightings of address 8 add none.
    ASSERT_EQ(usage.RowCount(), 4);
    EXPECT_EQ(usage.Row(2).StartTime, 2);
    EXPECT_EQ(usage.Row(3).Text, "000C: wA000000C@C");
    EXPECT_EQ(Boxes(2), "IF* IF* IF ID");
}

TEST_F(PipeDiagramsTest, ASlowLoadIsHatchedInWb) {
    Feed(0, SlowLoad);
    // The load reaches WB in cycle 4 and is marked there in cycles 4 and 5. Cycle 6 is its last
    // one in WB, without a mark, and only then does everything behind it move on.
    for (int row = 4; row <= 6; ++row) {
        const TActivityCell& wb = activity.Row(row).Cells[StageWB];
        EXPECT_EQ(wb.Colour, 0) << row;
        EXPECT_EQ(wb.Stalled, row < 6) << row;
        EXPECT_EQ(wb.Text, "wA0000000@0");
        EXPECT_EQ(activity.Row(row).Cells[StageMEM].Stalled, row < 6) << row;
        EXPECT_EQ(activity.Row(row).Cells[StageIF].Colour, 4) << row;
    }
    EXPECT_EQ(activity.Row(7).Cells[StageIF].Colour, 5);
    EXPECT_EQ(Boxes(0), "IF ID EX M W* W* W");
    // The wait shows in whatever stage an instruction had reached: the second one is held in MEM
    // during cycles 4 and 5, and the fifth in IF, where it had just been fetched.
    EXPECT_EQ(Boxes(1), "IF ID EX M* M* M W");
    EXPECT_EQ(Boxes(4), "IF* IF* IF ID");
}

TEST_F(PipeDiagramsTest, TimeLineBoxesFromTheOrigin) {
    Feed(0, SlowLoad);
    EXPECT_EQ(usage.FirstVisibleRow(), 5); // the last row after an update
    EXPECT_EQ(usage.TimeLineTitle(), "Time: 7");
    // The first visible row sets the origin to its own start time. Row 1 was fetched in cycle 1,
    // so the origin moves from 7 to 1.
    usage.SetFirstVisibleRow(1);
    EXPECT_EQ(usage.TimeLineTitle(), "Time: 1");
    const std::vector<TUsageBox> boxes = usage.TimeLine(0, 1000);
    ASSERT_EQ(boxes.size(), 7u);
    const int colours[] = {ColourYellow, ColourLime, ColourAqua, ColourSilver,
                           ColourRed,    ColourRed,  ColourRed};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // A box lies at 23 * (time - origin). Row 0 starts at time 0 with origin 1, so its first
        // box is at -23, left of the origin, and is still returned; the box for time 4 is at 69.
        EXPECT_EQ(boxes[i].X, -23 + 23 * static_cast<int>(i)) << i;
        // Here the colour stands for the stage, not for the instruction as in the activity
        // diagram, so all three cycles in WB are red, stalled or not.
        EXPECT_EQ(boxes[i].Colour, colours[i]) << i;
    }
    EXPECT_EQ(boxes[4].Stage, StageWB);
    // A row below the last one has no start time: the origin is the last recorded time.
    usage.SetFirstVisibleRow(usage.RowCount());
    EXPECT_EQ(usage.OriginTime(), 7);
}

TEST_F(PipeDiagramsTest, TimeLineStopsPastTheCellsRightEdge) {
    Feed(0, SlowLoad);
    usage.SetFirstVisibleRow(0);
    struct {
        int Width;
        std::size_t Boxes;
    } const cases[] = {{0, 1}, {22, 1}, {23, 2}, {45, 2}, {46, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(usage.TimeLine(0, c.Width).size(), c.Boxes) << "width " << c.Width;
}

// One usage row to follow: the cycles to feed, the row's index and the labels expected from Boxes.
// Name becomes part of the test name, so it must be unique and use only letters, digits or
// underscores.
struct TTimeLineCase {
    const char* Name;
    std::vector<std::string> Lines;
    int Row;
    const char* Expected;
};

class UsageTimeLineTest : public PipeDiagramsTest, public ::testing::WithParamInterface<TTimeLineCase> {};

TEST_P(UsageTimeLineTest, FollowsTheInstruction) {
    Feed(0, GetParam().Lines);
    EXPECT_EQ(Boxes(GetParam().Row), GetParam().Expected);
}

// The cases cover four ways for a time line to end: the instruction leaves WB, its next stage is
// empty, its next stage holds another address, or no later cycle is recorded. In the squashed
// case, address 4 is in ID in cycle 2 and EX is empty in cycle 3, so the row stops after ID.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageTimeLineTest,
    ::testing::Values(TTimeLineCase{"EndsAfterWb",
                                    {"0 . . . .", "4 0 . . .", "8 4 0 . .", "C 8 4 0 .", "10 C 8 4 0",
                                     "14 10 C 8 4", "18 14 10 C 8"},
                                    0,
                                    "IF ID EX M W"},
                      TTimeLineCase{"SquashedEndsAfterId",
                                    {"0 . . . .", "4 0 . . .", "8 4 0 . .", "20 8 . 0 ."},
                                    1,
                                    "IF ID"},
                      TTimeLineCase{"OtherAddressEnds", {"0 . . . .", "4 8 . . ."}, 0, "IF"},
                      TTimeLineCase{"EndsAtTheLastRecordedTime", {"0 . . . .", "4 0 . . ."}, 1, "IF"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PipeDiagramsTest, RewoundCyclesAreNotShownAgain) {
    // The same address in IF without a stall mark counts as a new fetch each time, so eleven equal
    // lines give eleven usage rows as well.
    std::vector<std::string> lines(11, "0 . . . .");
    Feed(0, lines);
    ASSERT_EQ(activity.RowCount(), 11);
    // Rewind to cycle 5, then three clock cycles, then six.
    for (std::int32_t cycle = 6; cycle <= 8; ++cycle)
        history.Record(cycle, Cycle("40 . . . ."));
    // The diagrams already reach cycle 10, so the re-recorded cycles 6 to 8 add nothing. In the
    // second run only cycle 11 is past that point, giving the twelfth row, while row 5 keeps its
    // text.
    history.BringUpToDate();
    EXPECT_EQ(activity.RowCount(), 11);
    EXPECT_EQ(usage.RowCount(), 11);
    for (std::int32_t cycle = 6; cycle <= 11; ++cycle)
        history.Record(cycle, Cycle("40 . . . ."));
    history.BringUpToDate();
    ASSERT_EQ(activity.RowCount(), 12);
    EXPECT_EQ(activity.Row(11).Time, 11);
    EXPECT_EQ(activity.Row(5).Cells[StageIF].Text, "wA0000000@0");
    EXPECT_EQ(usage.RowCount(), 12);
}

TEST_F(PipeDiagramsTest, DisassemblyReadsTheMemoryWhenTheRowIsAdded) {
    Feed(0, {"8 . . . ."});
    // Word 2 is the one at address 8. Row 0 was added before this change and keeps its old text;
    // row 1 is added after it and disassembles the new value, although it shows the same
    // instruction.
    code.SetWord(2, 0x1234);
    history.Record(1, Cycle("C 8 . . ."));
    history.BringUpToDate();
    EXPECT_EQ(activity.Row(0).Cells[StageIF].Text, "wA0000008@8");
    EXPECT_EQ(activity.Row(1).Cells[StageID].Text, "w1234@8");
}

TEST_F(PipeDiagramsTest, TooManyUsageRowsFail) {
    // A diagram that missed the clear of the trim keeps adding rows past its limit.
    history.RemoveListener(&usage);
    history.Restart(0);
    usage.Clear();
    // Each cycle fetches a new address, 4 * cycle, so each adds a usage row, up to exactly
    // MaxRows. The next two fetches continue the sequence: 4 * 1023 is 0xFFC and 4 * 1024 is
    // 0x1000.
    for (std::int32_t cycle = 0; cycle < 1023; ++cycle)
        history.Record(cycle, {MakeRecord(cycle * 4, false, false), RecordEmptyBit, RecordEmptyBit,
                               RecordEmptyBit, RecordEmptyBit});
    usage.BringUpToDate();
    EXPECT_EQ(usage.RowCount(), TUsageDiagram::MaxRows);
    history.Record(1023, Cycle("FFC . . . ."));
    history.Record(1024, Cycle("1000 . . . ."));
    // Written as try and catch because the message is checked too, which EXPECT_THROW does not do.
    // FAIL makes the test fail if nothing is thrown.
    try {
        usage.BringUpToDate();
        FAIL() << "no error";
    } catch (const EDravikError& error) {
        EXPECT_STREQ(error.what(), "Failure: usage diagram: row out of range");
    }
    // Valid rows run from 0 to MaxRows - 1, so MaxRows itself is the first index to be refused.
    EXPECT_THROW(usage.Row(TUsageDiagram::MaxRows), EDravikError);
}

// ---------------------------------------------------------------------------------------------------
// The diagrams as comma-separated values.

TEST_F(PipeDiagramsTest, CsvMarksStalledStages) {
    code.SetWord(0, 0x2C2C2C2C);
    code.SetWord(1, 0x22);
    Feed(0, {"0 . . . .", "4* 0* . . .", "4 0 . . ."});
    // The stub prints words as hexadecimal digits, so no field here needs quotes. The stall mark
    // is added after the disassembled text, and after the stage name in the usage form.
    EXPECT_EQ(ActivityCsv(activity), "Time,IF,ID,EX,MEM,WB\r\n"
                                     "0,w2C2C2C2C@0,,,,\r\n"
                                     "1,w22@4 (stalled),w2C2C2C2C@0 (stalled),,,\r\n"
                                     "2,w22@4,w2C2C2C2C@0,,,\r\n");
    // There is one column per recorded cycle. The instruction at address 4 is fetched in cycle 1,
    // so its column for cycle 0 stays empty.
    EXPECT_EQ(UsageCsv(usage), "Instruction,0,1,2\r\n"
                               "0000: w2C2C2C2C@0,IF,ID (stalled),ID\r\n"
                               "0004: w22@4,,IF (stalled),IF\r\n");
}

// Gives texts that would break a plain comma-separated line: quotes and a line break for word 1, a
// comma for the others.
class TQuotingDisassembler final : public TDisassembler {
public:
    std::string DisassembleWord(std::int32_t word, std::int32_t) const override {
        return word == 1 ? "say \"hi\"\r\nnow" : "a,b";
    }
};

TEST(PipeDiagramsCsv, QuotesEveryFieldThatNeedsIt) {
    TCodeMemory memory;
    // Word 1 is at address 4, which is in IF below. Address 0 in ID has to hold something other
    // than 1 to get the text with the comma.
    memory.code.SetWord(1, 1);
    TQuotingDisassembler disassembler;
    TPipeHistory history;
    TActivityDiagram activity{history, memory.code, disassembler};
    history.AddListener(&activity);
    history.Restart(0, Cycle("4 0 . . ."));
    // Quotes inside a field are doubled and its line break is kept between the outer quotes. Empty
    // stages stay bare, without quotes.
    EXPECT_EQ(ActivityCsv(activity), "Time,IF,ID,EX,MEM,WB\r\n"
                                     "0,\"say \"\"hi\"\"\r\nnow\",\"a,b\",,,\r\n");
    history.RemoveListener(&activity);
}

TEST(PipeDiagramsCsv, EmptyUsageDiagramHasOnlyItsTitle) {
    TCodeMemory memory;
    TStubDisassembler disassembler;
    TPipeHistory history;
    TUsageDiagram usage{history, memory.code, disassembler};
    // The history was never started, so the title line has no time columns and no rows follow.
    EXPECT_EQ(UsageCsv(usage), "Instruction\r\n");
}

// The bundled example sum.ppr, opened as the pipelined window opens it, with the diagrams enabled
// and 12 single clock cycles.
TEST(PipeDiagramsCsv, SumExampleAfterTwelveCycles) {
    const std::string examples = std::string(DRAVIK_SOURCE_DIR) + "/examples";
    TScriptedUserInterface ui;
    TProgram program(ui);
    // The configuration is loaded first because the pipeline code is built from the program's
    // configuration and encoding.
    program.LoadConfiguration(examples + "/Dravik.dcf");
    TPipeCode functionality(program.Configuration(), program.Encoding(), program.FileIO(), ui);
    TPSimulator sim(program, functionality);
    TPipeProject project(sim, functionality);
    project.NewProject();
    project.Open(examples + "/sum.ppr");
    project.ToggleDiagrams();
    ASSERT_TRUE(sim.DiagramsEnabled());
    // The diagrams also show cycle 0, so twelve clock commands give thirteen rows, for times 0 to
    // 12. The empty message list makes sure that loading and running reported nothing.
    for (int cycle = 0; cycle < 12; ++cycle)
        sim.ClockCommand();
    ASSERT_EQ(sim.Cycle(), 12);
    ASSERT_EQ(ui.MessageTexts(), std::vector<std::string>{});

    EXPECT_EQ(ActivityCsv(*sim.ActivityDiagram()),
              "Time,IF,ID,EX,MEM,WB\r\n"
              "0,\"addi R1,R0,0x0204\",,,,\r\n"
              "1,\"lw   R2,0x0200(R0)\",\"addi R1,R0,0x0204\",,,\r\n"
              "2,\"add  R3,R0,R0\",\"lw   R2,0x0200(R0)\",\"addi R1,R0,0x0204\",,\r\n"
              "3,\"lw   R4,0x0000(R1)\",\"add  R3,R0,R0\",\"lw   R2,0x0200(R0)\",\"addi R1,R0,0x0204\",\r\n"
              "4,\"addi R1,R1,0x0004\",\"lw   R4,0x0000(R1)\",\"add  R3,R0,R0\",\"lw   R2,0x0200(R0)\","
              "\"addi R1,R0,0x0204\"\r\n"
              "5,\"addi R2,R2,0xFFFF\",\"addi R1,R1,0x0004\",\"lw   R4,0x0000(R1)\",\"add  R3,R0,R0\","
              "\"lw   R2,0x0200(R0)\"\r\n"
              "6,\"add  R3,R3,R4\",\"addi R2,R2,0xFFFF\",\"addi R1,R1,0x0004\",\"lw   R4,0x0000(R1)\","
              "\"add  R3,R0,R0\"\r\n"
              "7,\"bnez R2,loop\",\"add  R3,R3,R4\",\"addi R2,R2,0xFFFF\",\"addi R1,R1,0x0004\","
              "\"lw   R4,0x0000(R1)\"\r\n"
              "8,\"sw   0x0280(R0),R3\",\"bnez R2,loop\",\"add  R3,R3,R4\",\"addi R2,R2,0xFFFF\","
              "\"addi R1,R1,0x0004\"\r\n"
              "9,nop  ,\"sw   0x0280(R0),R3\",\"bnez R2,loop\",\"add  R3,R3,R4\",\"addi R2,R2,0xFFFF\"\r\n"
              // The branch is taken: the store and the nop behind it are squashed in ID.
              "10,\"lw   R4,0x0000(R1)\",nop  ,,\"bnez R2,loop\",\"add  R3,R3,R4\"\r\n"
              "11,\"addi R1,R1,0x0004\",\"lw   R4,0x0000(R1)\",,,\"bnez R2,loop\"\r\n"
              "12,\"addi R2,R2,0xFFFF\",\"addi R1,R1,0x0004\",\"lw   R4,0x0000(R1)\",,\r\n");
    // Address 000C has two rows, fetched in cycles 3 and 10, because the taken branch fetches it
    // again. The rows for 0020 and 0024 end after ID, and shorter rows are filled with commas up
    // to cycle 12.
    EXPECT_EQ(UsageCsv(*sim.UsageDiagram()), "Instruction,0,1,2,3,4,5,6,7,8,9,10,11,12\r\n"
                                             "\"0000: addi R1,R0,0x0204\",IF,ID,EX,MEM,WB,,,,,,,,\r\n"
                                             "\"0004: lw   R2,0x0200(R0)\",,IF,ID,EX,MEM,WB,,,,,,,\r\n"
                                             "\"0008: add  R3,R0,R0\",,,IF,ID,EX,MEM,WB,,,,,,\r\n"
                                             "\"000C: lw   R4,0x0000(R1)\",,,,IF,ID,EX,MEM,WB,,,,,\r\n"
                                             "\"0010: addi R1,R1,0x0004\",,,,,IF,ID,EX,MEM,WB,,,,\r\n"
                                             "\"0014: addi R2,R2,0xFFFF\",,,,,,IF,ID,EX,MEM,WB,,,\r\n"
                                             "\"0018: add  R3,R3,R4\",,,,,,,IF,ID,EX,MEM,WB,,\r\n"
                                             "\"001C: bnez R2,loop\",,,,,,,,IF,ID,EX,MEM,WB,\r\n"
                                             "\"0020: sw   0x0280(R0),R3\",,,,,,,,,IF,ID,,,\r\n"
                                             "0024: nop  ,,,,,,,,,,IF,ID,,\r\n"
                                             "\"000C: lw   R4,0x0000(R1)\",,,,,,,,,,,IF,ID,EX\r\n"
                                             "\"0010: addi R1,R1,0x0004\",,,,,,,,,,,,IF,ID\r\n"
                                             "\"0014: addi R2,R2,0xFFFF\",,,,,,,,,,,,,IF\r\n");
}

} // namespace
} // namespace dravik
