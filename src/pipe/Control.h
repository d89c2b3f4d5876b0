#pragma once
// The control logic of the pipelined datapath. The decoder turns the instruction in IR and the
// functionality table into two status words, an operand word and a function word; status views carry
// them down the pipeline (ST1 in EX, ST2 in MEM, ST3 in WB) and every control signal is derived from
// them: function codes, register file indices, and the selects of the operand, forwarding, write-back
// and write-through multiplexers.
//
// Everything here runs in every cycle: no allocation, no strings (status texts are built only for the
// display) and the functionality table is read through its precomputed per-opcode arrays.
#include <cstdint>
#include <string>

#include "engine/DataSource.h"
#include "isa/Unravel.h"
#include "pipe/PipeCode.h"
#include "pipe/StatusWords.h"

namespace dravik {

class TPipeCode;
class TUnravel;

// The settings the control and hazard logic read: the window's delay slots and forwarding switch and
// the configuration's stall option. Owned by the pipelined machine; components keep a reference.
struct TPipeOptions {
    int DelaySlots = 0; // 0, 1 or 2
    bool Forwarding = true;
    bool OnlyStallWhenNecessary = true;
};

// The status text of a pair of status words: "NULL" for a bubble, else the parts the instruction
// uses, e.g. "RRA[1]+RRB[2]+ALU[ADD,A,B]+RW[3]".
std::string StatusText(TValue operandWord, TValue functionWord);

// A status view. Inputs: operand word source, function word source. Its value is the function word;
// the operand-word queries read the operand word source. While the display is on, computing the value
// writes the status text into the view.
class TSTYCombiSource : public TCombiSource {
public:
    using TCombiSource::TCombiSource;

    template <class R = TCachedRead> TValue OperandWord() { return R::Of(operand_); }
    // The operand word source (null until connected).
    TDataSource* OperandSource() const { return operand_; }
    template <class R = TCachedRead> TValue FunctionWord() { return R::Of(this); }

    bool IsNull() { return operand_word::IsNull(OperandWord()); }
    int RegA() { return operand_word::RegA(OperandWord()); }
    int RegB() { return operand_word::RegB(OperandWord()); }
    int RegC() { return operand_word::RegC(OperandWord()); }
    bool WritesReg() { return operand_word::Has(OperandWord(), operand_word::WritesReg); }
    bool S1FromA() { return operand_word::Has(OperandWord(), operand_word::S1FromA); }
    bool S2FromB() { return operand_word::Has(OperandWord(), operand_word::S2FromB); }
    bool ReadsA() { return operand_word::Has(OperandWord(), operand_word::ReadsA); }
    bool ReadsB() { return operand_word::Has(OperandWord(), operand_word::ReadsB); }
    int ExtendSize() { return function_word::ExtendSize(FunctionWord()); }
    int AluFunction() { return function_word::AluFunction(FunctionWord()); }
    int CompFunction() { return function_word::CompFunction(FunctionWord()); }
    int MemFunction() { return function_word::MemFunction(FunctionWord()); }

    std::string ValueText() override;
    template <class R> TValue Compute() { return ComputeFrom<R>(*operand_, *function_); }
    template <class R> TValue ComputeFrom(auto&& operand, auto&& function) {
        const TValue y = R::Of(&function);
        // The operand word is read for the status text alone.
        if (!R::Scheduled && Display() && view_ != nullptr) ShowStatus(R::Of(&operand), y);
        return y;
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }
    // Writes the status text of these words into the view while the display is on.
    void ShowStatus(TValue operandWord, TValue functionWord);

