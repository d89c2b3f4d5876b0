/*
 * Runs the complete microprogrammed machine, from microcode text to registers, memory, views and
 * messages. A test sets the configuration, calls Build, enters microcode, loads a program if it
 * needs one, sets the access time and calls Reset. Clock or Run then advances the cycles. The row
 * at UAR drives the buses, the ALU and the memory, and the edge ending the cycle loads the
 * registers and the next UAR. That row is evaluated as soon as UAR reaches it, which decides when
 * edits and errors take effect.
 */
#include "MicroFixture.h"
#include "common/Errors.h"
#include "engine/EngineTestSupport.h"
#include "engine/View.h"

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

// sw and lw meet at 0x200 + 4 = 0x204. Branch targets are written as addresses, but the microcode
// adds an offset to a PC that has already moved on: for the beqz at 14 the PC is 0x18, so the
// offset to 0x1C is 4, and the j at 24 needs -4 to reach itself.
const std::vector<std::string> TestProgram = {
    "addi r1, r0, 5",     // 00
    "addi r2, r0, 0x200", // 04
    "add r3, r1, r1",     // 08
    "sw r3, 4(r2)",       // 0C
    "lw r4, 4(r2)",       // 10
    "beqz r0, 0x1C",      // 14: taken
    "addi r5, r0, 1",     // 18: skipped
    "addi r1, r1, -1",    // 1C
    "beqz r1, 0x1C",      // 20: not taken
    "j 0x24",             // 24: loops
};

class MSimulatorTest : public ::testing::Test {
protected:
    TMicroMachine m;
};

TEST_F(MSimulatorTest, RunsTheProgramCycleByCycle) {
    m.Build();
    m.FetchExecute();
    m.LoadProgram(TestProgram);
    // With an access time of 1 the rows that wait on Mbusy run once, which the cycle numbers below
    // rely on.
    m.Sim->SetMemoryAccessTime(1);
    m.Reset();
    struct TState {
        int Cycle;
        TValue UAR, PC;
        int Reg; // -1: none checked
        TValue Value;
    };
    // Fetch and decode take 2 cycles, and the rows of the instruction come on top: addi and add
    // take 4 in all, sw and lw 6, beqz 4 either way and j 3. So the first three end at 12, sw at
    // 18, lw at 24 and the taken beqz at 28. For sw, cycle 17 runs the row at 0x0C and leaves UAR
    // at 0x0D. Changing a row count in FetchExecute.h shifts these numbers.
    const TState states[] = {
        {1, 1, 0x00, -1, 0},     // fetched into IR
        {2, 4, 0x04, -1, 0},     // decoded through the jump table, PC + 4
        {4, 0, 0x04, 1, 5},      // addi
        {8, 0, 0x08, 2, 0x200},  // addi
        {12, 0, 0x0C, 3, 10},    // add
        {17, 0x0D, 0x10, -1, 0}, // sw: the write is done at the edge ending its cycle
        {24, 0, 0x14, 4, 10},    // lw
        {27, 0x10, 0x18, -1, 0}, // beqz r0: taken
        {28, 0, 0x1C, -1, 0},    {32, 0, 0x20, 1, 4},  {35, 0x0F, 0x24, -1, 0}, // beqz r1: not taken
        {36, 0, 0x24, -1, 0},    {39, 0, 0x24, -1, 0},                          // j to itself
        {42, 0, 0x24, 0, 0},
    };
    for (const TState& s : states) {
        // Clock takes a number of cycles to advance, not a target, so the states must stay in
        // rising order of cycle.
        m.Clock(s.Cycle - m.Sim->Cycle());
        SCOPED_TRACE(s.Cycle);
        EXPECT_EQ(m.Sim->UAR().Value(), s.UAR);
        EXPECT_EQ(m.Sim->PC().Value(), s.PC);
        // 0 is a real register number, checked in the last state, so -1 marks a state with no
        // register to check.
        if (s.Reg >= 0) {
            EXPECT_EQ(m.Reg(s.Reg), s.Value);
        }
    }
    EXPECT_EQ(m.Word(0x204), 10);
    EXPECT_EQ(m.Editor->ShownUARRow(), 0);
}

