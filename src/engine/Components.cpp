/*
 * Checks and stores the input wiring of the combinational components, and holds the name lookups
 * and error raisers that the inline code in the header calls. Connect records the input list and
 * then calls ConnectInputs here, which keeps unowned pointers by position. Compute dereferences
 * them without a null check, so Connect must run before the first read.
 */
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

} // namespace

std::string_view AluFunctionName(TValue code) {
    // Tested before the cast to size_t, which would turn a code of -1 into a huge index.
    if (code < 0 || code >= AluFunctionCount) return {};
    return AluFunctionNames[static_cast<std::size_t>(code)];
}

std::string_view ComparatorFunctionName(TValue code) {
    if (code < 0 || code >= ComparatorFunctionCount) return {};
    return ComparatorFunctionNames[static_cast<std::size_t>(code)];
}

// Has to leave by exception, since AluResult returns nothing after calling it.
void RaiseAluFunctionNonExistent() {
    throw EDravikError("Alu function non-existent");
}

void RaiseDivisionByZero() {
    throw EDravikError("Division by zero");
}

void RaiseIntegerOverflow() {
    throw EDravikError("Integer overflow");
}

void RaiseSelectOutOfRange() {
    throw EDravikError("Select input out of range");
}

void RaiseComparatorFunctionNonExistent() {
    throw EDravikError("Comparator function non-existant");
}

void TOrGate::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 2);
    a_ = inputs[0];
    b_ = inputs[1];
}

void TMux::ConnectInputs(std::span<TDataSource* const> inputs) {
    if (inputs.size() < 2 || inputs.size() > MaxDataInputs + 1)
        throw EDravikError("Number of data inputs on mux out of range");
    select_ = inputs[0];
    // The select is not counted: five inputs give a count_ of 4, so selects 0 to 3 are legal and
    // select 0 reads inputs[1].
    count_ = static_cast<int>(inputs.size() - 1);
    for (int i = 0; i < count_; ++i)
        data_[static_cast<std::size_t>(i)] = inputs[static_cast<std::size_t>(i) + 1];
}

void TAlu::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 3);
    function_ = inputs[0];
    a_ = inputs[1];
    b_ = inputs[2];
}

void TComparator::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 2);
    function_ = inputs[0];
    x_ = inputs[1];
}

std::string TComparator::ValueText() {
    // Value() may compute here on a cache miss, so an invalid function code can throw while the
    // text is built.
    return HexText(Bits(Value()), 1);
}

void TIncrementor::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 1);
    x_ = inputs[0];
}

void TSignExtend::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 2);
    size_ = inputs[0];
    word_ = inputs[1];
}

} // namespace dravik
