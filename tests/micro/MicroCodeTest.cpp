/*
 * Checks the path of a microcode cell from text to number and back: CommitCell parses a text and
 * stores a number, StoredValue returns it, FieldValue decodes it to a control code, and Cell shows
 * it as text again. The file tests send whole microcodes through the same cells with LoadFromFile
 * and SaveToFile. Options are set on rig.Config before rig.Build(), because the value lists and
 * the accepted texts depend on them. CommitCell and LoadFromFile return true for an error, and
 * even then part of the input may have been taken over.
 */
#include "MicroRig.h"
#include "common/Errors.h"
#include "common/TempDir.h"

#include <climits>
#include <gtest/gtest.h>

namespace dravik::test {
namespace {

TEST(MicroCodeLayout, ColumnsAndFieldsAreInverse) {
    // Indexed by column minus one: column 2 (ALU) is field 4 and column 9 (Adr) is field 1. Fields
    // are not numbered in grid order, so the two must not be mixed up.
    const int fields[] = {0, 4, 5, 6, 7, 10, 2, 11, 1, 12, 8, 9, 3};
    for (int col = 1; col <= 13; ++col) {
        EXPECT_EQ(TMicroCode::ColToField(col), fields[col - 1]) << col;
        EXPECT_EQ(TMicroCode::FieldToCol(fields[col - 1]), col);
    }
    // Column 0 is the uAR address, which has no field. The try blocks compare the message text,
    // which EXPECT_THROW does not do; ADD_FAILURE is reached only when nothing was thrown.
    for (int col : {0, 14, -1}) {
        try {
            TMicroCode::ColToField(col);
            ADD_FAILURE() << col;
        } catch (const EDravikError& e) {
            EXPECT_STREQ(e.what(), "Invalid Col in ColToField");
        }
    }
    for (int field : {-1, 13}) {
        try {
            TMicroCode::FieldToCol(field);
            ADD_FAILURE() << field;
        } catch (const EDravikError& e) {
            EXPECT_STREQ(e.what(), "Field can not be decoded (call to TMicroCode.FieldToCol)");
        }
    }
}

// The order of a list matters as much as its texts, because the place of a text is the number
// stored for it: SUB is at 2 and CommitCell stores 2. The empty text comes first, so an empty cell
// is 0.
TEST(MicroCodeLayout, ValueListsOfTheDefaultConfiguration) {
    TMicroRig rig;
    const TMicroCode& code = rig.Build();
    using L = std::vector<std::string>;
    EXPECT_EQ(code.ValueList(FieldAlu),
              (L{"", "ADD", "SUB", "RSUB", "AND", "OR", "XOR", "SLL", "SRL", "SRA", "S1", "S2", "S2S1"}));
    EXPECT_EQ(code.ValueList(FieldS1), (L{"", "A", "Const", "PC", "MAR", "MDR", "IR"}));
    EXPECT_EQ(code.ValueList(FieldDest), (L{"", "C", "PC", "MAR", "MDR"}));
    EXPECT_EQ(code.ValueList(FieldExtIR), (L{"", "Byte", "Half", "Word"}));
    EXPECT_EQ(code.ValueList(FieldJCond),
              (L{"", "True", "EQ", "NE", "LT", "GT", "LE", "GE", "Mbusy", "Jump1", "Jump2", "Jump3"}));
    EXPECT_EQ(code.ValueList(FieldMem), (L{"", "RB", "RH", "RW", "WB", "WH", "WW"}));
    EXPECT_EQ(code.ValueList(FieldMAdr), (L{"", "MAR", "PC"}));
    EXPECT_EQ(code.ValueList(FieldMDest), (L{"", "MDR", "IR"}));
    EXPECT_EQ(code.ValueList(FieldRegs), (L{"", "RR", "WF1", "WF3"}));
    EXPECT_TRUE(code.ValueList(FieldConst).empty());
    EXPECT_EQ(code.JumpHeading(0), "Opcode");
    EXPECT_EQ(code.JumpHeading(3), "Jump Table 3");
    EXPECT_EQ(code.JumpHeading(4), "");
}

TEST(MicroCodeLayout, ValueListsFollowTheOptions) {
    TMicroRig rig;
    rig.Config.SetAluDivAndMult(true);
    rig.Config.SetCompleteSignExtend(false);
    rig.Config.SetCompleteComparatorSet(false);
    rig.Config.SetCompleteMemoryOperations(false);
    rig.Config.SetNumberOfJumpTables(2);
    rig.Config.SetExtraRegister(0, "X");
    rig.Config.SetExtraRegister(1, "Tmp");
    rig.Config.SetRAF(2, true);
    rig.Config.SetRAF(1, true);
    rig.Config.SetRBF(3, true);
    rig.Config.SetWF(1, false);
    rig.Config.SetRAA(true);
    rig.Config.SetWA(true);
    const TMicroCode& code = rig.Build();
    using L = std::vector<std::string>;
    EXPECT_EQ(code.ValueList(FieldAlu).size(), 15u);
    // MUL and DIV go to the end, so the numbers of the other operations are the same with and
    // without them.
    EXPECT_EQ(code.ValueList(FieldAlu)[13], "MUL");
    EXPECT_EQ(code.ValueList(FieldAlu)[14], "DIV");
    EXPECT_EQ(code.ValueList(FieldS2), (L{"", "B", "Const", "PC", "MAR", "MDR", "IR", "X", "Tmp"}));
    EXPECT_EQ(code.ValueList(FieldDest), (L{"", "C", "PC", "MAR", "MDR", "X", "Tmp"}));
    EXPECT_EQ(code.ValueList(FieldExtIR), (L{"", "Word"}));
    // In this short list Mbusy moves from place 8 to place 4 and Jump1 from 9 to 5. FieldValue has
    // to undo that shift, which the MicroCodeDecode cases check.
    EXPECT_EQ(code.ValueList(FieldJCond), (L{"", "True", "EQ", "LT", "Mbusy", "Jump1", "Jump2"}));
    EXPECT_EQ(code.ValueList(FieldMem), (L{"", "RW", "WW"}));
    EXPECT_EQ(code.ValueList(FieldRegs), (L{"", "RR", "RAF1", "RAF2", "RBF3", "WF3", "RAA", "WA"}));
}

// ---------------------------------------------------------------------------------------------------
// Committing and showing cells

struct TCommitCase {
    int Col;
    const char* Before; // committed first
    const char* Text;
    std::int32_t Stored; // of the column's field
    const char* Shown;
    // The expected result of CommitCell. True does not mean that the cell kept its old value: over
    // SUB, the unknown MUL leaves SUB, but "ADD x" stores ADD and reports the rest of the text.
    bool Error;
};

class MicroCodeCommit : public ::testing::TestWithParam<TCommitCase> {};

TEST_P(MicroCodeCommit, StoresShowsAndReportsErrors) {
    const TCommitCase& c = GetParam();
    TMicroRig rig;
    // RAF2 stays off, so the Regs cases can show one formal of slot A accepted and another
    // refused.
    rig.Config.SetRAF(1, true);
    rig.Config.SetRBF(2, true);
    rig.Config.SetRAA(true);
    rig.Config.SetRBA(true);
    rig.Config.SetWA(true);
    TMicroCode& code = rig.Build();
    const int field = TMicroCode::ColToField(c.Col);
    EXPECT_FALSE(code.CommitCell(7, c.Col, c.Before));
    EXPECT_EQ(code.CommitCell(7, c.Col, c.Text), c.Error);
    EXPECT_EQ(code.Cell(7, c.Col), c.Shown);
    // Label and Adr hold texts, and Adr decodes to a row number only by assembling, so for these
    // two just the shown text is compared.
    if (c.Col != ColLabel && c.Col != ColAdr) {
        EXPECT_EQ(code.StoredValue(7, field), c.Stored);
        EXPECT_EQ(code.FieldValue(7, field), c.Stored); // these fields decode to themselves
    }
}

// A 12-bit Const takes its sign from bit 11, so 2048 (0x800) becomes -2048. A Regs value has ten
// bits for each slot, A lowest, then B, then the write slot: 0x200 plus the number for a formal,
// 0x300 plus the number for an actual register. So wf3 is 0x203 << 20 = 0x20300000 and rba31 is
// 0x31F << 10 = 0xC7C00. RAA without a number means register 0, and RAA32 is refused.
INSTANTIATE_TEST_SUITE_P(
    Rules, MicroCodeCommit,
    ::testing::Values(
        // Value-list fields: the first word, without regard to case; anything left is an error.
        TCommitCase{ColAlu, "", "sub", 2, "SUB", false},
        TCommitCase{ColAlu, "", "  s2s1  ", 12, "S2S1", false}, TCommitCase{ColAlu, "SUB", "", 0, "", false},
        TCommitCase{ColAlu, "SUB", "MUL", 2, "SUB", true},
        TCommitCase{ColAlu, "SUB", "ADD x", 1, "ADD", true},
        TCommitCase{ColS1, "", "const", 2, "Const", false}, TCommitCase{ColDest, "C", "A", 1, "C", true},
        TCommitCase{ColJCond, "", "JUMP3", 11, "Jump3", false},
        // Label and Adr keep the first word.
        TCommitCase{ColLabel, "", "  fetch  ", 0, "fetch", false},
        TCommitCase{ColLabel, "", "loop:", 0, "loop", true},
        TCommitCase{ColAdr, "x", "Loop2 more", 0, "Loop2", true},
        // Const (12 bits): an empty cell differs from 0.
        TCommitCase{ColConst, "5", "", 0, "", false}, TCommitCase{ColConst, "", "0", 0, "0", false},
        TCommitCase{ColConst, "", " -2048 ", -2048, "-2048", false},
        TCommitCase{ColConst, "", "2048", -2048, "-2048", false},
        TCommitCase{ColConst, "", "0x7ff", 2047, "2047", false},
        TCommitCase{ColConst, "", "12 x", 12, "12", true},
        // Regs: packed slots, upper case shown.
        TCommitCase{ColRegs, "", "rr", static_cast<std::int32_t>(0x80080A01u), "RR", false},
        TCommitCase{ColRegs, "", "raf1", 0x201, "RAF1", false},
        TCommitCase{ColRegs, "", "RBF2", 0x80800, "RBF2", false},
        TCommitCase{ColRegs, "", "wf3", 0x20300000, "WF3", false},
        TCommitCase{ColRegs, "", "wa5", 0x30500000, "WA5", false},
        TCommitCase{ColRegs, "", "RAA", 0x300, "RAA0", false},
        TCommitCase{ColRegs, "", "rba31", 0xC7C00, "RBA31", false},
        TCommitCase{ColRegs, "WF1", "RAF2", 0x20100000, "WF1", true},
        TCommitCase{ColRegs, "WF1", "WF2", 0x20100000, "WF1", true},
        TCommitCase{ColRegs, "WF1", "RAA32", 0x20100000, "WF1", true},
        TCommitCase{ColRegs, "WF1", "RAF7", 0x20100000, "WF1", true},
        TCommitCase{ColRegs, "WF1", "xyz", 0x20100000, "WF1", true},
        TCommitCase{ColRegs, "WF1", "", 0, "", false},
        TCommitCase{ColRegs, "", "WA5 x", 0x30500000, "WA5", true}));

TEST(MicroCodeCommit, ActualRegistersNeedTheirOption) {
    TMicroRig rig; // RAA, RBA and WA off
    TMicroCode& code = rig.Build();
    // RAF1 belongs here too: the default Regs list has only RR, WF1 and WF3. A refused text leaves
    // the 0 of the empty cell.
    for (const char* text : {"RAA1", "RBA1", "WA1", "RAF1"}) {
        EXPECT_TRUE(code.CommitCell(0, ColRegs, text)) << text;
        EXPECT_EQ(code.StoredValue(0, FieldRegs), 0) << text;
    }
}

// RR names no registers itself; the formals come from the configuration. With A = 3 and B = 1 the
// value is 0x80000000 + 0x203 + 0x80400 = 0x80080603. It is compared as unsigned because bit 31
// makes the stored number negative.
TEST(MicroCodeCommit, RRReadsTheConfiguredFormals) {
    TMicroRig rig;
    rig.Config.SetRRFormalA(3);
    rig.Config.SetRRFormalB(1);
    TMicroCode& code = rig.Build();
    code.CommitCell(0, ColRegs, "RR");
    // bit 31, slot A formal 3, slot B formal 1
    EXPECT_EQ(static_cast<std::uint32_t>(code.FieldValue(0, FieldRegs)),
              0x80000000u | 0x203u | (0x201u << 10));
}

// The default microcode has 256 rows, so 256 is the first one outside. Such a commit returns false
// like a successful one, so the result does not tell a caller that nothing was stored.
TEST(MicroCodeCommit, RowsOutsideTheGridAreIgnored) {
    TMicroRig rig;
    TMicroCode& code = rig.Build();
    EXPECT_FALSE(code.CommitCell(256, ColAlu, "ADD"));
    EXPECT_FALSE(code.CommitCell(-1, ColAlu, "ADD"));
    EXPECT_EQ(code.Cell(256, ColAlu), "");
    EXPECT_EQ(code.FieldValue(256, FieldAlu), 0);
}

struct TConstCase {
    int Size;
    const char* Text;
    std::int32_t Stored;
    const char* Signed;
    const char* Unsigned;
    const char* Hex;
};

class MicroCodeConst : public ::testing::TestWithParam<TConstCase> {};

// The text is cut to Size bits and sign-extended from the highest of them: 4095 in 12 bits is
// 0xFFF and becomes -1. The commit stands outside the loop because SetBase changes only how the
// stored number is shown.
TEST_P(MicroCodeConst, SignExtendsAndShowsInEveryBase) {
    const TConstCase& c = GetParam();
    TMicroRig rig;
    rig.Config.SetConstantSize(c.Size);
    TMicroCode& code = rig.Build();
    code.CommitCell(0, ColConst, c.Text);
    EXPECT_EQ(code.FieldValue(0, FieldConst), c.Stored);
    EXPECT_EQ(code.FieldValue(0, FieldConstFlag), 1);
    // In the order of the base numbers: 0 is hexadecimal, 1 unsigned and 2 signed.
    const char* shown[] = {c.Hex, c.Unsigned, c.Signed};
    for (int base = 0; base < 3; ++base) {
        code.SetBase(base);
        EXPECT_EQ(code.Cell(0, ColConst), shown[base]) << base;
        // Every base reads back to the same value.
        EXPECT_FALSE(code.CommitCell(1, ColConst, code.Cell(0, ColConst)));
        EXPECT_EQ(code.FieldValue(1, FieldConst), c.Stored) << base;
    }
}

// The edges of the size. With 0 bits nothing of 123 is left, yet the cell counts as filled and
// shows 0; with 1 bit the only bit is the sign, so 1 becomes -1. Hexadecimal is padded to the
// digits the size needs, three for 12 bits, so 5 shows as 0x005.
INSTANTIATE_TEST_SUITE_P(
    Sizes, MicroCodeConst,
    ::testing::Values(TConstCase{12, "4095", -1, "-1", "4095", "0xFFF"},
                      TConstCase{12, "5", 5, "5", "5", "0x005"},
                      TConstCase{12, "0x800", -2048, "-2048", "2048", "0x800"},
                      TConstCase{0, "123", 0, "0", "0", "0x0"}, TConstCase{1, "1", -1, "-1", "1", "0x1"},
                      TConstCase{32, "-1", -1, "-1", "4294967295", "0xFFFFFFFF"},
                      TConstCase{32, "0x80000000", INT_MIN, "-2147483648", "2147483648", "0x80000000"}));

// ---------------------------------------------------------------------------------------------------
// Decoding

struct TDecodeCase {
    bool Complete; // CompleteSignExtend, CompleteComparatorSet, CompleteMemoryOperations
    int Col;
    const char* Text;
    std::int32_t Decoded;
};

class MicroCodeDecode : public ::testing::TestWithParam<TDecodeCase> {};

TEST_P(MicroCodeDecode, FieldValueGivesTheControlCode) {
    const TDecodeCase& c = GetParam();
    TMicroRig rig;
    rig.Config.SetCompleteSignExtend(c.Complete);
    rig.Config.SetCompleteComparatorSet(c.Complete);
    rig.Config.SetCompleteMemoryOperations(c.Complete);
    TMicroCode& code = rig.Build();
    ASSERT_FALSE(code.CommitCell(3, c.Col, c.Text));
    EXPECT_EQ(code.FieldValue(3, TMicroCode::ColToField(c.Col)), c.Decoded);
}

// A text must give the same control code from the full and the short list, although its place
// differs: LT is at 4 in the full list and at 3 in the short one, and both decode to 4. Empty is
// not always 0: an empty MAdr gives 1, the same as MAR, and an empty ExtIR gives 4.
INSTANTIATE_TEST_SUITE_P(
    Fields, MicroCodeDecode,
    ::testing::Values(TDecodeCase{true, ColMAdr, "", 1}, TDecodeCase{true, ColMAdr, "MAR", 1},
                      TDecodeCase{true, ColMAdr, "PC", 0}, TDecodeCase{true, ColMDest, "", 0},
                      TDecodeCase{true, ColMDest, "MDR", 1}, TDecodeCase{true, ColMDest, "IR", 0},
                      TDecodeCase{true, ColExtIR, "", 4}, TDecodeCase{true, ColExtIR, "Byte", 8},
                      TDecodeCase{true, ColExtIR, "Half", 16}, TDecodeCase{true, ColExtIR, "Word", 32},
                      TDecodeCase{false, ColExtIR, "", 4}, TDecodeCase{false, ColExtIR, "Word", 32},
                      TDecodeCase{true, ColJCond, "NE", 3}, TDecodeCase{true, ColJCond, "Mbusy", 8},
                      TDecodeCase{true, ColJCond, "Jump2", 10}, TDecodeCase{false, ColJCond, "True", 1},
                      TDecodeCase{false, ColJCond, "EQ", 2}, TDecodeCase{false, ColJCond, "LT", 4},
                      TDecodeCase{false, ColJCond, "Mbusy", 8}, TDecodeCase{false, ColJCond, "Jump1", 9},
                      TDecodeCase{false, ColJCond, "Jump3", 11}, TDecodeCase{true, ColMem, "", 0},
                      TDecodeCase{true, ColMem, "RB", 4}, TDecodeCase{true, ColMem, "RH", 5},
                      TDecodeCase{true, ColMem, "RW", 6}, TDecodeCase{true, ColMem, "WB", 8},
                      TDecodeCase{true, ColMem, "WH", 9}, TDecodeCase{true, ColMem, "WW", 10},
                      TDecodeCase{false, ColMem, "RW", 6}, TDecodeCase{false, ColMem, "WW", 10}));

TEST(MicroCodeDecode, RowsBeyondTheStoreReadAsAnEmptyMicroinstruction) {
    TMicroRig rig;
    TMicroCode& code = rig.Build();
    rig.Rows({"|l|ADD|A|B|C|Word|7|True|l|RW|PC|MDR|WF1"});
    ASSERT_EQ(code.FieldValue(0, FieldExtIR), 32);
    // Indexed by field number. The 1 is MAdr and the 4 is ExtIR, the codes of empty cells, so a
    // row outside the store must not be answered with zeros throughout.
    const std::int32_t empty[13] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 4, 0, 0};
    // Row 0 is filled above, so a row number that was wrapped instead of checked, such as 1024 cut
    // to ten bits, would show its values here.
    for (std::int32_t row : {300, 1023, 1024, 5000, INT_MAX, -1, INT_MIN})
        for (int field = 0; field < 13; ++field)
            EXPECT_EQ(code.FieldValue(row, field), empty[field]) << row << " " << field;
    EXPECT_EQ(code.FieldValue(0, 13), 0);
    EXPECT_EQ(code.FieldValue(0, -1), 0);
    EXPECT_EQ(code.JumpTarget(0, 0), 0);
    EXPECT_EQ(code.JumpTarget(0, 5), 0);
}

// ---------------------------------------------------------------------------------------------------
// The microcode file

// A fetch, a decode through jump table 1 and one instruction, with three jump tables and the opcode add.
const char* const ExampleFile =
    "[Microcode]\r\n"
    ";uAR |Label |ALU   |S1    |S2    |Dest  |ExtIR |Const |JCond |Adr   |Mem   |MAdr  |MDest |Regs\r\n"
    "0000 |fetch |      |      |      |      |      |      |Mbusy |fetch |RW    |PC    |IR    |      \r\n"
    "0001 |      |ADD   |PC    |Const |PC    |      |4     |Jump1 |      |      |      |      |RR    \r\n"
    "0002 |doadd |ADD   |A     |B     |C     |      |      |True  |fetch |      |      |      |      \r\n"
    "\r\n"
    "[Jump Tables]\r\n"
    ";Opcode  |Jump Table 1 |Jump Table 2 |Jump Table 3 \r\n"
    "add      |doadd        |             |             \r\n"
    "\r\n";

class MicroCodeFile : public ::testing::Test {
protected:
    // Without these names add is the only named opcode, and the jump tables are written with one
    // line for each named opcode, as ExampleFile expects. This runs before the test calls
    // rig.Build(), so the names are gone when the microcode is built.
    MicroCodeFile() {
        rig.Config.SetOpcodeName(1, "");
        rig.Config.SetOpcodeName(2, "");
    }
    // Enters the microcode of ExampleFile with other spacing and letter case and with an x as
    // address, so a matching file shows that cells are normalised and the address is taken from
    // the row. Needs rig.Build() first.
    void FillExample() {
        rig.Rows({"0000 |fetch |||||||Mbusy|fetch|RW|PC|IR|", "x|| add | pc |const|PC||4|JUMP1|||||rr",
                  "|doadd|ADD|A|B|C|||True|fetch"});
        rig.Code().SetJumpCell(0, 1, "doadd");
    }
    TMicroRig rig;
    TTempDir dir;
};

TEST_F(MicroCodeFile, WritesTheRowsAndJumpTablesByteForByte) {
    TMicroCode& code = rig.Build();
    FillExample();
    // Sets the flag, so that the check below can see SaveToFile clear it.
    code.MarkChanged();
    const std::string name = dir.File("example.mco");
    code.SaveToFile(name);
    EXPECT_EQ(TTempDir::Read(name), ExampleFile);
    EXPECT_EQ(code.FileName(), name);
    EXPECT_FALSE(code.Changed());
}

TEST_F(MicroCodeFile, ReadsBackAndAssemblesTheSameMicrocode) {
    TMicroCode& code = rig.Build();
    const std::string name = dir.Write("in.mco", ExampleFile);
    // Loading also assembles, so the row numbers below are there without a call of Assemble.
    EXPECT_FALSE(code.LoadFromFile(name));
    EXPECT_TRUE(rig.UI.Messages.empty());
    EXPECT_TRUE(code.Assembled());
    EXPECT_FALSE(code.Changed());
    EXPECT_EQ(code.FileName(), name);
    EXPECT_EQ(code.FieldValue(1, FieldConst), 4);
    EXPECT_EQ(code.FieldValue(1, FieldJCond), 9);
    EXPECT_EQ(code.FieldValue(2, FieldAdr), 0);
    EXPECT_EQ(code.JumpTarget(0, 1), 2); // add is opcode 0
    code.SaveToFile(dir.File("out.mco"));
    EXPECT_EQ(TTempDir::Read(dir.File("out.mco")), ExampleFile);
}

// A file line carries its row number, but reading ignores it and fills rows from the top. Rows 0,
// 2 and 5 are written, b as 0002, and come back as rows 0, 1 and 2; the second save then numbers
// them so.
TEST_F(MicroCodeFile, EmptyRowsAreNotWrittenAndTheRowsBelowMoveUp) {
    TMicroCode& code = rig.Build();
    rig.Rows({"|a|ADD", "", "|b|SUB", "", "", "|||||||||||||WF1"});
    code.SaveToFile(dir.File("gaps.mco"));
    const std::string written = TTempDir::Read(dir.File("gaps.mco"));
    EXPECT_NE(written.find("\r\n0002 |b     |SUB   |"), std::string::npos);
    EXPECT_EQ(written.find("0001 "), std::string::npos);

    ASSERT_FALSE(code.LoadFromFile(dir.File("gaps.mco")));
    EXPECT_EQ(code.Cell(1, ColLabel), "b");
    EXPECT_EQ(code.FieldValue(1, FieldAlu), 2);
    EXPECT_EQ(code.Cell(2, ColRegs), "WF1");
    EXPECT_TRUE(code.RowEmpty(3));
    code.SaveToFile(dir.File("again.mco"));
    EXPECT_EQ(
        TTempDir::Read(dir.File("again.mco")),
        "[Microcode]\r\n"
        ";uAR |Label |ALU   |S1    |S2    |Dest  |ExtIR |Const |JCond |Adr   |Mem   |MAdr  |MDest |Regs\r\n"
        "0000 |a     |ADD   |      |      |      |      |      |      |      |      |      |      |      \r\n"
        "0001 |b     |SUB   |      |      |      |      |      |      |      |      |      |      |      \r\n"
        "0002 |      |      |      |      |      |      |      |      |      |      |      |      |WF1   \r\n"
        "\r\n"
        "[Jump Tables]\r\n"
        ";Opcode  |Jump Table 1 |Jump Table 2 |Jump Table 3 \r\n"
        "add      |             |             |             \r\n"
        "\r\n");
}

TEST_F(MicroCodeFile, ConstIsWrittenInTheCurrentBase) {
    TMicroCode& code = rig.Build();
    code.CommitCell(0, ColConst, "-1");
    // Base 0 makes the 12-bit -1 read 0xFFF. The file thus depends on the display setting, but
    // each base reads back to the same number.
    code.SetBase(0);
    EXPECT_EQ(
        code.RowLine(0),
        "0000 |      |      |      |      |      |      |0xFFF |      |      |      |      |      |      ");
}

struct TCorruptCase {
    const char* Name;
    const char* Text;
};

class MicroCodeCorrupt : public MicroCodeFile, public ::testing::WithParamInterface<TCorruptCase> {};

// However a file is damaged, loading goes on with what it can use, shows one warning at the end
// and returns true. The microcode then stays unassembled but does not count as changed.
TEST_P(MicroCodeCorrupt, WarnsOnceAndStaysUnassembled) {
    // Takes NE out of the JCond list, which the NotInTheShortList case relies on.
    rig.Config.SetCompleteComparatorSet(false);
    TMicroCode& code = rig.Build();
    EXPECT_TRUE(code.LoadFromFile(dir.Write("bad.mco", GetParam().Text)));
    ASSERT_EQ(rig.UI.Messages.size(), 1u);
    EXPECT_EQ(rig.UI.Messages[0].Text, "File Format Corrupt; microcode may be incorrect");
    EXPECT_EQ(rig.UI.Messages[0].Title, "Warning");
    EXPECT_EQ(rig.UI.Messages[0].Icon, TMsgIcon::Information);
    EXPECT_FALSE(code.Assembled());
    EXPECT_FALSE(code.Changed());
    // What was read before and after the fault stands.
    EXPECT_EQ(code.Cell(0, ColLabel), "first");
}

// One fault of each kind: a missing section, a value that the configuration does not offer, an
// opcode name that it does not have, and a wrong header with surplus cells and stray bytes. The
// label in row 0 is readable in all four.
INSTANTIATE_TEST_SUITE_P(
    Files, MicroCodeCorrupt,
    ::testing::Values(
        TCorruptCase{"NoJumpTables", "[Microcode]\r\n0000 |first\r\n"},
        TCorruptCase{"NotInTheShortList", "[Microcode]\r\n0000 |first ||||||| NE\r\n\r\n[Jump Tables]\r\n"},
        TCorruptCase{"UnknownOpcode", "[Microcode]\r\n|first\r\n\r\n[Jump Tables]\r\nsub |first\r\n"},
        TCorruptCase{"Garbage", "[microcode]\r\n|first|\x01\xff|||||||||||||||||||\r\n\x7f\r\n"}),
    [](const auto& info) { return info.param.Name; });

TEST_F(MicroCodeFile, AnUnknownOpcodeEndsTheJumpTables) {
    // The fixture removed this name; with it back, the line before the unknown foo is valid and is
    // kept, while the equally valid add line after foo is no longer read.
    rig.Config.SetOpcodeName(1, "lw");
    TMicroCode& code = rig.Build();
    code.LoadFromFile(dir.Write("bad.mco", "[Microcode]\r\n0000 |first\r\n\r\n[Jump Tables]\r\n"
                                           "lw |first\r\nfoo |first\r\nadd |first\r\n"));
    EXPECT_EQ(rig.UI.MessageTexts(), std::vector<std::string>{MicroCodeCorruptText});
    EXPECT_EQ(code.JumpCell(1, 1), "first");
    EXPECT_EQ(code.JumpCell(0, 1), "");
}

// Lines that start with a semicolon, even after blanks, take up no row, so a and b fill the two
// rows. The surplus row c is dropped without an error, and the jump tables after it are still
// read.
TEST_F(MicroCodeFile, ReadsNoMoreRowsThanTheMicrocodeHas) {
    rig.Config.SetMicroCodeSize(2);
    TMicroCode& code = rig.Build();
    EXPECT_FALSE(
        code.LoadFromFile(dir.Write("long.mco", "[Microcode]\r\n;comment\r\n|a\r\n  ; another\r\n|b\r\n|c\r\n"
                                                "[Jump Tables]\r\nadd|a|b\r\n")));
    EXPECT_EQ(code.Cell(0, ColLabel), "a");
    EXPECT_EQ(code.Cell(1, ColLabel), "b");
    EXPECT_EQ(code.JumpCell(0, 2), "b");
    EXPECT_EQ(code.JumpTarget(0, 2), 1);
    EXPECT_EQ(code.FieldValue(2, FieldMAdr), 1); // row 2 is beyond the microcode: empty
}

TEST_F(MicroCodeFile, AnUnreadableFileChangesNothing) {
    TMicroCode& code = rig.Build();
    // Gives the microcode a value and a change flag to lose, so the checks after the exception can
    // tell that loading touched neither.
    code.CommitCell(0, ColAlu, "ADD");
    code.MarkChanged();
    EXPECT_THROW(code.LoadFromFile(dir.File("missing.mco")), EInOutError);
    EXPECT_EQ(code.FieldValue(0, FieldAlu), 1);
    EXPECT_TRUE(code.Changed());
    EXPECT_EQ(code.FileName(), "Untitled.mco");
}

TEST(MicroCodeClear, EmptiesEverythingAndAssembles) {
    TMicroRig rig;
    TMicroCode& code = rig.Build();
    rig.Rows({"|top|ADD|||||5|True|top||||WF1", "|next||||||||||PC"});
    code.SetJumpCell(1, 2, "next");
    // Assembling first puts a real number, 1, into the jump table, so the last check shows that
    // Clear resets resolved numbers and not just texts. The word 1 << 26 has opcode 1 in its top
    // six bits.
    ASSERT_FALSE(code.Assemble());
    ASSERT_EQ(code.JumpTarget(1 << 26, 2), 1);
    code.MarkChanged();
    code.Clear();
    EXPECT_FALSE(code.Changed());
    EXPECT_TRUE(code.Assembled());
    EXPECT_EQ(code.FileName(), "Untitled.mco");
    for (int row : {0, 1}) {
        EXPECT_TRUE(code.RowEmpty(row));
        for (int field = 0; field < 13; ++field)
            EXPECT_EQ(code.StoredValue(row, field), 0);
    }
    EXPECT_EQ(code.JumpCell(1, 2), "");
    EXPECT_EQ(code.JumpTarget(1 << 26, 2), 0);
}

} // namespace
} // namespace dravik::test

