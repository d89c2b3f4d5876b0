// dravik-cli check on a folder of three fake submissions of the sum program (tests/cli/grading): one
// right, one with a wrong result (sub for add), one whose loop never ends and runs into the cycle cap.
// The teacher's folder holds the check file, the configuration, the functionality table, the project
// and the data; each student hands in sum.cod. Every report is compared byte for byte.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/CliRunner.h"
#include "common/TempDir.h"

namespace dravik {
namespace {

// Has to be an absolute path, because the signal test hands out paths under it while the program
// runs in a temporary folder.
const std::string GradingDir = std::string(DRAVIK_SOURCE_DIR) + "/tests/cli/grading";
const std::string ExamplesDir = std::string(DRAVIK_SOURCE_DIR) + "/examples";

// The raw string keeps its line ends, so the last line end is part of the expected output. The
// numbers can be checked by hand: 0x16A is 362 and FFFFFE96 is -362, and 0x2D is 45 and FFFFFFD3
// is -45, so the wrong submission gives the negated results. Lines come in the order of the
// folders on the command line, then of the checks.
const std::string GradedText = R"(PASS right sum cycle 62
PASS right mean cycle 62
FAIL wrong sum cycle 62: R3: want 0000016A, got FFFFFE96; 0x280: want 0000016A, got FFFFFE96
FAIL wrong mean cycle 62: R5: want 0000002D, got FFFFFFD3; 0x284: want 0000002D, got FFFFFFD3
FAIL loop sum cycle 2000: until: want PC=00000034, got not held after 2000 cycles; R3: want 0000016A, got 00000357; 0x280: want 0000016A, got 00000000
FAIL loop mean cycle 2000: until: want PC=00000034, got not held after 2000 cycles; R5: want 0000002D, got ED78A653; 0x284: want 0000002D, got 00000000
Summary: 2 passed, 4 failed (6 checks in 3 folders)
)";

// The same six results as GradedText, but each mismatch is split into what, want and got, and the
// whole report is one line with a single line end. The messages lists are empty because mismatches
// belong in failures. A change to the grading data has to be carried through all four expected
// reports.
const std::string GradedJson =
    R"({"results":[{"dir":"right","checks":[{"name":"sum","pass":true,"cycle":62,"failures":[],"messages":[]},{"name":"mean","pass":true,"cycle":62,"failures":[],"messages":[]}]},{"dir":"wrong","checks":[{"name":"sum","pass":false,"cycle":62,"failures":[{"what":"R3","want":"0000016A","got":"FFFFFE96"},{"what":"0x280","want":"0000016A","got":"FFFFFE96"}],"messages":[]},{"name":"mean","pass":false,"cycle":62,"failures":[{"what":"R5","want":"0000002D","got":"FFFFFFD3"},{"what":"0x284","want":"0000002D","got":"FFFFFFD3"}],"messages":[]}]},{"dir":"loop","checks":[{"name":"sum","pass":false,"cycle":2000,"failures":[{"what":"until","want":"PC=00000034","got":"not held after 2000 cycles"},{"what":"R3","want":"0000016A","got":"00000357"},{"what":"0x280","want":"0000016A","got":"00000000"}],"messages":[]},{"name":"mean","pass":false,"cycle":2000,"failures":[{"what":"until","want":"PC=00000034","got":"not held after 2000 cycles"},{"what":"R5","want":"0000002D","got":"ED78A653"},{"what":"0x284","want":"0000002D","got":"00000000"}],"messages":[]}]}],"passed":2,"failed":4}
)";

// Each failed check states its mismatches twice: joined with "; " in the message attribute, and
// one to a line in the element's body. The body lines start in column 0 because the raw string is
// compared as it stands, so indenting them here would break the test. The outer failures count is
// the sum of the suites: 0 + 2 + 2 = 4.
const std::string GradedJUnit = R"(<?xml version="1.0" encoding="UTF-8"?>
<testsuites name="checks.json" tests="6" failures="4" errors="0">
  <testsuite name="right" tests="2" failures="0" errors="0">
    <testcase classname="right" name="sum"/>
    <testcase classname="right" name="mean"/>
  </testsuite>
  <testsuite name="wrong" tests="2" failures="2" errors="0">
    <testcase classname="wrong" name="sum">
      <failure message="R3: want 0000016A, got FFFFFE96; 0x280: want 0000016A, got FFFFFE96" type="check">R3: want 0000016A, got FFFFFE96
0x280: want 0000016A, got FFFFFE96</failure>
    </testcase>
    <testcase classname="wrong" name="mean">
      <failure message="R5: want 0000002D, got FFFFFFD3; 0x284: want 0000002D, got FFFFFFD3" type="check">R5: want 0000002D, got FFFFFFD3
