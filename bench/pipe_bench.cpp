// Cycles per second of the pipelined machine on an endless loop of ALU, load, store and jump
// instructions with forwarding, no delay slot and the new project's data access time of 3 cycles: a
// multi-cycle run with the display off, once with rewind recording on and once off; the bundled
// looping example (examples/sumloop.ppr: forwarding, data access time 1) as tools/bench.sh counts it;
// and the cost of the progress check of long runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/UserInterface.h"
#include "machine/ImemModel.h"
#include "isa/Program.h"
#include "pipe/BundledMachine.h"
#include "pipe/PSimulator.h"
#include "pipe/PipeCode.h"

namespace {

using namespace dravik;

constexpr std::int32_t CyclesPerRun = 100000;

class TPipeMachine {
public:
    explicit TPipeMachine(bool recording, bool diagrams = false) {
        TConfiguration& c = program_.Configuration();
        c.SetBlindRegisterFileReading(false);
        Define(1, "add", RType, "r1,r2,r3");
        Define(2, "addi", IType, "r1,r2,i");
        Define(3, "lw", IType, "r1,i(r2)");
        Define(4, "sw", IType, "r1,i(r2)");
        Define(5, "j", JType, "j");
        program_.Apply();

        code_ = std::make_unique<TPipeCode>(c, program_.Encoding(), program_.FileIO(), ui_);
        Row(1, {"2", "3", "1", "A", "B", "", "ADD", "", ""});
        Row(2, {"2", "", "1", "A", "IR", "Word", "ADD", "", ""});
        Row(3, {"2", "", "1", "A", "IR", "Word", "ADD", "", "RW"});
        Row(4, {"2", "1", "", "A", "IR", "Word", "ADD", "", "WW"});
        Row(5, {"", "", "", "PC1", "IR", "Word", "ADD", "True", ""});

        sim_ = std::make_unique<TPSimulator>(program_, *code_);
        const std::vector<std::string> lines{"addi r1,r1,1", "lw r2,0(r0)",   "add r3,r2,r1", "sw r3,4(r0)",
                                             "add r4,r3,r3", "addi r5,r4,-3", "j 0"};
        TImemModel& imem = sim_->ImemModel();
        for (std::size_t row = 0; row < lines.size(); ++row) {
            imem.SetCellText(static_cast<int>(row), TImemModel::InstructionColumn, lines[row]);
            imem.CommitEdit();
            if (!imem.Message().empty()) throw std::runtime_error(imem.Message());
        }
        if (sim_->RecordingChecked() != recording) sim_->ToggleRecording();
        sim_->EnableDiagrams(diagrams);
        sim_->ResetCommand();
    }

    TPSimulator& Simulator() { return *sim_; }

private:
    void Define(int opcode, const std::string& name, int type, const std::string& representation) {
        TConfiguration& c = program_.Configuration();
        c.SetOpcodeName(opcode, name);
        c.SetOpcodeType(opcode, type);
        c.SetOpcodeRepresentation(opcode, representation);
    }
    void Row(int opcode, const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (!code_->SetCellFromText(opcode, PipeColAFormal + static_cast<int>(i), cells[i]))
                throw std::runtime_error("functionality cell " + cells[i]);
    }

    TScriptedUserInterface ui_;
    TProgram program_{ui_};
    std::unique_ptr<TPipeCode> code_;
    std::unique_ptr<TPSimulator> sim_;
};

void RunCycles(benchmark::State& state, bool recording, bool diagrams, std::int32_t cycles = CyclesPerRun,
               TKernelListener* listener = nullptr) {
    TPipeMachine machine(recording, diagrams);
    TPSimulator& sim = machine.Simulator();
    sim.SetListener(listener);
    for (auto _ : state) {
        sim.Run(cycles);
        if (sim.Context().Status != 0) state.SkipWithError("the run stopped on a status flag");
    }
    state.SetItemsProcessed(state.iterations() * cycles);
    state.SetLabel("items are clock cycles");
}

void BM_PipelineRecording(benchmark::State& state) {
    RunCycles(state, true, false);
}
void BM_PipelineNotRecording(benchmark::State& state) {
    RunCycles(state, false, false);
}
void BM_PipelineRecordingWithDiagrams(benchmark::State& state) {
    RunCycles(state, true, true);
}

// The bundled looping example, opened as the window opens it, rewind recording on.
void BM_PipelineLoopingExample(benchmark::State& state) {
    test::TBundledPipeMachine machine;
    machine.Open("sumloop.ppr");
    if (!machine.UI.Messages.empty()) state.SkipWithError("the example did not load cleanly");
    TPSimulator& sim = *machine.Sim;
    for (auto _ : state) {
        sim.Run(CyclesPerRun);
        if (sim.Context().Status != 0) state.SkipWithError("the run stopped on a status flag");
    }
    state.SetItemsProcessed(state.iterations() * CyclesPerRun);
    state.SetLabel("items are clock cycles");
}

BENCHMARK(BM_PipelineRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipelineNotRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipelineRecordingWithDiagrams)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipelineLoopingExample)->Unit(benchmark::kMillisecond);

// The progress check of long runs: a 10,000,000-cycle run without a kernel listener, and with one that
// reads the monotonic clock at every progress report, as the architecture windows do.
class TClockReadingListener final : public TKernelListener {
public:
    bool RunProgress(const TRunProgress& progress) override {
        last_ = std::chrono::steady_clock::now();
        return progress.Done >= 0;
    }

private:
    std::chrono::steady_clock::time_point last_;
};

constexpr std::int32_t LongRun = 10000000;

void BM_PipelineLongRun(benchmark::State& state) {
    RunCycles(state, true, false, LongRun);
}
void BM_PipelineLongRunWithProgress(benchmark::State& state) {
    TClockReadingListener listener;
    RunCycles(state, true, false, LongRun, &listener);
}

BENCHMARK(BM_PipelineLongRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipelineLongRunWithProgress)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
