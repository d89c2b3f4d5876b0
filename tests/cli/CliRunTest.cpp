// The run subcommand, run as the built executable on small machines and programs written here.
#include "cli/CliRunner.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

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

// ---------------------------------------------------------------------------------------------------
// A strict reader of the one JSON value the runner prints.

struct TJson {
    enum class TKind { Null, Bool, Number, String, Array, Object } Kind = TKind::Null;
    double Number = 0;
    std::string Text;
    std::vector<TJson> Items;
    std::vector<std::string> Names; // of the members of an object, in order
    std::vector<TJson> Values;

    const TJson& operator[](const std::string& key) const {
        static const TJson missing;
        for (std::size_t i = 0; i < Names.size(); ++i)
            if (Names[i] == key) return Values[i];
        return missing;
    }
    const std::vector<std::string>& Keys() const { return Names; }
    // The texts of an array's items or of an object's member values.
    std::vector<std::string> Strings() const {
        std::vector<std::string> texts;
        for (const TJson& item : Kind == TKind::Object ? Values : Items)
            texts.push_back(item.Text);
        return texts;
    }
};

class TJsonReader {
public:
    explicit TJsonReader(const std::string& text) : s_(text) {}

    // The whole text is one value followed by a line end, or nothing is returned.
    bool ReadAll(TJson& value) {
        if (!Value(value)) return false;
        return s_.substr(at_) == "\n";
    }

private:
    void Blanks() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
            ++at_;
    }
    bool Literal(const std::string& word) {
        if (s_.compare(at_, word.size(), word) != 0) return false;
        at_ += word.size();
        return true;
    }
    bool String(std::string& out) {
        if (!Literal("\"")) return false;
        while (at_ < s_.size() && s_[at_] != '"') {
            const auto c = static_cast<unsigned char>(s_[at_++]);
            if (c < 0x20 || c >= 0x80) return false; // raw control characters and 8-bit bytes are not allowed
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (at_ >= s_.size()) return false;
            const char e = s_[at_++];
            const std::string simple = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
            if (const auto k = simple.find(e); k != std::string::npos) {
                out += meaning[k];
            } else if (e == 'u' && at_ + 4 <= s_.size()) {
                const unsigned long code = std::strtoul(s_.substr(at_, 4).c_str(), nullptr, 16);
                if (code > 0xFF) return false; // the runner's texts are 8-bit
                out += static_cast<char>(code);
                at_ += 4;
            } else {
                return false;
            }
        }
        return Literal("\"");
    }
    bool Value(TJson& v) {
        Blanks();
        if (at_ >= s_.size()) return false;
        const char c = s_[at_];
        if (c == '{') {
            v.Kind = TJson::TKind::Object;
            ++at_;
            Blanks();
            if (Literal("}")) return true;
            do {
                Blanks();
                std::string key;
                TJson member;
                if (!String(key)) return false;
                Blanks();
                if (!Literal(":") || !Value(member)) return false;
                v.Names.push_back(key);
                v.Values.push_back(member);
                Blanks();
            } while (Literal(","));
            return Literal("}");
        }
        if (c == '[') {
            v.Kind = TJson::TKind::Array;
            ++at_;
            Blanks();
            if (Literal("]")) return true;
            do {
                TJson item;
                if (!Value(item)) return false;
                v.Items.push_back(item);
                Blanks();
            } while (Literal(","));
            return Literal("]");
        }
        if (c == '"') {
            v.Kind = TJson::TKind::String;
            return String(v.Text);
        }
        if (Literal("null")) return true;
        if (Literal("true") || Literal("false")) {
            v.Kind = TJson::TKind::Bool;
            return true;
        }
        const std::size_t begin = at_;
        while (at_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[at_])) || s_[at_] == '-' ||
                                   s_[at_] == '+' || s_[at_] == '.' || s_[at_] == 'e' || s_[at_] == 'E'))
            ++at_;
        if (at_ == begin) return false;
        char* end = nullptr;
        const std::string number = s_.substr(begin, at_ - begin);
        v.Kind = TJson::TKind::Number;
        v.Number = std::strtod(number.c_str(), &end);
        return end == number.c_str() + number.size();
    }

    const std::string& s_;
    std::size_t at_ = 0;
};

