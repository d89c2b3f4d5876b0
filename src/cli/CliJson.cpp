#include "cli/CliJson.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

#include "common/Conversions.h"
#include "engine/Memory.h"
#include "engine/Registers.h"
#include "machine/ArchSimulator.h"
#include "machine/Breakpoints.h"

namespace dravik::cli {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A character of a JSON number after its first.
bool IsNumberPart(char c) {
    return IsDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// A number token of the writer's text rewritten as the shortest text that reads back to the same
// double ("40" for 40.0, "0.0001" as "1e-04"): the form the runner has always printed.
std::string ShortestNumber(const std::string& token) {
    if (token.find_first_of(".eE") == std::string::npos) return token; // an integer stays as it is
    double value = 0;
    const auto read = std::from_chars(token.data(), token.data() + token.size(), value);
    if (read.ec != std::errc() || read.ptr != token.data() + token.size()) return token;
    std::array<char, 32> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), written.ptr);
}

} // namespace

std::string DumpJson(const TJsonValue& value) {
    // The writer escapes every character from U+0080 up (our texts come from 8-bit bytes, so all of
    // them are below U+0100) and every control character, DEL included, with lower-case digits. The
    // one pass below keeps the escapes in upper case, DEL as it is, and numbers in the shortest form.
    const std::string dumped = value.dump(-1, ' ', true);
    std::string out;
    out.reserve(dumped.size());
    bool inString = false;
    for (std::size_t i = 0; i < dumped.size();) {
        const char c = dumped[i];
        if (inString) {
            if (c == '"') {
                inString = false;
            } else if (c == '\\' && i + 1 < dumped.size()) {
                if (dumped[i + 1] == 'u' && i + 6 <= dumped.size()) {
                    std::string escape = dumped.substr(i, 6);
                    for (std::size_t k = 2; k < 6; ++k)
                        escape[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(escape[k])));
                    out += escape == "\\u007F" ? std::string("\x7F") : escape;
                    i += 6;
                    continue;
                }
                out += dumped.substr(i, 2);
                i += 2;
                continue;
            }
            out += c;
            ++i;
        } else if (c == '"') {
            inString = true;
            out += c;
            ++i;
        } else if (c == '-' || IsDigit(c)) { // a number (outside strings only literals have letters)
            std::size_t end = i + 1;
            while (end < dumped.size() && IsNumberPart(dumped[end]))
                ++end;
            out += ShortestNumber(dumped.substr(i, end - i));
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

TJsonValue JsonText(const std::string& text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            utf8 += ch;
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

TJsonValue JsonNumber(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return nullptr;
    return *value;
}

TJsonValue JsonStrings(const std::vector<std::string>& texts) {
    TJsonValue array = TJsonValue::array();
    for (const std::string& text : texts)
        array.push_back(JsonText(text));
    return array;
}

TJsonValue JsonWords(const std::vector<TValue>& words) {
    TJsonValue array = TJsonValue::array();
    for (const TValue word : words)
        array.push_back(Hex(word));
    return array;
}

std::string NumberText(std::optional<double> value) {
    return DumpJson(JsonNumber(value));
}

std::string Hex(TValue value) {
    return HexText(static_cast<std::uint32_t>(value), 8);
}

TRegisterState ReadRegisters(TArchSimulator& sim) {
    TRegisterState state;
    for (const TBreakpoints::TChoice& choice : sim.Breakpoints().Choices(0))
        state.Registers.emplace_back(choice.Name, choice.Source->Value());
    if (const TRegFile* regFile = sim.MachineRegisterFile()) {
        const auto registers = regFile->Registers();
        state.RegFile.assign(registers.begin(), registers.end());
    }
    return state;
}

void AddRegisters(TJsonValue& object, const TRegisterState& state) {
    TJsonValue registers = TJsonValue::object();
    for (const auto& [name, value] : state.Registers)
        registers[JsonText(name).get<std::string>()] = Hex(value);
    object["registers"] = std::move(registers);
    object["regfile"] = JsonWords(state.RegFile);
}

std::vector<TValue> ReadDataWords(TArchSimulator& sim, std::uint32_t firstWord, std::uint32_t count) {
    const TMemoryInterface& memory = sim.DataMemory();
    std::vector<TValue> words;
    words.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        words.push_back(memory.Word(static_cast<int>(firstWord + i)));
    return words;
}

std::uint32_t DataWordCount(TArchSimulator& sim) {
    return sim.DataMemory().SizeLimit() / 4;
}

} // namespace dravik::cli
