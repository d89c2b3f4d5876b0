#include "pipe/PSimulator.h"

#include <algorithm>
#include <type_traits>

#include "common/Errors.h"
#include "isa/Program.h"
#include "pipe/PipeCode.h"

namespace dravik {

// A memory port's read data as a next state reads it: computed where it is read (a read checks the
// address, so it is made exactly where and when the cached evaluation makes it), from the port's own
// function and address inputs, which the wiring table names with their types.
template <class F, class A> struct TPortData {
    TRWMem& Port;
    F Function; // references, or the values of the scheduled pass
    A Address;
    // The port's busy signal and access address from these inputs.
    template <class R> bool Busy() const { return Port.template BusyFrom<R>(Function); }
    template <class R> TValue AccessAddress() const {
        return Port.template AccessAddressFrom<R>(Function, Address);
    }
};
template <class F, class A> TPortData<F&, A&> PortData(TRWMem& port, F& function, A& address) {
    return {port, function, address};
}

// A banked register as the scheduled pass reads it and computes its next state: its cells in the current
// and the next state of the bank, at places the pass knows (TPipeDatapath::TPass), rather than through
// the register's bank.
struct TRegCells {
    const TValue* Current;
    TValue* Next;
    TValue StoredValue() const { return *Current; }
    void Load(TValue data) const { *Next = data; }
    void Hold() const { *Next = *Current; }
};
struct TRegIRCells {
    const TValue* Current; // the word, then the address
    TValue* Next;
    TValue StoredValue() const { return Current[0]; }
    TValue Word() const { return Current[0]; }
    TValue Address() const { return Current[1]; }
    void Load(TValue word, TValue address) const {
        Next[0] = word;
        Next[1] = address;
    }
    void Hold() const {
        Next[0] = Current[0];
        Next[1] = Current[1];
    }
};

// A value the scheduled pass computed, kept in the pass alone (TPipeDatapath::TPass).
template <class S> struct TPassValue {
    S& Source;
    const TValue* Value;
    TValue StoredValue() const { return *Value; }
    // The function word the decoder keeps beside its value, for the decoder's status view.
    TValue FunctionWord() const { return Source.FunctionWord(); }
};

namespace {

// What a component is connected to for an input of the wiring table: the source, or for a status link
// the view.
TDataSource* ConnectionOf(TDataSource& source) {
    return &source;
}
const TDataSource* ConnectionOf(const TDataSource& source) {
    return &source;
}
template <class O, class V> TDataSource* ConnectionOf(const TStatusLink<O, V>& link) {
    return &link.View;
}
template <class F, class A> TDataSource* ConnectionOf(const TPortData<F, A>& data) {
    return &data.Port;
}

// A status link of the wiring table names the operand word source its view is connected to; a port's
// read data names the port's own inputs.
void CheckLink(const TDataSource&) {}
template <class O, class V> void CheckLink(const TStatusLink<O, V>& link) {
    if (link.View.OperandSource() != &link.Operand)
        throw EDravikError("Evaluation schedule links " + link.View.Name() + " to another operand word");
}
template <class F, class A> void CheckLink(const TPortData<F, A>& data) {
    const auto inputs = data.Port.Inputs();
    if (inputs.size() < 2 || inputs[0] != ConnectionOf(data.Function) ||
        inputs[1] != ConnectionOf(data.Address))
        throw EDravikError("Evaluation schedule reads " + data.Port.Name() + " from other inputs");
}

// The inputs a next state of the wiring table reads: for a port's read data, the inputs of its request.
void AppendNextStateInputs(const TDataSource& input, std::vector<const TDataSource*>& out) {
    out.push_back(&input);
}
template <class F, class A>
void AppendNextStateInputs(const TPortData<F, A>& data, std::vector<const TDataSource*>& out) {
    data.Port.AppendRequestInputs(out);
}

// An input of a next state read in the scheduled pass, as its own type.
TValue ReadInput(const auto& input) {
    return TScheduledRead::Of(&input);
}
template <class F, class A> TValue ReadInput(const TPortData<F, A>& data) {
    return data.Port.ScheduledReadDataFrom(data.Function, data.Address);
}

// The next state of a register from its inputs, read in the scheduled pass: enable and data (the data
// is read while holding too), or for an instruction register enable, word and address (read only while
// loading).
// A holding register does not read its data: in the pass only a port's read data has an effect when
// read, and the registers that read one load always (LMDR) or read it only while loading anyway (IR).
// The registers that share an enable follow each other in the wiring table, so that the pass tests it
// once for all of them.
void NextStateFrom(const auto& reg, const auto& enable, const auto&... data) {
    if (ReadInput(enable) != 0)
        reg.Load(ReadInput(data)...);
    else
        reg.Hold();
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
    ForEachNextState([](auto& reg, auto&&... inputs) {
        if constexpr (!std::is_same_v<std::remove_reference_t<decltype(reg)>, TRegFile>)
            reg.Connect({ConnectionOf(inputs)...});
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

    int cell = 0;
    ForEachBankRegister([this, &cell](auto& r) {
        r.Bind(bank_, cell);
        cell += r.StateWords;
    });
    if (cell > TRegisterBank::Words) throw EDravikError("Register bank too small for its registers");
    int scheduled = 0;
    ForEachScheduled([&scheduled](auto&, auto&&...) { ++scheduled; });
    if (scheduled > MaxScheduled) throw EDravikError("Evaluation schedule too long for its pass");
    CheckSchedule();
    blocks_.assign(BlockWords * TTrackBuffer::Slots, 0);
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
    f(DataBusy, PortData(DataPort, MemFunctionSource, MAR));
    f(InstructionAddress, PortData(InstructionPort, ReadWordConstant, PCMux));
    f(ExNullifier, ST1Operand, EXStall);
    f(MemNullifier, ST2Operand, EX2MemStall);
    f(AEnable, EXStall, ASelect);
    f(BEnable, EXStall, BSelect);
}

template <class F> void TPipeDatapath::ForEachNextState(F&& f) {
    // First the port read of LMDR, then the registers grouped by their enable (the port read of IR
    // among them), then the register file and the ports: the port reads and requests keep the order in
    // which Evaluate makes them.
    f(LMDR, AlwaysOne, PortData(DataPort, MemFunctionSource, MAR));
    f(PC, EXStall, PCIncrementer);
    f(PC1, EXStall, PC);
    f(COND, EXStall, Comparator);
    f(IR, EXStall, PortData(InstructionPort, ReadWordConstant, PCMux), InstructionAddress);
    f(IR1, EXStall, IR, IRAddress);
    f(ST1Operand, EXStall, DecoderX);
    f(ST1Function, EXStall, Decoder);
    f(IdAddress, EXStall, PCMux);
    f(ExAddress, EXStall, IdAddress);
    f(SMDR, EX2MemStall, CompMux);
    f(MAR, EX2MemStall, ALU);
    f(RES1, EX2MemStall, ALU);
    f(IR2, EX2MemStall, IR1, IR1Address);
    f(ST2Operand, EX2MemStall, ExNullifier);
    f(ST2Function, EX2MemStall, ST1);
    f(MemAddress, EX2MemStall, ExAddress);
    f(RES2, WBStall, RES1);
    f(IR3, WBStall, IR2, IR2Address);
    f(ST3Operand, WBStall, MemNullifier);
    f(ST3Function, WBStall, ST2);
    f(WbAddress, WBStall, MemAddress);
    f(A, AEnable, AMux);
    f(B, BEnable, BMux);
    f(MemoryBusy, AlwaysOne, DataBusy);
    f(RegFile, WriteIndex, WBMux);
    f(DataPort, MemFunctionSource, MAR, SMDR);
    f(InstructionPort, ReadWordConstant, PCMux, PCMux);
}

template <class F> void TPipeDatapath::ForEachBankRegister(F&& f) {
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
}

template <class G> int TPipeDatapath::CellOf(const G& reg) {
    int cell = 0;
    int found = -1;
    ForEachBankRegister([&](const auto& r) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(r)>, G>)
            if (&r == &reg) found = cell;
        cell += r.StateWords;
    });
    return found;
}

template <class S> int TPipeDatapath::PassIndexOf(const S& source) {
    int index = 0;
    int found = -1;
    ForEachScheduled([&](const auto& scheduled, const auto&...) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(scheduled)>, S>)
            if (&scheduled == &source) found = index;
        ++index;
    });
    return found;
}

