/*
 * Drives single datapath components through their inputs and checks the values they compute, the
 * errors they raise and what they tell their widget. Each test connects a component to constants
 * and probes, changes the inputs, calls Invalidate and then asks for Value, which pulls from the
 * inputs on demand. A result is kept for the current cycle, so changed inputs show only after
 * Invalidate or a new cycle number. The probes' read counters reveal which inputs were used, and
 * the shared context's Display flag decides whether the widget is told anything.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "engine/Components.h"
#include "engine/EngineTestSupport.h"
#include "engine/IsaHooks.h"
#include "engine/TrackBuffer.h"
#include "engine/View.h"

using namespace dravik;

namespace {

using test::ErrorOf;
using test::TProbe;

// Records what a component asks of its widget.
struct TFakeView final : TView {
    // Calls are kept in order, so a test can also tell that no call was made.
    std::vector<int> Indices;
    std::vector<std::string> Texts;
    void SetIndex(int index) override { Indices.push_back(index); }
    void SetText(const std::string& text) override { Texts.push_back(text); }
};

// One width for every word, told to the format's table when it changes.
struct TFixedFormat final : TInstructionFormat {
    // The width is stored before Changed() runs, so the new value is in place when the table is
    // told.
    void SetWidth(int width) {
        Width = width;
        Changed();
    }
    int ImmediateWidth(std::int32_t) const override { return Width; }
    unsigned OpcodeShift() const override { return 26; }
    int Width = 16;
};

// The order of the members matters: ctx refers to history, and fn, a and b are built on ctx, so
// each must come after what it uses. Destruction then runs in the opposite order.
struct Components : ::testing::Test {
    TTrackBuffer history;
    TSimContext ctx{history};
    TFakeView view;
    TConstant fn{ctx, nullptr, "F"};
    TProbe a{ctx}, b{ctx};
};

// --- ALU ---

struct TAluCase {
    TValue Function, A, B, Expected;
};

TEST_F(Components, AluComputesEveryFunction) {
    // Results wrap to 32 bits, and RSub gives B - A. Shift amounts count by their low five bits,
    // so SLL by 33 shifts by 1, but SLL by exactly 32 gives 0 while SRL by 32 leaves the value.
    // SRA rounds toward zero, so -3 by 1 gives -1 where a plain arithmetic shift gives -2, and
    // from 32 up only the sign is left: -1 or 0. S2S1 joins the low half of B, placed high, to the
    // low half of A: 0xDEF0 and 0x5678.
    const TAluCase cases[] = {
        {AluNop, 5, 6, -1},
        {AluAdd, INT_MAX, 1, INT_MIN},
        {AluSub, INT_MIN, 1, INT_MAX},
        {AluRSub, 1, 3, 2},
        {AluAnd, 0x0FF0, 0x00FF, 0x00F0},
        {AluOr, 0x0F00, 0x00F0, 0x0FF0},
        {AluXor, 0x0FF0, 0x00FF, 0x0F0F},
        {AluSll, 1, 32, 0},
        {AluSll, 1, 33, 2},
        {AluSll, 1, 31, INT_MIN},
        {AluSrl, INT_MIN, 32, INT_MIN},
        {AluSrl, INT_MIN, 31, 1},
        {AluSrl, -1, 4, 0x0FFFFFFF},
        {AluSra, -8, 1, -4},
        {AluSra, -3, 1, -1},
        {AluSra, -5, 40, -1},
        {AluSra, 5, 40, 0},
        {AluSra, -5, 31, 0},
        {AluSra, INT_MIN, 31, 1},
        {AluSra, INT_MIN, -1, 1}, // a negative amount is below 32: only its low five bits count
        {AluSra, 100, 0, 100},
        {AluS1, 7, 9, 7},
        {AluS2, 7, 9, 9},
        {AluS2S1, 0x12345678, static_cast<TValue>(0x9ABCDEF0u), static_cast<TValue>(0xDEF05678u)},
        {AluMul, 0x10000, 0x10000, 0},
        {AluMul, INT_MAX, 2, -2},
        {AluMul, -3, 7, -21},
        {AluDiv, 7, -2, -3},
        {AluDiv, -7, 2, -3},
        {AluDiv, INT_MIN, 1, INT_MIN},
    };
    TAlu alu(ctx, nullptr, "ALU");
    // The order is fixed: the function select first, then operand A, then operand B.
    alu.Connect({&fn, &a, &b});
    for (const auto& c : cases) {
        fn.SetValue(c.Function);
        a.Current = c.A;
        b.Current = c.B;
        // The cycle number stays the same in this loop, so without Invalidate the second case
        // would get the result of the first.
        alu.Invalidate();
        EXPECT_EQ(alu.Value(), c.Expected)
            << AluFunctionNames[static_cast<std::size_t>(c.Function)] << " " << c.A << ", " << c.B;
    }
}

TEST_F(Components, AluErrorsAreRaisedOncePerCycle) {
    struct TCase {
        // Function is a plain value rather than one of the named codes, so the table can hold 15
        // and -1, which no function has.
        TValue Function, A, B;
        const char* Message;
    };
    // INT_MIN / -1 would be 2^31, one more than a 32-bit signed value holds, so it is an error
    // here although add, subtract and multiply wrap.
    const TCase cases[] = {
        {AluDiv, 5, 0, "Division by zero"},
        {AluDiv, INT_MIN, -1, "Integer overflow"},
        {15, 1, 1, "Alu function non-existent"},
        {-1, 1, 1, "Alu function non-existent"},
    };
    TAlu alu(ctx, &view, "ALU");
    alu.Connect({&fn, &a, &b});
    for (const auto& c : cases) {
        fn.SetValue(c.Function);
        a.Current = c.A;
        b.Current = c.B;
        alu.Invalidate();
        EXPECT_EQ(ErrorOf([&] { alu.Value(); }), c.Message);
        EXPECT_EQ(ErrorOf([&] { alu.Value(); }), "") << "the stamp stays set after a failure";
    }
    // A code outside the table leaves the label as the last valid function set it.
    EXPECT_EQ(view.Texts, (std::vector<std::string>{"DIV", "DIV"}));
}

TEST_F(Components, AluLabelAndUnusedOperandsFollowTheDisplay) {
    struct TCase {
        TValue Function;
        bool Display;
        int ReadsA, ReadsB;
    };
    // With the display on, both operands are read even when the function ignores them. With it off
    // only the needed ones are: S1 reads A alone, and NOP reads neither.
    const TCase cases[] = {
        {AluNop, true, 1, 1}, {AluNop, false, 0, 0}, {AluS1, true, 1, 1},   {AluS1, false, 1, 0},
        {AluS2, true, 1, 1},  {AluS2, false, 0, 1},  {AluAdd, false, 1, 1},
    };
    TAlu alu(ctx, &view, "ALU");
    alu.Connect({&fn, &a, &b});
    for (const auto& c : cases) {
        ctx.Display = c.Display;
        fn.SetValue(c.Function);
        // The counters add up over the fixture's life, so they and the recorded texts start afresh
        // for each case.
        a.Reads = b.Reads = 0;
        view.Texts.clear();
        alu.Invalidate();
        alu.Value();
        EXPECT_EQ(a.Reads, c.ReadsA) << c.Function << " display " << c.Display;
        EXPECT_EQ(b.Reads, c.ReadsB) << c.Function << " display " << c.Display;
        const std::vector<std::string> label{
            std::string(AluFunctionNames[static_cast<std::size_t>(c.Function)])};
        EXPECT_EQ(view.Texts, c.Display ? label : std::vector<std::string>{});
    }
}

// --- Multiplexer ---

TEST_F(Components, MuxReadsOnlyTheSelectedInputAndChecksTheSelect) {
    TProbe d0(ctx, 10), d1(ctx, 11), d2(ctx, 12);
    TConstant sel(ctx, nullptr, "S", 2);
    TMux mux(ctx, &view, "Mux");
    // The first source is the select and the rest are data inputs numbered from 0, so a select of
    // 2 picks d2.
    mux.Connect({&sel, &d0, &d1, &d2});
    mux.Invalidate();
    EXPECT_EQ(mux.DataInputCount(), 3);
    EXPECT_EQ(mux.Value(), 12);
    EXPECT_EQ(d0.Reads + d1.Reads, 0);
    EXPECT_EQ(view.Indices, std::vector<int>{2});

    // With three data inputs the valid selects are 0 to 2, and these are the nearest values
    // outside on either side.
    for (TValue bad : {3, -1}) {
        sel.SetValue(bad);
        mux.Invalidate();
        EXPECT_EQ(ErrorOf([&] { mux.Value(); }), "Select input out of range") << bad;
    }

    ctx.Display = false;
    sel.SetValue(0);
    mux.Invalidate();
    EXPECT_EQ(mux.Value(), 10);
    // The single entry is the index 2 from the first read: neither the refused selects nor the
    // read with the display off sent one.
    EXPECT_EQ(view.Indices.size(), 1u);
}

TEST_F(Components, MuxTakesOneToTwentyDataInputs) {
    std::vector<TDataSource*> inputs(22, &a); // the select and 21 data inputs
    TMux mux(ctx, nullptr, "Mux");
    EXPECT_EQ(ErrorOf([&] { mux.Connect(inputs); }), "Number of data inputs on mux out of range");
    // Dropping one leaves 21 sources, the select and 20 data inputs, which is the largest mux
    // allowed.
    inputs.pop_back();
    EXPECT_EQ(ErrorOf([&] { mux.Connect(inputs); }), "");
    EXPECT_EQ(mux.DataInputCount(), 20);
    // Connecting again replaces the inputs, so the count falls from 20 to 1 rather than growing.
    EXPECT_EQ(ErrorOf([&] { mux.Connect({&a, &b}); }), "");
    EXPECT_EQ(mux.DataInputCount(), 1);
    EXPECT_EQ(ErrorOf([&] { mux.Connect({&a}); }), "Number of data inputs on mux out of range");
}

TEST_F(Components, CombinationalSourceComputesOncePerCycle) {
    TConstant sel(ctx, nullptr, "S", 0);
    TMux mux(ctx, nullptr, "Mux");
    mux.Connect({&sel, &a});
    TIncrementor inc1(ctx, nullptr, "+1"), inc2(ctx, nullptr, "+2");
    inc1.SetIncrement(1);
    inc2.SetIncrement(2);
    inc1.Connect({&mux});
    inc2.Connect({&mux});
    // The list needs its type spelled out, as the mux and the incrementors have only a base class
    // in common.
    for (TCombiSource* s : std::initializer_list<TCombiSource*>{&mux, &inc1, &inc2})
        s->Invalidate();
    a.Current = 40;
    EXPECT_EQ(inc1.Value(), 41);
    EXPECT_EQ(inc2.Value(), 42);
    // Both incrementors pull through the mux, yet the probe is read once: the second request gets
    // the mux's kept result.
    EXPECT_EQ(a.Reads, 1);
    // A new cycle number alone makes the kept results stale, with no Invalidate. Only inc2 is
    // asked in this cycle, so the probe is read once more.
    ctx.Cycle = 1;
    a.Current = 50;
    EXPECT_EQ(inc2.Value(), 52);
    EXPECT_EQ(a.Reads, 2);
}

// --- Comparator, OR gate, incrementer ---

TEST_F(Components, ComparatorConditionsOnSignedX) {
    // Expected results for X = -1, 0, 1, per function code.
    const int expected[ComparatorFunctionCount][3] = {
        {0, 0, 0}, {1, 1, 1}, {0, 1, 0}, {1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1},
    };
    TComparator cmp(ctx, &view, "Comparator");
    cmp.Connect({&fn, &a});
    for (int f = 0; f < ComparatorFunctionCount; ++f) {
        fn.SetValue(f);
        for (int k = 0; k < 3; ++k) {
            // The columns 0, 1, 2 stand for X = -1, 0, 1.
            a.Current = k - 1;
            cmp.Invalidate();
            EXPECT_EQ(cmp.Value(), expected[f][k])
                << ComparatorFunctionNames[static_cast<std::size_t>(f)] << " " << a.Current;
            EXPECT_EQ(cmp.ValueText(), expected[f][k] ? "1" : "0");
        }
    }
    EXPECT_EQ(view.Texts.back(), ">=0?");

    // The valid codes are 0 to 7, so 8 is the first outside; it raises an error and leaves the
    // label of code 7.
    fn.SetValue(8);
    cmp.Invalidate();
    EXPECT_EQ(ErrorOf([&] { cmp.Value(); }), "Comparator function non-existant");
    EXPECT_EQ(view.Texts.back(), ">=0?");
}

TEST_F(Components, ComparatorFalseReadsXOnlyWithTheDisplay) {
    TComparator cmp(ctx, nullptr, "Comparator");
    cmp.Connect({&fn, &a});
    fn.SetValue(CmpFalse);
    cmp.Invalidate();
    cmp.Value();
    EXPECT_EQ(a.Reads, 1);
    ctx.Display = false;
    cmp.Invalidate();
    cmp.Value();
    // The count is still 1 from the read with the display on, so the second evaluation left X
    // alone.
    EXPECT_EQ(a.Reads, 1);
}

TEST_F(Components, OrGateAndIncrementorWrap) {
    TOrGate gate(ctx, nullptr, "Or");
    gate.Connect({&a, &b});
    // Invalidate may come before the inputs are set, because they are read only when Value is
    // called.
    gate.Invalidate();
    a.Current = 0x0F;
    b.Current = static_cast<TValue>(0xF0000000u);
    EXPECT_EQ(gate.Value(), static_cast<TValue>(0xF000000Fu));
    EXPECT_EQ(gate.ValueText(), "F000000F");

    TIncrementor inc(ctx, nullptr, "PC+4");
    inc.Connect({&b});
    inc.Invalidate();
    EXPECT_EQ(inc.Value(), static_cast<TValue>(0xF0000000u)) << "the increment is 0 until set";
    inc.SetIncrement(4);
    b.Current = INT_MAX;
    inc.Invalidate();
    // INT_MAX + 1 wraps to INT_MIN, and the remaining 3 of the increment are added to that.
    EXPECT_EQ(inc.Value(), INT_MIN + 3);
}

// --- Sign extender ---

TEST_F(Components, SignExtenderSizesAndWidths) {
    struct TCase {
        int Width;
        TValue Size;
        std::uint32_t Word, Expected;
    };
    // The low Width bits are taken and their top bit is extended, then Size cuts the result. With
    // width 26, 0xFE000000 has bit 25 set and comes back as 0xFE000000, while 0xFDFFFFFF has it
    // clear and gives 0x01FFFFFF. A width of 0 or less leaves no bits and gives 0.
    const TCase cases[] = {
        {16, 4, 0x1234FFFFu, 0x1234FFFFu}, // no extension: the word passes through
        {16, 32, 0x1234FFFFu, 0xFFFFFFFFu},
        {16, 16, 0x1234FFFFu, 0x0000FFFFu},
        {16, 8, 0x1234FFFFu, 0x000000FFu},
        {16, 32, 0x12347FFFu, 0x00007FFFu},
        {26, 32, 0xFE000000u, 0xFE000000u},
        {26, 32, 0xFDFFFFFFu, 0x01FFFFFFu},
        {0, 32, 0xFFFFFFFFu, 0},
        {-3, 32, 0xFFFFFFFFu, 0},
        {32, 16, 0x80018001u, 0x8001u},
    };
    TFixedFormat format;
    TConstant size(ctx, nullptr, "Size"), word(ctx, nullptr, "IR");
    TSignExtend ext(ctx, nullptr, "Sign Extender", format);
    ext.Connect({&size, &word});
    for (const auto& c : cases) {
        // The extender was built with this format, so a new width must reach it through the
        // format, without connecting it again.
        format.SetWidth(c.Width);
        size.SetValue(c.Size);
        word.SetValue(static_cast<TValue>(c.Word));
        ext.Invalidate();
        EXPECT_EQ(static_cast<std::uint32_t>(ext.Value()), c.Expected)
            << "width " << c.Width << " size " << c.Size << " word " << std::hex << c.Word;
    }
}

TEST(ComponentNames, LookupOutsideTheTablesIsEmpty) {
    EXPECT_EQ(AluFunctionName(AluS2S1), "S2S1");
    // The name functions accept codes outside the tables, unlike the direct indexing of the name
    // arrays above, which needs a valid code.
    EXPECT_EQ(AluFunctionName(15), "");
    EXPECT_EQ(ComparatorFunctionName(CmpNonZero), "<>0?");
    EXPECT_EQ(ComparatorFunctionName(-1), "");
}

} // namespace
