/*
 * Ties the microcode editor and the simulator to the project handling in TProjectBase.
 * Construction routes the editor's change and file notifications to this project and gives the
 * simulator the editor; destruction takes both back. Replacing the microcode, resetting and the
 * check for changes first commit the cell being typed.
 */
#include "micro/MicroProject.h"

#include <memory>

#include "micro/MSimulator.h"
#include "micro/MicroAssembler.h"
#include "micro/MicroCode.h"
#include "micro/MicroEditorModel.h"

namespace dravik {

namespace {

// The values are matched by position, so their order must follow TKind.
TProjectBase::TKind MicroKind() {
    return {"Microprogrammed Architecture",
            "mpr",
            "[Microprogrammed Architecture Project]",
            "Microcode",
            "Load Microcode Project",
            "Save Microcode Project",
            "Microcode Project (*.mpr)|*.mpr|All Files (*.*)|*.*",
            MicroProjectCorruptText,
            4};
}

} // namespace

TMicroProject::TMicroProject(TMSimulator& simulator, TMicroEditorModel& editor)
    : TProjectBase(simulator, MicroKind()), msim_(simulator), editor_(editor) {
    msim_.SetEditor(&editor_);
    editor_.Code().SetChangeHandler([this] { MarkModified(); });
    editor_.SetFileHandler([this] { Changed(); });
    ApplyAccessTime(MemoryAccessTime());
}

// Both handlers capture this, so they are removed before the project goes; the editor is only
// referenced and may outlive it.
TMicroProject::~TMicroProject() {
    editor_.Code().SetChangeHandler(nullptr);
    editor_.SetFileHandler(nullptr);
    msim_.SetEditor(nullptr);
}

TMicroCode& TMicroProject::Code() {
    return editor_.Code();
}

std::string TMicroProject::ControlFileName() const {
    return editor_.Code().FileName();
}

void TMicroProject::NewControl() {
    editor_.CommitCurrentCell(); // nothing typed before is left to land in the new microcode
    editor_.HideValueList();
    editor_.Code().Clear();
}

// Reading happens now, replacing only when the returned function runs, so a read that throws
// leaves the current microcode in place. The shared pointer lets copies of that function use one
// loaded file.
std::function<void()> TMicroProject::ReadControl(const std::string& fileName) {
    auto file = std::make_shared<const TMicroCode::TFile>(editor_.Code().ReadFile(fileName));
    return [this, file] {
        editor_.CommitCurrentCell();
        editor_.HideValueList();
        editor_.Code().UseFile(*file);
    };
}

bool TMicroProject::ControlModified() {
    editor_.CommitCurrentCell();
    return editor_.Code().Changed();
}

std::optional<std::string> TMicroProject::ControlSaveName() {
    return editor_.SaveName();
}

void TMicroProject::WriteControl(const std::string& fileName) {
    editor_.WriteFile(fileName);
}

void TMicroProject::ApplyAccessTime(std::int32_t cycles) {
    msim_.SetMemoryAccessTime(cycles);
}

void TMicroProject::Reset() {
    editor_.CommitCurrentCell();
    TProjectBase::Reset();
}

bool TMicroProject::Clock() {
    // Assembles only when needed; if Assemble returns true, the simulator is not clocked.
    if (!editor_.Code().Assembled() && editor_.Assemble(ProceedAnywayText)) return false;
    msim_.ClockCommand(); // the simulator's run shows the uAR row in the editor
    return true;
}

} // namespace dravik
