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
    template <class R> TValue Compute() { return ComputeFrom<R>(wb_, *busy_); }
    template <class R, class W> static TValue ComputeFrom(const W& wb, auto&& busy) {
        if (operand_word::IsNull(wb->template OperandWord<R>())) return 1;
        if (R::Of(&busy) != 0 &&
            function_word::IsLoad(function_word::MemFunction(wb->template FunctionWord<R>())))
            return 0;
        return 1;
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    TStatusInput wb_;
    TDataSource* busy_ = nullptr;
};

// Inputs: WB stall control, MEM view, memory-busy register. 0 while WB is held (unless MEM holds a
// bubble and the stall option is only-when-necessary) or while a memory instruction in MEM finds the
// memory busy with an earlier access.
class TMemStallControl final : public TCombiSource {
public:
    TMemStallControl(TSimContext& context, TView* view, std::string name, const TPipeOptions& options)
        : TCombiSource(context, view, std::move(name)), options_(options) {}
    template <class R> TValue Compute() { return ComputeFrom<R>(*wbStall_, mem_, *busy_); }
    template <class R, class M> TValue ComputeFrom(auto&& wbStall, const M& mem, auto&& busy) {
        if (options_.OnlyStallWhenNecessary && operand_word::IsNull(mem->template OperandWord<R>())) return 1;
        if (R::Of(&wbStall) == 0) return 0;
        if (function_word::MemFunction(mem->template FunctionWord<R>()) != 0 && R::Of(&busy) != 0) return 0;
        return 1;
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    const TPipeOptions& options_;
    TDataSource* wbStall_ = nullptr;
    TStatusInput mem_;
    TDataSource* busy_ = nullptr;
};

// Inputs: EX stall control, Mem stall control, COND. Follows the Mem stall control, except that a taken
// branch waiting in MEM also waits for the front of the pipeline, so its target enters IR exactly once.
class TEX2MemStallControl final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;
    template <class R> TValue Compute() { return ComputeFrom<R>(*exStall_, *memStall_, *cond_); }
    template <class R> static TValue ComputeFrom(auto&& exStall, auto&& memStall, auto&& cond) {
        if (R::Of(&memStall) == 0) return 0;
        if (R::Of(&cond) != 1) return 1;
        return R::Of(&exStall) != 0 ? 1 : 0;
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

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
    template <class R> TValue Compute() { return ComputeFrom<R>(*memStall_, *wbStall_, ex_, mem_, wb_); }
    template <class R, class E, class M, class W>
    TValue ComputeFrom(auto&& memStall, auto&& wbStall, const E& ex, const M& mem, const W& wb);

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    const TPipeOptions& options_;
    TDataSource* memStall_ = nullptr;
    TDataSource* wbStall_ = nullptr;
    TStatusInput ex_;
    TStatusInput mem_;
    TStatusInput wb_;
};

// Inputs: operand word, enable. The operand word while the enable is not 0, else 0: a bubble with no
// register numbers and no flags.
class TNullifier final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;
    template <class R> TValue Compute() { return ComputeFrom<R>(*word_, *enable_); }
    template <class R> static TValue ComputeFrom(auto&& word, auto&& enable) {
        return R::Of(&enable) != 0 ? R::Of(&word) : 0;
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    TDataSource* word_ = nullptr;
    TDataSource* enable_ = nullptr;
};

template <class R, class E, class M, class W>
TValue TEXStallControl::ComputeFrom(auto&& memStall, auto&& wbStall, const E& ex, const M& mem, const W& wb) {
    using namespace operand_word;
    using function_word::IsLoad;
    const TValue exWord = ex->template OperandWord<R>();
    if (options_.OnlyStallWhenNecessary && IsNull(exWord)) return 1;
    if (R::Of(&memStall) == 0) return 0;
    const TValue memWord = mem->template OperandWord<R>();
    const TValue wbWord = wb->template OperandWord<R>();
    const bool forwarding = options_.Forwarding;
    // A producer in MEM cannot forward a load's data; one in WB cannot while it is held.
    const bool memBlocks =
        WritesRegister(memWord) &&
        (!forwarding || IsLoad(function_word::MemFunction(mem->template FunctionWord<R>())));
    const bool wbProduces = WritesRegister(wbWord);
    const int rb = RegB(exWord);
    const int ra = RegA(exWord);
    if (memBlocks && (rb == RegC(memWord) || ra == RegC(memWord))) return 0;
    if (wbProduces && (rb == RegC(wbWord) || ra == RegC(wbWord)) && (!forwarding || R::Of(&wbStall) == 0))
        return 0;
    return 1;
}

} // namespace dravik
