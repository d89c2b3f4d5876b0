/*
 * Helpers that copy memory between machines and let a check reach a register by name. FindRegister
 * turns the name into a TRegisterName, and RegisterValue and WatchRegister follow its Choice: zero
 * or more is an entry of the breakpoint list, -1 the register file.
 */
#include "check/RunMachine.h"

#include <algorithm>
#include <cctype>

#include "common/Conversions.h"
#include "engine/Memory.h"
#include "engine/Registers.h"
#include "isa/Configuration.h"
#include "machine/ArchSimulator.h"
#include "machine/Breakpoints.h"

namespace dravik {

namespace {

// Texts of different length are unequal, as both ends are given. The characters are taken as
// unsigned because tolower is undefined for negative values.
bool SameLetters(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

void CopyWords(const TMemoryInterface& from, TMemoryInterface& to) {
    for (int word = 0; word < TMemoryInterface::Words; ++word)
        to.SetWord(word, from.Word(word));
}

} // namespace

void CopyMemories(TArchSimulator& from, TArchSimulator& to) {
    CopyWords(from.InstructionMemory(), to.InstructionMemory());
    // With one shared memory both calls return the same object, and a second copy would only
    // repeat the first.
    if (&from.DataMemory() != &from.InstructionMemory()) CopyWords(from.DataMemory(), to.DataMemory());
}

std::optional<TRegisterName> FindRegister(TArchSimulator& sim, const std::string& name) {
    const auto& choices = sim.Breakpoints().Choices(0);
    // The breakpoint list is searched first, so a name found there wins over the register file.
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (SameLetters(choices[i].Name, name)) return TRegisterName{choices[i].Name, static_cast<int>(i), 0};
    // At most three digits pass, so stoi cannot overflow. "R" alone and "R1234" are refused, while
    // "r03" becomes register 3 and is spelled "R3".
    if (name.size() < 2 || name.size() > 4 || (name[0] != 'R' && name[0] != 'r')) return std::nullopt;
    if (!std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    const int number = std::stoi(name.substr(1));
    if (number >= sim.Configuration().NumberOfRegisters() || sim.MachineRegisterFile() == nullptr)
        return std::nullopt;
    return TRegisterName{"R" + std::to_string(number), -1, number};
}

TValue RegisterValue(TArchSimulator& sim, const TRegisterName& reg) {
    if (reg.Choice >= 0)
        return sim.Breakpoints().Choices(0)[static_cast<std::size_t>(reg.Choice)].Source->Value();
    return sim.MachineRegisterFile()->Registers()[static_cast<std::size_t>(reg.Number)];
}

void WatchRegister(TArchSimulator& sim, const TRegisterName& reg, TValue value) {
    TBreakpoints& breakpoints = sim.Breakpoints();
    int slot = 0;
    if (reg.Choice >= 0) {
        breakpoints.SelectChoice(slot, reg.Choice);
    } else {
        slot = TBreakpoints::OrganisationalSlots;
        breakpoints.SetRegisterNumber(slot, reg.Number);
    }
    // The value is entered as text, 362 as 0x0000016A, and the slot is enabled only once its
    // register and value are set.
    breakpoints.SetValueText(slot, "0x" + HexText(static_cast<std::uint32_t>(value), 8));
    breakpoints.LeaveValue(slot);
    breakpoints.SetEnabled(slot, true);
}

void ClearBreakpoints(TArchSimulator& sim) {
    for (int slot = 0; slot < TBreakpoints::Slots; ++slot)
        sim.Breakpoints().SetEnabled(slot, false);
}

} // namespace dravik
