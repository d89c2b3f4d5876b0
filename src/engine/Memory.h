#pragma once
// The memory array and the datapath's memory port.
//
// TMemoryInterface is a byte-addressed array of 8192 big-endian 32-bit words with byte, half-word and
// word lanes, the address check and the change notifications for the memory windows. TRWMem is the
// port: a sequential source that performs one read or write per request in one or more cycles, can
// check that its inputs stay stable during a multi-cycle access, and records its state for rewind.
// TRWMemBusy and TRWMemAddress are the port's busy signal and the address of its access.
//
// Addressing errors are not exceptions: the port ORs them into the status flags of the context, and
// once the flags hold "not aligned" or "out of range" every port reads 0 and writes nothing until the
// flags are cleared when the next run starts.
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/DataSource.h"
#include "engine/TrackBuffer.h"

namespace dravik {

class TStatusReporter;

// Memory function codes: the value of a port's function input. The size code is (function AND 3); an
// access is a write when function >= 8.
enum TMemFunction : int {
    MemNone = 0,
    MemReadByte = 4,
    MemReadHalf = 5,
    MemReadWord = 6,
    MemWriteByte = 8,
    MemWriteHalf = 9,
    MemWriteWord = 10,
};
inline constexpr int MemFunctionCount = 11;
// The name of each memory function code as the port's label shows it; empty for no access and for the
// codes the control logic never produces.
inline constexpr std::array<std::string_view, MemFunctionCount> MemFunctionNames{
    "", "", "", "", "RB", "RH", "RW", "", "WB", "WH", "WW"};
// The name of a function code, or an empty view for a code outside the table.
std::string_view MemFunctionName(TValue code);

// Size codes of an access.
enum TMemSize : int { SizeByte = 0, SizeHalf = 1, SizeWord = 2 };

// What the memory windows and the project learn about changes of an array. The array never notifies
// by itself: whoever changes it calls the notification.
class TMemoryObserver {
public:
    virtual ~TMemoryObserver() = default;
    // The word holding this byte address changed.
    virtual void WordChanged(std::uint32_t /*address*/) {}
    // The words of the byte addresses from to to (inclusive) changed.
    virtual void RangeChanged(std::uint32_t /*from*/, std::uint32_t /*to*/) {}
    // The whole content changed.
    virtual void AllChanged() {}
    // The machine stored into the array: the windows mark unsaved changes, the project marks itself
    // modified.
    virtual void ContentsModified() {}
};

class TMemoryInterface final {
public:
    static constexpr int Words = 8192;
    static constexpr std::uint32_t Bytes = 4u * Words;
    // Memory kinds: which windows show the array.
    enum TKind : std::uint8_t { InstructionMemory = 0, DataMemory = 1, SharedMemory = 2 };

    // The size limit is the number of bytes the range check accepts (addresses 0 to limit - 1); it is
    // capped at the size of the array.
    TMemoryInterface(TSimContext& context, TStatusReporter& reporter, std::uint8_t kind,
                     std::uint32_t sizeLimit);
    TMemoryInterface(const TMemoryInterface&) = delete;
    TMemoryInterface& operator=(const TMemoryInterface&) = delete;

    std::uint8_t Kind() const { return kind_; }
    std::uint32_t SizeLimit() const { return sizeLimit_; }

    // StatusNotAligned if the address is not a multiple of 2^size, else StatusOutOfRange if it lies
    // beyond the size limit, else 0. A failed check sets the fault address of the context; the status
    // flags are never touched.
    std::uint8_t CheckAccess(std::uint32_t address, int size) const {
        const std::uint32_t mask = (1u << (static_cast<unsigned>(size) & 3u)) - 1u;
        std::uint8_t result = 0;
        if ((address & mask) != 0)
            result = StatusNotAligned;
        else if (address >= sizeLimit_)
            result = StatusOutOfRange;
        if (result != 0) ctx_->FaultAddress = address;
        return result;
    }

    // The byte or half-word (zero-extended) or word at the address; size code 3 reads the whole word.
    // A failed check is reported at once (one message box) and reads -1.
    TValue Read(std::uint32_t address, int size);
    // Replaces the byte lane with the low 8 bits of the value, the half-word lane with the low 16 bits,
    // or the whole word; size code 3 writes nothing. A failed check is reported at once and writes
    // nothing.
    void Write(std::uint32_t address, TValue value, int size);

