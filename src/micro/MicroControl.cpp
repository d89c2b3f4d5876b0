#include "micro/MicroControl.h"

#include "common/Errors.h"
#include "isa/Unravel.h"
#include "micro/MicroCode.h"

namespace dravik {

namespace {

// Wiring is done once by the simulator's constructor; a wrong count is a netlist bug.
void RequireInputs(std::span<TDataSource* const> inputs, std::size_t count) {
    if (inputs.size() != count) throw EDravikError("Wrong number of inputs on component");
}

// Mem field codes from 4 to 7 are reads.
bool IsRead(TValue mem) {
    return mem >= 4 && mem <= 7;
}

// Decoded JCond codes.
enum TJCond : TValue {
    JCondNone = 0,
    JCondTrue = 1,
    JCondEQ = 2,
    JCondNE = 3,
    JCondLT = 4,
    JCondGT = 5,
    JCondLE = 6,
    JCondGE = 7,
    JCondMbusy = 8, // 8 + t: jump table t
};

constexpr TValue DestMDR = 4;
constexpr TValue MDestMDR = 1;

} // namespace

// --- TuCode ---

void TuCode::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 1);
    uar_ = inputs[0];
}

TValue TuCode::GetValue() {
    return code_->FieldValue(uar_->Value(), field_);
}

// --- TResultBusEnable ---

void TResultBusEnable::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 1);
    dest_ = inputs[0];
}

TValue TResultBusEnable::GetValue() {
    return dest_->Value() == destCode_ ? 1 : 0;
}

// --- TRegReadEnable ---

void TRegReadEnable::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 1);
    number_ = inputs[0];
}

TValue TRegReadEnable::GetValue() {
    return number_->Value() >= 0 ? 1 : 0;
}

// --- TMDREnable ---

void TMDREnable::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 3);
    dest_ = inputs[0];
    mem_ = inputs[1];
    mdest_ = inputs[2];
}

TValue TMDREnable::GetValue() {
    if (dest_->Value() == DestMDR) return 1;
    return IsRead(mem_->Value()) && mdest_->Value() == MDestMDR ? 1 : 0;
}

// --- TIREnable ---

void TIREnable::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 2);
    mem_ = inputs[0];
    mdest_ = inputs[1];
}

TValue TIREnable::GetValue() {
    return IsRead(mem_->Value()) && mdest_->Value() == 0 ? 1 : 0;
}

// --- TRegFileRegister ---

void TRegFileRegister::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 2);
    uar_ = inputs[0];
    ir_ = inputs[1];
}

TValue TRegFileRegister::GetValue() {
    const auto regs = static_cast<std::uint32_t>(code_->FieldValue(uar_->Value(), FieldRegs));
    const std::uint32_t slot = regs >> (10u * static_cast<std::uint32_t>(port_));
    switch ((slot >> 8) & 3u) {
    case regs::ModeFormal:
        return unravel_->RegisterField(static_cast<std::uint32_t>(ir_->Value()),
                                       static_cast<int>(slot & 0xFu));
    case regs::ModeActual:
        return static_cast<TValue>(slot & 0xFFu);
    default:
        return -1;
    }
}

// --- TJumpTable ---

void TJumpTable::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 1);
    uar_ = inputs[0];
}

TValue TJumpTable::GetValue() {
    const TValue jcond = code_->FieldValue(uar_->Value(), FieldJCond);
    return jcond > JCondMbusy ? jcond - JCondMbusy : 1;
}

// --- TJump ---

void TJump::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 2);
    table_ = inputs[0];
    ir_ = inputs[1];
}

TValue TJump::GetValue() {
    const TValue table = table_->Value();
    return code_->JumpTarget(ir_->Value(), table);
}

// --- TuARMuxSelect ---

void TuARMuxSelect::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 3);
    uar_ = inputs[0];
    alu_ = inputs[1];
    busy_ = inputs[2];
}

TValue TuARMuxSelect::GetValue() {
    const TValue jcond = code_->FieldValue(uar_->Value(), FieldJCond);
    bool taken;
    switch (jcond) {
    case JCondNone:
        return SelectIncrement;
    case JCondTrue:
        return SelectAddress;
    case JCondEQ:
        taken = alu_->Value() == 0;
        break;
    case JCondNE:
        taken = alu_->Value() != 0;
        break;
    case JCondLT:
        taken = alu_->Value() < 0;
        break;
    case JCondGT:
        taken = alu_->Value() > 0;
        break;
    case JCondLE:
        taken = alu_->Value() <= 0;
        break;
    case JCondGE:
        taken = alu_->Value() >= 0;
        break;
    case JCondMbusy:
        taken = busy_->Value() != 0;
        break;
    default:
        return SelectJumpTable;
    }
    return taken ? SelectAddress : SelectIncrement;
}

} // namespace dravik