0x284: want 0000002D, got FFFFFFD3</failure>
    </testcase>
  </testsuite>
  <testsuite name="loop" tests="2" failures="2" errors="0">
    <testcase classname="loop" name="sum">
      <failure message="until: want PC=00000034, got not held after 2000 cycles; R3: want 0000016A, got 00000357; 0x280: want 0000016A, got 00000000" type="check">until: want PC=00000034, got not held after 2000 cycles
R3: want 0000016A, got 00000357
0x280: want 0000016A, got 00000000</failure>
    </testcase>
    <testcase classname="loop" name="mean">
      <failure message="until: want PC=00000034, got not held after 2000 cycles; R5: want 0000002D, got ED78A653; 0x284: want 0000002D, got 00000000" type="check">until: want PC=00000034, got not held after 2000 cycles
R5: want 0000002D, got ED78A653
0x284: want 0000002D, got 00000000</failure>
    </testcase>
  </testsuite>
</testsuites>
)";

// No header row. After the folder come the passed checks, the number of checks, and a 1 or 0 for
// each check, so "right,2,2,1,1" is two of two with both passed. Lines end in CR LF here, unlike
// the LF of the other reports.
const std::string GradedCsv = "right,2,2,1,1\r\nwrong,0,2,0,0\r\nloop,0,2,0,0\r\n";

