#pragma once
// One architecture as its window holds it, without the window: the control component, the simulator
// and the project, built from the configuration in force. The runner's subcommands and the grading
// checks drive the machines through it; the two organisations live in their own translation units
// (RunMachine.Pipe.cpp, RunMachine.Micro.cpp).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/DataSource.h"

namespace dravik {

class TActivityDiagram;
class TArchSimulator;
class TMicroProject;
class TPipeProject;
class TProgram;
class TProjectBase;

class TRunMachine {
public:
    virtual ~TRunMachine() = default;

    virtual const char* MachineName() const = 0; // "pipelined" or "microprogrammed"
    virtual TArchSimulator& Simulator() = 0;
    virtual TProjectBase& Project() = 0;
    // The names of the component files in use: instruction memory, data memory and the control.
    virtual std::vector<std::string> ComponentFiles() = 0;
    // The pipeline's own settings; the microprogrammed machine has none and ignores them.
    virtual void SetForwarding(bool on) = 0;
    virtual void SetDelaySlots(int slots) = 0;
    // The Clock command with "multiple cycles" checked and this count.
    virtual void Clock(std::int32_t cycles) = 0;
    // Cycles of the last Clock in which the WB stage held a valid instruction that was not held there;
    // none for a machine without a pipeline.
    virtual std::optional<std::int64_t> Retired() const = 0;
    // The same count over every cycle clocked since the last reset (rewinding does not take it back).
    virtual std::optional<std::int64_t> RetiredCount() = 0;
    // Forwarding, delay slots and the pipeline diagrams exist only with a pipeline.
    virtual bool HasPipeline() const = 0;
    // "Enable Pipeline Diagrams" switched on; the activity diagram's model, null while it is off.
    virtual void EnableDiagrams() = 0;
    virtual const TActivityDiagram* ActivityDiagram() = 0;
};

// A machine as its window is created: a new project, the simulator reset.
std::unique_ptr<TRunMachine> MakePipelinedMachine(TProgram& program);
std::unique_ptr<TRunMachine> MakeMicroprogrammedMachine(TProgram& program);

// A machine of its own holding what the window's project holds now, unsaved edits included: the
// memories word for word, the functionality table or the microcode with its jump tables, the access
// time and the pipeline's settings; then reset. The program must hold the source's configuration; the
// source is only read. The microcode is assembled when the copy is first clocked, as the window does.
std::unique_ptr<TRunMachine> CopyPipelinedMachine(TProgram& program, TPipeProject& source);
std::unique_ptr<TRunMachine> CopyMicroprogrammedMachine(TProgram& program, TMicroProject& source);
// Every word of the instruction and the data memory (the one shared memory of the microprogrammed
// machine), without telling the memory windows.
void CopyMemories(TArchSimulator& from, TArchSimulator& to);

// A register named as the breakpoint window names it: an organisational register of the machine's
// breakpoint list (any letter case), or "R" and a register number of the register file.
struct TRegisterName {
    std::string Name; // as the machine spells it: "PC", "R3"
    int Choice = -1;  // the entry of the breakpoint list, or -1 for the register file
    int Number = 0;   // the register file's register
};
// Nothing when the machine has no such register.
std::optional<TRegisterName> FindRegister(TArchSimulator& sim, const std::string& name);
TValue RegisterValue(TArchSimulator& sim, const TRegisterName& reg);
// A breakpoint on the register: the first slot of its kind set to the value and enabled.
void WatchRegister(TArchSimulator& sim, const TRegisterName& reg, TValue value);
// Every breakpoint slot disabled.
void ClearBreakpoints(TArchSimulator& sim);

} // namespace dravik
