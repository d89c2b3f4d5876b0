/*
 * Turns the options of run and session into a project that is open, set up and reset. ReadOptions
 * checks the command line and leaves optionals such as Forwarding empty when not given, so
 * TOpenedProject changes just what was asked for. Opening follows a fixed order: configuration,
 * machine, project file, settings, breakpoints, output files, reset. Bad requests raise
 * EUsageError and end the opening, while component errors pass through ShowingComponentErrors,
 * become messages and let it go on.
 */
#include "cli/CliMachine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

#include "common/Errors.h"
#include "isa/Configuration.h"
#include "isa/Program.h"
#include "machine/ArchSimulator.h"
#include "machine/Breakpoints.h"
#include "machine/ProjectBase.h"

namespace dravik::cli {

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    // The length is tested first because the subtraction is unsigned and would wrap for a text
    // shorter than end.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// "R" (either case) and a register number below the register count, or nothing.
std::optional<int> RegisterNumber(const std::string& what, const std::string& name, int registers) {
    if (name.size() < 2 || (name[0] != 'R' && name[0] != 'r')) return std::nullopt;
    const auto number = StrictNumber(name.substr(1));
    // A sign after the R is refused even if the rest reads as a number, so R+5 counts as no
    // register number at all.
    if (!number || name[1] == '-' || name[1] == '+') return std::nullopt;
    // A number out of range raises an error of its own instead of returning nothing: with 32
    // registers, R32 is answered with "is not one of R0 to R31".
    if (*number < 0 || *number >= registers)
        throw EUsageError(what + " register " + name + " is not one of R0 to R" +
                          std::to_string(registers - 1));
    return static_cast<int>(*number);
}

// The first slot from first to last (excluded) that is not enabled, or -1.
int FreeSlot(const TBreakpoints& breakpoints, int first, int last) {
    for (int slot = first; slot < last; ++slot)
        if (!breakpoints.Enabled(slot)) return slot;
    return -1;
}

// The same file, or one name of a file yet to be made: the same name once links are followed, or an
// existing file under another name (a hard link).
bool SameOutputFile(const std::string& first, const std::string& second) {
    namespace fs = std::filesystem;
    std::error_code firstError, secondError;
    // weakly_canonical resolves the part of the path that exists and tidies the rest, so out.csv
    // and ./out.csv compare equal before either file is made.
    const fs::path a = fs::weakly_canonical(fs::absolute(first, firstError), firstError);
    const fs::path b = fs::weakly_canonical(fs::absolute(second, secondError), secondError);
    if (!firstError && !secondError && a == b) return true;
    struct stat firstStat {
    }, secondStat{};
    return stat(first.c_str(), &firstStat) == 0 && stat(second.c_str(), &secondStat) == 0 &&
           firstStat.st_dev == secondStat.st_dev && firstStat.st_ino == secondStat.st_ino;
}

} // namespace

bool OnOff(const std::string& what, const std::string& text) {
    if (text == "on") return true;
    if (text == "off") return false;
    throw EUsageError(what + " needs on or off, not '" + text + "'");
}

int DelaySlots(const std::string& what, const std::string& text) {
    if (text != "0" && text != "1" && text != "2")
        throw EUsageError(what + " needs 0, 1 or 2, not '" + text + "'");
    // The text is one of three single digits here, so subtracting the code of '0' gives its value:
    // "2" gives 2, while "02" was refused.
    return text[0] - '0';
}

