/*
 * Drives the shared project logic through a small subclass whose control component is just a name,
 * a flag and some counters, over a machine that has the memories but no netlist. The scripted user
 * interface takes its answers from lists filled before a command and records the dialogs, messages
 * and inputs it was asked for. A test therefore queues answers, runs a command, then checks the
 * records, the files on disk and the counters. The project, its memory models and the machine
 * share state, so an edit or reset in one shows in the others.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../common/TempDir.h"
#include "common/FileIO.h"
#include "engine/Registers.h"
#include "isa/Program.h"
#include "machine/ArchSimulator.h"
#include "machine/DmemModel.h"
#include "machine/ImemModel.h"
#include "machine/ProjectBase.h"

using namespace dravik;

namespace {

// A machine without a netlist: only the shared parts around it.
class TBareMachine final : public TArchSimulator {
public:
    explicit TBareMachine(TProgram& p) : TArchSimulator(p, TMemoryLayout::Separate) {}
    int resets = 0;
    // The base does the real reset; the counter lets a test see that a command reset the machine,
    // and how often.
    void Reset() override {
        TArchSimulator::Reset();
        ++resets;
    }
};

// A project whose control component is a named flag.
class TTestProject final : public TProjectBase {
public:
    // The texts are passed by position: title prefix, extension, first line of the project file,
    // key of the control line, titles of the load and save dialogs, file filter and the message
    // for a corrupt file. The 3 is the access time of a new project.
    explicit TTestProject(TArchSimulator& sim)
        : TProjectBase(sim, {"Test Architecture", "tpr", "[Test Project]", "Control", "Load Test Project",
                             "Save Test Project", "Test Project (*.tpr)|*.tpr|All Files (*.*)|*.*",
                             "File Format Corrupt; test", 3}) {}
    std::string control = "Untitled.ctl";
    bool controlModified = false;
    int controlWrites = 0;
    std::int32_t appliedAccessTime = 0;
    std::string loadedControl;

protected:
    std::string ControlFileName() const override { return control; }
    std::string ControlExtension() const override { return "ctl"; }
    void NewControl() override { control = "Untitled.ctl"; }
    // Reading is split in two: the call returns a function, and the name changes only when that
    // function runs. So a project file can be read to its end before anything of the open project
    // is replaced. The name is captured by value because the function outlives this call.
    std::function<void()> ReadControl(const std::string& name) override {
        return [this, name] { loadedControl = control = name; };
    }
    bool ControlModified() override { return controlModified; }
    // Gives the name to save under, or nullopt when the user cancels. The dialog opens only while
    // the control is untitled. The chosen name is just returned here and taken over in
    // WriteControl, so a save stopped later leaves the control untitled.
    std::optional<std::string> ControlSaveName() override {
        if (control != "Untitled.ctl") return control;
        return UI().SaveDialog({"Save Control", "", "ctl", control, false, true});
    }
    void WriteControl(const std::string& name) override {
        std::ofstream(name) << "x";
        control = name;
        controlModified = false;
        ++controlWrites;
    }
    // Kept apart from the project's own value, so a test can tell that the time was handed on as
    // well as stored.
    void ApplyAccessTime(std::int32_t cycles) override { appliedAccessTime = cycles; }
};

// Binary mode keeps the CR LF line ends as they are in the file; the expected texts spell them
// out.
std::string ReadAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The order of the members matters: program is built from ui, machine from program and project
// from machine, and they are destroyed in reverse.
struct Project : ::testing::Test {
    test::TTempDir dir;
    TScriptedUserInterface ui;
    TProgram program{ui};
    TBareMachine machine{program};
    TTestProject project{machine};
    void SetUp() override { project.NewProject(); }
    std::string Path(const std::string& name) { return dir.File(name); }
};

TEST_F(Project, NewProjectIsUntitledAndReset) {
    EXPECT_EQ(project.Title(), "Test Architecture - Untitled.tpr");
    EXPECT_FALSE(project.Modified());
    EXPECT_EQ(project.MemoryAccessTime(), 3);
    EXPECT_EQ(project.appliedAccessTime, 3);
    // The number of resets a new project takes is left open; later tests compare with a count
    // taken just before the step they check.
    EXPECT_GE(machine.resets, 1);
}

struct TCountingListener : TProjectListener {
    int changes = 0;
    void ProjectChanged() override { ++changes; }
};

TEST_F(Project, FirstUseHintWhileNothingIsLoadedOrEdited) {
    TCountingListener listener;
    project.SetListener(&listener);
    const std::string hint = "Open a project with File > Open Project... (Ctrl+O); the bundled examples are "
                             "in the examples folder";
    EXPECT_EQ(project.FirstUseHint(), hint);
    // An edit ends it; a new project brings it back.
    project.MarkModified();
    EXPECT_EQ(project.FirstUseHint(), "");
    project.NewProject();
    EXPECT_EQ(project.FirstUseHint(), hint);
    // A data file loaded from its own window ends it, and the window hears of it.
    { std::ofstream(Path("d.dat")) << "[Data Memory]\r\nSize=2\r\nBase=0\r\n\r\n[Data Memory Content]\r\n"; }
    // The count is read before the load and compared with "greater", so one notification or
    // several will do.
    const int changes = listener.changes;
    machine.DmemModel().LoadData(Path("d.dat"));
    EXPECT_GT(listener.changes, changes);
    EXPECT_EQ(project.FirstUseHint(), "");
    project.NewProject();
    // A code file saved from its own window ends it too.
    ui.DialogAnswers = {Path("c.cod")};
    // SaveFileAs is called on the model, not on the project, so the project has to learn of the
    // new name from the model.
    EXPECT_TRUE(machine.ImemModel().SaveFileAs());
    EXPECT_EQ(project.FirstUseHint(), "");
    project.NewProject();
    // So does a project opened, and a named control.
    project.WriteProject(Path("p.tpr"));
    EXPECT_EQ(project.FirstUseHint(), "");
    project.NewProject();
    // Setting the field notifies nobody, so the hint can end only if FirstUseHint asks for the
    // control's name when it is called.
    project.control = Path("x.ctl");
    EXPECT_EQ(project.FirstUseHint(), "");
    // The listener is a local and dies before the fixture's project, which must not keep a pointer
    // to it.
    project.SetListener(nullptr);
}

TEST_F(Project, ConfirmAndSaveAnswers) {
    project.MarkModified();
    ui.MessageAnswers = {TMsgResult::Cancel};
    // The result says whether the caller may go on: Cancel gives false, No gives true without
    // saving, and Yes gives the outcome of the save.
    EXPECT_FALSE(project.ConfirmAndSave());
    ui.MessageAnswers = {TMsgResult::No};
    EXPECT_TRUE(project.ConfirmAndSave());
    EXPECT_EQ(ui.Messages.back().Text, "Save changes to Untitled.tpr?");
    EXPECT_EQ(ui.Messages.back().Title, "Confirm");
    // Yes: the untitled project asks for its name; cancelling stops.
    ui.MessageAnswers = {TMsgResult::Yes};
    // No dialog answer is queued, which the scripted interface treats like a cancelled dialog.
    EXPECT_FALSE(project.ConfirmAndSave());
    EXPECT_TRUE(project.Modified());
}

TEST_F(Project, ACancelledComponentDialogStopsTheSaveBeforeAnythingIsWritten) {
    project.MarkModified();
    // The untitled data and code files are unchanged; their names are still asked for, and cancelling
    // the control's dialog stops the save with nothing written.
    ui.DialogAnswers = {Path("d.dat"), Path("c.cod"), std::nullopt};
    EXPECT_FALSE(project.SaveProject());
    // Data, code and control were asked for; the dialog for the project file itself never came.
    EXPECT_EQ(ui.Dialogs.size(), 3u);
    EXPECT_EQ(ui.Dialogs.back().Title, "Save Control");
    EXPECT_TRUE(project.Modified());
    EXPECT_EQ(project.controlWrites, 0);
    // The data file had already been given a name, but names are collected first and files written
    // only once the last dialog is answered. The models keep their untitled names for the same
    // reason.
    EXPECT_FALSE(std::filesystem::exists(Path("d.dat")));
    EXPECT_FALSE(std::filesystem::exists(Path("c.cod")));
    EXPECT_EQ(machine.DmemModel().DataFileName(), "Untitled.dat");
    EXPECT_EQ(machine.ImemModel().CodeFileName(), "Untitled.cod");

    ui.Dialogs.clear();
    // The answers are used in the order of the dialogs: data, code, control, project. The lines of
    // the project file below come in another order, with the control first.
    ui.DialogAnswers = {Path("d.dat"), Path("c.cod"), Path("p.ctl"), Path("p.tpr")};
    EXPECT_TRUE(project.SaveProject());
    EXPECT_FALSE(project.Modified());
    EXPECT_EQ(ui.Dialogs.back().Title, "Save Test Project");
    EXPECT_EQ(ReadAll(Path("p.tpr")), "[Test Project]\r\nControl=p.ctl\r\nInstructionMemory=c.cod\r\n"
                                      "DataMemory=d.dat\r\nMemoryAccessTime=3\r\n");
    EXPECT_TRUE(std::filesystem::exists(Path("d.dat")));
    // Saved again under its names: no dialog, and only a component with unsaved changes is written.
    project.MarkModified();
    EXPECT_TRUE(project.SaveProject());
    EXPECT_EQ(ui.Dialogs.size(), 4u);
    // This one write is from the first save, which wrote the control although controlModified was
    // false, because it had only just got a name.
    EXPECT_EQ(project.controlWrites, 1);
    project.controlModified = true;
    EXPECT_TRUE(project.SaveProject());
    EXPECT_EQ(ui.Dialogs.size(), 4u);
    EXPECT_EQ(project.controlWrites, 2);
}

TEST_F(Project, FileStoresNamesRelativeToItsFolderAndOpensThem) {
    std::filesystem::create_directories(Path("sub"));
    project.control = Path("sub/prog.ctl");
    { std::ofstream(Path("sub/prog.ctl")) << "x"; }
    project.WriteProject(Path("p.tpr"));
    // The separator is stored as a backslash whatever the platform, and an untitled name is
    // written as it stands.
    EXPECT_EQ(ReadAll(Path("p.tpr")),
              "[Test Project]\r\nControl=sub\\prog.ctl\r\nInstructionMemory=Untitled.cod\r\n"
              "DataMemory=Untitled.dat\r\nMemoryAccessTime=3\r\n");
    // A second project starts with an empty loadedControl, so the name checked below can come only
    // from the file. Open has to turn the backslash back into the system's separator and add the
    // folder of the project file.
    TTestProject other(machine);
    other.Open(Path("p.tpr"));
    EXPECT_EQ(std::filesystem::path(other.loadedControl), std::filesystem::path(Path("sub/prog.ctl")));
    EXPECT_EQ(other.Title(), "Test Architecture - p.tpr");
    EXPECT_FALSE(other.Modified());
}

TEST_F(Project, CorruptFileOpensNothing) {
    { std::ofstream(Path("bad.tpr")) << "[Test Project]\r\nControl=x.ctl\r\nMemoryAccessTime=12\r\n"; }
    // 5 differs from the default of 3 and from the 12 in the file, so both a partial load and a
    // fall back to a new project would show. Setting it also marks the project as modified, which
    // must survive the failed open.
    project.SetMemoryAccessTime(5);
    const int resets = machine.resets;
    project.Open(Path("bad.tpr"));
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"File Format Corrupt; test"});
    // The control line stands before the end of the file, yet it must have no effect: the function
    // from ReadControl may run only after the whole file is accepted.
    EXPECT_EQ(project.loadedControl, "");
    EXPECT_EQ(project.MemoryAccessTime(), 5);
    EXPECT_EQ(project.appliedAccessTime, 5);
    EXPECT_EQ(project.Title(), "Test Architecture - Untitled.tpr");
    EXPECT_TRUE(project.Modified());
    EXPECT_EQ(machine.resets, resets);
}

TEST_F(Project, AccessTimeInputBox) {
    struct Case {
        const char* text;
        // Numbers are held within 1 to 9, even one too large for 32 bits, and blanks around a
        // number are ignored. "word" gives 1 and not the 9 left by the case before it, so text
        // that is no number doesn't keep the old value.
        int expected;
    } cases[] = {{"0", 1}, {"15", 9}, {"word", 1}, {"99999999999999", 9}, {" 5 ", 5}};
    for (const auto& c : cases) {
        ui.InputAnswers = {std::string(c.text)};
        int resets = machine.resets;
        project.AskMemoryAccessTime();
        EXPECT_EQ(project.MemoryAccessTime(), c.expected) << c.text;
        // One answer means one reset, also when the value was changed to fit the range.
        EXPECT_EQ(machine.resets, resets + 1);
        EXPECT_TRUE(project.Modified());
    }
    EXPECT_EQ(ui.Inputs.back(), "Enter Memory Access Time (1-9):");
    // A cancelled box keeps the 5 set by the last case.
    ui.InputAnswers = {std::nullopt};
    project.AskMemoryAccessTime();
    EXPECT_EQ(project.MemoryAccessTime(), 5);
}

TEST_F(Project, TraceFileEnablesTheTraceCommand) {
    EXPECT_FALSE(project.TraceAllowed());
    // Without a trace file the toggle has no effect.
    project.ToggleTrace();
    EXPECT_FALSE(project.TraceOn());
    ui.DialogAnswers = {Path("t.tra")};
    project.SetTraceFileCommand();
    EXPECT_TRUE(project.TraceAllowed());
    // Choosing a file only permits the trace; it still has to be switched on.
    EXPECT_FALSE(project.TraceOn());
    project.ToggleTrace();
    machine.ResetCommand();
    // The file is read while the trace is on, so its text must have reached the disk when
    // ResetCommand returns.
    EXPECT_EQ(ReadAll(Path("t.tra")).substr(0, 20), "     0  00000000: 00");
    // Cancelling the dialog gives up the file chosen before, and the command is disabled again.
    ui.DialogAnswers = {std::nullopt};
    project.SetTraceFileCommand();
    EXPECT_FALSE(project.TraceAllowed());
}

TEST_F(Project, StoreByTheMachineMarksTheProjectModified) {
    // No instruction runs here: the memory's notification is called directly and has to reach both
    // the data memory model and the project.
    machine.DataMemory().ContentsModified();
    EXPECT_TRUE(project.Modified());
    EXPECT_TRUE(machine.DmemModel().Modified());
}

} // namespace

TEST_F(Project, OpenExampleStartsItsDialogInTheExamplesFolder) {
    project.control = Path("ex.ctl");
    { std::ofstream(Path("ex.ctl")) << "x"; }
    project.WriteProject(Path("ex.tpr"));
    // The first call is cancelled and the second opens the file. OpenProjectCommand further down
    // finds the list empty and is cancelled too, but its dialog is still recorded.
    ui.DialogAnswers = {std::nullopt, Path("ex.tpr")};
    EXPECT_FALSE(project.OpenExampleCommand(dir.Path().string()));
    EXPECT_EQ(ui.Dialogs.back().Title, "Open Example");
    EXPECT_EQ(ui.Dialogs.back().Folder, dir.Path().string());
    EXPECT_TRUE(ui.Dialogs.back().MustExist);
    EXPECT_TRUE(project.OpenExampleCommand(dir.Path().string()));
    EXPECT_EQ(project.Title(), "Test Architecture - ex.tpr");
    // Open Project keeps its own title and lets the dialog choose its folder.
    EXPECT_FALSE(project.OpenProjectCommand());
    EXPECT_EQ(ui.Dialogs.back().Title, "Load Test Project");
    EXPECT_EQ(ui.Dialogs.back().Folder, "");
}