    // Read for an access that has passed CheckAccess: the lane read alone.
    TValue LoadChecked(std::uint32_t address, int size) const { return Load(address, size & 3); }

    // Direct word access by word index (0 to Words - 1), without check or notification.
    TValue Word(int index) const { return words_[static_cast<std::size_t>(index)]; }
    void SetWord(int index, TValue value) { words_[static_cast<std::size_t>(index)] = value; }
    // Every word 0, without notification.
    void Clear() { words_.fill(0); }

    void AddObserver(TMemoryObserver* observer);
    void RemoveObserver(TMemoryObserver* observer);
    void WordChanged(std::uint32_t address) const;
    void RangeChanged(std::uint32_t from, std::uint32_t to) const;
    void AllChanged() const;
    void ContentsModified() const;

private:
    // The lane read and write of an address that passed the check.
    TValue Load(std::uint32_t address, int size) const {
        const auto word = static_cast<std::uint32_t>(words_[address >> 2]);
        switch (size) {
        case SizeByte:
            return static_cast<TValue>((word >> ((3u - (address & 3u)) * 8u)) & 0xFFu);
        case SizeHalf:
            return static_cast<TValue>((word >> ((address & 2u) != 0 ? 0u : 16u)) & 0xFFFFu);
        default:
            return static_cast<TValue>(word);
        }
    }
    void Store(std::uint32_t address, TValue value, int size);

    TSimContext* ctx_;
    TStatusReporter* reporter_;
    std::uint8_t kind_;
    std::uint32_t sizeLimit_;
    std::array<TValue, Words> words_{};
    std::vector<TMemoryObserver*> observers_;
};

// The memory port. Inputs: function, address, data. The value is the read data of the current cycle
// (-1 when no data is available), computed once per cycle. The view is a text label showing the access.
class TRWMem final : public TSeqSource {
public:
    TRWMem(TSimContext& context, TView* view, std::string name);

    void SetMemory(TMemoryInterface& memory) {
        memory_ = &memory;
        passedSize_ = NoSize;
    }
    // Cycles per access, at least 1.
    void SetAccessTime(std::int32_t cycles);

    TMemoryInterface* Memory() const { return memory_; }
    std::int32_t AccessTime() const { return accessTime_; }
    std::int32_t RemainingCycles() const { return held_.Remaining; }
    bool Starting() const { return held_.Start != 0; }
    TValue HeldFunction() const { return held_.Function; }
    TValue HeldAddress() const { return held_.Address; }
    TValue HeldData() const { return held_.Data; }

    // The busy signal: a multi-cycle access starts at the coming edge, or more than one cycle remains.
    template <class R = TCachedRead> bool Busy() const { return BusyFrom<R>(*function_); }
    template <class R> bool BusyFrom(auto&& functionIn) const {
        return (accessTime_ > 1 && held_.Remaining == 0 && R::Of(&functionIn) != 0) || held_.Remaining > 1;
    }
    // The address of the access: the address input for a single-cycle read requested now, else the
    // held address.
    template <class R = TCachedRead> TValue AccessAddress() const { return AccessAddressFrom<R>(*function_, *address_); }
    template <class R> TValue AccessAddressFrom(auto&& functionIn, auto&& addressIn) const {
        if (accessTime_ == 1 && held_.Remaining == 0) {
            const TValue f = R::Of(&functionIn);
            if (f >= 1 && f <= 7) return R::Of(&addressIn);
        }
        return held_.Address;
    }
    // The inputs that the busy signal and the access address read.
    void AppendRequestInputs(std::vector<const TDataSource*>& out) const {
        out.push_back(function_);
        out.push_back(address_);
    }

    void Evaluate() override { EvaluateWith<TCachedRead>(); }
    template <class R> void EvaluateWith() { EvaluateFrom<R>(*function_, *address_, *data_); }
    // The same from the inputs given directly, in the order of Connect.
    template <class R> void EvaluateFrom(auto&& functionIn, auto&& addressIn, auto&& dataIn);
    void Propagate() override { PropagateWith<true>(); }
    void Reset() override;
    void RestoreState(const TIncrementalChange& change) override;

