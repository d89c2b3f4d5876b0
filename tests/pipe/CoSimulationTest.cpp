// The scheduled evaluation of a run against the cached evaluation it replaces. Two machines hold the
// same random program: the reference computes every cycle through the cached evaluation and records
// every change (ScheduledEvaluation off), the other runs as every multi-cycle run does. After every
// cycle, after multi-cycle runs that stop on memory errors, component errors and breakpoints, and
// while rewinding, everything a user can see of the two machines must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BundledMachine.h"
#include "PipeFixture.h"
#include "common/Errors.h"
#include "common/TempDir.h"

using namespace dravik;
using namespace dravik::test;

namespace {

enum class TSet { Tests, Bundled };

struct TOptions {
    TSet Set;
    bool Forwarding;
    int DelaySlots;
    bool OnlyStallWhenNecessary;
    int AccessTime;
};

std::string Describe(const TOptions& o) {
    return std::string(o.Set == TSet::Bundled ? "bundled" : "tests") + (o.Forwarding ? " fw" : " nofw") +
           " slots " + std::to_string(o.DelaySlots) +
           (o.OnlyStallWhenNecessary ? " necessary" : " upstream") + " access " +
           std::to_string(o.AccessTime);
}

// One of the two machines, whichever rig holds it.
struct TMachine {
    std::shared_ptr<void> Owner;
    TScriptedUserInterface* UI = nullptr;
    TPSimulator* Sim = nullptr;

    TMachine(const TOptions& o, bool scheduled) {
        if (o.Set == TSet::Bundled) {
            auto rig = std::make_shared<TBundledPipeMachine>(o.OnlyStallWhenNecessary);
            rig->LoadFunctionality();
            EXPECT_TRUE(rig->UI.Messages.empty());
            UI = &rig->UI;
            Sim = rig->Sim.get();
            Owner = rig;
        } else {
            auto rig = std::make_shared<TPipeRig>(o.OnlyStallWhenNecessary);
            UI = &rig->UI;
            Sim = rig->Sim.get();
            Owner = rig;
        }
        Sim->SetScheduledEvaluation(scheduled);
        Sim->SetForwarding(o.Forwarding);
        Sim->SetDelaySlots(o.DelaySlots);
        Sim->SetMemoryAccessTime(o.AccessTime);
    }

