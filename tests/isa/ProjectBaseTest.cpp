/*
 * Checks the project handling shared by the architectures: new, open, save, confirm, access time
 * and trace. TTestProject supplies the control component as a simple file name with a modified
 * flag, and TBareMachine supplies a simulator that counts its resets. A scripted user interface
 * takes the place of the user: tests queue answers to messages, file dialogs and input boxes, then
 * inspect what was asked. Project files are written to and read from a temporary folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../common/TempDir.h"
#include "common/FileIO.h"
#include "engine/Registers.h"
#include "isa/ArchSimulator.h"
#include "isa/DmemModel.h"
#include "isa/ImemModel.h"
#include "isa/Program.h"
#include "isa/ProjectBase.h"

using namespace dravik;

namespace {

// A machine without a netlist: only the shared parts around it.
class TBareMachine final : public TArchSimulator {
public:
    explicit TBareMachine(TProgram& p) : TArchSimulator(p, TMemoryLayout::Separate) {}
    int resets = 0;
    void Reset() override {
        // The base reset has to run as well, since the trace test relies on what it does; the
        // counter only adds to it.
        TArchSimulator::Reset();
        ++resets;
    }
};

// A project whose control component is a named flag.
class TTestProject final : public TProjectBase {
public:
    // These settings come back in the expectations: the window title, the file extension, the
    // section and key in the project file, the dialog titles, the message for a corrupt file and
    // the default access time of 3.
    explicit TTestProject(TArchSimulator& sim)
        : TProjectBase(sim, {"Test Architecture", "tpr", "[Test Project]", "Control", "Load Test Project",
                             "Save Test Project", "Test Project (*.tpr)|*.tpr|All Files (*.*)|*.*",
                             "File Format Corrupt; test", 3}) {}
    std::string control = "Untitled.ctl";
    bool controlModified = false;
    std::int32_t appliedAccessTime = 0;
    std::string loadedControl;

protected:
    std::string ControlFileName() const override { return control; }
    std::string ControlExtension() const override { return "ctl"; }
    void NewControl() override { control = "Untitled.ctl"; }
    // Records the name twice: control follows later changes, while loadedControl stays empty until
    // a load really happens.
    void LoadControl(const std::string& name) override { loadedControl = control = name; }
    // False means that the user cancelled, which stops the saving of the whole project. Having
    // nothing to save counts as success and opens no dialog.
    bool SaveControl() override {
        if (!controlModified) return true;
        auto name = UI().SaveDialog({"Save Control", "", "ctl", control, false, true});
        if (!name) return false;
        control = *name;
        // Cleared only after a name was given, so a cancelled dialog leaves the component marked
        // as changed.
        controlModified = false;
        return true;
    }
    void ApplyAccessTime(std::int32_t cycles) override { appliedAccessTime = cycles; }
};

std::string ReadAll(const std::string& name) {
    // Binary mode keeps the CR LF line ends, which the tests compare exactly.
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The order of the members matters: the program is built on ui, the machine on the program and the
// project on the machine, and they are destroyed in reverse.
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
    // Only a lower bound is checked, so NewProject may reset the machine more than once.
    EXPECT_GE(machine.resets, 1);
}

TEST_F(Project, ConfirmAndSaveAnswers) {
    project.MarkModified();
    ui.MessageAnswers = {TMsgResult::Cancel};
    EXPECT_FALSE(project.ConfirmAndSave());
    ui.MessageAnswers = {TMsgResult::No};
    // No lets the caller go on without saving. The question appears again after the Cancel above
    // because that left the project modified.
    EXPECT_TRUE(project.ConfirmAndSave());
    EXPECT_EQ(ui.Messages.back().Text, "Save changes to Untitled.tpr?");
    EXPECT_EQ(ui.Messages.back().Title, "Confirm");
    // Yes: the untitled project asks for its name; cancelling stops.
    ui.MessageAnswers = {TMsgResult::Yes};
    // No dialog answer is queued, which works like cancelling the Save As dialog, so the changes
    // stay unsaved.
    EXPECT_FALSE(project.ConfirmAndSave());
    EXPECT_TRUE(project.Modified());
}

TEST_F(Project, CancelledComponentSaveStopsOnlyWhenItHasChanges) {
    project.MarkModified();
    project.controlModified = true;
    // The untitled data and code files are unchanged: cancelling their Save As counts as saved.
    ui.DialogAnswers = {std::nullopt, std::nullopt, std::nullopt};
    // The first two answers go to the data and code files, the third to the control component. Its
    // cancellation ends the save before the project's own dialog, so "Save Control" is the last
    // one shown.
    EXPECT_FALSE(project.SaveProject());
    EXPECT_EQ(ui.Dialogs.back().Title, "Save Control");
    project.controlModified = false;
    // The unchanged control component now asks nothing, so the third answer becomes the name of
    // the project file.
    ui.DialogAnswers = {std::nullopt, std::nullopt, Path("p.tpr")};
    EXPECT_TRUE(project.SaveProject());
    EXPECT_FALSE(project.Modified());
}

TEST_F(Project, FileStoresNamesRelativeToItsFolderAndOpensThem) {
    std::filesystem::create_directories(Path("sub"));
    project.control = Path("sub/prog.ctl");
    { std::ofstream(Path("sub/prog.ctl")) << "x"; }
    project.WriteProject(Path("p.tpr"));
    // The full path of the control file is stored relative to the project's folder, with a
    // backslash. Components still untitled are stored by their bare names.
    EXPECT_EQ(ReadAll(Path("p.tpr")),
              "[Test Project]\r\nControl=sub\\prog.ctl\r\nInstructionMemory=Untitled.cod\r\n"
              "DataMemory=Untitled.dat\r\nMemoryAccessTime=3\r\n");
    TTestProject other(machine);
    other.Open(Path("p.tpr"));
    // Opening turns the relative name back into a full path. Comparing paths instead of strings
    // ignores differences in separators that the platform treats as equal.
    EXPECT_EQ(std::filesystem::path(other.loadedControl), std::filesystem::path(Path("sub/prog.ctl")));
    EXPECT_EQ(other.Title(), "Test Architecture - p.tpr");
    EXPECT_FALSE(other.Modified());
}

TEST_F(Project, CorruptFileLoadsNoComponentAndClampsTheAccessTime) {
    { std::ofstream(Path("bad.tpr")) << "[Test Project]\r\nControl=x.ctl\r\nMemoryAccessTime=12\r\n"; }
    project.Open(Path("bad.tpr"));
    EXPECT_EQ(ui.MessageTexts().back(), "File Format Corrupt; test");
    // Although the file names x.ctl, LoadControl was not called. The access time is still taken,
    // with 12 limited to 9.
    EXPECT_EQ(project.loadedControl, "");
    EXPECT_EQ(project.MemoryAccessTime(), 9);
}

TEST_F(Project, AccessTimeInputBox) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{"0", 1}, {"15", 9}, {"word", 1}, {"99999999999999", 9}, {" 5 ", 5}};
    // Numbers are limited to 1 to 9 and text without a number counts as the minimum. The long
    // number would not fit 32 bits, yet it still ends at the upper limit.
    for (const auto& c : cases) {
        ui.InputAnswers = {std::string(c.text)};
        int resets = machine.resets;
        project.AskMemoryAccessTime();
        EXPECT_EQ(project.MemoryAccessTime(), c.expected) << c.text;
        // Each accepted answer resets the machine exactly once.
        EXPECT_EQ(machine.resets, resets + 1);
        EXPECT_TRUE(project.Modified());
    }
    EXPECT_EQ(ui.Inputs.back(), "Enter Memory Access Time (1-9):");
    ui.InputAnswers = {std::nullopt};
    project.AskMemoryAccessTime();
    // Cancelling keeps the 5 from the last case.
    EXPECT_EQ(project.MemoryAccessTime(), 5);
}

TEST_F(Project, TraceFileEnablesTheTraceCommand) {
    EXPECT_FALSE(project.TraceAllowed());
    // Has no effect while there is no trace file.
    project.ToggleTrace();
    EXPECT_FALSE(project.TraceOn());
    ui.DialogAnswers = {Path("t.tra")};
    project.SetTraceFileCommand();
    EXPECT_TRUE(project.TraceAllowed());
    // Choosing a file only permits tracing; it takes a separate toggle to start it.
    EXPECT_FALSE(project.TraceOn());
    project.ToggleTrace();
    // With tracing on, the reset alone already writes the first line of the trace.
    machine.ResetCommand();
    EXPECT_EQ(ReadAll(Path("t.tra")).substr(0, 20), "     0  00000000: 00");
    ui.DialogAnswers = {std::nullopt};
    project.SetTraceFileCommand();
    // Cancelling the file dialog gives up the earlier trace file, so tracing is no longer allowed.
    EXPECT_FALSE(project.TraceAllowed());
}

TEST_F(Project, StoreByTheMachineMarksTheProjectModified) {
    // The memory's notice has to reach both its model and the project, otherwise closing could
    // lose the change without a question.
    machine.DataMemory().ContentsModified();
    EXPECT_TRUE(project.Modified());
    EXPECT_TRUE(machine.DmemModel().Modified());
}

} // namespace

TEST_F(Project, OpenExampleStartsItsDialogInTheExamplesFolder) {
    project.control = Path("ex.ctl");
    { std::ofstream(Path("ex.ctl")) << "x"; }
    project.WriteProject(Path("ex.tpr"));
    // The first answer cancels the dialog and the second picks the file, so the same command is
    // tried both ways.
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
