/*
 * Checks how the label texts of the Adr column and the jump tables become row numbers, and what is
 * shown and kept when a label is duplicate or undefined. A test writes rows and jump cells through
 * the shared rig, calls Assemble, then reads the numbers with FieldValue, JumpEntry or JumpTarget
 * and the messages from rig.UI. Assemble returns true when the caller has to stop, so false means
 * success except where the user was asked.
 */
#include "MicroRig.h"

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

// Builds the default configuration before the test body, so code() can be used at once. A test
// that changes rig.Config afterwards builds again, as AssemblesASmallMicroprogram does.
class MicroAssembler : public ::testing::Test {
protected:
    MicroAssembler() { rig.Build(); }
    TMicroCode& code() { return rig.Code(); }
    TMicroRig rig;
};

TEST_F(MicroAssembler, EmptyMicrocodeAssemblesSilently) {
    EXPECT_FALSE(code().Assemble());
    EXPECT_TRUE(code().Assembled());
    EXPECT_TRUE(rig.UI.Messages.empty());
    EXPECT_FALSE(code().Assembler().LastError().has_value());
    EXPECT_EQ(code().FieldValue(0, FieldAdr), 0);
    EXPECT_EQ(code().JumpTarget(0, 1), 0);
}

// Both kinds of cell first resolve to row 2 and are then emptied, so the zeros prove that
// assembling overwrites an old number instead of skipping empty cells.
TEST_F(MicroAssembler, EmptyJumpTableEntriesAndAdrCellsResolveToRowZero) {
    rig.Rows({"", "", "|here|||||||True|here"});
    code().SetJumpCell(0, 1, "here");
    code().SetJumpCell(1, 3, "here");
    ASSERT_FALSE(code().Assemble());
    // The arguments are in the opposite order to SetJumpCell: the table comes first, then the
    // opcode.
    ASSERT_EQ(code().JumpEntry(1, 0), 2);
    code().CommitCell(2, ColAdr, "");
    code().SetJumpCell(0, 1, "");
    EXPECT_FALSE(code().Assemble());
    EXPECT_EQ(code().FieldValue(2, FieldAdr), 0);
    EXPECT_EQ(code().JumpEntry(1, 0), 0);
    EXPECT_EQ(code().JumpEntry(3, 1), 2);
}

TEST_F(MicroAssembler, LabelsAreComparedWithoutLetterCase) {
    rig.Rows({"|||||||||Loop", "|loop"});
    EXPECT_FALSE(code().Assemble());
    EXPECT_EQ(code().FieldValue(0, FieldAdr), 1);
    EXPECT_EQ(code().Assembler().Labels().Count(), 1u);
    ASSERT_NE(code().Assembler().Labels().Find("LOOP"), nullptr);
    EXPECT_EQ(code().Assembler().Labels().Find("LOOP")->Row, 1);
}

// One faulty microcode and the single error expected from it. Page decides how Row and Col are
// read: on the Microcode page they are the grid row and column, on the JumpTables page the opcode
// and the table number.
struct TErrorCase {
    const char* Name;
    std::vector<std::string> Rows;
    int JumpOpcode; // a jump-table cell of table 2 named "nowhere", or -1
    const char* Text;
    TMicroPage Page;
    int Row, Col;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one of MicroAssembler.
class MicroAssemblerErrors : public MicroAssembler, public ::testing::WithParamInterface<TErrorCase> {};

TEST_P(MicroAssemblerErrors, ReportsTheFirstErrorAndWhereItIs) {
    const TErrorCase& c = GetParam();
    rig.Rows(c.Rows);
    // In the Duplicate and UndefinedAdr cases this cell is one more error, which must stay
    // unreported because the fault in the rows is found first.
    if (c.JumpOpcode >= 0) code().SetJumpCell(c.JumpOpcode, 2, "nowhere");
    EXPECT_TRUE(code().Assemble());
    EXPECT_FALSE(code().Assembled());
    ASSERT_EQ(rig.UI.Messages.size(), 1u);
    EXPECT_EQ(rig.UI.Messages[0].Text, c.Text);
    EXPECT_EQ(rig.UI.Messages[0].Title, "Error");
    EXPECT_EQ(rig.UI.Messages[0].Icon, TMsgIcon::Error);
    EXPECT_EQ(rig.UI.Messages[0].Buttons, TMsgButtons::Ok);
    const auto& error = code().Assembler().LastError();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Page, c.Page);
    EXPECT_EQ(error->Row, c.Row);
    EXPECT_EQ(error->Col, c.Col);
}

