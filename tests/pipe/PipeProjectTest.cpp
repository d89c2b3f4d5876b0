/*
 * Drives a pipeline project through its whole life on a real simulator and real files in a
 * temporary folder: new, edit, save, open, failed open, cancelled save and close. The tests queue
 * the answers to the dialogs in the scripted user interface, call the project's commands, and then
 * compare the file bytes, the simulator's state, the titles and the modified flag. Answers are
 * used up in the order of the dialogs, which is data memory, instruction memory, functionality
 * table and project file, so the queue must be filled in that order before the command runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PipeFixture.h"
#include "common/Errors.h"
#include "common/TempDir.h"
#include "machine/DmemModel.h"
#include "pipe/PipeProject.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// Starts each test from an untitled, unmodified project with memory access time 3, forwarding on
// and no delay slots. Many expectations below rest on these defaults, so a changed default shows
// up in several tests at once.
class PipeProjectTest : public ::testing::Test {
protected:
    PipeProjectTest() {
        // This also replaces the functionality table that the rig filled in its constructor, so a
        // test that needs the machine to execute real instructions has to call FillTable again.
        project.NewProject();
        std::filesystem::create_directories(dir.Path() / "proj");
        std::filesystem::create_directories(dir.Path() / "data");
    }

    // A project file with the component names of an untitled project and the three settings.
    std::string WriteSettings(const std::string& accessTime, const std::string& forwarding,
                              const std::string& delaySlot) {
        // No files with the three Untitled names are written here, and the settings tests still
        // expect the project to open without a message. The values go in as raw text so that a
        // case can try ones outside their range.
        return dir.Write("s.ppr", "[Pipelined Architecture Project]\r\nPipelineFunctionality=Untitled.pfu\r\n"
                                  "InstructionMemory=Untitled.cod\r\nDataMemory=Untitled.dat\r\n"
                                  "MemoryAccessTime=" +
                                      accessTime + "\r\nForwarding=" + forwarding +
                                      "\r\nDelaySlot=" + delaySlot + "\r\n");
    }
    // Answers the four save dialogs of a new project: data in data/, the rest in proj/.
    void AnswerSaveDialogs() {
        // The data file goes to a folder beside the project's own, so the project file has to name
        // it by a relative path that climbs out of proj.
        for (const char* name : {"data/d.dat", "proj/c.cod", "proj/f.pfu", "proj/p.ppr"})
            rig.UI.DialogAnswers.push_back(dir.File(name));
    }
    // A good project with delay slot 1, saved, opened again and its data memory edited (word 0 is
    // 0x77): the bytes of its project file.
    std::string OpenEditedProject() {
        rig.Load({"addi r1,r0,7"});
        project.SetDelaySlots(1);
        AnswerSaveDialogs();
        EXPECT_TRUE(project.SaveProject());
        // Taken before the edit below. The edit touches the data memory alone, so a later save of
        // the same project must produce these same bytes again.
        const std::string bytes = TTempDir::Read(dir.File("proj/p.ppr"));
        project.Open(dir.File("proj/p.ppr"));
        TDmemModel& data = rig.Sim->DmemModel();
        // A keystroke comes first, as in the window, and by itself already marks the project as
        // modified. The text is then set and committed, and it is read as hexadecimal, so "77"
        // becomes 0x77.
        data.KeyTyped();
        data.SetCellText(0, 1, "77");
        data.CommitEdit();
        EXPECT_TRUE(project.Modified());
        return bytes;
    }
    std::vector<std::string> DialogTitles() const {
        std::vector<std::string> titles;
        for (const auto& d : rig.UI.Dialogs)
            titles.push_back(d.Title);
        return titles;
    }
    // SetCell takes the index of a value in its column, not its text. A name that is not in the
    // list gives the size of the list, one past the last valid index, so spell it exactly as the
    // column does.
    int AluIndex(const std::string& name) const {
        const auto& values = rig.Code->ColumnValues(PipeColAlu);
        return static_cast<int>(std::find(values.begin(), values.end(), name) - values.begin());
    }

    TTempDir dir;
    TPipeRig rig;
    // Built from objects that rig owns, so it must stay declared after rig. Members are destroyed
    // in reverse order, which ends the project before the simulator and the table, and the folder
    // last.
    TPipeProject project{*rig.Sim, *rig.Code};
};

TEST_F(PipeProjectTest, SavingANewProjectNamesTheComponentsFirst) {
    project.SetMemoryAccessTime(5);
    project.SetForwarding(false);
    project.SetDelaySlots(2);
    AnswerSaveDialogs();
    EXPECT_TRUE(project.SaveProject());
    EXPECT_EQ(DialogTitles(),
              (std::vector<std::string>{"Save Data Memory", "Save Instruction Memory",
                                        "Save Pipeline Functionality", "Save Pipeline Project"}));
    // Component names are written relative to the project file's folder, with backslashes: files
    // in proj appear by bare name, while the data file next door becomes ..\data\d.dat. Lines end
    // in CR LF and forwarding is spelled yes or no.
    EXPECT_EQ(TTempDir::Read(dir.File("proj/p.ppr")), "[Pipelined Architecture Project]\r\n"
                                                      "PipelineFunctionality=f.pfu\r\n"
                                                      "InstructionMemory=c.cod\r\n"
                                                      "DataMemory=..\\data\\d.dat\r\n"
                                                      "MemoryAccessTime=5\r\n"
                                                      "Forwarding=no\r\n"
                                                      "DelaySlot=2\r\n");
    EXPECT_FALSE(project.Modified());
    EXPECT_EQ(project.Title(), "Pipelined Architecture - p.ppr");
}

TEST_F(PipeProjectTest, OpenLoadsTheComponentsFromTheProjectFolder) {
    rig.Load({"addi r1,r0,7"});
    const TValue word = rig.Sim->InstructionMemory().Word(0);
    rig.Sim->DataMemory().SetWord(1, 0x1234);
    rig.Code->SetCell(OpAdd, PipeColAlu, AluIndex("SUB"));
    project.SetDelaySlots(1);
    AnswerSaveDialogs();
    ASSERT_TRUE(project.SaveProject());
    project.NewProject();
    // NewProject keeps the delay slots, so they are set back by hand. Otherwise the 1 expected
    // after opening could be left over from before instead of coming from the file.
    project.SetDelaySlots(0);
    ASSERT_EQ(rig.Sim->InstructionMemory().Word(0), 0);
    // The component names in the file are bare or relative. With the working directory elsewhere,
    // they can be found only if they are resolved against the folder of the project file.
    ASSERT_NE(std::filesystem::current_path(), dir.Path() / "proj");

    project.Open(dir.File("proj/p.ppr"));
    EXPECT_EQ(rig.Sim->InstructionMemory().Word(0), word);
    EXPECT_EQ(rig.Sim->DataMemory().Word(1), 0x1234);
    EXPECT_EQ(rig.Code->CellText(OpAdd, PipeColAlu), "SUB");
    EXPECT_EQ(project.DelaySlots(), 1);
    EXPECT_TRUE(rig.UI.Messages.empty());
    EXPECT_FALSE(project.Modified());
    EXPECT_EQ(project.Title(), "Pipelined Architecture - p.ppr");
}

TEST_F(PipeProjectTest, ACorruptProjectFileLeavesTheOpenProjectAsItWas) {
    // The open project has unsaved data, which makes a partial load visible: it would replace word
    // 0, clear the modified flag or change the file names.
    const std::string projectBytes = OpenEditedProject();
    TDmemModel& data = rig.Sim->DmemModel();
    const TValue word = rig.Sim->InstructionMemory().Word(0);

    // Another project without its DelaySlot key, whose component files all read well.
    dir.Write("proj/other.cod", "[Code Memory Content]\r\n       |           | addi r2,r0,9\r\n");
    dir.Write("proj/other.pfu", TTempDir::Read(dir.File("proj/f.pfu")));
    dir.Write("proj/other.dat", TTempDir::Read(dir.File("data/d.dat")));
    // Access time 4 and forwarding off differ from the open project's 3 and on, so a setting taken
    // over before the missing key is noticed would fail the checks below.
    const std::string otherBytes = "[Pipelined Architecture Project]\r\n"
                                   "PipelineFunctionality=other.pfu\r\n"
                                   "InstructionMemory=other.cod\r\n"
                                   "DataMemory=other.dat\r\n"
                                   "MemoryAccessTime=4\r\n"
                                   "Forwarding=no\r\n";
    const std::string other = dir.Write("proj/other.ppr", otherBytes);
    const std::string otherData = TTempDir::Read(dir.File("proj/other.dat"));
    const std::string oldData = TTempDir::Read(dir.File("data/d.dat"));
    project.Open(other);
    // A malformed project file is reported by a message and Open returns normally. The next test
    // shows the other path, where a component file that cannot be read ends in an exception and no
    // message.
    ASSERT_EQ(rig.UI.Messages.size(), 1u);
    EXPECT_EQ(rig.UI.Messages[0].Text,
              "File Format Corrupt; memory modules and pipeline functionality not loaded");
    EXPECT_EQ(rig.UI.Messages[0].Title, "Warning");
    EXPECT_EQ(rig.UI.Messages[0].Icon, TMsgIcon::Information);
    EXPECT_TRUE(std::filesystem::equivalent(project.FileName(), dir.File("proj/p.ppr")));
    EXPECT_EQ(project.Title(), "Pipelined Architecture - p.ppr");
    EXPECT_TRUE(project.Modified());
    EXPECT_TRUE(project.Forwarding());
    EXPECT_EQ(project.DelaySlots(), 1);
    EXPECT_EQ(rig.Sim->MemoryAccessTime(), 3);
    // The edit must survive as an unsaved one: if the flag were cleared while word 0 stayed 0x77,
    // the save below would skip the data file and lose the edit.
    EXPECT_TRUE(data.Modified());
    EXPECT_EQ(rig.Sim->DataMemory().Word(0), 0x77);
    EXPECT_EQ(rig.Sim->InstructionMemory().Word(0), word);

    // Save Project writes the open project under its own names; the corrupt one is left as it is.
    EXPECT_TRUE(project.SaveProject());
    EXPECT_EQ(TTempDir::Read(dir.File("proj/p.ppr")), projectBytes);
    // The data file must have changed, because the save carries the pending 0x77 to it. The
    // project file keeps its bytes, as neither names nor settings were altered.
    EXPECT_NE(TTempDir::Read(dir.File("data/d.dat")), oldData);
    EXPECT_EQ(TTempDir::Read(other), otherBytes);
    EXPECT_EQ(TTempDir::Read(dir.File("proj/other.dat")), otherData);
}

TEST_F(PipeProjectTest, AProjectWithAFileThatCannotBeReadLeavesTheOpenProjectAsItWas) {
    // Same starting point as the previous test, but the failure comes later in the load, when the
    // project file itself has already been accepted.
    const std::string projectBytes = OpenEditedProject();
    TDmemModel& data = rig.Sim->DmemModel();
    const TValue code = rig.Sim->InstructionMemory().Word(0);

    // Another project whose code and table read well but whose data file is missing.
    dir.Write("proj/other.cod", "[Code Memory Content]\r\n       |           | addi r2,r0,9\r\n");
    dir.Write("proj/other.pfu", TTempDir::Read(dir.File("proj/f.pfu")));
    const std::string other = dir.Write("proj/other.ppr", "[Pipelined Architecture Project]\r\n"
                                                          "PipelineFunctionality=other.pfu\r\n"
                                                          "InstructionMemory=other.cod\r\n"
                                                          "DataMemory=gone.dat\r\n"
                                                          "MemoryAccessTime=5\r\n"
                                                          "Forwarding=no\r\n"
                                                          "DelaySlot=2\r\n");
    // A try block is used instead of EXPECT_THROW because the text of the error is checked too: it
    // has to name the file that could not be read.
    try {
        project.Open(other);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_NE(std::string(error.what()).find("gone.dat"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(rig.UI.Messages.empty());
    EXPECT_TRUE(std::filesystem::equivalent(project.FileName(), dir.File("proj/p.ppr")));
    EXPECT_EQ(project.Title(), "Pipelined Architecture - p.ppr");
    EXPECT_TRUE(project.Modified());
    EXPECT_TRUE(project.Forwarding());
    EXPECT_EQ(project.DelaySlots(), 1);
    // The rejected file asks for access time 5, forwarding off and 2 delay slots. Project and
    // simulator are both checked for the time, since each of them can be asked for it and they
    // must agree.
    EXPECT_EQ(project.MemoryAccessTime(), 3);
    EXPECT_EQ(rig.Sim->MemoryAccessTime(), 3);
    EXPECT_TRUE(std::filesystem::equivalent(data.DataFileName(), dir.File("data/d.dat")));
    EXPECT_TRUE(data.Modified());
    EXPECT_EQ(rig.Sim->DataMemory().Word(0), 0x77);
    EXPECT_TRUE(std::filesystem::equivalent(rig.Sim->ImemModel().CodeFileName(), dir.File("proj/c.cod")));
    EXPECT_FALSE(rig.Sim->ImemModel().Modified());
    // other.cod assembles without trouble and holds a different instruction, so the old word here
    // shows that components which read well are not taken over on their own either.
    EXPECT_EQ(rig.Sim->InstructionMemory().Word(0), code);
    EXPECT_TRUE(std::filesystem::equivalent(rig.Code->FunctionalityFileName(), dir.File("proj/f.pfu")));

    // Save Project writes the old project under its own names, with the edit.
    EXPECT_TRUE(project.SaveProject());
    EXPECT_EQ(TTempDir::Read(dir.File("proj/p.ppr")), projectBytes);
    // Empties the memories first, so that the values checked after the next Open must come from
    // the files just saved.
    project.NewProject();
    project.Open(dir.File("proj/p.ppr"));
    EXPECT_EQ(rig.Sim->DataMemory().Word(0), 0x77);
    EXPECT_EQ(rig.Sim->InstructionMemory().Word(0), code);
}

TEST_F(PipeProjectTest, SaveProjectLeavesComponentFilesWithoutChangesAsTheyAre) {
    // A code file with a comment, a line that does not assemble and more lines than the code range,
    // and a table file with a comment of its own.
    std::string codeBytes = "[Code Memory Content]\r\n; a comment\r\n"
                            "0000: 00000000 | start      | addi r1,r0,7\r\n"
                            "0004: 00000000 |            | bogus r9\r\n";
    // The bound is inclusive: these are RowCount() + 1 lines on top of the two above, so the file
    // holds more code than the memory has rows. Writing it back from memory could not reproduce
    // its bytes.
    for (int row = 0; row <= rig.Sim->ImemModel().RowCount(); ++row)
        codeBytes += "           |            | add r1,r1,r1\r\n";
    dir.Write("proj/c.cod", codeBytes);
    rig.Code->WriteFunctionality(dir.File("proj/f.pfu"));
    // The added line acts as a marker. It is not part of the table in memory, so it disappears as
    // soon as the file is written again.
    const std::string tableBytes = TTempDir::Read(dir.File("proj/f.pfu")) + "; kept\r\n";
    dir.Write("proj/f.pfu", tableBytes);
    rig.Sim->DmemModel().WriteData(dir.File("proj/d.dat"));
    const std::string file = dir.Write("proj/p.ppr", "[Pipelined Architecture Project]\r\n"
                                                     "PipelineFunctionality=f.pfu\r\n"
                                                     "InstructionMemory=c.cod\r\n"
                                                     "DataMemory=d.dat\r\n"
                                                     "MemoryAccessTime=3\r\n"
                                                     "Forwarding=yes\r\n"
                                                     "DelaySlot=0\r\n");
    project.Open(file);
    ASSERT_EQ(rig.Sim->InstructionMemory().Word(1), 0); // the line that does not assemble

    // Only the data memory changes: only its file is written, as its window's Save File writes it.
    TDmemModel& data = rig.Sim->DmemModel();
    data.KeyTyped();
    data.SetCellText(0, 1, "12345678");
    data.CommitEdit();
    EXPECT_TRUE(project.SaveProject());
    // The components already have names from the project file, so no save dialog may appear.
    EXPECT_TRUE(rig.UI.Dialogs.empty());
    EXPECT_EQ(TTempDir::Read(dir.File("proj/c.cod")), codeBytes);
    EXPECT_EQ(TTempDir::Read(dir.File("proj/f.pfu")), tableBytes);
    EXPECT_FALSE(data.Modified());
    const std::string dataBytes = TTempDir::Read(dir.File("proj/d.dat"));
    // Writes the data once more by the window's own command. Equal bytes before and after show
    // that the project and the window produce the same format.
    ASSERT_TRUE(data.SaveFile());
    EXPECT_EQ(TTempDir::Read(dir.File("proj/d.dat")), dataBytes);
    EXPECT_NE(dataBytes.find("12345678"), std::string::npos);

    // A changed table is written again.
    rig.Code->SetCell(OpAdd, PipeColAlu, AluIndex("SUB"));
    EXPECT_TRUE(project.SaveProject());
    // The missing marker proves the rewrite, while the code file, still unchanged, keeps its odd
    // lines.
    EXPECT_EQ(TTempDir::Read(dir.File("proj/f.pfu")).find("; kept"), std::string::npos);
    EXPECT_EQ(TTempDir::Read(dir.File("proj/c.cod")), codeBytes);
    // An unchanged component whose file is gone is written again.
    std::filesystem::remove(dir.File("proj/c.cod"));
    EXPECT_TRUE(project.SaveProject());
    // The label is found again because the file is rebuilt from the code in memory. Finding it
    // with a bar and a space also shows that it stands in its column.
    EXPECT_NE(TTempDir::Read(dir.File("proj/c.cod")).find("| start "), std::string::npos);
}

// One set of raw texts for the project file and the settings that opening it must produce.
struct TSettingsCase {
    const char* AccessTime;
    const char* Forwarding;
    const char* DelaySlot;
    std::int32_t ExpectedAccessTime;
    bool ExpectedForwarding;
    int ExpectedDelaySlots;
};

class PipeProjectSettingsTest : public PipeProjectTest,
                                public ::testing::WithParamInterface<TSettingsCase> {};

TEST_P(PipeProjectSettingsTest, OpenLimitsTheSettings) {
    const TSettingsCase& c = GetParam();
    // Sets forwarding and delay slots to values other than the expected ones, so that Open has to
    // change them. For an expected 1 the start is 2, and for 0 or 2 it is 1.
    project.SetForwarding(!c.ExpectedForwarding);
    project.SetDelaySlots(c.ExpectedDelaySlots == 1 ? 2 : 1);
    project.Open(WriteSettings(c.AccessTime, c.Forwarding, c.DelaySlot));
    EXPECT_EQ(project.MemoryAccessTime(), c.ExpectedAccessTime);
    EXPECT_EQ(rig.Sim->MemoryAccessTime(), c.ExpectedAccessTime);
    EXPECT_EQ(project.Forwarding(), c.ExpectedForwarding);
    EXPECT_EQ(project.DelaySlots(), c.ExpectedDelaySlots);
    EXPECT_TRUE(rig.UI.Messages.empty());
    // Limiting a value while opening does not count as an edit, even if the file says 12 and the
    // project now holds 9.
    EXPECT_FALSE(project.Modified());
}

// The access time is limited to 1 to 9 and the delay slots to 0 to 2, so 12 becomes 9 and -1
// becomes 0. Both "Yes" and "y" turn forwarding on; "no" and "off" turn it off.
INSTANTIATE_TEST_SUITE_P(Pipeline, PipeProjectSettingsTest,
                         ::testing::Values(TSettingsCase{"12", "Yes", "5", 9, true, 2},
                                           TSettingsCase{"0", "y", "-1", 1, true, 0},
                                           TSettingsCase{"3", "no", "1", 3, false, 1},
                                           TSettingsCase{"7", "off", "2", 7, false, 2}));

struct TAccessTimeCase {
    const char* Typed;
    std::int32_t Expected;
};

class PipeProjectAccessTimeTest : public PipeProjectTest,
                                  public ::testing::WithParamInterface<TAccessTimeCase> {};

TEST_P(PipeProjectAccessTimeTest, InputBoxLimitsTheTimeAndResets) {
    rig.Load({"nop"});
    // Moves the simulator away from cycle 0, so that the cycle checked at the end shows the reset.
    rig.Clock(3);
    rig.UI.InputAnswers.push_back(GetParam().Typed);
    project.AskMemoryAccessTime();
    EXPECT_EQ(rig.UI.Inputs, std::vector<std::string>{"Enter Memory Access Time (1-9):"});
    EXPECT_EQ(project.MemoryAccessTime(), GetParam().Expected);
    EXPECT_EQ(rig.Sim->MemoryAccessTime(), GetParam().Expected);
    EXPECT_TRUE(project.Modified());
    EXPECT_EQ(rig.Sim->Cycle(), 0);
}

// Text that is not a number ends at the lower limit, just as 0 does: "abc" gives 1.
INSTANTIATE_TEST_SUITE_P(Pipeline, PipeProjectAccessTimeTest,
                         ::testing::Values(TAccessTimeCase{"12", 9}, TAccessTimeCase{"0", 1},
                                           TAccessTimeCase{"abc", 1}, TAccessTimeCase{"4", 4}));

TEST_F(PipeProjectTest, AFunctionalityFileEndsTheFirstUseHint) {
    struct TListener : TProjectListener {
        int changes = 0;
        void ProjectChanged() override { ++changes; }
    } listener;
    project.SetListener(&listener);
    EXPECT_FALSE(project.FirstUseHint().empty());
    rig.Code->WriteFunctionality(dir.File("f.pfu"));
    project.NewProject();
    EXPECT_FALSE(project.FirstUseHint().empty());
    // The count is taken after NewProject, which may notify by itself, so the comparison below
    // covers the loading of the table alone.
    const int changes = listener.changes;
    rig.Code->LoadFunctionality(dir.File("f.pfu"));
    EXPECT_GT(listener.changes, changes);
    EXPECT_EQ(project.FirstUseHint(), "");
    // The listener lives on the stack of this test, while the project lasts until the fixture is
    // destroyed. It has to be detached before it goes out of scope.
    project.SetListener(nullptr);
}

TEST_F(PipeProjectTest, CancelledInputBoxChangesNothing) {
    rig.Load({"nop"});
    rig.Clock(3);
    project.AskMemoryAccessTime(); // no answer: cancelled
    EXPECT_EQ(project.MemoryAccessTime(), 3);
    EXPECT_FALSE(project.Modified());
    // The reset belongs to an accepted answer: after a cancel the machine stays at cycle 3.
    EXPECT_EQ(rig.Sim->Cycle(), 3);
}

TEST_F(PipeProjectTest, CancelledSaveAsOfAChangedComponentKeepsTheWindowOpen) {
    rig.Code->SetCell(OpAdd, PipeColAlu, AluIndex("SUB"));
    ASSERT_TRUE(project.Modified());
    // Yes to the question; the data and code names are given, the table's dialog is cancelled.
    rig.UI.DialogAnswers = {dir.File("d.dat"), dir.File("c.cod"), std::nullopt};
    // A cancelled save must stop the closing, or the change would be lost. No dialog for the
    // project file follows once the table's is cancelled.
    EXPECT_FALSE(project.CanClose());
    EXPECT_EQ(DialogTitles(), (std::vector<std::string>{"Save Data Memory", "Save Instruction Memory",
                                                        "Save Pipeline Functionality"}));
    EXPECT_TRUE(project.Modified());
    EXPECT_TRUE(rig.Code->Modified());
    // Nothing was written, not even the components whose names were given.
    EXPECT_FALSE(std::filesystem::exists(dir.File("d.dat")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("c.cod")));
    // The name given for the data memory is dropped as well. Names are collected first and take
    // effect when the save goes ahead, so a cancelled save leaves nothing half renamed.
    EXPECT_EQ(rig.Sim->DmemModel().DataFileName(), "Untitled.dat");
}

TEST_F(PipeProjectTest, CancelledSaveAsOfAnUnchangedComponentCancelsTheSaveToo) {
    // The untitled data memory has no changes, but a project naming "Untitled.dat" would name a file
    // that does not exist: cancelling its dialog cancels the save.
    const struct {
        std::size_t cancelled; // the dialog cancelled: data, code, table, project
    } cases[] = {{0}, {1}, {2}, {3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cancelled);
        // Marks the project as modified so that closing leads to a save. The second pass switches
        // forwarding back to its first value and the project must still count as modified, so the
        // flag is not a comparison of settings.
        project.ToggleForwarding();
        rig.UI.Dialogs.clear();
        rig.UI.DialogAnswers.clear();
        const char* names[] = {"d.dat", "c.cod", "f.pfu", "p.ppr"};
        for (std::size_t i = 0; i < 4; ++i)
            rig.UI.DialogAnswers.push_back(i == c.cancelled ? std::nullopt
                                                            : std::optional<std::string>(dir.File(names[i])));
        EXPECT_FALSE(project.CanClose());
        // The dialogs stop at the cancelled one: for index 2 there are three, for data, code and
        // table. It also shows that each pass asks from the start, as names given in the pass
        // before were not kept.
        EXPECT_EQ(rig.UI.Dialogs.size(), c.cancelled + 1);
        EXPECT_TRUE(project.Modified());
        EXPECT_EQ(project.FileName(), "Untitled.ppr");
        for (const char* name : names)
            EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
    }
    // Every name given: all four files are written and the project is saved.
    rig.UI.DialogAnswers.clear();
    AnswerSaveDialogs();
    EXPECT_TRUE(project.CanClose());
    EXPECT_TRUE(std::filesystem::exists(dir.File("proj/p.ppr")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("data/d.dat")));
    EXPECT_FALSE(project.Modified());
}

// An action on a fresh project and whether it must leave the project modified. The name becomes
// part of the test's name, so it may hold only letters, digits and underscores.
struct TModifiedCase {
    const char* Name;
    std::function<void(TPipeRig&, TPipeProject&)> Action;
    bool Modified;
};

class PipeProjectModifiedTest : public PipeProjectTest,
                                public ::testing::WithParamInterface<TModifiedCase> {};

TEST_P(PipeProjectModifiedTest, MarksTheProjectAsTheRulesSay) {
    ASSERT_FALSE(project.Modified());
    GetParam().Action(rig, project);
    EXPECT_EQ(project.Modified(), GetParam().Modified);
}

// Setting the delay slots to 0 repeats the current value and must not mark the project. Showing
// the diagrams and resetting the machine change nothing that is saved, while a single keystroke in
// a memory window already counts, before it is committed.
INSTANTIATE_TEST_SUITE_P(
    Pipeline, PipeProjectModifiedTest,
    ::testing::Values(
        TModifiedCase{"Forwarding", [](TPipeRig&, TPipeProject& p) { p.ToggleForwarding(); }, true},
        TModifiedCase{"DelaySlots", [](TPipeRig&, TPipeProject& p) { p.SetDelaySlots(1); }, true},
        TModifiedCase{"SameDelaySlots", [](TPipeRig&, TPipeProject& p) { p.SetDelaySlots(0); }, false},
        TModifiedCase{"AccessTime", [](TPipeRig&, TPipeProject& p) { p.SetMemoryAccessTime(5); }, true},
        TModifiedCase{"FunctionalityCell",
                      [](TPipeRig& r, TPipeProject&) { r.Code->SetCell(OpAdd, PipeColAlu, 2); }, true},
        TModifiedCase{"CodeTyped", [](TPipeRig& r, TPipeProject&) { r.Sim->ImemModel().KeyTyped(); }, true},
        TModifiedCase{"DataTyped", [](TPipeRig& r, TPipeProject&) { r.Sim->DmemModel().KeyTyped(); }, true},
        TModifiedCase{"Diagrams", [](TPipeRig&, TPipeProject& p) { p.ToggleDiagrams(); }, false},
        TModifiedCase{"Reset", [](TPipeRig&, TPipeProject& p) { p.Reset(); }, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PipeProjectTest, StoreByTheMachineMarksTheProjectModified) {
    // The fixture's NewProject replaced the table. Without its row the sw would have no
    // functionality that stores to memory.
    rig.FillTable();
    rig.Load({"sw r0,0(r0)"});
    // Saves under a given name without dialogs, which clears the modified flag that filling the
    // table and loading the program had set.
    project.WriteProject(dir.File("p.ppr"));
    ASSERT_FALSE(project.Modified());
    // Five clocks bring the machine into cycle 5 without ending it. With access time 3 the store
    // occupies MEM in cycles 3, 4 and 5, so the sixth clock completes it.
    rig.Clock(5);
    EXPECT_FALSE(project.Modified());
    rig.Clock(); // in MEM in cycle 3 and written at the end of cycle 5 (access time 3)
    EXPECT_TRUE(project.Modified());
}

TEST_F(PipeProjectTest, ResetChecksThePendingFunctionalityEdit) {
    rig.Load({"nop"});
    rig.Clock(3);
    rig.Code->ToggleDropdownMode(); // edit mode
    ASSERT_TRUE(rig.Code->SelectCell(OpAdd, PipeColAlu));
    // The text is typed but not committed. Reset has to check and accept it first, or the machine
    // would start again with the old table; the accepted cell shows the column's own spelling,
    // "SUB".
    ASSERT_TRUE(rig.Code->TypeText("sub"));
    project.Reset();
    EXPECT_EQ(rig.Code->CellText(OpAdd, PipeColAlu), "SUB");
    EXPECT_EQ(rig.Sim->Cycle(), 0);
}

TEST_F(PipeProjectTest, NewProjectKeepsForwardingAndDelaySlotsButNotTheAccessTime) {
    project.SetForwarding(false);
    project.SetDelaySlots(2);
    project.SetMemoryAccessTime(7);
    project.NewProject();
    EXPECT_FALSE(project.Forwarding());
    EXPECT_EQ(project.DelaySlots(), 2);
    // The access time goes back to its default in the project and in the simulator, while the two
    // other settings survive.
    EXPECT_EQ(project.MemoryAccessTime(), 3);
    EXPECT_EQ(rig.Sim->MemoryAccessTime(), 3);
    EXPECT_FALSE(project.Modified());
    EXPECT_EQ(project.Title(), "Pipelined Architecture - Untitled.ppr");
}

TEST_F(PipeProjectTest, DiagramsCommandCreatesAndDestroysTheDiagrams) {
    project.ToggleDiagrams();
    ASSERT_TRUE(project.DiagramsEnabled());
    // The diagram starts with one row, for the current cycle, although no clock has run since it
    // was created.
    EXPECT_EQ(rig.Sim->ActivityDiagram()->RowCount(), 1);
    project.ToggleDiagrams();
    EXPECT_FALSE(project.DiagramsEnabled());
    // The simulator gives up the diagram when it is switched off, so a pointer to it must not be
    // kept across the command.
    EXPECT_EQ(rig.Sim->ActivityDiagram(), nullptr);
}

TEST_F(PipeProjectTest, TableEventsReachTheFunctionalityWindow) {
    struct TListener final : TPipeCodeListener {
        int Modified = 0, Replaced = 0;
        void FunctionalityModified() override { ++Modified; }
        void FunctionalityReplaced() override { ++Replaced; }
    } listener;
    // The project passes the table's events on to this listener. An edited cell and a new table
    // arrive as different events, and replacing the table must not be counted as a modification
    // too.
    project.SetFunctionalityListener(&listener);
    rig.Code->SetCell(OpAdd, PipeColAlu, 2);
    project.NewProject();
    EXPECT_EQ(listener.Modified, 1);
    EXPECT_EQ(listener.Replaced, 1);
}

} // namespace
