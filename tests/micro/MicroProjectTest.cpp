/*
 * Drives a microcode project through saving, opening, closing, clocking and resetting, without a
 * real window. A test queues the answers to coming dialogs, message boxes and input boxes in the
 * scripted user interface, calls the project, then checks what was shown, the files in a temporary
 * folder and the machine's state. The project works on the simulator and editor of the fixture's
 * machine, so microcode edits, data edits and stores by the running program all have to reach its
 * modified flag. Several tests compare whole files byte for byte, which makes the line ends and
 * the relative names part of what is checked.
 */
#include "micro/MicroProject.h"
#include "MicroFixture.h"
#include "common/Errors.h"
#include "common/TempDir.h"
#include "machine/DmemModel.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace dravik::test {
namespace {

// Each test gets its own folder, machine and new project, so queued answers and logged dialogs do
// not carry over from one test to the next.
class MicroProjectTest : public ::testing::Test {
protected:
    // Build has to come first: the simulator and the editor do not exist before it, and the
    // project is constructed from both. The two folders are made here because the paths given to
    // the save dialogs lie in them.
    MicroProjectTest() {
        m.Build();
        project.emplace(*m.Sim, *m.Editor);
        project->NewProject();
        std::filesystem::create_directories(dir.Path() / "proj");
        std::filesystem::create_directories(dir.Path() / "data");
    }

    // Answers the four save dialogs of a new project: data in data/, the rest in proj/.
    void AnswerSaveDialogs() {
        // The answers are used up in the order of the dialogs, so this list must follow the order
        // data, code, microcode, project. Putting the data file in a sibling folder makes its name
        // in the project file a relative path with a parent step.
        for (const char* name : {"data/d.dat", "proj/c.cod", "proj/m.mco", "proj/p.mpr"})
            m.UI.DialogAnswers.push_back(dir.File(name));
    }
    // Keeps the order of showing, so one comparison checks both which dialogs appeared and their
    // sequence.
    std::vector<std::string> DialogTitles() const {
        std::vector<std::string> titles;
        for (const auto& d : m.UI.Dialogs)
            titles.push_back(d.Title);
        return titles;
    }

