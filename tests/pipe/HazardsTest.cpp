/*
 * Checks when the pipeline stages hold and when they move, first for each control alone and then
 * in a closed control path that runs short programs. The value of a stall control is an enable:
 * nonzero lets the stage pass its instruction on and 0 holds it. A held stage sends a bubble to
 * the stage after it if that one moves. The program tests compare strings with one character per
 * cycle, so a repeated letter is a stage that waits and a dot is a bubble. Each run builds its own
 * path, and no state passes from one run to the next.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "common/FileIO.h"
#include "common/UserInterface.h"
#include "engine/Components.h"
#include "engine/Memory.h"
#include "engine/Registers.h"
#include "engine/Simulator.h"
#include "engine/TrackBuffer.h"
#include "isa/Configuration.h"
#include "isa/Encoding.h"
#include "isa/Unravel.h"
#include "pipe/Hazards.h"
#include "pipe/PipeCode.h"

using namespace dravik;
namespace ow = dravik::operand_word;

namespace {

TValue Op(int ra, int rb, int rc, std::uint32_t flags, bool bubble = false) {
    // One byte per register number, with the flags ORed in on top. A bubble made with this helper
    // keeps numbers and flags, unlike the all-zero word the nullifier produces, and some cases
    // below depend on the difference.
    std::uint32_t x = static_cast<std::uint32_t>(ra) | static_cast<std::uint32_t>(rb) << 8 |
                      static_cast<std::uint32_t>(rc) << 16 | flags;
    if (!bubble) x |= ow::Valid;
    return static_cast<TValue>(x);
}
// The low byte is the extend size a row without an extension gets, and the ALU and comparator
// codes stay 0. Mem(6) is 0x06000004.
TValue Mem(int mem) {
    return static_cast<TValue>(4u | static_cast<std::uint32_t>(mem) << 24);
}

// An instruction that reads both registers and also uses them as its ALU operands.
constexpr std::uint32_t Reads = ow::ReadsA | ow::ReadsB | ow::S1FromA | ow::S2FromB;
const TValue Bubble = 0;

// Status views over constants, as the stall controls see them.
struct TViews {
    TTrackBuffer history;
    TSimContext ctx{history};
    TPipeOptions options;
    // Views keep pointers to the constants, and callers keep references to both, so the containers
    // must not move their elements when they grow. A deque guarantees that for appending.
    std::deque<TConstant> constants;
    std::deque<TSTYCombiSource> views;

    TViews() { ctx.Cycle = 1; }
    TConstant& Const(TValue v) { return constants.emplace_back(ctx, nullptr, "", v); }
    TSTYCombiSource& View(TValue x, TValue y) {
        auto& s = views.emplace_back(ctx, nullptr, "ST");
        s.Connect({&Const(x), &Const(y)});
        return s;
    }
};

TEST(StallControls, WriteBackWaitsForALoadsData) {
    struct TCase {
        TValue x, y, busy, expected;
    };
    // WB is held only when three things meet: a valid instruction, a load code from 4 to 6, and a
    // busy memory. Drop any one of them and the result is 1.
    const TCase cases[] = {
        {Op(0, 0, 1, ow::WritesReg), Mem(6), 1, 0},
        {Op(0, 0, 1, ow::WritesReg), Mem(4), 1, 0},
        {Op(0, 0, 1, ow::WritesReg), Mem(6), 0, 1},
        {Op(0, 0, 0, 0), Mem(10), 1, 1},                  // a store does not wait
        {Op(0, 0, 1, ow::WritesReg, true), Mem(6), 1, 1}, // nor a bubble
    };
    for (const auto& c : cases) {
        TViews v;
        TWBStallControl wb(v.ctx, nullptr, "");
        wb.Connect({&v.View(c.x, c.y), &v.Const(c.busy)});
        EXPECT_EQ(wb.Value(), c.expected) << c.x << " " << c.y << " " << c.busy;
    }
}

TEST(StallControls, MemHoldsBehindWriteBackAndABusyMemory) {
    struct TCase {
        bool necessary;
        TValue x, y, wbStall, busy, expected;
    };
    const TValue alu = Op(0, 0, 1, ow::WritesReg);
    // An instruction in MEM needs WB to move and, if it uses the memory, a memory that is not
    // busy. With the necessary option a bubble gives 1 at once, even with WB held. Without it a
    // bubble is treated like an instruction and its memory code still counts, so Bubble with
    // Mem(6) waits for a busy memory.
    const TCase cases[] = {
        {true, alu, Mem(0), 1, 1, 1},     {true, alu, Mem(0), 0, 0, 0},    {true, alu, Mem(6), 1, 1, 0},
        {true, alu, Mem(9), 1, 0, 1},     {true, Bubble, Mem(6), 0, 1, 1}, {false, Bubble, Mem(0), 0, 0, 0},
        {false, Bubble, Mem(6), 1, 1, 0}, // a squashed memory instruction keeps its function
        {false, Bubble, Mem(0), 1, 1, 1},
    };
    for (const auto& c : cases) {
        TViews v;
        v.options.OnlyStallWhenNecessary = c.necessary;
        TMemStallControl mem(v.ctx, nullptr, "", v.options);
        mem.Connect({&v.Const(c.wbStall), &v.View(c.x, c.y), &v.Const(c.busy)});
        EXPECT_EQ(mem.Value(), c.expected) << c.necessary << " " << c.y << " " << c.wbStall << " " << c.busy;
    }
}

TEST(StallControls, ExToMemKeepsATakenBranchUntilTheFrontMoves) {
    struct TCase {
        TValue ex, mem, cond, expected;
    };
    // MEM has to be free in any case. If EX is held as well, a COND of 1 also holds the register,
    // so the branch stays in MEM as long as COND shows it as taken. Otherwise the register loads,
    // and the bubble from the EX nullifier enters MEM. A COND of 2 does not hold it.
    const TCase cases[] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 1},
                           {1, 1, 1, 1}, {0, 1, 1, 0}, {0, 1, 2, 1}};
    for (const auto& c : cases) {
        TViews v;
        TEX2MemStallControl control(v.ctx, nullptr, "");
        control.Connect({&v.Const(c.ex), &v.Const(c.mem), &v.Const(c.cond)});
        EXPECT_EQ(control.Value(), c.expected) << c.ex << c.mem << c.cond;
    }
}

// The EX instruction reads registers 1 (A) and 2 (B).
TEST(StallControls, ExInterlocksOnUnfinishedSources) {
    const TValue reader = Op(1, 2, 0, Reads);
    const TValue writes1 = Op(0, 0, 1, ow::WritesReg), writes2 = Op(0, 0, 2, ow::WritesReg);
    const TValue other = Op(0, 0, 3, ow::WritesReg);
    struct TCase {
        const char* what;
        bool necessary, forwarding;
        TValue ex, memX, memY, wbX, wbStall, memStall, expected;
    };
    // A source in MEM blocks EX if it is a load, or if forwarding is off. A source in WB blocks it
    // if forwarding is off, or if WB itself is held because the data is not there yet. Only valid
    // producers that write a register the EX instruction reads are considered. Without the
    // necessary option a bubble in EX is checked too: one that kept its numbers interlocks, while
    // the zero word reads nothing and only waits for MEM.
    const TCase cases[] = {
        {"independent", true, true, reader, other, Mem(6), other, 1, 1, 1},
        {"ALU result in MEM, forwarded", true, true, reader, writes1, Mem(0), Bubble, 1, 1, 1},
        {"ALU result in MEM, no forwarding", true, false, reader, writes1, Mem(0), Bubble, 1, 1, 0},
        {"load in MEM", true, true, reader, writes2, Mem(6), Bubble, 1, 1, 0},
        {"result in WB, forwarded", true, true, reader, Bubble, Mem(0), writes2, 1, 1, 1},
        {"result in WB, no forwarding", true, false, reader, Bubble, Mem(0), writes1, 1, 1, 0},
        {"held load in WB", true, true, reader, Bubble, Mem(0), writes1, 0, 1, 0},
        {"bubble producers", true, false, reader, Op(0, 0, 1, ow::WritesReg, true), Mem(6),
         Op(0, 0, 2, ow::WritesReg, true), 1, 1, 1},
        {"producer writes nothing", true, false, reader, Op(0, 0, 1, 0), Mem(6), Op(0, 0, 2, 0), 1, 1, 1},
        {"unread registers", true, false, Op(1, 2, 0, 0), writes1, Mem(6), writes2, 1, 1, 1},
        {"MEM held", true, true, reader, Bubble, Mem(0), Bubble, 1, 0, 0},
        {"bubble in EX", true, false, Op(1, 2, 0, Reads, true), writes1, Mem(6), Bubble, 1, 0, 1},
        {"squashed bubble, unconditional", false, false, Op(1, 2, 0, Reads, true), writes1, Mem(0), Bubble, 1,
         1, 0},
        {"nullified bubble, unconditional", false, false, Bubble, writes1, Mem(0), Bubble, 1, 1, 1},
        {"bubble, unconditional, MEM held", false, true, Bubble, Bubble, Mem(0), Bubble, 1, 0, 0},
    };
    for (const auto& c : cases) {
        TViews v;
        v.options.OnlyStallWhenNecessary = c.necessary;
        v.options.Forwarding = c.forwarding;
        TEXStallControl ex(v.ctx, nullptr, "", v.options);
        // The WB view always carries a load, so the cases with wbStall at 1 stand for a load whose
        // data has arrived.
        ex.Connect({&v.Const(c.memStall), &v.Const(c.wbStall), &v.View(c.ex, Mem(0)), &v.View(c.memX, c.memY),
                    &v.View(c.wbX, Mem(6))});
        EXPECT_EQ(ex.Value(), c.expected) << c.what;
    }
}

TEST(Nullifier, LetsABubbleIn) {
    TViews v;
    TConstant& word = v.Const(Op(1, 2, 3, Reads));
    TConstant& enable = v.Const(1);
    TNullifier nullifier(v.ctx, nullptr, "");
    nullifier.Connect({&word, &enable});
    EXPECT_EQ(nullifier.Value(), Op(1, 2, 3, Reads));
    // The changed enable shows only in the next cycle, since the nullifier has already computed
    // its value for this one.
    enable.SetValue(0);
    ++v.ctx.Cycle;
    EXPECT_EQ(nullifier.Value(), 0);
}

// ---------------------------------------------------------------------------------------------------
// The control path of the pipeline with its stage registers: IR and the decoder in ID, the status
// registers ST1 to ST3 with the nullifiers, COND from a comparator that tests a constant against zero,
// the data memory port with its busy register, and the four stall controls. The fetch follows PC or,
// with COND set, the branch target. Each run starts from reset and traces which program instruction
// ("a", "b", ...) each stage holds in every cycle: "." for a bubble, "-" for a word beyond the program.

class TNoReporter final : public TStatusReporter {
public:
    bool ReportStatus(std::uint8_t) override { return true; }
};

// One string per stage, all of the same length, so the same position in each is the same cycle.
struct TTrace {
    std::string Id, Ex, Mem, Wb;
};

class TControlPath {
public:
    TControlPath(const TPipeCode& code, const TUnravel& unravel, const TPipeOptions& options, int accessTime)
        : decoderX_(ctx_, nullptr, "", code, unravel, options), memStall_(ctx_, nullptr, "", options),
          exStall_(ctx_, nullptr, "", options) {
        ctx_.Recording = false;
        // A register takes its enable first and its data second. The registers on the EX enable,
        // namely IR, ST1, COND and their index registers, move or stand still together, which
        // keeps a word and its index paired.
        ir_.Connect({&exStall_, &fetchWord_});
        index_.Connect({&exStall_, &fetchIndex_});
        decoderX_.Connect({&ir_, &comparator_, &cond_});
        decoderY_.Connect({&decoderX_});
        st1x_.Connect({&exStall_, &decoderX_});
        st1y_.Connect({&exStall_, &decoderY_});
        index1_.Connect({&exStall_, &index_});
        cond_.Connect({&exStall_, &comparator_});
        st1_.Connect({&st1x_, &st1y_});
        compFunc_.Connect({&st1_});
        comparator_.Connect({&compFunc_, &branchOperand_});
        // When EX is held while ST2 loads, the operand word becomes 0 here; without this the held
        // instruction would run a second time.
        nullEx_.Connect({&st1x_, &exStall_});
        st2x_.Connect({&ex2MemStall_, &nullEx_});
        // The function word bypasses the nullifier, so a bubble in MEM still carries the code of
        // the instruction it replaced.
        st2y_.Connect({&ex2MemStall_, &st1_});
        index2_.Connect({&ex2MemStall_, &index1_});
        st2_.Connect({&st2x_, &st2y_});
        nullMem_.Connect({&st2x_, &ex2MemStall_});
        st3x_.Connect({&wbStall_, &nullMem_});
        st3y_.Connect({&wbStall_, &st2_});
        index3_.Connect({&wbStall_, &index2_});
        st3_.Connect({&st3x_, &st3y_});
        memFunc_.Connect({&st2_});
        port_.SetMemory(memory_);
        port_.SetAccessTime(accessTime);
        // The two zero inputs stay constant because only the timing of an access shows in the
        // traces.
        port_.Connect({&memFunc_, &zero_, &zero_});
        busy_.Connect({&port_});
        // The enable is constant, so this register loads every cycle. The WB and MEM controls thus
        // see the busy signal as it was one cycle earlier.
        busyReg_.Connect({&one_, &busy_});
        // The controls depend on each other in one direction: WB feeds MEM, both feed EX, and EX
        // and MEM feed the ST2 enable. A connection back would make a combinational loop.
        wbStall_.Connect({&st3_, &busyReg_});
        memStall_.Connect({&wbStall_, &st2_, &busyReg_});
        ex2MemStall_.Connect({&exStall_, &memStall_, &cond_});
        exStall_.Connect({&memStall_, &wbStall_, &st1_, &st2_, &st3_});
    }

    // A taken branch goes to this program index; branches are taken while the operand is 0.
    void SetBranch(int target, TValue operand) {
        target_ = target;
        branchOperand_.SetValue(operand);
    }

    TTrace Run(const std::vector<TValue>& program, int cycles) {
        // Registers are reset and combinational sources invalidated because at cycle 0 their
        // stored results would otherwise pass as current. The decoder gives a bubble in this
        // cycle, so each trace starts with a dot.
        ctx_.Cycle = 0;
        for (TSeqSource* s : Sequential())
            s->Reset();
        for (TCombiSource* s : Combinational())
            s->Invalidate();
        int pc = 0;
        TTrace trace;
        for (int cycle = 0; cycle < cycles; ++cycle) {
            // COND is a register, so the branch redirects the fetch one cycle after it was in EX.
            // While the front is held COND keeps its value and the target is fetched again.
            const int fetch = cond_.Value() != 0 ? target_ : pc;
            fetchIndex_.SetValue(fetch);
            // Beyond the program the word is 0. Its opcode has no row and it reads and writes
            // nothing, but it is still valid, so it shows as a dash and not as a dot.
            fetchWord_.SetValue(
                fetch < static_cast<int>(program.size()) ? program[static_cast<std::size_t>(fetch)] : 0);
            const auto size = static_cast<TValue>(program.size());
            // The stages are recorded before any register moves, so all four characters describe
            // the same cycle.
            trace.Id += Tag(decoderY_, index_, size);
            trace.Ex += Tag(st1_, index1_, size);
            trace.Mem += Tag(st2_, index2_, size);
            trace.Wb += Tag(st3_, index3_, size);
            // All registers evaluate before any of them propagates. With one merged loop, a
            // register could load the new value of the stage before it, and an instruction would
            // skip a stage.
            for (TSeqSource* s : Sequential())
                s->Evaluate();
            // Must be read before the cycle advances; after that the control would be computed
            // from the new register contents.
            const bool advance = exStall_.Value() != 0;
            ++ctx_.Cycle;
            for (TSeqSource* s : Sequential())
                s->Propagate();
            // If IR was held, the fetched word was not taken in and the same index has to be
            // fetched again. After a taken branch the count goes on behind the target.
            if (advance) pc = fetch + 1;
        }
        return trace;
    }

private:
    static char Tag(TSTYCombiSource& view, TReg& index, TValue size) {
        // This test has to come first: the index register loads even when the word is turned into
        // a bubble, so the index behind a bubble still names an instruction.
        if (view.IsNull()) return '.';
        return index.Value() < size ? static_cast<char>('a' + index.Value()) : '-';
    }
    // The memory port belongs in this list too, since it needs the clock steps to count its access
    // time. A register left out would never load.
    std::vector<TSeqSource*> Sequential() {
        return {&ir_,   &index_,  &st1x_, &st1y_, &index1_, &cond_, &st2x_,
                &st2y_, &index2_, &st3x_, &st3y_, &index3_, &port_, &busyReg_};
    }
    // A source missing here would start a run with its stored result.
    std::vector<TCombiSource*> Combinational() {
        return {&decoderX_, &decoderY_, &st1_,  &st2_,     &st3_,      &compFunc_,    &comparator_, &nullEx_,
                &nullMem_,  &memFunc_,  &busy_, &wbStall_, &memStall_, &ex2MemStall_, &exStall_};
    }

    // Members are initialised in the order they are declared, whatever the constructor lists. The
    // history must precede the context, and the context and reporter must precede the memory that
    // takes them.
    TTrackBuffer history_;
    TSimContext ctx_{history_};
    TNoReporter reporter_;
    TMemoryInterface memory_{ctx_, reporter_, TMemoryInterface::DataMemory, 1024};
    int target_ = 0;
    TConstant fetchWord_{ctx_, nullptr, ""}, fetchIndex_{ctx_, nullptr, ""},
        branchOperand_{ctx_, nullptr, ""};
    TConstant zero_{ctx_, nullptr, "", 0}, one_{ctx_, nullptr, "", 1};
    TReg ir_{ctx_, nullptr, "IR"}, index_{ctx_, nullptr, ""}, cond_{ctx_, nullptr, "COND"};
    TReg st1x_{ctx_, nullptr, ""}, st1y_{ctx_, nullptr, ""}, index1_{ctx_, nullptr, ""};
    TReg st2x_{ctx_, nullptr, ""}, st2y_{ctx_, nullptr, ""}, index2_{ctx_, nullptr, ""};
    TReg st3x_{ctx_, nullptr, ""}, st3y_{ctx_, nullptr, ""}, index3_{ctx_, nullptr, ""};
    TReg busyReg_{ctx_, nullptr, ""};
    // This decoder and the two controls declared without initialisers need the table or the
    // options, so the constructor supplies them.
    TDecoderX decoderX_;
    TDecoderY decoderY_{ctx_, nullptr, "Decoder"};
    TSTYCombiSource st1_{ctx_, nullptr, "ST1"}, st2_{ctx_, nullptr, "ST2"}, st3_{ctx_, nullptr, "ST3"};
    TCompFunc compFunc_{ctx_, nullptr, ""};
    TComparator comparator_{ctx_, nullptr, "Comparator"};
    TNullifier nullEx_{ctx_, nullptr, ""}, nullMem_{ctx_, nullptr, ""};
    TResourceFunc memFunc_{ctx_, nullptr, "", UnitMemory};
    TRWMem port_{ctx_, nullptr, "Data Memory"};
    TRWMemBusy busy_{ctx_, nullptr, ""};
    TWBStallControl wbStall_{ctx_, nullptr, ""};
    TMemStallControl memStall_;
    TEX2MemStallControl ex2MemStall_{ctx_, nullptr, ""};
    TEXStallControl exStall_;
};

// Opcodes: 1 "alu" rd, rs, rt; 2 "lw" rd, (rs); 3 "sw" rv, (rs); 4 "beq" rs (taken while the
// comparator's operand is 0). Register fields: rd and rv in field 1, rs in field 2, rt in field 3.
struct PipelineHazards : ::testing::Test {
    TConfiguration config;
    TEncoding encoding{config};
    TUnravel unravel;
    TFileIO io;
    TScriptedUserInterface ui;
    std::unique_ptr<TPipeCode> code;
    TPipeOptions options;

    PipelineHazards() {
        config.SetBlindRegisterFileReading(false);
        config.SetOpcodeName(1, "alu");
        config.SetOpcodeName(2, "lw");
        config.SetOpcodeName(3, "sw");
        config.SetOpcodeName(4, "beq");
        unravel.Update(config);
        code = std::make_unique<TPipeCode>(config, encoding, io, ui);
        // The first three texts choose the fields for A, B and the destination. sw names field 1
        // under B because its value is read through B, and it has no destination, so no later
        // instruction can wait for it.
        Row(1, {"2", "3", "1", "", "", "", "ADD", "", ""});
        Row(2, {"2", "", "1", "A", "IR", "Half", "ADD", "", "RW"});
        Row(3, {"2", "1", "", "A", "IR", "Half", "ADD", "", "WW"});
        Row(4, {"2", "", "", "PC1", "IR", "Half", "ADD", "EQ", ""});
    }
    void Row(int opcode, const std::vector<std::string>& texts) {
        for (int column = PipeColAFormal; column <= PipeColMem; ++column)
            ASSERT_TRUE(code->SetCellFromText(opcode, column, texts[static_cast<std::size_t>(column - 1)]));
    }
    // No immediate is encoded: addresses and branch targets do not reach the traces, as the path
    // uses constants for them.
    TValue Word(int opcode, int r1, int r2, int r3 = 0) const {
        return static_cast<TValue>(unravel.EncodeOpcode(static_cast<std::uint32_t>(opcode)) |
                                   unravel.EncodeRegister(static_cast<std::uint32_t>(r1), 1) |
                                   unravel.EncodeRegister(static_cast<std::uint32_t>(r2), 2) |
                                   unravel.EncodeRegister(static_cast<std::uint32_t>(r3), 3));
    }
    TValue Alu(int rd, int rs, int rt) const { return Word(1, rd, rs, rt); }
    TValue Lw(int rd, int rs) const { return Word(2, rd, rs); }
    TValue Sw(int rv, int rs) const { return Word(3, rv, rs); }
    TValue Beq(int rs) const { return Word(4, 0, rs); }

    // The default operand of 1 means that branches are not taken, so the target counts only for
    // runs that pass 0. The path is built with the fixture's options, which a test sets before the
    // call.
    TTrace Run(const std::vector<TValue>& program, int cycles, int accessTime = 1, int target = 0,
               TValue branchOperand = 1) {
        TControlPath path(*code, unravel, options, accessTime);
        path.SetBranch(target, branchOperand);
        return path.Run(program, cycles);
    }
};

TEST_F(PipelineHazards, ThePipelineFillsFromResetWithoutStalls) {
    // No instruction reads a register another one writes. Each one enters ID one cycle after its
    // fetch and every further stage one cycle later, so the traces are the same string shifted.
    const TTrace t = Run({Alu(1, 2, 3), Alu(4, 5, 6), Alu(7, 8, 9)}, 8);
    EXPECT_EQ(t.Id, ".abc----");
    EXPECT_EQ(t.Ex, "..abc---");
    EXPECT_EQ(t.Mem, "...abc--");
    EXPECT_EQ(t.Wb, "....abc-");
}

TEST_F(PipelineHazards, AluResultsAreForwardedOrWaitedFor) {
    struct TCase {
        int between; // independent instructions between producer and consumer
        bool forwarding;
        const char* wb;
    };
    // Without forwarding the reader stays in EX while the producer is in MEM and in WB. With
    // nothing between, "....a..b" shows the two lost cycles; one instruction between leaves one.
    // With two between, the reader is still in ID when the producer writes back and loses nothing.
    const TCase cases[] = {
        {0, true, "....ab----"},  {0, false, "....a..b--"}, {1, true, "....abc---"},
        {1, false, "....ab.c--"}, {2, true, "....abcd--"},  {2, false, "....abcd--"},
    };
    for (const auto& c : cases) {
        options.Forwarding = c.forwarding;
        std::vector<TValue> program{Alu(1, 2, 3)};
        for (int i = 0; i < c.between; ++i)
            program.push_back(Alu(10 + i, 11, 12));
        program.push_back(Alu(4, 5, 1)); // reads register 1 through B
        EXPECT_EQ(Run(program, 10).Wb, c.wb) << c.between << " " << c.forwarding;
    }
}

TEST_F(PipelineHazards, ALoadUseCostsTheAccessTime) {
    options.Forwarding = false;
    // Without forwarding and with an access time of 1, the load costs no more than an ALU result
    // would: two cycles.
    EXPECT_EQ(Run({Lw(1, 2), Alu(4, 1, 5)}, 9).Wb, "....a..b-");
    options.Forwarding = true;
    // For n = 3 the load is in MEM in cycle 3 and in WB in cycles 4 to 6. The user is in EX in
    // cycles 3 to 6, in MEM in 7 and in WB in 8, which makes the WB trace "....aaa.b--".
    for (int n = 1; n <= 9; ++n) {
        const TTrace t = Run({Lw(1, 2), Alu(4, 1, 5)}, 8 + n, n);
        // The load waits n cycles in WB; the user waits in EX from the load's MEM cycle until its data.
        EXPECT_EQ(t.Wb, "...." + std::string(static_cast<std::size_t>(n), 'a') + ".b--") << n;
        EXPECT_EQ(t.Ex, "..a" + std::string(static_cast<std::size_t>(n + 1), 'b') + "----") << n;
    }
}

TEST_F(PipelineHazards, AMemoryInstructionWaitsWhileTheMemoryIsBusy) {
    // The store leaves MEM after one cycle but keeps the memory busy, so the load waits there in
    // cycles 4 and 5 and starts its own access in cycle 6. It then waits for its data in WB in
    // cycles 7 to 9. The ALU instruction uses no memory and is held in MEM only because WB is.
    const TTrace t = Run({Sw(1, 2), Lw(3, 4), Alu(5, 6, 7)}, 12, 3);
    EXPECT_EQ(t.Mem, "...abbbccc--");
    EXPECT_EQ(t.Wb, "....a..bbbc-");
}

TEST_F(PipelineHazards, DelaySlotsDecideWhatFollowsATakenBranch) {
    const std::vector<TValue> program{Beq(1), Alu(2, 0, 0), Alu(3, 0, 0), Alu(4, 0, 0), Alu(5, 0, 0)};
    struct TCase {
        int slots;
        TValue operand; // 0: taken
        const char* wb;
    };
    // The branch is in EX in cycle 2 with b in ID, and COND is set in cycle 3 with c in ID. These
    // are the two instructions the slot count keeps or squashes. The fetch of cycle 3 already goes
    // to e, so d never enters the pipeline, and e reaches WB in cycle 7 in each taken case.
    const TCase cases[] = {
        {0, 0, "....a..e-"},
        {1, 0, "....ab.e-"},
        {2, 0, "....abce-"},
        {0, 1, "....abcde"},
    };
    for (const auto& c : cases) {
        options.DelaySlots = c.slots;
        EXPECT_EQ(Run(program, 9, 1, 4, c.operand).Wb, c.wb) << c.slots << " " << c.operand;
    }
}

// A load in the delay slot is held in WB by a slow memory while the squashed instruction behind it is a
// bubble in MEM: only the only-when-necessary option lets the branch target move from EX into MEM.
TEST_F(PipelineHazards, TheStallOptionDecidesWhetherABubbleIsFilled) {
    // The branch goes to index 3, which is d, and b sits in the single delay slot. c is squashed
    // in ID while COND is set.
    const std::vector<TValue> program{Beq(1), Lw(1, 2), Alu(7, 8, 9), Alu(4, 5, 6)};
    options.DelaySlots = 1;
    struct TCase {
        bool necessary;
        const char *ex, *mem, *wb;
    };
    // The load b waits in WB in cycles 5 to 7 while the bubble left by c is in MEM in cycle 5.
    // With the option, d takes the place of the bubble in cycle 6 and follows b into WB in cycle
    // 8. Without it the bubble is held behind WB, d stays in EX until cycle 7, and it is only in
    // MEM in cycle 8, one cycle later.
    const TCase cases[] = {
        {true, "..ab.d---", "...ab.dd-", "....abbbd"},
        {false, "..ab.ddd-", "...ab...d", "....abbb."},
    };
    for (const auto& c : cases) {
        options.OnlyStallWhenNecessary = c.necessary;
        const TTrace t = Run(program, 9, 3, 3, 0);
        EXPECT_EQ(t.Ex, c.ex) << c.necessary;
        EXPECT_EQ(t.Mem, c.mem) << c.necessary;
        EXPECT_EQ(t.Wb, c.wb) << c.necessary;
    }
}

} // namespace