// ---------------------------------------------------------------------------------------------------
// A small instruction set for both machines, and a program for it.

const char* const Configuration =
    "[General Options]\r\nAluDivAndMult=no\r\nCompleteComparatorSet=yes\r\nCompleteSignExtend=yes\r\n"
    "CompleteMemoryOperations=yes\r\nDataMemorySize=1024\r\nCodeMemorySize=512\r\n\r\n"
    "[Instruction Encoding]\r\nNumberOfOpcodes=16\r\nNumberOfRegisters=8\r\n\r\n"
    "[Instructions]\r\n;Opcode  |Type|Mnemonic Representation\r\n"
    "nop      | R  |\r\naddi     | I  |r2,r1,i\r\nlw       | I  |r2,i(r1)\r\nsw       | I  |i(r1),r2\r\n"
    "j        | J  |j\r\n\r\n"
    "[Microprogrammed Architecture]\r\nMicroCodeSize=64\r\nConstantSize=12\r\nNumberOfJumpTables=1\r\n"
    "RRFormalA=1\r\nRRFormalB=2\r\nRAF=[]\r\nRBF=[]\r\nWF=[2]\r\nRAA=no\r\nRBA=no\r\nWA=no\r\n\r\n"
    "[Extra Registers]\r\nTMP\r\n\r\n"
    "[Pipelined Architecture]\r\nBlindRegisterFileReading=yes\r\nOnlyStallWhenNecessary=yes\r\n";

const char* const Functionality =
    "[Pipeline Functionality]\r\n"
    ";Opcode|A Formal|B Formal|C Formal|IR ext  |S1      |S2      |ALU     |Comp    |Mem\r\n"
    "nop    |1       |2       |        |        |        |        |        |        |        \r\n"
    "addi   |1       |2       |2       |A       |IR      |Word    |ADD     |        |        \r\n"
    "lw     |1       |2       |2       |A       |IR      |Word    |ADD     |        |RW      \r\n"
    "sw     |1       |2       |        |A       |IR      |Word    |ADD     |        |WW      \r\n"
    "j      |1       |2       |        |PC1     |IR      |Word    |ADD     |True    |        \r\n\r\n";

std::string Microcode(const std::string& jumpTarget = "jump") {
    return "[Microcode]\r\n"
           ";uAR |Label |ALU   |S1    |S2    |Dest  |ExtIR |Const |JCond |Adr   |Mem   |MAdr  |MDest "
           "|Regs\r\n"
           "0000 |fetch |      |      |      |      |      |      |Mbusy |fetch |RW    |PC    |IR    |\r\n"
           "0001 |      |ADD   |PC    |Const |PC    |      |4     |Jump1 |      |      |      |      |RR\r\n"
           "0002 |addi  |ADD   |A     |IR    |C     |Word  |      |      |      |      |      |      |\r\n"
           "0003 |      |      |      |      |      |      |      |True  |fetch |      |      |      |WF2\r\n"
           "0004 |lw    |ADD   |A     |IR    |MAR   |Word  |      |      |      |      |      |      |\r\n"
           "0005 |lwait |      |      |      |      |      |      |Mbusy |lwait |RW    |MAR   |MDR   |\r\n"
           "0006 |      |S1    |MDR   |      |C     |      |      |      |      |      |      |      |\r\n"
           "0007 |      |      |      |      |      |      |      |True  |fetch |      |      |      |WF2\r\n"
           "0008 |sw    |ADD   |A     |IR    |MAR   |Word  |      |      |      |      |      |      |\r\n"
           "0009 |      |S2    |      |B     |MDR   |      |      |      |      |      |      |      |\r\n"
           "000A |swait |      |      |      |      |      |      |Mbusy |swait |WW    |MAR   |      |\r\n"
           "000B |      |      |      |      |      |      |      |True  |fetch |      |      |      |\r\n"
           "000C |jump  |ADD   |PC    |IR    |PC    |Word  |      |True  |fetch |      |      |      "
           "|\r\n\r\n"
           "[Jump Tables]\r\n;Opcode  |Jump Table 1\r\n"
           "nop      |fetch\r\naddi     |addi\r\nlw       |lw\r\nsw       |sw\r\nj        |" +
           jumpTarget + "\r\n\r\n";
}

