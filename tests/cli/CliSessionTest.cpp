// The session subcommand, run as the built executable and driven line by line through pipes, on the
// small machines of CliFixture.h.
#include "cli/CliFixture.h"
#include "cli/CliProcess.h"
#include "cli/CliRunner.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dravik {
namespace {

using test::TTempDir;
using namespace test; // the JSON reader and the small machine of CliFixture.h

// Counts in R1 from 0 for ever and stores every count at 0x200: both machines change registers and
// memory in every pass.
const char* const CountingProgram = "[Code Memory Content]\r\n"
                                    "     | addi r1,r0,0\r\n"
                                    "loop | addi r1,r1,1\r\n"
                                    "     | sw   0x200(r0),r1\r\n"
                                    "     | j    loop\r\n";

// The same program on a pipelined and a microprogrammed machine. Tests that loop over this list
// hold for both kinds, so their expected cycles and messages must not depend on how many cycles
// one instruction takes.
const std::vector<std::string> Projects{"count.ppr", "count.mpr"};

class CliSessionTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so no test sees files another one wrote. The small
    // machine is written first, because it yields the configuration path that Start passes on.
    CliSessionTest() {
        config = WriteSmallMachine(folder);
        folder.Write("count.cod", CountingProgram);
        folder.Write("count.ppr", PipeProject("count.cod", true, 0, 1));
        folder.Write("count.mpr",
                     "[Microprogrammed Architecture Project]\r\nMicrocode=t.mco\r\n"
                     "InstructionMemory=count.cod\r\nDataMemory=t.dat\r\nMemoryAccessTime=2\r\n");
    }

    // A session on the project, started in the test's folder.
    std::unique_ptr<TCliProcess> Start(const std::string& project,
                                       std::vector<std::string> options = {}) const {
        // The extra options come after --config. The error stream goes to stderr.txt in the same
        // folder, where the tests read it once the session has finished.
        std::vector<std::string> arguments{"session", project, "--config", config};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return std::make_unique<TCliProcess>(arguments, folder.Path().string(), folder.File("stderr.txt"));
    }

    // The answer to a line, which must be one JSON object with "cycle" and "messages".
    static TJson Ask(TCliProcess& session, const std::string& line) {
        // The ASSERT_ macros need a function returning void, so a missing answer is recorded with
        // ADD_FAILURE and an empty object goes back. The caller then runs on, and its own checks
        // may fail as well.
        const auto answer = session.Ask(line);
        TJson json;
        if (!answer) {
            ADD_FAILURE() << "no answer to " << line;
            return json;
        }
        EXPECT_TRUE(TJsonReader(*answer + "\n").ReadAll(json)) << line << ": " << *answer;
        EXPECT_EQ(json["cycle"].Kind, TJson::TKind::Number) << line << ": " << *answer;
        EXPECT_EQ(json["messages"].Kind, TJson::TKind::Array) << line << ": " << *answer;
        return json;
    }

    // Every register and every data memory word, as texts.
    static std::vector<std::string> State(TCliProcess& session) {
        // Both commands only look at the machine, so a state can be taken in the middle of a test
        // without moving the cycle. The names of the registers come first in the list, so two
        // states are equal only if names, values and order all agree. The 256 words cover byte
        // addresses 0 to 0x3FC.
        const TJson regs = Ask(session, "regs");
        const TJson mem = Ask(session, "mem 0 256");
        std::vector<std::string> state = regs["registers"].Keys();
        for (const auto* part : {&regs["registers"], &regs["regfile"], &mem["memory"]}) {
            const std::vector<std::string> texts = part->Strings();
            state.insert(state.end(), texts.begin(), texts.end());
        }
        // Keeps two nearly empty answers from comparing as equal states. The memory gives 256
        // texts and the register file 8, which makes 264, and the names and values of the other
        // registers must take the list beyond that.
        EXPECT_GT(state.size(), 256u + 8u);
        return state;
    }

