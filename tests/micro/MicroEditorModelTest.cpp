/*
 * Drives the microcode editor model the way cursor moves, typing and menu commands would, then
 * checks the model, the microcode object behind it and the scripted user interface. Typed text
 * stays pending in the model until the cell is left or a command commits it, so many tests make
 * one more call before they look at code(). The rig's UI object plays the user: answers are queued
 * before the call that asks, and captions, messages and dialogs are recorded for checking
 * afterwards. GoogleTest builds a new fixture for each test, so no rows, answers or files carry
 * over.
 */
#include "micro/MicroEditorModel.h"
#include "MicroRig.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

using TTexts = std::vector<std::string>;

// Eight microcode rows, WA enabled.
class MicroEditor : public ::testing::Test {
protected:
    MicroEditor() : model(Configure(rig), rig.UI) {}
    // Static because it runs in the constructor's initializer list, before model exists. The size
    // and the WA setting go into the configuration before Build, whose result the model then
    // edits.
    static TMicroCode& Configure(TMicroRig& r) {
        r.Config.SetMicroCodeSize(8);
        r.Config.SetWA(true);
        return r.Build();
    }
    // The same object the model works on, so a test can set up or inspect cells without going
    // through the cursor.
    TMicroCode& code() { return rig.Code(); }
    // Labels r0 to r7 in rows 0 to 7.
    void NameRows() {
        // These direct commits leave Changed() false, which the copy test relies on. A later
        // Changed() therefore comes from the model call under test.
        for (int row = 0; row < 8; ++row)
            code().CommitCell(row, ColLabel, "r" + std::to_string(row));
    }
    // The labels serve as row identities: comparing the whole column shows which rows moved,
    // vanished or became empty.
    TTexts LabelColumn() {
        TTexts labels;
        for (int row = 0; row < 8; ++row)
            labels.push_back(code().Cell(row, ColLabel));
        return labels;
    }
    // The file form of a row holding only a label.
    static std::string LabelLine(const char* number, const std::string& label) {
        // The label is padded to six characters, so it must not be longer: the unsigned
        // subtraction would wrap and the string constructor would throw. For "r1" four blanks are
        // added.
        std::string line = std::string(number) + " |" + label + std::string(6 - label.size(), ' ');
        // Columns 2 to 13 follow the label as twelve empty fields, each six blanks wide.
        for (int col = 2; col <= 13; ++col)
            line += "|      ";
        return line + "\r\n";
    }

    // Must stay declared before model: members are initialized in declaration order, and model is
    // constructed from the rig's microcode and UI.
    TMicroRig rig;
    TMicroEditorModel model;
    TTempDir dir;
};

TEST_F(MicroEditor, StartsInDropdownOverwriteWithNothingToSave) {
    EXPECT_EQ(model.Title(), "Microcode - Untitled.mco");
    EXPECT_EQ(model.StatusText(0), "Dropdown Mode");
    EXPECT_EQ(model.StatusText(1), "Overwrite");
    EXPECT_EQ(model.StatusText(2), "");
    EXPECT_FALSE(model.Enabled(TMicroCommand::SaveFile));
    // Assemble is off while the microcode is empty, whereas the jump table popup is available from
    // the start.
    EXPECT_FALSE(model.Enabled(TMicroCommand::Assemble));
    EXPECT_TRUE(model.Enabled(TMicroCommand::AssembleJumpTablePopup));
    EXPECT_TRUE(model.Checked(TMicroCommand::BaseSignedDecimal));
    model.ToggleEntryMode();
    model.ToggleRowMode();
    EXPECT_EQ(model.StatusText(0), "Edit Mode");
    EXPECT_EQ(model.StatusText(1), "Insert");
    EXPECT_FALSE(model.Checked(TMicroCommand::DropdownMode));
}

