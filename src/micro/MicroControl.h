#pragma once
// The control sources of the microprogrammed datapath: small combinational sources that read one
// decoded field of the microinstruction addressed by uAR (through TMicroCode::FieldValue), sometimes
// combined with IR, the ALU result or the memory busy signal. Each value is computed at most once per
// cycle through the per-cycle cache of TCombiSource.
//
// All but the next-address logic depend only on uAR and IR, which change only at a clock edge; the
// simulator therefore fills their caches at the start of each cycle's evaluation from the values it
// already holds (Prime, in dependency order), so that every later read is a cache hit. Read before
// that, they compute on demand like any combinational source, with the same rule. Each rule is also
// public (Of, OfRegs, TableOf, Select), for the simulator's quiet cycles, which compute the control
// values from the microinstruction without going through the caches.
//
// Inputs are wired once with Connect, in the order given with each class; the fixed parameters
// (field number, destination code, register port) are given to the constructor.
#include <array>
#include <cstdint>
#include <string>

#include "engine/DataSource.h"
#include "micro/MicroCode.h"

namespace dravik {

class TUnravel;

// Input: uAR. The decoded value of field FieldIndex of the microinstruction at uAR.
class TuCode final : public TCombiSource {
public:
    TuCode(TSimContext& context, TView* view, std::string name, const TMicroCode& code, int fieldIndex)
        : TCombiSource(context, view, std::move(name)), code_(&code), field_(fieldIndex) {}
    int FieldIndex() const { return field_; }
    TValue Prime(TValue uar, std::int32_t cycle) { return StoreScheduled(Of(uar), cycle); }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Of(uar_->Value()); }

private:
    TValue Of(TValue uar) const { return code_->FieldValue(uar, field_); }

    const TMicroCode* code_;
    int field_;
    TDataSource* uar_ = nullptr;
};

// Input: the Dest field. 1 when the field names this destination (DestCode), else 0.
class TResultBusEnable final : public TCombiSource {
public:
    TResultBusEnable(TSimContext& context, TView* view, std::string name, TValue destCode)
        : TCombiSource(context, view, std::move(name)), destCode_(destCode) {}
    TValue DestCode() const { return destCode_; }
    TValue Prime(TValue dest, std::int32_t cycle) { return StoreScheduled(Of(dest), cycle); }
    TValue Of(TValue dest) const { return dest == destCode_ ? 1 : 0; }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Of(dest_->Value()); }

private:
    TValue destCode_;
    TDataSource* dest_ = nullptr;
};

// Input: a register number. 1 when the number is 0 or more (a register is read), else 0.
class TRegReadEnable final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;
    TValue Prime(TValue number, std::int32_t cycle) { return StoreScheduled(Of(number), cycle); }
    static TValue Of(TValue number) { return number >= 0 ? 1 : 0; }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Of(number_->Value()); }

private:
    TDataSource* number_ = nullptr;
};

// Decoded field values the enables test.
namespace ucode {
inline constexpr TValue DestMDR = 4;  // Dest
inline constexpr TValue MDestMDR = 1; // MDest (0 is IR)
// Mem field codes from 4 to 7 are reads.
constexpr bool IsRead(TValue mem) {
    return mem >= 4 && mem <= 7;
}
} // namespace ucode

// Inputs: Dest field, Mem field, MDest field. MDR loads when it is the destination of the result
// bus, or when a read is delivered to it.
class TMDREnable final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;
    TValue Prime(TValue dest, TValue mem, TValue mdest, std::int32_t cycle) {
        return StoreScheduled(Of(dest, mem, mdest), cycle);
    }
    static TValue Of(TValue dest, TValue mem, TValue mdest) {
        return dest == ucode::DestMDR || (ucode::IsRead(mem) && mdest == ucode::MDestMDR) ? 1 : 0;
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override;

private:
    TDataSource* dest_ = nullptr;
    TDataSource* mem_ = nullptr;
    TDataSource* mdest_ = nullptr;
};

// Inputs: Mem field, MDest field. IR loads when a read is delivered to it.
class TIREnable final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;
    TValue Prime(TValue mem, TValue mdest, std::int32_t cycle) {
        return StoreScheduled(Of(mem, mdest), cycle);
    }
    static TValue Of(TValue mem, TValue mdest) { return ucode::IsRead(mem) && mdest == 0 ? 1 : 0; }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override;

private:
    TDataSource* mem_ = nullptr;
    TDataSource* mdest_ = nullptr;
};

