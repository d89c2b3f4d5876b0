#include "cli/CliRun.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliJson.h"
#include "cli/CliMachine.h"
#include "cli/CliSignals.h"
#include "common/Conversions.h"
#include "common/FileIO.h"
#include "common/UserInterface.h"
#include "machine/ArchSimulator.h"
#include "pipe/PipeDiagrams.h"

namespace dravik::cli {

namespace {

// What the run produced.
struct TRunResult {
    // The configuration, named when it was looked up (no --config): its file, or empty for the defaults.
    std::optional<std::string> Config;
    const char* Machine = "";
    std::int32_t Cycle = 0;
    unsigned Status = 0;
    std::vector<std::string> Messages;
    TRegisterState State;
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
    TJsonValue json = TJsonValue::object();
    if (r.Config) json["config"] = r.Config->empty() ? TJsonValue(nullptr) : JsonText(*r.Config);
    json["machine"] = r.Machine;
    json["cycle"] = r.Cycle;
    json["status"] = r.Status;
    json["messages"] = JsonStrings(r.Messages);
    AddRegisters(json, r.State);
    if (r.HasMemory) json["memory"] = JsonWords(r.Memory);
    if (r.Retired) json["stats"] = {{"retired", *r.Retired}, {"cpi", JsonNumber(r.Cpi())}};
    json["seconds"] = JsonNumber(r.Seconds);
    json["cycles_per_second"] = JsonNumber(r.CyclesPerSecond());
    out << DumpJson(json) << '\n';
}

void PrintText(const TRunResult& r, std::ostream& out) {
    constexpr std::size_t perLine = 8;
    if (r.Config) out << "Configuration: " << (r.Config->empty() ? "none, the defaults" : *r.Config) << '\n';
    out << "Machine: " << r.Machine << "\nCycle: " << r.Cycle << '\n';
    for (const std::string& message : r.Messages) {
        std::string text = message;
        for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 1))
            text.replace(at, 2, "\n         ");
        out << "Message: " << text << '\n';
    }
    for (const auto& [name, value] : r.State.Registers)
        out << name << '=' << Hex(value) << '\n';
    const std::vector<TValue>& regFile = r.State.RegFile;
    for (std::size_t i = 0; i < regFile.size(); ++i) {
        if (i % perLine == 0) {
            const std::string label = "R" + std::to_string(i) + ":";
            out << label << std::string(6 - std::min<std::size_t>(label.size(), 5), ' ');
        }
        out << Hex(regFile[i]) << (i % perLine == perLine - 1 || i + 1 == regFile.size() ? "\n" : " ");
    }
    if (r.HasMemory) {
        for (std::size_t i = 0; i < r.Memory.size(); ++i) {
            if (i % perLine == 0) out << HexText(static_cast<std::uint32_t>(4 * i), 4) << ": ";
            out << Hex(r.Memory[i]) << (i % perLine == perLine - 1 || i + 1 == r.Memory.size() ? "\n" : " ");
        }
    }
    if (r.Retired) out << "Retired: " << *r.Retired << "\nCPI: " << NumberText(r.Cpi()) << '\n';
    out << "Seconds: " << NumberText(r.Seconds) << "\nCycles per second: " << NumberText(r.CyclesPerSecond())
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
    TOpenedProject opened(options);
    TScriptedUserInterface& ui = opened.UI;
    const std::unique_ptr<TRunMachine>& machine = opened.Machine;
    TArchSimulator& sim = machine->Simulator();

    const std::int32_t start = sim.Cycle();
    const auto begin = std::chrono::steady_clock::now();
    sim.SetListener(&stopOnSignal);
    // An error of a component (a division by zero in the student's program) ends the run as a memory
    // error does: the state reached is printed with the error among the messages.
    ShowingComponentErrors(ui, [&] {
        if (!signals.StopRequested()) machine->Clock(options.Cycles);
    });
    sim.SetListener(nullptr);
    const auto end = std::chrono::steady_clock::now();

    TRunResult result;
    result.Machine = machine->MachineName();
    result.Cycle = sim.Cycle();
    result.CyclesRun = sim.Cycle() - start;
    result.Status = sim.Context().Status;
    result.Seconds = std::chrono::duration<double>(end - begin).count();
    result.Messages = ui.MessageTexts();
    if (opened.ConfigLookedUp) result.Config = opened.ConfigFile;
    result.State = ReadRegisters(sim);
    if (options.Memory) {
        result.HasMemory = true;
        result.Memory = ReadDataWords(sim, 0, DataWordCount(sim));
    }
    result.Retired = machine->Retired();
    // The activity diagram as comma-separated values, as the window's export writes it: into a
    // temporary file renamed over the file; a failure names the file.
    if (options.Diagram) TFileIO::WriteWholeFile(*options.Diagram, ActivityCsv(*machine->ActivityDiagram()));

    if (options.Json)
        PrintJson(result, out);
    else
        PrintText(result, out);
    return signals.StopRequested() ? signals.ExitStatus() : ExitOk;
}

} // namespace dravik::cli
