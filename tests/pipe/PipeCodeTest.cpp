/*
 * Checks a table that assigns pipeline functions to opcodes: how cells are set by index or text,
 * what the queries return, how the table is written to and read from text files, and how the
 * editing commands behave. The fixture sets up a configuration and then the table, whose value
 * lists and blind formals follow the options in force at that moment, so a test that changes an
 * option creates the table again. Dialogs and message boxes go through a scripted interface: tests
 * queue the answers first and then examine what was asked. Files live in a temporary directory.
 */
#include <gtest/gtest.h>

#include "common/Errors.h"
#include "common/FileIO.h"
#include "common/TempDir.h"
#include "common/UserInterface.h"
#include "isa/Configuration.h"
#include "isa/Encoding.h"
#include "pipe/PipeCode.h"

#include <cstdio>
#include <filesystem>
#include <memory>

using namespace dravik;
using dravik::test::TTempDir;

namespace {

// A written file starts with exactly these two lines, with CR LF ends. Reading needs the section
// line, while a line starting with a semicolon is skipped.
constexpr const char* Header =
    "[Pipeline Functionality]\r\n"
    ";Opcode|A Formal|B Formal|C Formal|IR ext  |S1      |S2      |ALU     |Comp    "
    "|Mem\r\n";

struct TCountingListener final : TPipeCodeListener {
    int Modified = 0, Replaced = 0;
    void FunctionalityModified() override { ++Modified; }
    void FunctionalityReplaced() override { ++Replaced; }
};

// Sixteen opcodes; add, lw, beq and sw at 0, 1, 2 and 4, opcode 3 without a mnemonic.
struct PipeCodeTest : ::testing::Test {
    // The order of the members matters: encoding is built from config, and code, which is built
    // from several of the others, comes last and is therefore destroyed first, while they still
    // exist.
    TConfiguration config;
    TEncoding encoding{config};
    TFileIO io;
    TScriptedUserInterface ui;
    TTempDir dir;
    TCountingListener listener;
    std::unique_ptr<TPipeCode> code;

