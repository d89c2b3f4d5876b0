#pragma once
// What both processor organisations share around their netlists: the memory arrays, the instruction
// and data memory window models, the breakpoint slots, the trace writer and the sign extender's view
// of the instruction formats. It implements the kernel's service hooks with them, so the two
// simulators only build their netlists and define their clock phases.
#include <cstdint>
#include <memory>

#include "engine/Memory.h"
#include "engine/Simulator.h"
#include "engine/TraceFile.h"
#include "machine/Breakpoints.h"
#include "isa/InstructionFormat.h"

namespace dravik {

class TProgram;
class TConfiguration;
class TImemModel;
class TDmemModel;
class TRegFile;

// The architecture window learns here when the memory windows are to be shown or hidden.
class TMemoryWindowsListener {
public:
    virtual ~TMemoryWindowsListener() = default;
    virtual void MemoryWindowsVisibilityChanged() {}
};

class TArchSimulator : public TSimulator {
public:
    // One array for code and data (microprogrammed machine, stability check on), or an instruction
    // and a data array (pipelined machine, stability check off).
    enum class TMemoryLayout { Separate, Shared };

    TArchSimulator(TProgram& program, TMemoryLayout layout);
    ~TArchSimulator() override;

    TProgram& Program() { return program_; }
    const TConfiguration& Configuration() const;
    TMemoryInterface& InstructionMemory() { return *imem_; }
    TMemoryInterface& DataMemory() { return dmem_ ? *dmem_ : *imem_; }
    TImemModel& ImemModel() { return *imemModel_; }
    TDmemModel& DmemModel() { return *dmemModel_; }
    TBreakpoints& Breakpoints() { return breakpoints_; }
    TTraceWriter& Trace() { return trace_; }
    const TInstructionFormat& InstructionFormat() const { return format_; }
    TRegFile* MachineRegisterFile() const { return regFile_; }

    // The memory windows' visibility, kept here so that a multi-cycle run can hide them and put back
    // what was visible.
    bool ImemVisible() const { return imemVisible_; }
    bool DmemVisible() const { return dmemVisible_; }
    void SetImemVisible(bool visible);
    void SetDmemVisible(bool visible);
    void SetMemoryWindowsListener(TMemoryWindowsListener* listener) { windowsListener_ = listener; }

protected:
    void SetMachineRegisterFile(TRegFile* regFile);

    void WriteTraceLine() override;
    void CommitInstructionEdit() override;
    void ReadBreakpointValues() override;
    void CheckBreakpoints() override;
    void HideMemoryWindows(bool hide) override;

private:
    TProgram& program_;
    TIsaInstructionFormat format_;
    std::unique_ptr<TMemoryInterface> imem_, dmem_;
    std::unique_ptr<TImemModel> imemModel_;
    std::unique_ptr<TDmemModel> dmemModel_;
    TBreakpoints breakpoints_;
    TTraceWriter trace_;
    TRegFile* regFile_ = nullptr;
    TMemoryWindowsListener* windowsListener_ = nullptr;
    bool imemVisible_ = false, dmemVisible_ = false;
    bool savedImemVisible_ = false, savedDmemVisible_ = false;
};

} // namespace dravik
