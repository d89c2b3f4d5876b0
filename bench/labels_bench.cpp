// The label table under the instruction memory view of a full 32 KB code memory in which every word
// is a jump to the word after it: a full redisplay that generates the label of every target (the
// table starts empty), one that finds them all in place, and the lines of a save.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "common/UserInterface.h"
#include "engine/Memory.h"
#include "engine/Simulator.h"
#include "isa/Program.h"
#include "machine/ImemModel.h"

namespace {

using namespace dravik;

class TQuietReporter : public TStatusReporter {
public:
    bool ReportStatus(std::uint8_t) override { return true; }
};

class TAllJumps {
public:
    TAllJumps() {
        TConfiguration& c = program_.Configuration();
        c.SetCodeMemorySize(static_cast<std::int32_t>(TMemoryInterface::Bytes));
        c.SetOpcodeName(2, "j");
        c.SetOpcodeType(2, JType);
        c.SetOpcodeRepresentation(2, "j");
        program_.Apply();
        model_ = std::make_unique<TImemModel>(program_, memory_, TImemModel::PipelinedTitle);
        for (int i = 0; i < TMemoryInterface::Words; ++i)
            memory_.SetWord(i, 0x08000000); // j to the next word
    }

    TLabels& Labels() { return program_.Labels(); }
    TImemModel& Model() { return *model_; }

private:
    TScriptedUserInterface ui_;
    TProgram program_{ui_};
    TSimContext context_{program_.TrackBuffer()};
    TQuietReporter reporter_;
    TMemoryInterface memory_{context_, reporter_, TMemoryInterface::InstructionMemory,
                             TMemoryInterface::Bytes};
    std::unique_ptr<TImemModel> model_;
};

void BM_RedisplayGeneratingEveryLabel(benchmark::State& state) {
    TAllJumps machine;
    for (auto _ : state) {
        machine.Labels().Clear();
        machine.Model().ShowAll();
    }
    state.counters["labels"] = static_cast<double>(machine.Labels().Count());
}
BENCHMARK(BM_RedisplayGeneratingEveryLabel)->Unit(benchmark::kMillisecond);

void BM_RedisplayWithEveryLabelInPlace(benchmark::State& state) {
    TAllJumps machine;
    machine.Model().ShowAll();
    for (auto _ : state)
        machine.Model().ShowAll();
}
BENCHMARK(BM_RedisplayWithEveryLabelInPlace)->Unit(benchmark::kMillisecond);

void BM_FileLinesOfEveryRow(benchmark::State& state) {
    TAllJumps machine;
    machine.Model().ShowAll();
    for (auto _ : state)
        for (int row = 0; row <= machine.Model().LastRow(); ++row)
            benchmark::DoNotOptimize(machine.Model().FileLine(row));
}
BENCHMARK(BM_FileLinesOfEveryRow)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
