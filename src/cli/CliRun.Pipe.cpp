// The pipelined machine of the run subcommand.
#include "cli/CliRun.h"

#include "isa/Breakpoints.h"
#include "isa/ImemModel.h"
#include "isa/Program.h"
#include "pipe/PSimulator.h"
#include "pipe/PipeCode.h"
#include "pipe/PipeProject.h"

namespace dravik::cli {

namespace {

class TPipelinedMachine final : public TRunMachine {
public:
    // As the pipelined window is created: the functionality table, the simulator (no delay slots,
    // forwarding on, rewind enabled), then a new project, which resets the simulator.
    explicit TPipelinedMachine(TProgram& program)
        : code_(program.Configuration(), program.Encoding(), program.FileIO(), program.UserInterface()),
          sim_(program, code_), project_(sim_, code_) {
        project_.NewProject();
    }

    const char* MachineName() const override { return "pipelined"; }
    TArchSimulator& Simulator() override { return sim_; }
    TProjectBase& Project() override { return project_; }
    void SetForwarding(bool on) override { project_.SetForwarding(on); }
    void SetDelaySlots(int slots) override { project_.SetDelaySlots(slots); }

    // The kernel's multi-cycle run with the WB stage watched in every cycle. The loop is the kernel's
    // own, made of the simulator's public operations in the same order: the breakpoint values are read
    // and a pending instruction edit is committed; then, with the display off, each cycle is a step,
    // the breakpoint test and the evaluation of the next edge, and the run stops after a cycle that set
    // a status flag; at the end the display is switched on, the views are refreshed and the status
    // flags reported. This window has no clock field, Rewind button or memory windows to update. The
    // cycle being watched was evaluated at the end of the step before (or by the reset), so the two
    // reads hit the per-cycle cache.
    void Clock(std::int32_t cycles) override {
        TSimContext& ctx = sim_.Context();
        TPipeDatapath& d = sim_.Datapath();
        TBreakpoints& breakpoints = sim_.Breakpoints();
        retired_ = 0;
        ctx.Status = 0;
        breakpoints.ReadValues();
        sim_.ImemModel().CommitEdit();
        ctx.Display = false;
        for (std::int32_t i = 0; i < cycles; ++i) {
            if (!operand_word::IsNull(d.ST3Operand.Value()) && d.WBStall.Value() != 0) ++retired_;
            sim_.Step();
            breakpoints.CheckBreakpoints(ctx, sim_.MachineRegisterFile());
            sim_.UpdateDisplay();
            if (ctx.Status != 0) break;
        }
        ctx.Display = true;
        sim_.UpdateDisplay();
        if (ctx.Status != 0) sim_.ReportStatus(ctx.Status);
    }

    std::optional<std::int64_t> Retired() const override { return retired_; }

private:
    TPipeCode code_;
    TPSimulator sim_;
    TPipeProject project_;
    std::int64_t retired_ = 0;
};

} // namespace

std::unique_ptr<TRunMachine> MakePipelinedMachine(TProgram& program) {
    return std::make_unique<TPipelinedMachine>(program);
}

} // namespace dravik::cli
