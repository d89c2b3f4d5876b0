#pragma once
// A small pipelined machine for the tests of the tool windows: the program-wide objects with eight
// instructions, the functionality table and the simulator that owns the memory window models and the
// breakpoint slots. Answers to dialogs are queued on the scripted user interface.
#include "common/UserInterface.h"
#include "isa/Program.h"
#include "pipe/PSimulator.h"
#include "pipe/PipeCode.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

namespace dravik::test {

class TToolRig {
public:
    enum TOpcode : int { OpNop, OpAdd, OpAddi, OpLw, OpSw, OpBeqz, OpBnez, OpJ };

    TScriptedUserInterface UI;
    TProgram Program{UI};
    std::unique_ptr<TPipeCode> Code;
    std::unique_ptr<TPSimulator> Sim;

    // The number of registers bounds the register-file breakpoints.
    explicit TToolRig(int registers = 32, std::int32_t dataMemorySize = 1024) {
        TConfiguration& c = Program.Configuration();
        c.SetNumberOfRegisters(registers);
        c.SetDataMemorySize(dataMemorySize);
        c.SetBlindRegisterFileReading(false);
        Define(OpNop, "nop", RType, "");
        Define(OpAdd, "add", RType, "r1,r2,r3");
        Define(OpAddi, "addi", IType, "r1,r2,i");
        Define(OpLw, "lw", IType, "r1,i(r2)");
        Define(OpSw, "sw", IType, "r1,i(r2)");
        Define(OpBeqz, "beqz", IType, "r1,j");
        Define(OpBnez, "bnez", IType, "r1,j");
        Define(OpJ, "j", JType, "j");
        Program.Apply();
        Code = std::make_unique<TPipeCode>(c, Program.Encoding(), Program.FileIO(), UI);
        Row(OpAdd, {"2", "3", "1", "A", "B", "", "ADD", "", ""});
        Row(OpAddi, {"2", "", "1", "A", "IR", "Word", "ADD", "", ""});
        Row(OpLw, {"2", "", "1", "A", "IR", "Word", "ADD", "", "RW"});
        Row(OpSw, {"2", "1", "", "A", "IR", "Word", "ADD", "", "WW"});
        Row(OpJ, {"", "", "", "PC1", "IR", "Word", "ADD", "True", ""});
        Sim = std::make_unique<TPSimulator>(Program, *Code);
    }

    // The word the assembler makes of an instruction at an address.
    std::uint32_t Assembled(const std::string& text, std::int32_t address = 0) {
        return Program.Assembler().Assemble(text, address).Word;
    }
    std::uint32_t InstructionWord(std::int32_t address) {
        return static_cast<std::uint32_t>(Sim->InstructionMemory().Word(address / 4));
    }
    std::uint32_t DataWord(std::int32_t address) {
        return static_cast<std::uint32_t>(Sim->DataMemory().Word(address / 4));
    }

private:
    void Define(int opcode, const std::string& name, int type, const std::string& representation) {
        TConfiguration& c = Program.Configuration();
        c.SetOpcodeName(opcode, name);
        c.SetOpcodeType(opcode, type);
        c.SetOpcodeRepresentation(opcode, representation);
    }
    void Row(int opcode, const std::initializer_list<const char*>& cells) {
        int column = PipeColAFormal;
        for (const char* cell : cells)
            Code->SetCellFromText(opcode, column++, cell);
    }
};

} // namespace dravik::test