    void Load(const std::vector<std::string>& lines) { TPipeRig::LoadProgram(*Sim, lines); }
};

// Everything a user can see: the sequential state, the time and the kernel's state, the status flags,
// the value of every combinational source (wire inspection) and the messages shown.
std::vector<TValue> Visible(TMachine& m) {
    TPSimulator& sim = *m.Sim;
    TPipeDatapath& d = sim.Datapath();
    std::vector<TValue> s = TPipeRig::MachineState(sim);
    const TSimContext& ctx = sim.Context();
    s.insert(s.end(), {ctx.Cycle, ctx.Status, static_cast<TValue>(ctx.FaultAddress), sim.HighestCycle(),
                       static_cast<TValue>(sim.LastTracedAddress()), sim.RewindEnabled() ? 1 : 0,
                       static_cast<TValue>(sim.RetiredCount())});
    // The memory ports' read data is left out: reading it checks an address, which is not free of
    // effects; what it delivered is in LMDR and IR.
    for (TDataSource* c : std::initializer_list<TDataSource*>{&d.ST1,
                                                              &d.ST2,
                                                              &d.ST3,
                                                              &d.PCMux,
                                                              &d.AMux,
                                                              &d.BMux,
                                                              &d.CompMux,
                                                              &d.S1Mux,
                                                              &d.S2Mux,
                                                              &d.WBMux,
                                                              &d.RegFile,
                                                              &d.RegFilePortB,
                                                              &d.AReadIndex,
                                                              &d.BReadIndex,
                                                              &d.WriteIndex,
                                                              &d.PCIncrementer,
                                                              &d.Comparator,
                                                              &d.ALU,
                                                              &d.SignExtender,
                                                              &d.InstructionAddress,
                                                              &d.IRAddress,
                                                              &d.IR1Address,
                                                              &d.IR2Address,
                                                              &d.DataBusy,
                                                              &d.ASelect,
                                                              &d.BSelect,
                                                              &d.CompSelect,
                                                              &d.S1Select,
                                                              &d.S2Select,
                                                              &d.WBSelect,
                                                              &d.AluFunctionSource,
                                                              &d.CompFunctionSource,
                                                              &d.ExtendSizeSource,
                                                              &d.MemFunctionSource,
                                                              &d.DecoderX,
                                                              &d.Decoder,
                                                              &d.ExNullifier,
                                                              &d.MemNullifier,
                                                              &d.ExNullator,
                                                              &d.MemNullator,
                                                              &d.WBStall,
                                                              &d.MemStall,
                                                              &d.EX2MemStall,
                                                              &d.EXStall,
                                                              &d.AEnable,
                                                              &d.BEnable})
        s.push_back(c->Value());
    // The data the programs store: bytes 0 to 63 (the tests' set) and 0x200 to 0x2FF (the bundled one).
    for (const auto& [first, last] : {std::pair{0, 16}, std::pair{0x200 / 4, 0x300 / 4}})
        for (int i = first; i < last; ++i)
            s.push_back(sim.DataMemory().Word(i));
    return s;
}

// A random program of the instruction set, ending in a jump back to its start so that it runs until
// an error stops it: mostly well-behaved loads and stores at a data area, sometimes an unaligned or
// out-of-range address, branches anywhere in the program, and divisions that may divide by zero.
std::vector<std::string> RandomProgram(TSet set, std::minstd_rand& random, int length) {
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto reg = [&below] { return "r" + std::to_string(below(6)); };
    const auto target = [&below, length] { return std::to_string(4 * below(length)); };
    const int data = set == TSet::Bundled ? 0x200 : 0;
    // An offset from r0 for an access of 2^size bytes: now and then a misaligned or far one.
    const auto offset = [&](int size) {
        const int roll = below(40);
        if (roll == 0) return std::to_string(data + 4 * below(16) + 1);
        if (roll == 1) return std::to_string(0x7FF0);
        return std::to_string(data + (below(64) << size) % 64);
    };
    const auto base = [&](int size) {
        if (below(20) == 0) return "0(" + reg() + ")";
        return offset(size) + "(r0)";
    };
    const auto alu = [&](const std::string& op) { return op + " " + reg() + "," + reg() + "," + reg(); };
    const auto branch = [&] { return (below(2) ? "beqz " : "bnez ") + reg() + "," + target(); };
    const auto jump = [&] { return "j " + target(); };
    // Each maker is as likely as any other.
    std::vector<std::function<std::string()>> makers;
    if (set == TSet::Tests) {
        const auto add = [&] { return alu("add"); };
        makers = {[] { return std::string("nop"); },
                  add,
                  add,
                  [&] { return "addi " + reg() + "," + reg() + "," + std::to_string(below(9) - 4); },
                  [&] { return "lw " + reg() + "," + base(2); },
                  [&] { return "sw " + reg() + "," + base(2); },
                  branch,
                  jump};
    } else {
        static const char* const rtype[] = {"add", "sub", "and", "or",   "xor",
                                            "sll", "srl", "sra", "mult", "div"};
        static const char* const itype[] = {"addi", "subi", "andi", "ori", "xori", "slli", "srli", "srai"};
        static const char* const loads[] = {"lb", "lh", "lw"};
        static const char* const stores[] = {"sb", "sh", "sw"};
        const auto rop = [&] { return alu(rtype[below(10)]); };
        const auto iop = [&] {
            return std::string(itype[below(8)]) + " " + reg() + "," + reg() + "," + std::to_string(below(9));
        };
        const auto load = [&] {
            const int size = below(3);
            return std::string(loads[size]) + " " + reg() + "," + base(size);
        };
        const auto store = [&] {
            const int size = below(3);
            return std::string(stores[size]) + " " + base(size) + "," + reg();
        };
        makers = {[] { return std::string("nop"); },
                  rop,
                  rop,
                  rop,
                  iop,
                  iop,
                  [&] { return "lhi " + reg() + "," + std::to_string(below(4)); },
                  load,
                  load,
                  store,
                  branch,
                  branch,
                  jump,
                  [&] { return below(4) == 0 ? "jr " + reg() : std::string("addi r0,r0,0"); }};
    }
    std::vector<std::string> lines;
    for (int i = 0; i + 1 < length; ++i)
        lines.push_back(makers[static_cast<std::size_t>(below(static_cast<int>(makers.size())))]());
    lines.push_back("j 0");
    return lines;
}

class CoSimulation : public ::testing::TestWithParam<TOptions> {
protected:
    CoSimulation() : reference(GetParam(), false), scheduled(GetParam(), true) {}

