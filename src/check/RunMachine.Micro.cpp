// The microprogrammed machine of the runner and the checks.
#include "check/RunMachine.h"

#include "isa/Program.h"
#include "machine/DmemModel.h"
#include "machine/ImemModel.h"
#include "micro/MSimulator.h"
#include "micro/MicroCode.h"
#include "micro/MicroEditorModel.h"
#include "micro/MicroProject.h"

namespace dravik {

namespace {

class TMicroprogrammedMachine final : public TRunMachine {
public:
    // As the microprogrammed window opens: the control store and its editor, the simulator (rewind
    // enabled), then a new project, which resets the simulator.
    explicit TMicroprogrammedMachine(TProgram& program)
        : code_(program.Configuration(), program.Encoding(), program.Unravel(), program.FileIO(),
                program.UserInterface()),
          editor_(code_, program.UserInterface()), sim_(program, code_), project_(sim_, editor_) {
        project_.NewProject();
    }

    const char* MachineName() const override { return "microprogrammed"; }
    TArchSimulator& Simulator() override { return sim_; }
    TProjectBase& Project() override { return project_; }
    TMicroProject& MicroProject() { return project_; }
    std::vector<std::string> ComponentFiles() override {
        return {sim_.ImemModel().CodeFileName(), sim_.DmemModel().DataFileName(), code_.FileName()};
    }
    void SetForwarding(bool) override {}
    void SetDelaySlots(int) override {}

    // The window's Clock: the microcode is assembled first when it is not ("Proceed anyway?" is
    // answered by the user interface), then the kernel's multi-cycle run.
    void Clock(std::int32_t cycles) override {
        TClockSettings& settings = sim_.Settings();
        settings.MultipleCycles = true;
        sim_.SetCycleCount(cycles);
        project_.Clock();
    }

    std::optional<std::int64_t> Retired() const override { return std::nullopt; }
    std::optional<std::int64_t> RetiredCount() override { return std::nullopt; }
    bool HasPipeline() const override { return false; }
    void EnableDiagrams() override {}
    const TActivityDiagram* ActivityDiagram() override { return nullptr; }

private:
    TMicroCode code_;
    TMicroEditorModel editor_;
    TMSimulator sim_;
    TMicroProject project_;
};

} // namespace

std::unique_ptr<TRunMachine> MakeMicroprogrammedMachine(TProgram& program) {
    return std::make_unique<TMicroprogrammedMachine>(program);
}

std::unique_ptr<TRunMachine> CopyMicroprogrammedMachine(TProgram& program, TMicroProject& source) {
    auto machine = std::make_unique<TMicroprogrammedMachine>(program);
    TMicroProject& project = machine->MicroProject();
    const TMicroCode& from = source.Code();
    TMicroCode& to = project.Code();
    for (int row = 0; row < from.MicroCodeSize(); ++row)
        if (!from.RowEmpty(row)) to.ReadRowLine(row, from.RowLine(row));
    for (int opcode = 0; opcode < from.NumberOfOpcodes(); ++opcode)
        for (int table = 1; table <= from.NumberOfJumpTables(); ++table)
            to.SetJumpCell(opcode, table, from.JumpCell(opcode, table));
    // Not assembled yet: the first Clock assembles it, as the window's does after an edit.
    to.MarkChanged();
    CopyMemories(source.Simulator(), project.Simulator());
    project.SetMemoryAccessTime(source.MemoryAccessTime());
    project.Reset();
    return machine;
}

} // namespace dravik
