// The session subcommand: a project opened as run opens it, then driven step by step by commands read
// from standard input, one a line. Every line that is not blank or a comment gets exactly one answer:
// one JSON object on one line, flushed at once, so a grader can drive the machine through a pipe.
//
//   clock [N]               the Clock command, one cycle or N (1 to 100000000)
//   rewind [N]              the Rewind command, one cycle or N
//   time T                  the Time field: run forward or rewind to cycle T (0 to 2147483647)
//   reset                   the Reset button
//   break NAME=VALUE        a breakpoint in the next free slot of its kind (as --break)
//   break clear             every breakpoint off
//   set forwarding on|off   the pipeline's settings, as the Options menu sets them
//   set delay-slots 0|1|2
//   set access-time N       the access time dialog answered with N (1 to 9): the machine is reset
//   set rewind on|off       Enable Rewind
//   regs                    adds "registers" and "regfile", as run --json has them
//   mem ADDR [COUNT]        adds "memory": COUNT data memory words (default 1) from byte address ADDR
//   stats                   adds "stats"
//   quit                    answers, then ends the session
//
// Every answer holds "cycle" (the cycle counter after the command) and "messages" (the texts of the
// message boxes the window would have shown during the command). clock, rewind and time add "status",
// the kernel's status flags. A command that fails adds "error": a kernel error such as "Rewind is not
// possible now", or the reason a line is not a command; the session goes on either way. A "#" starts
// a comment that runs to the end of the line. The end of the input ends the session with status 0.
#include "cli/CliRun.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliJson.h"
#include "cli/CliMachine.h"
#include "common/Conversions.h"
#include "engine/TrackBuffer.h"
#include "machine/ArchSimulator.h"
#include "machine/ProjectBase.h"

namespace dravik::cli {

namespace {

// Longer lines are not read as commands: the rest of the line is skipped and answered with an error.
constexpr std::size_t MaxLineLength = 4096;
// The longest part of a bad word quoted back in an error.
constexpr std::size_t MaxQuoted = 40;
constexpr std::int32_t MaxTime = std::numeric_limits<std::int32_t>::max(); // the Time field's range

// A word of the input as it is quoted in an error: shortened. Bytes from 0x80 up are escaped by the
// JSON writer.
std::string Quoted(const std::string& word) {
    return "'" + (word.size() > MaxQuoted ? word.substr(0, MaxQuoted) + "..." : word) + "'";
}

// One line of the input: false at the end of the input. A line longer than MaxLineLength comes back
// cut there with tooLong set, and the rest of it is skipped. A NUL byte is kept as any other byte.
bool ReadLine(std::streambuf& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    bool any = false;
    for (;;) {
        const auto c = in.sbumpc();
        if (c == std::char_traits<char>::eof()) return any;
        any = true;
        if (c == '\n') return true;
        if (line.size() < MaxLineLength)
            line += static_cast<char>(c);
        else
            tooLong = true;
    }
}

// The words of a line, up to a "#"; spaces, tabs, CR, VT and FF separate them.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (const char ch : line) {
        if (ch == '#') break;
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += ch;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// The first control character of the words (NUL, 0x01 to 0x1F, 0x7F), or -1: none is part of a
// command, and none reaches the text of an error.
int ControlCharacter(const std::vector<std::string>& words) {
    for (const std::string& word : words)
        for (const char ch : word)
            if (const auto c = static_cast<unsigned char>(ch); c < 0x20 || c == 0x7F) return c;
    return -1;
}

// The instructions retired up to each cycle that a command ended at, as far as they are known: the
// simulator counts every clocked cycle and rewinding does not take the count back, so a cycle reached
// by rewinding has a known count only when a command ended there before.
class TRetiredBook {
public:
    void Reset() {
        known_.clear();
        known_[0] = 0;
    }
    // Clocked forward from cycle from to cycle to, with retired instructions on the way.
    void Forward(std::int32_t from, std::int32_t to, std::int64_t retired) {
        const std::optional<std::int64_t> base = At(from);
        known_.erase(known_.upper_bound(from), known_.end()); // a new future
        if (base) known_[to] = *base + retired;
    }
    // Cycles before the oldest one that can be reached again are forgotten.
    void Forget(std::int32_t oldest) { known_.erase(known_.begin(), known_.lower_bound(oldest)); }
    std::optional<std::int64_t> At(std::int32_t cycle) const {
        const auto at = known_.find(cycle);
        return at == known_.end() ? std::nullopt : std::optional<std::int64_t>(at->second);
    }

private:
    std::map<std::int32_t, std::int64_t> known_{{0, 0}};
};

class TSession {
public:
    explicit TSession(TOpenedProject& opened)
        : opened_(opened), machine_(*opened.Machine), sim_(machine_.Simulator()),
          project_(machine_.Project()) {}