// The row in a message is hexadecimal, so row 16 reads 0010, and the label is spelled as in the
// faulty cell, LOOP and not loop. A jump-table error names the opcode instead: opcode 1 gives lw,
// while opcode 9 has no name and leaves nothing before the colon.
INSTANTIATE_TEST_SUITE_P(
    Labels, MicroAssemblerErrors,
    ::testing::Values(
        TErrorCase{
            "Duplicate",
            {"|loop", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "|LOOP|||||||||nowhere"},
            1,
            "Duplicate labels are not allowed (0010: LOOP)",
            TMicroPage::Microcode,
            16,
            ColLabel},
        TErrorCase{"UndefinedAdr",
                   {"|a||||||||a", "", "", "|||||||||nowhere", "|||||||||other"},
                   1,
                   "Undefined label (0003: nowhere)",
                   TMicroPage::Microcode,
                   3,
                   ColAdr},
        TErrorCase{"UndefinedJump", {"|a"}, 1, "Undefined label (lw: nowhere)", TMicroPage::JumpTables, 1, 2},
        TErrorCase{"UndefinedJumpUnnamedOpcode",
                   {},
                   9,
                   "Undefined label (: nowhere)",
                   TMicroPage::JumpTables,
                   9,
                   2}),
    [](const auto& info) { return info.param.Name; });

TEST_F(MicroAssembler, ResolvedNumbersBeforeTheErrorStandAndLaterOnesAreKept) {
    rig.Rows({"|a||||||||b", "|b||||||||a", "|c||||||||c"});
    // This pass leaves 1, 0 and 2 in the three Adr fields.
    ASSERT_FALSE(code().Assemble());
    code().CommitCell(0, ColAdr, "c");
    code().CommitCell(1, ColAdr, "nowhere");
    // Would resolve to 0, so the 2 found below can only be the number of the first pass.
    code().CommitCell(2, ColAdr, "a");
    EXPECT_TRUE(code().Assemble());
    EXPECT_EQ(code().FieldValue(0, FieldAdr), 2); // resolved before the error
    EXPECT_EQ(code().FieldValue(1, FieldAdr), 0); // as before
    EXPECT_EQ(code().FieldValue(2, FieldAdr), 2); // not reached
}

struct TQuestionCase {
    const char* Message;
    TMsgResult Answer;
    bool Stop;
};

class MicroAssemblerQuestion : public MicroAssembler, public ::testing::WithParamInterface<TQuestionCase> {};

// Given a question, Assemble appends it to the error text and lets the user decide. After Ok it
// returns false although the microcode is still not assembled, so a caller that needs the numbers
// has to ask Assembled() as well.
TEST_P(MicroAssemblerQuestion, OkGoesOnAndCancelStops) {
    const TQuestionCase& c = GetParam();
    rig.Rows({"|||||||||Nowhere"});
    rig.UI.MessageAnswers.push_back(c.Answer);
    EXPECT_EQ(code().Assemble(c.Message), c.Stop);
    EXPECT_FALSE(code().Assembled());
    ASSERT_EQ(rig.UI.Messages.size(), 1u);
    EXPECT_EQ(rig.UI.Messages[0].Text, std::string("Undefined label (0000: Nowhere)\r\n") + c.Message);
    EXPECT_EQ(rig.UI.Messages[0].Title, "Error");
    EXPECT_EQ(rig.UI.Messages[0].Icon, TMsgIcon::Warning);
    EXPECT_EQ(rig.UI.Messages[0].Buttons, TMsgButtons::OkCancel);
}

INSTANTIATE_TEST_SUITE_P(Answers, MicroAssemblerQuestion,
                         ::testing::Values(TQuestionCase{ProceedAnywayText, TMsgResult::Ok, false},
                                           TQuestionCase{ProceedAnywayText, TMsgResult::Cancel, true},
                                           TQuestionCase{SaveAnywayText, TMsgResult::Ok, false},
                                           TQuestionCase{SaveAnywayText, TMsgResult::Cancel, true}));

TEST_F(MicroAssembler, ChangesMakeTheMicrocodeUnassembled) {
    int projectChanges = 0;
    code().SetChangeHandler([&] { ++projectChanges; });
    ASSERT_TRUE(code().Assembled());
    code().MarkChanged();
    EXPECT_FALSE(code().Assembled());
    EXPECT_TRUE(code().Changed());
    EXPECT_EQ(projectChanges, 1);
}

