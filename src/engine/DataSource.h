#pragma once
// The signal network: every datapath element is a TDataSource whose output is one 32-bit value.
//
// Reading a value is the hot path of a clock cycle, so Value() is not virtual: constants and
// sequential sources answer from a plain field, combinational sources check their per-cycle cache
// inline and only call the virtual GetValue on a miss; the remaining read ports call ReadValue.
#include <cassert>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "engine/SimContext.h"

namespace dravik {

using TValue = std::int32_t;
class TView;
class TSeqSource;

// 32-bit wrapping arithmetic without undefined behaviour.
inline TValue WrapAdd(TValue a, TValue b) {
    return static_cast<TValue>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline TValue WrapSub(TValue a, TValue b) {
    return static_cast<TValue>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline TValue WrapMul(TValue a, TValue b) {
    return static_cast<TValue>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// One change record of the rewind history: the source that added it and two values whose meaning the
// source defines.
struct TIncrementalChange {
    TSeqSource* Source;
    TValue First;
    TValue Second;
};

class TDataSource {
public:
    TDataSource(TSimContext& context, TView* view, std::string name)
        : ctx_(&context), view_(view), name_(std::move(name)) {}
    virtual ~TDataSource() = default;
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    // Wires the ordered inputs, once, after every source of the machine exists.
    void Connect(std::span<TDataSource* const> inputs) {
        inputs_.assign(inputs.begin(), inputs.end());
        ConnectInputs(inputs);
    }
    void Connect(std::initializer_list<TDataSource*> inputs) {
        Connect(std::span<TDataSource* const>(inputs.begin(), inputs.size()));
    }
    // The inputs given to Connect, in order.
    std::span<TDataSource* const> Inputs() const { return inputs_; }
    // The sources whose values computing this source's value reads: by default every input.
    virtual void AppendValueInputs(std::vector<const TDataSource*>& out) const;
    // Whether the current value needs no computation (constants, registers).
    bool HoldsValue() const { return mode_ == TReadMode::Direct || mode_ == TReadMode::Bank; }
    // The value last stored: the current value of a source that holds its value, else the value of the
    // last computation. A scheduled pass reads its inputs this way (TScheduledRead). A register that
    // keeps its state in a bank answers through its own StoredValue, which hides this one.
    TValue StoredValue() const {
        assert(mode_ != TReadMode::Bank); // read as a plain source: its state is in the bank
        return value_;
    }

    // The hot path: one comparison. A direct source compares its stamp with itself, a cached one with
    // the cycle counter; a source whose value is always computed never matches. A cached source sets
    // its stamp before computing, so a loop back to it reads the previous value, and an error is not
    // raised twice in one cycle.
    TValue Value() {
        const std::int32_t now = *clock_; // the cycle counter for a cached source
        if (stamp_ == now) [[likely]]
            return value_;
        if (mode_ != TReadMode::Cached) return ReadValue();
        stamp_ = now;
        value_ = GetValue();
        return value_;
    }
    virtual std::string ValueText();

    const std::string& Name() const { return name_; }
    TView* View() const { return view_; }
    TSimContext& Context() const { return *ctx_; }

protected:
    // Direct: the value is the stored value. Cached: computed at most once per cycle. Virtual: always
    // computed. Bank: a register whose state lives in its machine's register bank (read like Virtual).
    enum class TReadMode : std::uint8_t { Direct, Cached, Virtual, Bank };

    // Each class defines how many inputs it takes and what each position means.
    virtual void ConnectInputs(std::span<TDataSource* const> inputs);
    // The value of a source that is neither direct nor cached.
    virtual TValue ReadValue();
    // The computation of a combinational source, called only through Value on a cache miss.
    virtual TValue GetValue();

    bool Display() const { return ctx_->Display; }
    void SetReadMode(TReadMode mode);

    TSimContext* ctx_;
    TView* view_;
    std::int32_t stamp_ = NeverStamp;
    // Between the stamp and the value, so that the compiler stores a scheduled value and its stamp as
    // two plain stores rather than packing them into one.
    TReadMode mode_ = TReadMode::Virtual;
    TValue value_ = 0; // direct value, or the cached value of a combinational source

private:
    static constexpr std::int32_t NeverStamp = INT32_MIN;
    static constexpr std::int32_t NeverClock = INT32_MAX;
    static const std::int32_t neverClock_;

    const std::int32_t* clock_ = &neverClock_;
    std::string name_;
    std::vector<TDataSource*> inputs_;
};

// How a computation reads its inputs. Every read outside a scheduled pass goes through the per-cycle
// cache (Value), so a source computes only what it needs, when it needs it. A scheduled pass computes
// the sources of a cycle in an order in which every input is computed before its readers, with the
// display off: its reads are plain loads of the stored values, and no view is touched.
struct TCachedRead {
    static constexpr bool Scheduled = false;
    static TValue Of(TDataSource* source) { return source->Value(); }
};
// The reads of a scheduled pass take the source's static type, so that a banked register answers from
// its bank.
struct TScheduledRead {
    static constexpr bool Scheduled = true;
    template <class S> static TValue Of(const S* source) { return source->StoredValue(); }
};

// A source that answers a fixed value.
class TConstant final : public TDataSource {
public:
    TConstant(TSimContext& context, TView* view, std::string name, TValue value = 0)
        : TDataSource(context, view, std::move(name)) {
        SetReadMode(TReadMode::Direct);
        value_ = value;
    }
    void SetValue(TValue v) { value_ = v; }
};

// A combinational source: computes its output from its inputs at most once per cycle.
class TCombiSource : public TDataSource {
public:
    TCombiSource(TSimContext& context, TView* view, std::string name)
        : TDataSource(context, view, std::move(name)) {
        SetReadMode(TReadMode::Cached);
    }
    void Invalidate() { stamp_ = -1; }
    // The cached value without computing (for tests and views).
    TValue CachedValue() const { return value_; }
    // Stores the value a scheduled pass computed for this cycle, as a cache miss would.
    TValue StoreScheduled(TValue value, std::int32_t cycle) {
        value_ = value;
        stamp_ = cycle;
        return value;
    }
    // Stores the value a scheduled pass computed for this cycle and leaves the stamp alone: a read
    // through Value computes it again from the same state. The machine that runs such passes reads
    // their values as stored values, and invalidates the cache before the cycle counter goes back.
    void StoreScheduledValue(TValue value) { value_ = value; }
};

// A sequential source: its state changes only at a clock edge (Evaluate, then Propagate) and can be
// restored from a change record of the rewind history.
class TSeqSource : public TDataSource {
public:
    using TDataSource::TDataSource;
    virtual void RestoreState(const TIncrementalChange& change);
    virtual void Reset();
    virtual void Evaluate();
    virtual void Propagate();

protected:
    // Adds a change record to the current cycle when recording is on.
    void Record(TValue first, TValue second = 0); // defined in TrackBuffer.h
};

} // namespace dravik
