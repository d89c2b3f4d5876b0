#include "cli/CliRun.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CliSignals.h"
#include "common/Conversions.h"
#include "common/FileIO.h"
#include "common/UserInterface.h"
#include "engine/Registers.h"
#include "isa/ArchSimulator.h"
#include "isa/Breakpoints.h"
#include "isa/Configuration.h"
#include "isa/Program.h"
#include "isa/ProjectBase.h"

namespace dravik::cli {

namespace {

constexpr std::int32_t DefaultCycles = 1000;

enum class TMachineKind { Pipelined, Microprogrammed };

// A --break value: the register as given and the text of the value.
struct TBreakRequest {
    std::string Name;
    std::string Value;
};

// Everything the command line asks for, checked before any file is read.
struct TRunOptions {
    std::string Project;
    TMachineKind Kind = TMachineKind::Pipelined;
    std::optional<std::string> Config;
    std::int32_t Cycles = DefaultCycles;
    std::vector<TBreakRequest> Breaks;
    std::optional<bool> Forwarding;
    std::optional<int> DelaySlots;
    std::optional<std::int32_t> AccessTime;
    bool Rewind = true;
    std::optional<std::string> Trace;
    bool Memory = false;
    bool Json = false;
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The text from the position on is not empty and every character passes the test.
template <typename TTest> bool AllOf(const std::string& text, std::size_t from, TTest test) {
    return from < text.size() &&
           std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), test);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A whole text in the number format of the files: decimal digits with an optional sign, or "0x" and
// hexadecimal digits. Anything else gives nothing.
std::optional<std::int64_t> StrictNumber(const std::string& text) {
    if (text.rfind("0x", 0) == 0) {
        if (!AllOf(text, 2, IsHexDigit) || text.size() > 10) return std::nullopt;
        return std::stoll(text.substr(2), nullptr, 16);
    }
    const std::size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (!AllOf(text, digits, IsDigit) || text.size() > 12) return std::nullopt;
    return std::stoll(text);
}

std::int64_t NumberInRange(const std::string& option, const std::string& text, std::int64_t low,
                           std::int64_t high) {
    const auto value = StrictNumber(text);
    if (!value || *value < low || *value > high)
        throw EUsageError(option + " needs a number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", not '" + text + "'");
    return *value;
}

bool OnOff(const std::string& option, const std::string& text) {
    if (text == "on") return true;
    if (text == "off") return false;
    throw EUsageError(option + " needs on or off, not '" + text + "'");
}

TRunOptions ReadOptions(const TArguments& arguments) {
    // The two switches take no value; every other option takes the next argument.
    static const std::vector<std::string> valued = {"--config",     "--cycles",      "--break",
                                                    "--forwarding", "--delay-slots", "--access-time",
                                                    "--rewind",     "--trace"};
    TRunOptions options;
    TArguments rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            rest.insert(rest.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
            break;
        }
        if (argument == "--memory") {
            options.Memory = true;
        } else if (argument == "--json") {
            options.Json = true;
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
    for (const std::string& value : line.Values("--break")) {
        const auto eq = value.find('=');
        if (eq == std::string::npos || eq == 0)
            throw EUsageError("--break needs NAME=VALUE, not '" + value + "'");
        options.Breaks.push_back({value.substr(0, eq), value.substr(eq + 1)});
    }
    if (const auto on = line.Value("--forwarding")) options.Forwarding = OnOff("--forwarding", *on);
    if (const auto slots = line.Value("--delay-slots")) {
        if (*slots != "0" && *slots != "1" && *slots != "2")
            throw EUsageError("--delay-slots needs 0, 1 or 2, not '" + *slots + "'");
        options.DelaySlots = (*slots)[0] - '0';
    }
    if (const auto time = line.Value("--access-time"))
        options.AccessTime = static_cast<std::int32_t>(NumberInRange("--access-time", *time, 1, 9));
    if (const auto on = line.Value("--rewind")) options.Rewind = OnOff("--rewind", *on);
    options.Trace = line.Value("--trace");
    return options;
}

// "R" (either case) and a register number below the register count, or nothing.
std::optional<int> RegisterNumber(const std::string& name, int registers) {
    if (name.size() < 2 || (name[0] != 'R' && name[0] != 'r')) return std::nullopt;
    const auto number = StrictNumber(name.substr(1));
    if (!number || name[1] == '-' || name[1] == '+') return std::nullopt;
    if (*number < 0 || *number >= registers)
        throw EUsageError("--break register " + name + " is not one of R0 to R" +
                          std::to_string(registers - 1));
    return static_cast<int>(*number);
}

// Each request takes the next free slot of its kind: an organisational register chosen from the
// machine's list, or a register of the register file.
void SetBreakpoints(TArchSimulator& sim, const std::vector<TBreakRequest>& requests) {
    TBreakpoints& breakpoints = sim.Breakpoints();
    const int registers = sim.Configuration().NumberOfRegisters();
    int organisational = 0;
    int regFile = TBreakpoints::OrganisationalSlots;
    for (const TBreakRequest& request : requests) {
        int slot = -1;
        const auto& choices = breakpoints.Choices(0);
        const auto choice = std::find_if(choices.begin(), choices.end(), [&](const TBreakpoints::TChoice& c) {
            return Lower(c.Name) == Lower(request.Name);
        });
        if (choice != choices.end()) {
            if (organisational == TBreakpoints::OrganisationalSlots)
                throw EUsageError("--break: at most five organisational registers");
            slot = organisational++;
            breakpoints.SelectChoice(slot, static_cast<int>(choice - choices.begin()));
        } else if (const auto number = RegisterNumber(request.Name, registers)) {
            if (regFile == TBreakpoints::Slots)
                throw EUsageError("--break: at most five register file registers");
            slot = regFile++;
            breakpoints.SetRegisterNumber(slot, *number);
        } else {
            throw EUsageError("--break: no register " + request.Name + " in this machine");
        }
        breakpoints.SetValueText(slot, request.Value);
        breakpoints.LeaveValue(slot);
        breakpoints.SetEnabled(slot, true);
    }
}

// A JSON string: quotes, backslashes and control characters escaped, and every byte from 0x80 up
// taken as the 8-bit character of that code.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c >= 0x80) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
                out += escape;
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

// A finite number in JSON (the shortest text that reads back to the same double), or null.
std::string JsonNumber(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return "null";
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), *value);
    return std::string(text.data(), result.ptr);
}

std::string Hex(TValue value) {
    return HexText(static_cast<std::uint32_t>(value), 8);
}

// What the run produced.
struct TRunResult {
    const char* Machine = "";
    std::int32_t Cycle = 0;
    unsigned Status = 0;
    std::vector<std::string> Messages;
    std::vector<std::pair<std::string, TValue>> Registers;
    std::vector<TValue> RegFile;
    std::vector<TValue> Memory;
    bool HasMemory = false;
    std::optional<std::int64_t> Retired;
    double Seconds = 0;
    std::int32_t CyclesRun = 0;

