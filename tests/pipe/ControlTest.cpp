/*
 * Checks the control-side sources of the pipeline one at a time by feeding them constants and
 * comparing the words, selects and texts they compute. An instruction travels as two words, one
 * for operands and one for functions, which a status view joins for the sources that follow it.
 * Results are computed on demand and kept for the current cycle, so a test that changes an input
 * first moves to a new cycle, invalidates the source or builds a fresh net before it reads again.
 * The last test checks that Connect throws when the inputs have the wrong type or number.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "common/Errors.h"
#include "common/FileIO.h"
#include "common/UserInterface.h"
#include "engine/TrackBuffer.h"
#include "engine/View.h"
#include "isa/Configuration.h"
#include "isa/Encoding.h"
#include "isa/Unravel.h"
#include "pipe/Control.h"
#include "pipe/PipeCode.h"

using namespace dravik;
namespace ow = dravik::operand_word;

namespace {

constexpr std::uint32_t Rw = ow::WritesReg, S1A = ow::S1FromA, S2B = ow::S2FromB, RA = ow::ReadsA,
                        RB = ow::ReadsB;

// An operand word; valid unless bubble is set.
TValue Op(int ra, int rb, int rc, std::uint32_t flags, bool bubble = false) {
    // The register numbers take one byte each, A lowest, then B, then the written register: Op(2,
    // 3, 1, 0) gives 0x00010302 before the valid bit is added. Nothing masks them, so a number
    // above 255 would spill into the next field.
    std::uint32_t x = static_cast<std::uint32_t>(ra) | static_cast<std::uint32_t>(rb) << 8 |
                      static_cast<std::uint32_t>(rc) << 16 | flags;
    // Only this bit separates an instruction from a bubble. A bubble built here keeps its register
    // numbers and flags, which lets the tests show which sources still use them.
    if (!bubble) x |= ow::Valid;
    return static_cast<TValue>(x);
}
// Packs one code per byte, extend lowest and memory highest: Fn(16, 1, 0, 6) is 0x06000110.
TValue Fn(int extend, int alu, int comp, int mem) {
    return static_cast<TValue>(static_cast<std::uint32_t>(extend) | static_cast<std::uint32_t>(alu) << 8 |
                               static_cast<std::uint32_t>(comp) << 16 |
                               static_cast<std::uint32_t>(mem) << 24);
}

struct TTextView final : TView {
    std::string Text;
    // The count tells a text that was left alone from one that was written again with the same
    // content.
    int Writes = 0;
    void SetText(const std::string& text) override {
        Text = text;
        ++Writes;
    }
};

// New combinational sources count as computed at cycle 0, so the tests start at cycle 1.
struct TNet {
    TNet() { ctx.Cycle = 1; }
    // Must stay ahead of ctx, which is built on it. Both are destroyed after the sources below,
    // which were built on ctx.
    TTrackBuffer history;
    TSimContext ctx{history};
    TConstant& Const(TValue v = 0) { return constants_.emplace_back(ctx, nullptr, "", v); }
    // A status view over two constants.
    TSTYCombiSource& View(TConstant& x, TConstant& y, TView* view = nullptr) {
        auto& s = views_.emplace_back(ctx, view, "ST");
        s.Connect({&x, &y});
        return s;
    }
    void NextCycle() { ++ctx.Cycle; }

private:
    // A deque keeps its elements in place when more are appended. The references handed out by
    // Const and View, and the pointers given to Connect, depend on that; a growing vector would
    // break them.
    std::deque<TConstant> constants_;
    std::deque<TSTYCombiSource> views_;
};

// The decoder over the default encoding (64 opcodes, 32 registers) with instruction-dependent reading.
struct DecoderTest : ::testing::Test {
    TConfiguration config;
    TEncoding encoding{config};
    TUnravel unravel;
    TFileIO io;
    TScriptedUserInterface ui;
    // The three constant inputs below are made by this net in their own initialisers, so it must
    // be declared before them. The decoders come later and are therefore destroyed first.
    TNet net;
    TPipeOptions options;
    std::unique_ptr<TPipeCode> code;
    TConstant& ir = net.Const();
    TConstant& comparator = net.Const();
    TConstant& cond = net.Const();
    std::unique_ptr<TDecoderX> x;
    std::unique_ptr<TDecoderY> y;

    DecoderTest() {
        // The settings have to be in place before unravel.Update reads them. With blind reading
        // off, a read flag is set only for an operand the row names: add gets both, lw gets A
        // alone.
        config.SetBlindRegisterFileReading(false);
        config.SetOpcodeName(3, "add");
        config.SetOpcodeName(35, "lw");
        config.SetOpcodeName(4, "beq");
        unravel.Update(config);
        code = std::make_unique<TPipeCode>(config, encoding, io, ui);
        // add: r1 <- r2 + r3 with the formals in an unusual order.
        Row(3, {"2", "3", "1", "", "", "", "ADD", "", ""});
        // lw: r2 <- mem[r1 + imm16]
        Row(35, {"1", "", "2", "A", "IR", "Half", "ADD", "", "RW"});
        // beq: r1 = 0 ? PC1 + imm
        Row(4, {"1", "", "", "PC1", "IR", "Half", "ADD", "EQ", ""});
        x = std::make_unique<TDecoderX>(net.ctx, nullptr, "", *code, unravel, options);
        y = std::make_unique<TDecoderY>(net.ctx, nullptr, "Decoder");
        x->Connect({&ir, &comparator, &cond});
        y->Connect({x.get()});
    }
    // The texts are, in order, the formals for A, B and the written register, then S1, S2,
    // extension, ALU, comparator and memory. A formal is the number of the register field to take,
    // not a register.
    void Row(int opcode, const std::vector<std::string>& texts) {
        // Column 1 takes texts[0], hence the offset. A refused cell makes ASSERT_TRUE leave this
        // helper only; the constructor still goes on with the next row.
        for (int column = PipeColAFormal; column <= PipeColMem; ++column)
            ASSERT_TRUE(code->SetCellFromText(opcode, column, texts[static_cast<std::size_t>(column - 1)]));
    }
    // The parts are simply ORed, so two that share bits would mix. Each call in this fixture
    // therefore leaves r3 or imm at zero.
    TValue Word(int opcode, int r1, int r2, int r3, std::int32_t imm = 0) {
        return static_cast<TValue>(unravel.EncodeOpcode(static_cast<std::uint32_t>(opcode)) |
                                   unravel.EncodeRegister(static_cast<std::uint32_t>(r1), 1) |
                                   unravel.EncodeRegister(static_cast<std::uint32_t>(r2), 2) |
                                   unravel.EncodeRegister(static_cast<std::uint32_t>(r3), 3) |
                                   unravel.MaskImm1(imm));
    }
};

TEST_F(DecoderTest, DecodesTheInstructionInIR) {
    // The fields hold 1, 2, 3, and the formals 2, 3, 1 pick them in that order, which gives A = 2,
    // B = 3 and destination 1. The empty S1 and S2 cells fall back to the registers A and B.
    ir.SetValue(Word(3, 1, 2, 3));
    EXPECT_EQ(x->Value(), Op(2, 3, 1, Rw | S1A | S2B | RA | RB));
    EXPECT_EQ(y->Value(), Fn(4, 1, 0, 0));
    EXPECT_EQ(y->ValueText(), "RRA[2]+RRB[3]+ALU[ADD,A,B]+RW[1]");

    net.NextCycle();
    // Formal 1 supplies A and formal 2 the destination, so the fields 1 and 4 turn into RRA[1] and
    // RW[4].
    ir.SetValue(Word(35, 1, 4, 0, -4));
    EXPECT_EQ(y->Value(), Fn(16, 1, 0, 6)); // the function word first: it runs the decoder
    EXPECT_EQ(y->ValueText(), "RRA[1]+Ext[16]+ALU[ADD,A,IR]+Mem[RW]+RW[4]");
    EXPECT_EQ(y->RegC(), 4);
    EXPECT_FALSE(y->ReadsB());

    net.NextCycle();
    ir.SetValue(Word(4, 7, 0, 0, 12));
    EXPECT_EQ(y->ValueText(), "RRA[7]+Cmp[=0?]+Ext[16]+ALU[ADD,PC1,IR]");
}

TEST_F(DecoderTest, AnEmptyRowIsAValidInstructionWithRegisterOperands) {
    // Formal 0 still extracts the bits at the operand width: the low bits of the opcode.
    ir.SetValue(Word(5, 9, 9, 9));
    // The register fields hold 9, yet all three numbers come out as 5, the opcode. The top byte
    // 0x86 has three bits set: valid, S1 from A and S2 from B. No read or write flag is among
    // them, which is why RegA and RegB give -1 and the text is empty.
    EXPECT_EQ(static_cast<std::uint32_t>(x->Value()), 0x86050505u);
    EXPECT_EQ(y->Value(), Fn(4, 0, 0, 0));
    EXPECT_EQ(y->ValueText(), "");
    EXPECT_EQ(y->RegA(), -1);
    EXPECT_EQ(y->RegB(), -1);
}

TEST_F(DecoderTest, CycleZeroIsABubble) {
    ir.SetValue(Word(3, 1, 2, 3));
    // Both decoders would take their stored result as current once the cycle is back at 0, so they
    // must be invalidated to compute again.
    net.ctx.Cycle = 0;
    x->Invalidate();
    y->Invalidate();
    EXPECT_TRUE(y->IsNull());
    EXPECT_EQ(y->ValueText(), "NULL");
    EXPECT_EQ(y->Value(), Fn(4, 1, 0, 0)); // the function word is never squashed
}

TEST_F(DecoderTest, SquashesAfterATakenBranchAsTheDelaySlotsSay) {
    struct TCase {
        int slots;
        TValue comparator, cond;
        bool squashed;
    };
    // With no slots, a taken branch seen at the comparator or in cond squashes the instruction in
    // ID. With one slot only cond counts, so the instruction right behind the branch survives.
    // With two slots neither input squashes.
    const TCase cases[] = {
        {0, 0, 0, false}, {0, 1, 0, true}, {0, 0, 1, true},  {0, 1, 1, true},  {1, 1, 0, false},
        {1, 0, 1, true},  {1, 1, 1, true}, {2, 1, 0, false}, {2, 0, 1, false}, {2, 1, 1, false},
    };
    ir.SetValue(Word(3, 1, 2, 3));
    for (const auto& c : cases) {
        net.NextCycle();
        // The decoder was built with this same options object and sees the new slot count without
        // being rebuilt.
        options.DelaySlots = c.slots;
        comparator.SetValue(c.comparator);
        cond.SetValue(c.cond);
        EXPECT_EQ(y->IsNull(), c.squashed) << c.slots << " " << c.comparator << " " << c.cond;
        EXPECT_EQ(y->RegC(), 1); // a squashed word keeps its fields
    }
}

TEST_F(DecoderTest, ViewsShowTheirTextOnlyWhileTheDisplayIsOn) {
    TTextView box;
    TConstant& xw = net.Const(Op(1, 2, 3, Rw | S1A | S2B | RA | RB));
    TConstant& yw = net.Const(Fn(4, 1, 0, 0));
    TSTYCombiSource& st = net.View(xw, yw, &box);
    EXPECT_EQ(st.Value(), Fn(4, 1, 0, 0));
    EXPECT_EQ(box.Text, "RRA[1]+RRB[2]+ALU[ADD,A,B]+RW[3]");
    // The next cycle makes the view compute again, so the count staying at 1 is due to the display
    // and not to a stored result. ValueText still follows the inputs: an operand word of 0 has no
    // valid bit and reads as NULL.
    net.ctx.Display = false;
    net.NextCycle();
    xw.SetValue(0);
    st.Value();
    EXPECT_EQ(box.Writes, 1);
    EXPECT_EQ(st.ValueText(), "NULL");
}

TEST(StatusText, NamesEveryPartInOrder) {
    struct TCase {
        TValue x, y;
        const char* text;
    };
    // The parts appear as RRA, RRB, Cmp, Ext, ALU, Mem, RW, and a part whose code is 0 is left
    // out. Ext shows for the sizes 8, 16 and 32, but not for 0, 4 or 7. A code without a name is
    // printed as its number, and a bubble gives NULL whatever its function word holds.
    const TCase cases[] = {
        {Op(1, 2, 3, RA | RB | S1A | S2B | Rw), Fn(4, 1, 0, 0), "RRA[1]+RRB[2]+ALU[ADD,A,B]+RW[3]"},
        {Op(0, 0, 0, 0), Fn(4, 0, 0, 0), ""},
        {Op(0, 0, 0, 0, true), Fn(8, 1, 1, 10), "NULL"},
        {Op(255, 0, 0, RA | S2B), Fn(8, 12, 7, 8), "RRA[255]+Cmp[>=0?]+Ext[8]+ALU[S2S1,PC1,B]+Mem[WB]"},
        {Op(0, 4, 0, RB), Fn(32, 0, 1, 5), "RRB[4]+Cmp[True]+Ext[32]+Mem[RH]"},
        {Op(0, 0, 31, Rw), Fn(7, 14, 0, 0), "ALU[DIV,PC1,IR]+RW[31]"},
        {Op(0, 0, 0, 0), Fn(0, 99, 9, 3), "Cmp[9]+ALU[99,PC1,IR]+Mem[3]"}, // codes no table produces
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusText(c.x, c.y), c.text);
}

TEST(FunctionSources, FollowTheirStatusView) {
    struct TCase {
        bool bubble;
        TValue alu, mem, comp, compFunc, extend;
    };
    // A bubble forces the memory function and the TCompFunc result to 0, so it can neither start
    // an access nor take a branch. The ALU, extend and UnitComparator codes come through
    // unchanged.
    const TCase cases[] = {{false, 2, 9, 5, 5, 16}, {true, 2, 0, 5, 0, 16}};
    for (const auto& c : cases) {
        TNet net;
        TConstant& xw = net.Const(Op(0, 0, 0, 0, c.bubble));
        TConstant& yw = net.Const(Fn(16, 2, 5, 9));
        TSTYCombiSource& st = net.View(xw, yw);
        TResourceFunc alu(net.ctx, nullptr, "", UnitAlu), mem(net.ctx, nullptr, "", UnitMemory),
            comp(net.ctx, nullptr, "", UnitComparator);
        TCompFunc compFunc(net.ctx, nullptr, "");
        TExtendSize extend(net.ctx, nullptr, "");
        for (TDataSource* s : std::initializer_list<TDataSource*>{&alu, &mem, &comp, &compFunc, &extend})
            s->Connect({&st});
        EXPECT_EQ(alu.Value(), c.alu);
        EXPECT_EQ(mem.Value(), c.mem);
        EXPECT_EQ(comp.Value(), c.comp);
        EXPECT_EQ(compFunc.Value(), c.compFunc);
        EXPECT_EQ(extend.Value(), c.extend);
    }
}

TEST(RegisterIndices, ReadAndWriteKinds) {
    struct TCase {
        TValue x;
        TValue enable;
        TValue a, b, write;
    };
    // A read index needs just its read flag. A write index needs the write flag, the valid bit and
    // a nonzero enable together. Where a condition fails the index is -1, because 0 is a real
    // register.
    const TCase cases[] = {
        {Op(5, 6, 7, RA | RB | Rw), 1, 5, 6, 7},
        {Op(5, 6, 7, RA | RB | Rw), 0, 5, 6, -1},       // WB held: no write
        {Op(5, 6, 7, RA | RB | Rw, true), 1, 5, 6, -1}, // bubble: reads stay, no write
        {Op(5, 6, 7, 0), 1, -1, -1, -1},                // reads and writes nothing
        {Op(0, 0, 0, Rw), 1, -1, -1, 0},                // a write to register 0 is still an index
    };
    for (const auto& c : cases) {
        TNet net;
        TConstant& xw = net.Const(c.x);
        TConstant& yw = net.Const(Fn(4, 0, 0, 6));
        TConstant& enable = net.Const(c.enable);
        TSTYCombiSource& st = net.View(xw, yw);
        TActual a(net.ctx, nullptr, "", TActual::ReadA), b(net.ctx, nullptr, "", TActual::ReadB),
            w(net.ctx, nullptr, "", TActual::Write);
        // The read kinds have no enable: one is given an explicit null for it and the other a
        // single input. The write kind must have both inputs.
        a.Connect({&st, nullptr});
        b.Connect({&st});
        w.Connect({&st, &enable});
        EXPECT_EQ(a.Value(), c.a);
        EXPECT_EQ(b.Value(), c.b);
        EXPECT_EQ(w.Value(), c.write);
    }
}

TEST(WriteBackSelect, PassesLMDRForLoads) {
    TNet net;
    TConstant& xw = net.Const(Op(0, 0, 1, Rw, true)); // the bubble bit is not looked at
    TConstant& yw = net.Const();
    TSTYCombiSource& st = net.View(xw, yw);
    TWBMuxSelect select(net.ctx, nullptr, "");
    select.Connect({&st});
    // Codes 4 to 6 are the loads and select 1; 0 to 3 and 7 to 10 select 0. Each code gets its own
    // cycle so that the view and the select compute again.
    for (int mem = 0; mem <= 10; ++mem) {
        net.NextCycle();
        yw.SetValue(Fn(4, 1, 0, mem));
        EXPECT_EQ(select.Value(), mem >= 4 && mem <= 6 ? 1 : 0) << mem;
    }
}

// The EX instruction reads registers 1 (A) and 2 (B); the producers in MEM and WB write register c.
TEST(OperandSelects, ForwardFromTheNewestProducer) {
    const TValue writes1 = Op(0, 0, 1, Rw), writes2 = Op(0, 0, 2, Rw), none = Op(0, 0, 0, 0);
    const TValue bubble1 = Op(0, 0, 1, Rw, true);
    const TValue regs = Op(1, 2, 0, RA | RB | S1A | S2B);
    struct TCase {
        const char* what;
        bool forwarding;
        TValue ex, mem, wb;
        TValue comp, s1, s2; // expected selects
    };
    // For S1, 0 is PC1, 1 is A, 2 is WB and 3 is MEM. For S2, 0 is WB, 1 is MEM, 2 is B and 3 is
    // the immediate. The comp select follows register B even when S2 takes the immediate: 0 is no
    // forwarding, 1 is WB and 2 is MEM. The cases with register 255 matter because the -1 of an
    // unread operand equals 255 once cut to a byte.
    const TCase cases[] = {
        {"nothing to forward", true, regs, none, none, 0, 1, 2},
        {"A from MEM", true, regs, writes1, none, 0, 3, 2},
        {"A from WB", true, regs, none, writes1, 0, 2, 2},
        {"B from MEM", true, regs, writes2, none, 2, 1, 1},
        {"B from WB", true, regs, none, writes2, 1, 1, 0},
        {"MEM wins over WB", true, regs, writes2, writes2, 2, 1, 1},
        {"A from MEM, B from WB", true, regs, writes1, writes2, 1, 3, 0},
        {"bubbles never forward", true, regs, bubble1, bubble1, 0, 1, 2},
        {"forwarding off", false, regs, writes1, writes2, 0, 1, 2},
        {"PC1 and immediate", true, Op(1, 2, 0, RA | RB), writes1, writes2, 1, 0, 3},
        {"PC1 and immediate, off", false, Op(1, 2, 0, RA | RB), none, none, 0, 0, 3},
        {"unread registers never match", true, Op(1, 2, 0, S1A | S2B), writes1, writes2, 0, 1, 2},
        {"unread registers never match register 255", true, Op(1, 2, 0, S1A | S2B), Op(0, 0, 255, Rw),
         Op(0, 0, 255, Rw), 0, 1, 2},
        {"register 0 is forwarded", true, Op(0, 0, 0, RA | RB | S1A | S2B), Op(0, 0, 0, Rw), none, 2, 3, 1},
        // A bubble in EX skips the operand source check but still forwards by its register numbers.
        {"EX bubble", true, Op(1, 2, 0, RA | RB, true), writes1, none, 0, 3, 2},
    };
    for (const auto& c : cases) {
        TNet net;
        TPipeOptions options;
        options.Forwarding = c.forwarding;
        // One function word serves all three views, as the cases differ only in their operand
        // words. Its memory code is 0, so no producer here is a load.
        TConstant& fn = net.Const(Fn(4, 1, 0, 0));
        TSTYCombiSource& ex = net.View(net.Const(c.ex), fn);
        TSTYCombiSource& mem = net.View(net.Const(c.mem), fn);
        TSTYCombiSource& wb = net.View(net.Const(c.wb), fn);
        TCompS1S2MuxSelect comp(net.ctx, nullptr, "", 0, options), s1(net.ctx, nullptr, "", 1, options),
            s2(net.ctx, nullptr, "", 2, options);
        for (auto* s : {&comp, &s1, &s2})
            s->Connect({&ex, &mem, &wb});
        EXPECT_EQ(comp.Value(), c.comp) << c.what;
        EXPECT_EQ(s1.Value(), c.s1) << c.what;
        EXPECT_EQ(s2.Value(), c.s2) << c.what;
    }
}

// The ID instruction reads 1 and 2, the EX instruction reads 3 and 4.
TEST(WriteThroughSelects, MatchTheReaderOfThisCycle) {
    struct TCase {
        const char* what;
        TValue wb, exStall, wbStall;
        TValue a, b;
    };
    // An enable of 1 means the stage moves and 0 means it is held. The select is 1 when WB writes
    // a register, is valid and moves, and the reader names that register. The reader is ID while
    // EX moves and EX while it is held: a write to 4 with exStall 0 matches the B operand of EX.
    const TCase cases[] = {
        {"ID reads the written register", Op(0, 0, 1, Rw), 1, 1, 1, 0},
        {"ID reads it through B", Op(0, 0, 2, Rw), 1, 1, 0, 1},
        {"EX held: its operands are refreshed", Op(0, 0, 4, Rw), 0, 1, 0, 1},
        {"EX held: the ID reader is not looked at", Op(0, 0, 1, Rw), 0, 1, 0, 0},
        {"WB held", Op(0, 0, 1, Rw), 1, 0, 0, 0},
        {"bubble in WB", Op(0, 0, 1, Rw, true), 1, 1, 0, 0},
        {"WB writes nothing", Op(0, 0, 1, 0), 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        TNet net;
        TConstant& fn = net.Const(Fn(4, 0, 0, 6));
        TSTYCombiSource& id = net.View(net.Const(Op(1, 2, 0, RA | RB)), fn);
        TSTYCombiSource& ex = net.View(net.Const(Op(3, 4, 0, RA | RB)), fn);
        TSTYCombiSource& wb = net.View(net.Const(c.wb), fn);
        TConstant& exStall = net.Const(c.exStall);
        TConstant& wbStall = net.Const(c.wbStall);
        TABMuxSelect a(net.ctx, nullptr, "", 0), b(net.ctx, nullptr, "", 1);
        a.Connect({&id, &ex, &exStall, &wb, &wbStall});
        b.Connect({&id, &ex, &exStall, &wb, &wbStall});
        EXPECT_EQ(a.Value(), c.a) << c.what;
        EXPECT_EQ(b.Value(), c.b) << c.what;
    }
}

TEST(ControlWiring, RefusesWrongInputs) {
    TNet net;
    TConstant& k = net.Const();
    TSTYCombiSource& st = net.View(k, k);
    TDecoderY y(net.ctx, nullptr, "Decoder");
    TCompFunc f(net.ctx, nullptr, "");
    TActual w(net.ctx, nullptr, "", TActual::Write);
    TABMuxSelect ab(net.ctx, nullptr, "", 0);
    // The refusals are, in turn, a status view where the decoder belongs, a plain constant where a
    // status view belongs, one input too many, a write index without its enable, and a constant in
    // the WB view position.
    EXPECT_THROW(y.Connect({&st}), EDravikError);
    EXPECT_THROW(f.Connect({&k}), EDravikError);
    EXPECT_THROW(f.Connect({&st, &st}), EDravikError);
    EXPECT_THROW(w.Connect({&st}), EDravikError);
    EXPECT_THROW(ab.Connect({&st, &st, &k, &k, &k}), EDravikError);
    // That this call throws is already checked above; the block only looks at the message.
    try {
        f.Connect({&k});
    } catch (const EDravikError& e) {
        EXPECT_STREQ(e.what(), "Invalid type cast");
    }
}

} // namespace
