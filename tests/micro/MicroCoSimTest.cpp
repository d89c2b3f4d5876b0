// Co-simulation of the two evaluations of the microprogrammed machine: the quiet cycles of a
// multi-cycle run (straight from the microinstruction into the next states) against the evaluation
// through the caches of every source, which is what every cycle with the display on uses. Two
// machines built alike run random programs, on the bundled instruction set and microcode, on the
// tests' own, and on random microcode for the bundled instruction set; their whole visible state is compared
// after every cycle, every run and every rewind.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "MicroFixture.h"
#include "common/Errors.h"
#include "common/TempDir.h"
#include "common/UserInterface.h"
#include "engine/EngineTestSupport.h"
#include "machine/ImemModel.h"
#include "isa/Program.h"
#include "micro/MSimulator.h"
#include "micro/MicroCode.h"

namespace dravik::test {
namespace {

const std::string ExamplesDir = std::string(DRAVIK_SOURCE_DIR) + "/examples";

enum class TControl { Bundled, Tests, Random, Divide };

// Counts PC up in steps of 4 to 40, then divides by zero in a microinstruction that branches on the
// quotient, so that the error is raised while the next micro address is computed.
const std::vector<std::string> DivideMicrocode = {
    // clang-format off
    //uAR |Label |ALU   |S1    |S2    |Dest  |ExtIR |Const |JCond |Adr   |Mem   |MAdr  |MDest |Regs
    "0000 |L0    |ADD   |PC    |Const |PC    |      |4     |      |      |      |      |      |",
    "0001 |      |SUB   |PC    |Const |C     |      |40    |LT    |L0    |      |      |      |",
    "0002 |      |DIV   |PC    |Const |C     |      |0     |EQ    |L0    |      |      |      |",
    // clang-format on
};

struct TCase {
    const char* Name;
    TControl Control;
    std::int32_t AccessTime;
    unsigned Seed;
};

void PrintTo(const TCase& c, std::ostream* os) {
    *os << c.Name;
}

// One machine, built for a control; both of a pair are built from the same random numbers.
class TMachine : public TMicroMachine {
public:
    void Build(TControl control, unsigned seed) {
        if (control != TControl::Tests) {
            EXPECT_FALSE(Program.LoadConfiguration(ExamplesDir + "/Dravik.dcf"));
        } else {
            Config().SetAluDivAndMult(true);
            Config().SetExtraRegister(0, "X0");
            Config().SetExtraRegister(1, "X1");
        }
        TMicroMachine::Build();
        if (control == TControl::Bundled)
            EXPECT_FALSE(Code->LoadFromFile(ExamplesDir + "/Dravik.mco"));
        else if (control == TControl::Tests)
            FetchExecute();
        else if (control == TControl::Divide)
            Microcode(DivideMicrocode);
        else
            RandomMicrocode(seed);
    }

private:
    // Rows labelled L0 to L31 whose every field is a random entry of its value list (the constant a
    // random number, the address a random label), and random jump-table entries.
    void RandomMicrocode(unsigned seed) {
        constexpr int Rows = 32;
        std::mt19937 random(seed);
        auto pick = [&](int field) {
            const std::vector<std::string>& list = Code->ValueList(field);
            return list[random() % list.size()];
        };
        auto label = [&] { return "L" + std::to_string(random() % Rows); };
        for (int row = 0; row < Rows; ++row) {
            std::string line = "0000 |L" + std::to_string(row);
            for (int col = ColAlu; col <= ColRegs; ++col) {
                const int field = TMicroCode::ColToField(col);
                std::string cell;
                if (field == FieldConst)
                    cell = random() % 2 ? std::to_string(static_cast<int>(random() % 64) - 16) : "";
                else if (field == FieldAdr)
                    cell = label();
                else if (field == FieldMem && random() % 4 != 0)
                    cell = ""; // fewer memory accesses, so fewer runs stop at once
                else
                    cell = pick(field);
                line += " |" + cell;
            }
            EXPECT_FALSE(Code->ReadRowLine(row, line)) << line;
        }
        for (int opcode = 0; opcode < Code->NumberOfOpcodes(); ++opcode)
            for (int table = 1; table <= Code->NumberOfJumpTables(); ++table)
                if (random() % 4 != 0) Code->SetJumpCell(opcode, table, label());
        EXPECT_FALSE(Code->Assemble());
    }
};

// Words of a random program: three registers set to data addresses and a count, then configured
// opcodes with random operands over the first 64 words, naming registers 0 to 3 only and, most of
// them, a small aligned immediate (addresses and offsets that often work); data words above.
std::vector<std::uint32_t> RandomMemory(TMachine& machine, std::mt19937& random) {
    TImemModel& imem = machine.Sim->ImemModel();
    const char* start[] = {"addi r1, r0, 0x100", "addi r2, r0, 0x180", "addi r3, r0, 12"};
    for (int row = 0; row < 3; ++row)
        imem.SetCellText(row, TImemModel::InstructionColumn, start[row]);
    imem.CommitEdit();
    const TConfiguration& config = machine.Program.Configuration();
    std::vector<int> opcodes;
    for (int opcode = 0; opcode < config.NumberOfOpcodes(); ++opcode)
        if (!config.Instruction(opcode).Name.empty()) opcodes.push_back(opcode);
    const TUnravel& unravel = machine.Program.Unravel();
    std::vector<std::uint32_t> words(256);
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i < 3) {
            words[i] = static_cast<std::uint32_t>(machine.Sim->InstructionMemory().Word(static_cast<int>(i)));
        } else if (i < 64) {
            const int opcode = opcodes[random() % opcodes.size()];
            const int type = config.Instruction(opcode).Type;
            // The register fields of the format (an I-type's third would fall into its immediate).
            std::uint32_t operands = type == JType ? 0 : random() % 8 != 0 ? (random() % 40) * 4u : random();
            operands &= type == RType ? 0u : unravel.Imm1Mask();
            for (int k = 1; k <= (type == RType ? 3 : type == IType ? 2 : 0); ++k)
                operands |= unravel.EncodeRegister(random() % 4, k);
            if (type == JType) operands = ((random() % 40) * 4u) & unravel.Imm2Mask();
            words[i] = unravel.EncodeOpcode(static_cast<std::uint32_t>(opcode)) | operands;
        } else {
            words[i] = random() % 3 == 0 ? random() : random() % 512;
        }
    }
    return words;
}