    std::optional<double> Cpi() const {
        if (!Retired || *Retired == 0) return std::nullopt;
        return static_cast<double>(Cycle) / static_cast<double>(*Retired);
    }
    std::optional<double> CyclesPerSecond() const {
        if (Seconds <= 0) return std::nullopt;
        return CyclesRun / Seconds;
    }
};

void PrintJson(const TRunResult& r, std::ostream& out) {
    out << "{\"machine\":" << JsonString(r.Machine) << ",\"cycle\":" << r.Cycle << ",\"status\":" << r.Status
        << ",\"messages\":[";
    for (std::size_t i = 0; i < r.Messages.size(); ++i)
        out << (i ? "," : "") << JsonString(r.Messages[i]);
    out << "],\"registers\":{";
    for (std::size_t i = 0; i < r.Registers.size(); ++i)
        out << (i ? "," : "") << JsonString(r.Registers[i].first) << ":\"" << Hex(r.Registers[i].second)
            << '"';
    out << "},\"regfile\":[";
    for (std::size_t i = 0; i < r.RegFile.size(); ++i)
        out << (i ? "," : "") << '"' << Hex(r.RegFile[i]) << '"';
    out << ']';
    if (r.HasMemory) {
        out << ",\"memory\":[";
        for (std::size_t i = 0; i < r.Memory.size(); ++i)
            out << (i ? "," : "") << '"' << Hex(r.Memory[i]) << '"';
        out << ']';
    }
    if (r.Retired)
        out << ",\"stats\":{\"retired\":" << *r.Retired << ",\"cpi\":" << JsonNumber(r.Cpi()) << '}';
    out << ",\"seconds\":" << JsonNumber(r.Seconds)
        << ",\"cycles_per_second\":" << JsonNumber(r.CyclesPerSecond()) << "}\n";
}

void PrintText(const TRunResult& r, std::ostream& out) {
    constexpr std::size_t perLine = 8;
    out << "Machine: " << r.Machine << "\nCycle: " << r.Cycle << '\n';
    for (const std::string& message : r.Messages) {
        std::string text = message;
        for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 1))
            text.replace(at, 2, "\n         ");
        out << "Message: " << text << '\n';
    }
    for (const auto& [name, value] : r.Registers)
        out << name << '=' << Hex(value) << '\n';
    for (std::size_t i = 0; i < r.RegFile.size(); ++i) {
        if (i % perLine == 0) {
            const std::string label = "R" + std::to_string(i) + ":";
            out << label << std::string(6 - std::min<std::size_t>(label.size(), 5), ' ');
        }
        out << Hex(r.RegFile[i]) << (i % perLine == perLine - 1 || i + 1 == r.RegFile.size() ? "\n" : " ");
    }
    if (r.HasMemory) {
        for (std::size_t i = 0; i < r.Memory.size(); ++i) {
            if (i % perLine == 0) out << HexText(static_cast<std::uint32_t>(4 * i), 4) << ": ";
            out << Hex(r.Memory[i]) << (i % perLine == perLine - 1 || i + 1 == r.Memory.size() ? "\n" : " ");
        }
    }
    if (r.Retired) out << "Retired: " << *r.Retired << "\nCPI: " << JsonNumber(r.Cpi()) << '\n';
    out << "Seconds: " << JsonNumber(r.Seconds) << "\nCycles per second: " << JsonNumber(r.CyclesPerSecond())
        << '\n';
}

} // namespace

