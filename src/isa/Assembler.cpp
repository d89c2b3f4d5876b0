/*
 * Translates between one line of instruction text and its 32-bit word, guided by the
 * representation string that the encoding holds for each opcode. In that string r and a digit
 * stand for a register, i for an immediate, j for a target relative to the next instruction, and
 * other characters except blanks for themselves when assembling. Assemble walks the string beside
 * a scanner over the text and ORs each field into the word; Disassemble walks the same string and
 * appends the text of each field. Both look targets up in the labels, and Disassemble can also
 * create one.
 */
#include "isa/Assembler.h"

#include "common/Conversions.h"
#include "isa/Configuration.h"
#include "isa/Encoding.h"
#include "isa/Unravel.h"

namespace dravik {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only ASCII letters and digits count, so an underscore or a point ends a name.
bool IsNameChar(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A cursor over one instruction line.
class TScanner {
public:
    explicit TScanner(const std::string& text) : text_(text) {}

    std::size_t Position() const { return pos_; }
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Current() const { return text_[pos_]; } // not at end
    void Advance() { ++pos_; }

    void SkipBlanks() {
        while (!AtEnd() && text_[pos_] == ' ')
            ++pos_;
    }

    // Blanks, then the longest run of 0-9, A-Z, a-z (possibly empty).
    std::string ReadName() {
        SkipBlanks();
        const std::size_t begin = pos_;
        while (!AtEnd() && IsNameChar(text_[pos_]))
            ++pos_;
        return text_.substr(begin, pos_ - begin);
    }

    // Blanks, then "0x" and hexadecimal digits when at least one character follows the "0x", else an
    // optional sign (not as the last character of the line) and decimal digits. No digits give 0; the
    // value wraps.
    std::int32_t ReadNumber() {
        SkipBlanks();
        std::uint32_t value = 0;
        // "0x1F" gives 31. A bare "0x" at the end of the line takes the decimal path instead,
        // which reads the 0 and stops at the x.
        if (pos_ + 2 < text_.size() && text_[pos_] == '0' && text_[pos_ + 1] == 'x') {
            pos_ += 2;
            int digit = 0;
            while (!AtEnd() && (digit = HexDigitValue(text_[pos_])) >= 0) {
                // Unsigned arithmetic keeps the low 32 bits, so "0x1FFFFFFFF" ends as 0xFFFFFFFF
                // and is returned as -1.
                value = value * 16u + static_cast<std::uint32_t>(digit);
                ++pos_;
            }
            return static_cast<std::int32_t>(value);
        }
        bool negative = false;
        if (pos_ + 1 < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+'))
            negative = text_[pos_++] == '-';
        while (!AtEnd() && IsDigit(text_[pos_])) {
            value = value * 10u + static_cast<std::uint32_t>(text_[pos_] - '0');
            ++pos_;
        }
        // Negating the unsigned value avoids signed overflow: "-4" becomes 0xFFFFFFFC, which is -4
        // again, and "-2147483648" needs no special case.
        return static_cast<std::int32_t>(negative ? 0u - value : value);
    }

private:
    // Held by reference, so the text must outlive the scanner.
    const std::string& text_;
    std::size_t pos_ = 0;
};

// The formal number of an "r" at index i of the representation, from the character after it; 0 (no
// register field) when the representation ends there. Moves i onto that character.
int FormalNumber(const std::string& representation, std::size_t& i) {
    if (i + 1 >= representation.size()) return 0;
    ++i;
    // The representation has to give a single digit here: "r2" yields 2 and leaves i on the digit,
    // so that the caller's loop goes on after it.
    return representation[i] - '0';
}

} // namespace

std::string MarkFailure(const std::string& text, std::size_t position) {
    // Text that already carries a mark comes back unchanged, so marking twice leaves a single
    // mark.
    if (text.find(FailureMark) != std::string::npos) return text;
    if (position > text.size()) position = text.size();
    return text.substr(0, position) + FailureMark + text.substr(position);
}

std::string InvalidMnemonicText(std::int32_t address) {
    return HexText(static_cast<std::uint32_t>(address), 4) + ": Invalid mnemonic";
}

void TAssembler::SetCodeView(TCodeView* view) {
    view_ = view;
    labels_.SetView(view);
}

bool TAssembler::InCodeRange(std::int32_t address) const {
    // Both ends belong to the range. Without a view no address does, and Disassemble then creates
    // no labels.
    return view_ != nullptr && view_->CodeBegin() <= address && address <= view_->CodeEnd();
}

TAssembly TAssembler::Assemble(const std::string& text, std::int32_t address) const {
    TScanner scan(text);
    // A failure returns the place where the scanner stood, a position of the kind MarkFailure
    // takes.
    const auto fail = [&scan] { return TAssembly{false, 0, scan.Position()}; };

    const int opcode = encoding_.FindOpcode(scan.ReadName());
    if (opcode < 0) return fail();
    const std::string& representation = encoding_.OpcodeRepresentation(opcode);
    // The opcode's type selects which of the two immediate fields serves both i and j; Disassemble
    // has to make the same choice to read the word back.
    const bool iType = encoding_.OpcodeType(opcode) == IType;
    const auto maskImmediate = [&](std::int32_t n) {
        return iType ? unravel_.MaskImm1(n) : unravel_.MaskImm2(n);
    };
    std::uint32_t word = unravel_.EncodeOpcode(static_cast<std::uint32_t>(opcode));

    for (std::size_t i = 0; i < representation.size(); ++i) {
        const char c = representation[i];
        // A blank in the representation demands nothing of the text, and blanks in the text are
        // skipped before each item, so "R1,R2" and "R1 , R2" assemble alike.
        if (c == ' ') continue;
        scan.SkipBlanks();
        if (scan.AtEnd()) return fail();
        if (c == 'r') {
            const int k = FormalNumber(representation, i);
            if (scan.Current() != 'R' && scan.Current() != 'r') return fail();
            scan.Advance();
            if (scan.AtEnd()) return fail();
            const std::int32_t n = scan.ReadNumber();
            // ReadNumber accepts a sign and wraps, so n can be negative; it must be refused before
            // the cast to unsigned below.
            if (n < 0 || n >= configuration_.NumberOfRegisters()) return fail();
            word |= unravel_.EncodeRegister(static_cast<std::uint32_t>(n), k);
        } else if (c == 'i') {
            word |= maskImmediate(scan.ReadNumber());
        } else if (c == 'j') {
            std::int32_t target = 0;
            // A leading digit makes the target an absolute address, decimal or hexadecimal;
            // anything else is looked up as a label, with -1 as the answer that fails the line.
            if (IsDigit(scan.Current())) {
                target = scan.ReadNumber();
            } else {
                target = labels_.AddressOf(scan.ReadName());
                if (target == -1) return fail();
            }
            // The distance counts from the following instruction: at address 0x10, target 0x20
            // gives 12 and target 0x8 gives -12. Unsigned subtraction lets it wrap without
            // overflow.
            const std::uint32_t distance =
                static_cast<std::uint32_t>(target) - static_cast<std::uint32_t>(address) - 4u;
            word |= maskImmediate(static_cast<std::int32_t>(distance));
        } else {
            if (scan.Current() != c) return fail();
            scan.Advance();
        }
    }
    scan.SkipBlanks();
    // Text left over after a full match fails the line, with the position at its first character
    // that is not a blank.
    if (!scan.AtEnd()) return fail();
    return {true, word, scan.Position()};
}

std::string TAssembler::Disassemble(std::uint32_t word, std::int32_t address, int base,
                                    bool createLabels) const {
    const int opcode = unravel_.Opcode(word);
    const std::string& name = encoding_.OpcodeName(opcode);
    if (name.empty()) return FailureMark;

    std::string text = name;
    // Names are padded to one more than NameWidth so that operands start in the same column: with
    // a width of 5, "ADD" gets three blanks.
    const std::size_t width = static_cast<std::size_t>(encoding_.NameWidth()) + 1;
    if (text.size() < width) text.append(width - text.size(), ' ');

    const bool iType = encoding_.OpcodeType(opcode) == IType;
    const auto immediate = [&](bool isSigned) {
        return iType ? unravel_.Imm1(word, isSigned) : unravel_.Imm2(word, isSigned);
    };
    const std::string& representation = encoding_.OpcodeRepresentation(opcode);
    for (std::size_t i = 0; i < representation.size(); ++i) {
        const char c = representation[i];
        if (c == 'r') {
            text += 'R';
            text += std::to_string(unravel_.RegisterField(word, FormalNumber(representation, i)));
        } else if (c == 'i') {
            // Only BaseSDec reads the field as signed. Bases other than the two decimal ones show
            // its unsigned bits in hexadecimal, with the digit count of the field in use.
            if (base == BaseUDec || base == BaseSDec) {
                text += ValueToText(immediate(base == BaseSDec), 0, base);
            } else {
                text += "0x";
                text += HexText(static_cast<std::uint32_t>(immediate(false)),
                                iType ? unravel_.Imm1Digits() : unravel_.Imm2Digits());
            }
        } else if (c == 'j') {
            // The reverse of the distance in Assemble: at address 0x10 a field of 12 gives 0x20.
            // The field is read as signed so that backward targets come out right.
            const auto target = static_cast<std::int32_t>(static_cast<std::uint32_t>(address) + 4u +
                                                          static_cast<std::uint32_t>(immediate(true)));
            std::string label = labels_.NameAt(target);
            // An existing label is used wherever the target lies, but a new one is made only on
            // request and for a word-aligned target inside the code; otherwise the address is
            // shown.
            if (label.empty() && createLabels && InCodeRange(target) && (target & 3) == 0)
                label = labels_.GenerateLabel(target);
            text += label.empty() ? "0x" + ValueToText(target, 0, BaseHex) : label;
        } else {
            text += c;
        }
    }
    return text;
}

std::string TAssembler::DisassembleWord(std::int32_t word, std::int32_t address) const {
    // Passing false keeps the labels as they are, so writing a trace line adds none.
    return Disassemble(static_cast<std::uint32_t>(word), address, BaseHex, false);
}

} // namespace dravik
