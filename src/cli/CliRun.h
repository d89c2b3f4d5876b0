#pragma once
// The run subcommand: a pipelined (".ppr") or microprogrammed (".mpr") project opened as its window
// opens it, reset, and clocked for a number of cycles as the Clock command does with "multiple cycles"
// checked; then the final state as text or as one JSON object.
//
// The machines are the desktop program's own models and simulators, behind TRunMachine
// (check/RunMachine.h), which the grading checks share.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/RunMachine.h"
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

} // namespace dravik::cli