    TDataSource* operand_ = nullptr;

private:
    TDataSource* function_ = nullptr;
};

// A control component's link to a status view: the view, whose value is the function word, and the
// view's operand word source, which is read without the detour through the view. The view is
// connected first (RequireStatusView checks it).
class TStatusInput {
public:
    TStatusInput() = default;
    explicit TStatusInput(TSTYCombiSource* view) : view_(view), operand_(view->OperandSource()) {}
    // So that a link reads like the view it stands for.
    const TStatusInput* operator->() const { return this; }
    template <class R = TCachedRead> TValue OperandWord() const { return R::Of(operand_); }
    template <class R = TCachedRead> TValue FunctionWord() const { return R::Of(view_); }

private:
    TSTYCombiSource* view_ = nullptr;
    TDataSource* operand_ = nullptr;
};

// A link to a status view given directly, as a scheduled pass that knows its wiring gives it to a
// control component's ComputeFrom: the view's operand word source and the view. It reads like a
// TStatusInput.
template <class O, class V> struct TStatusLink {
    // References, or the values of a scheduled pass (the cells of a banked register, the pass's own
    // value of the view).
    O Operand;
    V View;
    const TStatusLink* operator->() const { return this; }
    template <class R = TCachedRead> TValue OperandWord() const { return R::Of(&Operand); }
    template <class R = TCachedRead> TValue FunctionWord() const { return R::Of(&View); }
};
template <class O, class V> TStatusLink<O&, V&> StatusLink(O& operand, V& view) {
    return {operand, view};
}

// The ID-stage decoder. Inputs: IR, Comparator, COND. Its value is the operand word of the instruction
// in IR, squashed into a bubble after a taken branch (as the delay slots say) and in cycle 0; the
// function word of the same computation is kept for the TDecoderY.
class TDecoderX final : public TCombiSource {
public:
    TDecoderX(TSimContext& context, TView* view, std::string name, const TPipeCode& code,
              const TUnravel& unravel, const TPipeOptions& options)
        : TCombiSource(context, view, std::move(name)), code_(code), unravel_(unravel), options_(options) {}

