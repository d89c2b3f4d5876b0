// Running checks on the bundled examples: stopping on "until", draining, each kind of expectation and
// the failure it gives, the files of a graded folder against those of the check file's folder, and
// batches whose results do not depend on the number of threads.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "check/CheckFile.h"
#include "check/CheckReport.h"
#include "check/CheckRun.h"
#include "common/TempDir.h"
#include "machine/ArchSimulator.h"
#include "machine/ProjectBase.h"
#include "micro/MicroProject.h"
#include "pipe/PipeProject.h"

namespace dravik {
namespace {

namespace fs = std::filesystem;

} // namespace

void PrintTo(const TCheckFailure& failure, std::ostream* out) {
    *out << FailureText(failure);
}

namespace {

const std::string ExamplesDir = std::string(DRAVIK_SOURCE_DIR) + "/examples";

// The checks, as a check file in the examples folder would hold them, run on that folder.
TFolderResult RunOnExamples(const std::string& project, const std::string& checks) {
    const TCheckFile file = ParseCheckFile(R"({"project": ")" + project + R"(", "checks": [)" + checks + "]}",
                                           ExamplesDir + "/t.json");
    return RunFolder(file, ExamplesDir);
}

TEST(CheckRun, StopsWhenUntilHoldsThenDrains) {
    const TFolderResult result = RunOnExamples("sum.ppr", R"(
        {"name": "drained", "cycles": 5000, "until": {"PC": "0x34"}, "drain": 6,
         "expect": {"registers": {"R3": "0x16A", "r5": 45, "pc": "0x3C"}, "memory": {"0x280": 362, "0x284": 45},
                    "messages": [], "max_cycles": 62}},
        {"name": "not drained", "cycles": 5000, "until": {"PC": "0x34"}, "expect": {"memory": {"0x284": 0}}},
        {"name": "all keys", "cycles": 5000, "until": {"PC": "0x38", "R5": 45}},
        {"name": "cap", "cycles": 40, "expect": {"registers": {"PC": "0x14"}}})");
    ASSERT_EQ(result.Checks.size(), 4u);
    for (const TCheckResult& check : result.Checks)
        EXPECT_TRUE(check.Pass) << CheckLine("examples", check);
    EXPECT_EQ(result.Checks[0].Cycle, 62); // "until" held at cycle 62; the drain cycles do not count
    EXPECT_EQ(result.Checks[1].Cycle, 62);
    // PC is 0x38 at cycle 64 too, but R5 holds the mean only from cycle 66 on.
    EXPECT_EQ(result.Checks[2].Cycle, 67);
    EXPECT_EQ(result.Checks[3].Cycle, 40);
}

TEST(CheckRun, EachExpectationThatFailsSaysWhatItWantedAndGot) {
    const TFolderResult result = RunOnExamples("sum.ppr", R"(
        {"cycles": 5000, "until": {"PC": "0x34"}, "drain": 6,
         "expect": {"registers": {"R3": 1, "Q9": 2}, "memory": {"0x280": "-1", "0x400": 0},
                    "messages": ["Breakpoint condition met"], "max_cycles": 61, "retired": {"min": 100},
                    "cpi": {"min": 1, "max": 1.2}}},
        {"cycles": 500, "until": {"PC": "0x1000"}, "expect": {"max_cycles": 10}},
        {"cycles": 500, "until": {"IR9": 0}})");
    const std::vector<TCheckFailure> first{
        {"max_cycles", "<= 61", "62"},
        {"R3", "00000001", "0000016A"},
        {"Q9", "00000002", "no such register"},
        {"0x280", "FFFFFFFF", "0000016A"},
        {"0x400", "00000000", "out of range"},
        {"messages", R"(["Breakpoint condition met"])", "[]"},
        {"retired", ">= 100", "49"},               // in the 62 + 6 cycles
        {"cpi", "1 to 1.2", "1.3877551020408163"}, // 68 / 49
    };
    EXPECT_EQ(result.Checks[0].Failures, first);
    EXPECT_FALSE(result.Checks[0].Pass);
    const std::vector<TCheckFailure> second{{"until", "PC=00001000", "not held after 500 cycles"}};
    EXPECT_EQ(result.Checks[1].Failures, second);
    EXPECT_EQ(result.Checks[1].Cycle, 500);
    const std::vector<TCheckFailure> third{{"until", "IR9=00000000", "no such register"}};
    EXPECT_EQ(result.Checks[2].Failures, third);
}

TEST(CheckRun, TheOptionsOfEachCheck) {
    // The access time and forwarding change the cycle at which the program ends; each check opens the
    // project afresh, so nothing of one check is left for the next.
    const TFolderResult result = RunOnExamples("sum.ppr", R"(
        {"name": "fast", "cycles": 5000, "until": {"PC": "0x34"}},
        {"name": "slow", "cycles": 5000, "until": {"PC": "0x34"}, "options": {"access-time": 5, "forwarding": "off"}},
        {"name": "fast again", "cycles": 5000, "until": {"PC": "0x34"}})");
    EXPECT_EQ(result.Checks[0].Cycle, 62);
    EXPECT_GT(result.Checks[1].Cycle, 100);
    EXPECT_EQ(result.Checks[2].Cycle, 62);
}

TEST(CheckRun, TheMicroprogrammedMachine) {
    const TFolderResult result = RunOnExamples("sum.mpr", R"(
        {"cycles": 40000, "until": {"PC": "0x38"},
         "expect": {"registers": {"R3": "0x16A", "R5": 45}, "memory": {"0x280": "0x16A"}, "messages": []}},
        {"cycles": 100, "expect": {"registers": {"R3": "0x16A"}}})");
    EXPECT_TRUE(result.Checks[0].Pass) << CheckLine("examples", result.Checks[0]);
    EXPECT_EQ(result.Checks[0].Cycle, 337);
    EXPECT_FALSE(result.Checks[1].Pass);
}

// A teacher's folder with the check file and the reference files, and a student's folder.
class CheckFolders : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(teacher());
        fs::create_directories(student());
        for (const char* name : {"Dravik.dcf", "Dravik.pfu", "sum.ppr", "sum.dat", "sum.cod"})
            fs::copy_file(ExamplesDir + "/" + name, teacher() / name);
        checks_ =
            dir_.Write("teacher/checks.json", R"({"config": "Dravik.dcf", "project": "sum.ppr", "checks": [
            {"cycles": 2000, "until": {"PC": "0x34"}, "drain": 6, "expect": {"registers": {"R3": "0x16A"}}}]})");
    }
    fs::path teacher() const { return dir_.Path() / "teacher"; }
    fs::path student() const { return dir_.Path() / "student"; }
    TCheckResult Grade() const { return RunFolder(ReadCheckFile(checks_), student().string()).Checks.at(0); }

    test::TTempDir dir_;
    std::string checks_;
};

