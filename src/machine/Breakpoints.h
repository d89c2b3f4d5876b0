#pragma once
// The ten breakpoint slots tested after every simulated cycle: slots 0 to 4 watch organisational
// registers chosen by name from a list the simulator fills, slots 5 to 9 registers of the register
// file chosen by number. The breakpoint window binds its controls to this model.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/DataSource.h"

namespace dravik {

class TRegFile;

class TBreakpoints {
public:
    static constexpr int Slots = 10;
    static constexpr int OrganisationalSlots = 5;

    struct TChoice {
        std::string Name;
        TDataSource* Source;
    };

    // numberOfRegisters bounds the register numbers of slots 5 to 9.
    explicit TBreakpoints(int numberOfRegisters);

    // Filled by the simulator while it is built.
    void AddChoice(int slot, const std::string& name, TDataSource* source);
    void SelectChoice(int slot, int index);
    const std::vector<TChoice>& Choices(int slot) const;
    int SelectedChoice(int slot) const;

    bool Enabled(int slot) const;
    void SetEnabled(int slot, bool enabled);

    // Register-file slots: the register number, limited to 0 .. NumberOfRegisters - 1. The text form is
    // what the number field holds; leaving it limits the value (a text that is not a number gives 0).
    int NumberOfRegisters() const { return numberOfRegisters_; }
    int RegisterNumber(int slot) const;
    void SetRegisterNumber(int slot, int number);
    std::string RegisterNumberText(int slot) const;
    void LeaveRegisterNumber(int slot, const std::string& text);

    // Values: the text of a value field as typed, read with the number reader of the files when the
    // field is left (or by ReadValues), then shown again in the display base.
    TValue Value(int slot) const;
    const std::string& ValueText(int slot) const;
    void SetValueText(int slot, const std::string& text); // typing, not yet read
    void LeaveValue(int slot);                            // read the text, show it again
    void ReadValues();                                    // every slot, as the kernel does before a run

    int Base() const { return base_; }
    void SetBase(int base); // every value is shown again

    // Adds the breakpoint flag to the status flags when an enabled slot holds its value. Runs after
    // every cycle, so the test of a machine without breakpoints is inline.
    void CheckBreakpoints(TSimContext& context, const TRegFile* registerFile) const {
        if (enabledCount_ != 0) CheckEnabledBreakpoints(context, registerFile);
    }

    // The number of enabled slots, kept up to date: the kernel's run tests it after every cycle.
    const int& EnabledCount() const { return enabledCount_; }

    // The text of a value in the current base: "0x" and eight hex digits, or decimal.
    std::string FormatValue(TValue value) const;

private:
    struct TSlot {
        bool Enabled = false;
        int Choice = -1;
        int Register = 0;
        TValue Value = 0;
        std::string Text;
    };
    TSlot& At(int slot);
    const TSlot& At(int slot) const;
    void CheckEnabledBreakpoints(TSimContext& context, const TRegFile* registerFile) const;

    int numberOfRegisters_;
    int base_ = 0;
    int enabledCount_ = 0; // lets the per-cycle test return at once when nothing is enabled
    std::array<TSlot, Slots> slots_;
    std::array<std::vector<TChoice>, OrganisationalSlots> choices_;
};

} // namespace dravik
