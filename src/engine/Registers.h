#pragma once
// The registers of both datapaths: the general register, the instruction register (a word and the
// address it was fetched from), the register file with its write port and first read port, and two
// read-only helpers (the instruction register's address, the register file's second read port).
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/DataSource.h"
#include "engine/TrackBuffer.h"

namespace dravik {

class TDisassembler;
class TRandomWord;

// The state of a machine's fixed registers, Words cells each (cells no register uses are never read), in
// a ring of states: the current state, the next state that the evaluation of the cycle computes, and the
// old state of every cycle the rewind history can return to. The clock edge makes the next state
// current and keeps the old one where it is, so neither the edge nor its rewind record copies anything.
// States are taken in turn around the ring, so the ones the history can still reach are never reused
// before it has forgotten them.
class TRegisterBank {
public:
    static constexpr int Words = 32;

    TRegisterBank() : states_(static_cast<std::size_t>(States) * Words) { Point(0); }
    TRegisterBank(const TRegisterBank&) = delete;
    TRegisterBank& operator=(const TRegisterBank&) = delete;

    TValue* Current() { return current_; }
    const TValue* Current() const { return current_; }
    TValue* Next() { return next_; }
    const TValue* Next() const { return next_; }

    // The clock edge: the next state becomes the current one. With a slot of the rewind history, the
    // old state stays kept for that slot.
    void TakeNext() {
        index_ = index_ + 1 == States ? 0 : index_ + 1;
        current_ = next_;
        next_ = index_ + 1 == States ? states_.data() : next_ + Words;
    }
    void TakeNext(int slot) {
        oldStates_[static_cast<std::size_t>(slot)] = index_;
        TakeNext();
    }
    // Every next value is the current one: what a register holds at the edge when no evaluation of
    // the cycle reaches it (one that a component error ends early).
    void HoldAll() { std::copy_n(current_, Words, next_); }
    // The old state kept for the slot becomes the current one again.
    void Restore(int slot) { Point(oldStates_[static_cast<std::size_t>(slot)]); }

private:
    // The current state, every old state the history can reach, and the next state.
    static constexpr int States = TTrackBuffer::Slots + 1;
    void Point(int index) {
        index_ = index;
        current_ = states_.data() + static_cast<std::size_t>(index) * Words;
        next_ = states_.data() + static_cast<std::size_t>(index + 1 == States ? 0 : index + 1) * Words;
    }