    TTempDir folder;
    // Path of the small machine's configuration, also expected word for word in the message of the
    // last test.
    std::string config;
};

// The state at 100 comes from a second session that never went further, so a rewind that restores
// only part of the machine can't agree with it by chance.
TEST_F(CliSessionTest, RewindingGivesExactlyTheStateOfTheEarlierCycle) {
    for (const std::string& project : Projects) {
        const auto fresh = Start(project);
        EXPECT_EQ(Ask(*fresh, "clock 100")["cycle"].Number, 100) << project;
        const std::vector<std::string> at100 = State(*fresh);

        const auto session = Start(project);
        const TJson clocked = Ask(*session, "clock 300");
        // Keys are compared in order. An answer to clock carries a status, while those to break
        // and set end after the messages.
        EXPECT_EQ(clocked.Keys(), (std::vector<std::string>{"cycle", "messages", "status"}));
        EXPECT_EQ(clocked["cycle"].Number, 300) << project;
        const std::vector<std::string> at300 = State(*session);
        EXPECT_NE(at300, at100) << project; // the program still counts
        // rewind counts cycles backwards from the current one: 300 - 200 = 100. That lies well
        // within the history of 1023 cycles.
        const TJson rewound = Ask(*session, "rewind 200");
        EXPECT_EQ(rewound["cycle"].Number, 100) << project;
        EXPECT_EQ(rewound["status"].Number, 0) << project;
        EXPECT_EQ(State(*session), at100) << project;
        // Forward again to the same state at 300.
        EXPECT_EQ(Ask(*session, "clock 200")["cycle"].Number, 300) << project;
        EXPECT_EQ(State(*session), at300) << project;
        // Finish comes before the read, because the error stream is complete only when the process
        // has ended.
        EXPECT_EQ(session->Finish(), 0) << project;
        EXPECT_EQ(TTempDir::Read(folder.File("stderr.txt")), "") << project;
    }
}

// time takes an absolute cycle, where clock and rewind take a distance. One command therefore has
// to go both ways: from 0 up to 50, back to 20, and up to 50 again.
TEST_F(CliSessionTest, TimeRunsForwardAndRewinds) {
    for (const std::string& project : Projects) {
        // The reference only runs forward and is sampled on the way, at 20 and at 20 + 30 = 50.
        const auto reference = Start(project);
        Ask(*reference, "clock 20");
        const std::vector<std::string> at20 = State(*reference);
        Ask(*reference, "clock 30");
        const std::vector<std::string> at50 = State(*reference);

        const auto session = Start(project);
        EXPECT_EQ(Ask(*session, "time 50")["cycle"].Number, 50) << project;
        EXPECT_EQ(State(*session), at50) << project;
        const TJson back = Ask(*session, "time 20");
        EXPECT_EQ(back["cycle"].Number, 20) << project;
        // An answer without an error has no such key, and looking up a missing key gives a value
        // of kind Null.
        EXPECT_EQ(back["error"].Kind, TJson::TKind::Null) << project;
        EXPECT_EQ(State(*session), at20) << project;
        EXPECT_EQ(Ask(*session, "time 20")["cycle"].Number, 20) << project; // the same time: nothing
        // Numbers may be hexadecimal: 0x32 is 50, so this runs 30 cycles forward from 20.
        EXPECT_EQ(Ask(*session, "time 0x32")["cycle"].Number, 50) << project;
        EXPECT_EQ(State(*session), at50) << project;
    }
}

