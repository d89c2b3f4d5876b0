#pragma once
// The JSON texts of the runner, built as nlohmann-json values and written by DumpJson: strings,
// numbers, and the machine's registers and memory words as `run --json` and every session answer
// write them (each word as 8 upper-case hexadecimal digits in a string).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/DataSource.h"

namespace dravik {
class TArchSimulator;
} // namespace dravik

namespace dravik::cli {

// An object keeps its members in the order they were added.
using TJsonValue = nlohmann::ordered_json;

// The value on one line, without a line end and without blanks: strings with quotes, backslashes
// and control characters escaped (\b \f \n \r \t, else \u and four upper-case hexadecimal digits),
// every character from U+0080 up as \u00XX; numbers that are not whole as the shortest text that
// reads back to the same double, whole ones without a fraction.
std::string DumpJson(const TJsonValue& value);

// An 8-bit text as a JSON string: every byte from 0x80 up is the character of that code (Latin-1),
// so any text can be written.
TJsonValue JsonText(const std::string& text);
// A finite number, or null.
TJsonValue JsonNumber(std::optional<double> value);
// The texts as an array of strings.
TJsonValue JsonStrings(const std::vector<std::string>& texts);
// The words as an array of 8-digit hexadecimal strings.
TJsonValue JsonWords(const std::vector<TValue>& words);
// A number as DumpJson writes it ("null" when there is none), for the text output.
std::string NumberText(std::optional<double> value);
// A word as 8 upper-case hexadecimal digits.
std::string Hex(TValue value);

// The registers a run reports: the organisational registers in the order of the breakpoint list, and
// the register file.
struct TRegisterState {
    std::vector<std::pair<std::string, TValue>> Registers;
    std::vector<TValue> RegFile;
};
TRegisterState ReadRegisters(TArchSimulator& sim);
// Adds "registers" (an object of hexadecimal words by name) and "regfile" (an array) to the object.
void AddRegisters(TJsonValue& object, const TRegisterState& state);

// Count words of the data memory (the shared memory of the microprogrammed machine) from a word index.
std::vector<TValue> ReadDataWords(TArchSimulator& sim, std::uint32_t firstWord, std::uint32_t count);
// The number of words of that memory.
std::uint32_t DataWordCount(TArchSimulator& sim);

} // namespace dravik::cli
