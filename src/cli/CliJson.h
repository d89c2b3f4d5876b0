#pragma once
// The JSON texts of the runner: strings, numbers, and the machine's registers and memory words as
// `run --json` and every session answer write them (each word as 8 upper-case hexadecimal digits in
// a string).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/DataSource.h"

namespace dravik {
class TArchSimulator;
} // namespace dravik

namespace dravik::cli {

// A JSON string: quotes, backslashes and control characters escaped, and every byte from 0x80 up
// taken as the 8-bit character of that code.
std::string JsonString(const std::string& text);
// A finite number (the shortest text that reads back to the same double), or null.
std::string JsonNumber(std::optional<double> value);
// The texts as a JSON array of strings.
std::string JsonStrings(const std::vector<std::string>& texts);
// The words as a JSON array of 8-digit hexadecimal strings.
std::string JsonWords(const std::vector<TValue>& words);
// A word as 8 upper-case hexadecimal digits.
std::string Hex(TValue value);

// The registers a run reports: the organisational registers in the order of the breakpoint list, and
// the register file.
struct TRegisterState {
    std::vector<std::pair<std::string, TValue>> Registers;
    std::vector<TValue> RegFile;
};
TRegisterState ReadRegisters(TArchSimulator& sim);
// "\"registers\":{...},\"regfile\":[...]": the members of an object, without braces.
std::string JsonRegisterMembers(const TRegisterState& state);

// Count words of the data memory (the shared memory of the microprogrammed machine) from a word index.
std::vector<TValue> ReadDataWords(TArchSimulator& sim, std::uint32_t firstWord, std::uint32_t count);
// The number of words of that memory.
std::uint32_t DataWordCount(TArchSimulator& sim);

} // namespace dravik::cli
