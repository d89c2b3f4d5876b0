#pragma once
// Number texts in the three display bases: 0 unsigned hexadecimal, 1 unsigned decimal, 2 signed decimal.
#include <cstdint>
#include <optional>
#include <string>

namespace dravik {

enum TBase : int { BaseHex = 0, BaseUDec = 1, BaseSDec = 2 };

std::string ValueToText(std::int32_t value, int width, int base);
// Size codes: 0 byte, 1 half-word, 2 word. Raises EConvertError naming the text for a bad decimal.
std::int32_t TextToValue(const std::string& text, int base, int size);
int HexDigitValue(char c);
// Upper-case hexadecimal with at least digits digits (the text of register boxes and ValueText).
std::string HexText(std::uint32_t value, int digits = 8);
// A whole text in the number format of the files, strictly: decimal digits with an optional sign, or
// "0x" and up to eight hexadecimal digits. Anything else gives nothing (the command line's numbers and
// the values of check files).
std::optional<std::int64_t> StrictNumber(const std::string& text);

} // namespace dravik
