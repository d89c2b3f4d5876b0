/*
 * Finds the immediate width of an instruction word by extracting its opcode and looking up that
 * opcode's type, and listens to both change notices from construction to destruction.
 */
#include "isa/InstructionFormat.h"

#include "isa/Configuration.h"
#include "isa/Encoding.h"
#include "isa/Unravel.h"

namespace dravik {

TIsaInstructionFormat::TIsaInstructionFormat(const TEncoding& encoding, const TUnravel& unravel)
    : encoding_(encoding), unravel_(unravel) {
    encoding_.Configuration().FormatsChanged().Listen(*this);
    unravel_.WidthsChanged().Listen(*this);
}

TIsaInstructionFormat::~TIsaInstructionFormat() {
    // The encoding and the extractor must outlive this object, because both are reached here
    // through references.
    encoding_.Configuration().FormatsChanged().StopListening(*this);
    unravel_.WidthsChanged().StopListening(*this);
}

int TIsaInstructionFormat::ImmediateWidth(std::int32_t word) const {
    const int opcode = unravel_.Opcode(static_cast<std::uint32_t>(word));
    // With 6 opcode bits and 5 register bits, an I-type word gives 16 and an R-type or J-type word
    // gives 26.
    return encoding_.Configuration().OpcodeType(opcode) == IType ? unravel_.Imm1Width()
                                                                 : unravel_.OperandWidth();
}

unsigned TIsaInstructionFormat::OpcodeShift() const {
    return static_cast<unsigned>(unravel_.OperandWidth());
}

} // namespace dravik
