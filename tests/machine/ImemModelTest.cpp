/*
 * Drives the instruction memory model as an editor window would and checks cell texts, words,
 * labels, messages and notifications. Text typed into a row is assembled into the word at the
 * row's address, and the cells show that word disassembled, so spacing and number format can
 * differ from what was typed. Labels live in the program's table and jumps hold distances, so
 * moving code can change jump words. Files and the clipboard share one line format: address and
 * word, label, and instruction, parted by bars.
 */
#include "machine/ImemModel.h"

#include "common/Conversions.h"
#include "common/Errors.h"
#include "machine/MemoryModelTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace dravik {
namespace {

using test::Line;
using test::TCountingProject;
using test::TTempDir;

// Keeps three kinds of call apart: row ranges, single cells, and requests to open a cell for
// editing. Touched looks at the first two, since an edit request says nothing about changed text.
class TRecordingView : public TImemView {
public:
    void RowsChanged(int first, int last) override { Rows.emplace_back(first, last); }
    void CellTextChanged(int row, int column) override { Cells.emplace_back(row, column); }
    void EditCell(int row, int column) override { Edits.emplace_back(row, column); }
    // Whether a notification covered the row.
    bool Touched(int row) const {
        for (auto [first, last] : Rows)
            if (first <= row && row <= last) return true;
        for (auto [r, c] : Cells)
            if (r == row) return true;
        return false;
    }
    std::vector<std::pair<int, int>> Rows, Cells, Edits;
};

// The register fields r1, r2 and r3 start at bits 21, 16 and 11: 1 << 21, 2 << 16 and 5 << 11 add
// up to 0x00222800, with opcode 0 on top.
constexpr std::uint32_t AddR1R2R5 = 0x00222800;
// 35 << 26 is 0x8C000000. R4 sits in field r1 and R3 in field r2, adding 0x00830000, and -4 fills
// the low 16 bits as 0xFFFC.
constexpr std::uint32_t LwR3M4R4 = 0x8C83FFFC;
constexpr std::uint32_t Nop = 0xFC000000;

// The instruction table of the worked examples (add, lw, j) and a "nop" without operands.
class ImemModelTest : public test::TMemoryModelTest<TScriptedUserInterface> {
protected:
    ImemModelTest() : TMemoryModelTest(TMemoryInterface::InstructionMemory) {
        model->SetView(&view);
        model->SetProjectListener(&project);
    }

    // Returns a value so that it can initialise a member, which runs it while the fixture is still
    // being constructed. Being static, it works on nothing but the program passed in.
    static bool Configure(TProgram& program) {
        TConfiguration& c = program.Configuration();
        // The opcode fills the top six bits, so nop is 63 << 26 = 0xFC000000. A representation
        // gives the operand order of the text, which need not be that of the fields: lw names r2
        // before r1.
        const struct {
            int Opcode;
            const char* Name;
            int Type;
            const char* Representation;
        } rows[] = {{0, "add", RType, "r1,r2,r3"},
                    {35, "lw", IType, "r2,i(r1)"},
                    {2, "j", JType, "j"},
                    {63, "nop", RType, ""}};
        for (const auto& row : rows) {
            c.SetOpcodeName(row.Opcode, row.Name);
            c.SetOpcodeType(row.Opcode, row.Type);
            c.SetOpcodeRepresentation(row.Opcode, row.Representation);
        }
        program.Apply();
        return true;
    }

    // Types text into a cell and leaves it.
    void Type(int row, int column, const std::string& text) {
        model->SetCellText(row, column, text);
        model->CommitEdit();
    }
    // The target of the jump word at the address.
    std::int32_t JumpTarget(std::int32_t address) const {
        // A jump holds a signed distance of 26 bits, in bytes, from the instruction after it. Bit
        // 25 is the sign and is copied into the six bits above. From 0x14 to 0 the distance is
        // -0x18, and 0x14 + 4 - 0x18 gives 0; the sum is unsigned so that it may wrap.
        std::uint32_t distance = Word(address) & 0x03FFFFFFu;
        if ((distance & 0x02000000u) != 0) distance |= 0xFC000000u;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(address) + 4u + distance);
    }