    PipeCodeTest() {
        config.SetNumberOfOpcodes(16);
        config.SetOpcodeName(0, "add");
        config.SetOpcodeName(1, "lw");
        config.SetOpcodeName(2, "beq");
        config.SetOpcodeName(4, "sw");
        Create();
    }
    // Builds the table from the configuration as it is now.
    void Create() {
        // The new table replaces the old one together with its contents, file name and listener,
        // so the listener has to be set again.
        code = std::make_unique<TPipeCode>(config, encoding, io, ui);
        code->SetListener(&listener);
    }
    // Source formals can be edited once blind reading is off. The option stays off for later calls
    // of Create in the same test.
    void CreateDependent() {
        config.SetBlindRegisterFileReading(false);
        Create();
    }
    std::string Line(const std::string& name, const std::vector<std::string>& fields) {
        std::string line = name;
        // Short names are padded to 7 characters and longer ones are kept whole, whereas fields
        // are brought to exactly 8, so a longer field would be cut.
        line.resize(std::max<std::size_t>(7, name.size()), ' ');
        for (const auto& f : fields) {
            std::string field = f;
            field.resize(8, ' ');
            line += "|" + field;
        }
        return line + "\r\n";
    }
};

TEST_F(PipeCodeTest, ColumnListsFollowTheConfiguration) {
    EXPECT_EQ(code->ColumnValues(PipeColExtend), (std::vector<std::string>{"", "Byte", "Half", "Word"}));
    EXPECT_EQ(code->ColumnValues(PipeColComp),
              (std::vector<std::string>{"", "True", "EQ", "NE", "LT", "GT", "LE", "GE"}));
    EXPECT_EQ(code->ColumnValues(PipeColMem),
              (std::vector<std::string>{"", "RB", "RH", "RW", "WB", "WH", "WW"}));
    // Twelve functions plus the empty value at index 0. With the option for multiplication and
    // division on, MUL follows as 13 and DIV closes the list, so the codes of the others do not
    // shift.
    EXPECT_EQ(code->ColumnValues(PipeColAlu).size(), 13u);
    EXPECT_FALSE(code->SetCellFromText(0, PipeColAlu, "MUL"));

    config.SetCompleteSignExtend(false);
    config.SetCompleteComparatorSet(false);
    config.SetCompleteMemoryOperations(false);
    config.SetAluDivAndMult(true);
    config.SetOpcodeName(0, "mul"); // the lists are built at creation only
    Create();
    EXPECT_EQ(code->ColumnValues(PipeColExtend), (std::vector<std::string>{"", "Word"}));
    EXPECT_EQ(code->ColumnValues(PipeColComp), (std::vector<std::string>{"", "True", "EQ", "LT"}));
    EXPECT_EQ(code->ColumnValues(PipeColMem), (std::vector<std::string>{"", "RW", "WW"}));
    EXPECT_EQ(code->ColumnValues(PipeColAlu).back(), "DIV");
    EXPECT_TRUE(code->SetCellFromText(0, PipeColAlu, "mul"));
    EXPECT_EQ(code->FunctionOf(0, UnitAlu), 13);
    EXPECT_EQ(code->CellText(0, PipeColOpcode), "mul");
    EXPECT_STREQ(TPipeCode::ColumnTitle(PipeColExtend), "IR extend");
}

// The codes the decoder sees for every value of the configurable columns, under both option sets.
TEST_F(PipeCodeTest, QueriesMapEveryValueToItsCode) {
    struct TCase {
        bool complete;
        int column;
        std::vector<int> codes; // by list index
    };
    // The index of a value depends on which values are in the list, its code does not: LT is at
    // index 4 of the complete comparator list and at 3 of the short one, and means 4 in both. An
    // empty extend cell gives 4, not 0.
    const TCase cases[] = {
        {true, PipeColExtend, {4, 8, 16, 32}},         {false, PipeColExtend, {4, 32}},
        {true, PipeColComp, {0, 1, 2, 3, 4, 5, 6, 7}}, {false, PipeColComp, {0, 1, 2, 4}},
        {true, PipeColMem, {0, 4, 5, 6, 8, 9, 10}},    {false, PipeColMem, {0, 6, 10}},
    };
    for (const auto& c : cases) {
        config.SetCompleteSignExtend(c.complete);
        config.SetCompleteComparatorSet(c.complete);
        config.SetCompleteMemoryOperations(c.complete);
        Create();
        ASSERT_EQ(code->ColumnValues(c.column).size(), c.codes.size());
        for (std::size_t i = 0; i < c.codes.size(); ++i) {
            ASSERT_TRUE(code->SetCell(2, c.column, static_cast<int>(i)));
            const int got = c.column == PipeColExtend ? code->ExtendBitsOf(2)
                            : c.column == PipeColComp ? code->FunctionOf(2, UnitComparator)
                                                      : code->FunctionOf(2, UnitMemory);
            EXPECT_EQ(got, c.codes[i])
                << "column " << c.column << " index " << i << " complete " << c.complete;
        }
    }
}

TEST_F(PipeCodeTest, OperandsAndFormals) {
    CreateDependent();
    EXPECT_TRUE(code->OperandIsRegister(0, OperandS1)); // empty counts as the register operand
    EXPECT_TRUE(code->OperandIsRegister(0, OperandS2));
    code->SetCellFromText(0, PipeColS1, "A");
    code->SetCellFromText(0, PipeColS2, "IR");
    code->SetCellFromText(1, PipeColS1, "PC1");
    code->SetCellFromText(1, PipeColS2, "B");
    code->SetCellFromText(1, PipeColAFormal, "3");
    code->SetCellFromText(1, PipeColCFormal, "1");
    EXPECT_TRUE(code->OperandIsRegister(0, OperandS1));
    EXPECT_FALSE(code->OperandIsRegister(0, OperandS2));
    EXPECT_FALSE(code->OperandIsRegister(1, OperandS1));
    EXPECT_TRUE(code->OperandIsRegister(1, OperandS2));
    EXPECT_EQ(code->FormalOf(1, FormalA), 3);
    EXPECT_EQ(code->FormalOf(1, FormalB), 0);
    EXPECT_EQ(code->FormalOf(1, FormalC), 1);
    // Opcodes outside the table read as an empty row.
    EXPECT_EQ(code->FormalOf(200, FormalA), 0);
    EXPECT_EQ(code->ExtendBitsOf(200), 4);
    EXPECT_TRUE(code->OperandIsRegister(-1, OperandS1));
    config.SetNumberOfOpcodes(256);
    config.SetOpcodeName(0, "add");
    CreateDependent();
    code->SetCellFromText(0, PipeColAFormal, "2");
    // One past the end of the largest table used here. Row 0 holds 2, so an opcode cut to eight
    // bits would show up as that 2 instead of 0.
    EXPECT_EQ(code->FormalOf(256, FormalA), 0);
}

// With blind reading, rows that have a mnemonic get fixed source formals, 1 for A and 2 for B.
// Their cells refuse both a text and a selection, so the values cannot drift from what is read.
TEST_F(PipeCodeTest, BlindReadingFixesTheSourceFormals) {
    for (int opcode : {0, 1, 2, 4}) {
        EXPECT_EQ(code->FormalOf(opcode, FormalA), 1);
        EXPECT_EQ(code->FormalOf(opcode, FormalB), 2);
    }
    EXPECT_EQ(code->FormalOf(3, FormalA), 0); // no mnemonic
    EXPECT_FALSE(code->IsEditable(PipeColAFormal));
    EXPECT_FALSE(code->IsEditable(PipeColBFormal));
    EXPECT_FALSE(code->SetCellFromText(0, PipeColAFormal, "3"));
    EXPECT_FALSE(code->SelectCell(0, PipeColBFormal));
    EXPECT_FALSE(code->SelectCell(0, PipeColOpcode));
    EXPECT_EQ(code->FormalOf(0, FormalA), 1);

    CreateDependent();
    EXPECT_EQ(code->FormalOf(0, FormalA), 0);
    EXPECT_TRUE(code->SetCellFromText(0, PipeColAFormal, "3"));
    EXPECT_EQ(code->FormalOf(0, FormalA), 3);
}

TEST_F(PipeCodeTest, CellTextIsLookedUpByItsLeadingName) {
    struct TCase {
        const char* text;
        bool accepted;
        const char* stored;
    };
    // The text is trimmed and compared without regard to case, and the name ends at the first
    // character that is neither letter nor digit. So "xor,junk" gives XOR, while ADD1 is a name of
    // its own and unknown. Blank text is a valid empty value.
    const TCase cases[] = {
        {"add", true, "ADD"},   {"  sRa  ", true, "SRA"}, {"xor,junk", true, "XOR"},
        {"ADDX", false, "SUB"}, {"ADD1", false, "SUB"},   {"NOP", false, "SUB"},
        {"", true, ""},         {"   ", true, ""},
    };
    for (const auto& c : cases) {
        // Each case starts from SUB, so a refused text can be told from one that empties the cell.
        code->SetCell(0, PipeColAlu, 2); // SUB
        EXPECT_EQ(code->SetCellFromText(0, PipeColAlu, c.text), c.accepted) << '"' << c.text << '"';
        EXPECT_EQ(code->CellText(0, PipeColAlu), c.stored) << '"' << c.text << '"';
    }
    EXPECT_FALSE(code->SetCellFromText(0, PipeColCFormal, "4"));
    EXPECT_FALSE(code->SetCellFromText(16, PipeColAlu, "ADD"));
    EXPECT_FALSE(code->SetCell(0, PipeColS1, 3));
}

TEST_F(PipeCodeTest, ANewTableIsWrittenWithBlindFormals) {
    code->SetCellFromText(0, PipeColCFormal, "3");
    code->SetCellFromText(0, PipeColAlu, "ADD");
    code->SetCellFromText(1, PipeColCFormal, "2");
    code->SetCellFromText(1, PipeColS2, "IR");
    code->SetCellFromText(1, PipeColExtend, "Half");
    code->SetCellFromText(1, PipeColAlu, "ADD");
    code->SetCellFromText(1, PipeColMem, "RW");
    code->SetCellFromText(3, PipeColAlu, "OR"); // no mnemonic: not written
    const std::string file = dir.File("t.pfu");
    // The scripted interface hands this name to the next file dialog. Without a queued answer the
    // dialog counts as cancelled.
    ui.DialogAnswers.push_back(file);
    ASSERT_TRUE(code->SaveFunctionality()); // untitled: through Save As

    // Rows come in opcode order, opcodes without a mnemonic are left out, and a blank line ends
    // the table. The blind formals 1 and 2 are written although the test did not enter them.
    const std::string expected = std::string(Header) +
                                 Line("add", {"1", "2", "3", "", "", "", "ADD", "", ""}) +
                                 Line("lw", {"1", "2", "2", "", "IR", "Half", "ADD", "", "RW"}) +
                                 Line("beq", {"1", "2", "", "", "", "", "", "", ""}) +
                                 Line("sw", {"1", "2", "", "", "", "", "", "", ""}) + "\r\n";
    EXPECT_EQ(TTempDir::Read(file), expected);
    ASSERT_EQ(ui.Dialogs.size(), 1u);
    EXPECT_EQ(ui.Dialogs[0].Title, "Save Pipeline Functionality");
    EXPECT_EQ(ui.Dialogs[0].Filter, "Pipeline Functionality (*.pfu)|*.pfu|All Files (*.*)|*.*");
    EXPECT_EQ(ui.Dialogs[0].DefaultExt, "pfu");
    EXPECT_TRUE(ui.Dialogs[0].OverwritePrompt);
    EXPECT_FALSE(code->Modified());
    EXPECT_EQ(code->FunctionalityFileName(), file);
    EXPECT_EQ(code->Title(), "Pipeline Functionality - t.pfu");

    // A named table saves in place without a dialog.
    code->SetCellFromText(2, PipeColComp, "eq");
    ASSERT_TRUE(code->SaveFunctionality());
    EXPECT_EQ(ui.Dialogs.size(), 1u);
    EXPECT_NE(TTempDir::Read(file).find(Line("beq", {"1", "2", "", "", "", "", "", "EQ", ""})),
              std::string::npos);
}

TEST_F(PipeCodeTest, LoadReadsWhatWasWrittenAndLongNames) {
    config.SetOpcodeName(5, "extralong");
    CreateDependent();
    code->SetCellFromText(5, PipeColAFormal, "1");
    code->SetCellFromText(5, PipeColS1, "PC1");
    code->SetCellFromText(5, PipeColComp, "GE");
    code->SetCellFromText(4, PipeColBFormal, "3");
    code->SetCellFromText(4, PipeColMem, "WH");
    const std::string file = dir.File("round.pfu");
    ui.DialogAnswers.push_back(file);
    ASSERT_TRUE(code->SaveFunctionalityAs());
    const std::string bytes = TTempDir::Read(file);
    EXPECT_NE(bytes.find("extralong|1       |        |"), std::string::npos);

    Create();
    code->LoadFunctionality(file);
    EXPECT_TRUE(ui.Messages.empty());
    // All value cells are compared, so a value that lands in a wrong row or column fails as well.
    // The numbers are list indices: PC1 is 2, GE is 7 and WH is 5.
    for (int opcode = 0; opcode < 16; ++opcode)
        for (int column = PipeColAFormal; column <= PipeColMem; ++column)
            EXPECT_EQ(code->Cell(opcode, column), opcode == 4 && column == PipeColBFormal   ? 3
                                                  : opcode == 5 && column == PipeColAFormal ? 1
                                                  : opcode == 5 && column == PipeColS1      ? 2
                                                  : opcode == 5 && column == PipeColComp    ? 7
                                                  : opcode == 4 && column == PipeColMem     ? 5
                                                                                            : 0);
    EXPECT_FALSE(code->Modified());
    EXPECT_EQ(code->Title(), "Pipeline Functionality - round.pfu");

    // Writing it again reproduces the file byte for byte.
    ASSERT_TRUE(code->SaveFunctionality());
    EXPECT_EQ(TTempDir::Read(file), bytes);
}

TEST_F(PipeCodeTest, BlindReadingIgnoresTheSourceFormalsOfAFile) {
    // The first row stops after four fields, and the second is unpadded with an upper-case
    // mnemonic. Both are accepted, and missing fields stay empty. The 3s and the swapped 2 and 1
    // for A and B give way to the fixed formals, while C is taken from the file.
    const std::string file =
        dir.Write("dep.pfu", std::string(Header) + "add    |3       |3       |1       |A\r\n"
                                                   "LW|2|1|2|A|IR|Byte|ADD||RB\r\n");
    code->LoadFunctionality(file);
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{});
    EXPECT_EQ(code->FormalOf(0, FormalA), 1);
    EXPECT_EQ(code->FormalOf(0, FormalB), 2);
    EXPECT_EQ(code->FormalOf(0, FormalC), 1);
    EXPECT_EQ(code->FormalOf(1, FormalA), 1);
    EXPECT_EQ(code->FormalOf(1, FormalC), 2);
    EXPECT_EQ(code->ExtendBitsOf(1), 8);
    EXPECT_EQ(code->FunctionOf(1, UnitMemory), 4);
    EXPECT_EQ(code->FormalOf(2, FormalA), 1); // absent from the file: a new row
    EXPECT_EQ(code->FunctionOf(2, UnitAlu), 0);
}

