// Reading check files: the values and options they may hold, and the message for each kind of fault,
// which names the file, the place in it and what is wrong.
#include <gtest/gtest.h>

#include <string>

#include "check/CheckFile.h"
#include "common/TempDir.h"

namespace dravik {
namespace {

// Parses under the fixed name "c.json", which is why the faults expected below start with it. Only
// ECheckFileError is caught; an exception of another type leaves the function and fails the test.
// A text that parses gives "no fault", so a missing fault shows up as a plain mismatch.
std::string FaultOf(const std::string& text) {
    try {
        ParseCheckFile(text, "c.json");
    } catch (const ECheckFileError& error) {
        return error.what();
    }
    return "no fault";
}

// A check file of one check with these members.
std::string OneCheck(const std::string& members, const std::string& project = "sum.ppr") {
    // The members are pasted in unescaped, so they must be JSON already: "cycles": 0 gives
    // {"project": "sum.ppr", "checks": [{"cycles": 0}]}.
    return R"({"project": ")" + project + R"(", "checks": [{)" + members + "}]}";
}

// The one file mixes JSON numbers with decimal and hexadecimal texts, and sets options on both
// levels, so that one parse covers the accepted spellings.
TEST(CheckFile, ReadsValuesInEveryBaseTheFilesAccept) {
    const TCheckFile file = ParseCheckFile(
        R"({"config": "Dravik.dcf", "project": "sub/sum.PPR", "options": {"forwarding": "off", "delay-slots": 2},
            "checks": [{"name": "a", "cycles": "0x100", "until": {"PC": "0x34", "R1": -1}, "drain": 6,
                        "options": {"delay-slots": "1", "access-time": 9, "rewind": "on"},
                        "expect": {"registers": {"R3": "0x16A", "R4": 362, "R5": "-1", "R6": "+5",
                                                 "R7": 4294967295, "R8": "-2147483648"},
                                   "memory": {"0x280": "0x16A", "644": 1},
                                   "messages": ["Address 0x00000400 out of range"], "max_cycles": 400,
                                   "retired": 10, "cpi": {"max": 1.5}}},
                       {"cycles": 7, "expect": {"retired": "0x31", "cpi": {"min": "-0.25", "max": "1.5"}}}]})",
        "dir/c.json");
    // The folder is the path given to the parser without its last part; nothing is read from disk
    // here.
    EXPECT_EQ(file.Folder, "dir");
    EXPECT_EQ(file.Config, "Dravik.dcf");
    // The kind follows from the project's ending, and "sub/sum.PPR" shows that its case does not
    // matter.
    EXPECT_EQ(file.Kind, TMachineKind::Pipelined);
    ASSERT_EQ(file.Checks.size(), 2u);
    const TCheck& check = file.Checks[0];
    EXPECT_EQ(check.Cycles, 256);
    EXPECT_EQ(check.Drain, 6);
    const std::vector<std::pair<std::string, TValue>> until{{"PC", 0x34}, {"R1", -1}};
    EXPECT_EQ(check.Until, until);
    // Values are signed 32-bit, so the unsigned spelling 4294967295 (0xFFFFFFFF) comes out as -1,
    // and "-2147483648" is the lowest value there is. Comparing vectors checks the order of the
    // registers too.
    const std::vector<std::pair<std::string, TValue>> registers{
        {"R3", 0x16A}, {"R4", 362}, {"R5", -1}, {"R6", 5}, {"R7", -1}, {"R8", INT32_MIN}};
    EXPECT_EQ(check.Expect.Registers, registers);
    // A word keeps its key as written beside the parsed address: "644" stays "644" and is not
    // turned into 0x284.
    const std::vector<TWordExpectation> memory{{"0x280", 0x280, 0x16A}, {"644", 644, 1}};
    EXPECT_EQ(check.Expect.Memory, memory);
    EXPECT_EQ(check.Expect.Messages, std::vector<std::string>{"Address 0x00000400 out of range"});
    EXPECT_EQ(check.Expect.MaxCycles, 400);
    // A bare number is an exact expectation and prints as itself, while an object with only "max"
    // prints as an upper bound.
    EXPECT_EQ(check.Expect.Retired->Text(), "10");
    EXPECT_EQ(check.Expect.Cpi->Text(), "<= 1.5");
    // Hexadecimal is accepted here as well: 0x31 is 49.
    EXPECT_EQ(file.Checks[1].Expect.Retired->Text(), "49");
    EXPECT_EQ(file.Checks[1].Expect.Cpi->Text(), "-0.25 to 1.5");