    // As for a register whose machine saves its old state itself (a rewind block): the edge without
    // the change records of the held access and the countdown, and that state saved and loaded apart.
    // A completed write still records the old word of the memory.
    void PropagateUnrecorded() { PropagateWith<false>(); }
    // The saved state is the held access as it lies in the port: function, address, data, remaining
    // cycles and the start flag (0 or 1), one word each.
    static constexpr int StateWords = 5;
    void SaveState(TValue*& to) const {
        std::memcpy(to, &held_, sizeof held_);
        to += StateWords;
    }
    void LoadState(const TValue*& from) {
        std::memcpy(&held_, from, sizeof held_);
        from += StateWords;
    }

    // The read data of the current cycle, from the function and address inputs, or given them directly.
    template <class R> TValue ReadData() { return ReadDataFrom<R>(*function_, *address_); }
    template <class R> TValue ReadDataFrom(auto&& functionIn, auto&& addressIn);
    // The read data computed where a scheduled pass reads it, from the inputs the pass gives, and cached
    // for the cycle as a read through Value would. A read checks the address, so it is made exactly
    // where and when the cached evaluation makes it.
    TValue ScheduledReadDataFrom(auto&& functionIn, auto&& addressIn) {
        stamp_ = ctx_->Cycle;
        value_ = ReadDataFrom<TScheduledRead>(functionIn, addressIn);
        return value_;
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return ReadData<TCachedRead>(); }

private:
    // Rewind record kinds of a port, in bits 0 and 1 of the first value: a start of an access (the held
    // function from bit 2 up, the held address as the second value), the held data before a start (kind
    // 2, the data as the second value), a countdown (the remaining cycles from bit 2 up) and a countdown
    // that completed a write (the old word as the second value). The held access is recorded whole: a
    // rewound access goes on with its own address, function and data.
    static constexpr std::uint32_t RecordCountdown = 1;
    static constexpr std::uint32_t RecordWrite = 2;
    static constexpr std::uint32_t RecordHeldData = RecordWrite;
    static constexpr std::uint8_t AddressingError = StatusNotAligned | StatusOutOfRange;
    // The edge that ends a write: the old word recorded, the word written, the windows told.
    void CompleteWrite(std::uint32_t before);
    // The clock edge, with or without the change records of the held access and the countdown; inlined
    // into both, as the single edge was.
    template <bool Recorded> [[gnu::always_inline]] inline void PropagateWith();
    static bool IsWrite(TValue function) { return function >= MemWriteByte; }
    // CheckAccess of the memory, remembering an access that passed.
    std::uint8_t Check(std::uint32_t address, int size) {
        const std::uint8_t fault = memory_->CheckAccess(address, size);
        if (fault == 0) {
            passedAddress_ = address;
            passedSize_ = size;
        }
        return fault;
    }
    void ShowAccess();

