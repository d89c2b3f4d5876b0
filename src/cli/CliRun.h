#pragma once
// The run subcommand: a pipelined (".ppr") or microprogrammed (".mpr") project opened as its window
// opens it, reset, and clocked for a number of cycles as the Clock command does with "multiple cycles"
// checked; then the final state as text or as one JSON object.
//
// The machines are the desktop program's own models and simulators. The two organisations live in
// their own translation units (CliRun.Pipe.cpp, CliRun.Micro.cpp), behind TRunMachine.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliSupport.h"

namespace dravik {
class TActivityDiagram;
class TArchSimulator;
class TProgram;
class TProjectBase;
} // namespace dravik

namespace dravik::cli {

inline constexpr const char* RunUsage =
    "dravik-cli run PROJECT [--config FILE.dcf] [--cycles N] [--break NAME=VALUE]... "
    "[--forwarding on|off] [--delay-slots 0|1|2] [--access-time N] [--rewind on|off] [--trace FILE] "
    "[--memory] [--json] [--diagram FILE.csv]";

int RunCommand(const TArguments& arguments, std::ostream& out, std::ostream& err);

// The session subcommand (CliSession.cpp): the project opened as run opens it, then commands from
// standard input, one a line, each answered with one JSON object on a line.
inline constexpr const char* SessionUsage =
    "dravik-cli session PROJECT [--config FILE.dcf] [--break NAME=VALUE]... [--forwarding on|off] "
    "[--delay-slots 0|1|2] [--access-time N] [--rewind on|off] [--trace FILE] < COMMANDS";

int SessionCommand(const TArguments& arguments, std::ostream& out, std::ostream& err);

// One architecture as its window holds it: the control component, the simulator and the project,
// built from the configuration in force and started with a new project.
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

std::unique_ptr<TRunMachine> MakePipelinedMachine(TProgram& program);
std::unique_ptr<TRunMachine> MakeMicroprogrammedMachine(TProgram& program);

} // namespace dravik::cli
