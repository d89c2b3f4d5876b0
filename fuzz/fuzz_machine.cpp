// Runs both machines on arbitrary files: the input is split at lines "%%" into a configuration, a code
// file, a data file, a pipeline functionality file, a microcode file and a script. Each machine loads
// the files as its window would and then follows the script, a byte for a command and a byte for its
// argument: clock a number of cycles, rewind, set the time, reset, and for the pipelined machine
// change forwarding, delay slots, the access time, the evaluation path and the diagrams. The cycles of
// one input are bounded, so that it runs well under a second.
//
// Besides never faulting: a machine that comes back to a cycle it has shown before (by rewinding,
// setting the time or clocking again) shows the same state as before, so long as nothing that decides
// the cycles (options, reset, recording) changed in between.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "common/Errors.h"
#include "common/UserInterface.h"
#include "engine/Registers.h"
#include "isa/Program.h"
#include "machine/ArchSimulator.h"
#include "machine/DmemModel.h"
#include "machine/ImemModel.h"
#include "machine/ProjectBase.h"
#include "micro/MSimulator.h"
#include "micro/MicroCode.h"
#include "micro/MicroEditorModel.h"
#include "micro/MicroProject.h"
#include "pipe/PSimulator.h"
#include "pipe/PipeCode.h"
#include "pipe/PipeProject.h"

