/*
 * Keeps the ten slots' settings and compares the enabled ones with the machine's current values. A
 * value lives twice in a slot, as the typed text and as the number last read from it; only the
 * number is compared, so LeaveValue or ReadValues must run before typed text takes effect. The two
 * halves of the slot array find their current value differently: the first through a chosen data
 * source, the second through a register number.
 */
#include "machine/Breakpoints.h"

#include <algorithm>

#include "common/Conversions.h"
#include "common/Errors.h"
#include "common/FileIO.h"
#include "engine/Registers.h"

namespace dravik {

// At least one register is assumed, so that the upper limit numberOfRegisters_ - 1 is never below
// 0, as std::clamp needs.
TBreakpoints::TBreakpoints(int numberOfRegisters) : numberOfRegisters_(std::max(1, numberOfRegisters)) {
    for (int i = 0; i < Slots; ++i)
        slots_[i].Text = FormatValue(0);
    // With 32 registers slots 5 to 9 start on registers 1 to 5; with 3 registers they start on 1,
    // 2, 2, 2, 2.
    for (int i = 0; i < Slots - OrganisationalSlots; ++i)
        slots_[OrganisationalSlots + i].Register = std::min(i + 1, numberOfRegisters_ - 1);
}

TBreakpoints::TSlot& TBreakpoints::At(int slot) {
    if (slot < 0 || slot >= Slots) throw EDravikError("No match for Sender in TBreakForm.ExitValues");
    return slots_[slot];
}

const TBreakpoints::TSlot& TBreakpoints::At(int slot) const {
    if (slot < 0 || slot >= Slots) throw EDravikError("No match for Sender in TBreakForm.ExitValues");
    return slots_[slot];
}

void TBreakpoints::AddChoice(int slot, const std::string& name, TDataSource* source) {
    if (slot < 0 || slot >= OrganisationalSlots) return;
    choices_[slot].push_back({name, source});
}

void TBreakpoints::SelectChoice(int slot, int index) {
    if (slot < 0 || slot >= OrganisationalSlots) return;
    // An index outside the list keeps the earlier choice. Lists only grow, so a choice other than
    // -1 stays a valid index, which the cycle test relies on.
    if (index >= 0 && index < static_cast<int>(choices_[slot].size())) slots_[slot].Choice = index;
}

const std::vector<TBreakpoints::TChoice>& TBreakpoints::Choices(int slot) const {
    static const std::vector<TChoice> none;
    return slot >= 0 && slot < OrganisationalSlots ? choices_[slot] : none;
}

int TBreakpoints::SelectedChoice(int slot) const {
    return slot >= 0 && slot < OrganisationalSlots ? slots_[slot].Choice : -1;
}

bool TBreakpoints::Enabled(int slot) const {
    return At(slot).Enabled;
}

void TBreakpoints::SetEnabled(int slot, bool enabled) {
    TSlot& s = At(slot);
    // Counted only on a real change: enabling a slot twice must not count it twice, or the count
    // would never return to 0.
    if (s.Enabled != enabled) enabledCount_ += enabled ? 1 : -1;
    s.Enabled = enabled;
}

int TBreakpoints::RegisterNumber(int slot) const {
    return At(slot).Register;
}

void TBreakpoints::SetRegisterNumber(int slot, int number) {
    At(slot).Register = std::clamp(number, 0, numberOfRegisters_ - 1);
}

std::string TBreakpoints::RegisterNumberText(int slot) const {
    return std::to_string(At(slot).Register);
}

void TBreakpoints::LeaveRegisterNumber(int slot, const std::string& text) {
    // Only digits and signs reach the field; anything that is not a whole number gives 0.
    long long n = 0;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // A sign with nothing after it is not a number.
    bool digits = i < text.size();
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            digits = false;
            break;
        }
        // Capped at 1048576 so that a long row of digits cannot overflow; SetRegisterNumber then
        // limits the result, and "-5" becomes register 0.
        n = std::min<long long>(n * 10 + (text[i] - '0'), 1 << 20);
    }
    if (!digits) n = 0;
    SetRegisterNumber(slot, static_cast<int>(negative ? -n : n));
}

TValue TBreakpoints::Value(int slot) const {
    return At(slot).Value;
}

const std::string& TBreakpoints::ValueText(int slot) const {
    return At(slot).Text;
}

void TBreakpoints::SetValueText(int slot, const std::string& text) {
    At(slot).Text = text;
}

void TBreakpoints::LeaveValue(int slot) {
    TSlot& s = At(slot);
    s.Value = ReadNumber(s.Text);
    s.Text = FormatValue(s.Value);
}

void TBreakpoints::ReadValues() {
    for (int i = 0; i < Slots; ++i)
        LeaveValue(i);
}

void TBreakpoints::SetBase(int base) {
    // The texts are rebuilt from the stored values, so text typed but not yet read is replaced.
    base_ = std::clamp(base, 0, 2);
    for (auto& s : slots_)
        s.Text = FormatValue(s.Value);
}

std::string TBreakpoints::FormatValue(TValue value) const {
    if (base_ == BaseHex) return "0x" + HexText(static_cast<std::uint32_t>(value), 8);
    return ValueToText(value, 0, base_);
}

void TBreakpoints::CheckEnabledBreakpoints(TSimContext& context, const TRegFile* registerFile) const {
    for (int i = 0; i < Slots; ++i) {
        const TSlot& s = slots_[i];
        if (!s.Enabled) continue;
        TValue current;
        if (i < OrganisationalSlots) {
            if (s.Choice < 0) continue;
            current = choices_[i][static_cast<std::size_t>(s.Choice)].Source->Value();
        } else {
            if (!registerFile) continue;
            current = registerFile->Register(s.Register);
        }
        if (current == s.Value) {
            context.Status |= StatusBreakpoint;
            // One match is enough, since every slot sets the same flag.
            return;
        }
    }
}

} // namespace dravik