namespace {

// The sources whose values the scheduled pass computes.
template <class S>
constexpr bool IsPassValue = std::is_base_of_v<TCombiSource, S> || std::is_same_v<S, TRegIRPC> ||
                             std::is_same_v<S, TRegFile> || std::is_same_v<S, TRegFileBis>;

} // namespace

// The values of one scheduled pass, and how the pass reads an input: a source it computes as its value
// in the pass, a banked register as its cells in the bank, a status link or a port's read data with
// their inputs so, anything else as it is. Every index is a constant where the wiring table names the
// source, so the values are the pass's own (mostly in machine registers) and the cells are at addresses
// the pass knows.
struct TPipeDatapath::TPass {
    // The values are written by the pass before they are read (CheckSchedule), so they start unset.
    explicit TPass(TPipeDatapath& datapath)
        : D(datapath), Current(datapath.bank_.Current()), Next(datapath.bank_.Next()) {}
    TPipeDatapath& D;
    const TValue* Current; // the bank's states, read once for the pass
    TValue* Next;
    std::array<TValue, MaxScheduled> Values;

    TRegCells operator()(TBankReg& reg) { return {Current + D.CellOf(reg), Next + D.CellOf(reg)}; }
    TRegIRCells operator()(TBankRegIR& reg) { return {Current + D.CellOf(reg), Next + D.CellOf(reg)}; }
    template <class O, class V> auto operator()(TStatusLink<O, V>& link) {
        return TStatusLink<decltype((*this)(link.Operand)), decltype((*this)(link.View))>{
            (*this)(link.Operand), (*this)(link.View)};
    }
    template <class Fn, class Ad> auto operator()(TPortData<Fn, Ad>& data) {
        return TPortData<decltype((*this)(data.Function)), decltype((*this)(data.Address))>{
            data.Port, (*this)(data.Function), (*this)(data.Address)};
    }
    template <class X> decltype(auto) operator()(X& input) {
        if constexpr (IsPassValue<X>)
            return TPassValue<X>{input, &Values[static_cast<std::size_t>(D.PassIndexOf(input))]};
        else
            return (input);
    }
    template <class S> void Store(const S& source, TValue value) {
        Values[static_cast<std::size_t>(D.PassIndexOf(source))] = value;
    }
};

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
        // A source given its inputs is connected with exactly those (a mux counts its data inputs so).
        if constexpr (sizeof...(wired) > 0) {
            const TDataSource* const named[] = {ConnectionOf(wired)...};
            const auto connected = source.Inputs();
            if (!std::equal(connected.begin(), connected.end(), std::begin(named), std::end(named)))
                throw EDravikError("Evaluation schedule reads " + source.Name() + " from other inputs");
        }
        inputs.clear();
        source.AppendValueInputs(inputs);
        require(inputs);
        computed.push_back(&source);
    });
    ForEachNextState([&](const TDataSource& source, const auto&... wired) {
        (CheckLink(wired), ...);
        // The wiring table names the inputs the register is connected to (the last ones).
        const TDataSource* const named[] = {nullptr, ConnectionOf(wired)...};
        const auto connected = source.Inputs();
        if (connected.size() < sizeof...(wired) ||
            !std::equal(named + 1, named + 1 + sizeof...(wired), connected.end() - sizeof...(wired)))
            throw EDravikError("Evaluation schedule reads " + source.Name() + " from other inputs");
        [[maybe_unused]] const auto check = [&](const auto& input) {
            inputs.clear();
            AppendNextStateInputs(input, inputs);
            require(inputs);
        };
        (check(wired), ...);
    });
}