TEST_F(MSimulatorTest, AnEmptyMicroinstructionLoadsOnlyUAR) {
    m.Build();
    m.Reset();
    // With no source or operation named, the buses and the ALU read -1. The registers must keep
    // their 0 after the clock, which shows that this -1 isn't loaded into them.
    EXPECT_EQ(m.Sim->S1Bus().Value(), -1);
    EXPECT_EQ(m.Sim->S2Bus().Value(), -1);
    EXPECT_EQ(m.Sim->Alu().Value(), -1);
    m.Clock();
    EXPECT_EQ(m.Sim->UAR().Value(), 1);
    for (TReg* reg : {&m.Sim->A(), &m.Sim->B(), &m.Sim->C(), &m.Sim->PC(), &m.Sim->MAR(), &m.Sim->MDR()})
        EXPECT_EQ(reg->Value(), 0) << reg->Name();
    EXPECT_EQ(m.Sim->IR().Word(), 0);
}

TEST_F(MSimulatorTest, UARBeyondTheStoreReadsEmptyMicroinstructions) {
    // The last row of a store of 1024 is 1023, or 0x3FF, the address used in the second line
    // below.
    m.Config().SetMicroCodeSize(1024);
    m.Build();
    ASSERT_FALSE(
        m.Code->ReadRowLine(0, "0000 |      |      |      |      |      |      |      |True  |last  |"));
    ASSERT_FALSE(m.Code->ReadRowLine(1023, "03FF |last  |S1    |Const |      |C     |      |7     |"));
    ASSERT_FALSE(m.Code->Assemble());
    m.Reset();
    // The first cycle jumps from row 0 to row 1023; the second runs that row, loads 7 into C and
    // steps UAR past the end of the store.
    m.Clock(2);
    EXPECT_EQ(m.Sim->C().Value(), 7);
    EXPECT_EQ(m.Sim->UAR().Value(), 1024);
    EXPECT_EQ(m.Sim->Alu().Value(), -1);
    // UAR goes on counting from 1024 to 1027 instead of wrapping to 0, and the empty rows leave C
    // alone.
    m.Clock(3);
    EXPECT_EQ(m.Sim->UAR().Value(), 1027);
    EXPECT_EQ(m.Sim->C().Value(), 7);
}

TEST_F(MSimulatorTest, AnEmptyJumpTableEntrySendsUARToZero) {
    m.Build();
    // Nothing is fetched, so IR still holds 0 and Jump2 looks up opcode 0, which has no entry.
    // Going to row 2 first makes the final 0 distinct from a UAR that hasn't moved, and from the 3
    // of a plain step to the next row.
    m.Microcode({"0000 |      |      |      |      |      |      |      |True  |two   |", "0001 |",
                 "0002 |two   |      |      |      |      |      |      |Jump2 |"});
    m.Reset();
    m.Clock();
    EXPECT_EQ(m.Sim->UAR().Value(), 2);
    m.Clock();
    EXPECT_EQ(m.Sim->UAR().Value(), 0);
}

// The fetch with its Mbusy self-branch: busy in the first T - 1 cycles, IR loaded at the end of the
// T-th.
class MSimulatorAccessTime : public MSimulatorTest, public ::testing::WithParamInterface<int> {};

TEST_P(MSimulatorAccessTime, FetchWaitsWhileMemoryIsBusy) {
    const int accessTime = GetParam();
    m.Build();
    m.FetchExecute();
    m.LoadProgram(TestProgram);
    m.Sim->SetMemoryAccessTime(accessTime);
    m.Reset();
    for (int cycle = 1; cycle <= accessTime; ++cycle) {
        SCOPED_TRACE(cycle);
        m.Clock();
        const bool last = cycle == accessTime;
        // With an access time of 3, UAR stays at 0 after cycles 1 and 2 and becomes 1 after cycle
        // 3.
        EXPECT_EQ(m.Sim->UAR().Value(), last ? 1 : 0);
        // Compares two truths: IR must equal the first program word after the last cycle and must
        // differ from it before, so an early load fails as well as a late one.
        EXPECT_EQ(m.Sim->IR().Word() == m.Word(0), last);
    }
    EXPECT_EQ(m.Sim->Context().Status, 0);
}

INSTANTIATE_TEST_SUITE_P(Times, MSimulatorAccessTime, ::testing::Values(1, 3));

