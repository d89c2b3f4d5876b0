#pragma once
// The pipelined machine of the bundled instruction set (examples/Dravik.dcf), for the tests and the
// benchmarks: with the bundled functionality table, or with one of the bundled projects opened as the
// pipelined window opens it.
#include <memory>
#include <string>

#include "common/UserInterface.h"
#include "isa/Program.h"
#include "pipe/PSimulator.h"
#include "pipe/PipeCode.h"
#include "pipe/PipeProject.h"

namespace dravik::test {

struct TBundledPipeMachine {
    static std::string Examples() { return DRAVIK_SOURCE_DIR "/examples/"; }

    TScriptedUserInterface UI;
    TProgram Program{UI};
    std::unique_ptr<TPipeCode> Code;
    std::unique_ptr<TPSimulator> Sim;
    std::unique_ptr<TPipeProject> Project;

    explicit TBundledPipeMachine(bool onlyStallWhenNecessary = true) {
        Program.LoadConfiguration(Examples() + "Dravik.dcf");
        Program.Configuration().SetOnlyStallWhenNecessary(onlyStallWhenNecessary);
        Code = std::make_unique<TPipeCode>(Program.Configuration(), Program.Encoding(), Program.FileIO(), UI);
        Sim = std::make_unique<TPSimulator>(Program, *Code);
    }

    // The bundled functionality table, for programs written into the instruction memory.
    void LoadFunctionality() { Code->LoadFunctionality(Examples() + "Dravik.pfu"); }

    // Opens a bundled project (such as "sumloop.ppr") as the window does, then resets.
    void Open(const std::string& project) {
        Project = std::make_unique<TPipeProject>(*Sim, *Code);
        Project->NewProject();
        Project->Open(Examples() + project);
        Project->Reset();
    }
};

} // namespace dravik::test
