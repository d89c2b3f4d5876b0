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
#include "machine/ImemModel.h"
#include "isa/Program.h"
#include "micro/FetchExecute.h"
#include "micro/MSimulator.h"
#include "micro/MicroCode.h"
#include "micro/MicroEditorModel.h"

namespace dravik::test {

class TMicroMachine {
public:
    TScriptedUserInterface UI;
    TProgram Program{UI};
    std::optional<TMicroCode> Code;
    std::optional<TMicroEditorModel> Editor;
    std::unique_ptr<TMSimulator> Sim;

    TMicroMachine() {
        DefineTestInstructions(Config());
        Config().SetWA(true);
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
        std::vector<std::pair<int, std::string>> jumps;
        for (const TTestInstruction& instruction : TestInstructions)
            jumps.emplace_back(instruction.Opcode, instruction.Target);
        Microcode(FetchExecuteMicrocode, jumps);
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
};

} // namespace dravik::test
