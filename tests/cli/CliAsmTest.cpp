// The asm and disasm subcommands, run as the built executable, and the runner without a command.
#include "cli/CliRunner.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace dravik {
namespace {

using test::TTempDir;

using TRun = test::TCliRun;

// A configuration file with rows at given opcodes; the rows between them are unnamed (the file's rows
// carry no opcode numbers, so every row up to the last named one is written).
std::string ConfigurationText(const std::map<int, std::tuple<std::string, char, std::string>>& rows,
                              int opcodes = 64, int registers = 32) {
    // Only the two encoding sizes vary; the other settings are fixed text.
    std::string text = "[General Options]\r\nAluDivAndMult=no\r\nCompleteComparatorSet=yes\r\n"
                       "CompleteSignExtend=yes\r\nCompleteMemoryOperations=yes\r\nDataMemorySize=1024\r\n"
                       "CodeMemorySize=512\r\n\r\n[Instruction Encoding]\r\nNumberOfOpcodes=" +
                       std::to_string(opcodes) + "\r\nNumberOfRegisters=" + std::to_string(registers) +
                       "\r\n\r\n[Instructions]\r\n;Opcode  |Type|Mnemonic Representation\r\n";
    // Without rows this is -1, so the loop below writes none.
    const int last = rows.empty() ? -1 : rows.rbegin()->first;
    // A row's position is its opcode. With rows at 0, 2 and 35 the loop writes 36 of them; without
    // the fillers lw would land on opcode 2.
    for (int opcode = 0; opcode <= last; ++opcode) {
        const auto it = rows.find(opcode);
        const auto [name, type, representation] =
            it != rows.end() ? it->second : std::tuple<std::string, char, std::string>{"", 'R', ""};
        std::string line = name;
        // Pads the name to nine columns, as the header row has it. Taking the larger size keeps a
        // longer name from being cut.
        line.resize(std::max<std::size_t>(9, name.size()), ' ');
        text += line + "| " + type + "  |" + representation + "\r\n";
    }
    // These sections matter even to tests that never look at them: a configuration without them is
    // among the inputs that bring a warning on stderr, and most tests here want stderr empty.
    return text + "\r\n[Microprogrammed Architecture]\r\nMicroCodeSize=256\r\nConstantSize=12\r\n"
                  "NumberOfJumpTables=3\r\nRRFormalA=1\r\nRRFormalB=2\r\nRAF=[]\r\nRBF=[]\r\nWF=[1,3]\r\n"
                  "RAA=no\r\nRBA=no\r\nWA=no\r\n\r\n[Extra Registers]\r\n\r\n[Pipelined Architecture]\r\n"
                  "BlindRegisterFileReading=yes\r\nOnlyStallWhenNecessary=yes\r\n";
}

// Each test gets a fixture of its own, and so a fresh folder with a freshly written configuration.
class CliAsmTest : public ::testing::Test {
protected:
    // The opcodes show in the top six bits of the words below: 2 gives 08000000 and 35 gives
    // 8C000000.
    CliAsmTest() {
        config = folder.Write("example.dcf", ConfigurationText({{0, {"add", 'R', "r1,r2,r3"}},
                                                                {2, {"j", 'J', "j"}},
                                                                {35, {"lw", 'I', "r2,i(r1)"}}}));
    }

    // The stderr path lies in the test's own folder, so tests running side by side do not share
    // it.
    TRun Run(const std::vector<std::string>& arguments) const {
        return test::RunCli(arguments, "", folder.File("stderr.txt"));
    }

