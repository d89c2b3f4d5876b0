/*
 * Checks opcode lookup through a TEncoding that is tied to a TConfiguration. Every test edits the
 * configuration and then queries the encoding, so most expectations show edits arriving without a
 * call to Apply. Two results lag behind the tables: the name width waits for UpdateNameWidth, and
 * the field widths in a TUnravel wait for Apply. The last test joins encoding and field widths in
 * an instruction format.
 */
#include "isa/Encoding.h"
#include "isa/Configuration.h"
#include "isa/InstructionFormat.h"
#include "isa/Unravel.h"

#include <gtest/gtest.h>

namespace dravik {
namespace {

class EncodingTest : public ::testing::Test {
protected:
    TConfiguration configuration;
    // Must stay below configuration: members are built in declaration order, and the encoding is
    // constructed from it.
    TEncoding encoding{configuration};
};

TEST_F(EncodingTest, FindOpcodeTakesTheHighestMatchWithoutRegardToCase) {
    configuration.SetOpcodeName(1, "add");
    configuration.SetOpcodeName(4, "ADD");
    configuration.SetOpcodeName(7, "sub");
    EXPECT_EQ(encoding.FindOpcode("add"), 4);
    EXPECT_EQ(encoding.FindOpcode("Add"), 4);
    EXPECT_EQ(encoding.FindOpcode("SUB"), 7);
    EXPECT_EQ(encoding.FindOpcode("mul"), -1);
    EXPECT_EQ(encoding.FindOpcode("ad"), -1);
    EXPECT_EQ(encoding.FindOpcode(""), 63); // the highest opcode without a name
}

TEST_F(EncodingTest, EmptyNameFindsNothingWhenEveryOpcodeIsNamed) {
    configuration.SetNumberOfOpcodes(16);
    for (int opcode = 0; opcode < 16; ++opcode)
        configuration.SetOpcodeName(opcode, "op" + std::to_string(opcode));
    // An empty name matches an opcode without a name, and here all 16 opcodes in use have one.
    // Clearing the name of opcode 9 below makes it the match.
    EXPECT_EQ(encoding.FindOpcode(""), -1);
    EXPECT_EQ(encoding.FindOpcode("OP0"), 0);
    configuration.SetOpcodeName(9, "");
    EXPECT_EQ(encoding.FindOpcode(""), 9);
}

TEST_F(EncodingTest, ReadsTheRowsInUseDirectly) {
    configuration.SetOpcodeName(35, "lw");
    configuration.SetOpcodeType(35, IType);
    configuration.SetOpcodeRepresentation(35, "r2,i(r1)");
    EXPECT_EQ(encoding.OpcodeName(35), "lw");
    EXPECT_EQ(encoding.OpcodeType(35), IType);
    EXPECT_EQ(encoding.OpcodeRepresentation(35), "r2,i(r1)");
    // Numbers just below, just above and far beyond the 64 rows give an empty text or RType.
    for (int outside : {-1, 64, 1000}) {
        EXPECT_EQ(encoding.OpcodeName(outside), "");
        EXPECT_EQ(encoding.OpcodeType(outside), RType);
        EXPECT_EQ(encoding.OpcodeRepresentation(outside), "");
    }

    // Rows beyond a lowered opcode count are out of use and come back when it is raised again.
    configuration.SetNumberOfOpcodes(32);
    EXPECT_EQ(encoding.NumberOfOpcodes(), 32);
    EXPECT_EQ(encoding.OpcodeName(35), "");
    EXPECT_EQ(encoding.FindOpcode("lw"), -1);
    configuration.SetNumberOfOpcodes(64);
    EXPECT_EQ(encoding.FindOpcode("lw"), 35);
}

TEST_F(EncodingTest, NameWidthFollowsTheTableOnlyWhenUpdated) {
    configuration.SetOpcodeName(0, "j");
    configuration.SetOpcodeName(9, "addiu");
    // The width is a stored number, so it is still 0 although names of 1 and 5 letters are already
    // in the table.
    EXPECT_EQ(encoding.NameWidth(), 0);
    encoding.UpdateNameWidth();
    EXPECT_EQ(encoding.NameWidth(), 5);
    configuration.SetOpcodeName(9, "");
    encoding.UpdateNameWidth();
    EXPECT_EQ(encoding.NameWidth(), 1);
}

TEST_F(EncodingTest, ImmediateWidthFollowsTheOpcodeType) {
    TUnravel unravel;
    const TIsaInstructionFormat format(encoding, unravel);
    configuration.SetOpcodeType(35, IType);
    configuration.SetOpcodeType(2, JType);
    EXPECT_EQ(format.ImmediateWidth(static_cast<std::int32_t>(0x8C83FFFCu)), 16); // opcode 35
    EXPECT_EQ(format.ImmediateWidth(0x0BFFFFFD), 26);                             // opcode 2, J
    EXPECT_EQ(format.ImmediateWidth(0x0C222800), 26);                             // opcode 3, R

    configuration.SetNumberOfRegisters(256);
    configuration.Apply(encoding, unravel);
    EXPECT_EQ(format.ImmediateWidth(static_cast<std::int32_t>(0x8C83FFFCu)), 10);
}

} // namespace
} // namespace dravik
