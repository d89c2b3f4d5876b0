// The run subcommand, run as the built executable on small machines and programs written here.
#include "cli/CliFixture.h"
#include "cli/CliRunner.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace dravik {
namespace {

using test::TTempDir;
using namespace test; // the JSON reader and the small machine of CliFixture.h

using TRun = test::TCliRun;

// GoogleTest builds a new fixture object for each test, so each one starts from its own fresh
// folder and may add, rename or replace files in it without touching another test.
class CliRunTest : public ::testing::Test {
protected:
    CliRunTest() {
        // Gives the full name of t.dcf, so config also holds when a run starts in another folder.
        // The folder member is declared before it and therefore already exists at this point.
        config = WriteSmallMachine(folder);
        pipe = folder.File("p.ppr");
        micro = folder.File("m.mpr");
    }

    // The runner started in the given folder (the test's folder by default).
    TRun Run(const std::vector<std::string>& arguments, const std::string& in = "") const {
        // Every run of a test writes its error output to the same file name, so the text to
        // examine is the one in the returned result, not the file.
        return test::RunCli(arguments, in.empty() ? folder.Path().string() : in, folder.File("stderr.txt"));
    }

    // A run with --json that must succeed and print one JSON object.
    TJson Json(const std::string& project, std::vector<std::string> options = {}) const {
        // Always names the configuration, so the search for one plays no part here and the JSON
        // has no "config" key.
        std::vector<std::string> arguments{"run", project, "--config", config, "--json"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const TRun run = Run(arguments);
        TJson json;
        // EXPECT and not ASSERT, because the fatal form can only be used in a function that
        // returns void. After a failure the caller goes on with a value that may be empty.
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        EXPECT_TRUE(TJsonReader(run.Out).ReadAll(json)) << run.Out;
        return json;
    }

    // An absent key has an empty text, for which stoul throws; the test then fails instead of
    // comparing with a made-up zero.
    static std::uint32_t Hex(const TJson& value) {
        return static_cast<std::uint32_t>(std::stoul(value.Text, nullptr, 16));
    }
    static std::uint32_t Reg(const TJson& json, int r) {
        // at() throws when there are fewer registers, so a short register file fails the test and
        // is not read past its end.
        return Hex(json["regfile"].Items.at(static_cast<std::size_t>(r)));
    }

    TTempDir folder;
    std::string config, pipe, micro;
};

// Each row is the end of a command line that has to be refused before anything runs. Values just
// outside a range stand for it: 0 and 100000001 cycles, 3 delay slots, access time 0, register R8
// of R0 to R7. The last two rows give six breakpoints of one kind, one more than the five that
// ABreakpointStopsTheRun shows to be accepted.
TEST_F(CliRunTest, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases{
        {},
        {"p.ppr", "m.mpr"},
        {"p.txt"},
        {"p.ppr", "--bogus", "1"},
        {"p.ppr", "--cycles"},
        {"p.ppr", "--cycles", "0"},
        {"p.ppr", "--cycles", "100000001"},
        {"p.ppr", "--cycles", "ten"},
        {"p.ppr", "--forwarding", "yes"},
        {"p.ppr", "--delay-slots", "3"},
        {"p.ppr", "--access-time", "0"},
        {"p.ppr", "--rewind", "no"},
        {"p.ppr", "--break", "PC"},
        {"p.ppr", "--break", "=4"},
        {"p.ppr", "--break", "NOSUCH=4"},
        {"m.mpr", "--break", "COND=1"},  // a register of the other machine
        {"m.mpr", "--diagram", "a.csv"}, // no pipeline: no diagrams, forwarding or delay slots
        {"m.mpr", "--forwarding", "on"},
        {"m.mpr", "--delay-slots", "0"},
        {"p.ppr", "--diagram"},
        {"p.ppr", "--break", "R8=1"}, // eight registers: R0 to R7
        {"p.ppr", "--break", "PC=1", "--break", "A=1", "--break", "B=1", "--break", "IR=1", "--break",
         "MAR=1", "--break", "LMDR=1"},
        {"m.mpr", "--break", "R1=1", "--break", "R2=1", "--break", "R3=1", "--break", "R4=1", "--break",
         "R5=1", "--break", "r6=1"},
    };
    for (const auto& tail : cases) {
        // The configuration comes first and is valid, so the fault can only lie in the tail; with
        // the empty tail it is the missing project.
        std::vector<std::string> arguments{"run", "--config", config};
        arguments.insert(arguments.end(), tail.begin(), tail.end());
        const TRun run = Run(arguments);
        // back() may not be called on an empty vector, which the first case is.
        const std::string shown = tail.empty() ? "(none)" : tail.back();
        EXPECT_EQ(run.Status, 2) << shown;
        EXPECT_EQ(run.Out, "") << shown;
        // Has to come before the next line: for an empty text find gives npos, and size() - 1
        // wraps round to the same number, so the comparison would hold with no message at all.
        ASSERT_FALSE(run.Err.empty()) << shown;
        EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << shown; // one line
    }
}

// Three ways for a file to be absent: the project or the configuration named on the command line,
// a file named inside a project that does open, and the folder of an output file. Each gives
// status 2 and no output.
TEST_F(CliRunTest, FilesThatCannotBeOpenedExitWithTwo) {
    // The projects themselves are well formed; only the code or microcode file they name is
    // absent.
    folder.Write("nocode.ppr", PipeProject("missing.cod", true, 0, 1));
    folder.Write("nocode.mpr", MicroProject("missing.mco", 1));
    const std::vector<std::vector<std::string>> cases{
        {"missing.ppr", "--config", config},
        {"missing.mpr", "--config", config},
        {"nocode.ppr", "--config", config},
        {"nocode.mpr", "--config", config},
        {"p.ppr", "--config", folder.File("missing.dcf")},
        {"p.ppr", "--config", config, "--trace", folder.File("no/such/folder.tra")},
    };
    for (const auto& tail : cases) {
        std::vector<std::string> arguments{"run"};
        arguments.insert(arguments.end(), tail.begin(), tail.end());
        const TRun run = Run(arguments);
        EXPECT_EQ(run.Status, 2) << tail.front();
        EXPECT_EQ(run.Out, "") << tail.front();
        EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << tail.front() << run.Err;
    }
}

TEST_F(CliRunTest, JsonOfThePipelinedMachine) {
    // Forty cycles are enough to finish the five instructions before halt and leave the machine in
    // its self-loop.
    const TJson json = Json("p.ppr", {"--cycles", "40"});
    // The whole list is compared, so a new, missing or moved key fails. There is no "memory" key
    // without --memory and no "config" key with --config.
    EXPECT_EQ(json.Keys(), (std::vector<std::string>{"machine", "cycle", "status", "messages", "registers",
                                                     "regfile", "stats", "seconds", "cycles_per_second"}));
    EXPECT_EQ(json["machine"].Text, "pipelined");
    EXPECT_EQ(json["cycle"].Number, 40);
    EXPECT_EQ(json["status"].Number, 0);
    EXPECT_TRUE(json["messages"].Items.empty());
    EXPECT_EQ(json["registers"].Keys(), PipelinedRegisters);
    // Registers are texts of eight hexadecimal digits, with leading zeros.
    for (const TJson& value : json["registers"].Values)
        EXPECT_EQ(value.Text.size(), 8u) << value.Text;
    // Sixteen opcodes take the top four bits, and j is number 4 counting from nop as 0. The other
    // 28 bits hold -4: from 0x18, the address after the jump, back to 0x14.
    EXPECT_EQ(json["registers"]["IR"].Text, "4FFFFFFC"); // the word of "j halt", not its text
    ASSERT_EQ(json["regfile"].Items.size(), 8u);
    EXPECT_EQ(Reg(json, 0), 0u);
    EXPECT_EQ(Reg(json, 1), 5u);
    EXPECT_EQ(Reg(json, 2), 12u);
    // R3 is loaded from 0x200 right after R2 was stored there, so it shows that the store came
    // first.
    EXPECT_EQ(Reg(json, 3), 12u);
    EXPECT_EQ(Reg(json, 4), 13u);
    // Six instructions from address 0, one self-loop every third cycle once the pipeline is full.
    const double retired = json["stats"]["retired"].Number;
    // Wide bounds, so the test does not depend on the exact count of instructions that have left
    // the pipeline by cycle 40.
    EXPECT_GE(retired, 10);
    EXPECT_LT(retired, 40);
    // Cycles per instruction, worked out from the two printed values: 16 retired, for instance,
    // would give 40 / 16 = 2.5.
    EXPECT_DOUBLE_EQ(json["stats"]["cpi"].Number, 40 / retired);
    // Depends on the speed of the computer, so only its sign can be checked.
    EXPECT_GE(json["seconds"].Number, 0);

    const TJson one = Json("p.ppr", {"--cycles", "1"});
    EXPECT_EQ(one["cycle"].Number, 1);
    EXPECT_EQ(one["stats"]["retired"].Number, 0);
    // After one cycle no instruction has left the pipeline, so there is nothing to divide by and
    // the value is null instead of a number.
    EXPECT_EQ(one["stats"]["cpi"].Kind, TJson::TKind::Null);
}

TEST_F(CliRunTest, JsonOfTheMicroprogrammedMachineWithMemory) {
    const TJson json = Json("m.mpr", {"--cycles", "300", "--memory"});
    // With --memory the dump stands after the register file; "stats" is missing because only the
    // pipelined machine reports them.
    EXPECT_EQ(json.Keys(), (std::vector<std::string>{"machine", "cycle", "status", "messages", "registers",
                                                     "regfile", "memory", "seconds", "cycles_per_second"}));
    EXPECT_EQ(json["machine"].Text, "microprogrammed");
    EXPECT_EQ(json["cycle"].Number, 300);
    EXPECT_EQ(json["registers"].Keys(), MicroprogrammedRegisters);
    EXPECT_EQ(Reg(json, 4), 13u);
    const std::vector<std::string> memory = json["memory"].Strings();
    ASSERT_EQ(memory.size(), 256u);           // the whole shared memory of 1024 bytes
    // The word can be built by hand: opcode 1 in four bits, then three bits each for r0 (000) and
    // r1 (001), then 5 in the remaining 22 bits, which gives 0x10400005.
    EXPECT_EQ(memory[0], "10400005");         // the program shares the memory: addi r1,r0,5
    // The dump has one text for each 32-bit word, so an address is divided by 4: 0x200 is item
    // 128.
    EXPECT_EQ(memory[0x200 / 4], "0000000C"); // stored by the program
    EXPECT_EQ(memory[0x204 / 4], "0000ABCD"); // from the data file

    const TJson pipeMemory = Json("p.ppr", {"--cycles", "40", "--memory"});
    ASSERT_EQ(pipeMemory["memory"].Items.size(), 256u); // the data memory only
    // The pipelined machine keeps its code in a memory of its own, so address 0 holds data here
    // and not the first instruction.
    EXPECT_EQ(pipeMemory["memory"].Items[0].Text, "00000000");
    EXPECT_EQ(pipeMemory["memory"].Items[0x200 / 4].Text, "0000000C");
}

TEST_F(CliRunTest, TextOutputNamesEveryRegister) {
    // Three hundred cycles bring both machines to the halt loop, so they must show the same
    // register values.
    for (const bool pipelined : {true, false}) {
        const TRun run = Run({"run", pipelined ? "p.ppr" : "m.mpr", "--config", config, "--cycles", "300"});
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_NE(run.Out.find("Cycle: 300\n"), std::string::npos) << run.Out;
        // The line end before the name makes sure that it starts a line, so a name that is the
        // tail of a longer one is not found inside that one.
        for (const std::string& name : pipelined ? PipelinedRegisters : MicroprogrammedRegisters)
            EXPECT_NE(run.Out.find("\n" + name + "="), std::string::npos) << name;
        // R0 to R4 in one row: 0, 5, 12, 12 and 13 in hexadecimal.
        EXPECT_NE(run.Out.find("00000000 00000005 0000000C 0000000C 0000000D"), std::string::npos) << run.Out;
        // Compares two truth values: the line has to be there for the pipelined machine and absent
        // for the other.
        EXPECT_EQ(run.Out.find("Retired: ") != std::string::npos, pipelined) << run.Out;
    }
}

TEST_F(CliRunTest, ABreakpointStopsTheRun) {
    struct TCase {
        std::string Project, Break;
    };
    // The cases mix decimal and hexadecimal values and upper and lower case names. 0x4FFFFFFC is
    // the word of "j halt", and 20 is 0x14, its address.
    const TCase cases[] = {
        {"p.ppr", "R2=12"}, {"m.mpr", "R2=0xC"}, {"p.ppr", "ir3=0x4FFFFFFC"}, {"m.mpr", "pc=20"}};
    for (const TCase& c : cases) {
        const TJson json = Json(c.Project, {"--cycles", "1000", "--break", c.Break});
        // This is the machine's status in the JSON, not the exit status: Json has already checked
        // that the program ended with 0, so a breakpoint is a normal end.
        EXPECT_EQ(json["status"].Number, 32) << c.Break;
        EXPECT_EQ(json["messages"].Strings(), std::vector<std::string>{"Breakpoint condition met"})
            << c.Break;
        EXPECT_LT(json["cycle"].Number, 1000) << c.Break;
        // R1 is written by the first instruction, and each of the four conditions is met only
        // later.
        EXPECT_EQ(Reg(json, 1), 5u) << c.Break;
        // The first letter of the condition tells which value to check: "R" for the register file,
        // "p" for the program counter.
        if (c.Break[0] == 'R') {
            EXPECT_EQ(Reg(json, 2), 12u);
        }
        if (c.Break[0] == 'p') {
            EXPECT_EQ(Hex(json["registers"]["PC"]), HaltAddress);
        }
    }
    // Five of each kind; none of the values is met.
    const TJson five =
        Json("p.ppr", {"--cycles", "50",   "--break", "PC=1",  "--break", "A=1",  "--break", "B=1",
                       "--break",  "IR=1", "--break", "MAR=1", "--break", "R0=1", "--break", "R1=1",
                       "--break",  "R2=1", "--break", "R3=1",  "--break", "R4=1"});
    EXPECT_EQ(five["status"].Number, 0);
    EXPECT_EQ(five["cycle"].Number, 50);
}

// Needs a run that cannot finish before the signal arrives, hence the largest number of cycles the
// command accepts.
TEST_F(CliRunTest, ASignalStopsTheRunAndPrintsWhatWasReached) {
    // A run of 100,000,000 cycles gets SIGINT or SIGTERM: it stops at a progress report (a multiple of
    // 4096 cycles, or before the first cycle when the signal came while the project was read) and prints
    // the state reached as at the end of any run.
    struct TCase {
        std::string Project;
        int Signal;
        int Status;
        bool Json;
    };
    // Each machine gets both signals and both output forms over the four cases. The exit status is
    // 128 plus the signal number: 130 for SIGINT (2) and 143 for SIGTERM (15).
    const TCase cases[] = {{"p.ppr", SIGINT, 130, true},
                           {"m.mpr", SIGTERM, 143, true},
                           {"p.ppr", SIGTERM, 143, false},
                           {"m.mpr", SIGINT, 130, false}};
    for (const TCase& c : cases) {
        // Adds the case to the failure messages below, most of which do not name it themselves.
        SCOPED_TRACE(c.Project + " " + std::to_string(c.Signal));
        std::vector<std::string> arguments{"run", c.Project, "--config", config, "--cycles", "100000000"};
        if (c.Json) arguments.push_back("--json");
        const TRun run = test::RunCliUntilSignal(arguments, folder.Path().string(), c.Signal);
        ASSERT_EQ(run.Status, c.Status) << run.Err;
        EXPECT_EQ(run.Err, "");
        std::int64_t cycle = -1;
        if (c.Json) {
            TJson json;
            ASSERT_TRUE(TJsonReader(run.Out).ReadAll(json)) << run.Out;
            // A short run that ends by itself supplies the keys, so the interrupted one is
            // compared with a complete report and not with a list kept here.
            const TJson whole = Json(c.Project, {"--cycles", "10"});
            EXPECT_EQ(json.Keys(), whole.Keys());
            EXPECT_EQ(json["registers"].Keys(), whole["registers"].Keys());
            // The JSON shows no trace of the signal: status 0 and no message. Only the exit status
            // tells such a run from one that reached its limit.
            EXPECT_EQ(json["status"].Number, 0);
            EXPECT_TRUE(json["messages"].Items.empty());
            cycle = static_cast<std::int64_t>(json["cycle"].Number);
        } else {
            // The search text is eight characters long with its line end, so at + 8 is the first
            // digit of the number.
            const std::size_t at = run.Out.find("\nCycle: ");
            ASSERT_NE(at, std::string::npos) << run.Out;
            cycle = std::stoll(run.Out.substr(at + 8));
            EXPECT_NE(run.Out.find("\nCycles per second: "), std::string::npos) << run.Out;
            EXPECT_EQ(run.Out.find("Message: "), std::string::npos) << run.Out;
        }
        // Zero passes as well, for a signal that came before the first cycle. The starting value
        // -1 does not, so a cycle that was never read fails here.
        EXPECT_EQ(cycle % 4096, 0) << cycle;
        EXPECT_LT(cycle, 100000000);
    }
}

// Rewinding is a help for the user and must not change what the machine computes. The register
// file, the whole memory and the program counter are compared between a run with the default and
// one with it off.
TEST_F(CliRunTest, RewindOffGivesTheSameRun) {
    for (const std::string project : {"p.ppr", "m.mpr"}) {
        const TJson on = Json(project, {"--cycles", "200", "--memory"});
        const TJson off = Json(project, {"--cycles", "200", "--memory", "--rewind", "off"});
        EXPECT_EQ(off["cycle"].Number, 200);
        EXPECT_EQ(off["regfile"].Strings(), on["regfile"].Strings()) << project;
        EXPECT_EQ(off["memory"].Strings(), on["memory"].Strings()) << project;
        EXPECT_EQ(Hex(off["registers"]["PC"]), Hex(on["registers"]["PC"])) << project;
    }
}

TEST_F(CliRunTest, TheTraceFileGetsALinePerNewProgramCounter) {
    // A relative trace name is the current folder's.
    const TRun run = Run({"run", "p.ppr", "--config", config, "--cycles", "12", "--trace", "out.tra"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string trace = TTempDir::Read(folder.File("out.tra"));
    ASSERT_FALSE(trace.empty());
    // The cycle is right-aligned in six places, then come the address, the word and its
    // disassembly. The line for cycle 0 is written at reset, before anything has run.
    EXPECT_EQ(trace.rfind("     0  00000000: 10400005  addi R1,R0,0x000005\r\n", 0), 0u) << trace;
    EXPECT_NE(trace.find("     1  00000004: "), std::string::npos) << trace;
    std::size_t lines = 0;
    // Counts line ends; the search goes on one character after each match, so none is counted
    // twice.
    for (std::size_t at = trace.find("\r\n"); at != std::string::npos; at = trace.find("\r\n", at + 1))
        ++lines;
    // Each of the six instructions up to halt gives at least one new program counter.
    EXPECT_GE(lines, 6u);
    EXPECT_LE(lines, 13u); // at most one line per cycle and one at reset
}

// The same settings are reached in two ways, by options on one project and by the file of another,
// and the states must agree. Slow has no forwarding, no delay slots and access time 1; fast has
// forwarding, two slots and access time 3.
TEST_F(CliRunTest, OptionsOverrideTheProjectsSettings) {
    folder.Write("slow.ppr", PipeProject("t.cod", false, 0, 1));
    folder.Write("fast.ppr", PipeProject("t.cod", true, 2, 3));
    const std::vector<std::string> cycles{"--cycles", "30", "--memory"};
    // Gathers what is compared: the register file, the machine registers and the retired count.
    // For the microprogrammed machine, which has no stats, the count reads as 0 in both runs and
    // so plays no part.
    auto state = [](const TJson& json) {
        std::vector<std::string> all = json["regfile"].Strings();
        const std::vector<std::string> values = json["registers"].Strings();
        all.insert(all.end(), values.begin(), values.end());
        all.push_back(std::to_string(json["stats"]["retired"].Number));
        return all;
    };
    std::vector<std::string> options = cycles;
    options.insert(options.end(), {"--forwarding", "on", "--delay-slots", "2", "--access-time", "3"});
    const auto overridden = state(Json("slow.ppr", options));
    EXPECT_EQ(overridden, state(Json("fast.ppr", cycles)));
    // Shows that the settings matter at all. Without it the line above would also hold if the
    // options and the keys were both ignored.
    EXPECT_NE(overridden, state(Json("slow.ppr", cycles)));

    folder.Write("slow.mpr", MicroProject("t.mco", 5));
    // The same pair of checks for the other machine, where the access time is the setting that can
    // be overridden: 1 has to win over the 2 in m.mpr.
    const auto quick = state(Json("m.mpr", {"--cycles", "60", "--access-time", "1"}));
    EXPECT_NE(quick, state(Json("slow.mpr", {"--cycles", "60"})));
    folder.Write("quick.mpr", MicroProject("t.mco", 1));
    EXPECT_EQ(quick, state(Json("quick.mpr", {"--cycles", "60"})));
}

TEST_F(CliRunTest, EveryMessageIsRecordedInOrder) {
    // A project without its DelaySlot key: nothing is loaded, the machine runs the cleared memory.
    folder.Write("corrupt.ppr", "[Pipelined Architecture Project]\r\nPipelineFunctionality=t.pfu\r\n"
                                "InstructionMemory=t.cod\r\nDataMemory=t.dat\r\nMemoryAccessTime=1\r\n"
                                "Forwarding=yes\r\n");
    const TJson corrupt = Json("corrupt.ppr", {"--cycles", "10"});
    EXPECT_EQ(corrupt["messages"].Strings(),
              std::vector<std::string>{
                  "File Format Corrupt; memory modules and pipeline functionality not loaded"});
    // The message does not end the run: all ten cycles are executed on empty memories.
    EXPECT_EQ(corrupt["cycle"].Number, 10);
    // A configuration without its first key is reported first and the rest of it is used; the run
    // through the cleared code memory ends with a fetch beyond it.
    std::string text = Configuration;
    const std::string firstKey = "AluDivAndMult=no\r\n";
    // Cuts out exactly one line with its CR LF. If Configuration no longer held it, find would
    // give npos and erase would throw, so the test cannot go on with an unchanged text.
    text.erase(text.find(firstKey), firstKey.size());
    const std::string broken = folder.Write("broken.dcf", text);
    // Uses Run because Json would name the intact configuration. No --cycles is given, so the run
    // goes on until it leaves the code memory.
    const TRun both = Run({"run", "corrupt.ppr", "--config", broken, "--json"});
    TJson json;
    ASSERT_TRUE(TJsonReader(both.Out).ReadAll(json)) << both.Out;
    // The configuration is read before the project, which fixes the order of the first two
    // messages. The code memory has 512 bytes, so its last word is at 0x1FC and the next fetch, at
    // 0x200, is the first outside it.
    EXPECT_EQ(
        json["messages"].Strings(),
        (std::vector<std::string>{"File Format Corrupt; configuration may be incorrect",
                                  "File Format Corrupt; memory modules and pipeline functionality not loaded",
                                  "Address 0x00000200 out of range"}));
    // Eight registers and not the default 32: the rest of the damaged configuration was used.
    EXPECT_EQ(json["regfile"].Items.size(), 8u);

    // An undefined label: the assembly error is shown with "Proceed anyway?", and the run goes on.
    folder.Write("bad.mco", Microcode("nowhere"));
    // Its microcode sends j to a label that no line carries.
    folder.Write("bad.mpr", MicroProject("bad.mco", 1));
    const TRun run = Run({"run", "bad.mpr", "--config", config, "--json", "--cycles", "25"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out.find('\r'), std::string::npos); // control characters are escaped
    TJson bad;
    ASSERT_TRUE(TJsonReader(run.Out).ReadAll(bad)) << run.Out;
    const std::vector<std::string> messages = bad["messages"].Strings();
    ASSERT_EQ(messages.size(), 2u);
    // The assembler's message and the question asked because of it are recorded as two entries.
    // The first may carry more text after the label, so only its start is compared.
    EXPECT_EQ(messages[0].rfind("Undefined label (j: nowhere)", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1], "Undefined label (j: nowhere)\r\nProceed anyway?");
    // The run goes on after the question as if it had been answered with yes.
    EXPECT_EQ(bad["cycle"].Number, 25);

    // A jump out of memory: the run stops after the fetch and the error is reported.
    folder.Write("wild.cod", "[Code Memory Content]\r\n | j 0x1000\r\n");
    // The target 0x1000 is 4096, far beyond the 512 bytes of code memory.
    folder.Write("wild.ppr", PipeProject("wild.cod", true, 0, 1));
    const TJson wild = Json("wild.ppr", {"--cycles", "100"});
    // The machine stopped with an error, but Json still expects exit status 0: a fault in the
    // simulated program is a result, not a failure of the command.
    EXPECT_EQ(wild["status"].Number, 16);
    EXPECT_EQ(wild["messages"].Strings(), std::vector<std::string>{"Address 0x00001000 out of range"});
    EXPECT_LT(wild["cycle"].Number, 100);
}

TEST_F(CliRunTest, TheConfigurationFollowsTheStartUpRule) {
    // Without --config the folder's first "*.dcf" is the configuration; without one, the defaults
    // (32 registers, no instructions: nothing assembles).
    const TTempDir other;
    // Copies all files of the small machine but t.dcf, so the second folder starts without a
    // configuration.
    for (const char* name : {"t.pfu", "t.mco", "t.cod", "t.dat", "p.ppr", "m.mpr"})
        other.Write(name, TTempDir::Read(folder.File(name)));
    // Runs without --config in the second folder and returns the register file. Its length tells
    // which configuration was used: 32 registers for the defaults and 8 for the small machine.
    auto regfile = [&](const std::string& project) {
        const TRun run = Run({"run", project, "--json", "--cycles", "300"}, other.Path().string());
        TJson json;
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_TRUE(TJsonReader(run.Out).ReadAll(json)) << run.Out;
        return json["regfile"].Strings();
    };
    for (const std::string project : {"p.ppr", "m.mpr"}) {
        const std::vector<std::string> defaults = regfile(project);
        ASSERT_EQ(defaults.size(), 32u) << project;
        // Without instructions the program does not assemble, so R1 does not receive its 5.
        EXPECT_NE(defaults[1], "00000005") << project;
        // The name is neither t.dcf nor Dravik.dcf: any file with this extension will do when it
        // is the only one.
        other.Write("machine.dcf", Configuration);
        const std::vector<std::string> found = regfile(project);
        ASSERT_EQ(found.size(), 8u) << project;
        EXPECT_EQ(std::vector<std::string>(found.begin(), found.begin() + 5),
                  (std::vector<std::string>{"00000000", "00000005", "0000000C", "0000000C", "0000000D"}))
            << project;
        // Taken away again so that the second project, too, starts with no configuration.
        std::filesystem::remove(other.File("machine.dcf"));
    }
}

TEST_F(CliRunTest, DiagramWritesTheActivityDiagramAsCsv) {
    const std::string csv = folder.File("activity.csv");
    // An older file of that name must not be appended to or left in place.
    folder.Write("activity.csv", "an older file that is replaced");
    const TRun run = Run({"run", "p.ppr", "--config", config, "--cycles", "8", "--diagram", "activity.csv"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    // The table below has nine rows for eight cycles, because time 0 is the state after reset. An
    // instruction moves one column to the right in each row: the first addi is in IF at time 0 and
    // in WB at time 4. The stall leaves a gap that moves on in the same way, the empty MEM cell at
    // time 7 and the empty WB cell at time 8. Cells with a comma are quoted; "j    halt" has none
    // and is not.
    EXPECT_NE(run.Out.find("Cycle: 8\n"), std::string::npos);
    // The load stalls the instructions behind it for a cycle: IF, ID and EX are marked in cycle 6.
    EXPECT_EQ(TTempDir::Read(csv),
              "Time,IF,ID,EX,MEM,WB\r\n"
              "0,\"addi R1,R0,0x000005\",,,,\r\n"
              "1,\"addi R2,R1,0x000007\",\"addi R1,R0,0x000005\",,,\r\n"
              "2,\"sw   0x000200(R0),R2\",\"addi R2,R1,0x000007\",\"addi R1,R0,0x000005\",,\r\n"
              "3,\"lw   R3,0x000200(R0)\",\"sw   0x000200(R0),R2\",\"addi R2,R1,0x000007\",\"addi "
              "R1,R0,0x000005\",\r\n"
              "4,\"addi R4,R3,0x000001\",\"lw   R3,0x000200(R0)\",\"sw   0x000200(R0),R2\",\"addi "
              "R2,R1,0x000007\",\"addi R1,R0,0x000005\"\r\n"
              "5,j    halt,\"addi R4,R3,0x000001\",\"lw   R3,0x000200(R0)\",\"sw   0x000200(R0),R2\",\"addi "
              "R2,R1,0x000007\"\r\n"
              "6,nop   (stalled),j    halt (stalled),\"addi R4,R3,0x000001 (stalled)\",\"lw   "
              "R3,0x000200(R0)\",\"sw   0x000200(R0),R2\"\r\n"
              "7,nop  ,j    halt,\"addi R4,R3,0x000001\",,\"lw   R3,0x000200(R0)\"\r\n"
              "8,nop  ,nop  ,j    halt,\"addi R4,R3,0x000001\",\r\n");
    // Nothing but the file itself is left in the folder (the temporary file was renamed).
    std::size_t files = 0;
    // Counts both extensions, so a temporary file left behind would raise the number above one.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        files += entry.path().extension() == ".csv" || entry.path().extension() == ".tmp" ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

TEST_F(CliRunTest, DiagramKeepsTheCyclesTheWindowKeeps) {
    // Recording cycle 1023 filled the history and dropped the cycles 0 to 99.
    const TRun run = Run({"run", "p.ppr", "--config", config, "--cycles", "1100", "--diagram", "long.csv"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string csv = TTempDir::Read(folder.File("long.csv"));
    std::vector<std::string> lines;
    // Cuts the text at each CR LF and goes on two characters later. Text after the last line end
    // would not be counted.
    for (std::size_t at = 0, end = 0; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(csv.substr(at, end - at));
    // The header and the cycles 100 to 1100: 1 + 1001 lines.
    ASSERT_EQ(lines.size(), 1002u);
    EXPECT_EQ(lines[1].substr(0, 4), "100,");
    EXPECT_EQ(lines.back().substr(0, 5), "1100,");
}

TEST_F(CliRunTest, DiagramThatCannotBeWrittenNamesTheFile) {
    const std::string csv = folder.File("no/such/folder/a.csv");
    const TRun run = Run({"run", "p.ppr", "--config", config, "--diagram", csv});
    EXPECT_EQ(run.Status, 2);
    // The results are held back when the diagram cannot be written, unlike in the check command,
    // which prints them first.
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("Cannot write file " + csv), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << run.Err;
}

// An output file that is also an input would destroy the student's work, so the names are refused
// before anything is opened for writing. The files are read before and after the runs to prove
// that they kept their contents.
TEST_F(CliRunTest, AnOutputFileMayNotBeAFileOfTheProjectOrASpecialFile) {
    // Compared by identity: another name of a file of the project (a hard link, a symbolic link) is
    // refused too; a FIFO or a device is refused before it is opened (opening a FIFO would block).
    std::filesystem::create_hard_link(folder.File("t.cod"), folder.File("hard.tra"));
    // Points to the project file itself, while the hard link above is a second name of the code
    // file.
    std::filesystem::create_symlink(folder.File("p.ppr"), folder.File("soft.tra"));
    ASSERT_EQ(mkfifo(folder.File("fifo.tra").c_str(), 0600), 0);
    // A reader holds the FIFO open, so that a runner that opened it anyway fails the test, not hangs it.
    const int reader = open(folder.File("fifo.tra").c_str(), O_RDONLY | O_NONBLOCK);
    // O_NONBLOCK is what lets the reader open the FIFO although nobody has it open for writing.
    ASSERT_GE(reader, 0);
    struct TCase {
        std::string Command, Project, Trace;
    };
    // The cases cover every file the small machine reads, another spelling of a name ("./t.dat"),
    // the configuration by its full name, both links, the FIFO and a device. The session command
    // has to apply the same rule.
    const TCase cases[] = {
        {"run", "p.ppr", "p.ppr"},     {"run", "p.ppr", "t.cod"},     {"run", "p.ppr", "./t.dat"},
        {"run", "p.ppr", "t.pfu"},     {"run", "m.mpr", "t.mco"},     {"run", "m.mpr", config},
        {"run", "p.ppr", "hard.tra"},  {"run", "p.ppr", "soft.tra"},  {"run", "p.ppr", "fifo.tra"},
        {"run", "m.mpr", "/dev/null"}, {"session", "p.ppr", "t.cod"}, {"session", "m.mpr", "fifo.tra"},
    };
    // The seven files WriteSmallMachine creates; add a name here when it writes another.
    const std::vector<std::string> kept{"p.ppr", "m.mpr", "t.dcf", "t.pfu", "t.mco", "t.cod", "t.dat"};
    std::vector<std::string> before;
    for (const std::string& name : kept)
        before.push_back(TTempDir::Read(folder.File(name)));
    for (const TCase& c : cases) {
        const TRun run = Run({c.Command, c.Project, "--config", config, "--trace", c.Trace});
        EXPECT_EQ(run.Status, 2) << c.Trace;
        EXPECT_EQ(run.Out, "") << c.Trace;
        // The message repeats the option and the name as they were typed, so a user who gave a
        // link finds it again.
        EXPECT_NE(run.Err.find("--trace " + c.Trace + " is "), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << run.Err;
    }
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(TTempDir::Read(folder.File(kept[i])), before[i]) << kept[i];
    // A file written under another name and renamed would have replaced the FIFO by a regular file
    // without opening it; this rules that out.
    EXPECT_TRUE(std::filesystem::is_fifo(folder.File("fifo.tra")));
    close(reader);
    // The activity diagram is an output file too.
    for (const char* diagram : {"t.cod", "soft.tra", "fifo.tra"}) {
        const TRun run = Run({"run", "p.ppr", "--config", config, "--diagram", diagram});
        EXPECT_EQ(run.Status, 2) << diagram;
        EXPECT_NE(run.Err.find(std::string("--diagram ") + diagram + " is "), std::string::npos) << run.Err;
    }
    // The same comparison again, now for the runs with --diagram.
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(TTempDir::Read(folder.File(kept[i])), before[i]) << kept[i];
    // Nor is it the trace file, new or old, under any name.
    folder.Write("old.tra", "an older trace");
    std::filesystem::create_hard_link(folder.File("old.tra"), folder.File("other.csv"));
    // In the first pair the file does not exist yet, so there is no identity to compare and the
    // two spellings have to be recognised as one path. In the second pair the names differ, but
    // both are links to one existing file.
    for (const auto& [trace, diagram] :
         {std::pair{"new.tra", "./new.tra"}, std::pair{"old.tra", "other.csv"}}) {
        const TRun run = Run({"run", "p.ppr", "--config", config, "--trace", trace, "--diagram", diagram});
        EXPECT_EQ(run.Status, 2) << diagram;
        EXPECT_NE(run.Err.find(std::string("--diagram ") + diagram + " is "), std::string::npos) << run.Err;
    }
    // The refusal comes before the trace file is created, so a refused command leaves nothing new
    // behind.
    EXPECT_FALSE(std::filesystem::exists(folder.File("new.tra")));
    EXPECT_EQ(TTempDir::Read(folder.File("old.tra")), "an older trace");
    // An existing regular file that is none of them is replaced.
    ASSERT_EQ(Run({"run", "p.ppr", "--config", config, "--cycles", "3", "--trace", "old.tra"}).Status, 0);
    // The file now starts with the line for cycle 0, so the older text was replaced and not added
    // to.
    EXPECT_EQ(TTempDir::Read(folder.File("old.tra")).rfind("     0  00000000: ", 0), 0u);
}

// Three configurations are told apart by the number of registers: 8 for the one beside the
// project, 16 for the one in the current folder and 32 for the defaults.
TEST_F(CliRunTest, WithoutConfigTheProjectsFolderIsLookedInFirst) {
    // The test's folder holds the project and its only configuration, t.dcf; the run starts in another
    // folder whose own configuration has other registers.
    const TTempDir elsewhere;
    std::string wide = Configuration;
    // 19 is the length of "NumberOfRegisters=8". The rest of the configuration stays the same, so
    // the register count is the only difference.
    wide.replace(wide.find("NumberOfRegisters=8"), 19, "NumberOfRegisters=16");
    elsewhere.Write("Dravik.dcf", wide);
    // Starts the run in the other folder. The callers pass the full names in pipe and micro, as a
    // plain file name would not be found from there.
    auto run = [&](const std::string& project, bool json) {
        std::vector<std::string> arguments{"run", project, "--cycles", "40"};
        if (json) arguments.push_back("--json");
        return Run(arguments, elsewhere.Path().string());
    };
    const TRun json = run(pipe, true);
    ASSERT_EQ(json.Status, 0) << json.Err;
    TJson result;
    ASSERT_TRUE(TJsonReader(json.Out).ReadAll(result)) << json.Out;
    // The key is printed only when the program chose the configuration itself, and it stands
    // before all others.
    EXPECT_EQ(result.Keys().front(), "config");
    EXPECT_EQ(result["config"].Text, config);
    ASSERT_EQ(result["regfile"].Items.size(), 8u);
    EXPECT_EQ(Reg(result, 4), 13u);
    const TRun text = run(micro, false);
    ASSERT_EQ(text.Status, 0) << text.Err;
    // The text output says the same in its first line, before the machine.
    EXPECT_EQ(text.Out.rfind("Configuration: " + config + "\nMachine: microprogrammed\n", 0), 0u) << text.Out;

    // Dravik.dcf comes before any other; with two others and no Dravik.dcf, the current folder's rule.
    folder.Write("Dravik.dcf", Configuration);
    TJson first;
    // The output is a temporary that the reader only refers to; it lives until the end of this
    // statement, so reading it here in one expression is needed.
    ASSERT_TRUE(TJsonReader(run(pipe, true).Out).ReadAll(first));
    EXPECT_EQ(first["config"].Text, folder.File("Dravik.dcf"));
    // Leaves t.dcf and u.dcf beside the project. Neither is preferred, so the search moves on to
    // the current folder.
    std::filesystem::rename(folder.File("Dravik.dcf"), folder.File("u.dcf"));
    TJson current;
    ASSERT_TRUE(TJsonReader(run(pipe, true).Out).ReadAll(current));
    // A configuration from the current folder is reported by its plain name, not by a full path as
    // the one beside the project is.
    EXPECT_EQ(current["config"].Text, "Dravik.dcf");
    EXPECT_EQ(current["regfile"].Items.size(), 16u);
    // No configuration anywhere: the defaults, said as such.
    std::filesystem::remove(elsewhere.File("Dravik.dcf"));
    TJson none;
    ASSERT_TRUE(TJsonReader(run(pipe, true).Out).ReadAll(none));
    // The two files beside the project are still there but are not used, since nothing decides
    // between them.
    EXPECT_EQ(none["config"].Kind, TJson::TKind::Null);
    EXPECT_EQ(run(pipe, false).Out.rfind("Configuration: none, the defaults\n", 0), 0u);
    // A configuration named with --config is used and not named again.
    EXPECT_EQ(Json("p.ppr")["config"].Kind, TJson::TKind::Null);
}

// Checks the use from the command line as the examples are meant to be run: relative names and no
// --config.
TEST_F(CliRunTest, ABundledExampleRunsFromTheRepositoryRoot) {
    const TRun run =
        test::RunCli({"run", "examples/sum.ppr", "--json", "--cycles", "4000"}, DRAVIK_SOURCE_DIR);
    ASSERT_EQ(run.Status, 0) << run.Err;
    TJson json;
    ASSERT_TRUE(TJsonReader(run.Out).ReadAll(json)) << run.Out;
    // The project was named with a relative path, so the configuration found beside it is reported
    // with one as well.
    EXPECT_EQ(json["config"].Text, "examples/Dravik.dcf");
    EXPECT_TRUE(json["messages"].Items.empty()) << run.Out;
    EXPECT_EQ(json["status"].Number, 0);
}

TEST_F(CliRunTest, NumbersMustBeWholeNumbersInTheirBases) {
    // Each case has one thing wrong: no digits, letters after the digits, nine hexadecimal digits,
    // a leading blank or an exponent. 4294967296 is 2^32, one more than fits into 32 bits, and
    // -2147483649 is one below the least signed value. The second member is the part of the
    // message that names the option.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--break", "PC=zzzz"}, "--break PC"},
        {{"--break", "PC="}, "--break PC"},
        {{"--break", "R1=0x"}, "--break R1"},
        {{"--break", "R1=12abc"}, "--break R1"},
        {{"--break", "R1=0x123456789"}, "--break R1"},
        {{"--break", "R1=4294967296"}, "--break R1"},
        {{"--break", "R1=-2147483649"}, "--break R1"},
        {{"--break", "R1= 5"}, "--break R1"},
        {{"--cycles", "1e3"}, "--cycles"},
        {{"--access-time", "0x"}, "--access-time"},
    };
    for (const auto& [options, what] : cases) {
        std::vector<std::string> arguments{"run", "p.ppr", "--config", config};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const TRun run = Run(arguments);
        EXPECT_EQ(run.Status, 2) << options.back();
        EXPECT_EQ(run.Out, "") << options.back();
        // The message has to begin with the command and the option, for a breakpoint also with its
        // register; what follows "needs" is left open.
        EXPECT_EQ(run.Err.rfind("dravik-cli run: " + what + " needs ", 0), 0u) << run.Err;
    }
    // The whole 32-bit range, signed or not, is a value.
    for (const char* value : {"R1=4294967295", "R1=-2147483648", "R1=0xFFFFFFFF", "R1=+5"})
        EXPECT_EQ(Json("p.ppr", {"--cycles", "5", "--break", value})["cycle"].Number, 5) << value;
}

TEST_F(CliRunTest, AComponentErrorIsReportedWithTheStateReached) {
    // The bundled instruction set, and a division by zero after R1 = 5.
    for (const char* name : {"Dravik.dcf", "Dravik.pfu", "Dravik.mco"})
        folder.Write(name, TTempDir::Read(std::string(DRAVIK_SOURCE_DIR) + "/examples/" + name));
    // R0 holds 0, so the division is 5 / 0. The self-loop after it would keep the machine running
    // to the limit if the error did not stop it.
    folder.Write("div.cod", "[Code Memory Content]\r\n | addi R1,R0,5\r\n | div R3,R1,R0\r\nh | j h\r\n");
    folder.Write("div.ppr", "[Pipelined Architecture Project]\r\nPipelineFunctionality=Dravik.pfu\r\n"
                            "InstructionMemory=div.cod\r\nDataMemory=t.dat\r\nMemoryAccessTime=1\r\n"
                            "Forwarding=yes\r\nDelaySlot=0\r\n");
    folder.Write("div.mpr", "[Microprogrammed Architecture Project]\r\nMicrocode=Dravik.mco\r\n"
                            "InstructionMemory=div.cod\r\nDataMemory=t.dat\r\nMemoryAccessTime=1\r\n");
    // Named with --config in each run, because the folder also holds t.dcf, which has no div
    // instruction.
    const std::string bundled = folder.File("Dravik.dcf");
    for (const std::string project : {"div.ppr", "div.mpr"}) {
        const TRun run = Run({"run", project, "--config", bundled, "--json", "--memory", "--cycles", "100"});
        ASSERT_EQ(run.Status, 0) << project << run.Err;
        TJson json;
        ASSERT_TRUE(TJsonReader(run.Out).ReadAll(json)) << run.Out;
        EXPECT_EQ(json["messages"].Strings(), std::vector<std::string>{"Division by zero"}) << project;
        EXPECT_LT(json["cycle"].Number, 100) << project;
        // Together with the line above: the run started and was ended by the error, not by its
        // limit.
        EXPECT_GT(json["cycle"].Number, 0) << project;
        EXPECT_FALSE(json["registers"].Keys().empty());
        // The word from t.dat is still in the dump, so the memory is printed as it was when the
        // error came.
        EXPECT_EQ(Hex(json["memory"].Items.at(0x204 / 4)), 0xABCDu) << project;
        const TRun text = Run({"run", project, "--config", bundled, "--cycles", "100"});
        EXPECT_EQ(text.Status, 0) << project;
        EXPECT_NE(text.Out.find("\nMessage: Division by zero\n"), std::string::npos) << text.Out;
    }
    // The activity diagram holds every cycle up to the one the error ended the run at.
    const TRun diagram = Run({"run", "div.ppr", "--config", bundled, "--json", "--diagram", "div.csv"});
    ASSERT_EQ(diagram.Status, 0) << diagram.Err;
    TJson reached;
    ASSERT_TRUE(TJsonReader(diagram.Out).ReadAll(reached)) << diagram.Out;
    const std::string csv = TTempDir::Read(folder.File("div.csv"));
    // The search starts at the last but one character, so it passes over the final line end and
    // finds the one before the last line; one further is where that line begins. Its text up to
    // the first comma is the cycle.
    const auto lastLine = csv.rfind('\n', csv.size() - 2) + 1;
    EXPECT_EQ(csv.substr(lastLine, csv.find(',', lastLine) - lastLine),
              std::to_string(static_cast<int>(reached["cycle"].Number)))
        << csv;
    // The microprogrammed machine has written R1 before it divides.
    TJson micro;
    ASSERT_TRUE(TJsonReader(Run({"run", "div.mpr", "--config", bundled, "--json"}).Out).ReadAll(micro));
    // The addi was carried out completely before the division was fetched, so its result has to be
    // in the state reached.
    EXPECT_EQ(Reg(micro, 1), 5u);

    // A microinstruction that divides at uAR 0 fails already in the reset that ends opening the
    // project: that too is a result, not a usage error.
    std::string microcode = TTempDir::Read(folder.File("Dravik.mco"));
    // The start of the first microcode line with its ALU, source and destination cells empty. The
    // bundled file has to contain it exactly, blanks included, or the next line stops the test.
    const std::string fetch = "0000 |fetch |      |      |      |      |";
    ASSERT_NE(microcode.find(fetch), std::string::npos);
    // The new text has the same cell widths, so the remaining columns of the line stay in place
    // and only the division is added.
    microcode.replace(microcode.find(fetch), fetch.size(), "0000 |fetch |DIV   |A     |B     |C     |");
    folder.Write("zero.mco", microcode);
    std::string project = TTempDir::Read(folder.File("div.mpr"));
    // 10 is the length of "Dravik.mco". The project differs from div.mpr in nothing but its
    // microcode.
    project.replace(project.find("Dravik.mco"), 10, "zero.mco");
    folder.Write("zero.mpr", project);
    const TRun zero = Run({"run", "zero.mpr", "--config", bundled, "--json", "--cycles", "5"});
    // The reset happens while the project is opened, where other errors give status 2; an error of
    // the machine itself must still end with 0 and a complete report.
    ASSERT_EQ(zero.Status, 0) << zero.Err;
    TJson atReset;
    ASSERT_TRUE(TJsonReader(zero.Out).ReadAll(atReset)) << zero.Out;
    // The loop below would pass with an empty list, so this has to come first. How often the
    // message is repeated is not fixed.
    ASSERT_FALSE(atReset["messages"].Items.empty());
    for (const std::string& message : atReset["messages"].Strings())
        EXPECT_EQ(message, "Division by zero");
}

} // namespace
} // namespace dravik