TEST_F(CliSessionTest, ABreakpointStopsAClockEarlyAndSaysSo) {
    for (const std::string& project : Projects) {
        const auto session = Start(project);
        EXPECT_EQ(Ask(*session, "break R1=7").Keys(), (std::vector<std::string>{"cycle", "messages"}));
        const TJson stopped = Ask(*session, "clock 1000");
        EXPECT_LT(stopped["cycle"].Number, 1000) << project;
        // R1 gets 7 in the 20th instruction: the first addi, six passes of three instructions,
        // then the seventh count. A stop at cycle 7 or earlier would mean that the condition was
        // met too soon.
        EXPECT_GT(stopped["cycle"].Number, 7) << project;
        // Status 32 marks the stop at a breakpoint here; a clock that runs its full length answers
        // 0, as the one below does.
        EXPECT_EQ(stopped["status"].Number, 32) << project;
        EXPECT_EQ(stopped["messages"].Strings(), std::vector<std::string>{"Breakpoint condition met"})
            << project;
        // The register file is listed by number, so item 1 is R1. It must still hold 7: the clock
        // has to stop before the next pass counts on to 8.
        EXPECT_EQ(Ask(*session, "regs")["regfile"].Items.at(1).Text, "00000007") << project;
        // The next command shows no message again; the condition holds no more after the next count.
        const TJson regs = Ask(*session, "regs");
        EXPECT_TRUE(regs["messages"].Items.empty()) << project;
        Ask(*session, "break clear");
        // The full 1000 cycles must be added to the cycle of the stop, which shows that the
        // cleared condition no longer ends a clock and that the stop lost no cycles.
        const double from = stopped["cycle"].Number;
        const TJson free = Ask(*session, "clock 1000");
        EXPECT_EQ(free["cycle"].Number, from + 1000) << project;
        EXPECT_EQ(free["status"].Number, 0) << project;
        EXPECT_TRUE(free["messages"].Items.empty()) << project;
    }
    // A register of the machine's list, and the --break option of run.
    const auto session = Start("count.ppr", {"--break", "r1=3"});
    const TJson stopped = Ask(*session, "clock 1000");
    EXPECT_EQ(stopped["status"].Number, 32);
    EXPECT_EQ(Ask(*session, "regs")["regfile"].Items.at(1).Text, "00000003");
    // Without this the condition on r1 would stay set, and the message below could not be put down
    // to ir3 alone.
    Ask(*session, "break clear");
    Ask(*session, "break ir3=0x12400001"); // addi r1,r1,1 leaving the pipeline
    EXPECT_EQ(Ask(*session, "clock 1000")["messages"].Strings(),
              std::vector<std::string>{"Breakpoint condition met"});
}

TEST_F(CliSessionTest, RewindingPastTheHistoryIsRefusedWithTheKernelsMessage) {
    for (const std::string& project : Projects) {
        const auto session = Start(project);
        // At cycle 0 there is nothing to go back to, so even a rewind without a number is refused,
        // and the cycle stays.
        const TJson nothing = Ask(*session, "rewind");
        EXPECT_EQ(nothing["error"].Text, "Rewind is not possible now") << project;
        EXPECT_EQ(nothing["cycle"].Number, 0) << project;
        // More cycles than the history holds, so the oldest ones drop out: 1100 - 1023 leaves 77
        // as the earliest cycle within reach.
        Ask(*session, "clock 1100");
        // The history holds the last 1023 cycles: more stop at the oldest one without an error.
        const TJson oldest = Ask(*session, "rewind 5000");
        EXPECT_EQ(oldest["cycle"].Number, 1100 - 1023) << project;
        EXPECT_EQ(oldest["error"].Kind, TJson::TKind::Null) << project;
        EXPECT_EQ(Ask(*session, "stats")["stats"]["oldest_cycle"].Number, 77) << project;
        // A rewind that can move at least one cycle stops at the oldest without complaint; one
        // that starts there can't move at all and is refused. time 10 below fails for the same
        // reason, its target being older than 77.
        const TJson refused = Ask(*session, "rewind");
        EXPECT_EQ(refused["error"].Text, "Rewind is not possible now") << project;
        EXPECT_EQ(refused["cycle"].Number, 77) << project;
        EXPECT_EQ(Ask(*session, "time 10")["error"].Text, "Rewind is not possible now") << project;
        // With rewind off nothing can be rewound; the session goes on.
        Ask(*session, "set rewind off");
        // Clocking still works without a history: 77 + 3 = 80. Once rewind is on again, three more
        // cycles lead to 83, and rewind 2 goes back to 81, over cycles recorded since then.
        Ask(*session, "clock 3");
        EXPECT_EQ(Ask(*session, "rewind")["error"].Text, "Rewind is not possible now") << project;
        Ask(*session, "set rewind on");
        Ask(*session, "clock 3");
        EXPECT_EQ(Ask(*session, "rewind 2")["cycle"].Number, 81) << project;
        EXPECT_EQ(session->Finish(), 0) << project;
    }
}