TRunOptions ReadOptions(const TArguments& arguments, TOptionSet set) {
    // The values as given; each is checked below, in a fixed order, with the runner's own messages.
    std::string config, cycles, forwarding, delaySlots, accessTime, rewind, trace, diagram;
    std::vector<std::string> breaks;
    TRunOptions options;
    CLI::App app;
    PrepareApp(app);
    CLI::Option* configOption = app.add_option("--config", config);
    app.add_option("--break", breaks)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    CLI::Option* forwardingOption = app.add_option("--forwarding", forwarding);
    CLI::Option* delaySlotsOption = app.add_option("--delay-slots", delaySlots);
    CLI::Option* accessTimeOption = app.add_option("--access-time", accessTime);
    CLI::Option* rewindOption = app.add_option("--rewind", rewind);
    CLI::Option* traceOption = app.add_option("--trace", trace);
    // Both stay null for a session. The helper given() reads null as not given, so the checks
    // below need no test of set.
    CLI::Option* cyclesOption = nullptr;
    CLI::Option* diagramOption = nullptr;
    if (set == TOptionSet::Run) {
        cyclesOption = app.add_option("--cycles", cycles);
        diagramOption = app.add_option("--diagram", diagram);
        app.add_flag("--memory", options.Memory);
        app.add_flag("--json", options.Json);
    }
    const std::vector<std::string> operands = ParseCommandLine(app, arguments);
    const auto given = [](const CLI::Option* option) { return option != nullptr && option->count() != 0; };

    if (operands.empty()) throw EUsageError("missing operand PROJECT");
    if (operands.size() > 1) throw EUsageError("extra operand '" + operands[1] + "'");
    options.Project = operands.front();
    // The whole path is lowered, but just for this test: LAB.PPR counts as pipelined, and Project
    // keeps its letters for opening the file.
    const std::string extension = Lower(options.Project);
    if (EndsWith(extension, ".ppr"))
        options.Kind = TMachineKind::Pipelined;
    else if (EndsWith(extension, ".mpr"))
        options.Kind = TMachineKind::Microprogrammed;
    else
        throw EUsageError("PROJECT must end in .ppr or .mpr, not '" + options.Project + "'");

    if (given(configOption)) options.Config = config;
    if (given(cyclesOption))
        options.Cycles = static_cast<std::int32_t>(
            NumberInRange("--cycles", cycles, TClockSettings::MinCycleCount, TClockSettings::MaxCycleCount));
    for (const std::string& value : breaks)
        options.Breaks.push_back(ParseBreakRequest("--break", value));
    if (given(forwardingOption)) options.Forwarding = OnOff("--forwarding", forwarding);
    if (given(delaySlotsOption)) options.DelaySlots = DelaySlots("--delay-slots", delaySlots);
    if (given(accessTimeOption))
        options.AccessTime = static_cast<std::int32_t>(NumberInRange("--access-time", accessTime, 1, 9));
    if (given(rewindOption)) options.Rewind = OnOff("--rewind", rewind);
    if (given(traceOption)) options.Trace = trace;
    if (given(diagramOption)) options.Diagram = diagram;
    // The microprogrammed machine has no pipeline: an option it cannot follow is refused, not ignored.
    if (options.Kind != TMachineKind::Pipelined)
        for (const CLI::Option* option : {forwardingOption, delaySlotsOption, diagramOption})
            if (given(option))
                throw EUsageError(
                    option->get_name() +
                    " needs a pipelined project (.ppr): the microprogrammed machine has no pipeline");
    return options;
}

TBreakRequest ParseBreakRequest(const std::string& what, const std::string& text) {
    // The split is at the first '=', so a later one belongs to the value: R1=2=3 gives the name R1
    // and the value 2=3, which WordNumber then has to judge.
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0) throw EUsageError(what + " needs NAME=VALUE, not '" + text + "'");
    TBreakRequest request{text.substr(0, eq), text.substr(eq + 1)};
    // Called for its check alone. The number is dropped and the text kept, because AddBreakpoint
    // passes the text on to the breakpoint list.
    WordNumber(what + " " + request.Name, request.Value);
    return request;
}

void AddBreakpoint(TArchSimulator& sim, const TBreakRequest& request, const std::string& what) {
    TBreakpoints& breakpoints = sim.Breakpoints();
    // The position found in slot 0's list is later given to SelectChoice for whichever slot is
    // free, so the organisational slots must all offer the same list in the same order.
    const auto& choices = breakpoints.Choices(0);
    const auto choice = std::find_if(choices.begin(), choices.end(), [&](const TBreakpoints::TChoice& c) {
        return Lower(c.Name) == Lower(request.Name);
    });
    int slot = -1;
    // The machine's own names are tried first, so an organisational register named like R and a
    // number wins over the register file. The two kinds use separate slot ranges: those below
    // OrganisationalSlots, and those from there up to Slots.
    if (choice != choices.end()) {
        slot = FreeSlot(breakpoints, 0, TBreakpoints::OrganisationalSlots);
        if (slot < 0) throw EUsageError(what + ": at most five organisational registers");
        breakpoints.SelectChoice(slot, static_cast<int>(choice - choices.begin()));
    } else if (const auto number =
                   RegisterNumber(what, request.Name, sim.Configuration().NumberOfRegisters())) {
        slot = FreeSlot(breakpoints, TBreakpoints::OrganisationalSlots, TBreakpoints::Slots);
        if (slot < 0) throw EUsageError(what + ": at most five register file registers");
        breakpoints.SetRegisterNumber(slot, *number);
    } else {
        throw EUsageError(what + ": no register " + request.Name + " in this machine");
    }
    // The slot is enabled last, once its register and value are in place. FreeSlot looks at the
    // enabled state, so until then the slot still counts as free, and the next request will take
    // another.
    breakpoints.SetValueText(slot, request.Value);
    breakpoints.LeaveValue(slot);
    breakpoints.SetEnabled(slot, true);
}

bool ShowingComponentErrors(TUserInterface& ui, const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const EInOutError&) {
        // EInOutError is itself an EDravikError, so its handler must come first; the other way
        // round, a file that cannot be read would end as a message box and the caller would carry
        // on.
        throw;
    } catch (const EDravikError& error) {
        ui.ShowMessageBox(error.what(), "Error", TMsgIcon::Error, TMsgButtons::Ok);
        return false;
    }
}

