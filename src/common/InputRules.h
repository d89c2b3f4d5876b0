#pragma once
// The rules of the numeric input fields (the decimal field, the power-of-two spin field and the
// hexadecimal spin field) and of the file dialog requests, free of any window so they can be tested on
// their own. The fields keep their value as text; these functions read that text and give the value and
// the text the field shows afterwards.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dravik {

// The range rule of the decimal and hexadecimal fields: equal bounds mean no range, otherwise the value
// is clamped into minValue to maxValue.
std::int64_t ClampToRange(std::int64_t value, std::int64_t minValue, std::int64_t maxValue);

// A decimal integer: blanks around it allowed, an optional sign, at least one digit, within 32 bits.
std::optional<std::int32_t> ParseDecimal(const std::string& text);

// The decimal field accepts digits, "+", "-" and control characters other than carriage return; any
// other typed character is refused (with a beep).
bool DecimalFieldAccepts(char32_t c);

// What a field shows and yields after reading its text.
struct TFieldReading {
    std::int32_t Value = 0;
    std::string Text;
};

// The decimal field: the text as a decimal integer clamped by the range rule; not an integer gives
// minValue.
TFieldReading ReadDecimalField(const std::string& text, std::int32_t minValue, std::int32_t maxValue);

// Powers of two. The largest exponent kept is 30, so 2^e always fits a signed 32-bit value.
inline constexpr int MaxPowerExponent = 30;
// How often v can be halved before it reaches 1: floor(log2 v), and 0 for v <= 1.
int PowerExponent(std::int64_t v);
// e clamped into minExponent to maxExponent when they differ (and to 0 to 30 in any case).
int ClampExponent(int e, int minExponent, int maxExponent);
// 2^e of the clamped exponent of v.
std::int32_t NormalisePower(std::int64_t v, int minExponent, int maxExponent);
std::int32_t PowerOf(int e); // 2^e, e clamped to 0 to 30
// The power-of-two field: its integer normalised; not an integer gives 2^minExponent.
TFieldReading ReadPowerField(const std::string& text, int minExponent, int maxExponent);
// The arrow buttons: steps > 0 doubles the value steps times, steps < 0 halves it; the result is
// normalised.
std::int32_t StepPower(std::int32_t value, int steps, int minExponent, int maxExponent);

// The hexadecimal field: leading hexadecimal digits (no prefix; none gives 0), clamped by the range
// rule, shown in upper case with at least digits digits.
std::string HexFieldText(std::int32_t value, int digits);
TFieldReading ReadHexField(const std::string& text, std::int32_t minValue, std::int32_t maxValue, int digits);
// The arrow buttons add or subtract increment steps times; the result obeys the range rule, and wraps
// around 32 bits when there is no range.
std::int32_t StepHex(std::int32_t value, std::int32_t increment, int steps, std::int32_t minValue,
                     std::int32_t maxValue);

// A dialog filter in the "Name (*.ext)|*.ext|All Files (*.*)|*.*" form as a list of "Name (patterns)"
// entries, patterns separated by blanks; "*.*" becomes "*" (every file, with or without a dot).
std::vector<std::string> DialogFilterEntries(const std::string& filter);
// The extension of the filter's entry at the index as its first pattern names it ("*.png" gives "png");
// empty for "*", a pattern that is not "*.ext" or an index outside the filter.
std::string FilterExtension(const std::string& filter, int index);
// The filter entry a chosen file name stands for: the selected entry while the name's extension fits its
// patterns, has no extension or fits no entry; else the first entry whose "*.ext" patterns name that
// extension (letter case aside). So "slide.svg" typed with a PNG entry selected is an SVG file.
int FilterOfFileName(const std::string& filter, const std::string& fileName, int selected);
// The file name with "." + extension added when its last part has no extension.
std::string WithDefaultExtension(const std::string& fileName, const std::string& extension);

} // namespace dravik