namespace {

using namespace dravik;

enum TPart { ConfigurationPart, CodePart, DataPart, FunctionalityPart, MicrocodePart, ScriptPart, PartCount };

constexpr std::int32_t CycleBudget = 3000; // per machine and input
constexpr std::size_t MaxCommands = 64;

// Every state the program can change that both machines share: the time, the PC, the register file
// and both memories.
std::vector<TValue> State(TArchSimulator& sim) {
    std::vector<TValue> s{sim.Cycle(), sim.PCRegister() != nullptr ? sim.PCRegister()->Value() : 0};
    if (const TRegFile* registers = sim.MachineRegisterFile())
        s.insert(s.end(), registers->Registers().begin(), registers->Registers().end());
    for (TMemoryInterface* memory : {&sim.InstructionMemory(), &sim.DataMemory()})
        for (std::uint32_t i = 0; i < memory->SizeLimit() / 4; ++i)
            s.push_back(memory->Word(static_cast<int>(i)));
    return s;
}

// The states shown at each cycle since the last change of what decides the cycles.
class TSeen {
public:
    void Forget() { states_.clear(); }
    // After an error raised inside a cycle, the next states the cycle had not computed yet are what
    // was last computed, which a replay need not match: nothing more is compared.
    void StopComparing() { stopped_ = true; }
    void Check(TArchSimulator& sim) {
        if (stopped_) return;
        const auto [it, added] = states_.try_emplace(sim.Cycle(), State(sim));
        if (!added && it->second != State(sim)) __builtin_trap();
    }

private:
    std::map<std::int32_t, std::vector<TValue>> states_;
    bool stopped_ = false;
};

// Loads the parts a machine takes; a part that does not read is reported and stands as far as read.
void Load(TProjectBase& project, TArchSimulator& sim, const std::vector<std::string>& files,
          const std::vector<bool>& present) {
    project.NewProject();
    try {
        if (present[CodePart]) sim.ImemModel().LoadCode(files[CodePart]);
        if (present[DataPart]) sim.DmemModel().LoadData(files[DataPart]);
    } catch (const EDravikError&) {
    }
}

template <typename TClock, typename TOption>
void Follow(TArchSimulator& sim, const std::string& script, TClock clock, TOption option) {
    TSeen seen;
    std::int32_t budget = CycleBudget;
    // As Open Project does once every file is read: a file loaded into a window while the machine
    // stands is not seen by the next state it has already computed.
    sim.ResetCommand();
    seen.Check(sim);
    for (std::size_t i = 0; i + 1 < script.size() && i / 2 < MaxCommands; i += 2) {
        const char command = script[i];
        const auto argument = static_cast<std::uint8_t>(script[i + 1]);
        try {
            switch (command) {
            case 'c': { // clock
                const std::int32_t cycles = std::min<std::int32_t>(argument + 1, budget);
                if (cycles <= 0) break;
                budget -= cycles;
                sim.Settings().MultipleCycles = cycles > 1;
                sim.SetCycleCount(cycles);
                clock();
                break;
            }
            case 'b': // rewind, where the window allows it
                if (sim.History().CanRewind(sim.Cycle()) && sim.RecordingChecked()) sim.Rewind(argument);
                break;
            case 't': { // set the time, near the cycles reached
                const std::int32_t time = sim.HighestCycle() + 8 - argument;
                if (time - sim.Cycle() > budget) break;
                budget -= std::max(0, time - sim.Cycle());
                sim.SetTime(time);
                break;
            }
            case 'r':
                sim.ResetCommand();
                seen.Forget();
                break;
            case 'p':
                sim.ToggleRecording();
                seen.Forget();
                break;
            default:
                if (!option(command, argument)) continue;
                seen.Forget();
                break;
            }
        } catch (const EDravikError&) {
            // Shown to the user (a division by zero, say); the window stays open and goes on.
            seen.StopComparing();
            continue;
        }
        seen.Check(sim);
    }
}

void RunPipelined(TProgram& program, const std::vector<std::string>& files, const std::vector<bool>& present,
                  const std::string& script) {
    TUserInterface& ui = program.UserInterface();
    TPipeCode code(program.Configuration(), program.Encoding(), program.FileIO(), ui);
    TPSimulator sim(program, code);
    TPipeProject project(sim, code);
    Load(project, sim, files, present);
    try {
        if (present[FunctionalityPart]) code.LoadFunctionality(files[FunctionalityPart]);
    } catch (const EDravikError&) {
    }
    Follow(
        sim, script, [&] { sim.ClockCommand(); },
        [&](char command, std::uint8_t argument) {
            switch (command) {
            case 'f':
                project.ToggleForwarding();
                return true;
            case 'd':
                project.SetDelaySlots(argument % 3);
                return true;
            case 'm':
                project.SetMemoryAccessTime(argument % 4 + 1);
                return true;
            case 'e':
                sim.SetScheduledEvaluation(!sim.ScheduledEvaluation());
                return false; // both ways of evaluating give the same cycles
            case 'g':
                project.ToggleDiagrams();
                return false;
            default:
                return false;
            }
        });
}

void RunMicroprogrammed(TProgram& program, const std::vector<std::string>& files,
                        const std::vector<bool>& present, const std::string& script) {
    TUserInterface& ui = program.UserInterface();
    TMicroCode code(program.Configuration(), program.Encoding(), program.Unravel(), program.FileIO(), ui);
    TMicroEditorModel editor(code, ui);
    TMSimulator sim(program, code);
    TMicroProject project(sim, editor);
    Load(project, sim, files, present);
    try {
        if (present[MicrocodePart]) code.LoadFromFile(files[MicrocodePart]);
    } catch (const EDravikError&) {
    }
    Follow(
        sim, script, [&] { project.Clock(); },
        [&](char command, std::uint8_t argument) {
            if (command != 'm') return false;
            project.SetMemoryAccessTime(argument % 4 + 1);
            return true;
        });
}

std::vector<std::string> Parts(const std::string& input) {
    std::vector<std::string> parts;
    const std::string separator = "\n%%\n";
    std::size_t begin = 0;
    while (parts.size() + 1 < PartCount) {
        const std::size_t end = input.find(separator, begin);
        if (end == std::string::npos) break;
        parts.push_back(input.substr(begin, end - begin));
        begin = end + separator.size();
    }
    parts.push_back(input.substr(std::min(begin, input.size())));
    parts.resize(PartCount);
    return parts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = [] {
        const auto path = std::filesystem::temp_directory_path() /
                          ("dravik-fuzz-machine-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path);
        return path;
    }();
    const std::vector<std::string> parts = Parts(std::string(reinterpret_cast<const char*>(data), size));
    static const char* const extensions[] = {".dcf", ".cod", ".dat", ".pfu", ".mco"};
    std::vector<std::string> files;
    std::vector<bool> present;
    for (int part = 0; part < ScriptPart; ++part) {
        files.push_back((folder / (std::string("m") + extensions[part])).string());
        present.push_back(!parts[static_cast<std::size_t>(part)].empty());
        std::ofstream(files.back(), std::ios::binary | std::ios::trunc)
            << parts[static_cast<std::size_t>(part)];
    }

    TScriptedUserInterface ui;
    TProgram program(ui);
    try {
        if (present[ConfigurationPart]) program.LoadConfiguration(files[ConfigurationPart]);
    } catch (const EDravikError&) {
    }
    try {
        RunPipelined(program, files, present, parts[ScriptPart]);
    } catch (const EDravikError&) {
        // Shown to the user; the machine is closed.
    }
    try {
        RunMicroprogrammed(program, files, present, parts[ScriptPart]);
    } catch (const EDravikError&) {
    }
    return 0;
}
