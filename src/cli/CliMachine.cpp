#include "cli/CliMachine.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

#include "isa/Configuration.h"
#include "isa/Program.h"
#include "machine/ArchSimulator.h"
#include "machine/Breakpoints.h"
#include "machine/ProjectBase.h"

namespace dravik::cli {

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// "R" (either case) and a register number below the register count, or nothing.
std::optional<int> RegisterNumber(const std::string& what, const std::string& name, int registers) {
    if (name.size() < 2 || (name[0] != 'R' && name[0] != 'r')) return std::nullopt;
    const auto number = StrictNumber(name.substr(1));
    if (!number || name[1] == '-' || name[1] == '+') return std::nullopt;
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

} // namespace

bool OnOff(const std::string& what, const std::string& text) {
    if (text == "on") return true;
    if (text == "off") return false;
    throw EUsageError(what + " needs on or off, not '" + text + "'");
}

int DelaySlots(const std::string& what, const std::string& text) {
    if (text != "0" && text != "1" && text != "2")
        throw EUsageError(what + " needs 0, 1 or 2, not '" + text + "'");
    return text[0] - '0';
}

TRunOptions ReadOptions(const TArguments& arguments, TOptionSet set) {
    // The two switches take no value; every other option takes the next argument.
    std::vector<std::string> valued = {"--config",      "--break",  "--forwarding", "--delay-slots",
                                       "--access-time", "--rewind", "--trace"};
    std::vector<std::string> switches;
    if (set == TOptionSet::Run) {
        valued.insert(valued.end(), {"--cycles", "--diagram"});
        switches = {"--memory", "--json"};
    }
    TRunOptions options;
    TArguments rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            rest.insert(rest.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
            break;
        }
        if (std::find(switches.begin(), switches.end(), argument) != switches.end()) {
            (argument == "--memory" ? options.Memory : options.Json) = true;
        } else {
            rest.push_back(argument);
            if (std::find(valued.begin(), valued.end(), argument) != valued.end() && i + 1 < arguments.size())
                rest.push_back(arguments[++i]);
        }
    }
    const TCommandLine line(rest, valued);

    if (line.Operands().empty()) throw EUsageError("missing operand PROJECT");
    if (line.Operands().size() > 1) throw EUsageError("extra operand '" + line.Operands()[1] + "'");
    options.Project = line.Operands().front();
    const std::string extension = Lower(options.Project);
    if (EndsWith(extension, ".ppr"))
        options.Kind = TMachineKind::Pipelined;
    else if (EndsWith(extension, ".mpr"))
        options.Kind = TMachineKind::Microprogrammed;
    else
        throw EUsageError("PROJECT must end in .ppr or .mpr, not '" + options.Project + "'");

    options.Config = line.Value("--config");
    if (const auto cycles = line.Value("--cycles"))
        options.Cycles = static_cast<std::int32_t>(
            NumberInRange("--cycles", *cycles, TClockSettings::MinCycleCount, TClockSettings::MaxCycleCount));
    for (const std::string& value : line.Values("--break"))
        options.Breaks.push_back(ParseBreakRequest("--break", value));
    if (const auto on = line.Value("--forwarding")) options.Forwarding = OnOff("--forwarding", *on);
    if (const auto slots = line.Value("--delay-slots"))
        options.DelaySlots = DelaySlots("--delay-slots", *slots);
    if (const auto time = line.Value("--access-time"))
        options.AccessTime = static_cast<std::int32_t>(NumberInRange("--access-time", *time, 1, 9));
    if (const auto on = line.Value("--rewind")) options.Rewind = OnOff("--rewind", *on);
    options.Trace = line.Value("--trace");
    options.Diagram = line.Value("--diagram");
    // The microprogrammed machine has no pipeline: an option it cannot follow is refused, not ignored.
    if (options.Kind != TMachineKind::Pipelined)
        for (const char* option : {"--forwarding", "--delay-slots", "--diagram"})
            if (line.Value(option))
                throw EUsageError(
                    std::string(option) +
                    " needs a pipelined project (.ppr): the microprogrammed machine has no pipeline");
    return options;
}

TBreakRequest ParseBreakRequest(const std::string& what, const std::string& text) {
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0) throw EUsageError(what + " needs NAME=VALUE, not '" + text + "'");
    TBreakRequest request{text.substr(0, eq), text.substr(eq + 1)};
    WordNumber(what + " " + request.Name, request.Value);
    return request;
}

void AddBreakpoint(TArchSimulator& sim, const TBreakRequest& request, const std::string& what) {
    TBreakpoints& breakpoints = sim.Breakpoints();
    const auto& choices = breakpoints.Choices(0);
    const auto choice = std::find_if(choices.begin(), choices.end(), [&](const TBreakpoints::TChoice& c) {
        return Lower(c.Name) == Lower(request.Name);
    });
    int slot = -1;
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
    breakpoints.SetValueText(slot, request.Value);
    breakpoints.LeaveValue(slot);
    breakpoints.SetEnabled(slot, true);
}

std::string FindProjectConfiguration(const std::string& project) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(project).parent_path();
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (!it->is_regular_file(typeError) || name.size() < 4 ||
            !SameName(name.substr(name.size() - 4), ".dcf"))
            continue;
        if (SameName(name, "Dravik.dcf")) return (folder / name).string();
        files.push_back(folder / name);
    }
    if (files.size() == 1) return files.front().string();
    std::string found = TProgram::FindStartupConfiguration("");
    if (found.rfind("./", 0) == 0) found.erase(0, 2);
    return found;
}

void CheckTraceFile(const std::string& what, const std::string& trace,
                    const std::vector<std::string>& files) {
    struct stat traceStat {};
    if (stat(trace.c_str(), &traceStat) != 0) return; // a new file (or one that cannot be made: said later)
    if (!S_ISREG(traceStat.st_mode)) throw EUsageError(what + " " + trace + " is not a regular file");
    for (const std::string& file : files) {
        struct stat fileStat {};
        if (stat(file.c_str(), &fileStat) == 0 && fileStat.st_dev == traceStat.st_dev &&
            fileStat.st_ino == traceStat.st_ino)
            throw EUsageError(what + " " + trace + " is " + file +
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
    project.Open(options.Project);

    if (options.Forwarding) Machine->SetForwarding(*options.Forwarding);
    if (options.DelaySlots) Machine->SetDelaySlots(*options.DelaySlots);
    if (options.AccessTime) project.SetMemoryAccessTime(*options.AccessTime);
    for (const TBreakRequest& request : options.Breaks)
        AddBreakpoint(sim, request, "--break");
    if (!options.Rewind && sim.RecordingChecked()) sim.ToggleRecording();
    if (options.Diagram) Machine->EnableDiagrams();
    if (options.Trace) {
        std::vector<std::string> files = Machine->ComponentFiles();
        files.push_back(options.Project);
        if (!ConfigFile.empty()) files.push_back(ConfigFile);
        CheckTraceFile("--trace", *options.Trace, files);
        UI.DialogAnswers.push_back(*options.Trace);
        project.SetTraceFileCommand();
        if (!project.TraceOn()) project.ToggleTrace();
    }
    project.Reset();
}

} // namespace dravik::cli
