/*
 * Grades machines against the expectations of a check file. RunFolders shares the folders out
 * among threads, RunFolder turns one folder into a builder, and RunChecks gives each check to
 * RunCheck, which builds a machine, applies the options, then has RunOn clock and compare it.
 * Shortfalls are gathered as failure entries, and a standard exception raised while a check is
 * built or run becomes an "error" entry, so one bad check does not end the others. The order
 * matters: the options end in a reset, and the comparisons read the state the run left.
 */
#include "check/CheckRun.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/Conversions.h"
#include "common/Errors.h"
#include "common/FileIO.h"
#include "engine/Memory.h"
#include "engine/SimContext.h"
#include "machine/ArchSimulator.h"
#include "machine/ProjectBase.h"

namespace dravik {

namespace {

// ShownMessages drops a box only when both this text and the title "Note" match, so the constant
// must equal the breakpoint's wording exactly, or its notes would count as messages of the
// program.
constexpr const char* BreakpointText = "Breakpoint condition met";

// The value is shown as its unsigned 32-bit pattern in eight digits, so 362 reads 0000016A.
std::string Hex(TValue value) {
    return HexText(static_cast<std::uint32_t>(value), 8);
}

// Compact JSON keeps the list on one line, with quotes and line breaks escaped. The replace
// handler substitutes bytes that are not valid UTF-8, where the default handler would throw.
std::string TextList(const std::vector<std::string>& texts) {
    return nlohmann::json(texts).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The messages the check shows: every box but the notes of the breakpoint that watches "until".
std::vector<std::string> ShownMessages(const TScriptedUserInterface& ui) {
    std::vector<std::string> texts;
    for (const auto& message : ui.Messages)
        if (message.Text != BreakpointText || message.Title != "Note") texts.push_back(message.Text);
    return texts;
}

// An option that is not given leaves the project's own setting alone. The reset comes last, so the
// run starts with the settings in place.
void ApplyOptions(TRunMachine& machine, const TCheckOptions& options) {
    if (options.Forwarding) machine.SetForwarding(*options.Forwarding);
    if (options.DelaySlots) machine.SetDelaySlots(*options.DelaySlots);
    if (options.AccessTime) machine.Project().SetMemoryAccessTime(*options.AccessTime);
    // A check never rewinds: without the history a long run needs no memory for it, unless asked.
    TArchSimulator& sim = machine.Simulator();
    // Recording can only be toggled here, so it is flipped just when the wanted state differs from
    // the present one.
    if (options.Rewind.value_or(false) != sim.RecordingChecked()) sim.ToggleRecording();
    machine.Project().Reset();
}

// Runs the check on the machine, which is reset, and compares.
void RunOn(TCheckMachine& m, const TCheck& check, TCheckResult& result) {
    TRunMachine& machine = *m.Machine;
    TArchSimulator& sim = machine.Simulator();

    // The names are resolved before anything is clocked: an unknown register ends the check at
    // once, with its cycle still 0.
    std::vector<std::pair<TRegisterName, TValue>> until;
    for (const auto& [name, value] : check.Until) {
        const auto reg = FindRegister(sim, name);
        if (!reg) {
            result.Failures.push_back({"until", name + "=" + Hex(value), "no such register"});
            result.Messages = ShownMessages(m.UI);
            return;
        }
        until.emplace_back(*reg, value);
    }
    // With no "until" registers this is true, since all_of holds for an empty range, so its caller
    // tests for that case first.
    auto holds = [&] {
        return std::all_of(until.begin(), until.end(), [&](const auto& entry) {
            return RegisterValue(sim, entry.first) == entry.second;
        });
    };

    // The first register of "until" is watched by a breakpoint; when it stops the run, the others are
    // compared, and the run goes on unless they all hold.
    if (!until.empty()) WatchRegister(sim, until.front().first, until.front().second);
    bool held = false;
    // A breakpoint can stop Clock early, so what is left is reduced by the cycles that really ran:
    // with 100 cycles and a stop after 30, the next round asks for 70.
    for (std::int32_t left = check.Cycles; left > 0;) {
        const std::int32_t before = sim.Cycle();
        machine.Clock(left);
        const std::int32_t ran = sim.Cycle() - before;
        left -= ran;
        // Tested whatever ended the run, so registers that come to hold on the very last cycle
        // still count.
        if (!until.empty() && holds()) {
            held = true;
            break;
        }
        // Only the breakpoint of "until" goes on; an error, or a listener that stopped the run, ends it.
        if (sim.Context().Status != StatusBreakpoint || ran <= 0) break;
    }
    result.Cycle = sim.Cycle();
    // The breakpoint goes before the drain cycles, which it could otherwise cut short.
    ClearBreakpoints(sim);
    if (held && check.Drain > 0) machine.Clock(check.Drain);

    const TExpectation& expect = check.Expect;
    if (!until.empty() && !held) {
        std::string want;
        for (const auto& [reg, value] : until)
            want += (want.empty() ? "" : " ") + reg.Name + "=" + Hex(value);
        result.Failures.push_back(
            {"until", want, "not held after " + std::to_string(result.Cycle) + " cycles"});
    }
    // When "until" was never reached that failure is already recorded, so the limit is not judged
    // as well. The limit itself passes: with 50, a stop at cycle 50 is accepted and one at 51
    // fails.
    if (expect.MaxCycles && (held || until.empty()) && result.Cycle > *expect.MaxCycles)
        result.Failures.push_back(
            {"max_cycles", "<= " + std::to_string(*expect.MaxCycles), std::to_string(result.Cycle)});
    // Registers and memory are read after the drain cycles, so instructions still in flight when
    // "until" held have had that time to finish.
    for (const auto& [name, want] : expect.Registers) {
        const auto reg = FindRegister(sim, name);
        if (!reg) {
            result.Failures.push_back({name, Hex(want), "no such register"});
            continue;
        }
        if (const TValue got = RegisterValue(sim, *reg); got != want)
            result.Failures.push_back({reg->Name, Hex(want), Hex(got)});
    }
    const TMemoryInterface& memory = sim.DataMemory();
    for (const auto& [what, address, want] : expect.Memory) {
        if (address >= memory.SizeLimit()) {
            result.Failures.push_back({what, Hex(want), "out of range"});
            continue;
        }
        // Memory is read by word while the check gives a byte address: 8 gives word 2, and so does
        // 10, as the remainder is dropped.
        if (const TValue got = memory.Word(static_cast<int>(address / 4)); got != want)
            result.Failures.push_back({what, Hex(want), Hex(got)});
    }
    result.Messages = ShownMessages(m.UI);
    if (expect.Messages && *expect.Messages != result.Messages)
        result.Failures.push_back({"messages", TextList(*expect.Messages), TextList(result.Messages)});
    // The microprogrammed machine gives no count, and then neither "retired" nor "cpi" is
    // compared.
    const auto retired = machine.RetiredCount();
    if (expect.Retired && retired && !expect.Retired->Holds(static_cast<double>(*retired)))
        result.Failures.push_back({"retired", expect.Retired->Text(), std::to_string(*retired)});
    if (expect.Cpi && retired) {
        if (*retired == 0) {
            result.Failures.push_back({"cpi", expect.Cpi->Text(), "none (nothing retired)"});
        } else {
            // The present cycle is used rather than result.Cycle, because the retired count
            // includes the drain too: 120 cycles with 80 retired give 1.5.
            const double cpi = static_cast<double>(sim.Cycle()) / static_cast<double>(*retired);
            if (!expect.Cpi->Holds(cpi))
                result.Failures.push_back({"cpi", expect.Cpi->Text(), RealText(cpi)});
        }
    }
}

TCheckResult RunCheck(const TCheckFile& file, const TCheck& check, const TMachineBuilder& build) {
    TCheckResult result;
    result.Name = check.Name;
    // Created outside the try block so that the handler can still read the messages shown before
    // the error.
    const auto m = std::make_unique<TCheckMachine>();
    try {
        build(*m);
        ApplyOptions(*m->Machine, check.Options.Over(file.Options));
        RunOn(*m, check, result);
    } catch (const std::exception& error) {
        result.Failures.push_back({"error", "", error.what()});
        result.Messages = ShownMessages(m->UI);
    }
    result.Pass = result.Failures.empty();
    return result;
}

} // namespace

int TFolderResult::Passed() const {
    return static_cast<int>(
        std::count_if(Checks.begin(), Checks.end(), [](const TCheckResult& r) { return r.Pass; }));
}

// When neither folder has the file, the path in dir is returned, so a later error names the place
// looked in first. The error_code form of exists gives false instead of throwing when a path
// cannot be examined.
std::string FindCheckedFile(const TCheckFile& file, const std::string& dir, const std::string& name) {
    namespace fs = std::filesystem;
    const std::string own = TFileIO::ResolveFileName(name, dir);
    std::error_code ec;
    if (fs::exists(own, ec)) return own;
    const std::string shipped = TFileIO::ResolveFileName(name, file.Folder);
    if (fs::exists(shipped, ec)) return shipped;
    return own;
}

TFolderResult RunChecks(const TCheckFile& file, const TMachineBuilder& build, const std::string& dir) {
    TFolderResult folder;
    folder.Dir = dir;
    for (const TCheck& check : file.Checks)
        folder.Checks.push_back(RunCheck(file, check, build));
    return folder;
}

TFolderResult RunFolder(const TCheckFile& file, const std::string& dir, TKernelListener* listener) {
    // A folder that cannot be listed must not fall back on the check file's folder's files.
    std::error_code ec;
    std::filesystem::directory_iterator listing(dir, ec);
    if (ec) {
        // Raising from the builder, not from here, gives every check its own "error" entry, so the
        // folder still reports one result for each check.
        const TMachineBuilder refuse = [&](TCheckMachine&) {
            throw EInOutError("Cannot read folder " + dir + ": " + ec.message());
        };
        return RunChecks(file, refuse, dir);
    }
    const TMachineBuilder build = [&](TCheckMachine& m) {
        if (file.Config) {
            m.Program.LoadConfiguration(FindCheckedFile(file, dir, *file.Config));
        } else {
            // When neither folder yields a configuration, none is loaded and the program keeps the
            // one it has.
            std::string config = TProgram::FindStartupConfiguration(dir);
            if (config.empty()) config = TProgram::FindStartupConfiguration(file.Folder);
            if (!config.empty()) m.Program.LoadConfiguration(config);
        }
        // The configuration has to be loaded by now, because the machine's parts are constructed
        // from it.
        m.Machine = file.Kind == TMachineKind::Pipelined ? MakePipelinedMachine(m.Program)
                                                         : MakeMicroprogrammedMachine(m.Program);
        TProjectBase& project = m.Machine->Project();
        // Set before Open, which needs the folders to find the files the project names.
        project.SetSearchFolders({dir, file.Folder});
        project.Open(FindCheckedFile(file, dir, file.Project));
        m.Machine->Simulator().SetListener(listener);
    };
    return RunChecks(file, build, dir);
}

std::vector<TFolderResult> RunFolders(const TCheckFile& file, const std::vector<std::string>& dirs, int jobs,
                                      TKernelListener* listener) {
    std::vector<TFolderResult> results(dirs.size());
    // Each thread claims the next index from this shared counter. No index is handed out twice, so
    // the threads write to different elements of results and need no lock.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < dirs.size(); i = next++) {
            // An exception that left a thread's function would terminate the process, so it is
            // turned into a failed entry for each check of that folder.
            try {
                results[i] = RunFolder(file, dirs[i], listener);
            } catch (const std::exception& error) {
                results[i].Dir = dirs[i];
                for (const TCheck& check : file.Checks)
                    results[i].Checks.push_back({check.Name, false, 0, {{"error", "", error.what()}}, {}});
            }
        }
    };
    // A jobs value of zero or less counts as 1, and the work is then done on the calling thread.
    const auto threads = static_cast<std::size_t>(std::max(1, jobs));
    if (threads == 1 || dirs.size() <= 1) {
        work();
        return results;
    }
    std::vector<std::jthread> workers;
    // No more threads than folders are started: 8 jobs for 3 folders make 3.
    for (std::size_t t = 0; t < std::min(threads, dirs.size()); ++t)
        workers.emplace_back(work);
    // The wait must come before the return, as the threads may still be writing to results.
    workers.clear(); // joins
    return results;
}

} // namespace dravik
