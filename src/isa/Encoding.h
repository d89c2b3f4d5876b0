#pragma once
// The instruction table as the assembler, disassembler and the architecture editors see it: rows 0 to
// NumberOfOpcodes - 1 of the configuration, read directly, plus the opcode name width, which follows the
// table only when the configuration is applied.
#include <string>

namespace dravik {

class TConfiguration;

class TEncoding {
public:
    explicit TEncoding(const TConfiguration& configuration) : configuration_(configuration) {}

    int NumberOfOpcodes() const;
    // Empty for an opcode outside 0 to NumberOfOpcodes - 1.
    const std::string& OpcodeName(int opcode) const;
    // The highest-numbered opcode whose name equals name without regard to case, or -1. An empty name
    // finds the highest-numbered opcode without a name.
    int FindOpcode(const std::string& name) const;
    int OpcodeType(int opcode) const; // 0 R, 1 I, 2 J; 0 outside the table
    const TConfiguration& Configuration() const { return configuration_; }
    const std::string& OpcodeRepresentation(int opcode) const;

    // The length of the longest opcode name, as of the last UpdateNameWidth.
    int NameWidth() const { return nameWidth_; }
    void UpdateNameWidth();

private:
    const TConfiguration& configuration_;
    int nameWidth_ = 0;
};

} // namespace dravik
