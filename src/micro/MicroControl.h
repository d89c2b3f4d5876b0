#pragma once
// The control sources of the microprogrammed datapath: small combinational sources that read one
// decoded field of the microinstruction addressed by uAR (through TMicroCode::FieldValue), sometimes
// combined with IR, the ALU result or the memory busy signal. Each value is computed at most once per
// cycle through the per-cycle cache of TCombiSource.
//
// Inputs are wired once with Connect, in the order given with each class; the fixed parameters
// (field number, destination code, register port) are given to the constructor.
#include <cstdint>
#include <string>

#include "engine/DataSource.h"

namespace dravik {

class TMicroCode;
class TUnravel;

// Input: uAR. The decoded value of field FieldIndex of the microinstruction at uAR.
class TuCode final : public TCombiSource {
public:
    TuCode(TSimContext& context, TView* view, std::string name, const TMicroCode& code, int fieldIndex)
        : TCombiSource(context, view, std::move(name)), code_(&code), field_(fieldIndex) {}
    int FieldIndex() const { return field_; }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override;

private:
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

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override;

private:
    TValue destCode_;
    TDataSource* dest_ = nullptr;
};

// Input: a register number. 1 when the number is 0 or more (a register is read), else 0.
class TRegReadEnable final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override;

private:
    TDataSource* number_ = nullptr;
};

// Inputs: Dest field, Mem field, MDest field. MDR loads when it is the destination of the result
// bus, or when a read is delivered to it.
class TMDREnable final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;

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

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override;

private:
    TDataSource* mem_ = nullptr;
    TDataSource* mdest_ = nullptr;
};

// Inputs: uAR, IR. The register number of one register-file port (0 read A, 1 read B, 2 write) from
// the Regs field of the microinstruction at uAR: a formal slot gives the register field of the IR
// word, an actual slot its own number, an unused slot -1 (no access).
class TRegFileRegister final : public TCombiSource {
public:
    TRegFileRegister(TSimContext& context, TView* view, std::string name, const TMicroCode& code,
                     const TUnravel& unravel, int port)
        : TCombiSource(context, view, std::move(name)), code_(&code), unravel_(&unravel), port_(port) {}
    int Port() const { return port_; }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override;

private:
    const TMicroCode* code_;
    const TUnravel* unravel_;
    int port_;
    TDataSource* uar_ = nullptr;
    TDataSource* ir_ = nullptr;
};

// Input: uAR. The jump table the JCond field names (1 to 4), or 1 when it names none.
class TJumpTable final : public TCombiSource {
public:
    TJumpTable(TSimContext& context, TView* view, std::string name, const TMicroCode& code)
        : TCombiSource(context, view, std::move(name)), code_(&code) {}

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override;

private:
    const TMicroCode* code_;
    TDataSource* uar_ = nullptr;
};

// Inputs: jump-table number, IR. The entry of that jump table for the opcode of the IR word.
class TJump final : public TCombiSource {
public:
    TJump(TSimContext& context, TView* view, std::string name, const TMicroCode& code)
        : TCombiSource(context, view, std::move(name)), code_(&code) {}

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
// the jump-table entry. The ALU and the busy signal are read only by the conditions that test them.
class TuARMuxSelect final : public TCombiSource {
public:
    TuARMuxSelect(TSimContext& context, TView* view, std::string name, const TMicroCode& code)
        : TCombiSource(context, view, std::move(name)), code_(&code) {}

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
