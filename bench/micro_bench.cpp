// Cycles per second of the microprogrammed machine running a fetch/decode/execute microprogram over a
// program that fills the code memory, with the display off (multi-cycle runs), rewind recording on
// and off, and two memory access times.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/UserInterface.h"
#include "isa/ImemModel.h"
#include "isa/Program.h"
#include "micro/MSimulator.h"
#include "micro/MicroCode.h"

namespace {

using namespace dravik;

const std::vector<std::string> Microcode = {
    // clang-format off
    //uAR |Label |ALU   |S1    |S2    |Dest  |ExtIR |Const |JCond |Adr   |Mem   |MAdr  |MDest |Regs
    "0000 |fetch |      |      |      |      |      |      |Mbusy |fetch |RW    |PC    |IR    |",
    "0001 |      |ADD   |PC    |Const |PC    |      |4     |Jump1 |      |      |      |      |RR",
    "0002 |add   |ADD   |A     |B     |C     |      |      |      |      |      |      |      |",
    "0003 |      |      |      |      |      |      |      |True  |fetch |      |      |      |WF3",
    "0004 |addi  |ADD   |A     |IR    |C     |Word  |      |      |      |      |      |      |",
    "0005 |      |      |      |      |      |      |      |True  |fetch |      |      |      |WF2",
    "0006 |lw    |ADD   |A     |IR    |MAR   |Word  |      |      |      |      |      |      |",
    "0007 |lwait |      |      |      |      |      |      |Mbusy |lwait |RW    |MAR   |MDR   |",
    "0008 |      |S1    |MDR   |      |C     |      |      |      |      |      |      |      |",
    "0009 |      |      |      |      |      |      |      |True  |fetch |      |      |      |WF2",
    "000A |sw    |ADD   |A     |IR    |MAR   |Word  |      |      |      |      |      |      |",
    "000B |      |S2    |      |B     |MDR   |      |      |      |      |      |      |      |",
    "000C |swait |      |      |      |      |      |      |Mbusy |swait |WW    |MAR   |      |",
    "000D |      |      |      |      |      |      |      |True  |fetch |      |      |      |",
    "000E |beqz  |S1    |A     |      |      |      |      |EQ    |taken |      |      |      |",
    "000F |      |      |      |      |      |      |      |True  |fetch |      |      |      |",
    "0010 |taken |ADD   |PC    |IR    |PC    |Word  |      |True  |fetch |      |      |      |",
    // clang-format on
};

class TMachine {
public:
    explicit TMachine(std::int32_t accessTime) {
        TConfiguration& c = program_.Configuration();
        Opcode(0, "add", RType, "r3,r1,r2");
        Opcode(1, "addi", IType, "r2,r1,i");
        Opcode(2, "lw", IType, "r2,i(r1)");
        Opcode(3, "sw", IType, "r2,i(r1)");
        Opcode(4, "beqz", IType, "r1,j");
        Opcode(5, "j", JType, "j");
        c.SetWF(2, true);
        program_.Apply();
        code_.emplace(c, program_.Encoding(), program_.Unravel(), program_.FileIO(), ui_);
        for (std::size_t i = 0; i < Microcode.size(); ++i)
            if (code_->ReadRowLine(static_cast<int>(i), Microcode[i])) throw std::runtime_error(Microcode[i]);
        const char* targets[] = {"add", "addi", "lw", "sw", "beqz", "taken"};
        for (int opcode = 0; opcode < 6; ++opcode)
            code_->SetJumpCell(opcode, 1, targets[opcode]);
        if (code_->Assemble()) throw std::runtime_error("microcode");

        sim_ = std::make_unique<TMSimulator>(program_, *code_);
        sim_->SetMemoryAccessTime(accessTime);
        // A data pointer, then a mix of the instructions over the whole code memory, and a jump back.
        TImemModel& imem = sim_->ImemModel();
        const char* body[] = {"add r3, r1, r2", "addi r1, r1, 1",  "sw r3, 4(r5)",
                              "lw r4, 4(r5)",   "addi r2, r3, -7", "beqz r1, 0x0"};
        imem.SetCellText(0, TImemModel::InstructionColumn, "addi r5, r0, 0x200");
        for (int row = 1; row < imem.LastRow(); ++row)
            imem.SetCellText(row, TImemModel::InstructionColumn, body[(row - 1) % 6]);
        imem.SetCellText(imem.LastRow(), TImemModel::InstructionColumn, "j 0x4");
        imem.CommitEdit();
        sim_->ResetCommand();
    }

    TMSimulator& Sim() { return *sim_; }

private:
    void Opcode(int opcode, const char* name, int type, const char* representation) {
        program_.Configuration().SetOpcodeName(opcode, name);
        program_.Configuration().SetOpcodeType(opcode, type);
        program_.Configuration().SetOpcodeRepresentation(opcode, representation);
    }

    TScriptedUserInterface ui_;
    TProgram program_{ui_};
    std::optional<TMicroCode> code_;
    std::unique_ptr<TMSimulator> sim_;
};

// Args: recording (0 or 1), memory access time.
void BM_MicroCycles(benchmark::State& state) {
    constexpr std::int32_t CyclesPerRun = 100000;
    TMachine machine(static_cast<std::int32_t>(state.range(1)));
    TMSimulator& sim = machine.Sim();
    if (state.range(0) == 0) sim.ToggleRecording();
    for (auto _ : state) {
        sim.Run(CyclesPerRun);
        if (sim.Context().Status != 0) state.SkipWithError("status flags set");
    }
    benchmark::DoNotOptimize(sim.PC().Value());
    state.SetItemsProcessed(state.iterations() * CyclesPerRun);
}
BENCHMARK(BM_MicroCycles)
    ->ArgNames({"recording", "access"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 3})
    ->Args({0, 3})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