    // The function word computed together with the current value.
    TValue FunctionWord() const { return function_; }
    template <class R> TValue Compute() { return ComputeFrom<R>(*ir_, *comparator_, *cond_); }
    template <class R> TValue ComputeFrom(auto&& ir, auto&& comparator, auto&& cond);

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    const TPipeCode& code_;
    const TUnravel& unravel_;
    const TPipeOptions& options_;
    TDataSource* ir_ = nullptr;
    TDataSource* comparator_ = nullptr;
    TDataSource* cond_ = nullptr;
    TValue function_ = 0;
};

// The status view of the instruction in ID ("Decoder"). Input: a TDecoderX, which is also its operand
// word source. Its value is the decoder's function word, never squashed.
class TDecoderY final : public TSTYCombiSource {
public:
    using TSTYCombiSource::TSTYCombiSource;
    template <class R> TValue Compute() { return ComputeFrom<R>(*decoder_); }
    template <class R> TValue ComputeFrom(auto&& decoder) {
        const TValue x = R::Of(&decoder); // runs the decoder for this cycle if it has not run yet
        const TValue y = decoder.FunctionWord();
        if constexpr (!R::Scheduled) ShowStatus(x, y);
        return y;
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    TDecoderX* decoder_ = nullptr;
};

// Input: a status view. Unit 1: the ALU function (also of a bubble); unit 2: the memory function, 0 for
// a bubble; unit 0: the comparator function.
class TResourceFunc final : public TCombiSource {
public:
    TResourceFunc(TSimContext& context, TView* view, std::string name, int unit)
        : TCombiSource(context, view, std::move(name)), unit_(unit) {}
    int Unit() const { return unit_; }
    template <class R> TValue Compute() { return ComputeFrom<R>(status_); }
    // The same from the input given directly (a TStatusInput or a TStatusLink); so for every control
    // component with a ComputeFrom.
    template <class R, class S> TValue ComputeFrom(const S& status) {
        if (unit_ == UnitAlu) return function_word::AluFunction(status->template FunctionWord<R>());
        if (unit_ == UnitMemory) {
            if (operand_word::IsNull(status->template OperandWord<R>())) return 0;
            return function_word::MemFunction(status->template FunctionWord<R>());
        }
        return function_word::CompFunction(status->template FunctionWord<R>());
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    int unit_;
    TStatusInput status_;
};

// Input: a status view. The comparator function, 0 (false) for a bubble.
class TCompFunc final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;
    template <class R> TValue Compute() { return ComputeFrom<R>(status_); }
    template <class R, class S> static TValue ComputeFrom(const S& status) {
        if (operand_word::IsNull(status->template OperandWord<R>())) return 0;
        return function_word::CompFunction(status->template FunctionWord<R>());
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    TStatusInput status_;
};

// Input: a status view. The extend size, also of a bubble.
class TExtendSize final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;
    template <class R> TValue Compute() { return ComputeFrom<R>(status_); }
    template <class R, class S> static TValue ComputeFrom(const S& status) {
        return function_word::ExtendSize(status->template FunctionWord<R>());
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    TStatusInput status_;
};

// A register file index. Inputs: a status view, an enable (not connected for the read kinds).
// Kind 0: register A if read, else -1; kind 1: register B if read, else -1; kind 2: register C when the
// view is an instruction that writes it and the enable is not 0, else -1 (no write).
class TActual final : public TCombiSource {
public:
    enum TKind : int { ReadA = 0, ReadB = 1, Write = 2 };
    TActual(TSimContext& context, TView* view, std::string name, int kind)
        : TCombiSource(context, view, std::move(name)), kind_(kind) {}
    int Kind() const { return kind_; }
    template <class R> TValue Compute() { return ComputeWith<R>(status_, enable_); }
    template <class R, class S> TValue ComputeFrom(const S& status) {
        return ComputeWith<R>(status, static_cast<TDataSource*>(nullptr));
    }
    template <class R, class S> TValue ComputeFrom(const S& status, auto&& enable) {
        return ComputeWith<R>(status, &enable);
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    // The enable is read only for the write index (null for the read indices).
    template <class R, class S, class E> TValue ComputeWith(const S& status, E* enable) {
        using namespace operand_word;
        const TValue x = status->template OperandWord<R>();
        if (kind_ == ReadA) return RegA(x);
        if (kind_ == ReadB) return RegB(x);
        return WritesRegister(x) && R::Of(enable) != 0 ? RegC(x) : -1;
    }
    int kind_;
    TStatusInput status_;
    TDataSource* enable_ = nullptr;
};

// Input: the WB status view. 1 (LMDR) for a load, else 0 (RES2); the bubble bit is not looked at.
class TWBMuxSelect final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;
    template <class R> TValue Compute() { return ComputeFrom<R>(status_); }
    template <class R, class S> static TValue ComputeFrom(const S& status) {
        return function_word::IsLoad(function_word::MemFunction(status->template FunctionWord<R>())) ? 1 : 0;
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    TStatusInput status_;
};

// Operand selection and forwarding. Inputs: EX, MEM and WB status views. Index 0: Comparator & SMDR
// multiplexer (B, WB, RES1); 1: S1 multiplexer (PC1, A, WB, RES1); 2: S2 multiplexer (WB, RES1, B,
// Sign Extender). A match in MEM wins over one in WB.
class TCompS1S2MuxSelect final : public TCombiSource {
public:
    TCompS1S2MuxSelect(TSimContext& context, TView* view, std::string name, int index,
                       const TPipeOptions& options);
    int Index() const { return index_; }
    template <class R> TValue Compute() { return ComputeFrom<R>(ex_, mem_, wb_); }
    template <class R, class E, class M, class W> TValue ComputeFrom(const E& ex, const M& mem, const W& wb);

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    // Derived from the index (so that a pass that knows the index folds them): the operand flag whose
    // absence selects OwnSelect, and the select of a value forwarded from WB (m = 1) or from MEM (m = 2).
    // The S1 select passes PC1 (0) and the S2 select the Sign Extender (3) for an instruction whose
    // operand is not its register; every instruction has the Comparator & SMDR operand (the valid bit).
    static constexpr std::uint32_t OwnFlag(int index) {
        return index == 1 ? operand_word::S1FromA : index == 2 ? operand_word::S2FromB : operand_word::Valid;
    }
    static constexpr TValue OwnSelect(int index) { return index == 2 ? 3 : 0; }
    static constexpr TValue Forwarded(int index, int m) {
        return index == 0 ? m : index == 1 ? 1 + m : m - 1;
    }

