#pragma once
// Field extraction: splits 32-bit instruction words into opcode, register fields and immediates, and
// builds words from fields, with the widths derived from the opcode and register counts.
//
// Layout (W = 32 - opcode width): the opcode sits at bit W; register field k (formal k, 1 to 6) is
// register width bits wide at bit W - k * register width; immediate 1 is the low W - 2 * register width
// bits, immediate 2 the low W bits. A formal outside 1 to 6, or one whose field would start below bit 0,
// has no field: RegisterField and EncodeRegister give 0 for it.
#include <array>
#include <cstdint>

#include "common/ChangeNotice.h"

namespace dravik {

class TConfiguration;

class TUnravel {
public:
    TUnravel(); // the widths of the default configuration (64 opcodes, 32 registers)

    // Recompute every width and mask from the configuration's NumberOfOpcodes and NumberOfRegisters.
    void Update(const TConfiguration& configuration);

    int Opcode(std::uint32_t word) const { return static_cast<int>(word >> operandWidth_); }
    int RegisterField(std::uint32_t word, int k) const;
    std::int32_t Imm1(std::uint32_t word, bool isSigned) const { return Extract(word, imm1Mask_, isSigned); }
    std::int32_t Imm2(std::uint32_t word, bool isSigned) const { return Extract(word, imm2Mask_, isSigned); }
    // Not masked: the caller keeps the opcode and register numbers in range.
    std::uint32_t EncodeOpcode(std::uint32_t opcode) const { return opcode << operandWidth_; }
    std::uint32_t EncodeRegister(std::uint32_t number, int k) const;
    // Bits that do not fit the field are dropped.
    std::uint32_t MaskImm1(std::int32_t value) const { return static_cast<std::uint32_t>(value) & imm1Mask_; }
    std::uint32_t MaskImm2(std::int32_t value) const { return static_cast<std::uint32_t>(value) & imm2Mask_; }

    int OpcodeWidth() const { return opcodeWidth_; }
    int RegisterWidth() const { return registerWidth_; }
    std::uint32_t RegisterMask() const { return registerMask_; }
    std::uint32_t Imm1Mask() const { return imm1Mask_; }
    std::uint32_t Imm2Mask() const { return imm2Mask_; }
    int Imm1Width() const { return imm1Width_; }
    int OperandWidth() const { return operandWidth_; } // also the width of immediate 2
    int Imm1Digits() const { return imm1Digits_; }     // hexadecimal digits of immediate 1
    int Imm2Digits() const { return imm2Digits_; }
    // Bit position of formal k's field, or -1 when formal k has no field.
    int RegisterPosition(int k) const;
    // The right shift of the word widened to 64 bits that brings formal k's field (k from 0 to 255) to
    // bit 0: W - k * register width, or 32 (every bit 0) where the field would start outside the word.
    // Formal 0 reads the bits at W. Kept for every k, so that a decoder shifts without computing.
    std::uint32_t FieldShift(std::uint8_t k) const { return fieldShifts_[k]; }

    // Given whenever the widths may have changed, by Update or an assignment.
    const TChangeNotice& WidthsChanged() const { return widthsChanged_; }

private:
    void SetWidths(int opcodeWidth, int registerWidth);
    static std::int32_t Extract(std::uint32_t word, std::uint32_t mask, bool isSigned);

    int opcodeWidth_ = 0;
    int registerWidth_ = 0;
    std::uint32_t registerMask_ = 0;
    std::uint32_t imm1Mask_ = 0;
    std::uint32_t imm2Mask_ = 0;
    int imm1Width_ = 0;
    int operandWidth_ = 0;
    int imm1Digits_ = 0;
    int imm2Digits_ = 0;
    std::array<std::uint8_t, 256> fieldShifts_{};
    // Last, so that an assignment tells the listeners once everything is copied.
    TChangeNotice widthsChanged_;
};

} // namespace dravik