// Flattened: every computation of the pass is inlined into it, so the pass is one straight run.
[[gnu::flatten]] bool TPipeDatapath::EvaluateScheduled() {
    AssumeFixedSettings();
    TPass pass(*this);
    try {
        // A source given its inputs reads them straight from the pass and the bank.
        ForEachScheduled([&pass](auto& source, auto&&... inputs) {
            using S = std::remove_reference_t<decltype(source)>;
            if constexpr (std::is_base_of_v<TCombiSource, S>)
                pass.Store(source, source.template ComputeFrom<TScheduledRead>(pass(inputs)...));
            else
                pass.Store(source, source.ScheduledValueFrom(pass(inputs)...));
        });
    } catch (const EDravikError&) {
        // A component raises an error: the cached evaluation raises it again where it always does,
        // with the state of every other source as it always is at that point.
        InvalidateCombinational();
        Evaluate();
        return false;
    }
    // The registers read their inputs straight from the pass and the bank, without the detour through
    // their input pointers.
    AssumeFixedSettings(); // again: the calls of the pass forget them
    ForEachNextState([&pass](auto& source, auto&&... inputs) {
        using S = std::remove_reference_t<decltype(source)>;
        if constexpr (std::is_same_v<S, TRegFile>)
            source.EvaluateFrom(ReadInput(pass(inputs))...); // write index, write data
        else if constexpr (std::is_same_v<S, TRWMem>)
            source.template EvaluateFrom<TScheduledRead>(pass(inputs)...); // function, address, data
        else
            NextStateFrom(pass(source), pass(inputs)...);
    });
    // The one value of the pass read after it: the WB stall, for the count of retired instructions.
    WBStall.StoreScheduledValue(pass(WBStall).StoredValue());
    return true;
}

[[gnu::flatten]] void TPipeDatapath::PropagateBlock() {
    AssumeFixedSettings();
    // First, as in Propagate: a write the data port completes records the old word after it.
    RegFile.Propagate();
    TSimContext& ctx = PC.Context();
    if (ctx.Recording) {
        const int slot = ctx.History->RecordBlock(this);
        TValue* to = blocks_.data() + static_cast<std::size_t>(slot) * BlockWords;
        DataPort.SaveState(to);
        InstructionPort.SaveState(to);
        bank_.TakeNext(slot);
    } else {
        bank_.TakeNext();
    }
    DataPort.PropagateUnrecorded();
    InstructionPort.PropagateUnrecorded();
}

void TPipeDatapath::RestoreBlock(int slot) {
    bank_.Restore(slot);
    const TValue* from = blocks_.data() + static_cast<std::size_t>(slot) * BlockWords;
    DataPort.LoadState(from);
    InstructionPort.LoadState(from);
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
    bank_.HoldAll(); // a register that a component error keeps this from reaching holds at the edge
    ALU.Value();     // refreshes the function label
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