    void Load(const std::vector<std::string>& lines) {
        reference.Load(lines);
        scheduled.Load(lines);
        Compare("after reset");
    }

    void Compare(const std::string& where) {
        const std::vector<TValue> expected = Visible(reference);
        ASSERT_EQ(Visible(scheduled), expected) << where;
        ASSERT_EQ(scheduled.UI->MessageTexts(), reference.UI->MessageTexts()) << where;
        states[reference.Sim->Cycle()] = TPipeRig::MachineState(*reference.Sim);
    }

    // Does the same to both machines, then compares them: the error each raised (a division by zero,
    // say), and everything else. Returns the reference's error text, empty when there was none.
    template <class F> std::string OnBoth(F&& action, const std::string& where) {
        std::string errors[2];
        int k = 0;
        for (TMachine* m : {&reference, &scheduled}) {
            try {
                action(*m->Sim);
            } catch (const EDravikError& e) {
                errors[k] = e.what();
            }
            ++k;
        }
        EXPECT_EQ(errors[1], errors[0]) << where;
        Compare(where + " " + std::to_string(reference.Sim->Cycle()));
        return errors[0];
    }

    // A multi-cycle run of both machines, one cycle at a time as Run does, comparing after each cycle.
    void RunCycles(int cycles) {
        for (TMachine* m : {&reference, &scheduled}) {
            m->Sim->Context().Status = 0;
            m->Sim->Context().Display = false;
        }
        for (int i = 0; i < cycles && !::testing::Test::HasFatalFailure(); ++i) {
            const std::string error = OnBoth(
                [](TPSimulator& sim) {
                    sim.Step();
                    sim.UpdateDisplay();
                },
                "cycle");
            if (!error.empty() || reference.Sim->Context().Status != 0) break;
        }
        for (TMachine* m : {&reference, &scheduled})
            m->Sim->Context().Display = true;
        OnBoth([](TPSimulator& sim) { sim.UpdateDisplay(); }, "end of run");
    }

    // The kernel's own multi-cycle run on both.
    void Run(int cycles) {
        OnBoth([cycles](TPSimulator& sim) { sim.Run(cycles); }, "run to");
    }

    // Rewinds both by the count.
    void Rewind(int count) {
        OnBoth([count](TPSimulator& sim) { sim.Rewind(count); }, "rewound to");
    }

    void RewindToTheOldestCycle(std::minstd_rand& random) {
        while (reference.Sim->History().CanRewind(reference.Sim->Cycle())) {
            const std::int32_t target =
                std::max(reference.Sim->History().OldestCycle(),
                         reference.Sim->Cycle() - 1 - static_cast<int>(random() % 23));
            const auto recorded = states.find(target);
            const bool known = recorded != states.end();
            const std::vector<TValue> before = known ? recorded->second : std::vector<TValue>{};
            Rewind(reference.Sim->Cycle() - target);
            if (::testing::Test::HasFatalFailure()) return;
            if (known) {
                const auto now = TPipeRig::MachineState(*scheduled.Sim);
                for (std::size_t i = 0; i < now.size() && i < before.size(); ++i)
                    if (now[i] != before[i])
                        ADD_FAILURE() << "index " << i << ": " << now[i] << " " << before[i];
                ASSERT_EQ(now, before) << "rewound to " << target;
            }
        }
        EXPECT_THROW(scheduled.Sim->Rewind(1), EDravikError);
    }

