/*
 * Checks breakpoints that compare chosen values of the machine with numbers typed by the user. The
 * first slots watch selectable components, here two constants, and the later ones watch registers
 * by number. A typed text takes effect only when the field is left or ReadValues is called.
 * CheckBreakpoints then reports a match of an enabled slot through the status of the simulation
 * context.
 */
#include <gtest/gtest.h>

#include "common/Errors.h"
#include "common/RandomWord.h"
#include "engine/Registers.h"
#include "engine/TrackBuffer.h"
#include "machine/Breakpoints.h"

using namespace dravik;

namespace {

struct Breakpoints : ::testing::Test {
    TTrackBuffer history;
    // Refers to history, and regs, pc and ir refer to it in turn, so these members must keep their
    // order.
    TSimContext ctx{history};
    TRandomWord random;
    TRegFile regs{ctx, nullptr, "Register File", 4, random};
    TConstant pc{ctx, nullptr, "PC", 0x40};
    TConstant ir{ctx, nullptr, "IR", 7};
    TBreakpoints bp{4};

    void SetUp() override {
        regs.Reset();
        for (int slot = 0; slot < TBreakpoints::OrganisationalSlots; ++slot) {
            bp.AddChoice(slot, "PC", &pc);
            bp.AddChoice(slot, "IR", &ir);
        }
        // Slot 0 now watches PC, which holds 0x40, and slot 1 watches IR, which holds 7.
        bp.SelectChoice(0, 0);
        bp.SelectChoice(1, 1);
    }
    bool Hit() {
        // Clears the status first, so that a hit from an earlier call is not taken for a new one.
        ctx.Status = 0;
        bp.CheckBreakpoints(ctx, &regs);
        return ctx.Status == StatusBreakpoint;
    }
};

TEST_F(Breakpoints, NothingEnabledNeverHits) {
    // The value equals that of PC, so only the disabled slot prevents a hit.
    bp.SetValueText(0, "0x40");
    bp.ReadValues();
    EXPECT_FALSE(Hit());
}

TEST_F(Breakpoints, OrganisationalAndRegisterFileSlots) {
    bp.SetEnabled(1, true);
    bp.SetValueText(1, "8");
    bp.LeaveValue(1);
    EXPECT_FALSE(Hit());
    bp.SetValueText(1, "+7");
    bp.LeaveValue(1);
    EXPECT_TRUE(Hit());

    // Turned off so that the hit below can come only from the register slot.
    bp.SetEnabled(1, false);
    bp.SetEnabled(5, true);
    bp.LeaveRegisterNumber(5, "0"); // R0 always holds 0 after reset
    bp.SetValueText(5, "0");
    bp.ReadValues();
    EXPECT_TRUE(Hit());
}

TEST_F(Breakpoints, ValueTextsAndBases) {
    struct Case {
        // Hexadecimal and decimal texts, a plus sign and a leading space are accepted; text that
        // is not a number counts as 0.
        const char* text;
        TValue value;
    } cases[] = {{"0x10", 16}, {"16", 16}, {"+16", 16}, {" -1", -1}, {"abc", 0}};
    for (const auto& c : cases) {
        bp.SetValueText(2, c.text);
        bp.LeaveValue(2);
        EXPECT_EQ(bp.Value(2), c.value) << c.text;
    }
    bp.SetValueText(2, "-1");
    bp.LeaveValue(2);
    EXPECT_EQ(bp.ValueText(2), "0xFFFFFFFF");
    // The base changes only the display: the same 32 bits appear as hexadecimal, unsigned or
    // signed, and the stored value stays -1.
    bp.SetBase(1);
    EXPECT_EQ(bp.ValueText(2), "4294967295");
    bp.SetBase(2);
    EXPECT_EQ(bp.ValueText(2), "-1");
    EXPECT_EQ(bp.Value(2), -1);
}

TEST_F(Breakpoints, RegisterNumbersAreLimited) {
    // The default number is the slot less 4: slot 5 watches R1 and slot 7 watches R3. Slot 9 would
    // get 5, which is limited to 3.
    EXPECT_EQ(bp.RegisterNumber(5), 1);
    EXPECT_EQ(bp.RegisterNumber(7), 3);
    EXPECT_EQ(bp.RegisterNumber(9), 3); // R5 does not exist with 4 registers
    // Typed numbers are limited to 0 to 3 as well, and the corrected number replaces the text.
    bp.LeaveRegisterNumber(6, "7");
    EXPECT_EQ(bp.RegisterNumberText(6), "3");
    bp.LeaveRegisterNumber(6, "-2");
    EXPECT_EQ(bp.RegisterNumber(6), 0);
    bp.LeaveRegisterNumber(6, "x1");
    EXPECT_EQ(bp.RegisterNumber(6), 0);
}

TEST_F(Breakpoints, FirstHitEndsTheTest) {
    bp.SetEnabled(0, true);
    bp.SetEnabled(1, true);
    bp.SetValueText(0, "0x40");
    bp.SetValueText(1, "7");
    bp.ReadValues();
    EXPECT_TRUE(Hit());
    // Slot numbers end at 9, and a number beyond that raises an exception instead of being
    // ignored.
    EXPECT_THROW(bp.SetEnabled(10, true), EDravikError);
}

} // namespace
