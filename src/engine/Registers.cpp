/*
 * Wires the registers to their inputs, resets and rewinds them, and writes their text into their
 * views; evaluation and the clock edge are inline in the header. Inputs must be connected first,
 * by position, because reads and evaluation use those pointers without testing them. Evaluation
 * prepares a next value, the edge records the old one and takes the new, and RestoreState puts a
 * record back. The register file also keeps a marker, set by edge, rewind and reset, that tells
 * RefreshView how much to redraw.
 */
#include "engine/Registers.h"

#include <algorithm>
#include <cstdint>

#include "common/Conversions.h"
#include "common/Errors.h"
#include "common/RandomWord.h"
#include "engine/IsaHooks.h"
#include "engine/View.h"

namespace dravik {

namespace {

// Wiring is done once by the architecture's constructor; a wrong count is a netlist bug, reported
// instead of reading past the list.
void RequireInputs(std::span<TDataSource* const> inputs, std::size_t count) {
    if (inputs.size() != count) throw EDravikError("Wrong number of inputs on component");
}

// A null source fails the cast too, so the returned pointer is never null.
template <class T> T* RequireClass(TDataSource* source) {
    auto* typed = dynamic_cast<T*>(source);
    if (!typed) throw EDravikError("Invalid class typecast");
    return typed;
}

std::string Hex8(TValue v) {
    return HexText(static_cast<std::uint32_t>(v), 8);
}

} // namespace

// --- TReg, TBankReg ---

template <bool Banked>
TBasicReg<Banked>::TBasicReg(TSimContext& context, TView* view, std::string name)
    : TSeqSource(context, view, std::move(name)) {
    SetReadMode(Banked ? TReadMode::Bank : TReadMode::Direct);
}

template <bool Banked> void TBasicReg<Banked>::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 2);
    enable_ = inputs[0];
    data_ = inputs[1];
}

template <bool Banked> std::string TBasicReg<Banked>::ValueText() {
    return HexText(static_cast<std::uint32_t>(Cur()), digits_);
}

template <bool Banked> void TBasicReg<Banked>::ShowValue() {
    if (Display() && view_ && digits_ > 0) view_->SetText(ValueText());
}

// Runs after the next value is computed but before the edge, so the box shows the value held
// during this cycle while the loading flag announces what the edge will do.
template <bool Banked> void TBasicReg<Banked>::ShowEvaluation(bool loading) {
    if (!view_) return;
    view_->SetLoading(loading);
    ShowValue();
}

// Only the current value is cleared. The next one keeps its old content until an evaluation or the
// bank's HoldAll sets it, so one of these must come before the following edge.
template <bool Banked> void TBasicReg<Banked>::Reset() {
    Cur() = 0;
}

template <bool Banked> void TBasicReg<Banked>::RestoreState(const TIncrementalChange& change) {
    Cur() = change.First;
}

template class TBasicReg<false>;
template class TBasicReg<true>;

// --- TRegIR, TBankRegIR ---

template <bool Banked>
TBasicRegIR<Banked>::TBasicRegIR(TSimContext& context, TView* view, std::string name,
                                 const TDisassembler* disassembler)
    : TInstructionRegister(context, view, std::move(name)), disassembler_(disassembler) {
    SetReadMode(Banked ? TReadMode::Bank : TReadMode::Direct);
}

template <bool Banked> void TBasicRegIR<Banked>::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 3);
    enable_ = inputs[0];
    word_ = inputs[1];
    addressIn_ = inputs[2];
}

template <bool Banked> std::string TBasicRegIR<Banked>::ValueText() {
    return disassembler_ ? disassembler_->DisassembleWord(Word(), Address()) : Hex8(Word());
}

template <bool Banked> void TBasicRegIR<Banked>::ShowEvaluation(bool loading) {
    if (!view_) return;
    view_->SetLoading(loading);
    view_->SetText(ValueText());
}

template <bool Banked> void TBasicRegIR<Banked>::Reset() {
    Cur(0) = 0;
    Cur(1) = 0;
}

template <bool Banked> void TBasicRegIR<Banked>::RestoreState(const TIncrementalChange& change) {
    Cur(0) = change.First;
    Cur(1) = change.Second;
}

template class TBasicRegIR<false>;
template class TBasicRegIR<true>;

// --- TRegFile ---