class TPair {
public:
    TMachine Reference, Quiet;

    TPair(const TCase& c) {
        Reference.Build(c.Control, c.Seed);
        Quiet.Build(c.Control, c.Seed);
        Reference.Sim->SetQuietCycles(false);
        EXPECT_TRUE(Quiet.Sim->QuietCycles());
        std::mt19937 random(c.Seed);
        const std::vector<std::uint32_t> words = RandomMemory(Reference, random);
        for (TMachine* m : {&Reference, &Quiet}) {
            m->Sim->SetMemoryAccessTime(c.AccessTime);
            for (std::size_t i = 0; i < words.size(); ++i)
                m->Sim->InstructionMemory().SetWord(static_cast<int>(i), static_cast<TValue>(words[i]));
        }
    }

    // Both machines do the same; an error must be the same error.
    template <class TAction> void Both(TAction action) {
        const std::string expected = ErrorOf([&] { action(*Reference.Sim); });
        EXPECT_EQ(ErrorOf([&] { action(*Quiet.Sim); }), expected);
    }

    // Both control stores: the row at uAR takes the fields of another row (its label stays).
    void CopyRowToUAR(int from) {
        for (TMachine* m : {&Reference, &Quiet}) {
            TMicroCode& code = *m->Code;
            const int to = m->Sim->UAR().Value();
            if (to < 0 || to >= code.MicroCodeSize() || from >= code.MicroCodeSize()) continue;
            std::string line = "0000 |" + code.Cell(to, ColLabel);
            for (int col = ColAlu; col <= ColRegs; ++col)
                line += " |" + code.Cell(from, col);
            code.ReadRowLine(to, line);
            code.Assemble();
        }
    }

