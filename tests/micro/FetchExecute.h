#pragma once
// A small instruction set and a fetch/decode/execute microprogram for it, shared by the tests of the
// microprogrammed machine and its benchmark (no test framework needed).
#include "isa/Configuration.h"

#include <array>
#include <string>
#include <vector>

namespace dravik::test {

// Opcodes of the test instruction set.
enum TTestOpcode : int { OpAdd = 0, OpAddi = 1, OpLw = 2, OpSw = 3, OpBeqz = 4, OpJ = 5 };

struct TTestInstruction {
    int Opcode;
    const char* Name;
    int Type;
    const char* Representation;
    const char* Target; // the microcode label jump table 1 sends the opcode to
};

inline constexpr std::array<TTestInstruction, 6> TestInstructions{{
    {OpAdd, "add", RType, "r3,r1,r2", "add"},
    {OpAddi, "addi", IType, "r2,r1,i", "addi"},
    {OpLw, "lw", IType, "r2,i(r1)", "lw"},
    {OpSw, "sw", IType, "r2,i(r1)", "sw"},
    {OpBeqz, "beqz", IType, "r1,j", "beqz"},
    {OpJ, "j", JType, "j", "taken"},
}};

// Names the opcodes of the test instruction set, with WF1, WF2 and WF3 for the microprogram's writes.
inline void DefineTestInstructions(TConfiguration& configuration) {
    for (const TTestInstruction& instruction : TestInstructions) {
        configuration.SetOpcodeName(instruction.Opcode, instruction.Name);
        configuration.SetOpcodeType(instruction.Opcode, instruction.Type);
        configuration.SetOpcodeRepresentation(instruction.Opcode, instruction.Representation);
    }
    configuration.SetWF(2, true);
}

// Fetch with an Mbusy wait, decode through jump table 1 (A and B read by "RR" from register fields 1
// and 2), then the instructions; beqz and j share the PC-relative jump at "taken".
inline const std::vector<std::string> FetchExecuteMicrocode = {
    // clang-format off
    //uAR |Label |ALU   |S1    |S2    |Dest  |ExtIR |Const |JCond |Adr   |Mem   |MAdr  |MDest |Regs
    "0000 |fetch |      |      |      |      |      |      |Mbusy |fetch |RW    |PC    |IR    |",
    "0001 |      |ADD   |PC    |Const |PC    |      |4     |Jump1 |      |      |      |      |RR",
    "0002 |add   |ADD   |A     |B     |C     |      |      |      |      |      |      |      |",
    "0003 |      |      |      |      |      |      |      |True  |fetch |      |      |      |WF3",
    "0004 |addi  |ADD   |A     |IR    |C     |Word  |      |      |      |      |      |      |",
    "0005 |      |      |      |      |      |      |      |True  |fetch |      |      |      |WF2",
    "0006 |lw    |ADD   |A     |IR    |MAR   |Word  |      |      |      |      |      |      |",
    "0007 |lwait |      |      |      |      |      |      |Mbusy |lwait |RW    |MAR   |MDR   |",
    "0008 |      |S1    |MDR   |      |C     |      |      |      |      |      |      |      |",
    "0009 |      |      |      |      |      |      |      |True  |fetch |      |      |      |WF2",
    "000A |sw    |ADD   |A     |IR    |MAR   |Word  |      |      |      |      |      |      |",
    "000B |      |S2    |      |B     |MDR   |      |      |      |      |      |      |      |",
    "000C |swait |      |      |      |      |      |      |Mbusy |swait |WW    |MAR   |      |",
    "000D |      |      |      |      |      |      |      |True  |fetch |      |      |      |",
    "000E |beqz  |S1    |A     |      |      |      |      |EQ    |taken |      |      |      |",
    "000F |      |      |      |      |      |      |      |True  |fetch |      |      |      |",
    "0010 |taken |ADD   |PC    |IR    |PC    |Word  |      |True  |fetch |      |      |      |",
    // clang-format on
};

} // namespace dravik::test