TEST_F(PipeCodeTest, CorruptFilesAreUsedAsFarAsRead) {
    struct TCase {
        const char* name;
        std::string body;
        int addAlu, lwAlu, swAlu; // ALU codes after loading
    };
    // What follows an error depends on its kind. Without the section line nothing is read. An
    // unknown mnemonic ends the reading, so add is kept and sw is not reached. A field with a bad
    // value stays empty and reading goes on, so OR, code 5, still arrives in sw.
    const TCase cases[] = {
        {"no section", "add|||||||ADD\r\n", 0, 0, 0},
        {"unknown mnemonic", "[Pipeline Functionality]\r\nadd|||||||ADD\r\nxyz|||||||SUB\r\nsw|||||||OR\r\n",
         1, 0, 0},
        {"bad field", "[Pipeline Functionality]\r\nadd|||3x||||ADD\r\nsw|||||||OR\r\n", 1, 0, 5},
        {"bad alu", "[Pipeline Functionality]\r\n;c\r\nadd|||||||MUL\r\nsw|||||||OR\r\n", 0, 0, 5},
    };
    for (const auto& c : cases) {
        ui.Messages.clear();
        CreateDependent();
        // Gives lw a value that none of the files mentions. It is 0 after each load, so loading
        // clears the table even when the file turns out to be bad.
        code->SetCell(1, PipeColAlu, 3);
        code->LoadFunctionality(dir.Write("c.pfu", c.body));
        ASSERT_EQ(ui.Messages.size(), 1u) << c.name;
        EXPECT_EQ(ui.Messages[0].Text, "File Format Corrupt; functionality may be incorrect");
        EXPECT_EQ(ui.Messages[0].Title, "Warning");
        EXPECT_EQ(ui.Messages[0].Icon, TMsgIcon::Information);
        EXPECT_EQ(code->FunctionOf(0, UnitAlu), c.addAlu) << c.name;
        EXPECT_EQ(code->FunctionOf(1, UnitAlu), c.lwAlu) << c.name;
        EXPECT_EQ(code->FunctionOf(4, UnitAlu), c.swAlu) << c.name;
        EXPECT_EQ(code->Cell(0, PipeColS1), 0) << c.name;
        EXPECT_FALSE(code->Modified());
    }
}

