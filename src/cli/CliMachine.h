#pragma once
// What the run and session subcommands share: their options, checked before any file is read; the
// project opened as its window opens it with those options applied; and the breakpoint requests.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "cli/CliSupport.h"
#include "common/UserInterface.h"
#include "isa/Program.h"

namespace dravik {
class TArchSimulator;
} // namespace dravik

namespace dravik::cli {

enum class TMachineKind { Pipelined, Microprogrammed };

// A breakpoint request NAME=VALUE: the register as given and the text of the value.
struct TBreakRequest {
    std::string Name;
    std::string Value;
};

// The subcommand reading the options: a session has no --cycles, --memory, --json or --diagram.
enum class TOptionSet { Run, Session };

struct TRunOptions {
    std::string Project;
    TMachineKind Kind = TMachineKind::Pipelined;
    std::optional<std::string> Config;
    std::int32_t Cycles = 1000;
    std::vector<TBreakRequest> Breaks;
    std::optional<bool> Forwarding;
    std::optional<int> DelaySlots;
    std::optional<std::int32_t> AccessTime;
    bool Rewind = true;
    std::optional<std::string> Trace;
    bool Memory = false;
    bool Json = false;
    std::optional<std::string> Diagram; // the activity diagram's CSV file (pipelined projects)
};

// Raises EUsageError for anything the subcommand does not take.
TRunOptions ReadOptions(const TArguments& arguments, TOptionSet set = TOptionSet::Run);

// "on" or "off", or EUsageError.
bool OnOff(const std::string& what, const std::string& text);
// "0", "1" or "2", or EUsageError.
int DelaySlots(const std::string& what, const std::string& text);

// NAME=VALUE, or EUsageError: what + " needs NAME=VALUE".
TBreakRequest ParseBreakRequest(const std::string& what, const std::string& text);
// The request takes the first slot of its kind that is not enabled: an organisational register chosen
// from the machine's list (any letter case), or "R" and a register number of the register file. The
// value is read as the breakpoint window reads a typed value. Raises EUsageError, its text starting
// with what, for a register the machine does not have or when the five slots of its kind are in use.
void AddBreakpoint(TArchSimulator& sim, const TBreakRequest& request, const std::string& what);

// Runs the command. An error of a component (an EDravikError that is not an EInOutError, such as
// "Division by zero" in the student's program) ends it as the window ends a command: its text is
// shown in an "Error" message box, and the state reached stands. Returns false then.
bool ShowingComponentErrors(TUserInterface& ui, const std::function<void()>& command);

// The configuration a project runs with when none is named: in the project's folder "Dravik.dcf"
// (any letter case), else the only "*.dcf" file there; else the start-up rule in the current folder
// ("Dravik.dcf", else the first "*.dcf" file). Empty when there is none: the defaults are used.
std::string FindProjectConfiguration(const std::string& project);

// Raises EUsageError (what + ...) when an output file of the runner (the trace, the diagram) would
// overwrite one of the files, compared by identity (device and inode, so another name or a link to
// one of them is found too), or when it exists and is not a regular file (a FIFO or a device would
// block or never end). The files that do not exist are skipped.
void CheckOutputFile(const std::string& what, const std::string& output,
                     const std::vector<std::string>& files);

// The project opened as its window opens it: the configuration (--config, or FindProjectConfiguration),
// the machine, the project file, then the options' settings, breakpoints, rewind and trace (the trace
// and diagram files checked with CheckOutputFile against the project, its component files and the
// configuration before anything is written), and the window's Reset (through ShowingComponentErrors). Every
// message box of the session is recorded in UI, answered with its default button (OK, and so "Proceed
// anyway?" goes on); file dialogs are cancelled unless an answer is queued. Raises EInOutError for a file
// that cannot be read or written.
class TOpenedProject {
public:
    explicit TOpenedProject(const TRunOptions& options);
    TOpenedProject(const TOpenedProject&) = delete;
    TOpenedProject& operator=(const TOpenedProject&) = delete;

    TScriptedUserInterface UI;
    TProgram Program{UI};
    std::unique_ptr<TRunMachine> Machine;
    // The configuration file used: the --config file or the one found; empty for the defaults.
    std::string ConfigFile;
    // True when there was no --config and the configuration was looked up.
    bool ConfigLookedUp = false;
};

} // namespace dravik::cli