TEST_F(MSimulatorTest, MDRTakesTheMemoryWhenBothNameIt) {
    m.Build();
    // Row 1 offers MDR both the 5 from the ALU and the word read from memory, and the memory wins.
    // Row 2 names MDR as destination only, and shows that 5 gets through when no read competes.
    m.Microcode({
        "0000 |      |S1    |Const |      |MAR   |      |0x200 |",
        "0001 |      |S1    |Const |      |MDR   |      |5     |      |      |RW    |MAR   |MDR   |",
        "0002 |      |S1    |Const |      |MDR   |      |5     |      |      |      |      |      |",
    });
    // SetWord takes a word index, so byte address 0x200 becomes 128. The value is set before Reset
    // and must outlast it.
    m.Sim->InstructionMemory().SetWord(0x200 / 4, 0x12345678); // beyond the code area
    m.Reset();
    m.Clock(2);
    EXPECT_EQ(m.Sim->MDR().Value(), 0x12345678);
    m.Clock();
    EXPECT_EQ(m.Sim->MDR().Value(), 5);
}

TEST_F(MSimulatorTest, RegisterZeroIsNeverWritten) {
    struct TCase {
        const char* Regs;
        int Reg;
        TValue Expected;
    };
    // WA0 names register 0 directly, and WF1 reaches it through a field of IR. WA5 is the
    // counterpart: the same row does write 7 to register 5, so the zeros aren't due to a write
    // that never happens.
    for (const TCase& c : {TCase{"WA0", 0, 0}, TCase{"WF1", 0, 0}, TCase{"WA5", 5, 7}}) {
        SCOPED_TRACE(c.Regs);
        m.Build();
        m.Microcode({"0000 |      |S1    |Const |      |C     |      |7     |"});
        m.Code->CommitCell(1, ColRegs, c.Regs);
        m.Reset(); // IR holds 0: formal 1 names register 0
        // Row 0 loads 7 into C in the first cycle; row 1 writes C to the register file in the
        // second.
        m.Clock(2);
        EXPECT_EQ(m.Reg(c.Reg), c.Expected);
    }
}

