#include "isa/Assembler.h"

#include "common/Conversions.h"
#include "common/UserInterface.h"
#include "isa/Program.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace dravik {
namespace {

class TFakeCodeView : public TCodeView {
public:
    TFakeCodeView(std::int32_t begin, std::int32_t end) : begin_(begin), end_(end) {}
    std::int32_t CodeBegin() const override { return begin_; }
    std::int32_t CodeEnd() const override { return end_; }
    void ShowGeneratedLabel(std::int32_t address, const std::string& name) override {
        Shown.emplace_back(address, name);
    }
    std::vector<std::pair<std::int32_t, std::string>> Shown;

private:
    std::int32_t begin_, end_;
};

// The example instruction set: add (0, R) r1,r2,r3; j (2, J) j; lw (35, I) r2,i(r1); plus whatever a
// test adds, with any opcode and register counts.
class AssemblerTest : public ::testing::Test {
protected:
    AssemblerTest() {
        Define(0, "add", RType, "r1,r2,r3");
        Define(2, "j", JType, "j");
        Define(35, "lw", IType, "r2,i(r1)");
    }
    void Define(int opcode, const std::string& name, int type, const std::string& representation) {
        TConfiguration& c = program.Configuration();
        c.SetOpcodeName(opcode, name);
        c.SetOpcodeType(opcode, type);
        c.SetOpcodeRepresentation(opcode, representation);
        program.Apply();
    }
    void SetCounts(int opcodes, int registers) {
        program.Configuration().SetNumberOfOpcodes(opcodes);
        program.Configuration().SetNumberOfRegisters(registers);
        program.Apply();
    }
    TAssembly Asm(const std::string& text, std::int32_t address = 0) {
        return program.Assembler().Assemble(text, address);
    }
    std::string Dis(std::uint32_t word, std::int32_t address = 0, int base = BaseHex, bool create = false) {
        return program.Assembler().Disassemble(word, address, base, create);
    }