TEST_F(CliSessionTest, MalformedLinesAreAnsweredWithAnErrorAndTheSessionGoesOn) {
    const auto session = Start("count.mpr");
    // A cycle other than 0 makes any side effect visible: a bad line that clocked, rewound or
    // reset the machine would change the 5 expected in each answer.
    Ask(*session, "clock 5");
    // Many entries sit just past a limit. clock takes at most 100000000, and 2147483648 is one
    // more than a signed 32-bit number holds. The memory has 256 words, so 1024 is the first
    // address behind it, and 0x3FC with a count of 2 would need a word at 0x400. The entry with a
    // zero byte gives its length of 8, since a string built from the bare literal would end at
    // that zero and send only clock.
    const std::vector<std::string> lines{
        "jump 5",
        "clock 0",
        "clock 100000001",
        "clock five",
        "clock 1 2",
        "rewind -1",
        "time",
        "time -1",
        "time 2147483648",
        "reset now",
        "break",
        "break R1",
        "break =5",
        "break NOSUCH=1",
        "break R8=1",   // eight registers: R0 to R7
        "break COND=1", // a register of the pipeline
        "set",
        "set rewind",
        "set rewind maybe",
        "set speed 5",
        "set access-time 0",
        "set access-time 10",
        "set forwarding on", // the microprogrammed machine has no pipeline
        "set delay-slots 1",
        "regs all",
        "mem",
        "mem 0x201",
        "mem 1024",
        "mem 0 257",
        "mem 0x3FC 2",
        "mem x",
        "stats now",
        "quit now",
        std::string("clock\0 5", 8),
        "\x01\x02\xff\xfe",
        "\xc3\xa9t\xc3\xa9",
        std::string(100000, 'x'),
    };
    for (const std::string& line : lines) {
        const TJson answer = Ask(*session, line);
        // Keeps a failure message readable for the line of 100000 characters.
        const std::string shown = line.substr(0, 40);
        // An error answer has no status, even when the refused command was clock.
        EXPECT_EQ(answer.Keys(), (std::vector<std::string>{"cycle", "messages", "error"})) << shown;
        EXPECT_EQ(answer["cycle"].Number, 5) << shown;
        EXPECT_FALSE(answer["error"].Text.empty()) << shown;
    }
    // Blank lines and comments get no answer: the next answer is the next command's.
    session->Write("\n   \n# a comment\n\t# another\r\n\r\n");
    EXPECT_EQ(Ask(*session, "clock 2 # with a comment")["cycle"].Number, 7);
    EXPECT_EQ(Ask(*session, "  CLOCK\t1\r")["cycle"].Number, 8); // any letter case, tabs, CR LF
    // The end of the input ends the session.
    std::string rest;
    // Finish hands over the output nobody has read yet. It must be empty, or some line was
    // answered twice.
    EXPECT_EQ(session->Finish(&rest), 0);
    EXPECT_EQ(rest, "");
}