TEST_F(MicroEditor, TypedTextIsCommittedWhenAnotherCellBecomesCurrent) {
    ASSERT_TRUE(model.SelectCell(ColAlu, 0));
    model.EditCell("sub");
    EXPECT_EQ(model.CellText(TMicroPage::Microcode, ColAlu, 0), "sub");
    // Pending text already counts as something to save and to assemble, although the field value
    // below is still 0.
    EXPECT_TRUE(model.Enabled(TMicroCommand::SaveFile));
    EXPECT_TRUE(model.Enabled(TMicroCommand::Assemble));
    EXPECT_EQ(code().FieldValue(0, FieldAlu), 0);
    // Leaving the cell commits it: "sub" is matched regardless of case, stored as value 2 and
    // shown in the list's spelling.
    model.SelectCell(ColS1, 0);
    EXPECT_EQ(code().FieldValue(0, FieldAlu), 2);
    EXPECT_EQ(model.CellText(TMicroPage::Microcode, ColAlu, 0), "SUB");

    // A word not in the list is undone silently.
    model.SelectCell(ColAlu, 0);
    // Enter commits in place, so the rejected word gives way to the previous "SUB" and no message
    // is recorded.
    model.EditCell("nonsense");
    model.Enter();
    EXPECT_EQ(model.CellText(TMicroPage::Microcode, ColAlu, 0), "SUB");
    EXPECT_TRUE(rig.UI.Messages.empty());
    EXPECT_FALSE(model.SelectCell(0, 0)); // column 0 is never current
    // Rows run from 0 to 7, so row 8 is refused.
    EXPECT_FALSE(model.SelectCell(1, 8));
}

TEST_F(MicroEditor, ValueListsAppearOnlyInDropdownModeOnListColumns) {
    model.SelectCell(ColMem, 2);
    ASSERT_TRUE(model.ValueListVisible());
    EXPECT_EQ(model.ValueListEntries(), code().ValueList(FieldMem));
    EXPECT_EQ(model.ValueListIndex(), 0);
    // The argument is a position in the list, not the field value: entry 3 is "RW", which is
    // stored as 6. Choosing commits at once and closes the list.
    model.ChooseValue(3);
    EXPECT_FALSE(model.ValueListVisible());
    EXPECT_EQ(code().Cell(2, ColMem), "RW");
    EXPECT_EQ(code().FieldValue(2, FieldMem), 6);
    EXPECT_TRUE(code().Changed());
    // Coming back to the cell opens the list again, now positioned on the stored entry.
    model.SelectCell(ColMem, 2);
    EXPECT_EQ(model.ValueListIndex(), 3);

    // Labels, constants and addresses are free text, so no list opens even in dropdown mode.
    for (int col : {ColLabel, ColConst, ColAdr}) {
        model.SelectCell(col, 2);
        EXPECT_FALSE(model.ValueListVisible()) << col;
    }
    model.ToggleEntryMode();
    model.SelectCell(ColMem, 2);
    EXPECT_FALSE(model.ValueListVisible());
}

// One reply to the register number prompt, where an empty optional means the prompt was cancelled,
// and the cell text expected afterwards.
struct TActualCase {
    std::optional<std::string> Answer;
    const char* Shown;
};

class MicroEditorActual : public MicroEditor, public ::testing::WithParamInterface<TActualCase> {};

