/*
 * Wires up the datapath of a microprogrammed machine and computes, cycle by cycle, what its
 * registers, register file and memory load at the next clock edge. The contents of uAR pick a
 * microcode row, whose fields steer the buses, the ALU, the memory port and the choice of the next
 * uAR. A cycle is evaluated either quietly, from rows decoded in advance, or through the cached
 * values of the connected sources. The quiet way needs the display off and an edge just taken, and
 * hands over to the cached way whenever it cannot finish. Next states are applied separately, by
 * propagation.
 */
#include "micro/MSimulator.h"

#include "common/Errors.h"
#include "isa/Program.h"
#include "micro/MicroCode.h"
#include "micro/MicroEditorModel.h"

namespace dravik {

namespace {

// The select source goes first and the data inputs follow, so data input k sits at position k + 1
// of the connected list. Only the first Count entries of Data are used. For the MDR multiplexer
// the list becomes mdestField_, alu_, memory_.
void ConnectMux(TMux& mux, TDataSource* select, const TMSimulator::TMuxInputs& data) {
    std::vector<TDataSource*> inputs{select};
    inputs.insert(inputs.end(), data.Data.begin(), data.Data.begin() + data.Count);
    mux.Connect(inputs);
}

} // namespace

// The initialisers only create the parts; the body then connects them, and the order of the
// sources in each Connect list tells the receiver what each one is for. Parts created with an
// empty name cannot be found through FindSource.
TMSimulator::TMSimulator(TProgram& program, const TMicroCode& code, const TMViews& views)
    : TArchSimulator(program, TMemoryLayout::Shared), code_(code),
      extraCount_(program.Configuration().NumberOfExtraRegisters()), one_(Context(), nullptr, "", 1),
      minusOne_(Context(), nullptr, "", -1), uar_(Context(), views.UAR, "uAR"), a_(Context(), views.A, "A"),
      b_(Context(), views.B, "B"), c_(Context(), views.C, "C"), pc_(Context(), views.PC, "PC"),
      mar_(Context(), views.MAR, "MAR"), mdr_(Context(), views.MDR, "MDR"),
      ir_(Context(), views.IR, "IR", &program.Assembler()),
      regFile_(Context(), views.RegisterFile, "Register File (port 1)",
               program.Configuration().NumberOfRegisters(), program.RandomWord()),
      regFile2_(Context(), nullptr, "Register File (port 2)"),
      uarMux_(Context(), views.UARMultiplexer, "uAR Multiplexer"),
      mdrMux_(Context(), views.MDRMultiplexer, "MDR Multiplexer"),
      addressMux_(Context(), views.AddressMultiplexer, "Address Multiplexer"),
      s1Bus_(Context(), views.S1Bus, "S1 Bus"), s2Bus_(Context(), views.S2Bus, "S2 Bus"),
      alu_(Context(), views.Alu, "ALU"), memory_(Context(), views.Memory, "Memory"),
      memBusy_(Context(), nullptr, ""), memAddress_(Context(), nullptr, ""),
      uarIncrementer_(Context(), nullptr, "uAR Incrementer"),
      signExtender_(Context(), nullptr, "Sign Extender", InstructionFormat()),
      destField_(Context(), nullptr, "", code, FieldDest),
      adrField_(Context(), nullptr, "Microcode Address", code, FieldAdr),
      madrField_(Context(), nullptr, "", code, FieldMAdr),
      mdestField_(Context(), nullptr, "", code, FieldMDest),
      aluField_(Context(), nullptr, "", code, FieldAlu), s1Field_(Context(), nullptr, "", code, FieldS1),
      s2Field_(Context(), nullptr, "", code, FieldS2),
      constField_(Context(), nullptr, "Microcode Constant", code, FieldConst),
      memField_(Context(), nullptr, "", code, FieldMem),
      extIRField_(Context(), nullptr, "", code, FieldExtIR),
      jumpTable_(Context(), nullptr, "Microcode Jump Table", code),
      jump_(Context(), nullptr, "Jump Table Address", code), uarSelect_(Context(), nullptr, "", code),
      regA_(Context(), nullptr, "", code, program.Unravel(), 0),
      regB_(Context(), nullptr, "", code, program.Unravel(), 1),
      regW_(Context(), nullptr, "", code, program.Unravel(), 2), readA_(Context(), nullptr, ""),
      readB_(Context(), nullptr, ""), destC_(Context(), nullptr, "", 1), destPC_(Context(), nullptr, "", 2),
      destMAR_(Context(), nullptr, "", 3), mdrEnable_(Context(), nullptr, ""),
      irEnable_(Context(), nullptr, "") {
    const TConfiguration& config = program.Configuration();
    for (int i = 0; i < extraCount_; ++i) {
        const auto k = static_cast<std::size_t>(i);
        extra_[k] = std::make_unique<TReg>(Context(), views.ExtraRegisters[k], config.ExtraRegister(i));
        // Extra register i answers to Dest code 5 + i, so the first one is loaded by code 5 and
        // the third by code 7.
        destExtra_[k] = std::make_unique<TResultBusEnable>(Context(), nullptr, "", 5 + i);
    }

    // Registers.
    uar_.Connect({&one_, &uarMux_});
    // Registers take their load enable first and their data second. uAR has the constant one_ as
    // its enable and is therefore loaded in every cycle, while A and B load only when the
    // microinstruction reads a register through their port.
    a_.Connect({&readA_, &regFile_});
    b_.Connect({&readB_, &regFile2_});
    c_.Connect({&destC_, &alu_});
    pc_.Connect({&destPC_, &alu_});
    mar_.Connect({&destMAR_, &alu_});
    mdr_.Connect({&mdrEnable_, &mdrMux_});
    // IR also takes the address of the memory access, so that it receives the instruction word
    // together with the place it was read from.
    ir_.Connect({&irEnable_, &memory_, &memAddress_});
    for (int i = 0; i < extraCount_; ++i) {
        const auto k = static_cast<std::size_t>(i);
        extra_[k]->Connect({destExtra_[k].get(), &alu_});
        destExtra_[k]->Connect({&destField_});
    }
    // Port 1 carries the read select for A, the write select and the write data, which is C. Port
    // 2 has only its own read select and reads the registers held by port 1, so there is a single
    // set of register contents.
    regFile_.Connect({&regA_, &regW_, &c_});
    regFile2_.Connect({&regB_, &regFile_});

    // Multiplexers, buses, ALU and memory.
    uarMux_.Connect({&uarSelect_, &uarIncrementer_, &jump_, &adrField_});
    // The order of these lists is the encoding of the microcode fields: a field value is the index
    // of its source. MDest 0 takes the ALU and 1 the memory; MAdr 0 takes PC and 1 MAR. With S1 or
    // S2, 2 is the constant, 3 is PC, and the first extra register follows the seven fixed inputs
    // as 7. Reordering a list changes what existing microcode does.
    mdrData_.Add({&alu_, &memory_});
    addressData_.Add({&pc_, &mar_});
    s1Data_.Add({&minusOne_, &a_, &constField_, &pc_, &mar_, &mdr_, &signExtender_});
    s2Data_.Add({&minusOne_, &b_, &constField_, &pc_, &mar_, &mdr_, &signExtender_});
    for (int i = 0; i < extraCount_; ++i) {
        s1Data_.Add({extra_[static_cast<std::size_t>(i)].get()});
        s2Data_.Add({extra_[static_cast<std::size_t>(i)].get()});
    }
    ConnectMux(mdrMux_, &mdestField_, mdrData_);
    ConnectMux(addressMux_, &madrField_, addressData_);
    ConnectMux(s1Bus_, &s1Field_, s1Data_);
    ConnectMux(s2Bus_, &s2Field_, s2Data_);
    alu_.Connect({&aluField_, &s1Bus_, &s2Bus_});
    memory_.Connect({&memField_, &addressMux_, &mdr_});
    memory_.SetMemory(InstructionMemory());
    memory_.SetAccessTime(1);
    memBusy_.Connect({&memory_});
    memAddress_.Connect({&memory_});
    uarIncrementer_.Connect({&uar_});
    uarIncrementer_.SetIncrement(1);
    signExtender_.Connect({&extIRField_, &ir_});

    // Control.
    for (TuCode* field : {&destField_, &adrField_, &madrField_, &mdestField_, &aluField_, &s1Field_,
                          &s2Field_, &constField_, &memField_, &extIRField_})
        field->Connect({&uar_});
    jumpTable_.Connect({&uar_});
    jump_.Connect({&jumpTable_, &ir_});
    // The next-address select sees the ALU result and the memory's busy state, which lets a
    // microinstruction branch on a result or wait for an access. EvaluateQuietly passes the same
    // two values to the select itself.
    uarSelect_.Connect({&uar_, &alu_, &memBusy_});
    for (TRegFileRegister* reg : {&regA_, &regB_, &regW_})
        reg->Connect({&uar_, &ir_});
    readA_.Connect({&regA_});
    readB_.Connect({&regB_});
    destC_.Connect({&destField_});
    destPC_.Connect({&destField_});
    destMAR_.Connect({&destField_});
    // MDR can be loaded from the ALU as well as from memory, so its enable looks at Dest, Mem and
    // MDest. IR takes its data from memory alone, and its enable does not need Dest.
    mdrEnable_.Connect({&destField_, &memField_, &mdestField_});
    irEnable_.Connect({&memField_, &mdestField_});

    // The register each Dest code loads, as the destination enables decode it, in the order of Step.
    destinations_[static_cast<std::size_t>(destC_.DestCode())] = {&c_, false};
    destinations_[static_cast<std::size_t>(destPC_.DestCode())] = {&pc_, false};
    destinations_[static_cast<std::size_t>(destMAR_.DestCode())] = {&mar_, false};
    for (int i = 0; i < extraCount_; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // The flag is true for the extra registers because they come after IR in the order in
        // which registers are propagated; C, PC and MAR carry false. EvaluateQuietly uses it to
        // list loading registers in that same order.
        destinations_[static_cast<std::size_t>(destExtra_[k]->DestCode())] = {extra_[k].get(), true};
    }

    SetPCRegister(&pc_);
    SetMachineRegisterFile(&regFile_);

    // The registers the breakpoint slots watch.
    std::vector<std::pair<std::string, TDataSource*>> choices{{"uAR", &uar_}, {"A", &a_},   {"B", &b_},
                                                              {"C", &c_},     {"PC", &pc_}, {"MAR", &mar_},
                                                              {"MDR", &mdr_}, {"IR", &ir_}};
    for (int i = 0; i < extraCount_; ++i)
        choices.emplace_back(extra_[static_cast<std::size_t>(i)]->Name(),
                             extra_[static_cast<std::size_t>(i)].get());
    // Every slot offers all registers, and slot n starts with choice n: slot 0 watches uAR, slot 1
    // watches A, and so on.
    for (int slot = 0; slot < TBreakpoints::OrganisationalSlots; ++slot) {
        for (const auto& [name, source] : choices)
            Breakpoints().AddChoice(slot, name, source);
        Breakpoints().SelectChoice(slot, slot);
    }

    // Reset and the display pass drop cached values by walking this list. A combinational source
    // that is added to the machine but not listed here would keep a value from before the reset.
    combinational_ = {
        &uarMux_,     &mdrMux_,         &addressMux_,   &s1Bus_,      &s2Bus_,    &alu_,        &memBusy_,
        &memAddress_, &uarIncrementer_, &signExtender_, &readA_,      &readB_,    &destC_,      &destPC_,
        &destMAR_,    &mdrEnable_,      &irEnable_,     &destField_,  &adrField_, &madrField_,  &mdestField_,
        &aluField_,   &s1Field_,        &s2Field_,      &constField_, &memField_, &extIRField_, &jumpTable_,
        &jump_,       &uarSelect_,      &regA_,         &regB_,       &regW_};
    for (int i = 0; i < extraCount_; ++i)
        combinational_.push_back(destExtra_[static_cast<std::size_t>(i)].get());

    // FindSource searches in this order and returns the first match, so state-holding sources come
    // before combinational ones when names are equal.
    sources_ = {&one_, &minusOne_, &uar_, &a_,       &b_,        &c_,     &pc_,
                &mar_, &mdr_,      &ir_,  &regFile_, &regFile2_, &memory_};
    for (int i = 0; i < extraCount_; ++i)
        sources_.push_back(extra_[static_cast<std::size_t>(i)].get());
    sources_.insert(sources_.end(), combinational_.begin(), combinational_.end());
}

TMSimulator::~TMSimulator() {
    // The destructor body runs before the members are destroyed, so the history gives up its
    // blocks for uarHistory_ while that object still exists.
    History().ForgetBlocks(&uarHistory_);
}

TDataSource* TMSimulator::FindSource(const std::string& name) {
    // Many sources have an empty name. Without this test an empty search would return the first of
    // them, the constant one_.
    if (name.empty()) return nullptr;
    for (TDataSource* source : sources_)
        if (source->Name() == name) return source;
    return nullptr;
}

void TMSimulator::Reset() {
    TArchSimulator::Reset();
    // With both flags cleared, the first evaluation after a reset goes through the caches, where
    // every register is evaluated and not just those that load.
    quietEdge_ = false;
    quietNext_ = false;
    for (TSeqSource* reg : {&uar_, &a_, &b_, &c_, &pc_, &mar_, &mdr_})
        reg->Reset();
    ir_.Reset();
    for (int i = 0; i < extraCount_; ++i)
        extra_[static_cast<std::size_t>(i)]->Reset();
    regFile_.Reset();
    memory_.Reset();
    // Every multiplexer, bus, the ALU and every control source ("Register File (port 2)" and the
    // constants hold no cached value).
    for (TCombiSource* source : combinational_)
        source->Invalidate();
}

// Classifies a bus input by identity, so that the quiet evaluation knows how to obtain its value
// without asking again for each cycle. Among the inputs in s1Data_ and s2Data_, only minusOne_
// ends up as Other.
TMSimulator::TBusKind TMSimulator::BusKind(TDataSource* source) const {
    if (source == &constField_) return TBusKind::Constant;
    if (source == &signExtender_) return TBusKind::SignExtended;
    for (const TReg* reg : {&a_, &b_, &pc_, &mar_, &mdr_})
        if (source == reg) return TBusKind::Register;
    for (int i = 0; i < extraCount_; ++i)
        if (source == extra_[static_cast<std::size_t>(i)].get()) return TBusKind::Register;
    return TBusKind::Other;
}

// Decodes the whole microcode store once into the form EvaluateQuietly reads, with field values
// already turned into source pointers and load decisions. The revision is noted at the end, and a
// different revision on a later cycle triggers a new compilation, so edited microcode takes
// effect.
void TMSimulator::CompileRows() {
    // The one entry beyond the store serves every uAR value outside it.
    quietRows_.resize(TMicroCode::StoreRows + 1);
    for (int r = 0; r <= TMicroCode::StoreRows; ++r) {
        const TMicroCode::TFields& field = code_.DecodedRow(r);
        TQuietRow& row = quietRows_[static_cast<std::size_t>(r)];
        row = TQuietRow{};
        row.Function = field[FieldAlu];
        const TValue mdest = field[FieldMDest];
        const TValue madr = field[FieldMAdr];
        row.UsesA = TAlu::UsesA(row.Function);
        row.UsesB = TAlu::UsesB(row.Function);
        // A row is valid only if its function and all selects it really uses are in range; a bad
        // S1 does not matter when the function ignores that operand. The unsigned comparison also
        // rejects negative functions, since -1 becomes 4294967295. Invalid rows keep their cleared
        // pointers and are left to the cached evaluation.
        row.Valid = static_cast<std::uint32_t>(row.Function) < static_cast<std::uint32_t>(AluFunctionCount) &&
                    mdrData_.Selects(mdest) && addressData_.Selects(madr) &&
                    (!row.UsesA || s1Data_.Selects(field[FieldS1])) &&
                    (!row.UsesB || s2Data_.Selects(field[FieldS2]));
        if (!row.Valid) continue;
        row.Saved =
            static_cast<std::uint8_t>(SavedAlu | (row.UsesA ? SavedS1 : 0) | (row.UsesB ? SavedS2 : 0));
        if (row.UsesA) {
            row.S1 = s1Data_.Data[static_cast<std::uint32_t>(field[FieldS1])];
            row.S1Kind = BusKind(row.S1);
        }
        if (row.UsesB) {
            row.S2 = s2Data_.Data[static_cast<std::uint32_t>(field[FieldS2])];
            row.S2Kind = BusKind(row.S2);
        }
        row.Const = field[FieldConst];
        row.ExtIR = field[FieldExtIR];
        row.Mem = field[FieldMem];
        row.JCond = field[FieldJCond];
        row.Adr = field[FieldAdr];
        row.Regs = field[FieldRegs];
        row.Address = addressData_.Data[static_cast<std::uint32_t>(madr)];
        row.MDRSource = mdrData_.Data[static_cast<std::uint32_t>(mdest)];
        const TValue dest = field[FieldDest];
        row.MDRLoads = TMDREnable::Of(dest, row.Mem, mdest) != 0;
        row.IRLoads = TIREnable::Of(row.Mem, mdest) != 0;
        // A Dest value outside the table leaves Target without a register, so the ALU result is
        // loaded nowhere through it.
        if (static_cast<std::uint32_t>(dest) < destinations_.size())
            row.Target = destinations_[static_cast<std::uint32_t>(dest)];
    }
    compiledRevision_ = code_.Revision();
}

// Computes the next states directly from the compiled row, without going through the caches of
// most sources. It returns false when the row is invalid or the ALU raises an error, and the
// caller must then evaluate the same cycle through the caches.
bool TMSimulator::EvaluateQuietly() {
    if (code_.Revision() != compiledRevision_) CompileRows();
    const std::int32_t cycle = Context().Cycle;
    const auto uar = static_cast<std::uint32_t>(uar_.StoredValue());
    const TValue ir = ir_.Word();
    const TQuietRow& row = quietRows_[uar < TMicroCode::StoreRows ? uar : TMicroCode::StoreRows];
    if (!row.Valid) return false;

    // The ALU, over the bus inputs it reads.
    const TValue a = row.UsesA ? BusInput(row.S1Kind, row.S1, row, ir) : 0;
    const TValue b = row.UsesB ? BusInput(row.S2Kind, row.S2, row, ir) : 0;
    TValue alu;
    try {
        alu = AluResult(row.Function, a, b);
    } catch (const EDravikError&) {
        // The error is dropped here because the cached evaluation repeats the computation. None of
        // the results in last_ has been touched yet, so they still describe the previous quiet
        // cycle.
        return false;
    }
    last_.Alu = alu;
    if (row.UsesA) last_.S1 = a;
    if (row.UsesB) last_.S2 = b;
    // The flags accumulate over quiet cycles. If one cycle uses both operands and the next only
    // the second, S1 keeps its older value and its flag, which is what a bus that was not read
    // again would still hold.
    last_.Saved |= row.Saved;

    // What the memory port reads through its inputs: its function, and the address in the cycles of
    // an access (the only ones that read it).
    const TValue mem = memField_.StoreScheduled(row.Mem, cycle);
    // An access of several cycles still needs its address after the cycle that started it, so a
    // Mem field of 0 is not enough to skip this while cycles remain.
    if (mem != 0 || memory_.RemainingCycles() != 0)
        addressMux_.StoreScheduled(row.Address->StoredValue(), cycle); // PC or MAR

    // The next micro address.
    const TValue jcond = row.JCond;
    TValue next;
    // The ALU result and the busy state are passed as functions, so the select asks for them only
    // where the condition calls for it.
    const TValue select = last_.Select = TuARMuxSelect::Select(
        jcond, [alu] { return alu; }, [this] { return memory_.Busy<TScheduledRead>() ? 1 : 0; });
    switch (select) {
    case SelectIncrement:
        next = WrapAdd(uar, uarIncrementer_.Increment());
        break;
    case SelectJumpTable:
        next = code_.JumpTarget(ir, TJumpTable::TableOf(jcond));
        break;
    default:
        next = row.Adr;
        break;
    }
    uar_.EvaluateFrom(true, last_.Next = next);

    // The registers, the register file and the memory. A microinstruction without a register-file
    // operation leaves every port without access.
    const TValue regs = row.Regs;
    // The value -1 stands for no register, and the same convention serves both read ports and the
    // write port.
    const TValue readA = regs == 0 ? -1 : regA_.OfRegs(regs, ir);
    const TValue readB = regs == 0 ? -1 : regB_.OfRegs(regs, ir);
    const TValue write = regs == 0 ? -1 : regW_.OfRegs(regs, ir);
    // Only the registers that load are evaluated: every register's next state is its value (the edge
    // has just taken every next state that differed).
    loadingCount_ = 0;
    if (TRegReadEnable::Of(readA) != 0) Loads(a_, regFile_.Register(readA));
    if (TRegReadEnable::Of(readB) != 0) Loads(b_, regFile_.Register(readB));
    const TDestination target = row.Target;
    if (target.Reg == &pc_)
        pc_.EvaluateFrom(true, alu); // propagated by the kernel's step
    else if (target.Reg != nullptr && !target.AfterIR)
        Loads(*target.Reg, alu);
    TDataSource* mdrSource = row.MDRSource;
    // The ALU value is taken from the local result, because alu_ itself was not updated in this
    // quiet cycle and would have to compute it again.
    const TValue mdrData = last_.Mdr =
        mdrSource == &alu_ ? alu : mdrSource->Value(); // read while holding too
    if (row.MDRLoads) Loads(mdr_, mdrData);
    irLoading_ = row.IRLoads;
    // Remembers how many registers were listed before IR, since IR is evaluated with an address as
    // well and is kept out of that list. If A and MDR load, the position is 2, and an extra
    // register loaded afterwards follows IR.
    irPosition_ = loadingCount_;
    if (irLoading_) ir_.EvaluateFrom(true, memory_.Value(), memory_.AccessAddress<TScheduledRead>());
    if (target.AfterIR) Loads(*target.Reg, alu);
    // The register file is given the C from before the coming edge. If C holds 7 and the ALU now
    // delivers 12 for C, a write in this microinstruction stores 7.
    regFile_.EvaluateFrom(write, c_.StoredValue());
    // An idle port asked for nothing would only note that it starts nothing.
    if (mem != 0 || MemoryActive()) memory_.EvaluateWith<TScheduledRead>();
    quietEdge_ = true;
    return true;
}

void TMSimulator::UpdateDisplay() {
    // A quiet evaluation needs an edge just taken: then every register's next state is its value.
    if (quietNext_ && !Context().Display && EvaluateQuietly()) {
        quietNext_ = false;
        return;
    }
    // The permission holds for one evaluation only, whether the quiet way was refused or failed
    // part of the way.
    quietNext_ = false;
    EvaluateThroughCaches();
}

// Evaluates every register, the register file and the memory from the connected sources. This is
// the way that serves the display, resets, rewinds and cycles in which an error has to be raised.
void TMSimulator::EvaluateThroughCaches() {
    quietEdge_ = false;
    // A source whose computation raises an error keeps the value it last computed, as the result of
    // the cycle. The sources that can be computing when an error is raised (the ALU, the buses, the
    // uAR and MDR multiplexers and the next-address select) therefore take what the quiet cycles last
    // computed for them, as the value of no cycle.
    if (last_.Saved != 0) {
        alu_.StoreScheduled(last_.Alu, -1);
        // A bus is restored only if some quiet cycle since the last pass through here computed it;
        // otherwise its own last value is still the right one.
        if ((last_.Saved & SavedS1) != 0) s1Bus_.StoreScheduled(last_.S1, -1);
        if ((last_.Saved & SavedS2) != 0) s2Bus_.StoreScheduled(last_.S2, -1);
        uarSelect_.StoreScheduled(last_.Select, -1);
        uarMux_.StoreScheduled(last_.Next, -1);
        mdrMux_.StoreScheduled(last_.Mdr, -1);
        last_ = {};
    }
    // With the display on, every combinational value is computed afresh, so that the views show the
    // current state even when the values were cached in this cycle with the display off (the end of a
    // multi-cycle run) or in an earlier pass through this cycle (a rewind).
    if (Context().Display)
        for (TCombiSource* source : combinational_)
            source->Invalidate();
    // This has to follow the invalidation above, which would otherwise throw the primed control
    // values away again.
    PrimeControl();
    // Read so that their displays follow even when no register takes their output (with the display
    // off the registers and the memory read what they need).
    if (Context().Display) {
        alu_.Value();
        mdrMux_.Value();
        addressMux_.Value();
    }
    // All next states are computed before any is propagated, so each register sees the values from
    // before the edge. That lets a microinstruction use PC as an operand and load PC with the
    // result.
    uar_.Evaluate();
    a_.Evaluate();
    b_.Evaluate();
    c_.Evaluate();
    pc_.Evaluate();
    mar_.Evaluate();
    mdr_.Evaluate();
    ir_.Evaluate();
    for (int i = 0; i < extraCount_; ++i)
        extra_[static_cast<std::size_t>(i)]->Evaluate();
    regFile_.Evaluate();
    memory_.Evaluate();
}

// Reads uAR and IR once and hands them to all control sources, filling their caches for this cycle
// so that the later evaluations find the values ready.
void TMSimulator::PrimeControl() {
    // Fields first, then what is computed from them.
    const std::int32_t cycle = Context().Cycle;
    const TValue uar = uar_.Value();
    const TValue ir = ir_.Value();
    const TValue dest = destField_.Prime(uar, cycle);
    const TValue mem = memField_.Prime(uar, cycle);
    const TValue mdest = mdestField_.Prime(uar, cycle);
    adrField_.Prime(uar, cycle);
    madrField_.Prime(uar, cycle);
    aluField_.Prime(uar, cycle);
    s1Field_.Prime(uar, cycle);
    s2Field_.Prime(uar, cycle);
    constField_.Prime(uar, cycle);
    extIRField_.Prime(uar, cycle);
    // The inner call yields the jump table for this microinstruction, which the outer one combines
    // with IR to give the target address. The two lines below nest in the same way: the register
    // select first, then the read enable derived from it.
    jump_.Prime(jumpTable_.Prime(uar, cycle), ir, cycle);
    readA_.Prime(regA_.Prime(uar, ir, cycle), cycle);
    readB_.Prime(regB_.Prime(uar, ir, cycle), cycle);
    regW_.Prime(uar, ir, cycle);
    destC_.Prime(dest, cycle);
    destPC_.Prime(dest, cycle);
    destMAR_.Prime(dest, cycle);
    for (int i = 0; i < extraCount_; ++i)
        destExtra_[static_cast<std::size_t>(i)]->Prime(dest, cycle);
    mdrEnable_.Prime(dest, mem, mdest, cycle);
    irEnable_.Prime(mem, mdest, cycle);
}

// Applies the next states at the clock edge. PC is left out because the kernel's step propagates
// it; doing it here too would take it through the edge twice.
void TMSimulator::PropagateAll() {
    uar_.Propagate();
    a_.Propagate();
    b_.Propagate();
    c_.Propagate();
    mar_.Propagate();
    mdr_.Propagate();
    ir_.Propagate();
    for (int i = 0; i < extraCount_; ++i)
        extra_[static_cast<std::size_t>(i)]->Propagate();
    regFile_.Propagate();
    memory_.Propagate();
}

void TMSimulator::NotifyEditor() {
    // The editor is optional, and without one there is nothing to show.
    if (editor_) editor_->ShowUARRow(uar_.Value());
}

// The editor is told once at the end of a move, not for each cycle in between. After an error it
// is told first and the exception then goes on to the caller unchanged.
void TMSimulator::MoveAndNotifyEditor(const std::function<void()>& move) {
    try {
        move();
    } catch (...) {
        NotifyEditor(); // a component error ends the move at a microinstruction: the editor shows it
        throw;
    }
    NotifyEditor();
}

void TMSimulator::Run(std::int32_t count) {
    MoveAndNotifyEditor([this, count] { RunAs<TMSimulator>(count); });
}

void TMSimulator::Rewind(std::int32_t count) {
    // Clearing the flag before the move makes the next evaluation go through the caches. A quiet
    // one would evaluate only the loading registers and rely on next states that no longer match
    // the restored values.
    quietNext_ = false; // the registers take their old values without an edge
    MoveAndNotifyEditor([this, count] { TArchSimulator::Rewind(count); });
}

} // namespace dravik
