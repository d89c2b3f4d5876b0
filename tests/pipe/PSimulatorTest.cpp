/*
 * Runs short assembly programs on a simulated five-stage pipeline and checks where instructions
 * are in each cycle, when they leave WB and what they write. The usual path is to build a
 * TPipeRig, set options on its Sim, load a program, clock it and compare latches, registers or
 * TRetired entries, which pair an instruction's address with the cycle it leaves WB. Tables of
 * cases drive the hazard and branch tests; others cover rewinding, breakpoints, views, diagrams
 * and the cycle limit. Expected cycles build on one fact: without delays, an instruction fetched
 * in cycle n is in WB in cycle n + 4.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PipeFixture.h"
#include "common/Errors.h"
#include "engine/EngineTestSupport.h"
#include "engine/View.h"

using namespace dravik;
using dravik::test::TPipeRig;
using dravik::test::TRetired;

namespace {

TEST(PSimulatorTest, FillsThePipelineInFiveCycles) {
    TPipeRig rig;
    rig.Load({"addi r1,r0,11", "addi r2,r0,22", "addi r3,r0,33"});
    const TValue first = rig.Sim->InstructionMemory().Word(0);
    const TValue before = rig.Reg(1);
    // The register must not hold 11 beforehand, or the check after the fifth clock would pass
    // without any write.
    ASSERT_NE(before, 11);

    rig.Clock();
    EXPECT_EQ(rig.D().IR.Word(), first);
    EXPECT_EQ(rig.D().IR.Address(), 0);
    EXPECT_EQ(rig.D().PC.Value(), 4); // fetch address of the ID instruction + 4
    rig.Clock();
    EXPECT_EQ(rig.D().IR1.Word(), first);
    EXPECT_EQ(rig.D().IR.Address(), 4);
    rig.Clock();
    EXPECT_EQ(rig.D().IR2.Word(), first);
    rig.Clock();
    EXPECT_EQ(rig.D().IR3.Word(), first);
    EXPECT_EQ(rig.D().IR3.Address(), 0);
    // The instruction is in WB now, but the register file changes at the end of that cycle, so the
    // old value is still read.
    EXPECT_EQ(rig.Reg(1), before);
    rig.Clock();
    EXPECT_EQ(rig.Reg(1), 11);
    rig.Clock(2);
    EXPECT_EQ(rig.Reg(2), 22);
    EXPECT_EQ(rig.Reg(3), 33);
}

// Each program's last instruction writes the register; the bubbles are the cycles it leaves WB later
// than it would in a pipeline without hazards (cycle 4 + its index).
struct THazardCase {
    const char* Name;
    std::vector<std::string> Lines;
    bool Forwarding;
    // Cycles one data memory access takes. A forwarded load-use pair costs as many bubbles, as the
    // cases with 1, 2 and 3 show.
    int AccessTime;
    int Bubbles;
    int Register;
    TValue Value;
};

class HazardTest : public ::testing::TestWithParam<THazardCase> {};

TEST_P(HazardTest, CostsItsBubblesAndDeliversTheValue) {
    const THazardCase& c = GetParam();
    TPipeRig rig;
    rig.Sim->SetForwarding(c.Forwarding);
    rig.Sim->SetMemoryAccessTime(c.AccessTime);
    // The load-use cases read this word, so 7 + 7 gives their 14. It is set before Load, which
    // therefore has to leave data memory alone.
    rig.Sim->DataMemory().SetWord(0, 7);
    rig.Load(c.Lines);

    const auto last = static_cast<std::int32_t>(c.Lines.size()) - 1;
    // The two extra cycles let a slightly late instruction still be found and reported with its
    // real cycle, and they give the result time to reach the register, which shows it one cycle
    // after WB.
    const std::vector<TRetired> retired = rig.RetiredUntil(4 + last + c.Bubbles + 2);
    const auto it = std::find_if(retired.begin(), retired.end(),
                                 [&](const TRetired& r) { return r.Address == 4 * last; });
    ASSERT_NE(it, retired.end());
    EXPECT_EQ(it->Cycle, 4 + last + c.Bubbles);
    EXPECT_EQ(rig.Reg(c.Register), c.Value);
    EXPECT_EQ(rig.Reg(0), 0);
}

// Without forwarding, a directly following reader waits two cycles, and an instruction in between
// saves one of them. With two in between, the reader is in ID and the writer in WB, both in cycle
// 4, and the value is read as it is written, so nothing is lost. RegisterZeroReadLater has its
// reader in ID one cycle later, when the result for r0 is gone and 0 is read.
const THazardCase HazardCases[] = {
    {"AluUseForwarded", {"addi r1,r0,5", "add r2,r1,r1"}, true, 1, 0, 2, 10},
    {"AluUseWithoutForwarding", {"addi r1,r0,5", "add r2,r1,r1"}, false, 1, 2, 2, 10},
    {"OneBetweenForwarded", {"addi r1,r0,5", "addi r3,r0,1", "add r2,r1,r1"}, true, 1, 0, 2, 10},
    {"OneBetweenWithoutForwarding", {"addi r1,r0,5", "addi r3,r0,1", "add r2,r1,r1"}, false, 1, 1, 2, 10},
    {"TwoBetweenForwarded", {"addi r1,r0,5", "nop", "nop", "add r2,r1,r1"}, true, 1, 0, 2, 10},
    {"TwoBetweenWrittenThrough", {"addi r1,r0,5", "nop", "nop", "add r2,r1,r1"}, false, 1, 0, 2, 10},
    {"StoreDataForwarded", {"addi r1,r0,9", "sw r1,0(r0)", "lw r2,0(r0)"}, true, 1, 0, 2, 9},
    {"LoadUseForwarded", {"lw r1,0(r0)", "add r2,r1,r1"}, true, 1, 1, 2, 14},
    {"LoadUseWithoutForwarding", {"lw r1,0(r0)", "add r2,r1,r1"}, false, 1, 2, 2, 14},
    {"LoadUseAccessTime2", {"lw r1,0(r0)", "add r2,r1,r1"}, true, 2, 2, 2, 14},
    {"LoadUseAccessTime3", {"lw r1,0(r0)", "add r2,r1,r1"}, true, 3, 3, 2, 14},
    // Register 0 is never written, but its writer's result is forwarded and written through.
    {"RegisterZeroForwarded", {"addi r0,r0,5", "add r1,r0,r0"}, true, 1, 0, 1, 10},
    {"RegisterZeroWrittenThrough", {"addi r0,r0,5", "nop", "nop", "add r1,r0,r0"}, false, 1, 0, 1, 10},
    {"RegisterZeroReadLater", {"addi r0,r0,5", "nop", "nop", "nop", "add r1,r0,r0"}, false, 1, 0, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Pipeline, HazardTest, ::testing::ValuesIn(HazardCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PSimulatorTest, LoadBehindStoreWaitsInMemForTheSlowMemory) {
    TPipeRig rig;
    rig.Sim->SetMemoryAccessTime(3);
    rig.Load({"addi r1,r0,9", "sw r1,8(r0)", "lw r2,8(r0)"});
    std::vector<TValue> memStall, stored, loaded;
    std::vector<TRetired> retired;
    while (rig.Sim->Cycle() < 11) {
        const auto step = rig.RetiredUntil(rig.Sim->Cycle() + 1);
        retired.insert(retired.end(), step.begin(), step.end());
        // A 0 means that the instruction in MEM is held; 1 lets it go on.
        memStall.push_back(rig.D().MemStall.Value());
        stored.push_back(rig.Sim->DataMemory().Word(2) == 9);
        loaded.push_back(rig.Reg(2) == 9);
    }
    // Cycles 1 to 11. The store is in MEM in cycle 4 and written at the end of cycle 6; the load waits
    // in MEM in cycles 5 and 6, starts in cycle 7, waits in WB in cycles 8 and 9 (the nop behind it
    // in MEM too) and writes at the end of cycle 10.
    EXPECT_EQ(memStall, (std::vector<TValue>{1, 1, 1, 1, 0, 0, 1, 0, 0, 1, 1}));
    EXPECT_EQ(stored, (std::vector<TValue>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(loaded, (std::vector<TValue>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    // The store leaves WB in cycle 5, before its memory write has finished, so retirement does not
    // mark the end of the access. The load would leave in cycle 6 with a fast memory and leaves in
    // cycle 10 here: two cycles waiting for the store and two more for its own access.
    EXPECT_EQ(retired, (std::vector<TRetired>{{0, 4}, {4, 5}, {8, 10}, {12, 11}}));
}

// A branch at 0 to 16; 4, 8 and 12 write registers 1 to 3.
struct TBranchCase {
    const char* Name;
    const char* Branch;
    int DelaySlots;
    // In order of retirement. A squashed instruction has no entry, so its absence is checked as
    // well.
    std::vector<TRetired> Retired;
};

class BranchTest : public ::testing::TestWithParam<TBranchCase> {};

// A taken branch redirects the fetch to 16 in cycle 3, whatever the number of delay slots, so the
// target is in WB in cycle 7. The instructions at 4 and 8 have been fetched by then, in cycles 1
// and 2. The delay slots decide how many of these two complete; 12 is skipped.
TEST_P(BranchTest, SquashesWhatTheDelaySlotsDoNotCover) {
    const TBranchCase& c = GetParam();
    TPipeRig rig;
    rig.Sim->SetDelaySlots(c.DelaySlots);
    rig.Load({c.Branch, "addi r1,r0,1", "addi r2,r0,2", "addi r3,r0,3", "addi r4,r0,4"});
    EXPECT_EQ(rig.RetiredUntil(c.Retired.back().Cycle), c.Retired);
}

const TBranchCase BranchCases[] = {
    {"TakenNoDelaySlot", "beqz r0,16", 0, {{0, 4}, {16, 7}}},
    {"TakenSingleDelaySlot", "beqz r0,16", 1, {{0, 4}, {4, 5}, {16, 7}}},
    {"TakenDoubleDelaySlot", "beqz r0,16", 2, {{0, 4}, {4, 5}, {8, 6}, {16, 7}}},
    {"JumpNoDelaySlot", "j 16", 0, {{0, 4}, {16, 7}}},
    {"NotTaken", "bnez r0,16", 0, {{0, 4}, {4, 5}, {8, 6}, {12, 7}, {16, 8}}},
};

INSTANTIATE_TEST_SUITE_P(Pipeline, BranchTest, ::testing::ValuesIn(BranchCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A load held in WB by the slow memory, a squashed instruction as a bubble in MEM behind it and an
// independent instruction in EX.
TEST(PSimulatorTest, StallOptionDecidesWhetherEXMovesIntoAnEmptyMem) {
    const std::vector<std::string> lines{"j 12", "lw r1,0(r0)", "addi r5,r0,5", "addi r2,r0,2"};
    for (const bool onlyWhenNecessary : {true, false}) {
        SCOPED_TRACE(onlyWhenNecessary);
        TPipeRig rig(onlyWhenNecessary);
        rig.Sim->SetDelaySlots(1);
        rig.Sim->SetMemoryAccessTime(3);
        rig.Load(lines);
        // The load occupies WB in cycles 5 to 7, and the instruction at 12 is in EX in cycle 5.
        // With the option it moves into MEM in cycle 6 and to WB in cycle 8. Without it, it stays
        // in EX until the load has gone, then takes MEM in cycle 8 and WB in cycle 9.
        const std::int32_t independent = onlyWhenNecessary ? 8 : 9;
        EXPECT_EQ(rig.RetiredUntil(independent), (std::vector<TRetired>{{0, 4}, {4, 7}, {12, independent}}));
    }
}

TEST(PSimulatorTest, HeldFrontKeepsFetchingTheSameAddress) {
    TPipeRig rig;
    rig.Sim->SetForwarding(false);
    rig.Load({"addi r1,r0,5", "add r2,r1,r1", "nop", "nop"});
    rig.Clock(3); // the add is held in EX
    // EXStall is active low: 0 holds EX. The assertion makes sure that the comparison below starts
    // inside the stall, which lasts through cycles 3 and 4.
    ASSERT_EQ(rig.D().EXStall.Value(), 0);
    const TValue fetch = rig.D().PCMux.Value(), pc = rig.D().PC.Value(), ir = rig.D().IR.Word();
    rig.Clock();
    EXPECT_EQ(rig.D().PCMux.Value(), fetch);
    EXPECT_EQ(rig.D().PC.Value(), pc);
    EXPECT_EQ(rig.D().IR.Word(), ir);
    EXPECT_EQ(rig.D().ExAddress.Value(), 4);
}

// No clock lies between the change and the checks, so the setter has to recompute the signals of
// the cycle already reached.
TEST(PSimulatorTest, SettingChangeTakesEffectInTheCurrentCycle) {
    TPipeRig rig;
    rig.Sim->SetForwarding(false);
    rig.Load({"addi r1,r0,5", "add r2,r1,r1"});
    rig.Clock(3);
    ASSERT_EQ(rig.D().EXStall.Value(), 0);
    rig.Sim->SetForwarding(true);
    EXPECT_EQ(rig.D().EXStall.Value(), 1);
    EXPECT_EQ(rig.D().S1Mux.Value(), 5); // RES1 forwarded
    rig.Sim->SetDelaySlots(7);
    EXPECT_EQ(rig.Sim->DelaySlots(), 2);
    rig.Sim->SetDelaySlots(-1);
    EXPECT_EQ(rig.Sim->DelaySlots(), 0);
}

TEST(PSimulatorTest, StatusTextsFollowTheInstructionDownThePipeline) {
    TPipeRig rig;
    rig.Load({"add r3,r1,r2", "lw r4,-8(r1)"});
    const std::string add = "RRA[1]+RRB[2]+ALU[ADD,A,B]+RW[3]";
    const std::string lw = "RRA[1]+Ext[32]+ALU[ADD,A,IR]+Mem[RW]+RW[4]";
    EXPECT_EQ(rig.D().Decoder.ValueText(), "NULL"); // cycle 0, whatever IR holds
    EXPECT_EQ(rig.D().ST1.ValueText(), "NULL");
    rig.Clock();
    EXPECT_EQ(rig.D().Decoder.ValueText(), add);
    rig.Clock();
    EXPECT_EQ(rig.D().ST1.ValueText(), add);
    EXPECT_EQ(rig.D().Decoder.ValueText(), lw);
    rig.Clock();
    EXPECT_EQ(rig.D().ST2.ValueText(), add);
    EXPECT_EQ(rig.D().ST1.ValueText(), lw);
    rig.Clock();
    EXPECT_EQ(rig.D().ST3.ValueText(), add);
}

// Saves the state of each cycle on the way forward and compares it on the way back. With access
// time 3, some of these cycles fall into an unfinished memory access, which has to be undone too.
TEST(PSimulatorTest, RewindRestoresEveryCycle) {
    TPipeRig rig;
    rig.Sim->SetMemoryAccessTime(3);
    rig.Load({"addi r1,r0,3", "sw r1,0(r0)", "lw r2,0(r0)", "addi r1,r1,-1", "bnez r1,12", "add r3,r2,r1"});
    std::vector<std::vector<TValue>> states{rig.State()};
    for (int cycle = 1; cycle <= 30; ++cycle) {
        rig.Clock();
        states.push_back(rig.State());
    }
    // Rules out a run that changes nothing, for which the comparisons below would hold without any
    // undoing.
    ASSERT_NE(states[30], states[0]);
    rig.Sim->Rewind(10);
    EXPECT_EQ(rig.Sim->Cycle(), 20);
    EXPECT_EQ(rig.State(), states[20]);
    for (int cycle = 19; cycle >= 0; --cycle) {
        rig.Sim->Rewind(1);
        ASSERT_EQ(rig.State(), states[static_cast<std::size_t>(cycle)]) << cycle;
    }
    EXPECT_THROW(rig.Sim->Rewind(1), EDravikError);
    rig.Sim->Run(30); // the same cycles again
    EXPECT_EQ(rig.State(), states[30]);
    EXPECT_EQ(rig.Reg(3), 3); // the loop ran to its end: r3 = 3 + 0
    EXPECT_TRUE(rig.UI.Messages.empty());
}

// The slot number is also the index of the register selected at first, so slot 0 starts on PC,
// which the second half relies on.
TEST(PSimulatorTest, BreakpointSlotsOfferTheFourteenRegisters) {
    TPipeRig rig;
    TBreakpoints& breakpoints = rig.Sim->Breakpoints();
    for (int slot = 0; slot < TBreakpoints::OrganisationalSlots; ++slot) {
        std::vector<std::string> names;
        for (const auto& choice : breakpoints.Choices(slot)) {
            names.push_back(choice.Name);
            EXPECT_EQ(choice.Source->Name(), choice.Name);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"PC", "PC1", "COND", "A", "B", "RES1", "RES2", "SMDR",
                                                   "MAR", "LMDR", "IR", "IR1", "IR2", "IR3"}));
        EXPECT_EQ(breakpoints.SelectedChoice(slot), slot);
    }
    // Slot 0 watches PC: PC is 8 once the instruction at 4 is in ID.
    rig.Load({"nop", "nop", "nop", "nop"});
    breakpoints.SetEnabled(0, true);
    breakpoints.SetValueText(0, "8");
    rig.Sim->Run(100);
    EXPECT_EQ(rig.Sim->Cycle(), 2);
    EXPECT_EQ(rig.UI.MessageTexts(), std::vector<std::string>{"Breakpoint condition met"});
}

struct TRecordingView final : TView {
    std::string Text;
    int Texts = 0;
    void SetText(const std::string& text) override {
        Text = text;
        ++Texts;
    }
};

TEST(PSimulatorTest, ViewsShowTheFinalStateOfAMultiCycleRun) {
    // The views are declared before the rig, so they are destroyed after it and the pointers
    // handed over stay valid for the rig's whole life.
    TRecordingView st1, alu, pc;
    TPSimulatorViews views;
    views.ST1 = &st1;
    views.ALULabel = &alu;
    views.PC = &pc;
    TPipeRig rig(true, views);
    rig.Load({"j 0"});
    st1.Texts = 0;
    // One pass of the loop takes 3 cycles, with the jump in EX in cycles 2, 5, 8 and so on; 50 = 3
    // * 16 + 2 is one of them.
    rig.Sim->Run(50);
    EXPECT_EQ(st1.Texts, 1); // nothing while the display is off
    // The loop fetches 0, 4 and 8 and squashes the two nops: the jump is in EX in cycle 50.
    EXPECT_EQ(st1.Text, "Cmp[True]+Ext[32]+ALU[ADD,PC1,IR]");
    EXPECT_EQ(alu.Text, "ADD");
    EXPECT_EQ(pc.Text, rig.D().PC.ValueText());
}

// ----- pipeline diagrams -----

TEST(PSimulatorTest, DiagramsStartWithTheFetchOfCycleZero) {
    TPipeRig rig;
    rig.Load({"addi r1,r0,1"});
    EXPECT_EQ(rig.Sim->PipeHistory(), nullptr);
    rig.Sim->EnableDiagrams(true);
    rig.Sim->ResetCommand();
    const TActivityDiagram& activity = *rig.Sim->ActivityDiagram();
    ASSERT_EQ(activity.RowCount(), 1);
    const TActivityRow& row = activity.Row(0);
    EXPECT_EQ(row.TimeText(), "0");
    EXPECT_EQ(row.Cells[StageIF].Text,
              rig.Program.Assembler().DisassembleWord(rig.Sim->InstructionMemory().Word(0), 0));
    for (int stage : {StageID, StageEX, StageMEM, StageWB})
        EXPECT_TRUE(row.Cells[static_cast<std::size_t>(stage)].Empty()) << stage;
    EXPECT_EQ(rig.Sim->UsageDiagram()->RowCount(), 1);
    rig.Sim->EnableDiagrams(false);
    EXPECT_EQ(rig.Sim->ActivityDiagram(), nullptr);
}

TEST(PSimulatorTest, DiagramsKeepTheLatestThousandCycles) {
    TPipeRig rig;
    rig.Load({"j 0"});
    rig.Sim->EnableDiagrams(true);
    rig.Sim->ResetCommand();
    // After 1100 cycles the rows of cycles 0 to 99 have gone. The 1001 left are the current cycle
    // and the thousand before it, so row i shows cycle 100 + i.
    rig.Sim->Run(1100);
    const TActivityDiagram& activity = *rig.Sim->ActivityDiagram();
    ASSERT_EQ(activity.RowCount(), 1001);
    EXPECT_EQ(activity.Row(0).Time, 100);
    EXPECT_EQ(activity.Row(1000).Time, 1100);
}

TEST(PSimulatorTest, DiagramsGrowOnlyBeyondTheLatestRecordedCycle) {
    TPipeRig rig;
    rig.Load({"j 0"});
    rig.Sim->EnableDiagrams(true);
    rig.Sim->ResetCommand();
    rig.Sim->Run(20);
    const TActivityDiagram& activity = *rig.Sim->ActivityDiagram();
    ASSERT_EQ(activity.RowCount(), 21);
    // Back to 15 and on to 18 repeats recorded cycles and adds no rows. Back to 15 and on to 21
    // passes the latest recorded cycle, 20, by one and adds a single row.
    rig.Sim->Rewind(5);
    rig.Sim->Run(3);
    EXPECT_EQ(activity.RowCount(), 21);
    rig.Sim->Rewind(3);
    rig.Sim->Run(6);
    EXPECT_EQ(activity.RowCount(), 22);
    EXPECT_EQ(activity.Row(21).Time, 21);
}

// The rows of the activity diagram as texts: time, then each stage's text, colour and stall mark.
std::vector<std::string> ActivityRows(TPipeRig& rig) {
    // Flattens the diagram so that two of them can be compared as plain strings. The diagrams have
    // to be enabled first, since the pointer is used without a check.
    std::vector<std::string> rows;
    const TActivityDiagram& diagram = *rig.Sim->ActivityDiagram();
    for (int row = 0; row < diagram.RowCount(); ++row) {
        std::string text = diagram.Row(row).TimeText();
        for (const TActivityCell& cell : diagram.Row(row).Cells)
            text += "|" + cell.Text + "/" + std::to_string(cell.Colour) + (cell.Stalled ? "s" : "");
        rows.push_back(text);
    }
    return rows;
}

TEST(PSimulatorTest, AQuietRunBuildsTheSameDiagramsAsSingleSteps) {
    // A multi-cycle run rebuilds the diagrams once at its end instead of at every trim of the history.
    auto diagrams = [](bool quiet) {
        TPipeRig rig;
        rig.Load({"add R1,R1,R2", "lw R3,0(R0)", "add R4,R3,R3", "j 0"});
        rig.Sim->EnableDiagrams(true);
        rig.Sim->ResetCommand();
        if (quiet)
            rig.Sim->Run(2500);
        else
            for (int i = 0; i < 2500; ++i)
                rig.Sim->Run(1);
        std::vector<std::string> rows = ActivityRows(rig);
        const TUsageDiagram& usage = *rig.Sim->UsageDiagram();
        for (int r = 0; r < usage.RowCount(); ++r)
            rows.push_back(std::to_string(usage.Row(r).StartTime) + " " + usage.Row(r).Text);
        return rows;
    };
    const std::vector<std::string> quiet = diagrams(true);
    // Makes sure that a long history is compared and not two nearly empty lists.
    EXPECT_GT(quiet.size(), 900u);
    EXPECT_EQ(quiet, diagrams(false));
}

TEST(PSimulatorTest, AStoppedRunEqualsARunOfTheCyclesDone) {
    // A run of 100000 cycles stopped by its listener after 8192 against a run of 8192, both with the
    // pipeline diagrams on; then both rewound as far as the history reaches.
    const std::int32_t done = 2 * TSimulator::DefaultProgressInterval;
    TPipeRig stopped, exact;
    for (TPipeRig* rig : {&stopped, &exact}) {
        rig->Sim->SetMemoryAccessTime(3);
        rig->Sim->EnableDiagrams(true);
        rig->Load({"addi r1,r1,1", "sw r1,0(r0)", "lw r2,0(r0)", "add r3,r2,r1", "j 0"});
    }
    test::CheckStoppedRun(*stopped.Sim, *exact.Sim, 100000, done, [&] {
        EXPECT_EQ(stopped.State(), exact.State());
        EXPECT_EQ(stopped.Sim->RetiredCount(), exact.Sim->RetiredCount());
        EXPECT_EQ(ActivityRows(stopped), ActivityRows(exact));
        EXPECT_FALSE(ActivityRows(stopped).empty());
    });
    EXPECT_GT(stopped.Reg(1), 1000);
    EXPECT_TRUE(stopped.UI.Messages.empty());
}

TEST(PSimulatorCycleLimit, TheMachineRunsUpToTheCounterLimitAndRewindsFromIt) {
    const std::vector<std::string> program = {"addi r1,r1,1", "addi r2,r1,2", "sw r2,0(r0)", "j 0"};
    TPipeRig reference, rig;
    reference.Load(program);
    rig.Load(program);
    // As if the machine had run that long: the counter is set and the history starts there.
    const std::int32_t start = TSimulator::MaxCycle - 20;
    // Counter and history are moved together, because a history still starting at 0 would not
    // match the counter when the machine is rewound below.
    rig.Sim->Context().Cycle = start;
    rig.Sim->History().Clear(start);
    // Only 20 cycles are left before the limit, so the request for 100 ends early with a message,
    // and the reference needs 20 cycles to reach the same state.
    rig.Sim->Run(100);
    EXPECT_EQ(rig.Sim->Cycle(), TSimulator::MaxCycle);
    EXPECT_EQ(rig.UI.MessageTexts(), std::vector<std::string>{TSimulator::CycleLimitText});
    reference.Sim->Run(20);
    EXPECT_EQ(rig.State(), reference.State());
    // Seven cycles after the start on either machine. The counters differ by start, but the
    // machine states have to be equal.
    rig.Sim->SetTime(start + 7);
    reference.Sim->SetTime(7);
    EXPECT_EQ(rig.State(), reference.State());
    EXPECT_EQ(rig.Reg(1), reference.Reg(1));
    EXPECT_GT(reference.Reg(1), 0);
}

} // namespace
