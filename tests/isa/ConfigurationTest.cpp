/*
 * Checks how a processor configuration is read from, written to and edited in memory, and how it
 * feeds the encoding and unravel objects. Most tests start from one complete example text, swap a
 * few lines in it, write it to a temporary directory with CR LF line ends, load it and compare
 * getters and the corrupt flag. Others go through setters, save, and compare bytes or load the
 * file into a second object. The fixture holds one configuration per test, so within a test each
 * load or setter acts on what the earlier ones left. Expected numbers follow from a 32-bit
 * instruction word that the opcode, register and immediate fields share.
 */
#include "isa/Configuration.h"

#include "common/Errors.h"
#include "common/FileIO.h"
#include "isa/Encoding.h"
#include "isa/Unravel.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

namespace dravik {
namespace {

namespace fs = std::filesystem;

// The lines of a text joined with CR LF.
std::string Crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Each LF gets a CR, even one that already follows a CR, so the input must have plain LF
        // line ends.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The defaults with add, lw and j as opcodes 0 to 2, as written.
const std::string Example = "[General Options]\n"
                            "AluDivAndMult=no\n"
                            "CompleteComparatorSet=yes\n"
                            "CompleteSignExtend=yes\n"
                            "CompleteMemoryOperations=yes\n"
                            "DataMemorySize=1024\n"
                            "CodeMemorySize=512\n"
                            "\n"
                            "[Instruction Encoding]\n"
                            "NumberOfOpcodes=64\n"
                            "NumberOfRegisters=32\n"
                            "\n"
                            "[Instructions]\n"
                            ";Opcode  |Type|Mnemonic Representation\n"
                            "add      | R  |r1,r2,r3\n"
                            "lw       | I  |r2,i(r1)\n"
                            "j        | J  |j\n"
                            "\n"
                            "[Microprogrammed Architecture]\n"
                            "MicroCodeSize=256\n"
                            "ConstantSize=12\n"
                            "NumberOfJumpTables=3\n"
                            "RRFormalA=1\n"
                            "RRFormalB=2\n"
                            "RAF=[]\n"
                            "RBF=[]\n"
                            "WF=[1,3]\n"
                            "RAA=no\n"
                            "RBA=no\n"
                            "WA=no\n"
                            "\n"
                            "[Extra Registers]\n"
                            "\n"
                            "[Pipelined Architecture]\n"
                            "BlindRegisterFileReading=yes\n"
                            "OnlyStallWhenNecessary=yes\n";

// The example with whole lines replaced (the first line equal to each "from").
std::string ExampleWith(const std::vector<std::pair<std::string, std::string>>& replacements) {
    std::string text = Example;
    // Replacements run in order on the text already changed, so a later "from" can also match a
    // line that an earlier one put in.
    for (const auto& [from, to] : replacements) {
        // The added LF ties the match to the end of a line, so "ConstantSize=1" would not match
        // "ConstantSize=12". The start is not tied, so "from" has to be the whole line.
        const std::size_t at = text.find(from + "\n");
        // This check does not end the test: a line that isn't found is reported by its text and
        // skipped, and the remaining replacements still apply.
        EXPECT_NE(at, std::string::npos) << from;
        // With a non-empty "to" the old LF stays in place, so "to" carries no final LF, but LFs
        // inside it split one line into several.
        if (at != std::string::npos)
            text.replace(at, from.size() + (to.empty() ? 1 : 0), to); // "" drops the line
    }
    return text;
}

// Turns a set of formals into a string of digits, so {2, 6} becomes "26" and the empty set "". It
// also asks for 0 and 7, which lie outside the 1 to 6 formals used here, so a stray member there
// would show up in the comparison.
std::string Members(const std::function<bool(int)>& member) {
    std::string text;
    for (int k = 0; k <= 7; ++k)
        if (member(k)) text += std::to_string(k);
    return text;
}

// Gives each test its own directory, file access object and default configuration. GoogleTest
// builds a new fixture object for each test, so no settings pass from one test to the next.
class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string unique;
        // The test name becomes part of a path, so whatever is not a letter or digit turns into an
        // underscore. The cast matters because std::isalnum is undefined for negative char values.
        for (char c : test)
            unique += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        // The random number keeps two runs of the same test in separate directories unless the
        // numbers happen to coincide.
        dir = fs::temp_directory_path() /
              ("dravik-isa-" + unique + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed deletion without throwing, so a leftover
        // directory does not fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    void WriteFile(const std::string& name, const std::string& bytes) const {
        // Binary mode keeps the CR LF bytes exactly as given on platforms that translate line
        // ends. The temporary stream closes at the end of this statement, so the file is complete
        // before anything opens it.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // A file that cannot be opened gives an empty string rather than an error, so a missing file
    // shows up as a failed comparison in the caller.
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Loads text (LF line ends, written as CR LF) into the configuration; returns the corrupt flag.
    bool Load(const std::string& text) {
        // The same file is overwritten on each call, and the load goes into the fixture's
        // configuration, not a new one. Tests that load repeatedly therefore also check that
        // values from the previous load do not linger.
        WriteFile("in.dcf", Crlf(text));
        return configuration.LoadFromFile(io, Path("in.dcf"));
    }
    std::string SavedBytes() {
        // Saving has side effects that tests rely on: the configuration takes over the path as its
        // file name and its modified flag is cleared.
        configuration.SaveToFile(io, Path("out.dcf"));
        return ReadFile("out.dcf");
    }

    fs::path dir;
    TFileIO io;
    TConfiguration configuration;
};

// Sets only what differs from the defaults, so the other lines of the example check the default
// values. Opcode 0 gets no type because R is the default, and the unnamed opcodes 3 to 63 must
// leave no line in the table.
TEST_F(ConfigurationTest, SavesTheDocumentedExampleByteForByte) {
    configuration.SetOpcodeName(0, "add");
    configuration.SetOpcodeRepresentation(0, "r1,r2,r3");
    configuration.SetOpcodeName(1, "lw");
    configuration.SetOpcodeType(1, IType);
    configuration.SetOpcodeRepresentation(1, "r2,i(r1)");
    configuration.SetOpcodeName(2, "j");
    configuration.SetOpcodeType(2, JType);
    configuration.SetOpcodeRepresentation(2, "j");
    // Must hold before saving, or the last check below could not show that saving clears the flag.
    ASSERT_TRUE(configuration.Modified());

    EXPECT_EQ(SavedBytes(), Crlf(Example));
    EXPECT_EQ(configuration.FileName(), Path("out.dcf"));
    EXPECT_FALSE(configuration.Modified());
}

// The name column is 9 characters wide, as in "add" plus six spaces. This name has 11, so it is
// written whole, without padding, and pushes the bar to the right.
TEST_F(ConfigurationTest, LongNamesAreNotCutWhenWritten) {
    configuration.SetOpcodeName(0, "abcdefghijk");
    configuration.SetOpcodeRepresentation(0, "r1");
    const std::string bytes = SavedBytes();
    EXPECT_NE(bytes.find("\r\nabcdefghijk| R  |r1\r\n"), std::string::npos);
}

// Gives the settings values other than their defaults, so one that is not saved or not loaded
// shows up as a default or a minimum after the round trip.
TEST_F(ConfigurationTest, EverySettingSurvivesSaveAndLoad) {
    TConfiguration& c = configuration;
    c.SetAluDivAndMult(true);
    c.SetCompleteComparatorSet(false);
    c.SetCompleteSignExtend(false);
    c.SetCompleteMemoryOperations(false);
    c.SetDataMemorySize(32768);
    c.SetCodeMemorySize(64);
    c.SetNumberOfOpcodes(128);
    // Has to come before the formals are set. 128 opcodes take 7 bits and leave 25; with 4-bit
    // register numbers that makes 6 formals, while the default 32 registers would allow 5, and
    // formal 6 below would be lowered or ignored.
    c.SetNumberOfRegisters(16); // 6 formals
    c.SetOpcodeName(2, "addi");
    c.SetOpcodeType(2, IType);
    c.SetOpcodeRepresentation(2, "r1, r2,  i  ");
    c.SetOpcodeName(5, "jal");
    c.SetOpcodeType(5, JType);
    // 127 is the last opcode once the count is 128. Under the default count of 64 it would be out
    // of range and the call would do nothing.
    c.SetOpcodeName(127, "halt");
    c.SetMicroCodeSize(1024);
    c.SetConstantSize(0);
    c.SetNumberOfJumpTables(4);
    c.SetRRFormalA(6);
    c.SetRRFormalB(4);
    c.SetRAF(2, true);
    c.SetRAF(6, true);
    c.SetRBF(1, true);
    // Clears both default members, so the file holds an empty list, which must come back empty and
    // not as the default 1 and 3.
    c.SetWF(1, false);
    c.SetWF(3, false);
    c.SetRAA(true);
    c.SetRBA(true);
    c.SetWA(true);
    // Indexes 1 and 9 leave gaps on purpose: after loading, the two names are expected at 0 and 1.
    c.SetExtraRegister(1, "Temp");
    c.SetExtraRegister(9, "X9");
    c.SetBlindRegisterFileReading(false);
    c.SetOnlyStallWhenNecessary(false);
    const std::string first = SavedBytes();

    // A second object starts from the defaults, so matching values can only have come through the
    // file.
    TConfiguration r;
    ASSERT_FALSE(r.LoadFromFile(io, Path("out.dcf")));
    EXPECT_TRUE(r.AluDivAndMult());
    EXPECT_FALSE(r.CompleteComparatorSet());
    EXPECT_FALSE(r.CompleteSignExtend());
    EXPECT_FALSE(r.CompleteMemoryOperations());
    EXPECT_EQ(r.DataMemorySize(), 32768);
    EXPECT_EQ(r.CodeMemorySize(), 64);
    EXPECT_EQ(r.NumberOfOpcodes(), 128);
    EXPECT_EQ(r.NumberOfRegisters(), 16);
    // Named rows come back moved down to opcodes 0, 1, 2 in their order.
    EXPECT_EQ(r.Instruction(0).Name, "addi");
    EXPECT_EQ(r.Instruction(0).Type, IType);
    EXPECT_EQ(r.Instruction(0).Representation, "r1, r2,  i  ");
    EXPECT_EQ(r.Instruction(1).Name, "jal");
    EXPECT_EQ(r.Instruction(1).Type, JType);
    EXPECT_EQ(r.Instruction(1).Representation, "");
    EXPECT_EQ(r.Instruction(2).Name, "halt");
    EXPECT_EQ(r.Instruction(3).Name, "");
    EXPECT_EQ(r.MicroCodeSize(), 1024);
    EXPECT_EQ(r.ConstantSize(), 0);
    EXPECT_EQ(r.NumberOfJumpTables(), 4);
    EXPECT_EQ(r.RRFormalA(), 6);
    EXPECT_EQ(r.RRFormalB(), 4);
    EXPECT_EQ(Members([&](int k) { return r.RAF(k); }), "26");
    EXPECT_EQ(Members([&](int k) { return r.RBF(k); }), "1");
    EXPECT_EQ(Members([&](int k) { return r.WF(k); }), "");
    EXPECT_TRUE(r.RAA());
    EXPECT_TRUE(r.RBA());
    EXPECT_TRUE(r.WA());
    EXPECT_EQ(r.ExtraRegister(0), "Temp");
    EXPECT_EQ(r.ExtraRegister(1), "X9");
    EXPECT_EQ(r.NumberOfExtraRegisters(), 2);
    EXPECT_FALSE(r.BlindRegisterFileReading());
    EXPECT_FALSE(r.OnlyStallWhenNecessary());
    EXPECT_EQ(r.FileName(), Path("out.dcf"));
    EXPECT_FALSE(r.Modified());

    // Writing what was read reproduces the file.
    r.SaveToFile(io, Path("again.dcf"));
    // The names now sit at opcodes 0 to 2 instead of 2, 5 and 127, yet the bytes match because
    // unnamed opcodes are not written.
    EXPECT_EQ(ReadFile("again.dcf"), first);
}

TEST_F(ConfigurationTest, AllOf256NamedOpcodesAreKeptAndA257thLineIsNotRead) {
    configuration.SetNumberOfOpcodes(256);
    for (int opcode = 0; opcode < 256; ++opcode)
        configuration.SetOpcodeName(opcode, "op" + std::to_string(opcode));
    std::string bytes = SavedBytes();
    // The name is padded to 9 characters and the empty representation ends the row right after the
    // second bar, so the inserted line lands directly behind the last of the 256 rows.
    const std::string last = "op255    | R  |\r\n";
    const std::size_t at = bytes.find(last);
    ASSERT_NE(at, std::string::npos);
    bytes.insert(at + last.size(), "extra    | J  |x\r\n");
    WriteFile("big.dcf", bytes);

    TConfiguration r;
    EXPECT_FALSE(r.LoadFromFile(io, Path("big.dcf")));
    // Built after the load, so that it sees the names just read; FindOpcode answers -1 for a name
    // it does not know.
    const TEncoding encoding(r);
    for (int opcode = 0; opcode < 256; ++opcode)
        ASSERT_EQ(r.Instruction(opcode).Name, "op" + std::to_string(opcode));
    EXPECT_EQ(encoding.FindOpcode("extra"), -1);
    EXPECT_EQ(r.MicroCodeSize(), 256); // reading went on after the table
}

// One edit of the example, the value to look at afterwards and the expected corrupt flag. Get
// returns a number for every kind of setting, so flags are turned into 1 or 0 and a name into its
// length.
struct TReadCase {
    const char* Title;
    std::vector<std::pair<std::string, std::string>> Replacements;
    std::function<std::int32_t(const TConfiguration&)> Get;
    std::int32_t Expected;
    bool Corrupt;
};

TEST_F(ConfigurationTest, ReadingNormalisesClampsAndFlagsFaults) {
    using C = const TConfiguration&;
    // A number that can be read but does not fit is corrected silently: 1000 drops to the power of
    // two below it, 512, and 100000 to the top of the range, 32768. A line that is missing or has
    // no "=" sets the corrupt flag and gives the low end of the range, not the default: 16 opcodes
    // instead of 64. Formals are limited by the counts in the same file: 256 registers take 8
    // bits, 26 / 8 gives 3, so formal 5 becomes 3.
    const std::vector<TReadCase> cases = {
        {"1000 gives 512",
         {{"DataMemorySize=1024", "DataMemorySize=1000"}},
         [](C c) { return c.DataMemorySize(); },
         512,
         false},
        {"above range",
         {{"CodeMemorySize=512", "CodeMemorySize=100000"}},
         [](C c) { return c.CodeMemorySize(); },
         32768,
         false},
        {"negative",
         {{"CodeMemorySize=512", "CodeMemorySize=-5"}},
         [](C c) { return c.CodeMemorySize(); },
         64,
         false},
        {"0 gives 4",
         {{"NumberOfRegisters=32", "NumberOfRegisters=0"}},
         [](C c) { return c.NumberOfRegisters(); },
         4,
         false},
        {"hexadecimal",
         {{"NumberOfOpcodes=64", "NumberOfOpcodes=0x40"}},
         [](C c) { return c.NumberOfOpcodes(); },
         64,
         false},
        {"opcode minimum",
         {{"NumberOfOpcodes=64", "NumberOfOpcodes=3"}},
         [](C c) { return c.NumberOfOpcodes(); },
         16,
         false},
        {"missing number", {{"NumberOfOpcodes=64", ""}}, [](C c) { return c.NumberOfOpcodes(); }, 16, true},
        {"no equals",
         {{"DataMemorySize=1024", "DataMemorySize 1024"}},
         [](C c) { return c.DataMemorySize(); },
         64,
         true},
        {"microcode size",
         {{"MicroCodeSize=256", "MicroCodeSize=5000"}},
         [](C c) { return c.MicroCodeSize(); },
         1024,
         false},
        {"constant size",
         {{"ConstantSize=12", "ConstantSize=-3"}},
         [](C c) { return c.ConstantSize(); },
         0,
         false},
        {"jump tables",
         {{"NumberOfJumpTables=3", "NumberOfJumpTables=9"}},
         [](C c) { return c.NumberOfJumpTables(); },
         4,
         false},
        {"formal above five", {{"RRFormalB=2", "RRFormalB=7"}}, [](C c) { return c.RRFormalB(); }, 5, false},
        {"formal below one", {{"RRFormalA=1", "RRFormalA=0"}}, [](C c) { return c.RRFormalA(); }, 1, false},
        {"formals follow the counts read",
         {{"NumberOfRegisters=32", "NumberOfRegisters=256"}, {"RRFormalB=2", "RRFormalB=5"}},
         [](C c) { return c.RRFormalB(); },
         3,
         false},
        {"flag by letter Y", {{"RAA=no", "RAA=Yellow"}}, [](C c) { return c.RAA() ? 1 : 0; }, 1, false},
        {"missing flag",
         {{"OnlyStallWhenNecessary=yes", ""}},
         [](C c) { return c.OnlyStallWhenNecessary() ? 1 : 0; },
         0,
         true},
        {"missing instructions header",
         {{"[Instructions]", "[Instruction List]"}},
         [](C c) { return static_cast<std::int32_t>(c.Instruction(0).Name.size()); },
         0,
         true},
    };
    for (const TReadCase& c : cases) {
        SCOPED_TRACE(c.Title);
        // The load has to run before Get, which reads the configuration it filled.
        EXPECT_EQ(Load(ExampleWith(c.Replacements)), c.Corrupt);
        EXPECT_EQ(c.Get(configuration), c.Expected);
    }
}

TEST_F(ConfigurationTest, MissingFirstKeySetsCorruptButTheRestIsRead) {
    // The three changed values differ from the defaults, so finding them shows that lines after
    // the missing one really were read.
    const std::string text = ExampleWith({{"AluDivAndMult=no", ""},
                                          {"CompleteSignExtend=yes", "CompleteSignExtend=no"},
                                          {"DataMemorySize=1024", "DataMemorySize=2048"},
                                          {"BlindRegisterFileReading=yes", "BlindRegisterFileReading=no"}});
    EXPECT_TRUE(Load(text));
    EXPECT_FALSE(configuration.AluDivAndMult());
    EXPECT_FALSE(configuration.CompleteSignExtend());
    EXPECT_EQ(configuration.DataMemorySize(), 2048);
    EXPECT_EQ(configuration.Instruction(1).Name, "lw");
    EXPECT_FALSE(configuration.BlindRegisterFileReading());
    EXPECT_TRUE(configuration.OnlyStallWhenNecessary());
    // Even a load that reports corruption leaves the configuration unmodified, as its values count
    // as the file's own.
    EXPECT_FALSE(configuration.Modified());
}

TEST_F(ConfigurationTest, FormalSetLists) {
    struct TCase {
        std::string Line;
        std::string Members;
        bool Corrupt;
    };
    // A number that is not a valid formal is left out without a fault, and reading goes on: [6,5]
    // gives 5. Broken syntax sets the corrupt flag but keeps what came before it: [2,x,3] gives 2
    // and never reaches the 3, and [1,2 without its closing bracket still gives both members.
    const std::vector<TCase> cases = {
        {"RAF=[1 , 2 ,  7 ]", "12", false}, // 7 is above the five formals
        {"RAF=[5,3,0,-1]", "35", false},
        {"RAF=[6,5]", "5", false},
        {"RAF=[0x4]", "4", false},
        {"RAF= [ ]", "", false},
        {"RAF=[1,2", "12", true},
        {"RAF=[a]", "", true},
        {"RAF=[2,x,3]", "2", true},
        {"RAF[1]", "", true},
        {"RAF=1,2]", "", true},
        {"RAF[=1]", "", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(Load(ExampleWith({{"RAF=[]", c.Line}})), c.Corrupt);
        EXPECT_EQ(Members([&](int k) { return configuration.RAF(k); }), c.Members);
        EXPECT_EQ(Members([&](int k) { return configuration.WF(k); }), "13"); // the next list still read
    }
}

TEST_F(ConfigurationTest, InstructionLines) {
    // Opcodes are numbered by the rows accepted, so the comment and "bad |" use up no number and
    // lw follows add as opcode 1. A row without a name, "|J|", does take one.
    const std::string text = ExampleWith({{"add      | R  |r1,r2,r3", "add      | R  |r1, r2,  r3  \n"
                                                                      "   ; an indented comment\n"
                                                                      "bad |\n"
                                                                      "  lw.x   | I  |r2,i(r1)\n"
                                                                      "odd      | Q  |z\n"
                                                                      "|J|\n"
                                                                      "sw|I|a|b"},
                                          {"lw       | I  |r2,i(r1)", "jmp|J|j"},
                                          {"j        | J  |j", "nop      |R"}});
    EXPECT_TRUE(Load(text)); // the line ending after its first "|"
    // The name is cut at its first character that is not a letter or digit, the unknown type Q
    // becomes R, and the representation is the rest of the line after the second bar, with further
    // bars and trailing spaces kept. A missing second bar, as in "nop      |R", gives an empty
    // representation without a fault.
    const std::vector<TInstruction> expected = {
        {"add", RType, "r1, r2,  r3  "},
        {"lw", IType, "r2,i(r1)"},
        {"odd", RType, "z"},
        {"", JType, ""},
        {"sw", IType, "a|b"},
        {"jmp", JType, "j"},
        {"nop", RType, ""},
        {"", RType, ""},
    };
    for (std::size_t opcode = 0; opcode < expected.size(); ++opcode) {
        SCOPED_TRACE(opcode);
        const TInstruction& row = configuration.Instruction(static_cast<int>(opcode));
        EXPECT_EQ(row.Name, expected[opcode].Name);
        EXPECT_EQ(row.Type, expected[opcode].Type);
        EXPECT_EQ(row.Representation, expected[opcode].Representation);
    }
    // A missing size would read as 2, so 256 shows that the section after the instructions was
    // still found.
    EXPECT_EQ(configuration.MicroCodeSize(), 256);
}

TEST_F(ConfigurationTest, ExtraRegisterLines) {
    // The line of three spaces takes index 2 with an empty name, unlike a truly empty line, which
    // ends the list. Ten lines are read, one of them nameless, so the count of registers is 9.
    const std::string ten = " R1.a\nT2\n   \nX3\nA4\nA5\nA6\nA7\nA8\nA9\nA10\n";
    EXPECT_FALSE(Load(ExampleWith({{"[Extra Registers]", "[Extra Registers]\n" + ten}})));
    EXPECT_EQ(configuration.ExtraRegister(0), "R1");
    EXPECT_EQ(configuration.ExtraRegister(2), "");
    EXPECT_EQ(configuration.ExtraRegister(9), "A9"); // A10 is an eleventh line
    EXPECT_EQ(configuration.NumberOfExtraRegisters(), 9);

    EXPECT_FALSE(Load(ExampleWith({{"[Extra Registers]", "[Extra Registers]\nQ\n\nZ"}})));
    EXPECT_EQ(configuration.ExtraRegister(0), "Q");
    EXPECT_EQ(configuration.ExtraRegister(1), ""); // an empty line ends the list
    EXPECT_EQ(configuration.NumberOfExtraRegisters(), 1);

    // Without its header the section is not found: the load is corrupt, and the Q read by the
    // previous load must be gone too.
    EXPECT_TRUE(Load(ExampleWith({{"[Extra Registers]", "[Extras]\nQ"}})));
    EXPECT_EQ(configuration.NumberOfExtraRegisters(), 0);
}

TEST_F(ConfigurationTest, BadFilesNeverStopTheReading) {
    // The last text has a valid section header followed by a 300-character row of bars, so the
    // instruction parser itself runs on it.
    for (const std::string& bytes : {std::string(), std::string("\x1a"), std::string("\xff\x01|[=]\r|\r\n=["),
                                     std::string("[Instructions]\r\n") + std::string(300, '|')}) {
        WriteFile("bad.dcf", bytes);
        EXPECT_TRUE(configuration.LoadFromFile(io, Path("bad.dcf")));
        EXPECT_EQ(configuration.NumberOfOpcodes(), 16);
        EXPECT_EQ(configuration.DataMemorySize(), 64);
        EXPECT_EQ(configuration.MicroCodeSize(), 2);
    }
}

TEST_F(ConfigurationTest, UnreadableFileRaisesAndChangesNothing) {
    // The change makes the value differ from the default and sets the modified flag, so the checks
    // below would notice a load that reset anything before failing.
    configuration.SetDataMemorySize(4096);
    EXPECT_THROW(configuration.LoadFromFile(io, Path("missing.dcf")), EInOutError);
    EXPECT_EQ(configuration.DataMemorySize(), 4096);
    EXPECT_EQ(configuration.FileName(), "Untitled.dcf");
    EXPECT_TRUE(configuration.Modified());
}

TEST_F(ConfigurationTest, TheLargestConfigurationReadsBackAndAFileBeyondAnyIsRefused) {
    configuration.SetNumberOfOpcodes(256);
    // 997 spaces and "r,j" make exactly 1000 characters, the longest representation a setter
    // keeps. The 256 rows then take more than 250 KiB, still below the 596 KiB limit.
    const std::string representation = std::string(997, ' ') + "r,j";
    for (int opcode = 0; opcode < 256; ++opcode) {
        configuration.SetOpcodeName(opcode, std::string(40, 'n') + std::to_string(opcode));
        configuration.SetOpcodeRepresentation(opcode, representation);
    }
    for (int index = 0; index < TConfiguration::MaxExtraRegisters; ++index)
        configuration.SetExtraRegister(index, std::string(40, 'x') + std::to_string(index));
    const std::string bytes = SavedBytes();
    TConfiguration r;
    EXPECT_FALSE(r.LoadFromFile(io, Path("out.dcf")));
    EXPECT_EQ(r.Instruction(255).Representation, representation);
    EXPECT_EQ(r.ExtraRegister(9), std::string(40, 'x') + "9");

    // The padding alone is as long as the limit, so the total exceeds it whatever the
    // configuration itself takes.
    WriteFile("huge.dcf", bytes + std::string(TFileIO::MaxFileSize(TFileKind::Configuration), ';'));
    // The exception is caught by hand because its text is compared, including the path and the
    // limit in KiB.
    try {
        r.LoadFromFile(io, Path("huge.dcf"));
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read file " + Path("huge.dcf") +
                                             ": file too large (a configuration file holds at most 596 KiB)");
    }
    // The refused load must leave the earlier, successful one in place, file name included.
    EXPECT_EQ(r.FileName(), Path("out.dcf"));
    EXPECT_EQ(r.Instruction(255).Representation, representation);
}

TEST_F(ConfigurationTest, SetDefaultsRestoresEverything) {
    ASSERT_FALSE(Load(ExampleWith({{"WF=[1,3]", "WF=[2]"}, {"ConstantSize=12", "ConstantSize=20"}})));
    // Setters after the load turn the modified flag on, so SetDefaults has to clear that flag as
    // well as the values and the file name.
    configuration.SetExtraRegister(0, "R");
    configuration.SetNumberOfRegisters(4);
    configuration.SetDefaults();
    EXPECT_EQ(configuration.FileName(), "Untitled.dcf");
    EXPECT_FALSE(configuration.Modified());
    EXPECT_EQ(configuration.NumberOfRegisters(), 32);
    EXPECT_EQ(configuration.ConstantSize(), 12);
    EXPECT_EQ(Members([&](int k) { return configuration.WF(k); }), "13");
    EXPECT_EQ(configuration.Instruction(0).Name, "");
    EXPECT_EQ(configuration.NumberOfExtraRegisters(), 0);
}

struct TDerivedCase {
    int Opcodes, Registers;
    // What the two counts must lead to; widths are in bits, and Imm1 and Imm2 stand for
    // Immediate1Width and Immediate2Width.
    int OpcodeWidth, RegisterWidth, OperandWidth, Formals, Imm1, Imm2;
};

TEST_F(ConfigurationTest, DerivedValues) {
    // For 64 opcodes and 32 registers, the opcode takes 6 bits and a register 5, leaving 32 - 6 =
    // 26 operand bits. That makes 26 / 5 = 5 formals, a first immediate of 26 - 2 * 5 = 16 bits
    // and a second of all 26. With 16 opcodes and 4 registers 28 / 2 would be 14, but the number
    // of formals stops at 6.
    for (const TDerivedCase& c :
         {TDerivedCase{64, 32, 6, 5, 26, 5, 16, 26}, TDerivedCase{16, 4, 4, 2, 28, 6, 24, 28},
          TDerivedCase{256, 256, 8, 8, 24, 3, 8, 24}, TDerivedCase{64, 256, 6, 8, 26, 3, 10, 26}}) {
        SCOPED_TRACE(std::to_string(c.Opcodes) + "/" + std::to_string(c.Registers));
        configuration.SetNumberOfOpcodes(c.Opcodes);
        configuration.SetNumberOfRegisters(c.Registers);
        EXPECT_EQ(configuration.OpcodeWidth(), c.OpcodeWidth);
        EXPECT_EQ(configuration.RegisterWidth(), c.RegisterWidth);
        EXPECT_EQ(configuration.OperandWidth(), c.OperandWidth);
        EXPECT_EQ(configuration.NumberOfFormals(), c.Formals);
        EXPECT_EQ(configuration.Immediate1Width(), c.Imm1);
        EXPECT_EQ(configuration.Immediate2Width(), c.Imm2);
    }
}

TEST_F(ConfigurationTest, FewerFormalsLowerTheRegisterFileChoices) {
    // Starts from 5 formals and sets choices above 3, so the drop to 256 registers has something
    // to correct. A single choice is lowered to the new top, 5 to 3, while set members above it
    // are removed, so WF goes from {1, 3, 5} to {1, 3}.
    configuration.SetRRFormalB(5);
    configuration.SetRAF(4, true);
    configuration.SetRBF(5, true);
    configuration.SetRBF(2, true);
    configuration.SetWF(5, true);
    configuration.SetNumberOfRegisters(256); // 5 formals to 3
    EXPECT_EQ(configuration.RRFormalA(), 1);
    EXPECT_EQ(configuration.RRFormalB(), 3);
    EXPECT_EQ(Members([&](int k) { return configuration.RAF(k); }), "");
    EXPECT_EQ(Members([&](int k) { return configuration.RBF(k); }), "2");
    EXPECT_EQ(Members([&](int k) { return configuration.WF(k); }), "13");

    configuration.SetRAF(4, true); // no fourth formal now
    // Unlike the set member above, which is ignored, a single formal out of range is stored as the
    // highest one allowed.
    configuration.SetRRFormalA(6);
    EXPECT_EQ(Members([&](int k) { return configuration.RAF(k); }), "");
    EXPECT_EQ(configuration.RRFormalA(), 3);

    configuration.SetNumberOfRegisters(32); // raising brings nothing back
    EXPECT_EQ(configuration.RRFormalB(), 3);
    EXPECT_EQ(Members([&](int k) { return configuration.WF(k); }), "13");
}

TEST_F(ConfigurationTest, SettersNormaliseAndMarkOnlyRealChanges) {
    using S = TConfiguration&;
    using C = const TConfiguration&;
    struct TCase {
        const char* Title;
        std::function<void(S)> Set;
        std::function<std::string(const TConfiguration&)> Get;
        std::string Expected;
        bool Modified;
    };
    // The modified flag depends on the value after correction, not on the argument: 1500 becomes
    // 1024, which is already stored, so nothing is marked. Likewise ".x" is cut to an empty name,
    // which opcode 0 already has. An index, type or formal out of range is ignored, and the
    // getters for opcode 64 and extra register 10 answer with an empty string.
    const std::vector<TCase> cases = {
        {"memory 1000", [](S c) { c.SetDataMemorySize(1000); },
         [](C c) { return std::to_string(c.DataMemorySize()); }, "512", true},
        {"memory 1024 again", [](S c) { c.SetDataMemorySize(1024); },
         [](C c) { return std::to_string(c.DataMemorySize()); }, "1024", false},
        {"memory 1500 is 1024", [](S c) { c.SetDataMemorySize(1500); },
         [](C c) { return std::to_string(c.DataMemorySize()); }, "1024", false},
        {"code below range", [](S c) { c.SetCodeMemorySize(0); },
         [](C c) { return std::to_string(c.CodeMemorySize()); }, "64", true},
        {"opcodes 300", [](S c) { c.SetNumberOfOpcodes(300); },
         [](C c) { return std::to_string(c.NumberOfOpcodes()); }, "256", true},
        {"registers 33", [](S c) { c.SetNumberOfRegisters(33); },
         [](C c) { return std::to_string(c.NumberOfRegisters()); }, "32", false},
        {"microcode", [](S c) { c.SetMicroCodeSize(1); },
         [](C c) { return std::to_string(c.MicroCodeSize()); }, "2", true},
        {"constant", [](S c) { c.SetConstantSize(40); }, [](C c) { return std::to_string(c.ConstantSize()); },
         "32", true},
        {"tables", [](S c) { c.SetNumberOfJumpTables(0); },
         [](C c) { return std::to_string(c.NumberOfJumpTables()); }, "1", true},
        {"same flag", [](S c) { c.SetCompleteComparatorSet(true); },
         [](C c) { return std::string(c.CompleteComparatorSet() ? "y" : "n"); }, "y", false},
        {"flag", [](S c) { c.SetWA(true); }, [](C c) { return std::string(c.WA() ? "y" : "n"); }, "y", true},
        {"name cut", [](S c) { c.SetOpcodeName(0, "  add.w"); }, [](C c) { return c.Instruction(0).Name; },
         "add", true},
        {"name cut to nothing", [](S c) { c.SetOpcodeName(0, ".x"); },
         [](C c) { return c.Instruction(0).Name; }, "", false},
        {"opcode outside", [](S c) { c.SetOpcodeName(64, "x"); }, [](C c) { return c.Instruction(64).Name; },
         "", false},
        {"bad type", [](S c) { c.SetOpcodeType(0, 3); },
         [](C c) { return std::to_string(c.Instruction(0).Type); }, "0", false},
        {"long representation", [](S c) { c.SetOpcodeRepresentation(0, std::string(1500, 'r')); },
         [](C c) {
             return std::to_string(static_cast<std::int32_t>(c.Instruction(0).Representation.size()));
         },
         "1000", true},
        {"set member", [](S c) { c.SetRBF(5, true); },
         [](C c) { return Members([&](int k) { return c.RBF(k); }); }, "5", true},
        {"member above formals", [](S c) { c.SetRAF(6, true); },
         [](C c) { return Members([&](int k) { return c.RAF(k); }); }, "", false},
        {"member already there", [](S c) { c.SetWF(3, true); },
         [](C c) { return Members([&](int k) { return c.WF(k); }); }, "13", false},
        {"extra register cut", [](S c) { c.SetExtraRegister(3, " R7+"); },
         [](C c) { return c.ExtraRegister(3); }, "R7", true},
        {"extra register outside", [](S c) { c.SetExtraRegister(10, "R"); },
         [](C c) { return c.ExtraRegister(10); }, "", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        // A new object for each case starts with the defaults and a clear modified flag; a shared
        // one would keep the flag set by an earlier case.
        TConfiguration fresh;
        c.Set(fresh);
        EXPECT_EQ(c.Get(fresh), c.Expected);
        EXPECT_EQ(fresh.Modified(), c.Modified);
    }
}

TEST_F(ConfigurationTest, ApplyCompactsExtraRegistersAndUpdatesTheViews) {
    // Both objects exist before the edits below, so they still hold the default widths until Apply
    // passes the new ones on.
    TEncoding encoding(configuration);
    TUnravel unravel;
    configuration.SetExtraRegister(1, "A");
    configuration.SetExtraRegister(4, "B");
    configuration.SetExtraRegister(9, "C");
    configuration.SetNumberOfOpcodes(256);
    configuration.SetOpcodeName(7, "store");
    EXPECT_EQ(unravel.OpcodeWidth(), 6); // nothing in force before Apply

    // Moves the names at 1, 4 and 9 to 0, 1 and 2, keeping their order, and updates both objects:
    // 256 opcodes need 8 bits, which leaves 24 for operands. The name width of 5 is the length of
    // "store", the one name set.
    configuration.Apply(encoding, unravel);
    EXPECT_EQ(configuration.NumberOfExtraRegisters(), 3);
    EXPECT_EQ(configuration.ExtraRegister(0), "A");
    EXPECT_EQ(configuration.ExtraRegister(1), "B");
    EXPECT_EQ(configuration.ExtraRegister(2), "C");
    EXPECT_EQ(configuration.ExtraRegister(3), "");
    EXPECT_EQ(unravel.OpcodeWidth(), 8);
    EXPECT_EQ(unravel.OperandWidth(), 24);
    EXPECT_EQ(encoding.NameWidth(), 5);
}

TEST(LeadingNameTest, CutsToTheLeadingRunOfLettersAndDigits) {
    // Leading spaces are skipped, then the name runs up to the first other character. An
    // underscore is not part of a name, so "_x" gives nothing.
    EXPECT_EQ(LeadingName("add.w"), "add");
    EXPECT_EQ(LeadingName("  R2d2 x"), "R2d2");
    EXPECT_EQ(LeadingName("_x"), "");
    EXPECT_EQ(LeadingName(""), "");
    // Names are compared without regard to case but over their full length, so a common beginning
    // is not enough.
    EXPECT_TRUE(SameName("AddI", "addi"));
    EXPECT_FALSE(SameName("add", "adds"));
}

} // namespace
} // namespace dravik