namespace dravik::test {
namespace {

// Files made of valid and invalid cell texts in random columns never break the reader, and every cell
// it fills shows a text that commits back to the same value.
TEST(MicroCodeRobustness, RandomFilesReadAndShowConsistently) {
    // clang-format off
    const char* const pieces[] = {
        "ADD", "a", "Const", "MDR", "word", "Mbusy", "Jump3", "RW", "PC", "IR", "RR", "RAF2", "wf1", "RAA7",
        "-5", "0x7FF", "4095", "label", "add", "", " ", "\xff", "\t", "300", "-", "0x", "FFFFFFFFF", ";",
        "RAF", "WA", "[Jump Tables]", "\r", "\x1a"};
    // clang-format on
    constexpr std::uint32_t Count = sizeof pieces / sizeof pieces[0];
    TMicroRig rig;
    rig.Config.SetRAF(2, true);
    rig.Config.SetRAA(true);
    // Files have up to 29 lines, so some hold more rows than fit.
    rig.Config.SetMicroCodeSize(16);
    TMicroCode& code = rig.Build();
    TTempDir dir;
    std::uint32_t seed = 12345;
    // The fixed seed gives the same files on each run. Unsigned arithmetic wraps as intended, and
    // the shift drops the low bits, which repeat after short periods in such a generator.
    const auto next = [&seed](std::uint32_t n) { return ((seed = seed * 1103515245u + 12345u) >> 8) % n; };
    int filled = 0;
    for (int file = 0; file < 200; ++file) {
        std::string text = file % 8 != 0 ? "[Microcode]\r\n" : "";
        for (std::uint32_t line = next(30); line > 0; --line) {
            text += next(4) == 0 ? pieces[next(Count)] : "0000 ";
            for (std::uint32_t field = next(16); field > 0; --field) {
                text += "|";
                // The last three pieces, the section header and two control characters, can cut a
                // line or the section short, so inside cells they are drawn only in every fourth
                // file.
                text += pieces[next(file % 4 != 0 ? Count - 3 : Count)];
                if (next(4) == 0) text += pieces[next(Count - 3)];
            }
            text += "\r\n";
        }
        const std::string name = dir.Write("f" + std::to_string(file) + ".mco", text);
        // The result is not checked, since both a good and a corrupt file are expected; only an
        // exception would fail.
        ASSERT_NO_THROW(code.LoadFromFile(name)) << text;
        // Leaves out row 15, the last one, which serves as the scratch row for committing the
        // shown texts again.
        for (int row = 0; row < code.MicroCodeSize() - 1; ++row) {
            // Label (column 1) and Adr are passed over because they keep a text, not a number to
            // compare.
            for (int col = 2; col <= 13; ++col) {
                if (col == ColAdr) continue;
                const int field = TMicroCode::ColToField(col);
                if (!code.Cell(row, col).empty()) ++filled;
                ASSERT_FALSE(code.CommitCell(15, col, code.Cell(row, col))) << text;
                ASSERT_EQ(code.StoredValue(15, field), code.StoredValue(row, field)) << text;
            }
        }
    }
    // Empty cells agree trivially, so without this count the test could pass on files that filled
    // nothing.
    EXPECT_GT(filled, 100); // the files did fill cells
}

} // namespace
} // namespace dravik::test