    // Every sequential state, the next states, the kernel's time, flags and history, the memory, the
    // messages shown; with the display on also every source's value and text as a view reads it.
    void Compare(bool displayed) {
        TMSimulator& r = *Reference.Sim;
        TMSimulator& q = *Quiet.Sim;
        ASSERT_EQ(r.Cycle(), q.Cycle());
        SCOPED_TRACE("cycle " + std::to_string(r.Cycle()));
        EXPECT_EQ(r.HighestCycle(), q.HighestCycle());
        EXPECT_EQ(r.LastTracedAddress(), q.LastTracedAddress());
        EXPECT_EQ(r.Context().Status, q.Context().Status);
        EXPECT_EQ(r.Context().FaultAddress, q.Context().FaultAddress);
        EXPECT_EQ(r.RewindEnabled(), q.RewindEnabled());
        EXPECT_EQ(r.History().OldestCycle(), q.History().OldestCycle());
        EXPECT_EQ(r.History().HeadSlot().Empty(), q.History().HeadSlot().Empty()); // records or a block
        for (auto reg : {&TMSimulator::UAR, &TMSimulator::A, &TMSimulator::B, &TMSimulator::C,
                         &TMSimulator::PC, &TMSimulator::MAR, &TMSimulator::MDR}) {
            EXPECT_EQ((r.*reg)().Value(), (q.*reg)().Value()) << (r.*reg)().Name();
            EXPECT_EQ((r.*reg)().NextValue(), (q.*reg)().NextValue()) << (r.*reg)().Name();
        }
        for (int i = 0; i < r.ExtraRegisterCount(); ++i) {
            EXPECT_EQ(r.ExtraRegister(i).Value(), q.ExtraRegister(i).Value());
            EXPECT_EQ(r.ExtraRegister(i).NextValue(), q.ExtraRegister(i).NextValue());
        }
        EXPECT_EQ(r.IR().Word(), q.IR().Word());
        EXPECT_EQ(r.IR().Address(), q.IR().Address());
        EXPECT_TRUE(std::equal(r.RegFile().Registers().begin(), r.RegFile().Registers().end(),
                               q.RegFile().Registers().begin()));
        EXPECT_EQ(r.RegFile().WritesRegister(), q.RegFile().WritesRegister());
        EXPECT_EQ(r.Memory().Starting(), q.Memory().Starting());
        EXPECT_EQ(r.Memory().RemainingCycles(), q.Memory().RemainingCycles());
        EXPECT_EQ(r.Memory().HeldFunction(), q.Memory().HeldFunction());
        EXPECT_EQ(r.Memory().HeldAddress(), q.Memory().HeldAddress());
        EXPECT_EQ(r.Memory().HeldData(), q.Memory().HeldData());
        for (int i = 0; i < TMemoryInterface::Words; ++i)
            if (r.InstructionMemory().Word(i) != q.InstructionMemory().Word(i)) {
                ADD_FAILURE() << "memory word " << i;
                break;
            }
        ASSERT_EQ(Reference.UI.Messages.size(), Quiet.UI.Messages.size());
        for (std::size_t i = 0; i < Reference.UI.Messages.size(); ++i) {
            EXPECT_EQ(Reference.UI.Messages[i].Text, Quiet.UI.Messages[i].Text);
            EXPECT_EQ(Reference.UI.Messages[i].Title, Quiet.UI.Messages[i].Title);
        }
        if (!displayed) return;
        const auto& sources = r.Sources();
        for (std::size_t i = 0; i < sources.size(); ++i)
            EXPECT_EQ(sources[i]->ValueText(), q.Sources()[i]->ValueText()) << sources[i]->Name();
        EXPECT_EQ(r.Context().Status, q.Context().Status);
    }
};

class MicroCoSimTest : public ::testing::TestWithParam<TCase> {};