TEST_F(MSimulatorTest, UnstableMemoryInputsAreReportedAfterTheRun) {
    struct TCase {
        std::vector<std::string> Rows;
        const char* Message;
    };
    // An access needs its function, address and data unchanged until it ends. In the first case
    // row 0 doesn't wait, so row 1 turns the read into a write. In the other two the row does
    // wait, but adds 4 to MAR or 1 to MDR in the meantime.
    const TCase cases[] = {
        {{"0000 |      |      |      |      |      |      |      |      |      |RW    |MAR   |",
          "0001 |      |      |      |      |      |      |      |      |      |WW    |MAR   |"},
         "Memory function input is unstable"},
        {{"0000 |wait  |ADD   |MAR   |Const |MAR   |      |4     |Mbusy |wait  |RW    |MAR   |"},
         "Memory address input is unstable"},
        {{"0000 |wait  |ADD   |MDR   |Const |MDR   |      |1     |Mbusy |wait  |WW    |MAR   |"},
         "Memory data input is unstable"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        m.Build();
        m.Microcode(c.Rows);
        // An access of 3 cycles is still under way after the first one, when the input changes.
        m.Sim->SetMemoryAccessTime(3);
        m.Reset();
        // Only what the run reports should count below.
        m.UI.Messages.clear();
        m.Sim->Run(10);
        EXPECT_EQ(m.Sim->Cycle(), 1); // the access started at reset; the first cycle after changed an input
        ASSERT_EQ(m.UI.Messages.size(), 1u);
        EXPECT_EQ(m.UI.Messages[0].Text, c.Message);
        EXPECT_EQ(m.UI.Messages[0].Title, "Error");
    }
}

TEST_F(MSimulatorTest, AnEditAtUARTakesEffectOneCycleLaterOrAfterReset) {
    m.Build();
    // The row jumps to itself, so UAR stays at 0 and the edits below hit the row that is being
    // executed.
    m.Microcode({"0000 |loop  |      |      |      |      |      |      |True  |loop  |"});
    m.Reset();
    // Together the four cells send the constant 9 over the S1 bus and through the ALU into C.
    m.Code->CommitCell(0, ColAlu, "S1");
    m.Code->CommitCell(0, ColS1, "Const");
    m.Code->CommitCell(0, ColConst, "9");
    m.Code->CommitCell(0, ColDest, "C");
    m.Clock(); // its next state was evaluated before the edit
    EXPECT_EQ(m.Sim->C().Value(), 0);
    m.Clock();
    EXPECT_EQ(m.Sim->C().Value(), 9);
    m.Code->CommitCell(0, ColConst, "4");
    m.Reset(); // after a reset at once
    m.Clock();
    EXPECT_EQ(m.Sim->C().Value(), 4);
}

TEST_F(MSimulatorTest, BreakpointChoicesEndWithIRWithoutExtraRegisters) {
    m.Build();
    const std::vector<std::string> names{"uAR", "A", "B", "C", "PC", "MAR", "MDR", "IR"};
    for (int slot = 0; slot < TBreakpoints::OrganisationalSlots; ++slot) {
        std::vector<std::string> got;
        for (const auto& choice : m.Sim->Breakpoints().Choices(slot))
            got.push_back(choice.Name);
        EXPECT_EQ(got, names);
        // Slot n starts with the n-th choice: slot 0 with uAR, slot 1 with A and so on.
        EXPECT_EQ(m.Sim->Breakpoints().SelectedChoice(slot), slot);
    }
    EXPECT_EQ(m.Sim->Breakpoints().Choices(0)[7].Source, &m.Sim->IR());
}

TEST_F(MSimulatorTest, ExtraRegistersJoinTheBusesAndTheBreakpoints) {
    m.Config().SetExtraRegister(0, "X");
    m.Config().SetExtraRegister(1, "Tmp");
    m.Build();
    ASSERT_EQ(m.Sim->ExtraRegisterCount(), 2);
    const auto& choices = m.Sim->Breakpoints().Choices(4);
    // The eight fixed choices come first and the extra registers follow in configuration order,
    // which puts X at 8 and Tmp at 9.
    ASSERT_EQ(choices.size(), 10u);
    EXPECT_EQ(choices[9].Name, "Tmp");
    EXPECT_EQ(choices[9].Source, &m.Sim->ExtraRegister(1));
    EXPECT_EQ(m.Sim->FindSource("Tmp"), &m.Sim->ExtraRegister(1));
    // Tmp is used as a destination and then on both buses: row 0 loads -3, row 1 adds 1 over S1
    // for -2 in X, and row 2 passes Tmp over S2 to C.
    m.Microcode({
        "0000 |      |S1    |Const |      |Tmp   |      |-3    |",
        "0001 |      |ADD   |Tmp   |Const |X     |      |1     |",
        "0002 |      |S2    |      |Tmp   |C     |",
    });
    m.Reset();
    m.Clock(3);
    EXPECT_EQ(m.Sim->ExtraRegister(1).Value(), -3);
    EXPECT_EQ(m.Sim->ExtraRegister(0).Value(), -2);
    EXPECT_EQ(m.Sim->C().Value(), -3);
}

TEST_F(MSimulatorTest, RewindRestoresStateAndShowsTheUARRow) {
    m.Build();
    m.FetchExecute();
    m.LoadProgram(TestProgram);
    m.Sim->SetMemoryAccessTime(2);
    m.Reset();
    // At access time 2 the first three instructions take 5 cycles each and end at 15. sw is
    // fetched by 17, decoded at 18 and has its address and data ready at 19 and 20. The store
    // takes cycles 21 and 22, so at 20 memory still holds the old word.
    m.Sim->Run(20); // into the store of sw
    const TValue word = m.Word(0x204);
    m.Sim->Run(10);
    EXPECT_EQ(m.Word(0x204), 10);
    EXPECT_EQ(m.Editor->ShownUARRow(), m.Sim->UAR().Value());
    // Rewind takes a number of cycles to go back. It has to undo the store as well as the
    // registers, and the run after it must store the 10 once more.
    m.Sim->Rewind(10);
    EXPECT_EQ(m.Sim->Cycle(), 20);
    EXPECT_EQ(m.Word(0x204), word);
    EXPECT_EQ(m.Editor->ShownUARRow(), m.Sim->UAR().Value());
    m.Sim->Run(10);
    EXPECT_EQ(m.Word(0x204), 10);
    m.Sim->Rewind(30);
    EXPECT_EQ(m.Sim->Cycle(), 0);
    EXPECT_EQ(m.Sim->UAR().Value(), 0);
    EXPECT_EQ(m.Sim->PC().Value(), 0);
    // At cycle 0 there is nothing left to take back, and asking for it throws.
    EXPECT_THROW(m.Sim->Rewind(1), EDravikError);
}

// Records what the components show.
class TTextView : public TView {
public:
    std::string Text;
    int Index = -1;
    // Counts calls and not changes of the text, so a test can see how often a view was refreshed.
    int Updates = 0;
    void SetText(const std::string& text) override {
        Text = text;
        ++Updates;
    }
    void SetIndex(int index) override {
        Index = index;
        ++Updates;
    }
};

TEST_F(MSimulatorTest, ViewsFollowTheStateShownAfterARun) {
    TTextView alu, s1, memory;
    TMViews views;
    views.Alu = &alu;
    views.S1Bus = &s1;
    views.Memory = &memory;
    m.Build(views);
    m.FetchExecute();
    m.LoadProgram(TestProgram);
    m.Sim->SetMemoryAccessTime(3);
    m.Reset();
    // Reset already evaluates row 0, so the views show the fetch before the first clock: no ALU
    // operation, and a read that is still busy.
    EXPECT_EQ(alu.Text, "NOP");
    EXPECT_EQ(memory.Text, "RW - Busy");
    m.Clock(3);
    EXPECT_EQ(alu.Text, "ADD"); // decode: PC + 4
    EXPECT_EQ(s1.Index, 3);
    const int updates = alu.Updates;
    // These 8 cycles take the machine from 3 to 11: decode, two rows of addi, three cycles of
    // fetch, decode and the first row of the next addi. The ALU changes several times on the way,
    // but its view is updated once, with the NOP of row 5.
    m.Sim->Run(8); // addi, the next fetch, decode and addi; only the end state is shown
    EXPECT_EQ(m.Sim->UAR().Value(), 5);
    EXPECT_EQ(alu.Updates, updates + 1);
    EXPECT_EQ(alu.Text, "NOP");
}

} // namespace
// Every sequential state a program can change: the registers, the memory port's access under way,
// the register file and the whole memory.
std::vector<TValue> MachineState(TMicroMachine& m) {
    TMSimulator& sim = *m.Sim;
    // The cycle must stay the first element: the test of the counter limit drops it by erasing the
    // front of the vector.
    std::vector<TValue> s{sim.Cycle(),
                          sim.IR().Word(),
                          sim.IR().Address(),
                          sim.Memory().RemainingCycles(),
                          sim.Memory().HeldFunction(),
                          sim.Memory().HeldAddress(),
                          sim.Memory().HeldData()};
    for (TReg* r : {&sim.UAR(), &sim.A(), &sim.B(), &sim.C(), &sim.PC(), &sim.MAR(), &sim.MDR()})
        s.push_back(r->Value());
    const auto registers = sim.RegFile().Registers();
    s.insert(s.end(), registers.begin(), registers.end());
    // SizeLimit is in bytes, while Word takes the index of a 4-byte word.
    for (std::uint32_t i = 0; i < sim.InstructionMemory().SizeLimit() / 4; ++i)
        s.push_back(sim.InstructionMemory().Word(static_cast<int>(i)));
    return s;
}

