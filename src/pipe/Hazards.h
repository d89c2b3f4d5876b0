#pragma once
// Hazard handling of the pipelined datapath: the four stall controls, whose values are the enables of
// the stage registers (1 load at the next edge, 0 hold), and the nullifiers that let a bubble into a
// stage behind a held one. All are combinational over the stage status views, COND and the
// memory-busy register; they form no loop: WB stands alone, Mem reads WB, EX reads Mem and WB, and
// EX-to-Mem reads EX and Mem.
#include "pipe/Control.h"

namespace dravik {

// Inputs: WB view, memory-busy register. 0 while a load in WB still waits for its data.
class TWBStallControl final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override;

private:
    TSTYCombiSource* wb_ = nullptr;
    TDataSource* busy_ = nullptr;
};

// Inputs: WB stall control, MEM view, memory-busy register. 0 while WB is held (unless MEM holds a
// bubble and the stall option is only-when-necessary) or while a memory instruction in MEM finds the
// memory busy with an earlier access.
class TMemStallControl final : public TCombiSource {
public:
    TMemStallControl(TSimContext& context, TView* view, std::string name, const TPipeOptions& options)
        : TCombiSource(context, view, std::move(name)), options_(options) {}

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override;

private:
    const TPipeOptions& options_;
    TDataSource* wbStall_ = nullptr;
    TSTYCombiSource* mem_ = nullptr;
    TDataSource* busy_ = nullptr;
};

// Inputs: EX stall control, Mem stall control, COND. Follows the Mem stall control, except that a taken
// branch waiting in MEM also waits for the front of the pipeline, so its target enters IR exactly once.
class TEX2MemStallControl final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override;

private:
    TDataSource* exStall_ = nullptr;
    TDataSource* memStall_ = nullptr;
    TDataSource* cond_ = nullptr;
};

// Inputs: Mem stall control, WB stall control, EX view, MEM view, WB view. The interlock of the
// instruction in EX: 0 while a source register is still to be produced by MEM (a load, or any producer
// without forwarding) or by WB (a held load, or any producer without forwarding).
class TEXStallControl final : public TCombiSource {
public:
    TEXStallControl(TSimContext& context, TView* view, std::string name, const TPipeOptions& options)
        : TCombiSource(context, view, std::move(name)), options_(options) {}

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override;

private:
    const TPipeOptions& options_;
    TDataSource* memStall_ = nullptr;
    TDataSource* wbStall_ = nullptr;
    TSTYCombiSource* ex_ = nullptr;
    TSTYCombiSource* mem_ = nullptr;
    TSTYCombiSource* wb_ = nullptr;
};

// Inputs: operand word, enable. The operand word while the enable is not 0, else 0: a bubble with no
// register numbers and no flags.
class TNullifier final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return enable_->Value() != 0 ? word_->Value() : 0; }

private:
    TDataSource* word_ = nullptr;
    TDataSource* enable_ = nullptr;
};

} // namespace dravik
