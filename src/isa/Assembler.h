#pragma once
// The assembler and disassembler of one instruction line, driven entirely by the instruction table of
// the configuration: the name column gives the mnemonic, the representation column the operand syntax.
// In a representation, "r" with the digit after it is a register operand in that register field, "i"
// an immediate, "j" a PC-relative target (a label or an absolute address, encoded as the distance from
// the next instruction); blanks match nothing and every other character is a literal.
//
// A formal "r" whose next character is not a digit 1 to the number of formals (or that ends the
// representation) names no register field: it still takes an "R" and a register number in the text,
// encodes nothing, and disassembles as "R0".
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/IsaHooks.h"
#include "isa/Labels.h"

namespace dravik {

class TConfiguration;
class TEncoding;
class TUnravel;

// The outcome of assembling one line.
struct TAssembly {
    bool Ok = false;
    std::uint32_t Word = 0;   // the instruction word when Ok
    std::size_t Position = 0; // on failure, the index of the first character not consumed
};

// The instruction memory view as the disassembler sees it: its code range (addresses compared as
// signed numbers, both ends included) and the label column that shows generated labels.
class TCodeView : public TLabelView {
public:
    virtual std::int32_t CodeBegin() const = 0;
    virtual std::int32_t CodeEnd() const = 0;
};

// The mark put into a line that did not assemble.
inline constexpr const char* FailureMark = "???";

// The line as the instruction memory view shows it after a failure: the part before the position,
// "???", the rest. A line that already holds "???" is returned unchanged.
std::string MarkFailure(const std::string& text, std::size_t position);
// The status message of a failure at the address: "0010: Invalid mnemonic".
std::string InvalidMnemonicText(std::int32_t address);

class TAssembler : public TDisassembler {
public:
    TAssembler(const TConfiguration& configuration, const TEncoding& encoding, const TUnravel& unravel,
               TLabels& labels)
        : configuration_(configuration), encoding_(encoding), unravel_(unravel), labels_(labels) {}

    // Assembles one line for the word at the address. Never raises; changes nothing.
    TAssembly Assemble(const std::string& text, std::int32_t address) const;
    // The text of the word at the address, immediates in the display base (0 hexadecimal, 1 unsigned
    // decimal, 2 signed decimal; any other value is taken as 0). With createLabels, a PC-relative
    // target without a label that lies on a word in the code range gets a generated label.
    std::string Disassemble(std::uint32_t word, std::int32_t address, int base, bool createLabels) const;
    // Hexadecimal, no labels created.
    std::string DisassembleWord(std::int32_t word, std::int32_t address) const override;

    // The instruction memory view, or none (then no address is in the code range). Also becomes the
    // label table's view of generated labels. Not owned.
    void SetCodeView(TCodeView* view);
    TCodeView* CodeView() const { return view_; }

private:
    bool InCodeRange(std::int32_t address) const;

    const TConfiguration& configuration_;
    const TEncoding& encoding_;
    const TUnravel& unravel_;
    TLabels& labels_;
    TCodeView* view_ = nullptr;
};

} // namespace dravik