TEST_F(MSimulatorTest, AStoppedRunEqualsARunOfTheCyclesDone) {
    // A run of 100000 cycles stopped by its listener after 8192 against a run of 8192; then both rewound
    // as far as the history reaches.
    const std::int32_t done = 2 * TSimulator::DefaultProgressInterval;
    TMicroMachine& stopped = m;
    TMicroMachine exact;
    for (TMicroMachine* machine : {&stopped, &exact}) {
        machine->Build();
        machine->FetchExecute();
        // The loop changes registers and memory in each round, so a cycle lost or done twice shows
        // up in the compared states.
        machine->LoadProgram(
            {"addi r1, r1, 1", "sw r1, 0x200(r0)", "lw r2, 0x200(r0)", "add r3, r1, r2", "j 0"});
        machine->Sim->SetMemoryAccessTime(2);
        machine->Reset();
    }
    // Both the machine state and the row shown by the editor are compared, since the row isn't
    // part of MachineState.
    test::CheckStoppedRun(*stopped.Sim, *exact.Sim, 100000, done, [&] {
        EXPECT_EQ(MachineState(stopped), MachineState(exact));
        EXPECT_EQ(stopped.Editor->ShownUARRow(), exact.Editor->ShownUARRow());
    });
    // A round takes 5 + 8 + 8 + 5 + 4 = 30 cycles at access time 2, so 8192 cycles make 273
    // rounds, and the bound is well below that. It guards against two machines that agree because
    // neither did anything.
    EXPECT_GT(stopped.Reg(1), 100);
    // Holds only outside the stretch from the write of r1 by addi to the end of the store by sw,
    // so it depends on the cycle at which the check leaves the machine.
    EXPECT_EQ(stopped.Word(0x200), stopped.Reg(1));
    EXPECT_TRUE(stopped.UI.Messages.empty());
}