TEST_F(PipeCodeTest, ReadingStopsAtABlankLineAndOddBytesDoNotHurt) {
    // Lines before the section are skipped, its name is matched without regard to case, and LF
    // alone is enough as a line end. The line of blanks ends the table without a warning, so sw
    // keeps 0.
    code->LoadFunctionality(
        dir.Write("b.pfu", "junk\n[pipeline functionality]\n  add|||||||ADD\n   \t\nsw|||||||OR\n"));
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(code->FunctionOf(0, UnitAlu), 1);
    EXPECT_EQ(code->FunctionOf(4, UnitAlu), 0);

    // High bytes and control characters are neither letters nor digits; an empty mnemonic finds the
    // highest opcode without one.
    CreateDependent();
    // The literal is split before the 3, since the digit would otherwise be taken into the hex
    // escape. The length 4 is given because the second string starts with a zero byte, where the
    // constructor would stop.
    const std::string odd = std::string(Header) +
                            "add\x80\xff|\xfe"
                            "3|2\r\n" +
                            std::string("\0\x01|1", 4) + "\r\n";
    code->LoadFunctionality(dir.Write("n.pfu", odd));
    EXPECT_TRUE(ui.Messages.empty());
    // The field starts with a byte that is no digit, so it reads as empty and not as 3, and this
    // gives no warning.
    EXPECT_EQ(code->FormalOf(0, FormalA), 0);
    EXPECT_EQ(code->FormalOf(0, FormalB), 2);
    EXPECT_EQ(code->FormalOf(15, FormalA), 1);
}