// R1 = 5, R2 = 12, the word 12 stored at 0x200 and loaded into R3, R4 = 13, then a self-loop at 0x14.
const char* const Program = "[Code Memory Content]\r\n"
                            "start | addi r1,r0,5\r\n"
                            "      | addi r2,r1,7\r\n"
                            "      | sw   0x200(r0),r2\r\n"
                            "      | lw   r3,0x200(r0)\r\n"
                            "      | addi r4,r3,1\r\n"
                            "halt  | j    halt\r\n";
constexpr std::uint32_t HaltAddress = 0x14;

const char* const Data =
    "[Data Memory]\r\nSize=2\r\nBase=0\r\n\r\n[Data Memory Content]\r\n204:  0000ABCD\r\n";

std::string PipeProject(const std::string& code, bool forwarding, int delaySlots, int accessTime) {
    return "[Pipelined Architecture Project]\r\nPipelineFunctionality=t.pfu\r\nInstructionMemory=" + code +
           "\r\nDataMemory=t.dat\r\nMemoryAccessTime=" + std::to_string(accessTime) +
           "\r\nForwarding=" + (forwarding ? "yes" : "no") + "\r\nDelaySlot=" + std::to_string(delaySlots) +
           "\r\n";
}

std::string MicroProject(const std::string& microcode, int accessTime) {
    return "[Microprogrammed Architecture Project]\r\nMicrocode=" + microcode +
           "\r\nInstructionMemory=t.cod\r\nDataMemory=t.dat\r\nMemoryAccessTime=" +
           std::to_string(accessTime) + "\r\n";
}

const std::vector<std::string> PipelinedRegisters = {"PC",   "PC1", "COND", "A",  "B",   "RES1", "RES2",
                                                     "SMDR", "MAR", "LMDR", "IR", "IR1", "IR2",  "IR3"};
const std::vector<std::string> MicroprogrammedRegisters = {"uAR", "A",   "B",  "C",  "PC",
                                                           "MAR", "MDR", "IR", "TMP"};

using TRun = test::TCliRun;

class CliRunTest : public ::testing::Test {
protected:
    CliRunTest() {
        config = folder.Write("t.dcf", Configuration);
        folder.Write("t.pfu", Functionality);
        folder.Write("t.mco", Microcode());
        folder.Write("t.cod", Program);
        folder.Write("t.dat", Data);
        pipe = folder.Write("p.ppr", PipeProject("t.cod", true, 0, 1));
        micro = folder.Write("m.mpr", MicroProject("t.mco", 2));
    }

    // The runner started in the given folder (the test's folder by default).
    TRun Run(const std::vector<std::string>& arguments, const std::string& in = "") const {
        return test::RunCli(arguments, in.empty() ? folder.Path().string() : in, folder.File("stderr.txt"));
    }