    // Members are initialised in the order of their declaration, so this has to stay above model:
    // the opcode table is then applied before the model is constructed.
    bool configured = Configure(program);
    std::unique_ptr<TImemModel> model =
        std::make_unique<TImemModel>(program, memory, TImemModel::PipelinedTitle);
    TRecordingView view;
    TCountingProject project;
};

TEST_F(ImemModelTest, SavesTheWorkedExampleByteForByte) {
    Type(0, TImemModel::LabelColumn, "start");
    Type(0, TImemModel::InstructionColumn, "add R1, R2,R5");
    Type(1, TImemModel::InstructionColumn, "lw R3,-4(R4)");
    // The first column pairs address and word. The instruction text comes from the word, not from
    // the typing: the space after the comma goes, the mnemonic is padded to three characters, and
    // -4 shows as 0xFFFC in the hexadecimal base.
    EXPECT_EQ(model->CellText(0, 0), "0000: 00222800");
    EXPECT_EQ(model->CellText(1, 2), "lw  R3,0xFFFC(R4)");
    model->KeyTyped();
    ASSERT_TRUE(model->Modified());

    const std::string file = dir.File("prog.cod");
    ui.DialogAnswers.push_back(file);
    ASSERT_TRUE(model->SaveCode()); // untitled: asks for a name

    std::string expected = Line("[Code Memory Content]") +
                           Line("0000: 00222800 | start      | add R1,R2,R5") +
                           Line("0004: 8C83FFFC |            | lw  R3,0xFFFC(R4)");
    // Two rows were typed; the other 126, up to the last at 0x1FC, hold 0. As opcode 0 is add, a
    // zero word is listed as add R0,R0,R0.
    for (int address = 8; address <= 0x1FC; address += 4) {
        char line[64];
        std::snprintf(line, sizeof line, "%04X: 00000000 |            | add R0,R0,R0", address);
        expected += Line(line);
    }
    EXPECT_EQ(TTempDir::Read(file), expected);

    ASSERT_EQ(ui.Dialogs.size(), 1u);
    EXPECT_EQ(ui.Dialogs[0].Title, "Save Instruction Memory");
    EXPECT_EQ(ui.Dialogs[0].Filter, "Code Memory (*.cod)|*.cod|All Files (*.*)|*.*");
    EXPECT_EQ(ui.Dialogs[0].DefaultExt, "cod");
    EXPECT_TRUE(ui.Dialogs[0].OverwritePrompt);
    EXPECT_EQ(model->CodeFileName(), file);
    EXPECT_EQ(model->Title(), "Instruction Memory - prog.cod");
    EXPECT_FALSE(model->Modified());
}

TEST_F(ImemModelTest, FailedLinesAreMarkedOnceWithTheAddress) {
    Type(4, TImemModel::InstructionColumn, "lw R3 -4(R4)");
    EXPECT_EQ(model->CellText(4, 2), "lw R3 ???"
                                     "-4(R4)");
    EXPECT_EQ(model->Message(), "0010: Invalid mnemonic");
    EXPECT_EQ(Word(0x10), 0u);

    // A marked text stays as it is and gives no new message; the message field was emptied first.
    model->SelectCell(4, TImemModel::InstructionColumn);
    // Moving to another row ends the edit of row 4, and coming back shows whether its marked text
    // was assembled a second time.
    model->SelectCell(5, TImemModel::InstructionColumn);
    model->SelectCell(4, TImemModel::InstructionColumn);
    EXPECT_EQ(model->CellText(4, 2), "lw R3 ???"
                                     "-4(R4)");
    EXPECT_EQ(model->Message(), "");
}