TEST_P(MicroEditorActual, AsksForTheRegisterNumber) {
    code().CommitCell(4, ColRegs, "WF1");
    model.SelectCell(ColRegs, 4);
    // The "WA" entry at index 4 needs a number to be complete, so choosing it triggers the prompt.
    // The answer "5" gives "WA5"; cancelling keeps the "WF1" committed above.
    ASSERT_EQ(model.ValueListEntries(), (TTexts{"", "RR", "WF1", "WF3", "WA"}));
    EXPECT_EQ(model.ValueListIndex(), 2);
    rig.UI.InputAnswers.push_back(GetParam().Answer);
    model.ChooseValue(4);
    EXPECT_EQ(rig.UI.Captions, TTexts{"Read or Write Actual Register"});
    EXPECT_EQ(rig.UI.Inputs, TTexts{"Enter actual register number:"});
    EXPECT_EQ(code().Cell(4, ColRegs), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(Answers, MicroEditorActual,
                         ::testing::Values(TActualCase{"5", "WA5"}, TActualCase{std::nullopt, "WF1"}));

TEST_F(MicroEditor, DeleteRowsMovesTheRowsBelowUp) {
    NameRows();
    // Range arguments are column, row, column, row. Only the rows matter for deleting: rows 2 to 4
    // go entirely although just some columns are selected, and three empty rows fill the end.
    ASSERT_TRUE(model.SelectRange(ColAlu, 2, ColS1, 4));
    EXPECT_TRUE(model.DeleteKey());
    EXPECT_EQ(LabelColumn(), (TTexts{"r0", "r1", "r5", "r6", "r7", "", "", ""}));
    // Cells are given as column, then row. The cursor lands in the first editable column of the
    // first deleted row, which leaves a single cell selected for the second DeleteKey.
    EXPECT_EQ((model.CurrentCell()), (TGridCell{1, 2}));
    EXPECT_TRUE(code().Changed());
    // With a single cell selected the Delete key edits the text instead.
    EXPECT_FALSE(model.DeleteKey());
    EXPECT_EQ(code().Cell(2, ColLabel), "r5");
}

TEST_F(MicroEditor, CopyPutsWholeRowsOnTheClipboard) {
    NameRows();
    // The selection skips the label column, yet the clipboard must hold complete rows including
    // it.
    model.SelectRange(ColRegs, 1, ColAlu, 2);
    model.CopyRows();
    EXPECT_EQ(rig.UI.Clipboard, LabelLine("0001", "r1") + LabelLine("0002", "r2"));
    EXPECT_EQ((model.CurrentCell()), (TGridCell{1, 1}));
    EXPECT_FALSE(code().Changed());
}

// Mode and Row say how and where three rows are pasted; Labels and CurrentRow are the expected
// column and cursor row afterwards.
struct TPasteCase {
    TRowMode Mode;
    int Row;
    TTexts Labels;
    int CurrentRow;
};

class MicroEditorPaste : public MicroEditor, public ::testing::WithParamInterface<TPasteCase> {};

TEST_P(MicroEditorPaste, FillsRowsFromTheCurrentOne) {
    const TPasteCase& c = GetParam();
    NameRows();
    // All three lines carry the number 0000, which shows that the target row comes from the cursor
    // and not from the text.
    rig.UI.Clipboard = LabelLine("0000", "a") + LabelLine("0000", "b") + LabelLine("0000", "c");
    if (c.Mode == TRowMode::Insert) model.ToggleRowMode();
    model.SelectCell(ColMem, c.Row);
    model.PasteRows();
    EXPECT_EQ(LabelColumn(), c.Labels);
    EXPECT_EQ(model.CurrentCell().Row, c.CurrentRow);
    EXPECT_TRUE(code().Changed());
}

// Inserting at row 3 pushes r5 to r7 off the end, while overwriting there replaces r3 to r5; the
// cursor ends on 3 + 3 = 6. From row 6 only two rows fit, so "c" is dropped, the cursor stops at
// row 7 and both modes give the same result.
INSTANTIATE_TEST_SUITE_P(
    Modes, MicroEditorPaste,
    ::testing::Values(TPasteCase{TRowMode::Insert, 3, {"r0", "r1", "r2", "a", "b", "c", "r3", "r4"}, 6},
                      TPasteCase{TRowMode::Overwrite, 3, {"r0", "r1", "r2", "a", "b", "c", "r6", "r7"}, 6},
                      TPasteCase{TRowMode::Overwrite, 6, {"r0", "r1", "r2", "r3", "r4", "r5", "a", "b"}, 7},
                      TPasteCase{TRowMode::Insert, 6, {"r0", "r1", "r2", "r3", "r4", "r5", "a", "b"}, 7}));

TEST_F(MicroEditor, PasteIgnoresTextAfterTheLastLineEnd) {
    // Only the first line is terminated, so "|y|SUB" is not taken as a row. The first line also
    // shows that the row number and the trailing columns may be absent.
    rig.UI.Clipboard = "|x|ADD\r\n|y|SUB";
    model.PasteRows();
    EXPECT_EQ(code().Cell(0, ColLabel), "x");
    EXPECT_EQ(code().FieldValue(0, FieldAlu), 1);
    EXPECT_TRUE(code().RowEmpty(1));
}

TEST_F(MicroEditor, CutCopiesThenDeletes) {
    NameRows();
    model.SelectRange(ColLabel, 5, ColLabel, 6);
    model.CutRows();
    EXPECT_EQ(rig.UI.Clipboard, LabelLine("0005", "r5") + LabelLine("0006", "r6"));
    EXPECT_EQ(LabelColumn(), (TTexts{"r0", "r1", "r2", "r3", "r4", "r7", "", ""}));
}

TEST_F(MicroEditor, EnterInInsertModeAddsAnEmptyRowBelow) {
    NameRows();
    model.SelectCell(ColLabel, 2);
    model.Enter();
    EXPECT_EQ(LabelColumn()[3], "r3"); // Overwrite: nothing inserted
    model.ToggleRowMode();
    // The first Enter left the cursor on row 2, so this text replaces "r2". The next Enter commits
    // it before inserting the empty row, and r7 falls off the end.
    model.EditCell("two");
    model.Enter();
    EXPECT_EQ(LabelColumn(), (TTexts{"r0", "r1", "two", "", "r3", "r4", "r5", "r6"}));
    EXPECT_TRUE(code().RowEmpty(3));
    // Row 7 is the last one, so an insert below it has no place to go and "r6" must survive.
    model.SelectCell(ColLabel, 7);
    model.Enter(); // nothing below the last row
    EXPECT_EQ(LabelColumn()[7], "r6");
}

TEST_F(MicroEditor, FillWritesOneLabelIntoTheSelectedJumpTableCells) {
    model.ShowPage(TMicroPage::JumpTables);
    // On this page the grid row is the opcode and the column is the table. JumpCell takes them the
    // other way round, opcode first, so this range is JumpCell(0..2, 2).
    ASSERT_TRUE(model.SelectRange(2, 0, 2, 2));
    // The first answer is cut down to its first word, "target"; the second stands for a cancelled
    // prompt, which must leave the cells alone.
    rig.UI.InputAnswers = {"  target more", std::nullopt};
    model.Fill();
    EXPECT_EQ(rig.UI.Captions, TTexts{"Fill Selection"});
    EXPECT_EQ(rig.UI.Inputs, TTexts{"Enter label"});
    for (int opcode = 0; opcode < 3; ++opcode)
        EXPECT_EQ(code().JumpCell(opcode, 2), "target");
    EXPECT_EQ(code().JumpCell(3, 2), "");
    EXPECT_EQ(code().JumpCell(0, 1), "");
    EXPECT_TRUE(code().Changed());
    model.Fill(); // cancelled
    EXPECT_EQ(code().JumpCell(1, 2), "target");
}

TEST_F(MicroEditor, CopyOpcodesNamesTheTargetsAfterTheMnemonics) {
    model.ShowPage(TMicroPage::JumpTables);
    // Only the column matters here: table 3 is filled from opcode 0 although the cursor is on row
    // 1. Opcode 3 stays empty, and so does table 1.
    model.SelectCell(3, 1);
    model.CopyOpcodes();
    EXPECT_EQ(code().JumpCell(0, 3), "add");
    EXPECT_EQ(code().JumpCell(1, 3), "lw");
    EXPECT_EQ(code().JumpCell(2, 3), "j");
    EXPECT_EQ(code().JumpCell(3, 3), "");
    EXPECT_EQ(code().JumpCell(0, 1), "");
    EXPECT_TRUE(code().Changed());
}

TEST_F(MicroEditor, JumpTableCellsKeepTheirFirstWord) {
    model.ShowPage(TMicroPage::JumpTables);
    model.SelectCell(1, 1);
    model.EditCell(" loop here");
    // While pending, the text is shown exactly as typed; the trimming to "loop" happens when the
    // cell is left.
    EXPECT_EQ(model.CellText(TMicroPage::JumpTables, 1, 1), " loop here");
    model.SelectCell(1, 2);
    EXPECT_EQ(code().JumpCell(1, 1), "loop");
}

TEST_F(MicroEditor, EditCommandsFollowThePage) {
    const TMicroCommand microcode[] = {TMicroCommand::Cut, TMicroCommand::Copy, TMicroCommand::Paste,
                                       TMicroCommand::Delete, TMicroCommand::SelectAll};
    const TMicroCommand jumpTables[] = {TMicroCommand::Fill, TMicroCommand::CopyOpcodes};
    // Both pages are visited because the two command groups must swap: whatever is enabled on one
    // page is disabled on the other.
    for (bool onMicrocode : {true, false}) {
        model.ShowPage(onMicrocode ? TMicroPage::Microcode : TMicroPage::JumpTables);
        EXPECT_EQ(model.StatusBarVisible(), onMicrocode);
        for (auto command : microcode)
            EXPECT_EQ(model.Enabled(command), onMicrocode);
        for (auto command : jumpTables)
            EXPECT_EQ(model.Enabled(command), !onMicrocode);
    }
}

TEST_F(MicroEditor, SwitchingPagesCommitsTheCellLeft) {
    model.SelectCell(ColDest, 1);
    model.EditCell("mar");
    // Changing the page counts as leaving the cell, so "mar" is committed as value 3, and the open
    // value list closes.
    model.ShowPage(TMicroPage::JumpTables);
    EXPECT_EQ(code().FieldValue(1, FieldDest), 3);
    EXPECT_FALSE(model.ValueListVisible());
}

TEST_F(MicroEditor, ShowsTheRowAtUAR) {
    model.ShowUARRow(5);
    EXPECT_EQ(model.ShownUARRow(), 5);
    // The range is column, row, column, row, so the whole of row 5 is selected, including column
    // 0, which SelectCell refuses.
    EXPECT_EQ(model.Selection(TMicroPage::Microcode), (TGridRange{0, 5, 13, 5}));
    // Rows outside 0 to 7 are ignored, so the row shown before stays.
    model.ShowUARRow(8); // beyond the microcode
    model.ShowUARRow(-1);
    EXPECT_EQ(model.ShownUARRow(), 5);
}

TEST_F(MicroEditor, AssembleErrorsMoveTheCursorToTheCell) {
    model.SelectCell(ColAdr, 6);
    model.EditCell("missing");
    // Assemble picks up the pending text without a cursor move first. It returns true even though
    // it reports an undefined label.
    EXPECT_TRUE(model.Assemble());
    EXPECT_EQ(rig.UI.MessageTexts(), TTexts{"Undefined label (0006: missing)"});
    model.SelectCell(ColAdr, 6);
    // Clearing the address removes the first error, so that the jump table label set below is the
    // one Assemble stops at.
    model.EditCell("");
    model.ShowPage(TMicroPage::JumpTables);
    code().SetJumpCell(2, 2, "gone");
    EXPECT_TRUE(model.Assemble());
    EXPECT_EQ(model.Page(), TMicroPage::JumpTables);
    EXPECT_EQ((model.CurrentCell()), (TGridCell{2, 2}));
}

// ---------------------------------------------------------------------------------------------------
// Files

TEST_F(MicroEditor, SaveOfAnUntitledFileAsksForTheName) {
    model.SelectCell(ColAlu, 0);
    model.EditCell("ADD");
    // No answer is queued, and the dialog then behaves as cancelled: nothing is saved and the
    // changes stay marked.
    EXPECT_FALSE(model.SaveFile()); // dialog cancelled
    ASSERT_EQ(rig.UI.Dialogs.size(), 1u);
    // This reference is used only before the next SaveFile, which records another dialog and could
    // move the stored ones.
    const TFileDialog& dialog = rig.UI.Dialogs[0];
    EXPECT_EQ(dialog.Title, "Save Microcode");
    EXPECT_EQ(dialog.Filter, "Microcode (*.mco)|*.mco|All Files (*.*)|*.*");
    EXPECT_EQ(dialog.DefaultExt, "mco");
    EXPECT_TRUE(dialog.OverwritePrompt);
    EXPECT_TRUE(code().Changed());

    const std::string name = dir.File("prog.mco");
    rig.UI.DialogAnswers.push_back(name);
    EXPECT_TRUE(model.SaveFile());
    EXPECT_EQ(model.Title(), "Microcode - prog.mco");
    EXPECT_FALSE(model.Enabled(TMicroCommand::SaveFile));
    EXPECT_NE(TTempDir::Read(name).find("0000 |      |ADD   |"), std::string::npos);

    model.SelectCell(ColAlu, 1);
    model.EditCell("SUB");
    EXPECT_TRUE(model.SaveFile()); // to its name, no dialog
    // The count stays at two, from the cancelled attempt and the one that supplied the name.
    EXPECT_EQ(rig.UI.Dialogs.size(), 2u);
    EXPECT_NE(TTempDir::Read(name).find("0001 |      |SUB   |"), std::string::npos);
}

struct TSaveAnywayCase {
    TMsgResult Answer;
    bool Written;
};

class MicroEditorSaveAnyway : public MicroEditor, public ::testing::WithParamInterface<TSaveAnywayCase> {};

TEST_P(MicroEditorSaveAnyway, AskedWhenTheLabelsDoNotResolve) {
    // Saving directly gives the microcode a file name, so SaveFile below raises only the label
    // question and no dialog.
    code().SaveToFile(dir.File("m.mco"));
    model.SelectCell(ColAdr, 0);
    model.EditCell("missing");
    rig.UI.MessageAnswers.push_back(GetParam().Answer);
    EXPECT_EQ(model.SaveFile(), GetParam().Written);
    EXPECT_EQ(rig.UI.MessageTexts(), TTexts{"Undefined label (0000: missing)\r\nSave anyway?"});
    // After Cancel the old file content must remain and the edit must still count as unsaved.
    EXPECT_EQ(TTempDir::Read(dir.File("m.mco")).find("missing") != std::string::npos, GetParam().Written);
    EXPECT_EQ(code().Changed(), !GetParam().Written);
}

INSTANTIATE_TEST_SUITE_P(Answers, MicroEditorSaveAnyway,
                         ::testing::Values(TSaveAnywayCase{TMsgResult::Ok, true},
                                           TSaveAnywayCase{TMsgResult::Cancel, false}));

// Cleared tells whether the new file replaces the old microcode, and Saved whether the edit
// reached the disk first. Cancel does neither, and No clears without saving.
struct TConfirmCase {
    TMsgResult Answer;
    bool Cleared;
    bool Saved;
};

class MicroEditorConfirm : public MicroEditor, public ::testing::WithParamInterface<TConfirmCase> {};

TEST_P(MicroEditorConfirm, NewFileAsksToSaveChanges) {
    const TConfirmCase& c = GetParam();
    const std::string name = dir.File("work.mco");
    code().SaveToFile(name);
    // Kept so that the answers No and Cancel can be checked against the exact file content, beyond
    // the absence of the new label.
    const std::string before = TTempDir::Read(name);
    model.SelectCell(ColLabel, 3);
    model.EditCell("edited");
    rig.UI.MessageAnswers.push_back(c.Answer);
    model.NewFile();
    ASSERT_EQ(rig.UI.Messages.size(), 1u);
    EXPECT_EQ(rig.UI.Messages[0].Text, "Save changes to work.mco?");
    EXPECT_EQ(rig.UI.Messages[0].Title, "Microcode - Confirm");
    EXPECT_EQ(rig.UI.Messages[0].Icon, TMsgIcon::Question);
    EXPECT_EQ(rig.UI.Messages[0].Buttons, TMsgButtons::YesNoCancel);
    EXPECT_EQ(TTempDir::Read(name).find("edited") != std::string::npos, c.Saved);
    EXPECT_EQ(model.CellText(TMicroPage::Microcode, ColLabel, 3), c.Cleared ? "" : "edited");
    EXPECT_EQ(model.Title(), c.Cleared ? "Microcode - Untitled.mco" : "Microcode - work.mco");
    EXPECT_EQ(code().Changed(), !c.Cleared);
    if (!c.Saved) {
        EXPECT_EQ(TTempDir::Read(name), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, MicroEditorConfirm,
                         ::testing::Values(TConfirmCase{TMsgResult::Yes, true, true},
                                           TConfirmCase{TMsgResult::No, true, false},
                                           TConfirmCase{TMsgResult::Cancel, false, false}));

TEST_F(MicroEditor, NothingToSaveMeansNoQuestion) {
    model.NewFile();
    EXPECT_TRUE(rig.UI.Messages.empty());
}

TEST_F(MicroEditor, OpenReadsTheChosenFileAndShowsItsLabelErrors) {
    // The label "start" is defined in row 0 but "nowhere" is not. That entry sits in the lw line
    // under table 2, so the cursor must end at column 2, row 1, the row of opcode lw.
    const std::string name = dir.Write("other.mco", "[Microcode]\r\n0000 |start |ADD\r\n\r\n"
                                                    "[Jump Tables]\r\nlw |start |nowhere\r\n");
    rig.UI.DialogAnswers.push_back(std::nullopt);
    model.OpenFile(); // cancelled
    EXPECT_EQ(code().Cell(0, ColLabel), "");

    rig.UI.DialogAnswers.push_back(name);
    model.OpenFile();
    // The cancelled attempt was recorded too, so the dialog that was answered is at index 1.
    ASSERT_EQ(rig.UI.Dialogs.size(), 2u);
    EXPECT_EQ(rig.UI.Dialogs[1].Title, "Load Microcode");
    EXPECT_EQ(rig.UI.Dialogs[1].Filter, "Microcode (*.mco)|*.mco|All Files (*.*)|*.*");
    EXPECT_EQ(rig.UI.Dialogs[1].DefaultExt, "mco");
    EXPECT_TRUE(rig.UI.Dialogs[1].MustExist);
    EXPECT_EQ(model.Title(), "Microcode - other.mco");
    EXPECT_EQ(code().FieldValue(0, FieldAlu), 1);
    // A label error does not stop loading: the rows, the title and the jump tables are in place,
    // and the message names the opcode instead of a row number.
    EXPECT_EQ(rig.UI.MessageTexts(), TTexts{"Undefined label (lw: nowhere)"});
    EXPECT_EQ(model.Page(), TMicroPage::JumpTables);
    EXPECT_EQ((model.CurrentCell()), (TGridCell{2, 1}));
    EXPECT_TRUE(model.Enabled(TMicroCommand::Assemble));
    // Freshly loaded content matches its file, so there is nothing to save although it can be
    // assembled.
    EXPECT_FALSE(model.Enabled(TMicroCommand::SaveFile));
}

} // namespace
} // namespace dravik::test
