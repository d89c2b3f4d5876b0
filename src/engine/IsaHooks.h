#pragma once
// What the engine's components need to know of the instruction set, implemented by the instruction-set
// library: the immediate width of an instruction word's format (sign extender) and the disassembly of a
// word (instruction register box text, trace lines).
#include <cstdint>
#include <string>

namespace dravik {

class TInstructionFormat {
public:
    virtual ~TInstructionFormat() = default;
    // Width in bits of the immediate the sign extender extends for this instruction word: the I-format
    // immediate width when the word's opcode is of the I format, the J-format width otherwise.
    virtual int ImmediateWidth(std::int32_t word) const = 0;
};

class TDisassembler {
public:
    virtual ~TDisassembler() = default;
    // The word at the address in the hexadecimal display base, without creating labels.
    virtual std::string DisassembleWord(std::int32_t word, std::int32_t address) const = 0;
};

} // namespace dravik