TEST_P(MicroCoSimTest, QuietCyclesGiveTheSameMachine) {
    const TCase& c = GetParam();
    TPair pair(c);
    std::mt19937 random(c.Seed * 7u + 1u);
    const TTempDir folder;
    pair.Reference.Sim->Trace().Choose(folder.File("reference.tra"));
    pair.Quiet.Sim->Trace().Choose(folder.File("quiet.tra"));

    pair.Both([](TMSimulator& sim) { sim.ResetCommand(); });
    pair.Compare(true);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::int32_t before = pair.Reference.Sim->Cycle();
        switch (random() % 6) {
        case 0:
        case 1: { // cycle by cycle as a multi-cycle run does them, compared after each
            const int cycles = static_cast<int>(random() % 60) + 1;
            for (int i = 0; i < cycles; ++i) {
                pair.Both([](TMSimulator& sim) {
                    sim.Context().Display = false;
                    sim.Step();
                    sim.UpdateDisplay();
                });
                // The microinstruction at uAR edited between two clocks: seen from the cycle after the
                // next edge on.
                if (random() % 8 == 0) pair.CopyRowToUAR(static_cast<int>(random() % 32));
                pair.Compare(false);
                if (::testing::Test::HasFailure()) return;
            }
            pair.Both([](TMSimulator& sim) {
                sim.Context().Display = true;
                sim.UpdateDisplay();
            });
            break;
        }
        case 2: { // a breakpoint on a register value that may come
            const int slot = static_cast<int>(random() % TBreakpoints::OrganisationalSlots);
            const int choice = static_cast<int>(random() % 8);
            const TValue value = static_cast<TValue>(random() % 3 == 0 ? random() % 16 : 4 * (random() % 64));
            const bool enabled = random() % 2 == 0;
            pair.Both([&](TMSimulator& sim) {
                sim.Breakpoints().SelectChoice(slot, choice);
                sim.Breakpoints().SetValueText(slot, std::to_string(value));
                sim.Breakpoints().LeaveValue(slot);
                sim.Breakpoints().SetEnabled(slot, enabled);
            });
            [[fallthrough]];
        }
        case 3: { // a run, stopped early by a memory error or a breakpoint
            const auto cycles = static_cast<std::int32_t>(random() % 400) + 1;
            pair.Both([&](TMSimulator& sim) { sim.Run(cycles); });
            break;
        }
        case 4: { // a rewind, up to the whole history
            const auto cycles = static_cast<std::int32_t>(random() % 2 ? random() % 50 + 1 : 1100);
            pair.Both([&](TMSimulator& sim) { sim.Rewind(cycles); });
            break;
        }
        default: // a long run
            pair.Both([](TMSimulator& sim) { sim.Run(1500); });
            break;
        }
        pair.Compare(true);
        if (::testing::Test::HasFailure()) return;
        // A machine stuck on a failing access (a misaligned PC, say) starts again.
        if (pair.Reference.Sim->Context().Status != 0 && pair.Reference.Sim->Cycle() - before < 3)
            pair.Both([](TMSimulator& sim) { sim.ResetCommand(); });
    }
    // Back through the whole history cycle by cycle.
    for (int i = 0; i < 1100 && pair.Reference.Sim->RewindEnabled(); ++i) {
        pair.Both([](TMSimulator& sim) { sim.Rewind(1); });
        pair.Compare(true);
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_EQ(TTempDir::Read(folder.File("reference.tra")), TTempDir::Read(folder.File("quiet.tra")));
    EXPECT_FALSE(TTempDir::Read(folder.File("quiet.tra")).empty());
}

const TCase Cases[] = {
    {"BundledAccess1", TControl::Bundled, 1, 1}, {"BundledAccess2", TControl::Bundled, 2, 2},
    {"BundledAccess9", TControl::Bundled, 9, 3}, {"TestsAccess1", TControl::Tests, 1, 4},
    {"TestsAccess2", TControl::Tests, 2, 5},     {"TestsAccess9", TControl::Tests, 9, 6},
    {"RandomAccess1", TControl::Random, 1, 7},   {"RandomAccess2", TControl::Random, 2, 8},
    {"RandomAccess9", TControl::Random, 9, 9},   {"RandomAccess1b", TControl::Random, 1, 10},
    {"RandomAccess2b", TControl::Random, 2, 11}, {"RandomAccess1c", TControl::Random, 1, 12},
    {"DivideByZero", TControl::Divide, 1, 13},
};

INSTANTIATE_TEST_SUITE_P(Machines, MicroCoSimTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TCase>& info) { return info.param.Name; });

} // namespace
} // namespace dravik::test