    TTempDir folder;
    std::string config;
};

// Shared by the assembling and disassembling tests, which put their own subcommand and --config in
// front of the arguments.
struct TCase {
    std::vector<std::string> Arguments; // after the configuration file
    std::string Out;
    int Status;
};

TEST_F(CliAsmTest, AssemblesOrMarksTheFailure) {
    const TCase cases[] = {
        {{"add R1, R2,R5"}, "00222800\n", 0},
        {{"lw R3,-4(R4)"}, "8C83FFFC\n", 0},
        {{"j label1", "--address", "0x10", "--label", "label1=0x1C"}, "08000008\n", 0},
        {{"--address", "16", "j 0x1C"}, "08000008\n", 0},
        {{"j 0x1C"}, "08000018\n", 0}, // default address 0
        {{"--label", "a=28", "--label", "b=28", "--address", "16", "j b"}, "08000008\n", 0}, // renamed
        {{"--label", "a=28", "--label", "b=28", "--address", "16", "j a"},
         "j a???\n0010: Invalid mnemonic\n",
         1},
        {{"lw R3 -4(R4)", "--address", "0x10"},
         "lw R3 ???"
         "-4(R4)\n0010: Invalid mnemonic\n",
         1},
        {{"foo R1"}, "foo??? R1\n0000: Invalid mnemonic\n", 1},
        {{"--address", "0x12344", "add R1,R2,R32"}, "add R1,R2,R32???\n12344: Invalid mnemonic\n", 1},
        {{"--", "--x"},
         "???"
         "--x\n0000: Invalid mnemonic\n",
         1}, // after "--" only operands
    };
    for (const TCase& c : cases) {
        std::vector<std::string> arguments{"asm", "--config", config};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        const TRun run = Run(arguments);
        EXPECT_EQ(run.Out, c.Out) << c.Arguments.front();
        EXPECT_EQ(run.Status, c.Status) << c.Arguments.front();
        // The marked text is the command's output, so stderr stays empty even when the status is
        // 1.
        EXPECT_EQ(run.Err, "") << c.Arguments.front();
    }
}

TEST_F(CliAsmTest, DisassemblesInEachBase) {
    const TCase cases[] = {
        {{"0x00222800"}, "add R1,R2,R5\n", 0},
        {{"0x8C83FFFC"}, "lw  R3,0xFFFC(R4)\n", 0},
        {{"--base", "hex", "0x8C83FFFC"}, "lw  R3,0xFFFC(R4)\n", 0},
        {{"--base", "udec", "0x8C83FFFC"}, "lw  R3,65532(R4)\n", 0},
        {{"0x8C83FFFC", "--base", "sdec"}, "lw  R3,-4(R4)\n", 0},
        {{"--address", "0x10", "134217736"}, "j   0x1C\n", 0}, // a decimal word; no label generated
        {{"--address", "0x10", "--label", "label1=0x1C", "0x08000008"}, "j   label1\n", 0},
        {{"0xFC000000"}, "???\n", 0},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> arguments{"disasm", "--config", config};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        const TRun run = Run(arguments);
        EXPECT_EQ(run.Out, c.Out) << c.Arguments.back();
        EXPECT_EQ(run.Status, c.Status) << c.Arguments.back();
        EXPECT_EQ(run.Err, "") << c.Arguments.back();
    }
}

TEST_F(CliAsmTest, UsesTheConfigurationsEncoding) {
    // With 256 opcodes and 256 registers each field takes 8 bits instead of 6 and 5, so the word
    // reads as opcode FF, then registers FF, 01 and 02.
    const std::string wide =
        folder.Write("wide.dcf", ConfigurationText({{255, {"rrr", 'R', "r1,r2,r3"}}}, 256, 256));
    EXPECT_EQ(Run({"asm", "--config", wide, "rrr R255,R1,R2"}).Out, "FFFF0102\n");
    EXPECT_EQ(Run({"disasm", "--config", wide, "0xFFFF0102"}).Out, "rrr R255,R1,R2\n");
}

TEST_F(CliAsmTest, ACorruptConfigurationIsReportedAndUsedAsRead) {
    // Several sections are absent, yet the add row is there, so the word comes out as with the
    // full file: the warning goes to stderr and the status stays 0.
    const std::string corrupt = folder.Write(
        "corrupt.dcf",
        "[Instruction Encoding]\r\nNumberOfOpcodes=64\r\nNumberOfRegisters=32\r\n[Instructions]\r\nadd      "
        "| R  |r1,r2,r3\r\n");
    const TRun run = Run({"asm", "--config", corrupt, "add R1,R2,R5"});
    EXPECT_EQ(run.Out, "00222800\n");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "File Format Corrupt; configuration may be incorrect\n");

    const TRun dis = Run({"disasm", "--config", corrupt, "0x00222800"});
    EXPECT_EQ(dis.Out, "add R1,R2,R5\n");
    EXPECT_EQ(dis.Err, "File Format Corrupt; configuration may be incorrect\n");
}