// Inputs: uAR, IR. The register number of one register-file port (0 read A, 1 read B, 2 write) from
// the Regs field of the microinstruction at uAR: a formal slot gives the register field of the IR
// word (register 0 for a formal without a field), an actual slot its own number, an unused slot -1
// (no access).
class TRegFileRegister final : public TCombiSource {
public:
    // The register field positions are taken from the field extractor once: the configuration stays
    // fixed for the life of the netlist.
    TRegFileRegister(TSimContext& context, TView* view, std::string name, const TMicroCode& code,
                     const TUnravel& unravel, int port);
    int Port() const { return port_; }
    TValue Prime(TValue uar, TValue ir, std::int32_t cycle) { return StoreScheduled(Of(uar, ir), cycle); }
    // The register number from the Regs field of a microinstruction and the IR word.
    TValue OfRegs(TValue regsField, TValue ir) const {
        const auto slot = static_cast<std::uint32_t>(regsField) >> shift_;
        switch ((slot >> 8) & 3u) {
        case regs::ModeFormal: {
            const int position = position_[slot & 0xFu];
            if (position < 0) return 0;
            return static_cast<TValue>((static_cast<std::uint32_t>(ir) >> position) & mask_);
        }
        case regs::ModeActual:
            return static_cast<TValue>(slot & 0xFFu);
        default:
            return -1;
        }
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override;

private:
    TValue Of(TValue uar, TValue ir) const { return OfRegs(code_->FieldValue(uar, FieldRegs), ir); }

    const TMicroCode* code_;
    int port_;
    std::uint32_t shift_;                  // of the port's slot in the Regs field
    std::array<std::int8_t, 16> position_; // bit position of formal k's field, -1 when it has none
    std::uint32_t mask_;                   // of a register field
    TDataSource* uar_ = nullptr;
    TDataSource* ir_ = nullptr;
};

// Decoded JCond codes.
enum TJCond : TValue {
    JCondNone = 0,
    JCondTrue = 1,
    JCondEQ = 2,
    JCondNE = 3,
    JCondLT = 4,
    JCondGT = 5,
    JCondLE = 6,
    JCondGE = 7,
    JCondMbusy = 8, // 8 + t: jump table t
};

// Input: uAR. The jump table the JCond field names (1 to 4), or 1 when it names none.
class TJumpTable final : public TCombiSource {
public:
    TJumpTable(TSimContext& context, TView* view, std::string name, const TMicroCode& code)
        : TCombiSource(context, view, std::move(name)), code_(&code) {}
    TValue Prime(TValue uar, std::int32_t cycle) { return StoreScheduled(Of(uar), cycle); }
    // The table a JCond field names.
    static TValue TableOf(TValue jcond) { return jcond > JCondMbusy ? jcond - JCondMbusy : 1; }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Of(uar_->Value()); }

private:
    TValue Of(TValue uar) const { return TableOf(code_->FieldValue(uar, FieldJCond)); }

    const TMicroCode* code_;
    TDataSource* uar_ = nullptr;
};

// Inputs: jump-table number, IR. The entry of that jump table for the opcode of the IR word.
class TJump final : public TCombiSource {
public:
    TJump(TSimContext& context, TView* view, std::string name, const TMicroCode& code)
        : TCombiSource(context, view, std::move(name)), code_(&code) {}
    TValue Prime(TValue table, TValue ir, std::int32_t cycle) {
        return StoreScheduled(code_->JumpTarget(ir, table), cycle);
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override;

private:
    const TMicroCode* code_;
    TDataSource* table_ = nullptr;
    TDataSource* ir_ = nullptr;
};

// The selects of the uAR multiplexer.
enum TuARSelect : TValue { SelectIncrement = 0, SelectJumpTable = 1, SelectAddress = 2 };

// Inputs: uAR, ALU, memory busy. The next-address logic: from the JCond field, uAR + 1, the Adr
// field (when its condition on the ALU result of this microinstruction or on memory busy holds), or
// the jump-table entry. The ALU and the busy signal are read only by the conditions that test them,
// so this source is left to the cache.
class TuARMuxSelect final : public TCombiSource {
public:
    TuARMuxSelect(TSimContext& context, TView* view, std::string name, const TMicroCode& code)
        : TCombiSource(context, view, std::move(name)), code_(&code) {}

    // The select for a JCond field; alu() and busy() give the ALU result and the busy signal, asked
    // only by the conditions that test them.
    template <class TAluRead, class TBusyRead>
    static TValue Select(TValue jcond, TAluRead alu, TBusyRead busy) {
        bool taken;
        switch (jcond) {
        case JCondNone:
            return SelectIncrement;
        case JCondTrue:
            return SelectAddress;
        case JCondEQ:
            taken = alu() == 0;
            break;
        case JCondNE:
            taken = alu() != 0;
            break;
        case JCondLT:
            taken = alu() < 0;
            break;
        case JCondGT:
            taken = alu() > 0;
            break;
        case JCondLE:
            taken = alu() <= 0;
            break;
        case JCondGE:
            taken = alu() >= 0;
            break;
        case JCondMbusy:
            taken = busy() != 0;
            break;
        default:
            return SelectJumpTable;
        }
        return taken ? SelectAddress : SelectIncrement;
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override;

private:
    const TMicroCode* code_;
    TDataSource* uar_ = nullptr;
    TDataSource* alu_ = nullptr;
    TDataSource* busy_ = nullptr;
};

} // namespace dravik