TEST_F(CheckFolders, TheStudentsFilesComeFirst) {
    EXPECT_TRUE(Grade().Pass); // nothing handed in: every file is the teacher's

    // The student's data: other numbers, another sum.
    std::string data = test::TTempDir::Read(ExamplesDir + "/sum.dat");
    data.replace(data.find("00000003"), 8, "00000004");
    dir_.Write("student/sum.dat", data);
    const TCheckResult changed = Grade();
    ASSERT_EQ(changed.Failures.size(), 1u);
    EXPECT_EQ(changed.Failures[0].Got, "0000016B");

    // A configuration of the student's own counts too: one that cannot be read fails the check with
    // its error.
    dir_.Write("student/Dravik.dcf", "");
    fs::permissions(student() / "Dravik.dcf", fs::perms::none);
    const TCheckResult unreadable = Grade();
    fs::permissions(student() / "Dravik.dcf", fs::perms::owner_all);
    if (::geteuid() != 0) {
        ASSERT_EQ(unreadable.Failures.size(), 1u);
        EXPECT_EQ(unreadable.Failures[0].What, "error");
        EXPECT_NE(unreadable.Failures[0].Got.find("Dravik.dcf"), std::string::npos);
    }
}

TEST_F(CheckFolders, AMemoryErrorStopsTheRunAndIsAMessage) {
    dir_.Write("student/sum.cod",
               "[Code Memory Content]\r\n0000: 58020400 |            | lw   R2,0x0400(R0)\r\n");
    const TCheckResult result = Grade();
    EXPECT_EQ(result.Messages, std::vector<std::string>{"Address 0x00000400 out of range"});
    ASSERT_FALSE(result.Failures.empty());
    EXPECT_EQ(result.Failures[0], (TCheckFailure{"until", "PC=00000034", "not held after 3 cycles"}));
    EXPECT_EQ(result.Cycle, 3);
}

