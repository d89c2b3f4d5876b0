#include "pipe/PSimulator.h"

#include <algorithm>
#include <type_traits>

#include "common/Errors.h"
#include "isa/Program.h"
#include "pipe/PipeCode.h"

namespace dravik {

namespace {

// What a component is connected to for an input of the wiring table: the source, or for a status link
// the view.
TDataSource* ConnectionOf(TDataSource& source) {
    return &source;
}
template <class O, class V> TDataSource* ConnectionOf(const TStatusLink<O, V>& link) {
    return &link.View;
}
// A status link of the wiring table names the operand word source its view is connected to.
void CheckLink(const TDataSource&) {}
template <class O, class V> void CheckLink(const TStatusLink<O, V>& link) {
    if (link.View.OperandSource() != &link.Operand)
        throw EDravikError("Evaluation schedule links " + link.View.Name() + " to another operand word");
}

} // namespace

TPipeDatapath::TPipeDatapath(TArchSimulator& machine, TProgram& program, const TPipeCode& code,
                             const TPipeOptions& options, const TPSimulatorViews& v)
    : PC(machine.Context(), v.PC, "PC"), PC1(machine.Context(), v.PC1, "PC1"), A(machine.Context(), v.A, "A"),
      B(machine.Context(), v.B, "B"), COND(machine.Context(), v.Cond, "COND"),
      SMDR(machine.Context(), v.SMDR, "SMDR"), MAR(machine.Context(), v.MAR, "MAR"),
      RES1(machine.Context(), v.RES1, "RES1"), LMDR(machine.Context(), v.LMDR, "LMDR"),
      RES2(machine.Context(), v.RES2, "RES2"), IR(machine.Context(), v.IR, "IR", &program.Assembler()),
      IR1(machine.Context(), v.IR1, "IR1", &program.Assembler()),
      IR2(machine.Context(), v.IR2, "IR2", &program.Assembler()),
      IR3(machine.Context(), v.IR3, "IR3", &program.Assembler()), ST1Operand(machine.Context(), nullptr, ""),
      ST2Operand(machine.Context(), nullptr, ""), ST3Operand(machine.Context(), nullptr, ""),
      ST1Function(machine.Context(), v.ST1, ""), ST2Function(machine.Context(), v.ST2, ""),
      ST3Function(machine.Context(), v.ST3, ""), ST1(machine.Context(), v.ST1, "ST1"),
      ST2(machine.Context(), v.ST2, "ST2"), ST3(machine.Context(), v.ST3, "ST3"),
      PCMux(machine.Context(), v.IncrMux, "PC Multiplexer"), IdAddress(machine.Context(), nullptr, ""),
      ExAddress(machine.Context(), nullptr, ""), MemAddress(machine.Context(), nullptr, ""),
      WbAddress(machine.Context(), nullptr, ""),
      AMux(machine.Context(), v.AMux, "A Explicit Write-Through Multiplexer"),
      BMux(machine.Context(), v.BMux, "B Explicit Write-Through Multiplexer"),
      CompMux(machine.Context(), v.CompMux, "Comparator & SMDR Multiplexer"),
      S1Mux(machine.Context(), v.S1Mux, "S1 Multiplexer"),
      S2Mux(machine.Context(), v.S2Mux, "S2 Multiplexer"),
      WBMux(machine.Context(), v.WBMux, "Write-Back Multiplexer"),
      RegFile(machine.Context(), v.RegFile, "Register File (port A)",
              machine.Configuration().NumberOfRegisters(), program.RandomWord()),
      RegFilePortB(machine.Context(), nullptr, "Register File (port B)"),
      AReadIndex(machine.Context(), nullptr, "", TActual::ReadA),
      BReadIndex(machine.Context(), nullptr, "", TActual::ReadB),
      WriteIndex(machine.Context(), nullptr, "", TActual::Write),
      PCIncrementer(machine.Context(), nullptr, "PC Incrementer"),
      Comparator(machine.Context(), v.CompLabel, "Comparator"), ALU(machine.Context(), v.ALULabel, "ALU"),
      SignExtender(machine.Context(), nullptr, "Sign Extender", machine.InstructionFormat()),
      InstructionPort(machine.Context(), v.ImemLabel3, "Instruction Memory"),
      InstructionAddress(machine.Context(), nullptr, ""), IRAddress(machine.Context(), nullptr, ""),
      IR1Address(machine.Context(), nullptr, ""), IR2Address(machine.Context(), nullptr, ""),
      DataPort(machine.Context(), v.DmemLabel3, "Data Memory"), DataBusy(machine.Context(), nullptr, ""),
      AlwaysOne(machine.Context(), nullptr, ""), MemoryBusy(machine.Context(), nullptr, ""),
      ASelect(machine.Context(), nullptr, "", 0), BSelect(machine.Context(), nullptr, "", 1),
      CompSelect(machine.Context(), nullptr, "", 0, options),
      S1Select(machine.Context(), nullptr, "", 1, options),
      S2Select(machine.Context(), nullptr, "", 2, options), WBSelect(machine.Context(), nullptr, ""),
      AluFunctionSource(machine.Context(), nullptr, "", UnitAlu),
      CompFunctionSource(machine.Context(), nullptr, ""), ExtendSizeSource(machine.Context(), nullptr, ""),
      ReadWordConstant(machine.Context(), nullptr, ""),
      MemFunctionSource(machine.Context(), nullptr, "", UnitMemory),
      DecoderX(machine.Context(), nullptr, "", code, program.Unravel(), options),
      Decoder(machine.Context(), nullptr, "Decoder"), ExNullifier(machine.Context(), nullptr, ""),
      MemNullifier(machine.Context(), nullptr, ""),
      ExNullator(machine.Context(), nullptr, "Nullator (EX stage)"),
      MemNullator(machine.Context(), nullptr, "Nullator (Mem stage)"),
      WBStall(machine.Context(), nullptr, ""), MemStall(machine.Context(), nullptr, "", options),
      EX2MemStall(machine.Context(), nullptr, ""), EXStall(machine.Context(), nullptr, "", options),
      AEnable(machine.Context(), nullptr, ""), BEnable(machine.Context(), nullptr, "") {
    // Stage registers: enable, data (the instruction registers: enable, word, address), and the memory
    // ports: function, address, data; as the next states read them.
    ForEachNextState([](auto& reg, auto, auto&... inputs) {
        if constexpr (sizeof...(inputs) > 0) reg.Connect({&inputs...});
    });
    // The scheduled sources that the pass gives their inputs: the status views among them before the
    // control sources that read the views.
    ForEachScheduled([](auto& source, auto&&... inputs) {
        if constexpr (sizeof...(inputs) > 0) source.Connect({ConnectionOf(inputs)...});
    });

    // The status views of the nullifiers, which only the drawing reads.
    ExNullator.Connect({&ExNullifier, &ST1Function});
    MemNullator.Connect({&MemNullifier, &ST2Function});

    // Settings.
    COND.SetDigits(1);
    ST1Function.SetDigits(0);
    ST2Function.SetDigits(0);
    ST3Function.SetDigits(0);
    PCIncrementer.SetIncrement(4);
    InstructionPort.SetMemory(machine.InstructionMemory());
    InstructionPort.SetAccessTime(TPSimulator::InstructionAccessTime);
    DataPort.SetMemory(machine.DataMemory());
    DataPort.SetAccessTime(TPSimulator::NewDataAccessTime);
    AlwaysOne.SetValue(1);
    ReadWordConstant.SetValue(MemReadWord);

    CheckSchedule();
    ForEachBlockRegister([this](auto& r) { blockWords_ += static_cast<std::size_t>(r.StateWords); });
    blocks_.assign(blockWords_ * TTrackBuffer::Slots, 0);
}

TPipeDatapath::~TPipeDatapath() {
    PC.Context().History->ForgetBlocks(this);
}

template <class F> void TPipeDatapath::ForEachScheduled(F&& f) {
    f(IRAddress, IR);
    f(IR1Address, IR1);
    f(IR2Address, IR2);
    f(ST1, ST1Operand, ST1Function);
    f(ST2, ST2Operand, ST2Function);
    f(ST3, ST3Operand, ST3Function);
    f(WBSelect, StatusLink(ST3Operand, ST3));
    f(WBMux, WBSelect, RES2, LMDR);
    f(CompSelect, StatusLink(ST1Operand, ST1), StatusLink(ST2Operand, ST2), StatusLink(ST3Operand, ST3));
    f(S1Select, StatusLink(ST1Operand, ST1), StatusLink(ST2Operand, ST2), StatusLink(ST3Operand, ST3));
    f(S2Select, StatusLink(ST1Operand, ST1), StatusLink(ST2Operand, ST2), StatusLink(ST3Operand, ST3));
    f(CompFunctionSource, StatusLink(ST1Operand, ST1));
    f(CompMux, CompSelect, B, WBMux, RES1);
    f(Comparator, CompFunctionSource, CompMux);
    f(DecoderX, IR, Comparator, COND);
    f(Decoder, DecoderX);
    f(WBStall, StatusLink(ST3Operand, ST3), MemoryBusy);
    f(MemStall, WBStall, StatusLink(ST2Operand, ST2), MemoryBusy);
    f(EXStall, MemStall, WBStall, StatusLink(ST1Operand, ST1), StatusLink(ST2Operand, ST2),
      StatusLink(ST3Operand, ST3));
    f(EX2MemStall, EXStall, MemStall, COND);
    f(AReadIndex, StatusLink(DecoderX, Decoder));
    f(BReadIndex, StatusLink(DecoderX, Decoder));
    f(WriteIndex, StatusLink(ST3Operand, ST3), WBStall);
    f(ASelect, StatusLink(DecoderX, Decoder), StatusLink(ST1Operand, ST1), EXStall,
      StatusLink(ST3Operand, ST3), WBStall);
    f(BSelect, StatusLink(DecoderX, Decoder), StatusLink(ST1Operand, ST1), EXStall,
      StatusLink(ST3Operand, ST3), WBStall);
    f(RegFile, AReadIndex, WriteIndex, WBMux);
    f(RegFilePortB, BReadIndex, RegFile);
    f(AMux, ASelect, RegFile, WBMux);
    f(BMux, BSelect, RegFilePortB, WBMux);
    f(ExtendSizeSource, StatusLink(ST1Operand, ST1));
    f(SignExtender, ExtendSizeSource, IR1);
    f(S1Mux, S1Select, PC1, A, WBMux, RES1);
    f(S2Mux, S2Select, WBMux, RES1, B, SignExtender);
    f(AluFunctionSource, StatusLink(ST1Operand, ST1));
    f(ALU, AluFunctionSource, S1Mux, S2Mux);
    f(PCMux, COND, PC, RES1);
    f(PCIncrementer, PCMux);
    f(MemFunctionSource, StatusLink(ST2Operand, ST2));
    f(DataBusy, DataPort);
    f(InstructionAddress, InstructionPort);
    f(ExNullifier, ST1Operand, EXStall);
    f(MemNullifier, ST2Operand, EX2MemStall);
    f(AEnable, EXStall, ASelect);
    f(BEnable, EXStall, BSelect);
}

namespace {

// How a next state reads its inputs: every input from the schedule, and for a register loading a
// memory port's read data, that data computed where it is read (it checks the address).
template <class D> struct TNextStateReads {
    static constexpr bool PortData = std::is_same_v<D, TScheduledPortRead>;
    using Data = D;
};

} // namespace

template <class F> void TPipeDatapath::ForEachNextState(F&& f) {
    constexpr TNextStateReads<TScheduledRead> scheduled;
    constexpr TNextStateReads<TScheduledPortRead> portData;
    f(PC, scheduled, EXStall, PCIncrementer);
    f(PC1, scheduled, EXStall, PC);
    f(A, scheduled, AEnable, AMux);
    f(B, scheduled, BEnable, BMux);
    f(COND, scheduled, EXStall, Comparator);
    f(SMDR, scheduled, EX2MemStall, CompMux);
    f(MAR, scheduled, EX2MemStall, ALU);
    f(RES1, scheduled, EX2MemStall, ALU);
    f(LMDR, portData, AlwaysOne, DataPort);
    f(RES2, scheduled, WBStall, RES1);
    f(IR, portData, EXStall, InstructionPort, InstructionAddress);
    f(IR1, scheduled, EXStall, IR, IRAddress);
    f(IR2, scheduled, EX2MemStall, IR1, IR1Address);
    f(IR3, scheduled, WBStall, IR2, IR2Address);
    f(ST1Operand, scheduled, EXStall, DecoderX);
    f(ST2Operand, scheduled, EX2MemStall, ExNullifier);
    f(ST3Operand, scheduled, WBStall, MemNullifier);
    f(ST1Function, scheduled, EXStall, Decoder);
    f(ST2Function, scheduled, EX2MemStall, ST1);
    f(ST3Function, scheduled, WBStall, ST2);
    f(RegFile, scheduled);
    f(DataPort, scheduled, MemFunctionSource, MAR, SMDR);
    f(MemoryBusy, scheduled, AlwaysOne, DataBusy);
    f(InstructionPort, scheduled, ReadWordConstant, PCMux, PCMux);
    f(IdAddress, scheduled, EXStall, PCMux);
    f(ExAddress, scheduled, EXStall, IdAddress);
    f(MemAddress, scheduled, EX2MemStall, ExAddress);
    f(WbAddress, scheduled, WBStall, MemAddress);
}

template <class F> void TPipeDatapath::ForEachBlockRegister(F&& f) {
    f(PC);
    f(PC1);
    f(A);
    f(B);
    f(COND);
    f(SMDR);
    f(MAR);
    f(RES1);
    f(LMDR);
    f(RES2);
    f(IR);
    f(IR1);
    f(IR2);
    f(IR3);
    f(ST1Operand);
    f(ST2Operand);
    f(ST3Operand);
    f(ST1Function);
    f(ST2Function);
    f(ST3Function);
    f(IdAddress);
    f(ExAddress);
    f(MemAddress);
    f(WbAddress);
    f(MemoryBusy);
    f(DataPort);
    f(InstructionPort);
}

template <class F> void TPipeDatapath::ForEachFixedSetting(F&& fact) const {
    fact(PCMux.DataInputCount() == 2);
    fact(AMux.DataInputCount() == 2);
    fact(BMux.DataInputCount() == 2);
    fact(CompMux.DataInputCount() == 3);
    fact(S1Mux.DataInputCount() == 4);
    fact(S2Mux.DataInputCount() == 4);
    fact(WBMux.DataInputCount() == 2);
    fact(AReadIndex.Kind() == TActual::ReadA);
    fact(BReadIndex.Kind() == TActual::ReadB);
    fact(WriteIndex.Kind() == TActual::Write);
    fact(AluFunctionSource.Unit() == UnitAlu);
    fact(MemFunctionSource.Unit() == UnitMemory);
    fact(ASelect.Index() == 0);
    fact(BSelect.Index() == 1);
    fact(CompSelect.Index() == 0);
    fact(S1Select.Index() == 1);
    fact(S2Select.Index() == 2);
    // Set by the constructor alone: the constants, the PC step and the instruction port's access time.
    fact(AlwaysOne.StoredValue() == 1);
    fact(ReadWordConstant.StoredValue() == MemReadWord);
    fact(PCIncrementer.Increment() == 4);
    fact(InstructionPort.AccessTime() == TPSimulator::InstructionAccessTime);
}

void TPipeDatapath::AssumeFixedSettings() const {
    ForEachFixedSetting([](bool holds) {
        if (!holds) __builtin_unreachable(); // checked by the constructor
    });
}

void TPipeDatapath::CheckSchedule() {
    ForEachFixedSetting([](bool holds) {
        if (!holds) throw EDravikError("Evaluation schedule assumes a setting the datapath does not have");
    });
    std::vector<const TDataSource*> computed;
    const auto require = [&computed](std::span<const TDataSource* const> inputs) {
        for (const TDataSource* input : inputs)
            if (!input->HoldsValue() && std::find(computed.begin(), computed.end(), input) == computed.end())
                throw EDravikError("Evaluation schedule reads " + input->Name() + " before computing it");
    };
    std::vector<const TDataSource*> inputs;
    ForEachScheduled([&](const TDataSource& source, const auto&... wired) {
        (CheckLink(wired), ...);
        inputs.clear();
        source.AppendValueInputs(inputs);
        require(inputs);
        computed.push_back(&source);
    });
    ForEachNextState([&](const TDataSource& source, auto reads, auto&...) {
        const auto sourceInputs = source.Inputs();
        for (std::size_t i = 0; i < sourceInputs.size(); ++i) {
            inputs.assign(1, sourceInputs[i]);
            if (decltype(reads)::PortData && i == 1) { // the data input: a port whose request is computed
                const auto* port = dynamic_cast<const TRWMem*>(sourceInputs[i]);
                if (port == nullptr) throw EDravikError("Evaluation schedule reads a port that is none");
                inputs.clear();
                port->AppendRequestInputs(inputs);
            }
            require(inputs);
        }
    });
}

// Flattened: every computation of the pass is inlined into it, so the pass is one straight run.
[[gnu::flatten]] bool TPipeDatapath::EvaluateScheduled() {
    AssumeFixedSettings();
    try {
        // A source given its inputs reads them straight from the datapath's members.
        ForEachScheduled([](auto& source, auto&&... inputs) {
            constexpr bool wired = sizeof...(inputs) > 0;
            if constexpr (!std::is_base_of_v<TCombiSource, std::remove_reference_t<decltype(source)>>) {
                if constexpr (wired)
                    source.ScheduleReadFrom(inputs...);
                else
                    source.ScheduleRead();
            } else if constexpr (wired) {
                source.StoreScheduledValue(source.template ComputeFrom<TScheduledRead>(inputs...));
            } else {
                source.StoreScheduledValue(source.template Compute<TScheduledRead>());
            }
        });
    } catch (const EDravikError&) {
        // A component raises an error: the cached evaluation raises it again where it always does,
        // with the state of every other source as it always is at that point.
        InvalidateCombinational();
        Evaluate();
        return false;
    }
    // The registers read their inputs straight from the datapath's members, without the detour
    // through their input pointers.
    AssumeFixedSettings(); // again: the calls of the pass forget them
    ForEachNextState([](auto& source, auto reads, auto&... inputs) {
        using Data = typename decltype(reads)::Data;
        if constexpr (sizeof...(inputs) == 0) {
            source.template EvaluateWith<TScheduledRead>();
        } else if constexpr (std::is_same_v<std::remove_reference_t<decltype(source)>, TRWMem>) {
            source.template EvaluateFrom<TScheduledRead>(inputs...); // function, address, data
        } else {
            TDataSource* const in[] = {&inputs...};
            const bool loading = in[0]->StoredValue() != 0;
            if constexpr (sizeof...(inputs) == 2) {
                source.EvaluateFrom(loading, Data::Of(in[1])); // the data is read while holding too
            } else if (loading) {
                const TValue word = Data::Of(in[1]);
                source.EvaluateFrom(true, word, in[2]->StoredValue());
            } else {
                source.EvaluateFrom(false, 0, 0);
            }
        }
    });
    return true;
}

[[gnu::flatten]] void TPipeDatapath::PropagateBlock() {
    AssumeFixedSettings();
    // First, as in Propagate: a write the data port completes records the old word after it.
    RegFile.Propagate();
    TSimContext& ctx = PC.Context();
    if (ctx.Recording) {
        const int slot = ctx.History->RecordBlock(this);
        TValue* to = blocks_.data() + static_cast<std::size_t>(slot) * blockWords_;
        ForEachBlockRegister([&to](auto& r) {
            r.SaveState(to);
            r.PropagateUnrecorded();
        });
    } else {
        ForEachBlockRegister([](auto& r) { r.PropagateUnrecorded(); });
    }
}

void TPipeDatapath::RestoreBlock(int slot) {
    const TValue* from = blocks_.data() + static_cast<std::size_t>(slot) * blockWords_;
    ForEachBlockRegister([&from](auto& r) { r.LoadState(from); });
}

void TPipeDatapath::Reset() {
    // clang-format off
    TSeqSource* const sequential[] = {
        &PC, &PC1, &A, &B, &COND, &SMDR, &MAR, &RES1, &LMDR, &RES2, &IR, &IR1, &IR2, &IR3,
        &ST1Operand, &ST2Operand, &ST3Operand, &ST1Function, &ST2Function, &ST3Function,
        &IdAddress, &ExAddress, &MemAddress, &WbAddress, &RegFile, &InstructionPort, &DataPort, &MemoryBusy};
    // clang-format on
    for (TSeqSource* s : sequential)
        s->Reset();
    InvalidateCombinational();
}

void TPipeDatapath::InvalidateCombinational() {
    // clang-format off
    TCombiSource* const combinational[] = {
        &ST1, &ST2, &ST3, &PCMux, &AMux, &BMux, &CompMux, &S1Mux, &S2Mux, &WBMux,
        &AReadIndex, &BReadIndex, &WriteIndex, &PCIncrementer, &Comparator, &ALU, &SignExtender,
        &InstructionAddress, &DataBusy, &ASelect, &BSelect, &CompSelect, &S1Select, &S2Select, &WBSelect,
        &AluFunctionSource, &CompFunctionSource, &ExtendSizeSource, &MemFunctionSource, &DecoderX, &Decoder,
        &ExNullifier, &MemNullifier, &ExNullator, &MemNullator, &WBStall, &MemStall, &EX2MemStall, &EXStall,
        &AEnable, &BEnable};
    // clang-format on
    for (TCombiSource* c : combinational)
        c->Invalidate();
}

// The components are final classes held by value, so these calls are direct.
void TPipeDatapath::Evaluate() {
    ALU.Value(); // refreshes the function label
    PC.Evaluate();
    PC1.Evaluate();
    A.Evaluate();
    B.Evaluate();
    COND.Evaluate();
    SMDR.Evaluate();
    MAR.Evaluate();
    RES1.Evaluate();
    LMDR.Evaluate();
    RES2.Evaluate();
    IR.Evaluate();
    IR1.Evaluate();
    IR2.Evaluate();
    IR3.Evaluate();
    ST1Operand.Evaluate();
    ST2Operand.Evaluate();
    ST3Operand.Evaluate();
    ST1Function.Evaluate();
    ST1.Value(); // writes the status text into the ST1 box
    ST2Function.Evaluate();
    ST2.Value();
    ST3Function.Evaluate();
    ST3.Value();
    RegFile.Evaluate();
    DataPort.Evaluate();
    MemoryBusy.Evaluate();
    InstructionPort.Evaluate();
    IdAddress.Evaluate();
    ExAddress.Evaluate();
    MemAddress.Evaluate();
    WbAddress.Evaluate();
}

void TPipeDatapath::Propagate() {
    PC.Propagate(); // first: the kernel's trace line follows it
    PC1.Propagate();
    A.Propagate();
    B.Propagate();
    COND.Propagate();
    SMDR.Propagate();
    MAR.Propagate();
    RES1.Propagate();
    LMDR.Propagate();
    RES2.Propagate();
    IR.Propagate();
    IR1.Propagate();
    IR2.Propagate();
    IR3.Propagate();
    ST1Operand.Propagate();
    ST2Operand.Propagate();
    ST3Operand.Propagate();
    ST1Function.Propagate();
    ST2Function.Propagate();
    ST3Function.Propagate();
    RegFile.Propagate();
    DataPort.Propagate();
    MemoryBusy.Propagate();
    InstructionPort.Propagate();
    IdAddress.Propagate();
    ExAddress.Propagate();
    MemAddress.Propagate();
    WbAddress.Propagate();
}

// ---------------------------------------------------------------------------------------------------

TPSimulator::TDiagrams::TDiagrams(const TMemoryInterface& code, const TDisassembler& disassembler)
    : Activity(History, code, disassembler), Usage(History, code, disassembler) {
    History.AddListener(&Activity);
    History.AddListener(&Usage);
}

TPSimulator::TDiagrams::~TDiagrams() {
    History.RemoveListener(&Usage);
    History.RemoveListener(&Activity);
}

TPSimulator::TPSimulator(TProgram& program, const TPipeCode& code, const TPSimulatorViews& views)
    : TArchSimulator(program, TMemoryLayout::Separate),
      options_{0, true, program.Configuration().OnlyStallWhenNecessary()},
      d_(*this, program, code, options_, views) {
    SetPCRegister(&d_.PC);
    SetMachineRegisterFile(&d_.RegFile);
    TDataSource* const choices[] = {&d_.PC,   &d_.PC1, &d_.COND, &d_.A,  &d_.B,   &d_.RES1, &d_.RES2,
                                    &d_.SMDR, &d_.MAR, &d_.LMDR, &d_.IR, &d_.IR1, &d_.IR2,  &d_.IR3};
    for (int slot = 0; slot < TBreakpoints::OrganisationalSlots; ++slot) {
        for (std::size_t i = 0; i < BreakpointNames.size(); ++i)
            Breakpoints().AddChoice(slot, BreakpointNames[i], choices[i]);
        Breakpoints().SelectChoice(slot, slot);
    }
}

TPSimulator::~TPSimulator() = default;

TPipeStageSignals TPSimulator::StageSignals() {
    TPipeStageSignals s;
    s.FetchAddress = d_.PCMux.Value();
    s.IdAddress = d_.IdAddress.Value();
    s.ExAddress = d_.ExAddress.Value();
    s.MemAddress = d_.MemAddress.Value();
    s.WbAddress = d_.WbAddress.Value();
    s.St1Bubble = operand_word::IsNull(d_.ST1Operand.Value());
    s.St2Bubble = operand_word::IsNull(d_.ST2Operand.Value());
    s.St3Bubble = operand_word::IsNull(d_.ST3Operand.Value());
    s.CycleZero = Cycle() == 0;
    s.ExStall = d_.EXStall.Value();
    s.MemStall = d_.MemStall.Value();
    s.WbStall = d_.WBStall.Value();
    return s;
}

void TPSimulator::Reset() {
    TSimulator::Reset();
    retired_ = 0;
    quiet_ = false;
    scheduledValues_ = false;
    d_.Reset();
    if (diagrams_) diagrams_->History.Restart(Cycle(), BuildStageRecords(StageSignals()));
}

void TPSimulator::UpdateDisplay() {
    // The values of a cycle computed while the display was off (the last cycle of a multi-cycle run)
    // are computed again, so that the views of the combinational components show them too.
    // The scheduled values leave the cache stamps as they were, so the cache is cleared when the
    // cached evaluation takes over, wherever the cycle counter went in between.
    const TSimContext& ctx = Context();
    scheduledValues_ = false;
    if (!ctx.Display) {
        quiet_ = true;
    } else if (quiet_) {
        d_.InvalidateCombinational();
        quiet_ = false;
    }
    if (!ctx.Display && scheduled_)
        scheduledValues_ = d_.EvaluateScheduled();
    else
        d_.Evaluate();
}

void TPSimulator::Run(std::int32_t count) {
    try {
        RunAs<TPSimulator>(count);
    } catch (...) {
        // A component error ends the run after the cycles it recorded: the diagrams show them too.
        if (diagrams_) diagrams_->History.CatchUp();
        throw;
    }
    if (diagrams_) diagrams_->History.CatchUp();
}

void TPSimulator::Reevaluate() {
    d_.InvalidateCombinational();
    UpdateDisplay();
}

void TPSimulator::SetForwarding(bool on) {
    if (options_.Forwarding == on) return;
    options_.Forwarding = on;
    Reevaluate();
}

void TPSimulator::SetDelaySlots(int slots) {
    slots = std::clamp(slots, 0, MaxDelaySlots);
    if (options_.DelaySlots == slots) return;
    options_.DelaySlots = slots;
    Reevaluate();
}

void TPSimulator::EnableDiagrams(bool on) {
    if (on == DiagramsEnabled()) return;
    if (!on) {
        diagrams_.reset();
        return;
    }
    diagrams_ = std::make_unique<TDiagrams>(InstructionMemory(), Program().Assembler());
    diagrams_->History.Restart(Cycle(), BuildStageRecords(StageSignals()));
}

} // namespace dravik