TEST_F(CliAsmTest, NumbersMustBeWholeNumbersInTheirBases) {
    // Each case pairs the arguments with what the message must name. A prefix without digits, a
    // capital "0X", an empty text, a trailing letter and a value of 33 bits are refused; a bad
    // label is named along with its option.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"disasm", "zzz"}, "WORD"},
        {{"disasm", "0x"}, "WORD"},
        {{"disasm", "12z"}, "WORD"},
        {{"disasm", "0x100000000"}, "WORD"},
        {{"disasm", "--address", "zz", "0"}, "--address"},
        {{"asm", "--address", "", "nop"}, "--address"},
        {{"asm", "--address", "0X10", "nop"}, "--address"},
        {{"asm", "--label", "a=zz", "j a"}, "--label a"},
        {{"disasm", "--label", "a=", "0"}, "--label a"},
    };
    for (const auto& [tail, what] : cases) {
        // The subcommand has to come first, so --config is put in between it and the rest of the
        // case.
        std::vector<std::string> arguments{tail.front(), "--config", config};
        arguments.insert(arguments.end(), tail.begin() + 1, tail.end());
        const TRun run = Run(arguments);
        EXPECT_EQ(run.Status, 2) << tail.back();
        EXPECT_EQ(run.Out, "") << tail.back();
        // Tests only the start of the message, leaving the end of the line open.
        EXPECT_EQ(run.Err.rfind("dravik-cli " + tail.front() + ": " + what + " needs a 32-bit number", 0), 0u)
            << run.Err;
    }
    // A negative decimal is the signed reading of the same 32 bits. It needs "--" before it, or
    // its minus would make it look like an option.
    EXPECT_EQ(Run({"disasm", "--config", config, "--", "-1937506308"}).Out,
              "lw  R3,0xFFFC(R4)\n"); // 0x8C83FFFC
}

TEST_F(CliAsmTest, UsageErrorsAndUnreadableFilesExitWithTwo) {
    const std::string missing = folder.File("missing.dcf");
    // Wrong usage and an unreadable configuration share status 2, which keeps them apart from
    // status 1 for a text that does not assemble. --base is refused for asm although disasm takes
    // it.
    const std::vector<std::vector<std::string>> cases{
        {},
        {"bogus"},
        {"asm", "add R1,R2,R3"},                                     // no --config
        {"asm", "--config", config},                                 // no TEXT
        {"asm", "--config", config, "add R1,R2,R3", "extra"},        // two operands
        {"asm", "--config", config, "--bogus", "1", "add R1,R2,R3"}, // unknown option
        {"asm", "--config", config, "--base", "hex", "add R1,R2,R3"},
        {"asm", "--config", config, "--label", "nolabel", "j 0"},
        {"asm", "add R1,R2,R3", "--config"}, // an option without its value
        {"asm", "--config", missing, "add R1,R2,R3"},
        {"disasm", "--config", config},
        {"disasm", "0"},
        {"disasm", "--config", config, "0", "1"},
        {"disasm", "--config", config, "--base", "oct", "0"},
        {"disasm", "--config", missing, "0"},
    };
    for (const auto& arguments : cases) {
        const TRun run = Run(arguments);
        // The first case has no arguments, and back() on an empty vector is undefined.
        const std::string shown = arguments.empty() ? "(none)" : arguments.back();
        EXPECT_EQ(run.Status, 2) << shown;
        EXPECT_EQ(run.Out, "") << shown;
        // Has to stop the test: on an empty text find gives npos, and size() - 1 wraps round to
        // the same value, so the next line would pass.
        ASSERT_FALSE(run.Err.empty()) << shown;
        EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << shown; // one line
    }
}

TEST_F(CliAsmTest, WithoutACommandTheHintNamesEveryCommand) {
    const TRun run = Run({});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "dravik-cli: missing command (asm, disasm, run, session, check); try dravik-cli --help\n");
    const TRun help = Run({"--help"});
    EXPECT_EQ(help.Status, 0);
    // The newline and indent in the pattern require each entry to begin a line of its own in the
    // help.
    for (const char* command : {"asm", "disasm", "run", "session", "check", "--version"})
        EXPECT_NE(help.Out.find(std::string("\n  dravik-cli ") + command), std::string::npos) << command;
}

} // namespace
} // namespace dravik
