#include "engine/Components.h"

#include <climits>
#include <cstdint>

#include "common/Conversions.h"
#include "common/Errors.h"
#include "engine/IsaHooks.h"
#include "engine/View.h"

namespace dravik {

namespace {

// Wiring is done once by the architecture's constructor; a wrong count is a netlist bug, reported
// instead of reading past the list.
void RequireInputs(std::span<TDataSource* const> inputs, std::size_t count) {
    if (inputs.size() != count) throw EDravikError("Wrong number of inputs on component");
}

std::uint32_t Bits(TValue v) {
    return static_cast<std::uint32_t>(v);
}
TValue Signed(std::uint32_t v) {
    return static_cast<TValue>(v);
}

} // namespace

std::string_view AluFunctionName(TValue code) {
    if (code < 0 || code >= AluFunctionCount) return {};
    return AluFunctionNames[static_cast<std::size_t>(code)];
}

std::string_view ComparatorFunctionName(TValue code) {
    if (code < 0 || code >= ComparatorFunctionCount) return {};
    return ComparatorFunctionNames[static_cast<std::size_t>(code)];
}

void ThrowAluError(const char* text) {
    throw EDravikError(text);
}

void TOrGate::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 2);
    a_ = inputs[0];
    b_ = inputs[1];
}

TValue TOrGate::GetValue() {
    const TValue a = a_->Value();
    return a | b_->Value();
}

void TMux::ConnectInputs(std::span<TDataSource* const> inputs) {
    if (inputs.size() < 2 || inputs.size() > MaxDataInputs + 1)
        throw EDravikError("Number of data inputs on mux out of range");
    select_ = inputs[0];
    count_ = static_cast<int>(inputs.size() - 1);
    for (int i = 0; i < count_; ++i)
        data_[static_cast<std::size_t>(i)] = inputs[static_cast<std::size_t>(i) + 1];
}

TValue TMux::GetValue() {
    const TValue s = select_->Value();
    // One unsigned comparison: a negative select is out of range too.
    if (static_cast<std::uint32_t>(s) >= static_cast<std::uint32_t>(count_))
        throw EDravikError("Select input out of range");
    if (Display() && view_) view_->SetIndex(s);
    return data_[static_cast<std::size_t>(s)]->Value();
}

void TAlu::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 3);
    function_ = inputs[0];
    a_ = inputs[1];
    b_ = inputs[2];
}

TValue TAlu::GetValue() {
    const TValue f = function_->Value();
    if (f < 0 || f >= AluFunctionCount) throw EDravikError("Alu function non-existent");
    const bool display = Display();
    if (display && view_) view_->SetText(std::string(AluFunctionNames[static_cast<std::size_t>(f)]));
    // An operand that takes no part in the result is still read while the display is on, so that the
    // multiplexers and buses feeding it show their state.
    const TValue a = UsesA(f) || display ? a_->Value() : 0;
    const TValue b = UsesB(f) || display ? b_->Value() : 0;
    return AluResult(f, a, b);
}

void TComparator::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 2);
    function_ = inputs[0];
    x_ = inputs[1];
}

std::string TComparator::ValueText() {
    return HexText(Bits(Value()), 1);
}

TValue TComparator::GetValue() {
    const TValue f = function_->Value();
    if (f < 0 || f >= ComparatorFunctionCount) throw EDravikError("Comparator function non-existant");
    if (Display() && view_) view_->SetText(std::string(ComparatorFunctionNames[static_cast<std::size_t>(f)]));
    switch (f) {
    case CmpFalse:
        if (Display()) x_->Value();
        return 0;
    case CmpTrue:
        return 1;
    default:
        break;
    }
    const TValue x = x_->Value();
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

void TIncrementor::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 1);
    x_ = inputs[0];
}

TValue TIncrementor::GetValue() {
    return WrapAdd(x_->Value(), increment_);
}

void TSignExtend::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 2);
    size_ = inputs[0];
    word_ = inputs[1];
}

TValue TSignExtend::GetValue() {
    const TValue size = size_->Value();
    const TValue word = word_->Value();
    if (size < 8) return word;
    return Extend(size, word, format_->ImmediateWidth(word));
}

TValue TSignExtend::Extend(TValue size, TValue word, int width) {
    if (width <= 0) return 0;
    TValue extended = word;
    if (width < 32) {
        // Move bit width - 1 to the sign position and shift back arithmetically.
        const auto unused = static_cast<std::uint32_t>(32 - width);
        extended = Signed(Bits(word) << unused) >> unused;
    }
    const std::uint32_t mask = size == 32 ? 0xFFFFFFFFu : (1u << (Bits(size) & 31u)) - 1u;
    return Signed(Bits(extended) & mask);
}

} // namespace dravik