// Grades the three folders with the options placed after the operands. The names are relative, so
// the reports show "right" and not a full path, and the expected texts hold on any machine.
test::TCliRun Check(const std::vector<std::string>& options, const std::string& errFile = "") {
    std::vector<std::string> arguments{"check", "checks.json", "right", "wrong", "loop"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return test::RunCli(arguments, GradingDir, errFile);
}

TEST(CliCheck, TextReport) {
    const test::TCliRun run = Check({});
    EXPECT_EQ(run.Out, GradedText);
    // One failed check is enough for status 1; the report is still printed in full.
    EXPECT_EQ(run.Status, 1);
}

TEST(CliCheck, JsonJUnitAndCsvReports) {
    test::TTempDir dir;
    // One run makes three reports: the JSON goes to standard output, the other two to files in a
    // temporary folder, so that the source tree is not written to.
    const test::TCliRun run =
        Check({"--json", "--junit", dir.File("grades.xml"), "--csv", dir.File("grades.csv")});
    EXPECT_EQ(run.Out, GradedJson);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(test::TTempDir::Read(dir.File("grades.xml")), GradedJUnit);
    EXPECT_EQ(test::TTempDir::Read(dir.File("grades.csv")), GradedCsv);
}

// Comparing with the fixed texts also pins the order of the lines: a folder that finishes early on
// another thread must not be printed early. Eight jobs are more than the three folders, and the
// spellings "-j 1", "-j3" and "--jobs 2" are all covered.
TEST(CliCheck, ResultsDoNotDependOnTheNumberOfThreads) {
    EXPECT_EQ(Check({"-j", "1"}).Out, GradedText);
    EXPECT_EQ(Check({"-j", "8"}).Out, GradedText);
    EXPECT_EQ(Check({"-j3"}).Out, GradedText);
    EXPECT_EQ(Check({"--jobs", "2", "--json"}).Out, GradedJson);
}

TEST(CliCheck, ExitStatus) {
    test::TTempDir dir;
    // Receives the error output of the runs below whose message is compared.
    const std::string err = dir.File("err.txt");
    // Added to errors in the command line itself. It begins with "; " because it continues the
    // message on the same line.
    const std::string usage =
        "; usage: dravik-cli check CHECKS.json [STUDENT_DIR...] [-j N] [--json] [--junit FILE] "
        "[--csv FILE]\n";
    // Every check passed.
    const test::TCliRun right = test::RunCli({"check", "checks.json", "right"}, GradingDir);
    // The summary says "1 folder" here and "2 folders" below, so the singular is checked too.
    EXPECT_EQ(right.Out, "PASS right sum cycle 62\nPASS right mean cycle 62\nSummary: 2 passed, 0 failed (2 "
                         "checks in 1 folder)\n");
    EXPECT_EQ(right.Status, 0);
    // A folder that is not there fails its checks; the batch goes on.
    const test::TCliRun absent = test::RunCli({"check", "checks.json", "absent", "right"}, GradingDir);
    // Each check of the missing folder fails on its own at cycle 0, so the summary counts 2 + 2 =
    // 4 checks, and the folder after it is still graded.
    EXPECT_EQ(absent.Out,
              "FAIL absent sum cycle 0: error: Cannot read folder absent: No such file or directory\n"
              "FAIL absent mean cycle 0: error: Cannot read folder absent: No such file or directory\n"
              "PASS right sum cycle 62\nPASS right mean cycle 62\n"
              "Summary: 2 passed, 2 failed (4 checks in 2 folders)\n");
    // A missing student folder counts as failed checks, status 1, and not as a usage error, status
    // 2.
    EXPECT_EQ(absent.Status, 1);

    // The last case has no usage text: its command line is well formed and only the file is
    // missing. The others are faults of the command line and carry it.
    const struct {
        std::vector<std::string> Arguments;
        std::string Err;
    } usageErrors[] = {
        {{"check"}, "dravik-cli check: missing operand CHECKS.json" + usage},
        {{"check", "checks.json", "-j", "0"},
         "dravik-cli check: --jobs: Value 0 not in range 1 to 1024" + usage},
        {{"check", "checks.json", "-j"}, "dravik-cli check: option -j needs a value" + usage},
        {{"check", "checks.json", "--bogus"}, "dravik-cli check: unknown option --bogus" + usage},
        {{"check", "missing.json"},
         "dravik-cli check: Cannot open file missing.json: No such file or directory\n"},
    };
    for (const auto& c : usageErrors) {
        const test::TCliRun run = test::RunCli(c.Arguments, GradingDir, err);
        EXPECT_EQ(run.Status, 2) << c.Err;
        EXPECT_EQ(run.Err, c.Err);
        // With status 2 from a usage error nothing goes to standard output, so a script that reads
        // the report finds it empty and not half written.
        EXPECT_EQ(run.Out, "");
    }

    // A malformed check file names itself, the place and the fault.
    const std::string bad = dir.Write(
        "bad.json", R"({"project": "sum.ppr", "checks": [{"expect": {"registers": {"R3": "zero"}}}]})");
    // No working folder is passed, so the check file and the student folder are both named by full
    // path.
    const test::TCliRun malformed = test::RunCli({"check", bad, GradingDir + "/right"}, "", err);
    EXPECT_EQ(malformed.Status, 2);
    // The place is written as a path from the root of the check file with indexes from 0, so
    // checks[0] is the first check. The value is the text "zero", which is not a number in any
    // accepted form.
    EXPECT_EQ(
        malformed.Err,
        "dravik-cli check: " + bad +
            R"(: checks[0].expect.registers.R3: needs a 32-bit value, a number or a text such as "0x16A" or "-1", not "zero")"
            "\n");

    // A report file that cannot be written is an error, after the results were printed.
    const test::TCliRun unwritable = Check({"--csv", dir.File("no/such/folder.csv")}, err);
    EXPECT_EQ(unwritable.Out, GradedText);
    // The failed checks alone would give 1; the report file that could not be written raises the
    // status to 2.
    EXPECT_EQ(unwritable.Status, 2);
    // Looks just for the file name, so the wording of the message may change without breaking the
    // test.
    EXPECT_NE(unwritable.Err.find("folder.csv"), std::string::npos) << unwritable.Err;
}

// Ctrl+C ends a long batch within a few thousand cycles of each run: the checks fail as they stand,
// the results are printed and the status says which signal came.
TEST(CliCheck, ASignalStopsTheBatchWithItsResults) {
    test::TTempDir dir;
    // The file lies in the temporary folder, so it names the configuration and the project by full
    // path. The limit of 100,000,000 cycles leaves time for the signal to arrive; the loop
    // submission does not reach PC 0x34 by itself.
    const std::string checks =
        dir.Write("long.json", R"({"config": ")" + GradingDir + R"(/Dravik.dcf", "project": ")" + GradingDir +
                                   R"(/sum.ppr", "checks": [
        {"name": "endless", "cycles": 100000000, "until": {"PC": "0x34"}}]})");
    // The same folder is given twice with one job, so one run can be under way while the other
    // still waits. Both have to appear in the results.
    const test::TCliRun run =
        test::RunCliUntilSignal({"check", checks, GradingDir + "/loop", GradingDir + "/loop", "-j", "1"},
                                dir.Path().string(), SIGINT);
    // 128 + 2, the shell's convention for a program ended by SIGINT.
    EXPECT_EQ(run.Status, 130);
    // rfind with position 0 tests only the start of the text. The cycle number depends on when the
    // signal came, so the comparison stops before it.
    EXPECT_EQ(run.Out.rfind("FAIL " + GradingDir + "/loop endless cycle ", 0), 0u) << run.Out;
    EXPECT_NE(run.Out.find("Summary: 0 passed, 2 failed (2 checks in 2 folders)\n"), std::string::npos)
        << run.Out;
}

// The check file of every bundled program passes, graded in its own folder.
TEST(CliCheck, BundledExamplesPass) {
    // Counted so that a moved or empty folder cannot pass the test with no run at all.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ExamplesDir)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".check.json")) continue;
        ++files;
        // No student folder is given, so the check file is graded against the files beside it.
        const test::TCliRun run = test::RunCli({"check", entry.path().string()});
        EXPECT_EQ(run.Status, 0) << name << "\n" << run.Out;
        EXPECT_EQ(run.Out.find("FAIL"), std::string::npos) << run.Out;
    }
    // Has to be changed when a check file is added to the examples or removed.
    EXPECT_EQ(files, 4);
}

} // namespace
} // namespace dravik
