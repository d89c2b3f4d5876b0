#pragma once
// The generic combinational building blocks of both datapaths: OR gate, multiplexer (also a bus), ALU,
// comparator, incrementer and sign extender. Each computes its output in GetValue from its inputs and,
// through the per-cycle cache, at most once per cycle.
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/DataSource.h"
#include "engine/IsaHooks.h"
#include "engine/View.h"

namespace dravik {

class TInstructionFormat;

// ALU function codes, shared by the ALU, the pipeline control, the functionality table and the
// microinstruction format.
enum TAluFunction : int {
    AluNop = 0,
    AluAdd = 1,
    AluSub = 2,
    AluRSub = 3,
    AluAnd = 4,
    AluOr = 5,
    AluXor = 6,
    AluSll = 7,
    AluSrl = 8,
    AluSra = 9,
    AluS1 = 10,
    AluS2 = 11,
    AluS2S1 = 12,
    AluMul = 13,
    AluDiv = 14,
};
inline constexpr int AluFunctionCount = 15;
// The name of each ALU function code, as the ALU's label shows it.
inline constexpr std::array<std::string_view, AluFunctionCount> AluFunctionNames{
    "NOP", "ADD", "SUB", "RSUB", "AND", "OR", "XOR", "SLL", "SRL", "SRA", "S1", "S2", "S2S1", "MUL", "DIV"};

// Comparator function codes: the condition tested on X as a signed value.
enum TComparatorFunction : int {
    CmpFalse = 0,
    CmpTrue = 1,
    CmpZero = 2,
    CmpNonZero = 3,
    CmpNegative = 4,
    CmpPositive = 5,
    CmpNotPositive = 6,
    CmpNotNegative = 7,
};
inline constexpr int ComparatorFunctionCount = 8;
inline constexpr std::array<std::string_view, ComparatorFunctionCount> ComparatorFunctionNames{
    "False", "True", "=0?", "<>0?", "<0?", ">0?", "<=0?", ">=0?"};

// The name of a function code, or an empty view for a code outside the table.
std::string_view AluFunctionName(TValue code);
std::string_view ComparatorFunctionName(TValue code);

// The errors of the combinational components.
[[noreturn]] void RaiseAluFunctionNonExistent();
[[noreturn]] void RaiseDivisionByZero();
[[noreturn]] void RaiseIntegerOverflow();
[[noreturn]] void RaiseSelectOutOfRange();
[[noreturn]] void RaiseComparatorFunctionNonExistent();

// SRA is a division by 2^(b AND 31), rounding toward zero; amounts of 32 and more (signed) give the sign.
inline TValue ShiftRightArithmetic(TValue a, TValue b) {
    if (b >= 32) return a < 0 ? -1 : 0;
    const auto divisor = static_cast<TValue>(1u << (static_cast<std::uint32_t>(b) & 31u));
    // For an amount of 31 the divisor is INT_MIN, which divides without overflow.
    return a / divisor;
}

// The result of an ALU function on two operands. Raises "Alu function non-existent", "Division by zero"
// and "Integer overflow".
inline TValue AluResult(TValue function, TValue a, TValue b) {
    const auto ua = static_cast<std::uint32_t>(a);
    const auto ub = static_cast<std::uint32_t>(b);
    switch (function) {
    case AluNop:
        return -1;
    case AluAdd:
        return WrapAdd(a, b);
    case AluSub:
        return WrapSub(a, b);
    case AluRSub:
        return WrapSub(b, a);
    case AluAnd:
        return a & b;
    case AluOr:
        return a | b;
    case AluXor:
        return a ^ b;
    case AluSll:
        return b == 32 ? 0 : static_cast<TValue>(ua << (ub & 31u));
    case AluSrl:
        return static_cast<TValue>(ua >> (ub & 31u));
    case AluSra:
        return ShiftRightArithmetic(a, b);
    case AluS1:
        return a;
    case AluS2:
        return b;
    case AluS2S1:
        return static_cast<TValue>((ub << 16) | (ua & 0xFFFFu));
    case AluMul:
        return WrapMul(a, b);
    case AluDiv:
        if (b == 0) RaiseDivisionByZero();
        if (a == INT_MIN && b == -1) RaiseIntegerOverflow();
        return a / b;
    default:
        RaiseAluFunctionNonExistent();
    }
}

// Inputs: A, B. Bitwise OR; both inputs are always read.
class TOrGate final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;
    template <class R> TValue Compute() { return ComputeFrom<R>(*a_, *b_); }
    // The same computation from the inputs given directly, in the order of Connect (as a scheduled pass
    // that knows its wiring gives them). So for every component with a ComputeFrom.
    template <class R> static TValue ComputeFrom(auto&& a, auto&& b) {
        const TValue va = R::Of(&a);
        return va | R::Of(&b);
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    TDataSource* a_ = nullptr;
    TDataSource* b_ = nullptr;
};

// Inputs: select, then 1 to 20 data inputs. Only the selected data input is read; the view highlights
// it while the display is on.
class TMux final : public TCombiSource {
public:
    static constexpr int MaxDataInputs = 20;
    using TCombiSource::TCombiSource;
    int DataInputCount() const { return count_; }
    template <class R> TValue Compute() { return ComputeFrom<R>(*select_); }
    // Given the data inputs (in the order of Connect), the selected one is read as its own type; else
    // through its connection. Either way only the selected one is read.
    template <class R, class... D> TValue ComputeFrom(auto&& select, D&&... data) {
        const TValue s = R::Of(&select);
        // One unsigned comparison: a negative select is out of range too. Data inputs given are the
        // ones the mux was connected with, so their number is the count.
        const auto count =
            static_cast<std::uint32_t>(sizeof...(D) == 0 ? count_ : static_cast<int>(sizeof...(D)));
        if (static_cast<std::uint32_t>(s) >= count) RaiseSelectOutOfRange();
        if (!R::Scheduled && Display() && view_) view_->SetIndex(s);
        if constexpr (sizeof...(D) == 0) {
            return R::Of(data_[static_cast<std::size_t>(s)]);
        } else {
            TValue value = 0;
            TValue i = 0;
            static_cast<void>(((i++ == s ? (value = R::Of(&data), true) : false) || ...));
            return value;
        }
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    TDataSource* select_ = nullptr;
    std::array<TDataSource*, MaxDataInputs> data_{};
    int count_ = 0;
};

// Inputs: function, A, B. The view is a label showing the function's name while the display is on.
class TAlu final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;
    // Whether the result of a function depends on operand A, on operand B.
    static bool UsesA(TValue function) { return function != AluNop && function != AluS2; }
    static bool UsesB(TValue function) { return function != AluNop && function != AluS1; }
    template <class R> TValue Compute() { return ComputeFrom<R>(*function_, *a_, *b_); }
    template <class R> TValue ComputeFrom(auto&& function, auto&& a, auto&& b) {
        const TValue f = R::Of(&function);
        if (f < 0 || f >= AluFunctionCount) RaiseAluFunctionNonExistent();
        const bool display = !R::Scheduled && Display();
        if (display && view_) view_->SetText(std::string(AluFunctionNames[static_cast<std::size_t>(f)]));
        // An operand that takes no part in the result is still read while the display is on, so that the
        // multiplexers and buses feeding it show their state.
        const TValue va = UsesA(f) || display ? R::Of(&a) : 0;
        const TValue vb = UsesB(f) || display ? R::Of(&b) : 0;
        return AluResult(f, va, vb);
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    TDataSource* function_ = nullptr;
    TDataSource* a_ = nullptr;
    TDataSource* b_ = nullptr;
};

// Inputs: function, X. Output 1 when the condition holds, else 0; the view is a label like the ALU's.
class TComparator final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;
    // One hexadecimal digit.
    std::string ValueText() override;
    template <class R> TValue Compute() { return ComputeFrom<R>(*function_, *x_); }
    template <class R> TValue ComputeFrom(auto&& function, auto&& input) {
        const TValue f = R::Of(&function);
        if (f < 0 || f >= ComparatorFunctionCount) RaiseComparatorFunctionNonExistent();
        const bool display = !R::Scheduled && Display();
        if (display && view_)
            view_->SetText(std::string(ComparatorFunctionNames[static_cast<std::size_t>(f)]));
        switch (f) {
        case CmpFalse:
            if (display) R::Of(&input);
            return 0;
        case CmpTrue:
            return 1;
        default:
            break;
        }
        const TValue x = R::Of(&input);
        switch (f) {
        case CmpZero:
            return x == 0;
        case CmpNonZero:
            return x != 0;
        case CmpNegative:
            return x < 0;
        case CmpPositive:
            return x > 0;
        case CmpNotPositive:
            return x <= 0;
        default: // CmpNotNegative
            return x >= 0;
        }
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    TDataSource* function_ = nullptr;
    TDataSource* x_ = nullptr;
};

// Input: X. Output X plus the increment (0 until set).
class TIncrementor final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;
    void SetIncrement(TValue increment) { increment_ = increment; }
    TValue Increment() const { return increment_; }
    template <class R> TValue Compute() { return ComputeFrom<R>(*x_); }
    template <class R> TValue ComputeFrom(auto&& x) { return WrapAdd(R::Of(&x), increment_); }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    TDataSource* x_ = nullptr;
    TValue increment_ = 0;
};

// Inputs: size, instruction word. Extends the immediate field of the word's format to 32 bits and keeps
// the low size bits; a size below 8 passes the word through unchanged.
class TSignExtend final : public TCombiSource {
public:
    TSignExtend(TSimContext& context, TView* view, std::string name, const TInstructionFormat& format)
        : TCombiSource(context, view, std::move(name)), format_(&format) {}
    // The output for a size of 8 or more, given the width of the word's immediate field.
    static TValue Extend(TValue size, TValue word, int width) {
        if (width <= 0) return 0;
        auto extended = static_cast<std::uint32_t>(word);
        if (width < 32) {
            // Move bit width - 1 to the sign position and shift back arithmetically.
            const auto unused = static_cast<std::uint32_t>(32 - width);
            extended = static_cast<std::uint32_t>(static_cast<TValue>(extended << unused) >> unused);
        }
        const std::uint32_t mask =
            size == 32 ? 0xFFFFFFFFu : (1u << (static_cast<std::uint32_t>(size) & 31u)) - 1u;
        return static_cast<TValue>(extended & mask);
    }
    template <class R> TValue Compute() { return ComputeFrom<R>(*size_, *word_); }
    template <class R> TValue ComputeFrom(auto&& sizeInput, auto&& wordInput) {
        const TValue size = R::Of(&sizeInput);
        const TValue word = R::Of(&wordInput);
        if (size < 8) return word;
        return Extend(size, word, format_->TableWidth(word));
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    const TInstructionFormat* format_;
    TDataSource* size_ = nullptr;
    TDataSource* word_ = nullptr;
};

} // namespace dravik
