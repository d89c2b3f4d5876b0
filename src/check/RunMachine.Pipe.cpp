// The pipelined machine of the runner and the checks.
#include "check/RunMachine.h"

#include "isa/Program.h"
#include "machine/DmemModel.h"
#include "machine/ImemModel.h"
#include "pipe/PSimulator.h"
#include "pipe/PipeCode.h"
#include "pipe/PipeProject.h"

namespace dravik {

namespace {

// Settings go through the project, while Clock drives the simulator directly and measures what
// retired during the call.
class TPipelinedMachine final : public TRunMachine {
public:
    // As the pipelined window is created: the functionality table, the simulator (no delay slots,
    // forwarding on, rewind enabled), then a new project, which resets the simulator.
    explicit TPipelinedMachine(TProgram& program)
        : code_(program.Configuration(), program.Encoding(), program.FileIO(), program.UserInterface()),
          sim_(program, code_), project_(sim_, code_) {
        project_.NewProject();
    }

    const char* MachineName() const override { return "pipelined"; }
    TArchSimulator& Simulator() override { return sim_; }
    TProjectBase& Project() override { return project_; }
    // Gives CopyPipelinedMachine the concrete type, since Project offers only the base class
    // without the functionality table.
    TPipeProject& PipeProject() { return project_; }
    std::vector<std::string> ComponentFiles() override {
        return {sim_.ImemModel().CodeFileName(), sim_.DmemModel().DataFileName(),
                code_.FunctionalityFileName()};
    }
    void SetForwarding(bool on) override { project_.SetForwarding(on); }
    void SetDelaySlots(int slots) override { project_.SetDelaySlots(slots); }

    // The window's Clock with "multiple cycles" checked; the simulator counts the retiring cycles.
    void Clock(std::int32_t cycles) override {
        TClockSettings& settings = sim_.Settings();
        settings.MultipleCycles = true;
        sim_.SetCycleCount(cycles);
        // The simulator's count runs on from one Clock to the next, so the difference is what this
        // call retired: 40 before and 52 after give 12.
        const std::int64_t before = sim_.RetiredCount();
        try {
            sim_.ClockCommand();
        } catch (...) {
            retired_ = sim_.RetiredCount() - before; // the cycles run before an error count too
            throw;
        }
        retired_ = sim_.RetiredCount() - before;
    }

    std::optional<std::int64_t> Retired() const override { return retired_; }
    std::optional<std::int64_t> RetiredCount() override { return sim_.RetiredCount(); }
    bool HasPipeline() const override { return true; }
    void EnableDiagrams() override {
        // The command is a toggle, so without the test a second call would switch the diagrams off
        // again.
        if (!project_.DiagramsEnabled()) project_.ToggleDiagrams();
    }
    const TActivityDiagram* ActivityDiagram() override { return sim_.ActivityDiagram(); }

private:
    // The order of these members matters: sim_ is constructed from code_, and project_ from both,
    // and C++ initialises members in the order of declaration.
    TPipeCode code_;
    TPSimulator sim_;
    TPipeProject project_;
    std::int64_t retired_ = 0;
};

} // namespace

std::unique_ptr<TRunMachine> MakePipelinedMachine(TProgram& program) {
    return std::make_unique<TPipelinedMachine>(program);
}

// The new machine starts with an empty project of its own, and the source's contents are then
// written over it piece by piece.
std::unique_ptr<TRunMachine> CopyPipelinedMachine(TProgram& program, TPipeProject& source) {
    auto machine = std::make_unique<TPipelinedMachine>(program);
    TPipeProject& project = machine->PipeProject();
    const TPipeCode& from = source.Functionality();
    TPipeCode& to = project.Functionality();
    // Column 0 and the columns that are not editable are left as the new table has them. The
    // source's opcode count bounds the loop for both tables, which is why both programs need the
    // same configuration.
    for (int opcode = 0; opcode < from.NumberOfOpcodes(); ++opcode)
        for (int column = 1; column < TPipeCode::NumberOfColumns; ++column)
            if (from.IsEditable(column)) to.SetCell(opcode, column, from.Cell(opcode, column));
    CopyMemories(source.Simulator(), project.Simulator());
    project.SetForwarding(source.Forwarding());
    project.SetDelaySlots(source.DelaySlots());
    project.SetMemoryAccessTime(source.MemoryAccessTime());
    // Comes last, so that the copy starts with the memories and settings just written.
    project.Reset();
    return machine;
}

} // namespace dravik