TEST_F(PipeCodeTest, AnUnreadableFileLeavesTheTable) {
    code->SetCellFromText(0, PipeColAlu, "ADD");
    // The exception comes before the table is touched: contents, modified mark and name are as
    // they were.
    EXPECT_THROW(code->LoadFunctionality(dir.File("missing.pfu")), EInOutError);
    EXPECT_EQ(code->FunctionOf(0, UnitAlu), 1);
    EXPECT_TRUE(code->Modified());
    EXPECT_EQ(code->FunctionalityFileName(), "Untitled.pfu");
}

TEST_F(PipeCodeTest, ConfirmAndSave) {
    struct TCase {
        TMsgResult answer;
        bool named;           // the table has a file name
        bool dialogGivesName; // for an untitled table
        bool goesOn, saved;
    };
    // Yes goes on only if the table was really saved, so a cancelled file dialog has the same
    // effect as Cancel. No goes on and leaves the changes unsaved.
    const TCase cases[] = {
        {TMsgResult::Yes, true, false, true, true},      {TMsgResult::Yes, false, true, true, true},
        {TMsgResult::Yes, false, false, false, false},   {TMsgResult::No, true, false, true, false},
        {TMsgResult::Cancel, true, false, false, false},
    };
    const std::string file = dir.File("c.pfu");
    for (const auto& c : cases) {
        Create();
        std::remove(file.c_str());
        if (c.named) {
            ui.DialogAnswers.push_back(file);
            // Saving here gives the table its name. The file is then removed, so its existence
            // after ConfirmSave shows whether that call wrote it.
            code->SaveFunctionalityAs();
            std::remove(file.c_str());
        }
        code->SetCellFromText(0, PipeColAlu, "ADD");
        ui.Messages.clear();
        ui.Dialogs.clear();
        ui.MessageAnswers.push_back(c.answer);
        if (c.dialogGivesName) ui.DialogAnswers.push_back(file);
        EXPECT_EQ(code->ConfirmSave(), c.goesOn);
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0].Text, c.named ? "Save changes to c.pfu?" : "Save changes to Untitled.pfu?");
        EXPECT_EQ(ui.Messages[0].Title, "Pipeline Functionality - Confirm");
        EXPECT_EQ(ui.Messages[0].Icon, TMsgIcon::Question);
        EXPECT_EQ(ui.Messages[0].Buttons, TMsgButtons::YesNoCancel);
        EXPECT_EQ(std::filesystem::exists(file), c.saved);
        EXPECT_EQ(code->Modified(), !c.saved);
    }
    // Not modified: nothing is asked.
    Create();
    ui.Messages.clear();
    EXPECT_TRUE(code->ConfirmSave());
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(PipeCodeTest, CommandsAskBeforeReplacingTheTable) {
    code->SetCellFromText(0, PipeColAlu, "ADD");
    ui.MessageAnswers.push_back(TMsgResult::Cancel);
    EXPECT_FALSE(code->NewFileCommand());
    EXPECT_EQ(code->FunctionOf(0, UnitAlu), 1);

    ui.MessageAnswers.push_back(TMsgResult::No);
    EXPECT_TRUE(code->NewFileCommand());
    EXPECT_EQ(code->FunctionOf(0, UnitAlu), 0);
    EXPECT_FALSE(code->Modified());
    EXPECT_EQ(code->Title(), "Pipeline Functionality - Untitled.pfu");

    const std::string file = dir.Write("o.pfu", std::string(Header) + "sw|||||||SUB\r\n");
    ui.DialogAnswers.push_back(file);
    EXPECT_TRUE(code->OpenFileCommand()); // not modified: no question
    EXPECT_EQ(ui.Dialogs.back().Title, "Load Pipeline Functionality");
    EXPECT_TRUE(ui.Dialogs.back().MustExist);
    EXPECT_EQ(code->FunctionOf(4, UnitAlu), 2);
    EXPECT_FALSE(code->OpenFileCommand()); // dialog cancelled
    EXPECT_EQ(code->FunctionalityFileName(), file);
}

