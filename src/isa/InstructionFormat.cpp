#include "isa/InstructionFormat.h"

#include "isa/Configuration.h"
#include "isa/Encoding.h"
#include "isa/Unravel.h"

namespace dravik {

int TIsaInstructionFormat::ImmediateWidth(std::int32_t word) const {
    const int opcode = unravel_.Opcode(static_cast<std::uint32_t>(word));
    return encoding_.Configuration().OpcodeType(opcode) == IType ? unravel_.Imm1Width()
                                                                 : unravel_.OperandWidth();
}

} // namespace dravik
