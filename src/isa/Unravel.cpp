/*
 * Turns an opcode width and a register width into the masks, shifts and digit counts that split a
 * 32-bit instruction word. SetWidths derives them all in one go, for the constructor with 6 and 5
 * and for Update with the configuration's widths. The register methods and listeners then work
 * from these stored values, so a configuration edit has no effect here until Update runs.
 */
#include "isa/Unravel.h"

#include "isa/Configuration.h"

namespace dravik {

namespace {

// 2^width - 1 for a width of 0 to 32.
std::uint32_t LowMask(int width) {
    if (width <= 0) return 0;
    // Shifting a 32-bit value by 32 is undefined, so the full mask is returned directly.
    if (width >= 32) return 0xFFFFFFFFu;
    return (std::uint32_t{1} << width) - 1u;
}

} // namespace

TUnravel::TUnravel() {
    SetWidths(6, 5);
}

void TUnravel::Update(const TConfiguration& configuration) {
    SetWidths(configuration.OpcodeWidth(), configuration.RegisterWidth());
}

void TUnravel::SetWidths(int opcodeWidth, int registerWidth) {
    opcodeWidth_ = opcodeWidth;
    registerWidth_ = registerWidth;
    operandWidth_ = 32 - opcodeWidth;
    imm1Width_ = operandWidth_ - 2 * registerWidth;
    registerMask_ = LowMask(registerWidth);
    imm1Mask_ = LowMask(imm1Width_);
    imm2Mask_ = LowMask(operandWidth_);
    // Rounds up to whole hexadecimal digits: 16 bits need 4, 26 bits need 7.
    imm1Digits_ = (imm1Width_ + 3) / 4;
    imm2Digits_ = (operandWidth_ + 3) / 4;
    for (std::size_t k = 0; k < fieldShifts_.size(); ++k) {
        const int position = operandWidth_ - static_cast<int>(k) * registerWidth_;
        // 32 marks a field that does not fit in the word. With widths 6 and 5, formal 5 starts at
        // bit 1, while formal 6 would start at -4 and gets 32.
        fieldShifts_[k] = static_cast<std::uint8_t>(position >= 0 && position < 32 ? position : 32);
    }
    // Comes last so that listeners asking for widths get the new ones.
    widthsChanged_.Notify();
}

int TUnravel::RegisterPosition(int k) const {
    if (k < 1 || k > TConfiguration::MaxFormals) return -1;
    const int position = operandWidth_ - k * registerWidth_;
    return position >= 0 ? position : -1;
}

int TUnravel::RegisterField(std::uint32_t word, int k) const {
    const int position = RegisterPosition(k);
    if (position < 0) return 0;
    return static_cast<int>((word >> position) & registerMask_);
}

std::uint32_t TUnravel::EncodeRegister(std::uint32_t number, int k) const {
    const int position = RegisterPosition(k);
    if (position < 0) return 0;
    return number << position;
}

std::int32_t TUnravel::Extract(std::uint32_t word, std::uint32_t mask, bool isSigned) {
    const std::uint32_t v = word & mask;
    // Values in the upper half of the range are negative in two's complement: with mask 0xFFFF,
    // 0x8000 becomes -32768 and 0xFFFF becomes -1. With a full 32-bit mask the subtraction wraps
    // and leaves v unchanged.
    if (isSigned && v > mask / 2) return static_cast<std::int32_t>(v - mask - 1u);
    return static_cast<std::int32_t>(v);
}

} // namespace dravik