int RunCommand(const TArguments& arguments, std::ostream& out, std::ostream&) {
    const TRunOptions options = ReadOptions(arguments);
    // Ctrl+C or SIGTERM ends the run within a few thousand cycles; what was reached is printed as at
    // the end of any run.
    const TStopSignals signals;
    TStopOnSignal stopOnSignal(signals);

    // Every message box of the session is recorded, answered with its default button (OK, and so
    // "Proceed anyway?" goes on), and file dialogs are cancelled unless an answer is queued.
    TScriptedUserInterface ui;
    TProgram program(ui);
    if (options.Config)
        program.LoadConfiguration(*options.Config);
    else
        program.LoadStartupConfiguration("");

    const std::unique_ptr<TRunMachine> machine = options.Kind == TMachineKind::Pipelined
                                                     ? MakePipelinedMachine(program)
                                                     : MakeMicroprogrammedMachine(program);
    TArchSimulator& sim = machine->Simulator();
    TProjectBase& project = machine->Project();
    project.Open(options.Project);

    if (options.Forwarding) machine->SetForwarding(*options.Forwarding);
    if (options.DelaySlots) machine->SetDelaySlots(*options.DelaySlots);
    if (options.AccessTime) project.SetMemoryAccessTime(*options.AccessTime);
    SetBreakpoints(sim, options.Breaks);
    if (!options.Rewind && sim.RecordingChecked()) sim.ToggleRecording();
    if (options.Trace) {
        ui.DialogAnswers.push_back(*options.Trace);
        project.SetTraceFileCommand();
        if (!project.TraceOn()) project.ToggleTrace();
    }
    project.Reset();

    const std::int32_t start = sim.Cycle();
    const auto begin = std::chrono::steady_clock::now();
    sim.SetListener(&stopOnSignal);
    if (!signals.StopRequested()) machine->Clock(options.Cycles);
    sim.SetListener(nullptr);
    const auto end = std::chrono::steady_clock::now();

    TRunResult result;
    result.Machine = machine->MachineName();
    result.Cycle = sim.Cycle();
    result.CyclesRun = sim.Cycle() - start;
    result.Status = sim.Context().Status;
    result.Seconds = std::chrono::duration<double>(end - begin).count();
    result.Messages = ui.MessageTexts();
    for (const TBreakpoints::TChoice& choice : sim.Breakpoints().Choices(0))
        result.Registers.emplace_back(choice.Name, choice.Source->Value());
    if (const TRegFile* regFile = sim.MachineRegisterFile()) {
        const auto registers = regFile->Registers();
        result.RegFile.assign(registers.begin(), registers.end());
    }
    if (options.Memory) {
        const TMemoryInterface& memory = sim.DataMemory();
        result.HasMemory = true;
        for (std::uint32_t i = 0; i < memory.SizeLimit() / 4; ++i)
            result.Memory.push_back(memory.Word(static_cast<int>(i)));
    }
    result.Retired = machine->Retired();

    if (options.Json)
        PrintJson(result, out);
    else
        PrintText(result, out);
    return signals.StopRequested() ? signals.ExitStatus() : ExitOk;
}

} // namespace dravik::cli
