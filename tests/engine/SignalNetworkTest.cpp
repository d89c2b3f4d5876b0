/*
 * Checks how signal sources pull and cache their values. Reading Value on a combinational source
 * computes it through GetValue, which in turn reads its inputs, at most once per cycle unless
 * Invalidate is called. The cycle number in the shared context decides whether a cached value
 * still holds, so the tests steer the network by setting ctx.Cycle. Those that read a
 * combinational source in cycle 0 call Invalidate first.
 */
#include <gtest/gtest.h>

#include "common/Errors.h"
#include "engine/DataSource.h"
#include "engine/TrackBuffer.h"

using namespace dravik;

namespace {

// Adds its two inputs and counts its computations.
class TCountingAdder final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;
    // A span does not own the array it views, so the pointers are copied; the sources must outlive
    // their use here.
    void ConnectInputs(std::span<TDataSource* const> in) override { in_.assign(in.begin(), in.end()); }
    int Calls = 0;
    bool Fail = false;

protected:
    TValue GetValue() override {
        // Counted before the throw, so that a failed computation shows up in Calls too.
        ++Calls;
        if (Fail) throw EDravikError("boom");
        TValue sum = 0;
        for (auto* s : in_)
            sum = WrapAdd(sum, s->Value());
        // The extra 1 tells a computed value from a passed-on input and makes each step round a
        // loop visible.
        return WrapAdd(sum, 1);
    }

private:
    std::vector<TDataSource*> in_;
};

class TPlain final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;
};

struct Net : ::testing::Test {
    TTrackBuffer history;
    TSimContext ctx{history};
};

TEST_F(Net, TwoConsumersInOneCycleComputeOnce) {
    TConstant c(ctx, nullptr, "C", 5);
    TCountingAdder a(ctx, nullptr, "A");
    a.Connect({&c});
    a.Invalidate();
    EXPECT_EQ(a.Value(), 6);
    EXPECT_EQ(a.Value(), 6);
    EXPECT_EQ(a.Calls, 1);
    a.Invalidate();
    c.SetValue(7);
    EXPECT_EQ(a.Value(), 8);
    EXPECT_EQ(a.Calls, 2);
    ctx.Cycle = 1;
    // The constant is still 7, so the value stays 8, but the new cycle alone forces a third
    // computation.
    EXPECT_EQ(a.Value(), 8);
    EXPECT_EQ(a.Calls, 3);
}

TEST_F(Net, LoopReadsThePreviousValue) {
    TCountingAdder a(ctx, nullptr, "A"), b(ctx, nullptr, "B");
    a.Connect({&b});
    b.Connect({&a});
    ctx.Cycle = 1;
    // a computes: reads b, which reads a (stamped, previous value 0): b = 1, a = 2.
    EXPECT_EQ(a.Value(), 2);
    // Served from the cache: a fresh computation would read a as 2 and give 3.
    EXPECT_EQ(b.Value(), 1);
    EXPECT_EQ(a.Calls, 1);
    EXPECT_EQ(b.Calls, 1);
}

TEST_F(Net, ErrorIsNotRepeatedInTheSameCycle) {
    TCountingAdder a(ctx, nullptr, "A");
    a.Connect({});
    ctx.Cycle = 3;
    a.Fail = true;
    EXPECT_THROW(a.Value(), EDravikError);
    // The cycle counts as computed even though GetValue threw, so the second read does not call it
    // again.
    EXPECT_EQ(a.Value(), 0); // previous cached value, no second error
    EXPECT_EQ(a.Calls, 1);
}

TEST_F(Net, RewoundCycleReturnsTheOldCache) {
    TConstant c(ctx, nullptr, "C", 10);
    TCountingAdder a(ctx, nullptr, "A");
    a.Connect({&c});
    ctx.Cycle = 4;
    EXPECT_EQ(a.Value(), 11);
    ctx.Cycle = 5;
    c.SetValue(20);
    // The value stamped with cycle 4 was never replaced, so it counts as current again; a new
    // computation would give 21.
    ctx.Cycle = 4; // rewound without reading at 5
    EXPECT_EQ(a.Value(), 11);
    EXPECT_EQ(a.Calls, 1);
}

TEST_F(Net, ValueTextAndAbstractMessages) {
    TConstant minus(ctx, nullptr, "M", -1), ten(ctx, nullptr, "T", 10);
    EXPECT_EQ(minus.ValueText(), "FFFFFFFF");
    EXPECT_EQ(ten.ValueText(), "0000000A");

    TDataSource plain(ctx, nullptr, "P");
    TPlain combi(ctx, nullptr, "Q");
    TSeqSource seq(ctx, nullptr, "S");
    combi.Invalidate();
    // Returns the text of the error, or "no error", so that a call that fails to throw shows up as
    // a plain mismatch.
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const EDravikError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { ten.Connect({}); }), "TDataSource.Connect called");
    EXPECT_EQ(message([&] { plain.Value(); }), "TDataSource.Value called");
    EXPECT_EQ(message([&] { combi.Value(); }), "TCombiSource.GetValue called");
    EXPECT_EQ(message([&] { seq.RestoreState({&seq, 0, 0}); }), "TSeqSource.RestoreState called");
    EXPECT_EQ(message([&] { seq.Reset(); }), "TSeqSource.Reset called");
    EXPECT_EQ(message([&] { seq.Evaluate(); }), "TSeqSource.Evaluate called");
    EXPECT_EQ(message([&] { seq.Propagate(); }), "TSeqSource.Propagate called");
}

} // namespace
