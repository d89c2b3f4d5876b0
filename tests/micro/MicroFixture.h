#pragma once
// A microprogrammed machine for tests: the program-wide objects with a small instruction set, the
// control store and its editor, and the simulator built from them once the test has adjusted the
// configuration. Also a fetch/decode/execute microprogram for that instruction set.
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/UserInterface.h"
#include "isa/ImemModel.h"
#include "isa/Program.h"
#include "micro/MSimulator.h"
#include "micro/MicroCode.h"
#include "micro/MicroEditorModel.h"

namespace dravik::test {

// Opcodes of the test instruction set.
enum TTestOpcode : int { OpAdd = 0, OpAddi = 1, OpLw = 2, OpSw = 3, OpBeqz = 4, OpJ = 5 };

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

class TMicroMachine {
public:
    TScriptedUserInterface UI;
    TProgram Program{UI};
    std::optional<TMicroCode> Code;
    std::optional<TMicroEditorModel> Editor;
    std::unique_ptr<TMSimulator> Sim;

    TMicroMachine() {
        TConfiguration& c = Config();
        Opcode(OpAdd, "add", RType, "r3,r1,r2");
        Opcode(OpAddi, "addi", IType, "r2,r1,i");
        Opcode(OpLw, "lw", IType, "r2,i(r1)");
        Opcode(OpSw, "sw", IType, "r2,i(r1)");
        Opcode(OpBeqz, "beqz", IType, "r1,j");
        Opcode(OpJ, "j", JType, "j");
        c.SetWF(2, true); // WF1, WF2, WF3
        c.SetWA(true);
    }

    TConfiguration& Config() { return Program.Configuration(); }

    // Applies the configuration, then builds the control store, its editor and the simulator (again).
    void Build(const TMViews& views = {}) {
        Sim.reset();
        Editor.reset();
        Code.reset();
        Program.Apply();
        Code.emplace(Program.Configuration(), Program.Encoding(), Program.Unravel(), Program.FileIO(), UI);
        Editor.emplace(*Code, UI);
        Sim = std::make_unique<TMSimulator>(Program, *Code, views);
        Sim->SetEditor(&*Editor);
    }

    // Rows in the file form from row 0, then jump-table cells (opcode, label) of table 1, assembled.
    void Microcode(const std::vector<std::string>& rows,
                   const std::vector<std::pair<int, std::string>>& jumps = {}) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_FALSE(Code->ReadRowLine(static_cast<int>(i), rows[i])) << rows[i];
        for (const auto& [opcode, label] : jumps)
            Code->SetJumpCell(opcode, 1, label);
        EXPECT_FALSE(Code->Assemble());
    }
    void FetchExecute() {
        Microcode(
            FetchExecuteMicrocode,
            {{OpAdd, "add"}, {OpAddi, "addi"}, {OpLw, "lw"}, {OpSw, "sw"}, {OpBeqz, "beqz"}, {OpJ, "taken"}});
    }

    // Instruction texts from address 0, assembled through the instruction memory window.
    void LoadProgram(const std::vector<std::string>& lines) {
        TImemModel& imem = Sim->ImemModel();
        for (std::size_t i = 0; i < lines.size(); ++i)
            imem.SetCellText(static_cast<int>(i), TImemModel::InstructionColumn, lines[i]);
        imem.CommitEdit();
    }

    TValue Word(std::uint32_t address) {
        return Sim->InstructionMemory().Word(static_cast<int>(address / 4));
    }
    TValue Reg(int i) { return Sim->RegFile().Register(i); }
    void Reset() { Sim->ResetCommand(); }
    void Clock(int cycles = 1) {
        for (int i = 0; i < cycles; ++i)
            Sim->Run(1);
    }

private:
    void Opcode(int opcode, const char* name, int type, const char* representation) {
        Config().SetOpcodeName(opcode, name);
        Config().SetOpcodeType(opcode, type);
        Config().SetOpcodeRepresentation(opcode, representation);
    }
};

} // namespace dravik::test