TEST_F(CheckFolders, AFolderThatCannotBeReadFailsWithoutTheTeachersFiles) {
    fs::remove_all(student());
    const TCheckResult missing = Grade();
    const std::vector<TCheckFailure> failures{
        {"error", "", "Cannot read folder " + student().string() + ": No such file or directory"}};
    EXPECT_EQ(missing.Failures, failures);
    EXPECT_FALSE(missing.Pass);
}

TEST_F(CheckFolders, ResultsDoNotDependOnTheNumberOfThreads) {
    std::vector<std::string> dirs;
    for (int i = 0; i < 6; ++i) {
        const fs::path folder = dir_.Path() / ("s" + std::to_string(i));
        fs::create_directories(folder);
        if (i % 2 == 1) dir_.Write("s" + std::to_string(i) + "/sum.cod", "[Code Memory Content]\r\n");
        dirs.push_back(folder.string());
    }
    dirs.push_back((dir_.Path() / "absent").string());
    const TCheckFile file = ReadCheckFile(checks_);
    const std::vector<TFolderResult> one = RunFolders(file, dirs, 1);
    EXPECT_EQ(RunFolders(file, dirs, 8), one);
    ASSERT_EQ(one.size(), dirs.size());
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        EXPECT_EQ(one[i].Dir, dirs[i]);
        EXPECT_EQ(one[i].Passed(), i % 2 == 0 && i + 1 < dirs.size() ? 1 : 0) << dirs[i];
    }
}

} // namespace
} // namespace dravik

namespace dravik {
namespace {

// A machine copied from an opened project runs as the project does, without touching it.
TEST(CheckRun, ACopyOfAMachineRunsAsTheOriginal) {
    const TCheckFile file = ParseCheckFile(
        R"({"project": "x.mpr", "checks": [{"cycles": 40000, "until": {"PC": "0x38"},
            "expect": {"registers": {"R3": "0x16A", "R5": 45}, "memory": {"0x280": "0x16A"}, "messages": []}}]})",
        "t.json");
    for (const char* project : {"sum.mpr", "sum.ppr"}) {
        TCheckMachine source;
        source.Program.LoadConfiguration(ExamplesDir + "/Dravik.dcf");
        const bool pipelined = std::string(project).ends_with(".ppr");
        source.Machine =
            pipelined ? MakePipelinedMachine(source.Program) : MakeMicroprogrammedMachine(source.Program);
        source.Machine->Project().Open(ExamplesDir + "/" + project);
        source.Machine->Clock(7);
        TCheckFile checks = file;
        checks.Kind = pipelined ? TMachineKind::Pipelined : TMachineKind::Microprogrammed;
        checks.Checks[0].Drain = pipelined ? 6 : 0;
        const TMachineBuilder copy = [&](TCheckMachine& m) {
            m.Program.Configuration() = source.Program.Configuration();
            m.Program.Apply();
            m.Machine =
                pipelined
                    ? CopyPipelinedMachine(m.Program, static_cast<TPipeProject&>(source.Machine->Project()))
                    : CopyMicroprogrammedMachine(m.Program,
                                                 static_cast<TMicroProject&>(source.Machine->Project()));
        };
        const TFolderResult result = RunChecks(checks, copy, project);
        EXPECT_TRUE(result.Checks.at(0).Pass) << CheckLine(project, result.Checks[0]);
        EXPECT_EQ(source.Machine->Simulator().Cycle(), 7);
    }
}

} // namespace
} // namespace dravik