// The texts are compared in full, as users see them: they name the command, the accepted range and
// the operand as it was typed.
TEST_F(CliSessionTest, ErrorsSayWhatIsWrong) {
    const auto pipe = Start("count.ppr");
    struct TCase {
        const char* Line;
        const char* Error;
    } const cases[] = {
        {"jump 5", "unknown command 'jump'; the commands are clock, rewind, time, reset, break, set, regs, "
                   "mem, stats and quit"},
        {"clock 0", "clock needs a number from 1 to 100000000, not '0'"},
        {"time", "time needs 1 operand"},
        {"regs all", "regs takes no operands"},
        {"break NOSUCH=1", "break: no register NOSUCH in this machine"},
        {"set delay-slots 3", "set delay-slots needs 0, 1 or 2, not '3'"},
        {"mem 0x202", "mem needs a word address, a multiple of 4, not '0x202'"},
        {"mem 0 300", "mem COUNT needs a number from 1 to 256, not '300'"},
        {"a\tb\x01", "the line holds the control character 0x01"},
    };
    // In the last case only 0x01 is reported although a tab stands before it, because tabs count
    // as blanks between words.
    for (const TCase& c : cases)
        EXPECT_EQ(Ask(*pipe, c.Line)["error"].Text, c.Error) << c.Line;
    // The same setting is accepted for the pipelined machine in SettingsAndQuit, so the refusal
    // depends on the kind of machine and not on the syntax.
    const auto micro = Start("count.mpr");
    EXPECT_EQ(Ask(*micro, "set forwarding off")["error"].Text,
              "set forwarding: the microprogrammed machine has no pipeline");
}

TEST_F(CliSessionTest, SettingsAndQuit) {
    const auto session = Start("count.ppr");
    Ask(*session, "clock 40");
    // These settings take effect without a reset: the cycle stays at 40 and the answer has neither
    // a status nor an error.
    for (const char* line : {"set forwarding off", "set delay-slots 2", "set rewind off", "set rewind on"}) {
        const TJson answer = Ask(*session, line);
        EXPECT_EQ(answer.Keys(), (std::vector<std::string>{"cycle", "messages"})) << line;
        EXPECT_EQ(answer["cycle"].Number, 40) << line;
    }
    // A new access time resets the machine, as the window's dialog does.
    EXPECT_EQ(Ask(*session, "set access-time 4")["cycle"].Number, 0);
    // Moves the machine off cycle 0 again, or the reset below would have nothing to show.
    Ask(*session, "clock 7");
    EXPECT_EQ(Ask(*session, "reset")["cycle"].Number, 0);
    // Without a count, mem gives one word. The program stores only at 0x200, so 0x204 still has
    // its loaded value after the resets.
    const TJson mem = Ask(*session, "mem 0x204");
    EXPECT_EQ(mem.Keys(), (std::vector<std::string>{"cycle", "messages", "memory"}));
    EXPECT_EQ(mem["memory"].Strings(), std::vector<std::string>{"0000ABCD"}); // from the data file
    // quit is answered, and nothing after it is read.
    EXPECT_EQ(Ask(*session, "quit").Keys(), (std::vector<std::string>{"cycle", "messages"}));
    // Both lines would be answered in a running session, so the empty rest shows that quit ended
    // it.
    session->Write("clock\nregs\n");
    std::string rest;
    EXPECT_EQ(session->Finish(&rest), 0);
    EXPECT_EQ(rest, "");
}