    TScriptedUserInterface ui;
    TProgram program{ui};
};

struct TGood {
    const char* Text;
    std::int32_t Address;
    std::uint32_t Word;
};

TEST_F(AssemblerTest, AssemblesTheAcceptedForms) {
    program.Labels().SetLabel(0x1C, "label1");
    const TGood cases[] = {
        {"add R1, R2,R5", 0, 0x00222800},
        {"add R1,R2,R5", 0x40, 0x00222800},
        {"  add  R1 , R2 ,R 5  ", 0, 0x00222800}, // blanks between elements, even after R
        {"add r1,r2,r5", 0, 0x00222800},          // the register letter in lower case
        {"ADD R1,R2,R5", 0, 0x00222800},          // the mnemonic without regard to case
        {"add R0x1F,R0,R0", 0, 0x03E00000},       // a hexadecimal register number
        {"lw R3,-4(R4)", 0, 0x8C83FFFC},
        {"lw R3,65540(R4)", 0, 0x8C830004}, // cut to the 16 bits of immediate 1 without a message
        {"lw R3,0x(R4)", 0, 0x8C830000},    // "0x" without digits reads 0
        {"j label1", 0x10, 0x08000008},
        {"j LABEL1", 0x10, 0x08000008},
        {"j 0x1C", 0x10, 0x08000008},
        {"j 28", 0x10, 0x08000008},
        {"j 0", 0x10, 0x0BFFFFEC}, // a backward distance in the 26 bits of immediate 2
        {"", 0, 0xFC000000},       // no name: the highest-numbered opcode without a name
    };
    for (const TGood& c : cases) {
        const TAssembly result = Asm(c.Text, c.Address);
        EXPECT_TRUE(result.Ok) << c.Text;
        EXPECT_EQ(result.Word, c.Word) << c.Text;
    }
}

struct TBad {
    const char* Text;
    std::size_t Position;
};

TEST_F(AssemblerTest, FailsAtTheFirstCharacterNotConsumed) {
    const TBad cases[] = {
        {"lw R3 -4(R4)", 6},    // a literal "," expected
        {"foo R1", 3},          // no such opcode
        {"add R32,R1,R2", 7},   // register number equal to NumberOfRegisters
        {"add R-1,R1,R2", 7},   // negative register number
        {"add R1,R2", 9},       // text ends before the representation
        {"add R1,R2,", 10},     // text ends where a register is expected
        {"add R1,R2,R", 11},    // text ends after the register letter
        {"add R1,X2,R3", 7},    // not a register letter
        {"add R1,R2,R3 x", 13}, // text left over
        {"j nowhere", 9},       // undefined label
        {"j -8", 2},            // "-" is no digit, so a label name is read, and it is empty
        {"lw R3,0x", 7},        // "0x" at the very end is the number 0 followed by an "x"
        {"lw R3,-", 6},         // a sign as the last character is not taken
        {"!add R1,R2,R3", 0},   // the empty name's opcode has no operands
    };
    for (const TBad& c : cases) {
        const TAssembly result = Asm(c.Text, 0x10);
        EXPECT_FALSE(result.Ok) << c.Text;
        EXPECT_EQ(result.Position, c.Position) << c.Text;
    }
}

TEST_F(AssemblerTest, LiteralsAndBlanksOfTheRepresentation) {
    Define(4, "mv", RType, " r1 X r2"); // blanks match nothing; X is a literal, case included
    EXPECT_EQ(Asm("mv R1XR2").Word, Asm("mv  R1  X  R2 ").Word);
    EXPECT_TRUE(Asm("mv R1XR2").Ok);
    const TAssembly lower = Asm("mv R1xR2");
    EXPECT_FALSE(lower.Ok);
    EXPECT_EQ(lower.Position, 5u);
}

TEST_F(AssemblerTest, AMarkedLineKeepsFailingOnceItsLabelExists) {
    const std::string text = "j later";
    const TAssembly first = Asm(text, 0x10);
    ASSERT_FALSE(first.Ok);
    const std::string marked = MarkFailure(text, first.Position);
    EXPECT_EQ(marked, "j later???");

    program.Labels().SetLabel(0x20, "later");
    EXPECT_TRUE(Asm(text, 0x10).Ok);
    const TAssembly again = Asm(marked, 0x10);
    EXPECT_FALSE(again.Ok);
    EXPECT_EQ(MarkFailure(marked, again.Position), marked);
}

TEST(AssemblerMessages, MarkFailureAndInvalidMnemonicText) {
    EXPECT_EQ(MarkFailure("lw R3 -4(R4)", 6), "lw R3 ???"
                                              "-4(R4)"); // (split: no trigraph)
    EXPECT_EQ(MarkFailure("foo R1", 3), "foo??? R1");
    EXPECT_EQ(MarkFailure("add", 3), "add???");
    EXPECT_EQ(MarkFailure("add", 99), "add???");
    EXPECT_EQ(MarkFailure("", 0), "???");
    EXPECT_EQ(MarkFailure("a???b", 1), "a???b");

    EXPECT_EQ(InvalidMnemonicText(0x10), "0010: Invalid mnemonic");
    EXPECT_EQ(InvalidMnemonicText(0x1FC), "01FC: Invalid mnemonic");
    EXPECT_EQ(InvalidMnemonicText(0x12345), "12345: Invalid mnemonic");
}

TEST_F(AssemblerTest, DisassemblesInEachBase) {
    EXPECT_EQ(Dis(0x00222800), "add R1,R2,R5");
    EXPECT_EQ(Dis(0x8C83FFFC, 0, BaseHex), "lw  R3,0xFFFC(R4)");
    EXPECT_EQ(Dis(0x8C83FFFC, 0, BaseUDec), "lw  R3,65532(R4)");
    EXPECT_EQ(Dis(0x8C83FFFC, 0, BaseSDec), "lw  R3,-4(R4)");
    EXPECT_EQ(Dis(0x8C830005, 0, BaseHex), "lw  R3,0x0005(R4)"); // exactly the field's digit count
    EXPECT_EQ(Dis(0x8C830005, 0, 7), "lw  R3,0x0005(R4)");       // an unknown base is hexadecimal

    // An R-type immediate is immediate 2, with its 7 hexadecimal digits.
    Define(5, "addi", RType, "r1,i");
    EXPECT_EQ(Dis(0x14200003, 0, BaseHex), "addi R1,0x0200003");
    EXPECT_EQ(Dis(0x17FFFFFF, 0, BaseSDec), "addi R31,-1");

    // A longer name widens the mnemonic column; a name longer than the column gets no blank.
    EXPECT_EQ(Dis(0x00222800), "add  R1,R2,R5");
}

TEST_F(AssemblerTest, NoNameDisassemblesAsQuestionMarks) {
    program.Configuration().SetOpcodeRepresentation(7, "r1,r2");
    program.Apply();
    EXPECT_EQ(Dis(0x1C000000), "???");
    EXPECT_EQ(Dis(0xFFFFFFFF), "???");
}

TEST_F(AssemblerTest, TargetsShowLabelsOrAbsoluteAddresses) {
    EXPECT_EQ(Dis(0x08000008, 0x10), "j   0x1C");
    EXPECT_EQ(Dis(0x0BFFFFFF, 0x00), "j   0x3");        // no word, no label
    EXPECT_EQ(Dis(0x0BFFFFF8, 0x00), "j   0xFFFFFFFC"); // a negative target in two's complement
    program.Labels().SetLabel(0x1C, "label1");
    EXPECT_EQ(Dis(0x08000008, 0x10), "j   label1");

    // An I-type target is immediate 1.
    Define(4, "beq", IType, "r1,r2,j");
    EXPECT_EQ(Dis(0x1022FFF8, 0x20), "beq R1,R2,label1");
    EXPECT_EQ(Asm("beq R1,R2,label1", 0x20).Word, 0x1022FFF8u);
}

TEST_F(AssemblerTest, LabelsAreGeneratedForWordsInTheCodeRangeOnly) {
    // Without a code view nothing is in range.
    EXPECT_EQ(Dis(0x08000008, 0x10, BaseHex, true), "j   0x1C");

    TFakeCodeView view(0x00, 0x1FC);
    program.Assembler().SetCodeView(&view);
    EXPECT_EQ(Dis(0x08000008, 0x10, BaseHex, false), "j   0x1C"); // not asked to
    EXPECT_EQ(Dis(0x0BFFFFFF, 0x00, BaseHex, true), "j   0x3");   // not a word address
    EXPECT_EQ(Dis(0x08000200, 0x00, BaseHex, true), "j   0x204"); // past the end
    EXPECT_EQ(Dis(0x0BFFFFF8, 0x00, BaseHex, true), "j   0xFFFFFFFC");
    EXPECT_EQ(static_cast<const TDisassembler&>(program.Assembler()).DisassembleWord(0x08000008, 0x10),
              "j   0x1C");
    EXPECT_TRUE(view.Shown.empty());

    EXPECT_EQ(Dis(0x08000008, 0x10, BaseHex, true), "j   label1");
    EXPECT_EQ(Dis(0x080001F8, 0x00, BaseHex, true), "j   label2"); // the last word of the range
    EXPECT_EQ(program.Labels().AddressOf("label1"), 0x1C);
    const std::vector<std::pair<std::int32_t, std::string>> shown{{0x1C, "label1"}, {0x1FC, "label2"}};
    EXPECT_EQ(view.Shown, shown);
    EXPECT_EQ(Dis(0x08000008, 0x10, BaseHex, true), "j   label1"); // found, not generated again

    program.Assembler().SetCodeView(nullptr);
    EXPECT_EQ(Dis(0x08000010, 0x10, BaseHex, true), "j   0x24");
}

TEST_F(AssemblerTest, DisassemblyAssemblesBackToTheSameWord) {
    program.Labels().SetLabel(0x40, "there");
    const std::uint32_t words[] = {0x00222800, 0x03FFF800, 0x8C83FFFC, 0x8FFF7FFF, 0x0800000B, 0x0BFFFFFF};
    for (int base : {BaseHex, BaseUDec, BaseSDec}) {
        for (std::uint32_t word : words) {
            const std::string text = Dis(word, 0x30, base);
            const TAssembly back = Asm(text, 0x30);
            EXPECT_TRUE(back.Ok) << text;
            EXPECT_EQ(back.Word, word) << text;
        }
    }
}

TEST_F(AssemblerTest, AFormalWithoutRegisterFieldEncodesNothing) {
    // With 32 registers there are 5 formals: r6, r9, "r," and a final "r" name no field. They still
    // take a register in the text, encode nothing and disassemble as R0.
    Define(4, "odd", RType, "r1,r6,r9,r,r");
    const TAssembly result = Asm("odd R1,R7,R8,R9R3", 0);
    ASSERT_TRUE(result.Ok);
    EXPECT_EQ(result.Word, 0x10200000u);
    EXPECT_EQ(Dis(result.Word), "odd R1,R0,R0,R0R0");
    EXPECT_FALSE(Asm("odd R1,R7,R8,R9R32", 0).Ok);
}

TEST_F(AssemblerTest, TheWidestEncoding) {
    // 256 opcodes and 256 registers: 8-bit register fields, formal 3 is the low byte, immediate 1 has
    // 8 bits (2 digits) and immediate 2 24 bits (6 digits); formal 4 has no field.
    SetCounts(256, 256);
    Define(255, "rrr", RType, "r1,r2,r3");
    Define(200, "li", IType, "r1,r2,i");
    Define(201, "jmp", JType, "j");
    Define(202, "four", RType, "r4");
    EXPECT_EQ(Asm("rrr R255,R1,R2").Word, 0xFFFF0102u);
    EXPECT_FALSE(Asm("rrr R256,R1,R2").Ok);
    EXPECT_EQ(Asm("li R1,R2,0x1FF").Word, 0xC80102FFu);
    EXPECT_EQ(Dis(0xC80102FF), "li   R1,R2,0xFF");
    EXPECT_EQ(Dis(0xC80102FF, 0, BaseSDec), "li   R1,R2,-1");
    EXPECT_EQ(Asm("jmp 0", 0x10).Word, 0xC9FFFFECu);
    EXPECT_EQ(Dis(0xC9FFFFEC, 0x10), "jmp  0x0");
    EXPECT_EQ(Asm("four R9").Word, 0xCA000000u);
    EXPECT_EQ(Dis(0xCAFFFFFF), "four R0");
}

TEST_F(AssemblerTest, TheNarrowestEncoding) {
    // 16 opcodes and 4 registers: 2-bit register fields, formal 6 at bits 17 and 16, immediate 1 has
    // 24 bits (6 digits).
    SetCounts(16, 4);
    Define(3, "six", RType, "r6");
    Define(4, "li", IType, "r1,r2,i");
    EXPECT_EQ(Asm("six R3").Word, 0x30030000u);
    EXPECT_FALSE(Asm("six R4").Ok);
    EXPECT_EQ(Dis(0x30030000), "six R3");
    EXPECT_EQ(Asm("li R1,R2,-2").Word, 0x46FFFFFEu);
    EXPECT_EQ(Dis(0x46FFFFFE), "li  R1,R2,0xFFFFFE");
    EXPECT_EQ(Dis(0x46FFFFFE, 0, BaseUDec), "li  R1,R2,16777214");
}

} // namespace
} // namespace dravik