    // A run with --json that must succeed and print one JSON object.
    TJson Json(const std::string& project, std::vector<std::string> options = {}) const {
        std::vector<std::string> arguments{"run", project, "--config", config, "--json"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const TRun run = Run(arguments);
        TJson json;
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        EXPECT_TRUE(TJsonReader(run.Out).ReadAll(json)) << run.Out;
        return json;
    }

    static std::uint32_t Hex(const TJson& value) {
        return static_cast<std::uint32_t>(std::stoul(value.Text, nullptr, 16));
    }
    static std::uint32_t Reg(const TJson& json, int r) {
        return Hex(json["regfile"].Items.at(static_cast<std::size_t>(r)));
    }

    TTempDir folder;
    std::string config, pipe, micro;
};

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
        {"m.mpr", "--break", "COND=1"}, // a register of the other machine
        {"p.ppr", "--break", "R8=1"},   // eight registers: R0 to R7
        {"p.ppr", "--break", "PC=1", "--break", "A=1", "--break", "B=1", "--break", "IR=1", "--break",
         "MAR=1", "--break", "LMDR=1"},
        {"m.mpr", "--break", "R1=1", "--break", "R2=1", "--break", "R3=1", "--break", "R4=1", "--break",
         "R5=1", "--break", "r6=1"},
    };
    for (const auto& tail : cases) {
        std::vector<std::string> arguments{"run", "--config", config};
        arguments.insert(arguments.end(), tail.begin(), tail.end());
        const TRun run = Run(arguments);
        const std::string shown = tail.empty() ? "(none)" : tail.back();
        EXPECT_EQ(run.Status, 2) << shown;
        EXPECT_EQ(run.Out, "") << shown;
        ASSERT_FALSE(run.Err.empty()) << shown;
        EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << shown; // one line
    }
}

TEST_F(CliRunTest, FilesThatCannotBeOpenedExitWithTwo) {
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
    const TJson json = Json("p.ppr", {"--cycles", "40"});
    EXPECT_EQ(json.Keys(), (std::vector<std::string>{"machine", "cycle", "status", "messages", "registers",
                                                     "regfile", "stats", "seconds", "cycles_per_second"}));
    EXPECT_EQ(json["machine"].Text, "pipelined");
    EXPECT_EQ(json["cycle"].Number, 40);
    EXPECT_EQ(json["status"].Number, 0);
    EXPECT_TRUE(json["messages"].Items.empty());
    EXPECT_EQ(json["registers"].Keys(), PipelinedRegisters);
    for (const TJson& value : json["registers"].Values)
        EXPECT_EQ(value.Text.size(), 8u) << value.Text;
    EXPECT_EQ(json["registers"]["IR"].Text, "4FFFFFFC"); // the word of "j halt", not its text
    ASSERT_EQ(json["regfile"].Items.size(), 8u);
    EXPECT_EQ(Reg(json, 0), 0u);
    EXPECT_EQ(Reg(json, 1), 5u);
    EXPECT_EQ(Reg(json, 2), 12u);
    EXPECT_EQ(Reg(json, 3), 12u);
    EXPECT_EQ(Reg(json, 4), 13u);
    // Six instructions from address 0, one self-loop every third cycle once the pipeline is full.
    const double retired = json["stats"]["retired"].Number;
    EXPECT_GE(retired, 10);
    EXPECT_LT(retired, 40);
    EXPECT_DOUBLE_EQ(json["stats"]["cpi"].Number, 40 / retired);
    EXPECT_GE(json["seconds"].Number, 0);

    const TJson one = Json("p.ppr", {"--cycles", "1"});
    EXPECT_EQ(one["cycle"].Number, 1);
    EXPECT_EQ(one["stats"]["retired"].Number, 0);
    EXPECT_EQ(one["stats"]["cpi"].Kind, TJson::TKind::Null);
}

TEST_F(CliRunTest, JsonOfTheMicroprogrammedMachineWithMemory) {
    const TJson json = Json("m.mpr", {"--cycles", "300", "--memory"});
    EXPECT_EQ(json.Keys(), (std::vector<std::string>{"machine", "cycle", "status", "messages", "registers",
                                                     "regfile", "memory", "seconds", "cycles_per_second"}));
    EXPECT_EQ(json["machine"].Text, "microprogrammed");
    EXPECT_EQ(json["cycle"].Number, 300);
    EXPECT_EQ(json["registers"].Keys(), MicroprogrammedRegisters);
    EXPECT_EQ(Reg(json, 4), 13u);
    const std::vector<std::string> memory = json["memory"].Strings();
    ASSERT_EQ(memory.size(), 256u);           // the whole shared memory of 1024 bytes
    EXPECT_EQ(memory[0], "10400005");         // the program shares the memory: addi r1,r0,5
    EXPECT_EQ(memory[0x200 / 4], "0000000C"); // stored by the program
    EXPECT_EQ(memory[0x204 / 4], "0000ABCD"); // from the data file

    const TJson pipeMemory = Json("p.ppr", {"--cycles", "40", "--memory"});
    ASSERT_EQ(pipeMemory["memory"].Items.size(), 256u); // the data memory only
    EXPECT_EQ(pipeMemory["memory"].Items[0].Text, "00000000");
    EXPECT_EQ(pipeMemory["memory"].Items[0x200 / 4].Text, "0000000C");
}