TEST_F(ImemModelTest, LabelColumnRules) {
    Type(0, TImemModel::LabelColumn, "loop");
    Type(5, TImemModel::InstructionColumn, "j loop");
    ASSERT_EQ(JumpTarget(0x14), 0);

    struct {
        const char* Typed;
        const char* Label; // at row 3 afterwards
        const char* Message;
    } cases[] = {
        {"keep", "keep", ""},
        {"9abc", "keep", "Labels cannot start with a numeric character"},
        {"  next  x", "next", ""},
        {"loop", "loop", "Label \"loop\" already exists"},
        {"", "", ""},
    };
    // The cases build on each other. 9abc is refused, so keep from the case before remains; the
    // third skips leading blanks and ends at the next blank; the duplicate is stored in its row in
    // spite of the message; empty text removes the label.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        Type(3, TImemModel::LabelColumn, c.Typed);
        EXPECT_EQ(model->CellText(3, 1), c.Label);
        EXPECT_EQ(model->Message(), c.Message);
    }
    EXPECT_EQ(program.Labels().NameAt(0), "loop"); // the duplicate left the first one alone

    // Renaming a label assembles every row again: the jump no longer finds its label.
    Type(0, TImemModel::LabelColumn, "top");
    EXPECT_EQ(model->CellText(5, 2), "j   loop???");
    EXPECT_EQ(model->Message(), "0014: Invalid mnemonic");
}