    TMachine reference, scheduled;
    std::map<std::int32_t, std::vector<TValue>> states; // the sequential state seen at each time
};

TEST_P(CoSimulation, RandomProgramsRunAndRewindAlike) {
    std::minstd_rand random(static_cast<std::uint32_t>(std::hash<std::string>{}(Describe(GetParam()))));
    for (int program = 0; program < 2; ++program) {
        SCOPED_TRACE("program " + std::to_string(program));
        states.clear();
        const std::vector<std::string> lines = RandomProgram(GetParam().Set, random, 20);
        Load(lines);
        if (HasFatalFailure()) return;
        RunCycles(60);
        if (HasFatalFailure()) return;
        // Multi-cycle runs of the kernel, stopping at a breakpoint on the PC now and then.
        for (TMachine* m : {&reference, &scheduled}) {
            TBreakpoints& breakpoints = m->Sim->Breakpoints();
            breakpoints.SelectChoice(0, 0);
            breakpoints.SetValueText(0, std::to_string(4 * (program + 3)));
            breakpoints.SetEnabled(0, true);
        }
        for (int i = 0; i < 3; ++i) {
            Run(2 + static_cast<int>(random() % 30));
            if (HasFatalFailure()) return;
        }
        RewindToTheOldestCycle(random);
        if (HasFatalFailure()) return;
        for (TMachine* m : {&reference, &scheduled})
            m->Sim->Breakpoints().SetEnabled(0, false);
        RunCycles(40); // the same cycles again
    }
}

std::vector<TOptions> AllOptions() {
    std::vector<TOptions> all;
    for (TSet set : {TSet::Tests, TSet::Bundled})
        for (bool forwarding : {true, false})
            for (int slots : {0, 1, 2})
                for (bool necessary : {true, false})
                    for (int access : {1, 2, 9})
                        all.push_back({set, forwarding, slots, necessary, access});
    return all;
}

INSTANTIATE_TEST_SUITE_P(EveryOption, CoSimulation, ::testing::ValuesIn(AllOptions()),
                         [](const ::testing::TestParamInfo<TOptions>& info) {
                             std::string name = Describe(info.param);
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

// The bundled looping example over the whole history: a thousand cycles with the trace on, every one
// of the 1023 reachable cycles rewound, and the trace files alike to the byte.
TEST(CoSimulationTest, TheLoopingExampleRewindsOverTheWholeHistory) {
    TTempDir dir;
    const TOptions options{TSet::Bundled, true, 0, true, 1};
    TMachine reference(options, false), scheduled(options, true);
    const std::vector<std::string> loop{"addi r1,r0,0x204", "lw r2,0x200(r0)",
                                        "add r3,r0,r0",     "lw r4,0(r1)",
                                        "addi r1,r1,4",     "addi r2,r2,-1",
                                        "add r3,r3,r4",     "bnez r2,12",
                                        "sw 0x280(r0),r3",  "nop",
                                        "lw r7,0x288(r0)",  "addi r7,r7,1",
                                        "sw 0x288(r0),r7",  "j 0"};
    for (TMachine* m : {&reference, &scheduled}) {
        m->Sim->DataMemory().SetWord(0x200 / 4, 3);
        for (int i = 1; i <= 3; ++i)
            m->Sim->DataMemory().SetWord(0x200 / 4 + i, 10 * i);
        m->Sim->Trace().Choose(dir.File(m == &reference ? "reference.tra" : "scheduled.tra"));
        m->Load(loop);
    }
    // Two cycles per run: the first with the display off, through the schedule.
    std::map<std::int32_t, std::vector<TValue>> states{{0, Visible(reference)}};
    while (reference.Sim->Cycle() < 1100) {
        reference.Sim->Run(2);
        scheduled.Sim->Run(2);
        const std::int32_t cycle = reference.Sim->Cycle();
        states[cycle] = Visible(reference);
        ASSERT_EQ(Visible(scheduled), states[cycle]) << cycle;
    }
    EXPECT_GT(reference.Sim->DataMemory().Word(0x288 / 4), 10); // the passes counted
    EXPECT_EQ(TTempDir::Read(dir.File("scheduled.tra")), TTempDir::Read(dir.File("reference.tra")));
    const std::int32_t end = reference.Sim->Cycle();
    for (int rewound = 0; rewound < 1023; rewound += 31) {
        const int count = std::min(31, 1023 - rewound);
        reference.Sim->Rewind(count);
        scheduled.Sim->Rewind(count);
        const std::int32_t cycle = end - rewound - count;
        const std::vector<TValue> now = TPipeRig::MachineState(*scheduled.Sim);
        ASSERT_EQ(now, TPipeRig::MachineState(*reference.Sim)) << cycle;
        if (const auto then = states.find(cycle); then != states.end()) {
            // The kernel's own state (highest cycle, rewind command) is left out: rewinding keeps it.
            ASSERT_TRUE(std::equal(now.begin(), now.end(), then->second.begin())) << cycle;
        }
    }
    EXPECT_EQ(scheduled.Sim->Cycle(), end - 1023);
    EXPECT_THROW(scheduled.Sim->Rewind(1), EDravikError);
    EXPECT_THROW(reference.Sim->Rewind(1), EDravikError);
    EXPECT_TRUE(scheduled.UI->Messages.empty());
}

} // namespace