TEST_F(PipeCodeTest, DropdownModeStoresTheChosenValue) {
    EXPECT_STREQ(code->ModeText(), "Dropdown Mode");
    code->SetCellFromText(1, PipeColAlu, "SRL");
    ASSERT_TRUE(code->SelectCell(1, PipeColAlu));
    EXPECT_TRUE(code->ListOpen());
    EXPECT_EQ(code->ListColumn(), PipeColAlu);
    // The list opens on the stored value, SRL at index 8.
    EXPECT_EQ(code->ListHighlight(), 8);
    const int before = listener.Modified;
    ASSERT_TRUE(code->ChooseValue(4));
    EXPECT_FALSE(code->ListOpen());
    EXPECT_EQ(code->CellText(1, PipeColAlu), "AND");
    EXPECT_GT(listener.Modified, before);
    EXPECT_FALSE(code->ChooseValue(4)); // no list open
    // Selecting another cell keeps the chosen value.
    ASSERT_TRUE(code->SelectCell(2, PipeColMem));
    EXPECT_EQ(code->CellText(1, PipeColAlu), "AND");
    // The memory list ends at index 6. A refused index leaves the list open for another choice.
    EXPECT_FALSE(code->ChooseValue(7)); // outside the list
    EXPECT_TRUE(code->ListOpen());
}

