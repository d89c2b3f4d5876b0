#pragma once
// The instruction-format hook of the engine's sign extender, answered from the instruction table and the
// field widths in force. It listens to both, so that its table of widths follows every change.
#include "engine/IsaHooks.h"

namespace dravik {

class TConfiguration;
class TEncoding;
class TUnravel;

class TIsaInstructionFormat final : public TInstructionFormat {
public:
    TIsaInstructionFormat(const TEncoding& encoding, const TUnravel& unravel);
    TIsaInstructionFormat(const TIsaInstructionFormat&) = delete;
    TIsaInstructionFormat& operator=(const TIsaInstructionFormat&) = delete;
    ~TIsaInstructionFormat() override;

    // Immediate 1 width for a word whose opcode is I-type, the operand width otherwise.
    int ImmediateWidth(std::int32_t word) const override;

protected:
    unsigned OpcodeShift() const override;

private:
    const TEncoding& encoding_;
    const TUnravel& unravel_;
};

} // namespace dravik
