// The bundled examples: every program ends in the same final state on both machines, whatever the
// pipeline's settings, and that state is the one the program computes. The runs start in examples/,
// so the start-up rule loads Dravik.dcf there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliRunner.h"
#include "common/UserInterface.h"
#include "engine/Registers.h"
#include "isa/Program.h"
#include "pipe/BundledMachine.h"
#include "pipe/PSimulator.h"
#include "pipe/PipeCode.h"
#include "pipe/PipeProject.h"

namespace dravik {
namespace {

const std::string ExamplesDir = std::string(DRAVIK_SOURCE_DIR) + "/examples";
constexpr std::uint32_t CodeMemorySize = 0x200; // the data lie above the code, in both machines
constexpr int PipelinedCycles = 4000;
constexpr int MicroprogrammedCycles = 40000;

// The runner's JSON output, and the few fields the comparisons need.
struct TResult {
    std::string Json;
    int Status = -1;

    // The raw text of a scalar field.
    std::string Field(const std::string& key) const {
        const auto at = Json.find("\"" + key + "\":");
        if (at == std::string::npos) return {};
        const auto begin = at + key.size() + 3;
        return Json.substr(begin, Json.find_first_of(",}", begin) - begin);
    }
    // The words of an array of hexadecimal strings.
    std::vector<std::uint32_t> Words(const std::string& key) const {
        std::vector<std::uint32_t> words;
        const auto at = Json.find("\"" + key + "\":[");
        if (at == std::string::npos) return words;
        const auto end = Json.find(']', at);
        for (auto q = Json.find('"', at + key.size() + 4); q < end; q = Json.find('"', q + 10))
            words.push_back(static_cast<std::uint32_t>(std::stoul(Json.substr(q + 1, 8), nullptr, 16)));
        return words;
    }
};

TResult RunExample(const std::string& project, const std::vector<std::string>& options) {
    std::vector<std::string> arguments{"run", project, "--json", "--memory"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const test::TCliRun run = test::RunCli(arguments, ExamplesDir);
    TResult result;
    result.Json = run.Out;
    result.Status = run.Status;
    return result;
}

std::uint32_t Word(const std::vector<std::uint32_t>& memory, std::uint32_t address) {
    return address / 4 < memory.size() ? memory[address / 4] : 0xDEADBEEFu;
}

std::uint8_t Byte(const std::vector<std::uint32_t>& memory, std::uint32_t address) {
    return static_cast<std::uint8_t>(Word(memory, address & ~3u) >> (8 * (3 - (address & 3u))));
}

// Checks what the program computed from its data.
using TCheck = void (*)(const std::vector<std::uint32_t>& memory);

void CheckSum(const std::vector<std::uint32_t>& m) {
    const auto count = static_cast<std::int32_t>(Word(m, 0x200));
    std::int32_t sum = 0;
    for (std::int32_t i = 0; i < count; ++i)
        sum += static_cast<std::int32_t>(Word(m, 0x204 + 4 * static_cast<std::uint32_t>(i)));
    EXPECT_EQ(count, 8);
    EXPECT_EQ(static_cast<std::int32_t>(Word(m, 0x280)), sum);
    EXPECT_EQ(static_cast<std::int32_t>(Word(m, 0x284)), sum / count);
}

void CheckMulShift(const std::vector<std::uint32_t>& m) {
    const std::uint32_t product = Word(m, 0x200) * Word(m, 0x204);
    EXPECT_EQ(Word(m, 0x208), product);        // by shifting and adding
    EXPECT_EQ(Word(m, 0x20C), product);        // by mult
    EXPECT_EQ(Word(m, 0x210), 0u);             // their difference
    EXPECT_EQ(Word(m, 0x214), Word(m, 0x200)); // div undoes it
    EXPECT_EQ(Word(m, 0x218), 0x12345678u);    // lhi and ori
}

void CheckStrcpy(const std::vector<std::uint32_t>& m) {
    std::uint32_t length = 0;
    do {
        EXPECT_EQ(Byte(m, 0x240 + length), Byte(m, 0x200 + length)) << length;
    } while (Byte(m, 0x200 + length++) != 0 && length < 0x40);
    EXPECT_EQ(length, 15u);
    EXPECT_EQ(Word(m, 0x280), length << 16); // a half-word store at 0x280
    EXPECT_EQ(Word(m, 0x284), length);       // read back with lh
}

struct TExample {
    const char* Name;
    std::vector<int> Registers; // the registers the program sets
    bool DelaySlotSafe;         // every taken branch is followed by instructions that may run or not
    TCheck Check;
};

const TExample Examples[] = {
    {"sum", {1, 2, 3, 4, 5, 6}, true, CheckSum},
    {"mulshift", {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 31}, false, CheckMulShift},
    {"strcpy", {1, 2, 3, 4, 5, 6}, true, CheckStrcpy},
};

// What gtest shows of a parameter.
void PrintTo(const TExample& example, std::ostream* out) {
    *out << example.Name;
}

class ExamplesTest : public ::testing::TestWithParam<TExample> {};

TEST_P(ExamplesTest, BothMachinesEndInTheSameState) {
    const TExample& example = GetParam();
    const TResult micro =
        RunExample(std::string(example.Name) + ".mpr", {"--cycles", std::to_string(MicroprogrammedCycles)});
    ASSERT_EQ(micro.Status, 0);
    EXPECT_EQ(micro.Field("status"), "0");
    EXPECT_EQ(micro.Field("messages"), "[]"); // every file loaded without a warning
    const std::vector<std::uint32_t> reference = micro.Words("memory");
    const std::vector<std::uint32_t> referenceRegs = micro.Words("regfile");
    ASSERT_EQ(reference.size(), 256u);
    ASSERT_EQ(referenceRegs.size(), 32u);
    example.Check(reference);

    std::vector<std::string> slots{"0"};
    if (example.DelaySlotSafe) slots = {"0", "1", "2"};
    for (const char* forwarding : {"on", "off"})
        for (const std::string& slot : slots)
            for (const char* accessTime : {"1", "3"}) {
                const std::string variant = std::string("forwarding ") + forwarding + ", delay slots " +
                                            slot + ", access time " + accessTime;
                const TResult pipe =
                    RunExample(std::string(example.Name) + ".ppr",
                               {"--cycles", std::to_string(PipelinedCycles), "--forwarding", forwarding,
                                "--delay-slots", slot, "--access-time", accessTime});
                ASSERT_EQ(pipe.Status, 0) << variant;
                EXPECT_EQ(pipe.Field("status"), "0") << variant;
                EXPECT_EQ(pipe.Field("messages"), "[]") << variant;
                const std::vector<std::uint32_t> memory = pipe.Words("memory");
                const std::vector<std::uint32_t> regs = pipe.Words("regfile");
                ASSERT_EQ(memory.size(), reference.size()) << variant;
                ASSERT_EQ(regs.size(), referenceRegs.size()) << variant;
                for (std::uint32_t a = CodeMemorySize; a < 4 * memory.size(); a += 4)
                    EXPECT_EQ(Word(memory, a), Word(reference, a)) << variant << ", address " << a;
                for (const int r : example.Registers)
                    EXPECT_EQ(regs[static_cast<std::size_t>(r)], referenceRegs[static_cast<std::size_t>(r)])
                        << variant << ", R" << r;
            }
}

// The runner's run is the window's: the same project clocked with the Clock command ends in the same
// state, and the runner reports the cycle it reached.
TEST_P(ExamplesTest, TheRunnerClocksAsTheWindowDoes) {
    const TExample& example = GetParam();
    const TResult run = RunExample(std::string(example.Name) + ".ppr", {"--cycles", "700"});
    ASSERT_EQ(run.Status, 0);

    test::TBundledPipeMachine machine;
    machine.Open(std::string(example.Name) + ".ppr");
    TPSimulator& sim = *machine.Sim;
    sim.Settings().MultipleCycles = true;
    sim.SetCycleCount(700);
    sim.ClockCommand();

    EXPECT_EQ(run.Field("cycle"), std::to_string(sim.Cycle()));
    const std::vector<std::uint32_t> regs = run.Words("regfile");
    const std::vector<std::uint32_t> memory = run.Words("memory");
    ASSERT_EQ(regs.size(), 32u);
    for (int r = 0; r < 32; ++r)
        EXPECT_EQ(regs[static_cast<std::size_t>(r)],
                  static_cast<std::uint32_t>(sim.MachineRegisterFile()->Register(r)))
            << "R" << r;
    ASSERT_EQ(memory.size(), 256u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(memory[static_cast<std::size_t>(i)], static_cast<std::uint32_t>(sim.DataMemory().Word(i)))
            << i;
    const std::string pc = run.Json.substr(run.Json.find("\"PC\":\"") + 6, 8);
    EXPECT_EQ(std::stoul(pc, nullptr, 16), static_cast<std::uint32_t>(sim.Datapath().PC.Value()));
}

INSTANTIATE_TEST_SUITE_P(Programs, ExamplesTest, ::testing::ValuesIn(Examples),
                         [](const auto& info) { return std::string(info.param.Name); });

// The looping example never halts: every pass stores the sum and counts itself, on both machines and
// with every pipeline setting, without a message; more cycles make more passes.
TEST(LoopingExampleTest, CountsItsPassesAndNeverStops) {
    const std::vector<std::vector<std::string>> variants{
        {"sumloop.ppr"},
        {"sumloop.ppr", "--forwarding", "off", "--delay-slots", "1", "--access-time", "3"},
        {"sumloop.ppr", "--delay-slots", "2", "--access-time", "9"},
        {"sumloop.mpr"}};
    for (const auto& variant : variants) {
        std::uint32_t passes = 0;
        for (const char* cycles : {"3000", "6000"}) {
            const TResult run = RunExample(variant[0], [&] {
                std::vector<std::string> options(variant.begin() + 1, variant.end());
                options.insert(options.end(), {"--cycles", cycles});
                return options;
            }());
            ASSERT_EQ(run.Status, 0) << variant[0];
            EXPECT_EQ(run.Field("cycle"), cycles) << variant[0];
            EXPECT_EQ(run.Field("messages"), "[]") << variant[0];
            const std::vector<std::uint32_t> memory = run.Words("memory");
            // The sum, stored by every pass; in a delay slot also the running sums.
            std::vector<std::uint32_t> sums{0};
            for (std::uint32_t i = 0; i < Word(memory, 0x200); ++i)
                sums.push_back(sums.back() + Word(memory, 0x204 + 4 * i));
            EXPECT_EQ(sums.back(), 362u);
            EXPECT_NE(std::find(sums.begin() + 1, sums.end(), Word(memory, 0x280)), sums.end()) << variant[0];
            EXPECT_GT(Word(memory, 0x288), passes) << variant[0] << ", " << cycles << " cycles";
            passes = Word(memory, 0x288);
        }
    }
}

} // namespace
} // namespace dravik
