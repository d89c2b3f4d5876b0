#include "cli/CliJson.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/Conversions.h"
#include "engine/Memory.h"
#include "engine/Registers.h"
#include "machine/ArchSimulator.h"
#include "machine/Breakpoints.h"

namespace dravik::cli {

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c >= 0x80) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
                out += escape;
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

std::string JsonNumber(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return "null";
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), *value);
    return std::string(text.data(), result.ptr);
}

std::string JsonStrings(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i)
        out += (i ? "," : "") + JsonString(texts[i]);
    return out + "]";
}

std::string JsonWords(const std::vector<TValue>& words) {
    std::string out = "[";
    for (std::size_t i = 0; i < words.size(); ++i)
        out += (i ? ",\"" : "\"") + Hex(words[i]) + '"';
    return out + "]";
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

std::string JsonRegisterMembers(const TRegisterState& state) {
    std::string out = "\"registers\":{";
    for (std::size_t i = 0; i < state.Registers.size(); ++i)
        out += (i ? "," : "") + JsonString(state.Registers[i].first) + ":\"" +
               Hex(state.Registers[i].second) + '"';
    return out + "},\"regfile\":" + JsonWords(state.RegFile);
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