    // A check's own options replace the file's, one by one.
    const TCheckOptions options = check.Options.Over(file.Options);
    // The check sets no forwarding, so the file's "off" shows through; its delay-slots of 1 wins
    // over the file's 2.
    EXPECT_EQ(options.Forwarding, false);
    EXPECT_EQ(options.DelaySlots, 1);
    EXPECT_EQ(options.AccessTime, 9);
    EXPECT_EQ(options.Rewind, true);

    // What a check leaves out.
    EXPECT_EQ(file.Checks[1].Name, "check 2");
    EXPECT_EQ(file.Checks[1].Drain, 0);
    EXPECT_TRUE(file.Checks[1].Until.empty());
    // Messages left out are unset, which is not the same as an empty list.
    EXPECT_FALSE(file.Checks[1].Expect.Messages);
}

// Messages are compared whole, so a change of wording, of the place or of the list of known keys
// has to be repeated in this table.
TEST(CheckFile, EachFaultIsNamedWithItsPlace) {
    // The start of the message for a bad register value. The cases append the value as JSON, so a
    // text appears with its quotes and a number without.
    const std::string value = R"(needs a 32-bit value, a number or a text such as "0x16A" or "-1", not )";
    // For the last two cases, which put a key that needs a pipeline into a check on "sum.mpr".
    const std::string pipeline =
        "needs a pipelined project (.ppr): the microprogrammed machine has no pipeline";
    // Several cases sit just past a limit: 0x1FFFFFFFF needs 33 bits, 0x281 is one above a word
    // address, cycles start at 1 while drain may be 0, and an access time of 10 is one above the
    // highest.
    const struct {
        std::string Text, Fault;
    } cases[] = {
        {R"({"checks": [{}]})", R"(c.json: the key "project" is missing)"},
        {R"({"project": "sum.ppr"})", R"(c.json: the key "checks" is missing)"},
        {R"({"project": "sum.ppr", "checks": []})",
         R"(c.json: checks: needs a list of one or more checks, not [])"},
        {R"({"project": "sum.cod", "checks": [{}]})",
         R"(c.json: project: needs a project file ending in .ppr or .mpr, not "sum.cod")"},
        {R"({"project": "sum.ppr", "check": [{}]})",
         "c.json: check: unknown key (a check file takes config, project, options, checks here)"},
        {R"([1, 2])", "c.json: needs an object, not [1,2]"},
        {OneCheck(R"("expext": {})"), "c.json: checks[0].expext: unknown key (a check file takes name, "
                                      "cycles, until, drain, options, expect here)"},
        {R"({"project": "sum.ppr", "checks": [{}, {"expect": {"registers": {"R3": true}}}]})",
         "c.json: checks[1].expect.registers.R3: " + value + "true"},
        {OneCheck(R"("expect": {"registers": {"R3": "0x1FFFFFFFF"}})"),
         "c.json: checks[0].expect.registers.R3: " + value + R"("0x1FFFFFFFF")"},
        {OneCheck(R"("expect": {"registers": {"R3": "12abc"}})"),
         "c.json: checks[0].expect.registers.R3: " + value + R"("12abc")"},
        {OneCheck(R"("expect": {"registers": {"R3": 1.5}})"),
         "c.json: checks[0].expect.registers.R3: " + value + "1.5"},
        {OneCheck(R"("expect": {"memory": {"0x281": 1}})"),
         "c.json: checks[0].expect.memory.0x281: a word's address is a multiple of 4"},
        {OneCheck(R"("expect": {"memory": {"top": 1}})"),
         "c.json: checks[0].expect.memory.top: the address is not a number from 0 to 0xFFFFFFFF"},
        {OneCheck(R"("expect": {"messages": "none"})"),
         R"(c.json: checks[0].expect.messages: needs a list of message texts, not "none")"},
        {OneCheck(R"("expect": {"messages": [1]})"),
         "c.json: checks[0].expect.messages[0]: needs a text, not 1"},
        {OneCheck(R"("cycles": 0)"),
         "c.json: checks[0].cycles: needs a whole number from 1 to 100000000, not 0"},
        {OneCheck(R"("drain": "many")"),
         R"(c.json: checks[0].drain: needs a whole number from 0 to 100000000, not "many")"},
        {OneCheck(R"("until": {})"), "c.json: checks[0].until: needs at least one register"},
        {OneCheck(R"("name": "")"), R"(c.json: checks[0].name: needs a text, not "")"},
        {OneCheck(R"("options": {"forwarding": "yes"})"),
         R"(c.json: checks[0].options.forwarding: needs "on" or "off", not "yes")"},
        {OneCheck(R"("options": {"access-time": 10})"),
         "c.json: checks[0].options.access-time: needs a whole number from 1 to 9, not 10"},
        {OneCheck(R"("options": {"trace": "t.tra"})"),
         "c.json: checks[0].options.trace: unknown key (a check file takes forwarding, delay-slots, "
         "access-time, "
         "rewind here)"},
        {OneCheck(R"("expect": {"cpi": {"min": 2, "max": 1}})"),
         R"(c.json: checks[0].expect.cpi: "min" is above "max")"},
        {OneCheck(R"("expect": {"cpi": {}})"), R"(c.json: checks[0].expect.cpi: needs "min", "max" or both)"},
        {OneCheck(R"("expect": {"cpi": {"max": "1.5x"}})"),
         R"(c.json: checks[0].expect.cpi.max: needs a number, not "1.5x")"},
        {OneCheck(R"("expect": {"retired": "many"})"),
         R"(c.json: checks[0].expect.retired: needs a number or {"min": LOW, "max": HIGH}, not "many")"},
        {OneCheck(R"("expect": {"cpi": {"max": 1.5}})", "sum.mpr"),
         "c.json: checks[0].expect.cpi: " + pipeline},
        {OneCheck(R"("options": {"delay-slots": 1})", "sum.mpr"),
         "c.json: checks[0].options.delay-slots: " + pipeline},
    };
    // The input is printed on a mismatch because the loop gives no other sign of which case
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(FaultOf(c.Text), c.Fault) << c.Text;
    // Searching backwards from position 0 tests for a prefix, which leaves the JSON parser's
    // further wording open. The cut-off text has 12 characters, so the error is at column 13, just
    // past its end.
    EXPECT_EQ(FaultOf("{\"project\": ").rfind("c.json: not valid JSON: parse error at line 1, column 13", 0),
              0u)
        << FaultOf("{\"project\": ");
}

TEST(CheckFile, AFileThatCannotBeReadIsNamed) {
    test::TTempDir dir;
    // Only the path is made; no file is written there.
    const std::string missing = dir.File("missing.json");
    try {
        ReadCheckFile(missing);
        // FAIL returns from the test, so the second half runs only if the read has thrown.
        FAIL() << "no fault";
    } catch (const ECheckFileError& error) {
        // This message has no place in the file to name: it gives the full path and the system's
        // reason instead.
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + missing + ": No such file or directory");
    }
    // The line break is CR LF, so the file must read the same with such line ends.
    const std::string file =
        dir.Write("c.json", "{\"project\": \"a.mpr\",\r\n \"checks\": [{\"name\": \"x\"}]}");
    EXPECT_EQ(ReadCheckFile(file).Checks.at(0).Name, "x");
}

} // namespace
} // namespace dravik