TEST_F(CliSessionTest, StatsCountAsRunCounts) {
    const auto session = Start("count.ppr");
    Ask(*session, "clock 40");
    const TJson stats = Ask(*session, "stats");
    EXPECT_EQ(stats["stats"].Keys(),
              (std::vector<std::string>{"retired", "cpi", "highest_cycle", "oldest_cycle"}));
    // The same project clocked by run.
    const test::TCliRun run = test::RunCli(
        {"run", "count.ppr", "--config", config, "--cycles", "40", "--json"}, folder.Path().string());
    TJson json;
    ASSERT_TRUE(TJsonReader(run.Out).ReadAll(json)) << run.Out;
    EXPECT_EQ(stats["stats"]["retired"].Number, json["stats"]["retired"].Number);
    EXPECT_EQ(stats["stats"]["cpi"].Number, json["stats"]["cpi"].Number);
    EXPECT_EQ(stats["stats"]["highest_cycle"].Number, 40);
    // A cycle reached by rewinding has a known count only when a command ended there.
    Ask(*session, "clock 10");
    Ask(*session, "rewind 10");
    EXPECT_EQ(Ask(*session, "stats")["stats"]["retired"].Number, json["stats"]["retired"].Number);
    Ask(*session, "rewind 5");
    const TJson unknown = Ask(*session, "stats");
    EXPECT_EQ(unknown["stats"]["retired"].Kind, TJson::TKind::Null);
    EXPECT_EQ(unknown["stats"]["cpi"].Kind, TJson::TKind::Null);
    // The highest cycle is the furthest one reached, and rewinding to 35 doesn't lower it.
    EXPECT_EQ(unknown["stats"]["highest_cycle"].Number, 50);
    // The microprogrammed machine has no retired count.
    const auto micro = Start("count.mpr");
    // Without a retired count there is no cpi either. Both keys are left out here, not set to null
    // as after a rewind to an unknown count.
    EXPECT_EQ(Ask(*micro, "stats")["stats"].Keys(),
              (std::vector<std::string>{"highest_cycle", "oldest_cycle"}));
}

TEST_F(CliSessionTest, OpeningErrorsExitWithTwoBeforeAnyAnswer) {
    // Each list starts with the project. Apart from the missing file they hold options that the
    // session or the chosen machine doesn't take, such as --cycles, which belongs to run.
    for (const std::vector<std::string>& options :
         std::vector<std::vector<std::string>>{{"missing.ppr"},
                                               {"count.ppr", "--cycles", "5"},
                                               {"count.ppr", "--json"},
                                               {"count.ppr", "--diagram", "a.csv"},
                                               {"count.mpr", "--break", "COND=1"},
                                               {"count.mpr", "--forwarding", "off"}}) {
        // Here --config stands before the project, while Start puts it behind, so both orders are
        // in use.
        std::vector<std::string> arguments{"session", "--config", config};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const test::TCliRun run = test::RunCli(arguments, folder.Path().string(), folder.File("err.txt"));
        EXPECT_EQ(run.Status, 2) << options.back();
        EXPECT_EQ(run.Out, "") << options.back();
        // When the first line end is also the last character, the error is a single line.
        EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << run.Err;
    }
    // Messages shown while the project opens go to the error stream, not into an answer.
    folder.Write("corrupt.ppr", "[Pipelined Architecture Project]\r\nPipelineFunctionality=t.pfu\r\n");
    const auto session = Start("corrupt.ppr");
    EXPECT_TRUE(Ask(*session, "regs")["messages"].Items.empty());
    EXPECT_EQ(session->Finish(), 0);
    EXPECT_EQ(
        TTempDir::Read(folder.File("stderr.txt")),
        "dravik-cli session: File Format Corrupt; memory modules and pipeline functionality not loaded\n");
}

TEST_F(CliSessionTest, WithoutConfigTheConfigurationFoundIsNamed) {
    // The project's folder holds its only configuration, t.dcf; the session starts elsewhere.
    const test::TTempDir elsewhere;
    // Start always passes --config, so the process is built directly. The project is given by its
    // full path, because the working folder holds neither the project nor a configuration.
    TCliProcess session({"session", folder.File("count.ppr")}, elsewhere.Path().string(),
                        folder.File("stderr.txt"));
    // Eight registers show that the small machine's configuration was loaded, not just named.
    EXPECT_EQ(Ask(session, "regs")["regfile"].Items.size(), 8u);
    EXPECT_EQ(session.Finish(), 0);
    EXPECT_EQ(TTempDir::Read(folder.File("stderr.txt")),
              "dravik-cli session: configuration " + config + "\n");
}

} // namespace
} // namespace dravik
