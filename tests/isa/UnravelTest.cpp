/*
 * Checks how a TUnravel cuts 32-bit instruction words into fields and puts them together again.
 * Update derives all widths, masks and positions from the opcode and register counts of a
 * configuration. The opcode takes the top bits, the register fields follow downwards from formal
 * 1, and both immediates end at bit 0. The cases cover the default layout, the largest and
 * smallest register counts used here, and formals that have no room in the word.
 */
#include "isa/Unravel.h"
#include "isa/Configuration.h"

#include <gtest/gtest.h>

namespace dravik {
namespace {

// The configuration is gone when this returns, so the result must hold its own widths rather than
// refer back to it.
TUnravel UnravelFor(int opcodes, int registers) {
    TConfiguration configuration;
    configuration.SetNumberOfOpcodes(opcodes);
    configuration.SetNumberOfRegisters(registers);
    TUnravel unravel;
    unravel.Update(configuration);
    return unravel;
}

TEST(UnravelTest, SplitsWordsOfTheDefaultConfiguration) {
    const TUnravel u = UnravelFor(64, 32);
    // In binary the word begins 000011 00001 00010 00101, that is opcode 3 and registers 1, 2 and
    // 5.
    EXPECT_EQ(u.Opcode(0x0C222800u), 3);
    EXPECT_EQ(u.RegisterField(0x0C222800u, 1), 1);
    EXPECT_EQ(u.RegisterField(0x0C222800u, 2), 2);
    EXPECT_EQ(u.RegisterField(0x0C222800u, 3), 5);

    EXPECT_EQ(u.Opcode(0x8C83FFFCu), 35);
    EXPECT_EQ(u.RegisterField(0x8C83FFFCu, 1), 4);
    EXPECT_EQ(u.RegisterField(0x8C83FFFCu, 2), 3);
    EXPECT_EQ(u.Imm1(0x8C83FFFCu, false), 65532);
    // The low 16 bits are 0xFFFC, or 65532. With the sign bit set, 65536 is subtracted, which
    // gives -4.
    EXPECT_EQ(u.Imm1(0x8C83FFFCu, true), -4);

    EXPECT_EQ(u.Opcode(0x0BFFFFFDu), 2);
    EXPECT_EQ(u.Imm2(0x0BFFFFFDu, false), 67108861);
    // The same rule with 26 bits: 67108861 - 67108864 = -3.
    EXPECT_EQ(u.Imm2(0x0BFFFFFDu, true), -3);

    EXPECT_EQ(u.Opcode(0xFFFFFFFFu), 63); // logical shift
    // 0x8000 and 0x7FFF lie on either side of the sign change of a 16-bit field.
    EXPECT_EQ(u.Imm1(0x00008000u, true), -32768);
    EXPECT_EQ(u.Imm1(0x00007FFFu, true), 32767);
}

TEST(UnravelTest, BuildsWordsAndMasksImmediates) {
    const TUnravel u = UnravelFor(64, 32);
    // Rebuilds the first word of the splitting test from its parts, so encoding and decoding agree
    // on the positions.
    EXPECT_EQ(u.EncodeOpcode(3) | u.EncodeRegister(1, 1) | u.EncodeRegister(2, 2) | u.EncodeRegister(5, 3),
              0x0C222800u);
    EXPECT_EQ(u.MaskImm1(-4), 0xFFFCu);
    EXPECT_EQ(u.MaskImm2(-3), 0x3FFFFFDu);
    // Bits above the field are cut off without an error, so a value that is too large loses its
    // upper part.
    EXPECT_EQ(u.MaskImm1(0x12345), 0x2345u);
}

// The first two members are the input, the rest the values expected from it.
struct TWidthCase {
    int Opcodes, Registers;
    int OpcodeWidth, RegisterWidth;
    std::uint32_t RegisterMask, Imm1Mask, Imm2Mask;
    int Imm1Width, OperandWidth, Imm1Digits, Imm2Digits;
};

class UnravelWidthTest : public ::testing::TestWithParam<TWidthCase> {};

TEST_P(UnravelWidthTest, DerivesWidthsMasksAndDigits) {
    const TWidthCase& c = GetParam();
    const TUnravel u = UnravelFor(c.Opcodes, c.Registers);
    EXPECT_EQ(u.OpcodeWidth(), c.OpcodeWidth);
    EXPECT_EQ(u.RegisterWidth(), c.RegisterWidth);
    EXPECT_EQ(u.RegisterMask(), c.RegisterMask);
    EXPECT_EQ(u.Imm1Mask(), c.Imm1Mask);
    EXPECT_EQ(u.Imm2Mask(), c.Imm2Mask);
    EXPECT_EQ(u.Imm1Width(), c.Imm1Width);
    EXPECT_EQ(u.OperandWidth(), c.OperandWidth);
    EXPECT_EQ(u.Imm1Digits(), c.Imm1Digits);
    EXPECT_EQ(u.Imm2Digits(), c.Imm2Digits);
}

// In the second case the opcode and each register take 8 bits, which leaves 32 - 8 = 24 operand
// bits and 24 - 2 * 8 = 8 for the first immediate. Digits are hexadecimal and rounded up, so 26
// bits need 7.
INSTANTIATE_TEST_SUITE_P(Configurations, UnravelWidthTest,
                         ::testing::Values(TWidthCase{64, 32, 6, 5, 0x1F, 0xFFFF, 0x3FFFFFF, 16, 26, 4, 7},
                                           TWidthCase{256, 256, 8, 8, 0xFF, 0xFF, 0xFFFFFF, 8, 24, 2, 6},
                                           TWidthCase{16, 4, 4, 2, 0x3, 0xFFFFFF, 0xFFFFFFF, 24, 28, 6, 7}));

TEST(UnravelTest, DefaultConstructedMatchesTheDefaultConfiguration) {
    // Usable without any call to Update.
    const TUnravel fresh;
    const TUnravel updated = UnravelFor(64, 32);
    EXPECT_EQ(fresh.OperandWidth(), updated.OperandWidth());
    EXPECT_EQ(fresh.RegisterWidth(), updated.RegisterWidth());
    EXPECT_EQ(fresh.Imm1Mask(), updated.Imm1Mask());
}

TEST(UnravelTest, ThirdFormalOverlapsImmediate1With256Registers) {
    const TUnravel u = UnravelFor(256, 256);
    const std::uint32_t word = 0x12345678u;
    EXPECT_EQ(u.Opcode(word), 0x12);
    EXPECT_EQ(u.RegisterField(word, 1), 0x34);
    EXPECT_EQ(u.RegisterField(word, 2), 0x56);
    EXPECT_EQ(u.RegisterField(word, 3), 0x78);
    // Formal 3 and the first immediate both occupy bits 0 to 7, so they read the same 0x78. Which
    // of them is meant depends on the instruction, not on the word.
    EXPECT_EQ(u.Imm1(word, false), 0x78);
    EXPECT_EQ(u.Imm2(0x00800000u, true), -8388608);
}

TEST(UnravelTest, SixthFormalWithFourRegistersSitsAtBit16) {
    const TUnravel u = UnravelFor(16, 4);
    // Formal 6 starts at 32 - 4 - 6 * 2 = 16.
    EXPECT_EQ(u.RegisterPosition(6), 16);
    EXPECT_EQ(u.EncodeRegister(3, 6), 0x00030000u);
    // Only bits 16 and 17 are clear, so a field read one place off would not give 0.
    EXPECT_EQ(u.RegisterField(0xFFFCFFFFu, 6), 0);
    EXPECT_EQ(u.RegisterField(0x00020000u, 6), 2);
}

TEST(UnravelTest, FormalsWithoutAFieldGiveZero) {
    const TUnravel u = UnravelFor(256, 256); // formal 4 would start at bit -8
    for (int k : {0, 4, 6, 7, -1}) {
        SCOPED_TRACE(k);
        // The -1 marks a formal without a field. Reading it gives 0, and encoding it gives 0 too,
        // so it adds nothing when combined into a word.
        EXPECT_EQ(u.RegisterPosition(k), -1);
        EXPECT_EQ(u.RegisterField(0xFFFFFFFFu, k), 0);
        EXPECT_EQ(u.EncodeRegister(0xFF, k), 0u);
    }
    // The last formal that fits: 32 - 8 - 3 * 8 = 0.
    EXPECT_EQ(u.RegisterPosition(3), 0);
}

} // namespace
} // namespace dravik
