#include "micro/MicroProject.h"
#include "MicroFixture.h"
#include "common/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace dravik::test {
namespace {

class MicroProjectTest : public ::testing::Test {
protected:
    MicroProjectTest() {
        m.Build();
        project.emplace(*m.Sim, *m.Editor);
        project->NewProject();
        std::filesystem::create_directories(dir.Path() / "proj");
        std::filesystem::create_directories(dir.Path() / "data");
    }

    // Answers the four save dialogs of a new project: data in data/, the rest in proj/.
    void AnswerSaveDialogs() {
        for (const char* name : {"data/d.dat", "proj/c.cod", "proj/m.mco", "proj/p.mpr"})
            m.UI.DialogAnswers.push_back(dir.File(name));
    }
    std::vector<std::string> DialogTitles() const {
        std::vector<std::string> titles;
        for (const auto& d : m.UI.Dialogs)
            titles.push_back(d.Title);
        return titles;
    }

    TTempDir dir;
    TMicroMachine m;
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
    project->SetMemoryAccessTime(7);
    AnswerSaveDialogs();
    EXPECT_TRUE(project->SaveProject());
    EXPECT_EQ(DialogTitles(), (std::vector<std::string>{"Save Data Memory", "Save Instruction Memory",
                                                        "Save Microcode", "Save Microcode Project"}));
    EXPECT_EQ(m.UI.Dialogs.back().Filter, "Microcode Project (*.mpr)|*.mpr|All Files (*.*)|*.*");
    EXPECT_EQ(TTempDir::Read(dir.File("proj/p.mpr")), "[Microprogrammed Architecture Project]\r\n"
                                                      "Microcode=m.mco\r\n"
                                                      "InstructionMemory=c.cod\r\n"
                                                      "DataMemory=..\\data\\d.dat\r\n"
                                                      "MemoryAccessTime=7\r\n");
    EXPECT_FALSE(project->Modified());
    EXPECT_EQ(project->Title(), "Microprogrammed Architecture - p.mpr");
}

TEST_F(MicroProjectTest, CancellingAComponentDialogAbandonsTheSave) {
    m.Editor->EditCell("start");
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
    project->SetListener(&listener);
    EXPECT_FALSE(project->FirstUseHint().empty());
    ASSERT_TRUE(m.Editor->WriteFile(dir.File("m.mco")));
    EXPECT_EQ(project->FirstUseHint(), "");
    project->NewProject();
    EXPECT_FALSE(project->FirstUseHint().empty());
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

    TMicroMachine other;
    other.Build();
    TMicroProject opened(*other.Sim, *other.Editor);
    opened.NewProject();
    opened.Open(dir.File("proj/p.mpr"));
    EXPECT_TRUE(other.UI.Messages.empty());
    EXPECT_EQ(opened.Title(), "Microprogrammed Architecture - p.mpr");
    EXPECT_TRUE(std::filesystem::equivalent(other.Code->FileName(), dir.File("proj/m.mco")));
    EXPECT_EQ(other.Code->Cell(0, ColLabel), "start");
    EXPECT_TRUE(other.Code->Assembled());
    EXPECT_EQ(other.Word(0), word);
    EXPECT_EQ(other.Sim->Memory().AccessTime(), 2);
    EXPECT_FALSE(opened.Modified());
}

TEST_F(MicroProjectTest, ACorruptProjectFileLoadsNothing) {
    const std::string file = dir.Write("proj/bad.mpr", "[Microprogrammed Architecture Project]\r\n"
                                                       "Microcode=m.mco\r\nInstructionMemory=c.cod\r\n"
                                                       "DataMemory=d.dat\r\n");
    project->Open(file);
    ASSERT_EQ(m.UI.Messages.size(), 1u);
    EXPECT_EQ(m.UI.Messages[0].Text, "File Format Corrupt; memory modules and microcode not loaded");
    EXPECT_EQ(m.UI.Messages[0].Title, "Warning");
    EXPECT_EQ(m.Code->FileName(), "Untitled.mco");
    EXPECT_EQ(project->Title(), "Microprogrammed Architecture - bad.mpr");
}

TEST_F(MicroProjectTest, TheAccessTimeTypedIsLimitedToOneToNine) {
    const std::pair<const char*, std::int32_t> cases[] = {{"0", 1}, {"15", 9}, {"word", 1}, {"6", 6}};
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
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
    m.Code->CommitCell(0, ColAdr, "there");
    m.Code->MarkChanged();
    EXPECT_TRUE(project->Clock()); // assembled without a question; the edited row is the one run
    EXPECT_EQ(m.UI.Messages.size(), 2u);
    EXPECT_EQ(m.Sim->UAR().Value(), 1);
    EXPECT_EQ(m.Editor->ShownUARRow(), 1);
    EXPECT_TRUE(project->Clock());
    EXPECT_EQ(m.Sim->UAR().Value(), 2);
}

TEST_F(MicroProjectTest, ResetCommitsTheMicrocodeCellBeingTyped) {
    ASSERT_TRUE(m.Editor->SelectCell(ColAlu, 0));
    m.Editor->HideValueList();
    m.Editor->EditCell("ADD");
    project->Reset();
    EXPECT_EQ(m.Code->StoredValue(0, FieldAlu), 1);
    EXPECT_EQ(m.Sim->Alu().Value(), -2); // both buses carry -1
}

TEST_F(MicroProjectTest, AStoreByTheProgramMarksTheProjectModified) {
    m.Microcode({"0000 |      |S1    |Const |      |MAR   |      |0x200 |",
                 "0001 |      |S1    |Const |      |MDR   |      |5     |",
                 "0002 |wait  |      |      |      |      |      |      |Mbusy |wait  |WW    |MAR   |"});
    project->Reset();
    ASSERT_FALSE(project->Modified());
    m.Sim->Settings().MultipleCycles = true;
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
