#pragma once
// The registers of both datapaths: the general register, the instruction register (a word and the
// address it was fetched from), the register file with its write port and first read port, and two
// read-only helpers (the instruction register's address, the register file's second read port).
#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/DataSource.h"
#include "engine/TrackBuffer.h"

namespace dravik {

class TDisassembler;
class TRandomWord;

// Inputs: enable, data. Loads data at the edge when enable is not 0; the data input is read either way.
// Rewind record: the old value.
class TReg final : public TSeqSource {
public:
    TReg(TSimContext& context, TView* view, std::string name);

    // Digits of ValueText; 0 means the register never writes its box text.
    void SetDigits(int digits) { digits_ = digits; }
    int Digits() const { return digits_; }
    TValue NextValue() const { return next_; }

    // The current value in upper-case hexadecimal, with at least the digit count.
    std::string ValueText() override;
    // Writes the current value into the register box while the display is on.
    virtual void ShowValue();

    void Evaluate() override { EvaluateWith<TCachedRead>(); }
    // The inputs read as R says, the data (the instruction word) as D says.
    template <class R, class D = R> void EvaluateWith();
    // Evaluate from the input values its datapath computed (the view is left alone).
    void EvaluateFrom(bool loading, TValue data) { next_ = loading ? data : value_; }
    void Propagate() override;
    void Reset() override;
    void RestoreState(const TIncrementalChange& change) override;

    // The clock edge of a register whose old state the machine saves itself (a rewind block): the
    // value is taken without a change record. SaveState writes the old state and advances the pointer;
    // LoadState reads it back the same way.
    void PropagateUnrecorded() { value_ = next_; }
    static constexpr int StateWords = 1;
    void SaveState(TValue*& to) const { *to++ = value_; }
    void LoadState(const TValue*& from) { value_ = *from++; }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;

private:
    // The view part of Evaluate, while the display is on.
    void ShowEvaluation(bool loading);

    TDataSource* enable_ = nullptr;
    TDataSource* data_ = nullptr;
    TValue next_ = 0;
    int digits_ = 8;
};

// Inputs: enable, instruction word, instruction address. Value is the held word. Takes a new word or a
// new address at the edge; neither input is read while holding. Rewind record: old word, old address.
class TRegIR final : public TSeqSource {
public:
    // Without a disassembler the box text is the word in 8 hexadecimal digits.
    TRegIR(TSimContext& context, TView* view, std::string name, const TDisassembler* disassembler);

    TValue Word() const { return value_; }
    TValue Address() const { return address_; }

    // The disassembly of the held word at the held address.
    std::string ValueText() override;

    void Evaluate() override { EvaluateWith<TCachedRead>(); }
    // The inputs read as R says, the data (the instruction word) as D says.
    template <class R, class D = R> void EvaluateWith();
    // Evaluate from the input values its datapath computed (word and address only read while loading;
    // the view is left alone).
    void EvaluateFrom(bool loading, TValue word, TValue address) {
        nextWord_ = loading ? word : value_;
        nextAddress_ = loading ? address : address_;
    }
    void Propagate() override;
    void Reset() override;
    void RestoreState(const TIncrementalChange& change) override;

    // As for TReg: the edge without a change record, and the old state (word, address) saved apart.
    void PropagateUnrecorded() {
        value_ = nextWord_;
        address_ = nextAddress_;
    }
    static constexpr int StateWords = 2;
    void SaveState(TValue*& to) const {
        *to++ = value_;
        *to++ = address_;
    }
    void LoadState(const TValue*& from) {
        value_ = *from++;
        address_ = *from++;
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;

private:
    // The view part of Evaluate, while the display is on.
    void ShowEvaluation(bool loading);

    const TDisassembler* disassembler_;
    TDataSource* enable_ = nullptr;
    TDataSource* word_ = nullptr;
    TDataSource* addressIn_ = nullptr;
    TValue address_ = 0;
    TValue nextWord_ = 0;
    TValue nextAddress_ = 0;
};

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

    // Read port 1 computed by a scheduled pass: kept as the stored value for the readers of the pass.
    void ScheduleRead() { value_ = Register(TScheduledRead::Of(readIndex_)); }
    // The same from the inputs given directly, in the order of Connect.
    template <class... W> void ScheduleReadFrom(const TDataSource& readIndex, const W&... /*write*/) {
        value_ = Register(TScheduledRead::Of(&readIndex));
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
    // The value computed by a scheduled pass, kept as the stored value for its readers.
    void ScheduleRead() { value_ = ir_->Address(); }
    void ScheduleReadFrom(const TRegIR& ir) { value_ = ir.Address(); }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue ReadValue() override;

private:
    const TRegIR* ir_ = nullptr;
};

// Inputs: read index, register file. Value is read port 2 of the register file.
class TRegFileBis final : public TDataSource {
public:
    using TDataSource::TDataSource;
    // As for the first port: the value of a scheduled pass. Reading it reads the index (and the
    // registers, which are state).
    void ScheduleRead() { value_ = file_->Register(TScheduledRead::Of(readIndex_)); }
    void ScheduleReadFrom(const TDataSource& readIndex, const TRegFile& file) {
        value_ = file.Register(TScheduledRead::Of(&readIndex));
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

template <class R, class D> void TReg::EvaluateWith() {
    const bool loading = R::Of(enable_) != 0;
    const TValue data = D::Of(data_); // read while holding too, so its sources show their state
    next_ = loading ? data : value_;
    if (!R::Scheduled && Display()) [[unlikely]]
        ShowEvaluation(loading);
}

inline void TReg::Propagate() {
    if (next_ == value_) return;
    Record(value_);
    value_ = next_;
}

template <class R, class D> void TRegIR::EvaluateWith() {
    const bool loading = R::Of(enable_) != 0;
    if (loading) {
        nextWord_ = D::Of(word_);
        nextAddress_ = R::Of(addressIn_);
    } else {
        nextWord_ = value_;
        nextAddress_ = address_;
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

inline void TRegIR::Propagate() {
    // The address is taken even when the word is the same, so that an identical word fetched from
    // another address follows its own address.
    if (nextWord_ == value_ && nextAddress_ == address_) return;
    Record(value_, address_);
    value_ = nextWord_;
    address_ = nextAddress_;
}

} // namespace dravik
