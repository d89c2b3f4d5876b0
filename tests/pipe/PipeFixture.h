#pragma once
// A small RISC machine for the pipelined simulator's tests: 64 opcodes, 32 registers, register reading
// as each opcode's functionality row says, and the rows of eight instructions:
//
//   nop              (empty row)
//   add  rd,ra,rb    rd := ra + rb
//   addi rd,ra,imm   rd := ra + imm
//   lw   rd,imm(ra)  rd := word at ra + imm
//   sw   rb,imm(ra)  word at ra + imm := rb
//   beqz rb,target   branch when rb = 0 (the comparator tests the B operand)
//   bnez rb,target   branch when rb <> 0
//   j    target      always
//
// Immediates are sign-extended to 32 bits. Branch targets are PC-relative: the ALU adds PC1 (branch
// address + 4) and the immediate.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/UserInterface.h"
#include "machine/ImemModel.h"
#include "isa/Program.h"
#include "pipe/PSimulator.h"
#include "pipe/PipeCode.h"

namespace dravik::test {

enum TRiscOpcode : int { OpNop, OpAdd, OpAddi, OpLw, OpSw, OpBeqz, OpBnez, OpJ };

// An instruction leaving the WB stage: its address and the cycle it was in WB for the last time.
struct TRetired {
    TValue Address;
    std::int32_t Cycle;
    bool operator==(const TRetired&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const TRetired& r) {
        return out << r.Address << "@" << r.Cycle;
    }
};

class TPipeRig {
public:
    TScriptedUserInterface UI;
    TProgram Program{UI};
    std::unique_ptr<TPipeCode> Code;
    std::unique_ptr<TPSimulator> Sim;

    explicit TPipeRig(bool onlyStallWhenNecessary = true, const TPSimulatorViews& views = {}) {
        TConfiguration& c = Program.Configuration();
        c.SetBlindRegisterFileReading(false);
        c.SetOnlyStallWhenNecessary(onlyStallWhenNecessary);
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
        FillTable();
        Sim = std::make_unique<TPSimulator>(Program, *Code, views);
    }

    // The rows of the instruction set (again, after a new functionality table).
    void FillTable() {
        //       opcode  A    B    C    S1     S2    extend  ALU    Comp    Mem
        Row(OpAdd, {"2", "3", "1", "A", "B", "", "ADD", "", ""});
        Row(OpAddi, {"2", "", "1", "A", "IR", "Word", "ADD", "", ""});
        Row(OpLw, {"2", "", "1", "A", "IR", "Word", "ADD", "", "RW"});
        Row(OpSw, {"2", "1", "", "A", "IR", "Word", "ADD", "", "WW"});
        Row(OpBeqz, {"", "1", "", "PC1", "IR", "Word", "ADD", "EQ", ""});
        Row(OpBnez, {"", "1", "", "PC1", "IR", "Word", "ADD", "NE", ""});
        Row(OpJ, {"", "", "", "PC1", "IR", "Word", "ADD", "True", ""});
    }

    TPipeDatapath& D() { return Sim->Datapath(); }
    TValue Reg(int index) const { return Sim->Datapath().RegFile.Register(index); }

    // Assembles the lines from address 0 on through the instruction memory window, then resets.
    void Load(const std::vector<std::string>& lines) { LoadProgram(*Sim, lines); }
    static void LoadProgram(TPSimulator& sim, const std::vector<std::string>& lines) {
        TImemModel& imem = sim.ImemModel();
        for (std::size_t row = 0; row < lines.size(); ++row) {
            imem.SetCellText(static_cast<int>(row), TImemModel::InstructionColumn, lines[row]);
            imem.CommitEdit();
            EXPECT_EQ(imem.Message(), "") << lines[row];
        }
        sim.ResetCommand();
    }

    void Clock(int cycles = 1) {
        for (int i = 0; i < cycles; ++i)
            Sim->Run(1);
    }

    // Clocks one cycle at a time up to the cycle and lists what left WB, in order.
    std::vector<TRetired> RetiredUntil(std::int32_t lastCycle) {
        std::vector<TRetired> retired;
        while (Sim->Cycle() < lastCycle) {
            Clock();
            if (!operand_word::IsNull(D().ST3Operand.Value()) && D().WBStall.Value() == 1)
                retired.push_back({D().WbAddress.Value(), Sim->Cycle()});
        }
        return retired;
    }

    std::vector<TValue> State() { return MachineState(*Sim); }

    // Every sequential state the program can change: the registers, the accesses under way, the
    // register file and the first data words.
    static std::vector<TValue> MachineState(TPSimulator& sim) {
        TPipeDatapath& d = sim.Datapath();
        std::vector<TValue> s;
        for (TBankReg* r :
             {&d.PC,         &d.PC1,         &d.A,           &d.B,           &d.COND,       &d.SMDR,
              &d.MAR,        &d.RES1,        &d.LMDR,        &d.RES2,        &d.ST1Operand, &d.ST2Operand,
              &d.ST3Operand, &d.ST1Function, &d.ST2Function, &d.ST3Function, &d.IdAddress,  &d.ExAddress,
              &d.MemAddress, &d.WbAddress,   &d.MemoryBusy})
            s.push_back(r->Value());
        for (TBankRegIR* r : {&d.IR, &d.IR1, &d.IR2, &d.IR3}) {
            s.push_back(r->Word());
            s.push_back(r->Address());
        }
        for (TRWMem* p : {&d.InstructionPort, &d.DataPort}) {
            s.push_back(p->RemainingCycles());
            if (p->RemainingCycles() > 0) { // the access under way
                s.push_back(p->HeldFunction());
                s.push_back(p->HeldAddress());
                s.push_back(p->HeldData());
            }
        }
        const auto registers = d.RegFile.Registers();
        s.insert(s.end(), registers.begin(), registers.end());
        for (int i = 0; i < 4; ++i)
            s.push_back(sim.DataMemory().Word(i));
        return s;
    }

private:
    void Define(int opcode, const std::string& name, int type, const std::string& representation) {
        TConfiguration& c = Program.Configuration();
        c.SetOpcodeName(opcode, name);
        c.SetOpcodeType(opcode, type);
        c.SetOpcodeRepresentation(opcode, representation);
    }
    void Row(int opcode, const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            EXPECT_TRUE(Code->SetCellFromText(opcode, PipeColAFormal + static_cast<int>(i), cells[i]))
                << opcode << " " << cells[i];
    }
};

} // namespace dravik::test