std::string FindProjectConfiguration(const std::string& project) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(project).parent_path();
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing: the loop ends and
    // the search goes on below. A project named without a folder has an empty parent path, which
    // cannot be listed, so "." is used.
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        // An error code of its own, so that one entry whose type cannot be read is skipped without
        // ending the loop.
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (!it->is_regular_file(typeError) || name.size() < 4 ||
            !SameName(name.substr(name.size() - 4), ".dcf"))
            continue;
        // Returns at once, whatever was collected so far, because this name wins over any number
        // of other .dcf files.
        if (SameName(name, "Dravik.dcf")) return (folder / name).string();
        files.push_back(folder / name);
    }
    // Two or more candidates decide nothing: with a.dcf and b.dcf in the folder, neither is picked
    // here and the start-up rule is asked.
    if (files.size() == 1) return files.front().string();
    std::string found = TProgram::FindStartupConfiguration("");
    // Makes "./Dravik.dcf" read "Dravik.dcf", the same form the search above gives for a project
    // in the current folder.
    if (found.rfind("./", 0) == 0) found.erase(0, 2);
    return found;
}

void CheckOutputFile(const std::string& what, const std::string& output,
                     const std::vector<std::string>& files) {
    struct stat outputStat {};
    if (stat(output.c_str(), &outputStat) != 0) return; // a new file (or one that cannot be made: said later)
    if (!S_ISREG(outputStat.st_mode)) throw EUsageError(what + " " + output + " is not a regular file");
    for (const std::string& file : files) {
        struct stat fileStat {};
        // An inode number is unique only within its device, so both must match.
        if (stat(file.c_str(), &fileStat) == 0 && fileStat.st_dev == outputStat.st_dev &&
            fileStat.st_ino == outputStat.st_ino)
            throw EUsageError(what + " " + output + " is " + file +
                              ", a file of the project: it is not overwritten");
    }
}

TOpenedProject::TOpenedProject(const TRunOptions& options) {
    ConfigLookedUp = !options.Config;
    ConfigFile = options.Config ? *options.Config : FindProjectConfiguration(options.Project);
    if (!ConfigFile.empty()) Program.LoadConfiguration(ConfigFile);

    Machine = options.Kind == TMachineKind::Pipelined ? MakePipelinedMachine(Program)
                                                      : MakeMicroprogrammedMachine(Program);
    TArchSimulator& sim = Machine->Simulator();
    TProjectBase& project = Machine->Project();
    // Opening ends with a reset, which evaluates the first cycle: a component error there is shown.
    ShowingComponentErrors(UI, [&] { project.Open(options.Project); });

    // Applied after Open, so that the options have the last word over what opening put in place.
    if (options.Forwarding) Machine->SetForwarding(*options.Forwarding);
    if (options.DelaySlots) Machine->SetDelaySlots(*options.DelaySlots);
    if (options.AccessTime) project.SetMemoryAccessTime(*options.AccessTime);
    for (const TBreakRequest& request : options.Breaks)
        AddBreakpoint(sim, request, "--break");
    // The command is a toggle, so the state is tested first; with recording already off, it would
    // switch it on.
    if (!options.Rewind && sim.RecordingChecked()) sim.ToggleRecording();
    if (options.Diagram) Machine->EnableDiagrams();
    std::vector<std::string> files = Machine->ComponentFiles();
    files.push_back(options.Project);
    if (!ConfigFile.empty()) files.push_back(ConfigFile);
    // The diagram is checked before the trace is set up, so a clash is refused before the trace
    // command runs. SameOutputFile is needed besides CheckOutputFile, which accepts any file that
    // does not exist yet and is not given the trace's name.
    if (options.Diagram) {
        CheckOutputFile("--diagram", *options.Diagram, files);
        // Written at the end, the diagram would replace the trace.
        if (options.Trace && SameOutputFile(*options.Trace, *options.Diagram))
            throw EUsageError("--diagram " + *options.Diagram +
                              " is the --trace file: it is not overwritten");
    }
    if (options.Trace) {
        CheckOutputFile("--trace", *options.Trace, files);
        // The trace command asks for its file through a dialog, so the answer has to be queued
        // before the call; without one the dialog is cancelled.
        UI.DialogAnswers.push_back(*options.Trace);
        project.SetTraceFileCommand();
        if (!project.TraceOn()) project.ToggleTrace();
    }
    // Open has already reset the machine, but before the settings above were made; this reset
    // evaluates the first cycle with them. A component error here leaves a message in UI, and the
    // object is still constructed.
    ShowingComponentErrors(UI, [&] { project.Reset(); });
}

} // namespace dravik::cli