    int index_;
    const TPipeOptions& options_;
    TStatusInput ex_;
    TStatusInput mem_;
    TStatusInput wb_;
};

// Explicit write-through into A (index 0) or B (index 1). Inputs: ID view, EX view, EX stall control,
// WB view, WB stall control. 1 when the register written back this cycle is the one the reader reads:
// the ID instruction while EX loads, else the instruction held in EX.
class TABMuxSelect final : public TCombiSource {
public:
    TABMuxSelect(TSimContext& context, TView* view, std::string name, int index)
        : TCombiSource(context, view, std::move(name)), index_(index) {}
    int Index() const { return index_; }
    template <class R> TValue Compute() { return ComputeFrom<R>(id_, ex_, *exStall_, wb_, *wbStall_); }
    template <class R, class I, class E, class W>
    TValue ComputeFrom(const I& id, const E& ex, auto&& exStall, const W& wb, auto&& wbStall);

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    int index_;
    TStatusInput id_;
    TStatusInput ex_;
    TDataSource* exStall_ = nullptr;
    TStatusInput wb_;
    TDataSource* wbStall_ = nullptr;
};

template <class R> TValue TDecoderX::ComputeFrom(auto&& ir, auto&& comparator, auto&& cond) {
    const auto w = static_cast<std::uint32_t>(R::Of(&ir));
    const TPipeCode::TRowControl& row = code_.RowControl(unravel_.Opcode(w));
    const std::uint32_t mask = unravel_.RegisterMask() & 0xFFu;
    const auto field = [&](std::uint8_t k) -> std::uint32_t {
        return static_cast<std::uint32_t>(std::uint64_t{w} >> unravel_.FieldShift(k)) & mask;
    };

    std::uint32_t x = field(row.Formal[FormalA]) | field(row.Formal[FormalB]) << 8 |
                      field(row.Formal[FormalC]) << 16 | row.OperandFlags;
    function_ = static_cast<TValue>(row.FunctionWord);

    const int delaySlots = options_.DelaySlots;
    if ((delaySlots == 0 && R::Of(&comparator) != 0) || (delaySlots < 2 && R::Of(&cond) != 0) ||
        ctx_->Cycle == 0)
        x &= ~operand_word::Valid;
    return static_cast<TValue>(x);
}

template <class R, class E, class M, class W>
TValue TCompS1S2MuxSelect::ComputeFrom(const E& ex, const M& mem, const W& wb) {
    using namespace operand_word;
    const TValue exWord = ex->template OperandWord<R>();
    if (!IsNull(exWord) && !Has(exWord, OwnFlag(index_))) return OwnSelect(index_);
    if (!options_.Forwarding) return index_;
    const int r = index_ == 1 ? RegA(exWord) : RegB(exWord);
    // An instruction that writes register r: valid, writing, register C equal to r, in one masked
    // compare (r of -1, no register read, sets bits the mask clears, so it never matches).
    const std::uint32_t key = Valid | WritesReg | static_cast<std::uint32_t>(r) << 16;
    const auto produces = [key](TValue x) { return (Bits(x) & (Valid | WritesReg | 0xFF0000u)) == key; };
    if (produces(mem->template OperandWord<R>())) return Forwarded(index_, 2); // MEM wins over WB
    if (produces(wb->template OperandWord<R>())) return Forwarded(index_, 1);
    return index_;
}

template <class R, class I, class E, class W>
TValue TABMuxSelect::ComputeFrom(const I& id, const E& ex, auto&& exStall, const W& wb, auto&& wbStall) {
    using namespace operand_word;
    const TValue wbWord = wb->template OperandWord<R>();
    if (!WritesRegister(wbWord)) return 0;
    if (R::Of(&wbStall) == 0) return 0;
    const TValue reader =
        R::Of(&exStall) != 0 ? id->template OperandWord<R>() : ex->template OperandWord<R>();
    const int r = index_ == 0 ? RegA(reader) : RegB(reader);
    return r == RegC(wbWord) ? 1 : 0;
}

// Wiring checks shared by the pipeline's control components: the input count, and inputs that must be
// status views. Both raise an error naming the fault.
void RequireInputCount(std::span<TDataSource* const> inputs, std::size_t count);
// The link to an input that must be a connected status view.
TStatusInput RequireStatusView(TDataSource* source);

} // namespace dravik
