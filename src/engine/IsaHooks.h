#pragma once
// What the engine's components need to know of the instruction set, implemented by the instruction-set
// library: the immediate width of an instruction word's format (sign extender) and the disassembly of a
// word (instruction register box text, trace lines).
#include <array>
#include <cstdint>
#include <string>

#include "common/ChangeNotice.h"

namespace dravik {

class TInstructionFormat : public TChangeListener {
public:
    virtual ~TInstructionFormat() = default;
    // Width in bits of the immediate the sign extender extends for this instruction word: the I-format
    // immediate width when the word's opcode is of the I format, the J-format width otherwise.
    virtual int ImmediateWidth(std::int32_t word) const = 0;

    // The same, read from a table per opcode. The table is filled from ImmediateWidth at its first use
    // after the instruction set changed (Changed), so it always answers as ImmediateWidth does.
    int TableWidth(std::int32_t word) const {
        if (stale_) [[unlikely]]
            Refill();
        // The opcode is at most 8 bits wide.
        return widths_[(static_cast<std::uint32_t>(word) >> opcodeShift_) & (OpcodeCount - 1)];
    }
    // The opcodes' formats or the field widths may have changed.
    void Changed() final { stale_ = true; }

protected:
    // The right shift that brings a word's opcode to bit 0 (the width of the operand field).
    virtual unsigned OpcodeShift() const = 0;

private:
    static constexpr unsigned OpcodeCount = 256;
    [[gnu::noinline]] void Refill() const {
        opcodeShift_ = OpcodeShift();
        // The opcodes a word can hold at this shift.
        const unsigned opcodes = opcodeShift_ >= 24 ? 1u << (32 - opcodeShift_) : OpcodeCount;
        for (unsigned opcode = 0; opcode < opcodes; ++opcode)
            widths_[opcode] = ImmediateWidth(static_cast<std::int32_t>(opcode << opcodeShift_));
        stale_ = false;
    }

    mutable bool stale_ = true;
    mutable unsigned opcodeShift_ = 0;
    mutable std::array<int, OpcodeCount> widths_{};
};

class TDisassembler {
public:
    virtual ~TDisassembler() = default;
    // The word at the address in the hexadecimal display base, without creating labels.
    virtual std::string DisassembleWord(std::int32_t word, std::int32_t address) const = 0;
};

} // namespace dravik
