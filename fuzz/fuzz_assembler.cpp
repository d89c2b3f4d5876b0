// Feeds arbitrary instruction tables, labels, lines and words to the assembler and the disassembler.
// The input is lines of text:
//   "D<opcode>:<R|I|J>:<name>:<representation>"  defines an opcode of the instruction table;
//   "L<address>:<name>"                          adds a label (decimal address, made a word address);
//   "W<hexadecimal word>"                        a word to disassemble;
//   anything else                                a line to assemble at the address of its line.
// The first two bytes choose the numbers of opcodes and registers. Besides never faulting, a line that
// assembles, disassembled in any base, assembles again to the same word, and any word disassembles to
// a text that reaches a fixed point after one more round, wherever the opcode's name and the literals
// after its formals cannot run into the text of a formal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Conversions.h"
#include "common/UserInterface.h"
#include "isa/Assembler.h"
#include "isa/Program.h"

namespace {

using namespace dravik;

bool IsNameChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

class TWholeRange : public TCodeView {
public:
    std::int32_t CodeBegin() const override { return 0; }
    std::int32_t CodeEnd() const override { return 0x7FFC; }
    void ShowGeneratedLabel(std::int32_t, const std::string&) override {}
};

// Whether the text of the opcode reads back as it was written: a name of its own that a line can
// begin with, and after every formal the end of the representation or a character that cannot
// continue a number, a register or a label.
bool ReadsBack(const TEncoding& encoding, int opcode) {
    const std::string& name = encoding.OpcodeName(opcode);
    if (name.empty() || encoding.FindOpcode(name) != opcode) return false;
    for (char c : name)
        if (!IsNameChar(c)) return false;
    const std::string& representation = encoding.OpcodeRepresentation(opcode);
    for (std::size_t i = 0; i < representation.size(); ++i) {
        const char c = representation[i];
        if (c != 'r' && c != 'i' && c != 'j') continue;
        if (c == 'r') ++i; // the formal's field number
        if (i + 1 < representation.size()) {
            const char next = representation[i + 1];
            if (IsNameChar(next) || next == '-' || next == '+') return false;
        }
    }
    return true;
}

std::int32_t Number(const std::string& text, int base) {
    std::int64_t value = 0;
    for (char c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0 || digit >= base) break;
        value = (value * base + digit) & 0xFFFFFFFF;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(separator, begin);
        parts.push_back(text.substr(begin, end - begin));
        if (end == std::string::npos) return parts;
        begin = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 8192) return 0;
    TScriptedUserInterface ui;
    TProgram program(ui);
    TConfiguration& configuration = program.Configuration();
    configuration.SetNumberOfOpcodes(16 << (data[0] % 5));
    configuration.SetNumberOfRegisters(4 << (data[1] % 7));
    const std::vector<std::string> lines =
        Split(std::string(reinterpret_cast<const char*>(data + 2), size - 2), '\n');
    for (const std::string& line : lines) {
        if (line.size() < 2 || line[0] != 'D') continue;
        // Three colons end the opcode, the type and the name; the representation is the rest.
        std::vector<std::size_t> colons;
        for (std::size_t i = 1; i < line.size() && colons.size() < 3; ++i)
            if (line[i] == ':') colons.push_back(i);
        if (colons.size() < 3) continue;
        const auto opcode = static_cast<int>(static_cast<std::uint32_t>(Number(line.substr(1), 10)) %
                                             static_cast<std::uint32_t>(configuration.NumberOfOpcodes()));
        const char type = line[colons[0] + 1];
        configuration.SetOpcodeType(opcode, type == 'I' ? IType : type == 'J' ? JType : RType);
        configuration.SetOpcodeName(opcode, line.substr(colons[1] + 1, colons[2] - colons[1] - 1));
        configuration.SetOpcodeRepresentation(opcode, line.substr(colons[2] + 1));
    }
    program.Apply();
    const TEncoding& encoding = program.Encoding();
    const TUnravel& unravel = program.Unravel();
    TAssembler& assembler = program.Assembler();
    TLabels& labels = program.Labels();
    TWholeRange range;

    const auto check = [&](std::uint32_t word, std::int32_t address) {
        const int opcode = unravel.Opcode(word);
        const bool readsBack = ReadsBack(encoding, opcode);
        for (int base = 0; base < 3; ++base) {
            for (bool create : {false, true}) {
                assembler.SetCodeView(create ? &range : nullptr);
                const std::string text = assembler.Disassemble(word, address, base, create);
                const TAssembly again = assembler.Assemble(text, address);
                if (!readsBack) continue;
                if (!again.Ok) __builtin_trap();
                // The second text is the normal form: it reads back to its own word.
                const std::string normal = assembler.Disassemble(again.Word, address, base, create);
                const TAssembly fixed = assembler.Assemble(normal, address);
                if (!fixed.Ok || fixed.Word != again.Word ||
                    normal != assembler.Disassemble(fixed.Word, address, base, create))
                    __builtin_trap();
            }
        }
    };

    std::int32_t address = 0;
    for (const std::string& line : lines) {
        address = static_cast<std::int32_t>((static_cast<std::uint32_t>(address) + 4u) & 0x7FFFFFFCu);
        if (!line.empty() && line[0] == 'D') continue;
        if (!line.empty() && line[0] == 'L') {
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            const std::string name = line.substr(colon + 1);
            // The window's rule for a label: a name of 0-9, A-Z, a-z that does not begin with a digit.
            bool valid = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
            for (char c : name)
                valid = valid && IsNameChar(c);
            if (valid) labels.Add(Number(line.substr(1, colon - 1), 10) & 0x7FFFFFFC, name);
            continue;
        }
        if (!line.empty() && line[0] == 'W') {
            check(static_cast<std::uint32_t>(Number(line.substr(1), 16)), address);
            continue;
        }
        const TAssembly assembly = assembler.Assemble(line, address);
        if (assembly.Ok) {
            // Assembling sets only the fields of the formals, and each field reads back.
            for (int base = 0; base < 3; ++base) {
                const std::string text = assembler.Disassemble(assembly.Word, address, base, false);
                const TAssembly again = assembler.Assemble(text, address);
                if (ReadsBack(encoding, unravel.Opcode(assembly.Word)) &&
                    (!again.Ok || again.Word != assembly.Word))
                    __builtin_trap();
            }
            check(assembly.Word, address);
        } else if (assembly.Position > line.size()) {
            __builtin_trap();
        }
        (void)MarkFailure(line, assembly.Position);
    }
    return 0;
}