TEST_F(ImemModelTest, ProgramPlacedAtANewBeginKeepsLabelsAndAbsoluteTargets) {
    Type(0, TImemModel::LabelColumn, "loop");
    Type(0, TImemModel::InstructionColumn, "add R1,R2,R5");
    Type(1, TImemModel::InstructionColumn, "j loop");
    Type(2, TImemModel::InstructionColumn, "j 0x400"); // outside the code range: stays numeric
    const std::string file = dir.File("moved.cod");
    ui.DialogAnswers.push_back(file);
    ASSERT_TRUE(model->SaveFileAs());

    // The file was written with row 0 at address 0. Moving the range before the load places the
    // same lines from 0x40 on.
    model->SetCodeRange(0x40, 0x1FC);
    model->LoadCode(file);
    EXPECT_EQ(program.Labels().AddressOf("loop"), 0x40);
    EXPECT_EQ(Word(0x40), AddR1R2R5);
    // j loop keeps its distance of -8, since label and jump moved together. j 0x400 needs a new
    // one: it was 0x400 - 0x0C = 0x3F4 and is now 0x400 - 0x4C = 0x3B4, so copying the old word
    // would miss the target.
    EXPECT_EQ(JumpTarget(0x44), 0x40);
    EXPECT_EQ(JumpTarget(0x48), 0x400);
    EXPECT_EQ(Word(0x04), 0u); // the old place was cleared
    EXPECT_EQ(model->CellText(1, 2), "j   loop");
    EXPECT_EQ(model->CellText(2, 2), "j   0x400");
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(ImemModelTest, SignedDecimalAndHexadecimalFilesReadBackToTheSameWords) {
    Type(0, TImemModel::LabelColumn, "back");
    Type(0, TImemModel::InstructionColumn, "lw R3,-4(R4)");
    Type(1, TImemModel::InstructionColumn, "lw R1,0x7FFF(R2)");
    Type(2, TImemModel::InstructionColumn, "j back");
    std::vector<std::uint32_t> words;
    for (int i = 0; i < 4; ++i)
        words.push_back(Word(4 * i));

    // A code file does not say which base it was written in, so the form of a number has to tell:
    // -4 and 0xFFFC must give the same low 16 bits.
    for (int base : {BaseHex, BaseSDec}) {
        SCOPED_TRACE(base);
        model->SetBase(base);
        const std::string file = dir.File("base" + std::to_string(base) + ".cod");
        ui.DialogAnswers.push_back(file);
        ASSERT_TRUE(model->SaveFileAs());
        model->NewCode();
        ASSERT_EQ(Word(0), 0u);
        model->LoadCode(file);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Word(4 * i), words[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_NE(TTempDir::Read(dir.File("base2.cod")).find("| back       | lw  R3,-4(R4)\r\n"),
              std::string::npos);
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(ImemModelTest, FileWithFewerLinesThanRowsLeavesClearedMemory) {
    Type(10, TImemModel::LabelColumn, "old");
    Type(10, TImemModel::InstructionColumn, "lw R3,-4(R4)");
    // Two bars, no bar, one bar, a comment; the addresses shown in the file do not matter.
    const std::string file =
        dir.Write("short.cod", Line("[Code Memory Content]") + Line("0100: 12345678 | first | add R1,R2,R5") +
                                   Line("  lw R3,-4(R4)") + Line("; a comment") + Line("second | j first") +
                                   Line("") + Line("nop"));
    // Two bars put the label between address and instruction, one bar puts it first, and a line
    // without a bar is all instruction. The comment line takes no row, so second lands in row 2 at
    // address 8.
    model->LoadCode(file);

    EXPECT_EQ(Word(0), AddR1R2R5);
    EXPECT_EQ(Word(4), LwR3M4R4);
    EXPECT_EQ(JumpTarget(8), 0);
    EXPECT_EQ(model->CellText(2, 1), "second");
    EXPECT_EQ(model->CellText(2, 2), "j   first");
    EXPECT_EQ(Word(12), 0u); // reading ended at the empty line
    // Row 10 lies at address 40 and held lw before the load. Rows past the end of the file keep
    // neither old code nor old labels.
    EXPECT_EQ(Word(40), 0u);
    EXPECT_EQ(model->CellText(10, 1), "");
    EXPECT_EQ(model->CellText(10, 2), "add R0,R0,R0");
    EXPECT_EQ(program.Labels().Count(), 2u);
    EXPECT_EQ(model->Title(), "Instruction Memory - short.cod");
    EXPECT_FALSE(model->Modified());
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(ImemModelTest, CorruptAndHostileFilesAreUsedAsFarAsTheyGo) {
    model->LoadCode(dir.Write("none.cod", Line("add R1,R2,R5")));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "File Format Corrupt; code may be incorrect");
    EXPECT_EQ(ui.Messages[0].Title, "Warning");
    EXPECT_EQ(ui.Messages[0].Icon, TMsgIcon::Information);
    EXPECT_EQ(Word(0), 0u);

    // Binary garbage, a huge line and more lines than rows.
    std::string bytes = Line("[Code Memory Content]") + Line(std::string("\x01\x02|\xff|\0add", 8)) +
                        Line(std::string(200000, 'x')) + Line("|9lab| add R1,R2,R5");
    // The garbage, the long line and the one with 9lab take rows 0 to 2, hence add at address 8.
    // The first 125 of these 300 lines fill rows 3 to 127 and the rest are dropped.
    for (int i = 0; i < 300; ++i)
        bytes += Line("| | lw R3,-4(R4)");
    model->LoadCode(dir.Write("junk.cod", bytes));
    // Still the one message from the file before: with the heading present, lines that do not
    // assemble bring up no warning box.
    EXPECT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(Word(8), AddR1R2R5);
    EXPECT_EQ(model->CellText(2, 1), ""); // a label beginning with a digit gives none
    EXPECT_EQ(Word(0x1FC), LwR3M4R4);
    EXPECT_EQ(Word(0x200), 0u); // beyond the code range nothing was written

    EXPECT_THROW(model->LoadCode(dir.File("missing.cod")), EInOutError);
    EXPECT_EQ(Word(8), AddR1R2R5); // an unreadable file changes nothing
}

TEST_F(ImemModelTest, CutAndPasteInInsertModeMovesLabelledRows) {
    // Row n carries n in the field at bit 21, so a word tells which row it came from: 0x00200000
    // is row 1 and 0x00400000 is row 2.
    for (int row = 1; row <= 4; ++row)
        Type(row, TImemModel::InstructionColumn, "add R" + std::to_string(row) + ",R0,R0");
    Type(1, TImemModel::LabelColumn, "a");
    Type(2, TImemModel::LabelColumn, "b");

    model->SetSelection({1, 1, 2, 2});
    // Cut puts the rows on the clipboard as file lines and then takes them out: rows 3 and 4 move
    // up to 1 and 2, and both labels leave the table. Their names are then free again when the
    // paste brings them back.
    model->Cut();
    EXPECT_EQ(ui.Clipboard, Line("0004: 00200000 | a          | add R1,R0,R0") +
                                Line("0008: 00400000 | b          | add R2,R0,R0"));
    EXPECT_EQ(model->CellText(1, 2), "add R3,R0,R0");
    EXPECT_EQ(model->CellText(2, 2), "add R4,R0,R0");
    EXPECT_EQ(program.Labels().Count(), 0u);
    EXPECT_TRUE(model->Modified());

    model->SetInsertMode(true);
    // In insert mode Paste pushes rows down from row 3 instead of overwriting them. Labels a and b
    // get the addresses 3 x 4 = 12 and 16, and the current row ends just past the pasted ones at 3
    // + 2 = 5.
    model->SelectCell(3, TImemModel::InstructionColumn);
    model->Paste();
    EXPECT_EQ(model->Message(), "");
    EXPECT_EQ(program.Labels().Count(), 2u);
    EXPECT_EQ(program.Labels().AddressOf("a"), 12);
    EXPECT_EQ(program.Labels().AddressOf("b"), 16);
    EXPECT_EQ(Word(12), 0x00200000u);
    EXPECT_EQ(Word(16), 0x00400000u);
    EXPECT_EQ(model->CellText(2, 2), "add R4,R0,R0");
    EXPECT_EQ(model->CurrentRow(), 5);
}

TEST_F(ImemModelTest, DeletingTheLastTwoRowsGivesNopRows) {
    Type(126, TImemModel::LabelColumn, "x");
    Type(126, TImemModel::InstructionColumn, "add R1,R2,R5");
    Type(127, TImemModel::LabelColumn, "y");
    Type(127, TImemModel::InstructionColumn, "add R1,R2,R5");
    // No rows lie below to move up, so the gap at the end is filled with nop words. The selection
    // shrinks to the instruction cell of the first deleted row.
    model->SetSelection({126, 1, 127, 2});
    EXPECT_TRUE(model->KeyDelete());
    for (int row : {126, 127}) {
        EXPECT_EQ(Word(4 * row), Nop);
        EXPECT_EQ(model->CellText(row, 1), "");
        EXPECT_EQ(model->CellText(row, 2), "nop ");
    }
    EXPECT_EQ(program.Labels().Count(), 0u);
    EXPECT_EQ(model->Selection(), (TGridRect{126, 2, 126, 2}));

    // One selected cell: the editor deletes characters.
    EXPECT_FALSE(model->KeyDelete());
}

TEST_F(ImemModelTest, EnterInInsertModeInsertsANopRowBelow) {
    Type(0, TImemModel::LabelColumn, "a");
    Type(1, TImemModel::LabelColumn, "b");
    Type(1, TImemModel::InstructionColumn, "add R1,R2,R5");
    model->SetInsertMode(true);
    EXPECT_EQ(model->ModeText(), "Insert");
    model->SelectCell(0, TImemModel::InstructionColumn);
    model->SetCellText(0, TImemModel::InstructionColumn, "lw R3,-4(R4)");
    // Enter commits row 0 and then opens a nop row below it. Label b moves with its instruction
    // from 4 to 8 while a stays, and the view is asked to edit the new row.
    model->KeyEnter();

    EXPECT_EQ(Word(0), LwR3M4R4);
    EXPECT_EQ(Word(4), Nop);
    EXPECT_EQ(Word(8), AddR1R2R5);
    EXPECT_EQ(program.Labels().AddressOf("a"), 0);
    EXPECT_EQ(program.Labels().AddressOf("b"), 8);
    EXPECT_EQ(model->CurrentRow(), 1);
    EXPECT_EQ(view.Edits.back(), std::make_pair(1, 2));
}

TEST_F(ImemModelTest, EnterOnTheLastRowInInsertModeOnlyCommits) {
    Type(126, TImemModel::InstructionColumn, "lw R3,-4(R4)");
    model->SetInsertMode(true);
    model->SetCellText(127, TImemModel::InstructionColumn, "add R1,R2,R5");
    // Below row 127 there is no place for a new row, so nothing shifts: 127 x 4 = 0x1FC takes the
    // new word, 0x1F8 keeps its own, and editing stays in the same cell.
    model->KeyEnter();
    EXPECT_EQ(Word(0x1FC), AddR1R2R5);
    EXPECT_EQ(Word(0x1F8), LwR3M4R4);
    EXPECT_EQ(model->RowCount(), 128);
    EXPECT_EQ(model->CurrentRow(), 127);
    EXPECT_EQ(view.Edits.back(), std::make_pair(127, 2));
}

TEST_F(ImemModelTest, PasteInOverwriteModeOnTheLastRowFillsOnlyThatRow) {
    ui.Clipboard = Line("| a | add R1,R2,R5") + Line("| b | lw R3,-4(R4)");
    model->SelectCell(127, TImemModel::LabelColumn);
    // Overwriting starts at row 127 and the second line finds no row left, so it is dropped
    // together with its label. AddressOf gives -1 for a name that is not in the table.
    model->Paste();
    EXPECT_EQ(Word(0x1FC), AddR1R2R5);
    EXPECT_EQ(model->CellText(127, 1), "a");
    EXPECT_EQ(Word(0x1F8), 0u);
    EXPECT_EQ(program.Labels().AddressOf("b"), -1);
    EXPECT_EQ(model->CurrentRow(), 127);
}

TEST_F(ImemModelTest, ConfirmBeforeNewFile) {
    struct {
        TMsgResult Answer;
        std::optional<std::string> SaveAs;
        bool Goes;
        bool Written;
    } cases[] = {
        {TMsgResult::Yes, "yes.cod", true, true},
        {TMsgResult::Yes, std::nullopt, false, false}, // the save dialog was cancelled
        {TMsgResult::No, std::nullopt, true, false},
        {TMsgResult::Cancel, std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Answer));
        model->NewCode();
        Type(0, TImemModel::InstructionColumn, "add R1,R2,R5");
        model->KeyTyped();
        ui.Messages.clear();
        ui.MessageAnswers = {c.Answer};
        const std::string file = dir.File(c.SaveAs.value_or("unused.cod"));
        // With no answer queued the save dialog counts as cancelled, and that stops NewFile too,
        // so the code is not lost after a Yes that led to no file.
        if (c.SaveAs) ui.DialogAnswers = {file};

        EXPECT_EQ(model->NewFile(), c.Goes);
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0].Text, "Save changes to Untitled.cod?");
        EXPECT_EQ(ui.Messages[0].Title, "Instruction Memory - Confirm");
        EXPECT_EQ(ui.Messages[0].Buttons, TMsgButtons::YesNoCancel);
        EXPECT_EQ(Word(0), c.Goes ? 0u : AddR1R2R5);
        EXPECT_EQ(model->Modified(), !c.Goes);
        EXPECT_EQ(std::filesystem::exists(file), c.Written);
        EXPECT_EQ(model->CodeFileName(), "Untitled.cod");
    }

    // A titled file is saved without a dialog and named without its folder.
    ui.DialogAnswers = {dir.File("named.cod")};
    ASSERT_TRUE(model->SaveFileAs());
    model->KeyTyped();
    ui.Messages.clear();
    ui.MessageAnswers = {TMsgResult::Cancel};
    EXPECT_FALSE(model->OpenFile());
    EXPECT_EQ(ui.Messages[0].Text, "Save changes to named.cod?");
}

TEST_F(ImemModelTest, CancelledSaveAsChangesNothing) {
    model->KeyTyped();
    EXPECT_FALSE(model->SaveFileAs());
    EXPECT_FALSE(model->SaveCode());
    EXPECT_TRUE(model->Modified());
    EXPECT_EQ(model->Title(), "Instruction Memory - Untitled.cod");
    EXPECT_EQ(ui.Dialogs.size(), 2u);
}

TEST_F(ImemModelTest, StoresElsewhereAreShownAndMarkTheCodeModified) {
    EXPECT_FALSE(model->Modified());
    // A jump at 0x10 to 0x1C, stored by the machine: its target gets a generated label.
    memory.Write(0x10, 0x08000008, SizeWord);
    memory.WordChanged(0x10);
    memory.ContentsModified();
    // 0x08000008 is opcode 2 with distance 8: 0x10 + 4 + 8 = 0x1C, which is row 7. One store
    // therefore changes two rows, the jump and its target with the new label.
    EXPECT_EQ(model->CellText(4, 0), "0010: 08000008");
    EXPECT_EQ(model->CellText(4, 2), "j   label1");
    EXPECT_EQ(model->CellText(7, 1), "label1");
    EXPECT_TRUE(view.Touched(4));
    EXPECT_TRUE(view.Touched(7));
    EXPECT_TRUE(model->Modified());
    EXPECT_GE(project.Count, 1);

    view.Rows.clear();
    view.Cells.clear();
    memory.WordChanged(0x300); // outside the code range
    EXPECT_TRUE(view.Rows.empty());
    EXPECT_TRUE(view.Cells.empty());
}

TEST_F(ImemModelTest, CodeRangeDialogLimitsAndRounds) {
    // The dialog works on its own values; the model keeps the range 0000-01FC until SetCodeRange
    // is called.
    TCodeRangeModel dialog = model->RangeDialog();
    EXPECT_EQ(dialog.Begin(), 0);
    EXPECT_EQ(dialog.EndMax(), 0x1FC);
    // Addresses are rounded down to a multiple of 4, and a higher Begin raises the lowest End that
    // is allowed.
    dialog.LeaveBegin(0x1F3);
    EXPECT_EQ(dialog.Begin(), 0x1F0);
    EXPECT_EQ(dialog.EndMin(), 0x1F0);
    dialog.LeaveEnd(0x100); // below Begin
    EXPECT_EQ(dialog.End(), 0x1F0);
    dialog.LeaveEnd(0x7FF); // beyond the code memory
    EXPECT_EQ(dialog.End(), 0x1FC);
    dialog.LeaveBegin(0x13);
    EXPECT_EQ(dialog.Begin(), 0x10);

    EXPECT_EQ(model->RangeText(), "Range: 0000-01FC");
    // The model rounds as well: 0x1F becomes 0x1C, and (0x1C - 0x10) / 4 + 1 gives four rows, 0 to
    // 3. Row 4 then has no text.
    model->SetCodeRange(dialog.Begin(), 0x1F);
    EXPECT_EQ(model->RangeText(), "Range: 0010-001C");
    EXPECT_EQ(model->RowCount(), 4);
    EXPECT_EQ(model->CellText(0, 0), "0010: 00000000");
    EXPECT_EQ(model->CellText(4, 0), "");
    EXPECT_FALSE(model->SelectCell(0, TImemModel::AddressColumn));
}

TEST_F(ImemModelTest, CommittingAnUntouchedRowNeverRewritesItsWord) {
    // add R0,R0,R0 with stray low bits: its disassembly assembles to another word.
    memory.SetWord(0, 0x0000001F);
    // The text add R0,R0,R0 would assemble to 0 and lose the low bits 0x1F, so a commit may write
    // the word just when the text was edited.
    memory.WordChanged(0);
    model->SelectCell(0, TImemModel::InstructionColumn);
    model->CommitEdit();
    model->SelectCell(1, TImemModel::InstructionColumn);
    EXPECT_EQ(Word(0), 0x0000001Fu);
    Type(0, TImemModel::InstructionColumn, "add R1,R2,R5");
    EXPECT_EQ(Word(0), 0x00222800u);
}

// A mixed program: typed labels (one named like a generated one, one renamed to a taken name), jumps
// forward, backward, to a typed label, out of the code range and to an unaligned target, stores by
// the machine, rows inserted and deleted. The listing and the label table in insertion order are the
// ones this window has always given.
TEST_F(ImemModelTest, MixedProgramListsItsRowsAndLabelsAsAlways) {
    model->SetCodeRange(0, 0x3C);
    Type(0, TImemModel::LabelColumn, "start");
    Type(9, TImemModel::LabelColumn, "Label2");
    Type(6, TImemModel::LabelColumn, "loop");
    const char* lines[] = {"add R1,R2,R5", "j 0x30", "j 0x0C",  "lw R3,-4(R4)", "j loop",
                           "j 0x400",      "j 0x1E", "j start", "nop",          "j 0x24"};
    for (int row = 0; row < 10; ++row)
        Type(row, TImemModel::InstructionColumn, lines[row]);
    memory.Write(0x38, 0x0BFFFFF0, SizeWord); // a jump back to 0x2C, stored by the machine
    // The distance in 0x0BFFFFF0 is -16, and 0x38 + 4 - 16 = 0x2C. No text was typed for this row,
    // so the label at its target is a generated one.
    memory.WordChanged(0x38);
    Type(6, TImemModel::LabelColumn, "START");
    model->SetInsertMode(true);
    model->SelectCell(2, TImemModel::InstructionColumn);
    model->KeyEnter();
    model->SetSelection({4, 1, 4, 2});
    model->Delete();
    // Signed decimal turns the lw offset into -4, while jump targets without a label stay
    // hexadecimal.
    model->SetBase(BaseSDec);

    std::string listing;
    for (int row = 0; row < model->RowCount(); ++row)
        listing += Line(model->FileLine(row));
    const TLabels& labels = program.Labels();
    for (std::size_t i = 0; i < labels.Count(); ++i)
        listing += Line(labels.Label(i).Name + " " + std::to_string(labels.Label(i).Address));
    // start and START stand in the table side by side; the lookup of start still gives address 0.
    listing += Line("start " + std::to_string(labels.AddressOf("start")));
    // Jump words can be checked by hand: at 0x04 the distance 0x28 gives 4 + 4 + 0x28 = 0x30,
    // label1, and at 0x24 the distance -4 leads back to Label2 itself. 0x1E lies inside a row and
    // 0x400 beyond the range, so both stay numbers.
    const char* expected[] = {
        "0000: 00222800 | start      | add R1,R2,R5",
        "0004: 08000028 |            | j   label1",
        "0008: 08000004 |            | j   label5",
        "000C: FC000000 |            | nop ",
        "0010: 8C83FFFC | label5     | lw  R3,-4(R4)",
        "0014: 080003E8 |            | j   0x400",
        "0018: 08000002 | START      | j   0x1E",
        "001C: 0BFFFFE0 |            | j   start",
        "0020: FC000000 |            | nop ",
        "0024: 0BFFFFFC | Label2     | j   Label2",
        "0028: 00000000 |            | add R0,R0,R0",
        "002C: 00000000 | label4     | add R0,R0,R0",
        "0030: 00000000 | label1     | add R0,R0,R0",
        "0034: 00000000 |            | add R0,R0,R0",
        "0038: 0BFFFFF0 |            | j   label4",
        "003C: FC000000 |            | nop ",
        "start 0",
        "START 24",
        "Label2 36",
        "label4 44",
        "label1 48",
        "label5 16",
        "start 0",
    };
    std::string text;
    for (const char* line : expected)
        text += Line(line);
    EXPECT_EQ(listing, text);
}

} // namespace
} // namespace dravik