    // Reads and answers every command up to quit or the end of the input.
    void Run(std::istream& in, std::ostream& out) {
        std::string line;
        bool tooLong = false;
        while (ReadLine(*in.rdbuf(), line, tooLong)) {
            if (tooLong) {
                Answer(out, TJsonValue::object(),
                       "line longer than " + std::to_string(MaxLineLength) + " characters");
                continue;
            }
            const std::vector<std::string> words = Words(line);
            if (words.empty()) continue;
            if (const int c = ControlCharacter(words); c >= 0) {
                Answer(out, TJsonValue::object(),
                       "the line holds the control character 0x" + HexText(static_cast<std::uint32_t>(c), 2));
                continue;
            }
            if (Execute(words, out)) return;
        }
    }

private:
    using TWords = std::vector<std::string>;

    // One command and its answer; true for quit.
    bool Execute(const TWords& words, std::ostream& out) {
        opened_.UI.Messages.clear();
        members_ = TJsonValue::object();
        const std::string command = Lower(words[0]);
        std::string error;
        try {
            if (command == "quit") {
                Operands(words, 0, 0);
                Answer(out, TJsonValue::object(), "");
                return true;
            }
            Dispatch(command, words);
        } catch (const std::exception& e) {
            error = e.what();
        }
        Answer(out, members_, error);
        return false;
    }

    void Dispatch(const std::string& command, const TWords& words) {
        if (command == "clock") {
            Operands(words, 0, 1);
            const std::int32_t count = Count(words, "clock");
            Moving([&] { machine_.Clock(count); });
        } else if (command == "rewind") {
            Operands(words, 0, 1);
            const std::int32_t count = Count(words, "rewind");
            Moving([&] {
                sim_.Settings().MultipleCycles = true;
                sim_.SetCycleCount(count);
                sim_.RewindCommand();
            });
        } else if (command == "time") {
            Operands(words, 1, 1);
            const auto time = static_cast<std::int32_t>(NumberInRange("time", words[1], 0, MaxTime));
            Moving([&] { sim_.SetTime(time); });
        } else if (command == "reset") {
            Operands(words, 0, 0);
            project_.Reset();
            retired_.Reset();
        } else if (command == "break") {
            Operands(words, 1, 1);
            if (Lower(words[1]) == "clear")
                ClearBreakpoints(sim_);
            else
                AddBreakpoint(sim_, ParseBreakRequest("break", words[1]), "break");
        } else if (command == "set") {
            Operands(words, 2, 2);
            Set(Lower(words[1]), words[2]);
        } else if (command == "regs") {
            Operands(words, 0, 0);
            AddRegisters(members_, ReadRegisters(sim_));
        } else if (command == "mem") {
            Operands(words, 1, 2);
            Memory(words);
        } else if (command == "stats") {
            Operands(words, 0, 0);
            Stats();
        } else {
            throw EUsageError("unknown command " + Quoted(words[0]) +
                              "; the commands are clock, rewind, time, reset, break, set, regs, mem, "
                              "stats and quit");
        }
    }

    // The number of operands after the command word lies from least to most.
    static void Operands(const TWords& words, std::size_t least, std::size_t most) {
        const std::size_t given = words.size() - 1;
        if (given >= least && given <= most) return;
        const auto operands = [](std::size_t n) {
            return std::to_string(n) + (n == 1 ? " operand" : " operands");
        };
        const std::string name = Lower(words[0]);
        if (given < least) throw EUsageError(name + " needs " + operands(least));
        throw EUsageError(name + " takes " + (most == 0 ? "no operands" : "at most " + operands(most)));
    }

    // The cycle count of clock and rewind: 1 when not given.
    static std::int32_t Count(const TWords& words, const std::string& what) {
        if (words.size() < 2) return 1;
        return static_cast<std::int32_t>(
            NumberInRange(what, words[1], TClockSettings::MinCycleCount, TClockSettings::MaxCycleCount));
    }

    // A command that moves the time: the status flags are reported and the retired count follows,
    // also when the command fails part way (the cycle and the state reached stand).
    void Moving(const std::function<void()>& command) {
        const std::int32_t from = sim_.Cycle();
        const std::optional<std::int64_t> before = machine_.RetiredCount();
        try {
            command();
        } catch (...) {
            Moved(from, before);
            throw;
        }
        Moved(from, before);
    }