// A fetch cycle, decoding through jump table 1 and three instructions: add r1,r2,r3 (R-type), lw
// r2,i(r1) (I-type) and j (J-type), with 64 opcodes (the opcode in bits 31 to 26).
TEST_F(MicroAssembler, AssemblesASmallMicroprogram) {
    rig.Config.SetOpcodeName(63, "halt");
    TMicroCode& micro = rig.Build();
    //          Label  ALU  S1    S2    Dest ExtIR Const JCond Adr  Mem MAdr MDest Regs
    rig.Rows({"0000 |fetch|    |    |     |   |    |  |Mbusy|fetch|RW|PC |IR |",
              "0001 |     |ADD |PC  |Const|PC |    |4 |Jump1|     |  |   |   |RR",
              "0002 |doadd|ADD |A   |B    |C  |    |  |     |     |  |   |   |",
              "0003 |     |    |    |     |   |    |  |True |fetch|  |   |   |WF3",
              "0004 |dolw |ADD |A   |IR   |MAR|Half|  |     |     |  |   |   |",
              "0005 |wait |    |    |     |   |    |  |Mbusy|wait |RW|MAR|MDR|",
              "0006 |     |S1  |MDR |     |C  |    |  |     |     |  |   |   |",
              "0007 |     |    |    |     |   |    |  |True |fetch|  |   |   |WF1",
              "0008 |doj  |ADD |PC  |IR   |PC |Word|  |True |fetch|  |   |   |",
              "0009 |stop |SUB |Const|Const|  |    |-1|EQ   |stop |  |   |   |"});
    micro.SetJumpCell(0, 1, "doadd");
    micro.SetJumpCell(1, 1, "DOLW");
    micro.SetJumpCell(2, 1, "doj");
    micro.SetJumpCell(63, 1, "stop");
    ASSERT_FALSE(micro.Assemble());
    ASSERT_TRUE(rig.UI.Messages.empty());

    struct TExpect {
        int Row, Field;
        std::int32_t Value;
    };
    // These are control codes, not places in the value lists: Half is third in its list but reads
    // 16. RR is bit 31 plus formal 1 in slot A (0x201) and formal 2 in slot B (0x202 << 10),
    // together 0x80080A01. Row 10 lies below the program, and its empty MAdr still reads 1.
    const TExpect expected[] = {
        {0, FieldMem, 6},       {0, FieldMAdr, 0},
        {0, FieldMDest, 0},     {0, FieldJCond, 8},
        {0, FieldAdr, 0},       {0, FieldAlu, 0},
        {0, FieldExtIR, 4},     {1, FieldAlu, 1},
        {1, FieldS1, 3},        {1, FieldS2, 2},
        {1, FieldDest, 2},      {1, FieldConst, 4},
        {1, FieldConstFlag, 1}, {1, FieldJCond, 9},
        {1, FieldMAdr, 1},      {1, FieldRegs, static_cast<std::int32_t>(0x80080A01u)},
        {2, FieldS1, 1},        {2, FieldS2, 1},
        {2, FieldDest, 1},      {2, FieldJCond, 0},
        {2, FieldConstFlag, 0}, {3, FieldRegs, 0x20300000},
        {3, FieldJCond, 1},     {3, FieldAdr, 0},
        {4, FieldS2, 6},        {4, FieldExtIR, 16},
        {4, FieldDest, 3},      {5, FieldMem, 6},
        {5, FieldMAdr, 1},      {5, FieldMDest, 1},
        {5, FieldAdr, 5},       {6, FieldAlu, 10},
        {6, FieldS1, 5},        {7, FieldRegs, 0x20100000},
        {8, FieldExtIR, 32},    {8, FieldDest, 2},
        {9, FieldAlu, 2},       {9, FieldConst, -1},
        {9, FieldJCond, 2},     {9, FieldAdr, 9},
        {10, FieldMAdr, 1},     {10, FieldAlu, 0}};
    for (const TExpect& e : expected)
        EXPECT_EQ(micro.FieldValue(e.Row, e.Field), e.Value) << "row " << e.Row << " field " << e.Field;

    const std::int32_t add = 0x00221800;                            // add r1,r2,r3
    const std::int32_t lw = static_cast<std::int32_t>(0x04220010u); // lw r2,16(r1)
    // Nearly all the bits below the opcode are set, yet only the opcode picks the entry:
    // 0x0BFFFFFC >> 26 is 2.
    const std::int32_t j = 0x0BFFFFFC;
    const std::int32_t halt = static_cast<std::int32_t>(0xFC000000u);
    const std::int32_t unnamed = 0x10000000; // opcode 4
    EXPECT_EQ(micro.JumpTarget(add, 1), 2);
    EXPECT_EQ(micro.JumpTarget(lw, 1), 4);
    EXPECT_EQ(micro.JumpTarget(j, 1), 8);
    EXPECT_EQ(micro.JumpTarget(halt, 1), 9);
    // Opcode 4 has no cell in table 1, so its jump goes to row 0, the fetch.
    EXPECT_EQ(micro.JumpTarget(unnamed, 1), 0);
    EXPECT_EQ(micro.JumpTarget(add, 2), 0);

    // Assembling again without changes gives the same numbers and no message.
    EXPECT_FALSE(micro.Assemble());
    EXPECT_EQ(micro.FieldValue(5, FieldAdr), 5);
    EXPECT_EQ(micro.JumpTarget(j, 1), 8);
    EXPECT_TRUE(rig.UI.Messages.empty());
}

} // namespace
} // namespace dravik::test
