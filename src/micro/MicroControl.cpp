/*
 * Wires the control sources to their inputs and computes, on demand, the values of those with
 * several inputs. Each ConnectInputs stores its pointers by position, so the caller's order alone
 * ties a signal to its role. GetValue follows those pointers without a null check, so wiring must
 * come before the first read.
 */
#include "micro/MicroControl.h"

#include "common/Errors.h"
#include "isa/Unravel.h"

namespace dravik {

namespace {

// Wiring is done once by the simulator's constructor; a wrong count is a netlist bug.
void RequireInputs(std::span<TDataSource* const> inputs, std::size_t count) {
    // Thrown before the caller stores a pointer, so a wrong count leaves the earlier wiring as it
    // was.
    if (inputs.size() != count) throw EDravikError("Wrong number of inputs on component");
}

} // namespace

void TuCode::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 1);
    uar_ = inputs[0];
}

void TResultBusEnable::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 1);
    dest_ = inputs[0];
}

void TRegReadEnable::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 1);
    number_ = inputs[0];
}

void TMDREnable::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 3);
    dest_ = inputs[0];
    mem_ = inputs[1];
    mdest_ = inputs[2];
}

// The locals fix the read order as Dest, Mem, MDest; C++ leaves the evaluation order of call
// arguments open.
TValue TMDREnable::GetValue() {
    const TValue dest = dest_->Value();
    const TValue mem = mem_->Value();
    return Of(dest, mem, mdest_->Value());
}

void TIREnable::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 2);
    mem_ = inputs[0];
    mdest_ = inputs[1];
}

TValue TIREnable::GetValue() {
    const TValue mem = mem_->Value();
    return Of(mem, mdest_->Value());
}

// Port 2 gives shift 20, which brings the write slot's number down to bits 0-7 and its mode to
// bits 8-9 for OfRegs.
TRegFileRegister::TRegFileRegister(TSimContext& context, TView* view, std::string name,
                                   const TMicroCode& code, const TUnravel& unravel, int port)
    : TCombiSource(context, view, std::move(name)), code_(&code), port_(port),
      shift_(10u * static_cast<std::uint32_t>(port)), mask_(unravel.RegisterMask()) {
    // Fills all 16 entries, so OfRegs can index with a slot's low four bits without a bounds
    // check.
    for (int k = 0; k < static_cast<int>(position_.size()); ++k)
        position_[static_cast<std::size_t>(k)] = static_cast<std::int8_t>(unravel.RegisterPosition(k));
}

void TRegFileRegister::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 2);
    uar_ = inputs[0];
    ir_ = inputs[1];
}

TValue TRegFileRegister::GetValue() {
    const TValue uar = uar_->Value();
    return Of(uar, ir_->Value());
}

void TJumpTable::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 1);
    uar_ = inputs[0];
}

void TJump::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 2);
    table_ = inputs[0];
    ir_ = inputs[1];
}

TValue TJump::GetValue() {
    const TValue table = table_->Value();
    return code_->JumpTarget(ir_->Value(), table);
}

void TuARMuxSelect::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 3);
    uar_ = inputs[0];
    alu_ = inputs[1];
    busy_ = inputs[2];
}

// The lambdas put off the reads: JCondEQ with an ALU result of 0 gives SelectAddress, with 5
// SelectIncrement, and busy_ is not evaluated in either case.
TValue TuARMuxSelect::GetValue() {
    return Select(
        code_->FieldValue(uar_->Value(), FieldJCond), [this] { return alu_->Value(); },
        [this] { return busy_->Value(); });
}

} // namespace dravik
