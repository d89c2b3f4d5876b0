#include "pipe/Hazards.h"

namespace dravik {

using namespace operand_word;
using function_word::IsLoad;

void TWBStallControl::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputCount(inputs, 2);
    wb_ = RequireStatusView(inputs[0]);
    busy_ = inputs[1];
}

TValue TWBStallControl::GetValue() {
    if (wb_->IsNull()) return 1;
    if (busy_->Value() != 0 && IsLoad(wb_->MemFunction())) return 0;
    return 1;
}

void TMemStallControl::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputCount(inputs, 3);
    wbStall_ = inputs[0];
    mem_ = RequireStatusView(inputs[1]);
    busy_ = inputs[2];
}

TValue TMemStallControl::GetValue() {
    if (options_.OnlyStallWhenNecessary && mem_->IsNull()) return 1;
    if (wbStall_->Value() == 0) return 0;
    if (mem_->MemFunction() != 0 && busy_->Value() != 0) return 0;
    return 1;
}

void TEX2MemStallControl::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputCount(inputs, 3);
    exStall_ = inputs[0];
    memStall_ = inputs[1];
    cond_ = inputs[2];
}

TValue TEX2MemStallControl::GetValue() {
    if (memStall_->Value() == 0) return 0;
    if (cond_->Value() != 1) return 1;
    return exStall_->Value() != 0 ? 1 : 0;
}

void TEXStallControl::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputCount(inputs, 5);
    memStall_ = inputs[0];
    wbStall_ = inputs[1];
    ex_ = RequireStatusView(inputs[2]);
    mem_ = RequireStatusView(inputs[3]);
    wb_ = RequireStatusView(inputs[4]);
}

TValue TEXStallControl::GetValue() {
    const TValue ex = ex_->OperandWord();
    if (options_.OnlyStallWhenNecessary && IsNull(ex)) return 1;
    if (memStall_->Value() == 0) return 0;
    const TValue mem = mem_->OperandWord();
    const TValue wb = wb_->OperandWord();
    const bool forwarding = options_.Forwarding;
    // A producer in MEM cannot forward a load's data; one in WB cannot while it is held.
    const bool memBlocks =
        !IsNull(mem) && Has(mem, WritesReg) && (!forwarding || IsLoad(mem_->MemFunction()));
    const bool wbProduces = !IsNull(wb) && Has(wb, WritesReg);
    const int rb = RegB(ex);
    const int ra = RegA(ex);
    if (memBlocks && (rb == RegC(mem) || ra == RegC(mem))) return 0;
    if (wbProduces && (rb == RegC(wb) || ra == RegC(wb)) && (!forwarding || wbStall_->Value() == 0)) return 0;
    return 1;
}

void TNullifier::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputCount(inputs, 2);
    word_ = inputs[0];
    enable_ = inputs[1];
}

} // namespace dravik