TEST_F(CliRunTest, TextOutputNamesEveryRegister) {
    for (const bool pipelined : {true, false}) {
        const TRun run = Run({"run", pipelined ? "p.ppr" : "m.mpr", "--config", config, "--cycles", "300"});
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_NE(run.Out.find("Cycle: 300\n"), std::string::npos) << run.Out;
        for (const std::string& name : pipelined ? PipelinedRegisters : MicroprogrammedRegisters)
            EXPECT_NE(run.Out.find("\n" + name + "="), std::string::npos) << name;
        EXPECT_NE(run.Out.find("00000000 00000005 0000000C 0000000C 0000000D"), std::string::npos) << run.Out;
        EXPECT_EQ(run.Out.find("Retired: ") != std::string::npos, pipelined) << run.Out;
    }
}

TEST_F(CliRunTest, ABreakpointStopsTheRun) {
    struct TCase {
        std::string Project, Break;
    };
    const TCase cases[] = {
        {"p.ppr", "R2=12"}, {"m.mpr", "R2=0xC"}, {"p.ppr", "ir3=0x4FFFFFFC"}, {"m.mpr", "pc=20"}};
    for (const TCase& c : cases) {
        const TJson json = Json(c.Project, {"--cycles", "1000", "--break", c.Break});
        EXPECT_EQ(json["status"].Number, 32) << c.Break;
        EXPECT_EQ(json["messages"].Strings(), std::vector<std::string>{"Breakpoint condition met"})
            << c.Break;
        EXPECT_LT(json["cycle"].Number, 1000) << c.Break;
        EXPECT_EQ(Reg(json, 1), 5u) << c.Break;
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
    const TCase cases[] = {{"p.ppr", SIGINT, 130, true},
                           {"m.mpr", SIGTERM, 143, true},
                           {"p.ppr", SIGTERM, 143, false},
                           {"m.mpr", SIGINT, 130, false}};
    for (const TCase& c : cases) {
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
            const TJson whole = Json(c.Project, {"--cycles", "10"});
            EXPECT_EQ(json.Keys(), whole.Keys());
            EXPECT_EQ(json["registers"].Keys(), whole["registers"].Keys());
            EXPECT_EQ(json["status"].Number, 0);
            EXPECT_TRUE(json["messages"].Items.empty());
            cycle = static_cast<std::int64_t>(json["cycle"].Number);
        } else {
            const std::size_t at = run.Out.find("\nCycle: ");
            ASSERT_NE(at, std::string::npos) << run.Out;
            cycle = std::stoll(run.Out.substr(at + 8));
            EXPECT_NE(run.Out.find("\nCycles per second: "), std::string::npos) << run.Out;
            EXPECT_EQ(run.Out.find("Message: "), std::string::npos) << run.Out;
        }
        EXPECT_EQ(cycle % 4096, 0) << cycle;
        EXPECT_LT(cycle, 100000000);
    }
}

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
    EXPECT_EQ(trace.rfind("     0  00000000: 10400005  addi R1,R0,0x000005\r\n", 0), 0u) << trace;
    EXPECT_NE(trace.find("     1  00000004: "), std::string::npos) << trace;
    std::size_t lines = 0;
    for (std::size_t at = trace.find("\r\n"); at != std::string::npos; at = trace.find("\r\n", at + 1))
        ++lines;
    EXPECT_GE(lines, 6u);
    EXPECT_LE(lines, 13u); // at most one line per cycle and one at reset
}

