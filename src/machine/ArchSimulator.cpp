/*
 * Builds the memory arrays and their window models for one of two layouts, and answers the
 * kernel's hooks by passing each to the trace writer, the instruction memory model or the
 * breakpoint slots. The constructor settles the layout once: with a shared array dmem_ stays null
 * and both models work on imem_. The base class receives pointers to the trace writer and the
 * enabled-breakpoint count, which are members here. The register file comes later through
 * SetMachineRegisterFile; until then register breakpoints are skipped.
 */
#include "machine/ArchSimulator.h"

#include <algorithm>

#include "engine/Registers.h"
#include "machine/DmemModel.h"
#include "machine/ImemModel.h"
#include "isa/Program.h"

namespace dravik {

namespace {

// A negative size counts as 0; the cast alone would turn -1 into 4294967295.
std::uint32_t Bytes(std::int32_t size) {
    return static_cast<std::uint32_t>(std::max(size, 0));
}

} // namespace

TArchSimulator::TArchSimulator(TProgram& program, TMemoryLayout layout)
    : TSimulator(program.TrackBuffer(), program.UserInterface(), layout == TMemoryLayout::Shared),
      program_(program), format_(program.Encoding(), program.Unravel()),
      breakpoints_(program.Configuration().NumberOfRegisters()) {
    const TConfiguration& config = program.Configuration();
    if (layout == TMemoryLayout::Shared) {
        // One array serves code and data, so the larger size is its limit: 4096 and 16384 bytes
        // give 16384.
        const std::uint32_t limit = std::max(Bytes(config.CodeMemorySize()), Bytes(config.DataMemorySize()));
        imem_ = std::make_unique<TMemoryInterface>(Context(), *this, TMemoryInterface::SharedMemory, limit);
        imemModel_ = std::make_unique<TImemModel>(program, *imem_, TImemModel::MicroprogrammedTitle);
        dmemModel_ = std::make_unique<TDmemModel>(program, *imem_, TDmemModel::MicroprogrammedTitle);
    } else {
        imem_ = std::make_unique<TMemoryInterface>(Context(), *this, TMemoryInterface::InstructionMemory,
                                                   Bytes(config.CodeMemorySize()));
        dmem_ = std::make_unique<TMemoryInterface>(Context(), *this, TMemoryInterface::DataMemory,
                                                   Bytes(config.DataMemorySize()));
        imemModel_ = std::make_unique<TImemModel>(program, *imem_, TImemModel::PipelinedTitle);
        dmemModel_ = std::make_unique<TDmemModel>(program, *dmem_, TDmemModel::PipelinedTitle);
    }
    SetTraceWriter(&trace_);
    SetEnabledBreakpointCount(&breakpoints_.EnabledCount());
}

// Defaulted here because the unique_ptr members need the complete model types. Members go in
// reverse order of declaration, so the models can still detach from the memories.
TArchSimulator::~TArchSimulator() = default;

const TConfiguration& TArchSimulator::Configuration() const {
    return program_.Configuration();
}

void TArchSimulator::SetMachineRegisterFile(TRegFile* regFile) {
    regFile_ = regFile;
    SetRegisterFile(regFile);
}

void TArchSimulator::SetImemVisible(bool visible) {
    if (imemVisible_ == visible) return;
    imemVisible_ = visible;
    if (windowsListener_) windowsListener_->MemoryWindowsVisibilityChanged();
}

void TArchSimulator::SetDmemVisible(bool visible) {
    if (dmemVisible_ == visible) return;
    dmemVisible_ = visible;
    if (windowsListener_) windowsListener_->MemoryWindowsVisibilityChanged();
}

void TArchSimulator::WriteTraceLine() {
    if (trace_.Enabled()) trace_.WriteTraceLine(Cycle(), LastTracedAddress(), *imem_, program_.Assembler());
}

void TArchSimulator::CommitInstructionEdit() {
    imemModel_->CommitEdit();
}

void TArchSimulator::ReadBreakpointValues() {
    breakpoints_.ReadValues();
}

void TArchSimulator::CheckBreakpoints() {
    breakpoints_.CheckBreakpoints(Context(), regFile_);
}

void TArchSimulator::HideMemoryWindows(bool hide) {
    if (hide) {
        // Saved first, since the setters overwrite these flags. Calls must alternate: a second
        // hide in a row would save the hidden state.
        savedImemVisible_ = imemVisible_;
        savedDmemVisible_ = dmemVisible_;
        SetImemVisible(false);
        SetDmemVisible(false);
    } else {
        SetImemVisible(savedImemVisible_);
        SetDmemVisible(savedDmemVisible_);
    }
}

} // namespace dravik
