/*
 * Turns the text of number fields into values within a range, steps such values up and down, and
 * works out file name extensions from dialog filters. The field readers parse the text, clamp the
 * result and return the value with the text that shows it. Equal bounds mean "no limit" and
 * swapped bounds are put in order, for plain values and power exponents alike. The dialog
 * functions share one parser of "name|patterns|name|patterns" strings and number its entries from
 * 0. No state is kept between calls.
 */
#include "common/InputRules.h"

#include "common/Conversions.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace dravik {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string Trimmed(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

std::int64_t ClampToRange(std::int64_t value, std::int64_t minValue, std::int64_t maxValue) {
    // Equal bounds switch the limit off rather than forcing the value to that one number.
    if (minValue == maxValue) return value;
    return std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

// Takes one optional sign and decimal digits with blanks around them. Empty text, a lone sign, any
// other character or a value outside 32 bits gives nullopt.
std::optional<std::int32_t> ParseDecimal(const std::string& text) {
    const std::string t = Trimmed(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (i == t.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
        value = value * 10 + (t[i] - '0');
        // Checked at each digit so that a long run of digits cannot overflow the 64-bit sum. The
        // limit is one above the 32-bit maximum because "-2147483648" passes through 2147483648
        // before it is negated; without the sign that number is refused below.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool DecimalFieldAccepts(char32_t c) {
    if (c == U'\r') return false;
    // Control characters other than carriage return pass, so editing keys that arrive as
    // characters still work. A space is refused, although ParseDecimal would trim it.
    if (c < 0x20 || c == 0x7F) return true;
    return (c >= U'0' && c <= U'9') || c == U'+' || c == U'-';
}

// Unreadable text gives minValue, and text too large for 32 bits counts as unreadable. With bounds
// 1 and 50, "70" gives 50 and "7x" gives 1.
TFieldReading ReadDecimalField(const std::string& text, std::int32_t minValue, std::int32_t maxValue) {
    const auto parsed = ParseDecimal(text);
    const std::int32_t value =
        parsed ? static_cast<std::int32_t>(ClampToRange(*parsed, minValue, maxValue)) : minValue;
    return {value, std::to_string(value)};
}

// Counts halvings, so the result is the base-2 logarithm rounded down: 100 takes 6 halvings to
// reach 1. Zero and negative values give 0.
int PowerExponent(std::int64_t v) {
    int e = 0;
    while (v > 1) {
        v /= 2;
        ++e;
    }
    return e;
}

int ClampExponent(int e, int minExponent, int maxExponent) {
    if (minExponent != maxExponent)
        e = std::clamp(e, std::min(minExponent, maxExponent), std::max(minExponent, maxExponent));
    // Applies even when equal bounds switch the caller's limit off, so the exponent stays usable
    // as a shift count in PowerOf.
    return std::clamp(e, 0, MaxPowerExponent);
}

std::int32_t PowerOf(int e) {
    return std::int32_t{1} << std::clamp(e, 0, MaxPowerExponent);
}

// Rounds down to a power of two, then limits the exponent: 100 has exponent 6 and gives 64, but
// with exponents 0 to 5 it gives 32.
std::int32_t NormalisePower(std::int64_t v, int minExponent, int maxExponent) {
    return PowerOf(ClampExponent(PowerExponent(v), minExponent, maxExponent));
}

TFieldReading ReadPowerField(const std::string& text, int minExponent, int maxExponent) {
    const auto parsed = ParseDecimal(text);
    const std::int32_t value = parsed ? NormalisePower(*parsed, minExponent, maxExponent)
                                      : PowerOf(ClampExponent(minExponent, minExponent, maxExponent));
    return {value, std::to_string(value)};
}

// Each step rounds down to a power again, so one step up from 100 goes through 200 to 128, and one
// step down through 50 to 32. With no steps the value is still normalised.
std::int32_t StepPower(std::int32_t value, int steps, int minExponent, int maxExponent) {
    // Held in 64 bits so that doubling the largest 32-bit power does not overflow before it is
    // clamped.
    std::int64_t v = value;
    for (; steps > 0; --steps)
        v = NormalisePower(v * 2, minExponent, maxExponent);
    for (; steps < 0; ++steps)
        v = NormalisePower(v / 2, minExponent, maxExponent);
    return NormalisePower(v, minExponent, maxExponent);
}

std::string HexFieldText(std::int32_t value, int digits) {
    // The unsigned cast hands over the bit pattern of a negative value, so -1 becomes 0xFFFFFFFF;
    // eight digits are enough for 32 bits.
    return HexText(static_cast<std::uint32_t>(value), std::clamp(digits, 1, 8));
}

TFieldReading ReadHexField(const std::string& text, std::int32_t minValue, std::int32_t maxValue,
                           int digits) {
    const std::int32_t raw = TextToValue(text, BaseHex, 2);
    const auto value = static_cast<std::int32_t>(ClampToRange(raw, minValue, maxValue));
    return {value, HexFieldText(value, digits)};
}

std::int32_t StepHex(std::int32_t value, std::int32_t increment, int steps, std::int32_t minValue,
                     std::int32_t maxValue) {
    // Computed in 64 bits so that the range check sees the true sum, not a wrapped one.
    const std::int64_t next = std::int64_t{value} + std::int64_t{increment} * steps;
    // Without a limit the value wraps at 32 bits: 0x7FFFFFFF plus 1 becomes the lowest negative
    // value.
    if (minValue == maxValue) return static_cast<std::int32_t>(static_cast<std::uint32_t>(next));
    return static_cast<std::int32_t>(ClampToRange(next, minValue, maxValue));
}

namespace {

// One entry of a dialog filter: its name without the patterns in parentheses, and its patterns ("*.*"
// read as "*").
struct TFilterEntry {
    std::string Name;
    std::vector<std::string> Patterns;
};

std::vector<TFilterEntry> FilterEntries(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The "<=" lets a filter ending in "|" yield a last empty part, so its name still has a
    // pattern list.
    while (start <= filter.size()) {
        const std::size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<TFilterEntry> entries;
    // Parts are taken in pairs; a last name without a pattern part is dropped, and an empty filter
    // gives no entries.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        TFilterEntry entry;
        entry.Name = Trimmed(parts[i]);
        // The name usually repeats its patterns in parentheses; Qt reads the patterns from there.
        const std::size_t open = entry.Name.rfind('(');
        if (open != std::string::npos && entry.Name.back() == ')')
            entry.Name = Trimmed(entry.Name.substr(0, open));
        std::size_t p = 0;
        const std::string& list = parts[i + 1];
        while (p <= list.size()) {
            const std::size_t semi = list.find(';', p);
            std::string pattern =
                Trimmed(list.substr(p, semi == std::string::npos ? std::string::npos : semi - p));
            if (pattern == "*.*") pattern = "*";
            if (!pattern.empty()) entry.Patterns.push_back(pattern);
            if (semi == std::string::npos) break;
            p = semi + 1;
        }
        // Keeps Patterns non-empty, which FilterExtension relies on when it takes the first one.
        if (entry.Patterns.empty()) entry.Patterns.emplace_back("*");
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The extension a "*.ext" pattern names, in upper case; empty for any other pattern.
std::string PatternExtension(const std::string& pattern) {
    if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return {};
    std::string extension = pattern.substr(2);
    if (extension.find_first_of("*?[") != std::string::npos) return {};
    return UpperCase(extension);
}

// The extension of the last part of a file name, in upper case; empty when it has none.
std::string NameExtension(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of("/\\");
    // The folder part is cut off first, so the dot in "a.b/c" does not count as an extension.
    const std::string last = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = last.rfind('.');
    return dot == std::string::npos ? std::string() : UpperCase(last.substr(dot + 1));
}

// Expects a non-empty, upper-case extension: PatternExtension gives an empty string for "*", which
// would equal an empty one.
bool EntryNamesExtension(const TFilterEntry& entry, const std::string& extension) {
    return std::any_of(
        entry.Patterns.begin(), entry.Patterns.end(),
        [&extension](const std::string& pattern) { return PatternExtension(pattern) == extension; });
}

} // namespace

// Builds "Name (patterns)" with blanks between the patterns: "Code|*.cod;*.txt" becomes "Code
// (*.cod *.txt)". A nameless entry shows its patterns as the name.
std::vector<std::string> DialogFilterEntries(const std::string& filter) {
    std::vector<std::string> entries;
    for (const TFilterEntry& entry : FilterEntries(filter)) {
        std::string patterns;
        for (const std::string& pattern : entry.Patterns)
            patterns += (patterns.empty() ? "" : " ") + pattern;
        entries.push_back((entry.Name.empty() ? patterns : entry.Name) + " (" + patterns + ")");
    }
    return entries;
}

std::string FilterExtension(const std::string& filter, int index) {
    const std::vector<TFilterEntry> entries = FilterEntries(filter);
    if (index < 0 || index >= static_cast<int>(entries.size())) return {};
    const std::string& pattern = entries[static_cast<std::size_t>(index)].Patterns.front();
    // PatternExtension only decides whether there is an extension; the result is cut from the
    // pattern itself to keep its letter case.
    return PatternExtension(pattern).empty() ? std::string() : pattern.substr(2);
}

int FilterOfFileName(const std::string& filter, const std::string& fileName, int selected) {
    const std::vector<TFilterEntry> entries = FilterEntries(filter);
    const std::string extension = NameExtension(fileName);
    if (extension.empty()) return selected;
    // The selected entry is tried first, so the choice does not jump when an earlier entry lists
    // the same extension.
    if (selected >= 0 && selected < static_cast<int>(entries.size()) &&
        EntryNamesExtension(entries[static_cast<std::size_t>(selected)], extension))
        return selected;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (EntryNamesExtension(entries[i], extension)) return static_cast<int>(i);
    return selected;
}

std::string WithDefaultExtension(const std::string& fileName, const std::string& extension) {
    if (fileName.empty() || extension.empty()) return fileName;
    const std::size_t slash = fileName.find_last_of("/\\");
    const std::string last = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    // Any dot in the last part leaves the name unchanged, as does a name ending in a separator.
    // With "cod", "data.d/run" becomes "data.d/run.cod".
    if (last.empty() || last.find('.') != std::string::npos) return fileName;
    return fileName + "." + extension;
}

} // namespace dravik