TRegFile::TRegFile(TSimContext& context, TView* view, std::string name, int count, TRandomWord& random)
    : TSeqSource(context, view, std::move(name)), random_(random), count_(count) {
    if (count < MinCount || count > MaxCount) throw EDravikError("Number of registers out of range");
    SetReadMode(TReadMode::Virtual);
}

void TRegFile::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 3);
    readIndex_ = inputs[0];
    writeIndexIn_ = inputs[1];
    writeDataIn_ = inputs[2];
}

TValue TRegFile::ReadValue() {
    return Register(readIndex_->Value());
}

// Register 0 gets 0 without drawing a random word, so a file of 32 registers draws 31 words, in
// index order. The marker -1 makes the next refresh redraw every line.
void TRegFile::Reset() {
    registers_[0] = 0;
    for (int i = 1; i < count_; ++i)
        registers_[static_cast<std::size_t>(i)] = static_cast<TValue>(random_.Word());
    marker_ = -1;
}

void TRegFile::RestoreState(const TIncrementalChange& change) {
    // The edge records only indexes 1 to count_ - 1; any other record is ignored, which also keeps
    // register 0 at 0.
    if (change.First <= 0 || change.First >= count_) return;
    registers_[static_cast<std::size_t>(change.First)] = change.Second;
    // A multi-cycle rewind runs with the display off and redraws everything afterwards.
    SetMarker(change.First);
}

int TRegFile::EntryWidth(int count) {
    // An entry is R, the index, a colon, a space and 8 digits: 1 + 1 + 2 + 8 = 12 for R5, 13 for
    // R31, 14 for R255.
    return count < 10 ? 12 : count < 100 ? 13 : 14;
}

int TRegFile::EntriesPerLine(int count, int widthInCharacters) {
    const int w = EntryWidth(count);
    // The first entry takes w columns, each further one w + 2, and one column stays free. With 32
    // registers and 80 columns, w is 13 and (80 - 13 - 1) / 15 + 1 gives 5. The minimum of 1
    // protects RefreshView's division and lets ViewLines end.
    return std::max(1, (widthInCharacters - w - 1) / (w + 2) + 1);
}

std::string TRegFile::LineText(std::span<const TValue> registers, int line, int widthInCharacters) {
    const int count = static_cast<int>(registers.size());
    const int w = EntryWidth(count);
    const int perLine = EntriesPerLine(count, widthInCharacters);
    const int first = line * perLine;
    const int last = std::min(count, first + perLine);
    std::string text;
    for (int i = first; i < last; ++i) {
        std::string entry = "R" + std::to_string(i) + ": " + Hex8(registers[static_cast<std::size_t>(i)]);
        if (i > first) text += "  ";
        // Padding goes in front so that entries end in the same column: among 32 registers, R5
        // gets one leading space.
        text.append(static_cast<std::size_t>(std::max(0, w - static_cast<int>(entry.size()))), ' ');
        text += entry;
    }
    return text;
}

std::vector<std::string> TRegFile::ViewLines(std::span<const TValue> registers, int widthInCharacters) {
    const int count = static_cast<int>(registers.size());
    const int perLine = EntriesPerLine(count, widthInCharacters);
    std::vector<std::string> lines;
    for (int line = 0; line * perLine < count; ++line)
        lines.push_back(LineText(registers, line, widthInCharacters));
    return lines;
}

void TRegFile::RefreshView() {
    if (!Display() || !view_) return;
    const int width = view_->WidthInCharacters();
    if (marker_ < 0 || marker_ >= count_) {
        view_->SetLines(ViewLines(Registers(), width));
    } else {
        const int line = marker_ / EntriesPerLine(count_, width);
        view_->ReplaceLine(line, LineText(Registers(), line, width));
    }
}

// --- Read-only helpers ---

void TRegIRPC::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 1);
    ir_ = RequireClass<TInstructionRegister>(inputs[0]);
}

TValue TRegIRPC::ReadValue() {
    return ir_->Address();
}

void TRegFileBis::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputs(inputs, 2);
    readIndex_ = inputs[0];
    // The file is kept by its own type because its Value is read port 1; this port needs Register
    // with its own index.
    file_ = RequireClass<TRegFile>(inputs[1]);
}

TValue TRegFileBis::ReadValue() {
    return file_->Register(readIndex_->Value());
}

} // namespace dravik