TEST_F(MSimulatorTest, TheMachineRunsUpToTheCounterLimitAndRewindsFromIt) {
    // The quiet cycles of a long run against a machine that starts at cycle 0.
    TMicroMachine reference;
    for (TMicroMachine* machine : {&m, &reference}) {
        machine->Build();
        machine->FetchExecute();
        machine->LoadProgram({"addi r1, r1, 1", "sw r1, 0x200(r0)", "j 0"});
        machine->Reset();
    }
    const auto stateBesidesTheCycle = [](TMicroMachine& machine) {
        std::vector<TValue> state = MachineState(machine);
        state.erase(state.begin());
        return state;
    };
    // As if the machine had run that long: the counter is set and the history starts there.
    const std::int32_t start = TSimulator::MaxCycle - 40;
    m.Sim->Context().Cycle = start;
    m.Sim->History().Clear(start);
    // Only 40 cycles are left before the limit, so the run ends early with a message and without
    // an exception.
    m.Sim->Run(100);
    EXPECT_EQ(m.Sim->Cycle(), TSimulator::MaxCycle);
    EXPECT_EQ(m.UI.MessageTexts(), std::vector<std::string>{TSimulator::CycleLimitText});
    reference.Sim->Run(40);
    EXPECT_EQ(stateBesidesTheCycle(m), stateBesidesTheCycle(reference));
    // Both machines go back by 31 cycles, so they must again agree in everything but the cycle.
    m.Sim->SetTime(start + 9);
    reference.Sim->SetTime(9);
    EXPECT_EQ(stateBesidesTheCycle(m), stateBesidesTheCycle(reference));
    EXPECT_EQ(m.Editor->ShownUARRow(), reference.Editor->ShownUARRow());
    EXPECT_GT(reference.Reg(1), 0);
    // The limit is reached a second time from start + 9 and reported again, hence two messages.
    m.Sim->Run(1000);
    EXPECT_EQ(m.Sim->Cycle(), TSimulator::MaxCycle);
    EXPECT_EQ(m.UI.Messages.size(), 2u);
}

TEST_F(MSimulatorTest, AComponentErrorThatEndsARunLeavesTheEditorAtUAR) {
    m.Config().SetAluDivAndMult(true);
    m.Build();
    // The first two rows do nothing, so B is still 0 when row 2 divides by it. The row is
    // evaluated as UAR arrives there at the end of cycle 2, so the exception comes with the cycle
    // already counted.
    m.Microcode({"0000 |      |      |      |      |      |", "0001 |      |      |      |      |      |",
                 "0002 |      |DIV   |A     |B     |C     |"});
    m.Reset();
    EXPECT_THROW(m.Sim->Run(10), EDravikError);
    EXPECT_EQ(m.Sim->Cycle(), 2);
    EXPECT_EQ(m.Sim->UAR().Value(), 2);
    EXPECT_EQ(m.Editor->ShownUARRow(), 2);
    // Rewinding onto the microinstruction fails there too.
    m.Microcode({"0000 |      |      |      |      |      |", "0001 |      |DIV   |A     |B     |C     |"});
    // Moves the editor away first, so that the row 1 expected below can come only from the failed
    // rewind.
    m.Editor->ShowUARRow(0);
    EXPECT_THROW(m.Sim->Rewind(1), EDravikError);
    EXPECT_EQ(m.Editor->ShownUARRow(), 1);
}

} // namespace dravik::test