    std::vector<TValue> states_;
    std::array<int, TTrackBuffer::Slots> oldStates_{};
    int index_ = 0;
    TValue* current_ = nullptr;
    TValue* next_ = nullptr;
};

// Inputs: enable, data. Loads data at the edge when enable is not 0; the data input is read either way.
// Rewind record: the old value.
//
// A register keeps its state in itself (TReg), or in a cell of its machine's register bank (TBankReg,
// bound once by the machine). A banked register is read through Value, or in a scheduled pass through
// its own StoredValue, never through the stored value of a plain data source.
template <bool Banked> class TBasicReg final : public TSeqSource {
public:
    TBasicReg(TSimContext& context, TView* view, std::string name);

    // Binds a banked register to cell index of the bank.
    void Bind(TRegisterBank& bank, int index) requires Banked {
        bank_ = &bank;
        cell_ = index;
    }
    static constexpr int StateWords = 1;

    // Digits of ValueText; 0 means the register never writes its box text.
    void SetDigits(int digits) { digits_ = digits; }
    int Digits() const { return digits_; }
    TValue StoredValue() const { return Cur(); }
    TValue NextValue() const { return Next(); }

    // The current value in upper-case hexadecimal, with at least the digit count.
    std::string ValueText() override;
    // Writes the current value into the register box while the display is on.
    void ShowValue();

    void Evaluate() override { EvaluateWith<TCachedRead>(); }
    // The inputs read as R says, the data (the instruction word) as D says.
    template <class R, class D = R> void EvaluateWith();
    // Evaluate from the input values its datapath computed (the view is left alone).
    void EvaluateFrom(bool loading, TValue data) { Next() = loading ? data : Cur(); }
    void Propagate() override;
    void Reset() override;
    void RestoreState(const TIncrementalChange& change) override;

    // The clock edge of a register whose old state the machine saves itself (a rewind block): the
    // value is taken without a change record. SaveState writes the old state and advances the pointer;
    // LoadState reads it back the same way.
    void PropagateUnrecorded() { Cur() = Next(); }
    void SaveState(TValue*& to) const { *to++ = Cur(); }
    void LoadState(const TValue*& from) { Cur() = *from++; }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue ReadValue() override { return Cur(); }

private:
    TValue& Cur() {
        if constexpr (Banked)
            return bank_->Current()[cell_];
        else
            return value_;
    }
    TValue Cur() const { return const_cast<TBasicReg*>(this)->Cur(); }
    TValue& Next() {
        if constexpr (Banked)
            return bank_->Next()[cell_];
        else
            return next_;
    }
    TValue Next() const { return const_cast<TBasicReg*>(this)->Next(); }
    // The view part of Evaluate, while the display is on.
    void ShowEvaluation(bool loading);

    TDataSource* enable_ = nullptr;
    TDataSource* data_ = nullptr;
    TRegisterBank* bank_ = nullptr; // the bank and the cell of a banked register
    int cell_ = 0;
    TValue next_ = 0;
    int digits_ = 8;
};
using TReg = TBasicReg<false>;
using TBankReg = TBasicReg<true>;

// What the readers of an instruction register see, whichever way it keeps its state.
class TInstructionRegister : public TSeqSource {
public:
    using TSeqSource::TSeqSource;
    virtual TValue Word() const = 0;
    virtual TValue Address() const = 0;
};

// Inputs: enable, instruction word, instruction address. Value is the held word. Takes a new word or a
// new address at the edge; neither input is read while holding. Rewind record: old word, old address.
// Banked as TBasicReg: a banked instruction register holds the word and the address in two cells.
template <bool Banked> class TBasicRegIR final : public TInstructionRegister {
public:
    // Without a disassembler the box text is the word in 8 hexadecimal digits.
    TBasicRegIR(TSimContext& context, TView* view, std::string name, const TDisassembler* disassembler);

    void Bind(TRegisterBank& bank, int index) requires Banked {
        bank_ = &bank;
        cell_ = index;
    }
    static constexpr int StateWords = 2;

    TValue Word() const override { return Cur(0); }
    TValue Address() const override { return Cur(1); }
    TValue StoredValue() const { return Cur(0); }

    // The disassembly of the held word at the held address.
    std::string ValueText() override;

    void Evaluate() override { EvaluateWith<TCachedRead>(); }
    // The inputs read as R says, the data (the instruction word) as D says.
    template <class R, class D = R> void EvaluateWith();
    // Evaluate from the input values its datapath computed (word and address only read while loading;
    // the view is left alone).
    void EvaluateFrom(bool loading, TValue word, TValue address) {
        Next(0) = loading ? word : Cur(0);
        Next(1) = loading ? address : Cur(1);
    }
    void Propagate() override;
    void Reset() override;
    void RestoreState(const TIncrementalChange& change) override;

    // As for TReg: the edge without a change record, and the old state (word, address) saved apart.
    void PropagateUnrecorded() {
        Cur(0) = Next(0);
        Cur(1) = Next(1);
    }
    void SaveState(TValue*& to) const {
        *to++ = Cur(0);
        *to++ = Cur(1);
    }
    void LoadState(const TValue*& from) {
        Cur(0) = *from++;
        Cur(1) = *from++;
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue ReadValue() override { return Cur(0); }

private:
    // Part 0 is the word, part 1 the address.
    TValue& Cur(int part) {
        if constexpr (Banked)
            return bank_->Current()[cell_ + part];
        else
            return part == 0 ? value_ : address_;
    }
    TValue Cur(int part) const { return const_cast<TBasicRegIR*>(this)->Cur(part); }
    TValue& Next(int part) {
        if constexpr (Banked)
            return bank_->Next()[cell_ + part];
        else
            return part == 0 ? nextWord_ : nextAddress_;
    }
    TValue Next(int part) const { return const_cast<TBasicRegIR*>(this)->Next(part); }
    // The view part of Evaluate, while the display is on.
    void ShowEvaluation(bool loading);

    const TDisassembler* disassembler_;
    TDataSource* enable_ = nullptr;
    TDataSource* word_ = nullptr;
    TDataSource* addressIn_ = nullptr;
    TRegisterBank* bank_ = nullptr; // the bank and the first of the two cells of a banked register
    int cell_ = 0;
    TValue address_ = 0;
    TValue nextWord_ = 0;
    TValue nextAddress_ = 0;
};
using TRegIR = TBasicRegIR<false>;
using TBankRegIR = TBasicRegIR<true>;

// Inputs: read index, write index, write data. Value is read port 1: the register at the read index,
// or -1 for an index outside 0 .. count - 1. Register 0 is never written; a write index of 0 or outside
// the registers writes nothing. Rewind record: register index, old value.
class TRegFile final : public TSeqSource {
public:
    static constexpr int MinCount = 4;
    static constexpr int MaxCount = 256;

    // The count is fixed for the life of the register file; the generator fills the registers at reset.
    TRegFile(TSimContext& context, TView* view, std::string name, int count, TRandomWord& random);

    int Count() const { return count_; }
    // Direct read, not through a port: register i, or -1 outside 0 .. count - 1.
    TValue Register(int i) const {
        return i >= 0 && i < count_ ? registers_[static_cast<std::size_t>(i)] : -1;
    }
    // Which part of the view the next refresh redraws: a register index, or -1 for everything.
    int RefreshMarker() const { return marker_; }

    // Whether the evaluated write index names a register that can be written (not register 0).
    bool WritesRegister() const { return writeIndex_ > 0 && writeIndex_ < count_; }
    // Evaluate from the write index and data its datapath computed (the view is left alone).
    void EvaluateFrom(TValue writeIndex, TValue writeData) {
        writeIndex_ = writeIndex;
        if (WritesRegister()) writeData_ = writeData;
    }
    void Evaluate() override { EvaluateWith<TCachedRead>(); }
    template <class R> void EvaluateWith() {
        if constexpr (!R::Scheduled) RefreshView();
        writeIndex_ = R::Of(writeIndexIn_);
        if (WritesRegister()) writeData_ = R::Of(writeDataIn_);
    }
    void Propagate() override;
    void Reset() override;
    void RestoreState(const TIncrementalChange& change) override;

    // Read port 1 as a scheduled pass computes it, from the inputs given directly in the order of
    // Connect.
    TValue ScheduledValueFrom(const auto& readIndex, const auto&... /*write*/) const {
        return Register(TScheduledRead::Of(&readIndex));
    }
    // Reading port 1 reads the read index; the write inputs are read by Evaluate.
    void AppendValueInputs(std::vector<const TDataSource*>& out) const override { out.push_back(readIndex_); }

    // The text of the view for a view width in characters: entries of 12, 13 or 14 characters (fewer
    // than 10, fewer than 100, more registers) separated by two spaces, as many per line as fit.
    static int EntryWidth(int count);
    static int EntriesPerLine(int count, int widthInCharacters);
    static std::string LineText(std::span<const TValue> registers, int line, int widthInCharacters);
    static std::vector<std::string> ViewLines(std::span<const TValue> registers, int widthInCharacters);
    std::span<const TValue> Registers() const {
        return {registers_.data(), static_cast<std::size_t>(count_)};
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue ReadValue() override;

private:
    void RefreshView();
    void SetMarker(int index) { marker_ = Display() ? index : -1; }

    TRandomWord& random_;
    int count_;
    TDataSource* readIndex_ = nullptr;
    TDataSource* writeIndexIn_ = nullptr;
    TDataSource* writeDataIn_ = nullptr;
    TValue writeIndex_ = 0;
    TValue writeData_ = 0;
    int marker_ = 0;
    std::array<TValue, MaxCount> registers_{};
};

// Input: an instruction register. Value is the address the instruction register holds.
class TRegIRPC final : public TDataSource {
public:
    using TDataSource::TDataSource;
    // The value as a scheduled pass computes it, from the instruction register given directly.
    static TValue ScheduledValueFrom(const auto& ir) { return ir.Address(); }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue ReadValue() override;

private:
    const TInstructionRegister* ir_ = nullptr;
};

// Inputs: read index, register file. Value is read port 2 of the register file.
class TRegFileBis final : public TDataSource {
public:
    using TDataSource::TDataSource;
    // As for the first port: the value of a scheduled pass. Reading it reads the index (and the
    // registers of the connected file, which are state).
    TValue ScheduledValueFrom(const auto& readIndex, const auto& /*file*/) const {
        return file_->Register(TScheduledRead::Of(&readIndex));
    }
    void AppendValueInputs(std::vector<const TDataSource*>& out) const override { out.push_back(readIndex_); }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue ReadValue() override;

private:
    TDataSource* readIndex_ = nullptr;
    const TRegFile* file_ = nullptr;
};

// The clock phases of the two registers run for every register in every cycle; they are defined here
// so that a datapath holding its registers by their final type gets them inlined.

template <bool Banked> template <class R, class D> void TBasicReg<Banked>::EvaluateWith() {
    const bool loading = R::Of(enable_) != 0;
    const TValue data = D::Of(data_); // read while holding too, so its sources show their state
    Next() = loading ? data : Cur();
    if (!R::Scheduled && Display()) [[unlikely]]
        ShowEvaluation(loading);
}

template <bool Banked> inline void TBasicReg<Banked>::Propagate() {
    if (Next() == Cur()) return;
    Record(Cur());
    Cur() = Next();
}

template <bool Banked> template <class R, class D> void TBasicRegIR<Banked>::EvaluateWith() {
    const bool loading = R::Of(enable_) != 0;
    if (loading) {
        Next(0) = D::Of(word_);
        Next(1) = R::Of(addressIn_);
    } else {
        Next(0) = Cur(0);
        Next(1) = Cur(1);
    }
    if (!R::Scheduled && Display()) [[unlikely]]
        ShowEvaluation(loading);
}

inline void TRegFile::Propagate() {
    if (!WritesRegister()) return;
    auto& reg = registers_[static_cast<std::size_t>(writeIndex_)];
    Record(writeIndex_, reg);
    reg = writeData_;
    SetMarker(writeIndex_);
}

template <bool Banked> inline void TBasicRegIR<Banked>::Propagate() {
    // The address is taken even when the word is the same, so that an identical word fetched from
    // another address follows its own address.
    if (Next(0) == Cur(0) && Next(1) == Cur(1)) return;
    Record(Cur(0), Cur(1));
    Cur(0) = Next(0);
    Cur(1) = Next(1);
}

extern template class TBasicReg<false>;
extern template class TBasicReg<true>;
extern template class TBasicRegIR<false>;
extern template class TBasicRegIR<true>;

} // namespace dravik