    TTempDir dir;
    TMicroMachine m;
    // Declared after the machine so that it is destroyed before the simulator and editor it was
    // built from. It is optional because it can be constructed only once Build has run.
    std::optional<TMicroProject> project;
};

TEST_F(MicroProjectTest, ANewProjectIsUntitledWithAccessTimeFour) {
    EXPECT_EQ(project->Title(), "Microprogrammed Architecture - Untitled.mpr");
    EXPECT_EQ(project->MemoryAccessTime(), 4);
    EXPECT_EQ(m.Sim->Memory().AccessTime(), 4);
    EXPECT_FALSE(project->Modified());
    EXPECT_EQ(m.Sim->Cycle(), 0);
}

TEST_F(MicroProjectTest, SavingANewProjectNamesTheComponentsFirst) {
    // Differs from the default of 4, so the 7 in the file must come from this setting.
    project->SetMemoryAccessTime(7);
    AnswerSaveDialogs();
    EXPECT_TRUE(project->SaveProject());
    EXPECT_EQ(DialogTitles(), (std::vector<std::string>{"Save Data Memory", "Save Instruction Memory",
                                                        "Save Microcode", "Save Microcode Project"}));
    EXPECT_EQ(m.UI.Dialogs.back().Filter, "Microcode Project (*.mpr)|*.mpr|All Files (*.*)|*.*");
    // Names are written relative to the folder of the project file: proj/m.mco becomes m.mco, and
    // data/d.dat seen from proj/ becomes ..\data\d.dat.
    EXPECT_EQ(TTempDir::Read(dir.File("proj/p.mpr")), "[Microprogrammed Architecture Project]\r\n"
                                                      "Microcode=m.mco\r\n"
                                                      "InstructionMemory=c.cod\r\n"
                                                      "DataMemory=..\\data\\d.dat\r\n"
                                                      "MemoryAccessTime=7\r\n");
    EXPECT_FALSE(project->Modified());
    EXPECT_EQ(project->Title(), "Microprogrammed Architecture - p.mpr");
}

TEST_F(MicroProjectTest, CancellingAComponentDialogAbandonsTheSave) {
    // Gives the microcode an unsaved change, so that the check of Changed at the end can tell an
    // abandoned save from a completed one.
    m.Editor->EditCell("start");
    // The empty third answer cancels the microcode dialog. The project dialog is then not reached,
    // which leaves three dialogs instead of four.
    m.UI.DialogAnswers = {dir.File("data/d.dat"), dir.File("proj/c.cod"), std::nullopt};
    EXPECT_FALSE(project->SaveProject());
    EXPECT_EQ(m.UI.Dialogs.size(), 3u);
    EXPECT_TRUE(project->Modified());
    // Nothing was written: the names given are not taken either.
    EXPECT_FALSE(std::filesystem::exists(dir.File("data/d.dat")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("proj/c.cod")));
    EXPECT_EQ(m.Code->FileName(), "Untitled.mco");
    EXPECT_TRUE(m.Code->Changed());
}

TEST_F(MicroProjectTest, CancellingTheDialogOfAnUnchangedComponentAbandonsTheSaveToo) {
    // Modifies the project alone. The data memory is unchanged but still has no file name, so its
    // dialog comes first and cancelling it ends the save.
    project->SetMemoryAccessTime(2);
    m.UI.DialogAnswers = {std::nullopt};
    EXPECT_FALSE(project->SaveProject());
    EXPECT_EQ(m.UI.Dialogs.size(), 1u);
    EXPECT_TRUE(project->Modified());
    EXPECT_EQ(project->FileName(), "Untitled.mpr");
}

TEST_F(MicroProjectTest, AMicrocodeFileOpenedInTheEditorEndsTheFirstUseHint) {
    struct TListener : TProjectListener {
        int changes = 0;
        void ProjectChanged() override { ++changes; }
    } listener;
    // The listener lives on the stack of this test while the project belongs to the fixture, so it
    // is detached again at the end, before the project could hold a dangling pointer.
    project->SetListener(&listener);
    EXPECT_FALSE(project->FirstUseHint().empty());
    ASSERT_TRUE(m.Editor->WriteFile(dir.File("m.mco")));
    EXPECT_EQ(project->FirstUseHint(), "");
    // Brings the hint back, so that opening a file is tested apart from writing one.
    project->NewProject();
    EXPECT_FALSE(project->FirstUseHint().empty());
    // Earlier steps may have notified the listener too; only an increase from here on counts for
    // OpenFile.
    const int changes = listener.changes;
    m.UI.DialogAnswers = {dir.File("m.mco")};
    m.Editor->OpenFile();
    EXPECT_GT(listener.changes, changes);
    EXPECT_EQ(project->FirstUseHint(), "");
    project->SetListener(nullptr);
}

TEST_F(MicroProjectTest, OpenLoadsTheComponentsFromTheProjectFolder) {
    m.LoadProgram({"addi r1, r0, 7"});
    const TValue word = m.Word(0);
    m.Microcode({"0000 |start |ADD   |A     |B     |C     |"});
    project->SetMemoryAccessTime(2);
    AnswerSaveDialogs();
    ASSERT_TRUE(project->SaveProject());

    // A second machine with its own user interface and memory shares nothing with the first but
    // the files, so what it shows after Open was read from disk.
    TMicroMachine other;
    other.Build();
    TMicroProject opened(*other.Sim, *other.Editor);
    opened.NewProject();
    opened.Open(dir.File("proj/p.mpr"));
    EXPECT_TRUE(other.UI.Messages.empty());
    EXPECT_EQ(opened.Title(), "Microprogrammed Architecture - p.mpr");
    // Asks whether both paths lead to the same file, so a different spelling of the path does not
    // matter.
    EXPECT_TRUE(std::filesystem::equivalent(other.Code->FileName(), dir.File("proj/m.mco")));
    EXPECT_EQ(other.Code->Cell(0, ColLabel), "start");
    EXPECT_TRUE(other.Code->Assembled());
    EXPECT_EQ(other.Word(0), word);
    EXPECT_EQ(other.Sim->Memory().AccessTime(), 2);
    EXPECT_FALSE(opened.Modified());
}

TEST_F(MicroProjectTest, AProjectWithAFileThatCannotBeReadLeavesTheOpenProjectAsItWas) {
    // A good project whose code and microcode files hold comments the windows do not show.
    m.LoadProgram({"addi r1, r0, 7"});
    const TValue word = m.Word(0);
    m.Microcode({"0000 |start |ADD   |A     |B     |C     |"});
    AnswerSaveDialogs();
    ASSERT_TRUE(project->SaveProject());
    const std::string projectBytes = TTempDir::Read(dir.File("proj/p.mpr"));
    // The added comment lines act as markers: writing the file anew from the window's contents
    // would lose them, so equal bytes at the end show that the file was left alone.
    const std::string codeBytes = TTempDir::Read(dir.File("proj/c.cod")) + "; kept\r\n";
    const std::string microBytes = "; kept\r\n" + TTempDir::Read(dir.File("proj/m.mco"));
    dir.Write("proj/c.cod", codeBytes);
    dir.Write("proj/m.mco", microBytes);
    // Opened again so that the project starts from the files with the markers and counts as
    // unmodified before the data edit.
    project->Open(dir.File("proj/p.mpr"));

    // Edited outside the code area.
    TDmemModel& data = m.Sim->DmemModel();
    // Walks the element cells row by row, starting at column 1 and going back to 1 after the last
    // element column, until it meets the cell of address 0x200.
    int row = 0, column = 1;
    while (data.CellAddress(row, column) != 0x200)
        if (++column > data.ElementColumns()) column = 1, ++row;
    data.KeyTyped();
    data.SetCellText(row, column, "77");
    data.CommitEdit();
    ASSERT_TRUE(project->Modified());
    // Taken after the edit, so it is the unsaved value that the failed Open must preserve.
    const TValue dataWord = m.Word(0x200);

    // Another project whose data and code files read well but whose microcode file is missing.
    dir.Write("proj/other.dat", "[Data Memory]\r\nSize=2\r\nBase=0\r\n\r\n[Data Memory Content]\r\n"
                                "0200: 11111111\r\n");
    dir.Write("proj/other.cod", "[Code Memory Content]\r\n       |           | addi r2, r0, 9\r\n");
    // Every setting differs from the open project: another word at 0x200, another instruction at 0
    // and access time 8 instead of 4. A partial load would therefore show in one of the checks
    // below.
    const std::string other = dir.Write("proj/other.mpr", "[Microprogrammed Architecture Project]\r\n"
                                                          "Microcode=gone.mco\r\n"
                                                          "InstructionMemory=other.cod\r\n"
                                                          "DataMemory=other.dat\r\n"
                                                          "MemoryAccessTime=8\r\n");
    // Caught by hand because the text of the error has to name the missing file; the failure
    // inside the try covers an Open that returns normally.
    try {
        project->Open(other);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_NE(std::string(error.what()).find("gone.mco"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(m.UI.Messages.empty());
    EXPECT_EQ(project->Title(), "Microprogrammed Architecture - p.mpr");
    EXPECT_TRUE(project->Modified());
    EXPECT_EQ(project->MemoryAccessTime(), 4);
    EXPECT_EQ(m.Sim->Memory().AccessTime(), 4);
    EXPECT_EQ(m.Word(0), word);
    EXPECT_EQ(m.Word(0x200), dataWord);
    // The unsaved state is kept per component: the data memory still has its edit to save, the
    // instruction memory has none.
    EXPECT_TRUE(data.Modified());
    EXPECT_FALSE(m.Sim->ImemModel().Modified());
    EXPECT_TRUE(std::filesystem::equivalent(m.Sim->ImemModel().CodeFileName(), dir.File("proj/c.cod")));
    EXPECT_TRUE(std::filesystem::equivalent(m.Code->FileName(), dir.File("proj/m.mco")));
    EXPECT_EQ(m.Code->Cell(0, ColLabel), "start");

    // Save Project writes the old project and the changed data file; the other files stay as they are.
    EXPECT_TRUE(project->SaveProject());
    // Still the four dialogs of the first save, as the components and the project already have
    // names.
    EXPECT_TRUE(m.UI.Dialogs.size() == 4u);
    EXPECT_EQ(TTempDir::Read(dir.File("proj/p.mpr")), projectBytes);
    EXPECT_EQ(TTempDir::Read(dir.File("proj/c.cod")), codeBytes);
    EXPECT_EQ(TTempDir::Read(dir.File("proj/m.mco")), microBytes);
    // Clears the machine's project first, so that the word found after Open comes from the saved
    // data file.
    project->NewProject();
    project->Open(dir.File("proj/p.mpr"));
    EXPECT_EQ(m.Word(0x200), dataWord);
}

// The file lacks its MemoryAccessTime line. Unlike a missing component file, which raises an
// error, this gives a warning and Open returns normally.
TEST_F(MicroProjectTest, ACorruptProjectFileLoadsNothing) {
    const std::string file = dir.Write("proj/bad.mpr", "[Microprogrammed Architecture Project]\r\n"
                                                       "Microcode=m.mco\r\nInstructionMemory=c.cod\r\n"
                                                       "DataMemory=d.dat\r\n");
    project->Open(file);
    ASSERT_EQ(m.UI.Messages.size(), 1u);
    EXPECT_EQ(m.UI.Messages[0].Text, "File Format Corrupt; memory modules and microcode not loaded");
    EXPECT_EQ(m.UI.Messages[0].Title, "Warning");
    EXPECT_EQ(m.Code->FileName(), "Untitled.mco");
    // The open project stays: its name, settings and modified state are not the corrupt file's.
    EXPECT_EQ(project->Title(), "Microprogrammed Architecture - Untitled.mpr");
    EXPECT_EQ(project->MemoryAccessTime(), 4);
    EXPECT_FALSE(project->Modified());
}

TEST_F(MicroProjectTest, TheAccessTimeTypedIsLimitedToOneToNine) {
    // Numbers outside the range go to the nearest limit, 0 to 1 and 15 to 9; text that is no
    // number gives 1.
    const std::pair<const char*, std::int32_t> cases[] = {{"0", 1}, {"15", 9}, {"word", 1}, {"6", 6}};
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        // Puts the time back to 4 and clears the modified flag, so each case is judged by its own
        // input.
        project->NewProject();
        m.UI.InputAnswers.push_back(text);
        project->AskMemoryAccessTime();
        EXPECT_EQ(m.UI.Inputs.back(), "Enter Memory Access Time (1-9):");
        EXPECT_EQ(project->MemoryAccessTime(), expected);
        EXPECT_EQ(m.Sim->Memory().AccessTime(), expected);
        EXPECT_TRUE(project->Modified());
    }
}

TEST_F(MicroProjectTest, ClosingAsksToSaveAndCancelKeepsTheWindow) {
    m.Editor->EditCell("ADD"); // a microcode edit marks the project modified
    ASSERT_TRUE(project->Modified());
    // The first close is cancelled and leaves the project modified; the second is answered No,
    // which allows closing without any save dialog.
    m.UI.MessageAnswers = {TMsgResult::Cancel, TMsgResult::No};
    EXPECT_FALSE(project->CanClose());
    ASSERT_EQ(m.UI.Messages.size(), 1u);
    EXPECT_EQ(m.UI.Messages[0].Text, "Save changes to Untitled.mpr?");
    EXPECT_EQ(m.UI.Messages[0].Title, "Confirm");
    EXPECT_TRUE(project->Modified());
    EXPECT_TRUE(project->CanClose());
    EXPECT_TRUE(m.UI.Dialogs.empty());
}

TEST_F(MicroProjectTest, ClockAssemblesFirstAndCancelGivesItUp) {
    // Row 0 jumps unconditionally to a label that no row defines, so assembling has something to
    // ask about.
    m.Code->ReadRowLine(0, "0000 |      |      |      |      |      |      |      |True  |nowhere |");
    m.Code->ReadRowLine(1, "0001 |there |");
    m.Code->MarkChanged();
    project->Reset(); // evaluated from the edited row
    m.UI.MessageAnswers = {TMsgResult::Cancel, TMsgResult::Ok};
    EXPECT_FALSE(project->Clock());
    EXPECT_EQ(m.Sim->Cycle(), 0);
    EXPECT_FALSE(m.Code->Assembled());
    ASSERT_EQ(m.UI.Messages.size(), 1u);
    EXPECT_EQ(m.UI.Messages[0].Text, "Undefined label (0000: nowhere)\r\nProceed anyway?");
    EXPECT_TRUE(project->Clock()); // OK: the Adr field stays 0
    EXPECT_EQ(m.Sim->Cycle(), 1);
    EXPECT_EQ(m.Sim->UAR().Value(), 0);
    // The label there stands on row 1, so the Adr field can now be resolved, and the message count
    // stays at 2.
    m.Code->CommitCell(0, ColAdr, "there");
    m.Code->MarkChanged();
    EXPECT_TRUE(project->Clock()); // assembled without a question
    EXPECT_EQ(m.UI.Messages.size(), 2u);
    EXPECT_TRUE(project->Clock());
    EXPECT_EQ(m.Sim->UAR().Value(), 1);
    EXPECT_EQ(m.Editor->ShownUARRow(), 1);
}

TEST_F(MicroProjectTest, ResetCommitsTheMicrocodeCellBeingTyped) {
    // The column comes first here, whereas Cell and CommitCell take the row first.
    ASSERT_TRUE(m.Editor->SelectCell(ColAlu, 0));
    m.Editor->HideValueList();
    m.Editor->EditCell("ADD");
    // The typed text has not been committed yet. Reset must store it before evaluating the
    // datapath, or the ALU would not show the sum -1 + -1 = -2.
    project->Reset();
    EXPECT_EQ(m.Code->StoredValue(0, FieldAlu), 1);
    EXPECT_EQ(m.Sim->Alu().Value(), -2); // both buses carry -1
}

TEST_F(MicroProjectTest, AStoreByTheProgramMarksTheProjectModified) {
    // Row 0 loads MAR with 0x200, row 1 loads MDR with 5, and row 2 writes the word, repeating
    // itself while the memory is busy.
    m.Microcode({"0000 |      |S1    |Const |      |MAR   |      |0x200 |",
                 "0001 |      |S1    |Const |      |MDR   |      |5     |",
                 "0002 |wait  |      |      |      |      |      |      |Mbusy |wait  |WW    |MAR   |"});
    project->Reset();
    // Filling the rows this way does not mark the project, so a later change of the flag comes
    // from the store.
    ASSERT_FALSE(project->Modified());
    m.Sim->Settings().MultipleCycles = true;
    // Cycles 3, 4 and 5 are the first three of the write's four, so nothing is stored yet; the
    // single cycle run afterwards is the sixth and completes it.
    m.Sim->Settings().CycleCount = 5; // the write starts in the third cycle and takes four
    EXPECT_TRUE(project->Clock());
    EXPECT_FALSE(project->Modified());
    m.Sim->Settings().CycleCount = 1;
    EXPECT_TRUE(project->Clock());
    EXPECT_TRUE(project->Modified());
    EXPECT_EQ(m.Word(0x200), 5);
}

} // namespace
} // namespace dravik::test
