// Cycles per second of the microprogrammed machine running a fetch/decode/execute microprogram over a
// program that fills the code memory, with the display off (multi-cycle runs), rewind recording on
// and off, two memory access times, and the quiet cycles on (as a run does them) or off (every cycle
// evaluated through the caches, as with the display on).
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/UserInterface.h"
#include "machine/ImemModel.h"
#include "isa/Program.h"
#include "micro/FetchExecute.h"
#include "micro/MSimulator.h"
#include "micro/MicroCode.h"

namespace {

using namespace dravik;

class TMachine {
public:
    explicit TMachine(std::int32_t accessTime) {
        TConfiguration& c = program_.Configuration();
        test::DefineTestInstructions(c);
        program_.Apply();
        code_.emplace(c, program_.Encoding(), program_.Unravel(), program_.FileIO(), ui_);
        const std::vector<std::string>& microcode = test::FetchExecuteMicrocode;
        for (std::size_t i = 0; i < microcode.size(); ++i)
            if (code_->ReadRowLine(static_cast<int>(i), microcode[i])) throw std::runtime_error(microcode[i]);
        for (const test::TTestInstruction& instruction : test::TestInstructions)
            code_->SetJumpCell(instruction.Opcode, 1, instruction.Target);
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
    TScriptedUserInterface ui_;
    TProgram program_{ui_};
    std::optional<TMicroCode> code_;
    std::unique_ptr<TMSimulator> sim_;
};

// Args: recording (0 or 1), memory access time, quiet cycles (0 or 1).
void BM_MicroCycles(benchmark::State& state) {
    constexpr std::int32_t CyclesPerRun = 100000;
    TMachine machine(static_cast<std::int32_t>(state.range(1)));
    TMSimulator& sim = machine.Sim();
    if (state.range(0) == 0) sim.ToggleRecording();
    sim.SetQuietCycles(state.range(2) != 0);
    for (auto _ : state) {
        sim.Run(CyclesPerRun);
        if (sim.Context().Status != 0) state.SkipWithError("status flags set");
    }
    benchmark::DoNotOptimize(sim.PC().Value());
    state.SetItemsProcessed(state.iterations() * CyclesPerRun);
}
BENCHMARK(BM_MicroCycles)
    ->ArgNames({"recording", "access", "quiet"})
    ->Args({1, 1, 1})
    ->Args({0, 1, 1})
    ->Args({1, 3, 1})
    ->Args({0, 3, 1})
    ->Args({1, 1, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
