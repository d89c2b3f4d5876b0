/*
 * Passes each question about the instruction table to the configuration at call time, so only the
 * stored name width can lag behind an edit.
 */
#include "isa/Encoding.h"

#include "isa/Configuration.h"

#include <algorithm>
#include <cstddef>

namespace dravik {

int TEncoding::NumberOfOpcodes() const {
    return configuration_.NumberOfOpcodes();
}

const std::string& TEncoding::OpcodeName(int opcode) const {
    return configuration_.Instruction(opcode).Name;
}

int TEncoding::FindOpcode(const std::string& name) const {
    // Counting down makes the first match the highest one: if opcodes 3 and 7 share a name, 7 is
    // returned.
    for (int opcode = NumberOfOpcodes() - 1; opcode >= 0; --opcode)
        if (SameName(configuration_.Instruction(opcode).Name, name)) return opcode;
    return -1;
}

int TEncoding::OpcodeType(int opcode) const {
    return configuration_.OpcodeType(opcode);
}

const std::string& TEncoding::OpcodeRepresentation(int opcode) const {
    return configuration_.Instruction(opcode).Representation;
}

void TEncoding::UpdateNameWidth() {
    // Starting from 0 lets the width shrink again, down to 0 for a table without names.
    std::size_t width = 0;
    for (int opcode = 0; opcode < NumberOfOpcodes(); ++opcode)
        width = std::max(width, configuration_.Instruction(opcode).Name.size());
    nameWidth_ = static_cast<int>(width);
}

} // namespace dravik