    TDataSource* function_ = nullptr;
    TDataSource* address_ = nullptr;
    TDataSource* data_ = nullptr;
    TMemoryInterface* memory_ = nullptr;
    std::int32_t accessTime_ = 1;
    TValue nextFunction_ = 0, nextAddress_ = 0, nextData_ = 0;
    // The last address and size code whose check passed at the memory. The check depends on them and
    // on the memory's fixed size limit alone, and a passed check changes nothing, so the same access
    // need not be checked again until the memory changes.
    static constexpr int NoSize = -1;
    std::uint32_t passedAddress_ = 0;
    int passedSize_ = NoSize;
    // The access in progress and whether one starts at the coming edge: the state a rewind block saves,
    // kept together so that saving and loading it is one copy.
    struct THeldAccess {
        TValue Function, Address, Data;
        std::int32_t Remaining; // 0 when idle
        TValue Start;           // 1: an access starts at the coming edge
    };
    static_assert(std::is_trivial_v<THeldAccess> && sizeof(THeldAccess) == StateWords * sizeof(TValue));
    THeldAccess held_{};
};

template <class R> TValue TRWMem::ReadDataFrom(auto&& functionIn, auto&& addressIn) {
    TValue address;
    int size;
    const TValue function = R::Of(&functionIn);
    if (accessTime_ == 1 && held_.Remaining == 0 && function >= 1 && function <= 7) {
        address = R::Of(&addressIn);
        size = function & 3;
    } else if (accessTime_ > 1 && held_.Remaining == 1 && held_.Function < MemWriteByte) {
        address = held_.Address;
        size = held_.Function & 3;
    } else {
        return -1; // no data this cycle
    }
    const auto checked = static_cast<std::uint32_t>(address);
    ctx_->Status |= Check(checked, size);
    if ((ctx_->Status & AddressingError) != 0) return 0;
    return memory_->LoadChecked(checked, size); // the access passed the check of Read just now
}

template <class R> void TRWMem::EvaluateFrom(auto&& functionIn, auto&& addressIn, auto&& dataIn) {
    const TValue function = R::Of(&functionIn);
    const bool start = function != 0 && held_.Remaining == 0;
    held_.Start = start ? 1 : 0;
    // An idle port that starts nothing needs neither the address nor the data.
    if (start) {
        nextFunction_ = function;
        nextAddress_ = R::Of(&addressIn);
        nextData_ = R::Of(&dataIn);
    } else if (held_.Remaining > 0) {
        const TValue address = R::Of(&addressIn);
        const TValue data = R::Of(&dataIn);
        if (ctx_->StabilityCheck) {
            if (function != held_.Function)
                ctx_->Status |= StatusUnstableFunction;
            else if (address != held_.Address)
                ctx_->Status |= StatusUnstableAddress;
            else if (IsWrite(held_.Function) && data != held_.Data)
                ctx_->Status |= StatusUnstableData;
        }
    }
    if (!R::Scheduled && Display() && view_ != nullptr) ShowAccess();
}

template <bool Recorded> void TRWMem::PropagateWith() {
    const auto before = static_cast<std::uint32_t>(held_.Remaining);
    if (held_.Start != 0) {
        // The held access before the edge.
        if constexpr (Recorded) {
            Record(static_cast<TValue>(RecordHeldData), held_.Data);
            Record(static_cast<TValue>(static_cast<std::uint32_t>(held_.Function) << 2), held_.Address);
        }
        held_.Function = nextFunction_;
        held_.Address = nextAddress_;
        held_.Data = nextData_;
        held_.Remaining = accessTime_;
        held_.Start = 0;
    }
    if (held_.Remaining == 1) {
        // A read of this cycle has mostly checked the same access already; a failed check is made
        // again, as it sets the fault address (another port may have set it since).
        const auto address = static_cast<std::uint32_t>(held_.Address);
        const int size = held_.Function & 3;
        if (address != passedAddress_ || size != passedSize_) ctx_->Status |= Check(address, size);
        if ((ctx_->Status & AddressingError) == 0 && IsWrite(held_.Function)) CompleteWrite(before);
    }
    if (held_.Remaining > 0) {
        // A countdown that ends where it began (a single-cycle access) restores nothing: not recorded.
        if (Recorded && static_cast<std::uint32_t>(held_.Remaining - 1) != before)
            Record(static_cast<TValue>(before * 4u + RecordCountdown));
        --held_.Remaining;
    }
}

// The busy signal of a port. Input: the port.
class TRWMemBusy final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;
    template <class R> TValue Compute() { return ComputeFrom<R>(*port_); }
    // The port, or a scheduled pass's view of it with its inputs given directly.
    template <class R> static TValue ComputeFrom(const auto& port) { return port.template Busy<R>() ? 1 : 0; }
    void AppendValueInputs(std::vector<const TDataSource*>& out) const override {
        port_->AppendRequestInputs(out);
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    TRWMem* port_ = nullptr;
};

// The address of a port's access. Input: the port.
class TRWMemAddress final : public TCombiSource {
public:
    using TCombiSource::TCombiSource;
    template <class R> TValue Compute() { return ComputeFrom<R>(*port_); }
    template <class R> static TValue ComputeFrom(const auto& port) { return port.template AccessAddress<R>(); }
    void AppendValueInputs(std::vector<const TDataSource*>& out) const override {
        port_->AppendRequestInputs(out);
    }

protected:
    void ConnectInputs(std::span<TDataSource* const> inputs) override;
    TValue GetValue() override { return Compute<TCachedRead>(); }

private:
    TRWMem* port_ = nullptr;
};

} // namespace dravik