    void Moved(std::int32_t from, std::optional<std::int64_t> before) {
        members_["status"] = sim_.Context().Status;
        const std::optional<std::int64_t> after = machine_.RetiredCount();
        if (before && after && sim_.Cycle() > from) retired_.Forward(from, sim_.Cycle(), *after - *before);
        retired_.Forget(sim_.History().OldestCycle());
    }

    void Set(const std::string& setting, const std::string& value) {
        const bool pipelineOnly = setting == "forwarding" || setting == "delay-slots";
        if (pipelineOnly && !machine_.HasPipeline())
            throw EUsageError("set " + setting + ": the microprogrammed machine has no pipeline");
        if (setting == "forwarding") {
            machine_.SetForwarding(OnOff("set forwarding", Lower(value)));
        } else if (setting == "delay-slots") {
            machine_.SetDelaySlots(DelaySlots("set delay-slots", value));
        } else if (setting == "access-time") {
            const auto cycles = NumberInRange("set access-time", value, 1, 9);
            // The access time dialog answered with the value: it is set and the machine is reset.
            opened_.UI.InputAnswers.push_back(std::to_string(cycles));
            project_.AskMemoryAccessTime();
            retired_.Reset();
        } else if (setting == "rewind") {
            if (OnOff("set rewind", Lower(value)) != sim_.RecordingChecked()) sim_.ToggleRecording();
        } else {
            throw EUsageError("unknown setting " + Quoted(setting) +
                              "; the settings are forwarding, delay-slots, access-time and rewind");
        }
    }

    void Memory(const TWords& words) {
        const std::uint32_t size = DataWordCount(sim_);
        const auto address = NumberInRange("mem", words[1], 0, std::int64_t{size} * 4 - 1);
        if (address % 4 != 0)
            throw EUsageError("mem needs a word address, a multiple of 4, not " + Quoted(words[1]));
        const auto first = static_cast<std::uint32_t>(address / 4);
        const auto count =
            words.size() < 3
                ? 1u
                : static_cast<std::uint32_t>(NumberInRange("mem COUNT", words[2], 1, size - first));
        members_["memory"] = JsonWords(ReadDataWords(sim_, first, count));
    }

    void Stats() {
        const std::int32_t cycle = sim_.Cycle();
        TJsonValue stats = TJsonValue::object();
        if (machine_.HasPipeline()) {
            const std::optional<std::int64_t> retired = retired_.At(cycle);
            std::optional<double> cpi;
            if (retired && *retired > 0) cpi = static_cast<double>(cycle) / static_cast<double>(*retired);
            stats["retired"] = retired ? TJsonValue(*retired) : TJsonValue(nullptr);
            stats["cpi"] = JsonNumber(cpi);
        }
        stats["highest_cycle"] = sim_.HighestCycle();
        stats["oldest_cycle"] =
            sim_.RecordingChecked() ? TJsonValue(sim_.History().OldestCycle()) : TJsonValue(nullptr);
        members_["stats"] = std::move(stats);
    }

    void Answer(std::ostream& out, const TJsonValue& members, const std::string& error) {
        TJsonValue answer = {{"cycle", sim_.Cycle()}, {"messages", JsonStrings(opened_.UI.MessageTexts())}};
        for (const auto& [name, value] : members.items())
            answer[name] = value;
        if (!error.empty()) answer["error"] = JsonText(error);
        out << DumpJson(answer) << '\n';
        out.flush();
    }

    TOpenedProject& opened_;
    TRunMachine& machine_;
    TArchSimulator& sim_;
    TProjectBase& project_;
    TRetiredBook retired_;
    TJsonValue members_ = TJsonValue::object(); // what the command adds to its answer
};

} // namespace

int SessionCommand(const TArguments& arguments, std::ostream& out, std::ostream& err) {
    const TRunOptions options = ReadOptions(arguments, TOptionSet::Session);
    TOpenedProject opened(options);
    if (opened.ConfigLookedUp)
        err << "dravik-cli session: configuration "
            << (opened.ConfigFile.empty() ? "none, the defaults" : opened.ConfigFile) << '\n';
    // What opening the project showed goes to the error stream: the answers are the commands' own.
    for (std::string text : opened.UI.MessageTexts()) {
        for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
            text.replace(at, 2, " ");
        err << "dravik-cli session: " << text << '\n';
    }
    err.flush();
    TSession session(opened);
    session.Run(std::cin, out);
    return ExitOk;
}

} // namespace dravik::cli