TEST_F(CliRunTest, OptionsOverrideTheProjectsSettings) {
    folder.Write("slow.ppr", PipeProject("t.cod", false, 0, 1));
    folder.Write("fast.ppr", PipeProject("t.cod", true, 2, 3));
    const std::vector<std::string> cycles{"--cycles", "30", "--memory"};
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
    EXPECT_NE(overridden, state(Json("slow.ppr", cycles)));

    folder.Write("slow.mpr", MicroProject("t.mco", 5));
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
    EXPECT_EQ(corrupt["cycle"].Number, 10);
    // A configuration without its first key is reported first and the rest of it is used; the run
    // through the cleared code memory ends with a fetch beyond it.
    std::string text = Configuration;
    const std::string firstKey = "AluDivAndMult=no\r\n";
    text.erase(text.find(firstKey), firstKey.size());
    const std::string broken = folder.Write("broken.dcf", text);
    const TRun both = Run({"run", "corrupt.ppr", "--config", broken, "--json"});
    TJson json;
    ASSERT_TRUE(TJsonReader(both.Out).ReadAll(json)) << both.Out;
    EXPECT_EQ(
        json["messages"].Strings(),
        (std::vector<std::string>{"File Format Corrupt; configuration may be incorrect",
                                  "File Format Corrupt; memory modules and pipeline functionality not loaded",
                                  "Address 0x00000200 out of range"}));
    EXPECT_EQ(json["regfile"].Items.size(), 8u);

    // An undefined label: the assembly error is shown with "Proceed anyway?", and the run goes on.
    folder.Write("bad.mco", Microcode("nowhere"));
    folder.Write("bad.mpr", MicroProject("bad.mco", 1));
    const TRun run = Run({"run", "bad.mpr", "--config", config, "--json", "--cycles", "25"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out.find('\r'), std::string::npos); // control characters are escaped
    TJson bad;
    ASSERT_TRUE(TJsonReader(run.Out).ReadAll(bad)) << run.Out;
    const std::vector<std::string> messages = bad["messages"].Strings();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("Undefined label (j: nowhere)", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1], "Undefined label (j: nowhere)\r\nProceed anyway?");
    EXPECT_EQ(bad["cycle"].Number, 25);

    // A jump out of memory: the run stops after the fetch and the error is reported.
    folder.Write("wild.cod", "[Code Memory Content]\r\n | j 0x1000\r\n");
    folder.Write("wild.ppr", PipeProject("wild.cod", true, 0, 1));
    const TJson wild = Json("wild.ppr", {"--cycles", "100"});
    EXPECT_EQ(wild["status"].Number, 16);
    EXPECT_EQ(wild["messages"].Strings(), std::vector<std::string>{"Address 0x00001000 out of range"});
    EXPECT_LT(wild["cycle"].Number, 100);
}

TEST_F(CliRunTest, TheConfigurationFollowsTheStartUpRule) {
    // Without --config the folder's first "*.dcf" is the configuration; without one, the defaults
    // (32 registers, no instructions: nothing assembles).
    const TTempDir other;
    for (const char* name : {"t.pfu", "t.mco", "t.cod", "t.dat", "p.ppr", "m.mpr"})
        other.Write(name, TTempDir::Read(folder.File(name)));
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
        EXPECT_NE(defaults[1], "00000005") << project;
        other.Write("machine.dcf", Configuration);
        const std::vector<std::string> found = regfile(project);
        ASSERT_EQ(found.size(), 8u) << project;
        EXPECT_EQ(std::vector<std::string>(found.begin(), found.begin() + 5),
                  (std::vector<std::string>{"00000000", "00000005", "0000000C", "0000000C", "0000000D"}))
            << project;
        std::filesystem::remove(other.File("machine.dcf"));
    }
}

} // namespace
} // namespace dravik