TEST_F(PipeCodeTest, EditModeChecksTheTypedTextOnLeavingTheCell) {
    code->ToggleDropdownMode();
    EXPECT_STREQ(code->ModeText(), "Edit Mode");
    ASSERT_TRUE(code->SelectCell(0, PipeColComp));
    EXPECT_FALSE(code->ListOpen());
    const int before = listener.Modified;
    // Typing marks the table as modified at once, before the text has been checked. The check
    // comes when another cell is selected or CheckCurrentCell is called.
    ASSERT_TRUE(code->TypeText("ne"));
    EXPECT_TRUE(code->Modified());
    EXPECT_GT(listener.Modified, before);
    ASSERT_TRUE(code->SelectCell(0, PipeColMem));
    EXPECT_EQ(code->CellText(0, PipeColComp), "NE");
    EXPECT_EQ(code->StatusText(), "");

    // The memory cell is the current one now. WX is not in its list, so the stored empty value
    // comes back, while ww is stored as WW, index 6.
    code->TypeText("WX");
    EXPECT_FALSE(code->CheckCurrentCell());
    EXPECT_EQ(code->StatusText(), "Invalid value for this field");
    EXPECT_EQ(code->EditText(), ""); // reverted to the stored value
    code->TypeText("ww");
    EXPECT_TRUE(code->CheckCurrentCell());
    EXPECT_EQ(code->StatusText(), "");
    EXPECT_EQ(code->Cell(0, PipeColMem), 6);
}

TEST_F(PipeCodeTest, FillStoresIntoEverySelectedRow) {
    EXPECT_FALSE(code->Fill()); // no current cell
    ASSERT_TRUE(code->SelectCell(1, PipeColS2));
    // The range may be given in either order and includes both ends, so this selects rows 0 to 3.
    code->SelectRows(3, 0);
    ASSERT_TRUE(code->Fill());
    EXPECT_TRUE(code->Modified());
    // After Fill the list is open, and the value chosen from it goes to all selected rows, opcode
    // 3 without a mnemonic included.
    ASSERT_TRUE(code->ChooseValue(2));
    for (int opcode = 0; opcode < 16; ++opcode)
        EXPECT_EQ(code->CellText(opcode, PipeColS2), opcode <= 3 ? "IR" : "") << opcode;

    // Several rows selected in dropdown mode: the chosen value also goes to every row.
    ASSERT_TRUE(code->SelectCell(5, PipeColAlu));
    code->SelectRows(5, 6);
    ASSERT_TRUE(code->ChooseValue(1));
    EXPECT_EQ(code->FunctionOf(5, UnitAlu), 1);
    EXPECT_EQ(code->FunctionOf(6, UnitAlu), 1);
    EXPECT_EQ(code->FunctionOf(7, UnitAlu), 0);
}

} // namespace
