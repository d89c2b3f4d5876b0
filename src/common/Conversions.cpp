/*
 * Converts between 32-bit words and their text in the display bases, and reads number texts in the
 * strict file format. Formatting and reading work on the unsigned bit pattern, so negation and
 * overflow wrap modulo 2^32 instead of being undefined. TextToValue raises EConvertError for a bad
 * decimal, while StrictNumber returns nullopt and leaves range checks to its caller. No function
 * keeps state between calls.
 */
#include "common/Conversions.h"

#include "common/Errors.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <utility>

namespace dravik {

namespace {

std::string PadLeft(std::string text, int width, char fill) {
    // A negative width must be ruled out first, because the cast would make it huge. Longer text
    // is never cut.
    if (width > 0 && text.size() < static_cast<std::size_t>(width))
        text.insert(0, static_cast<std::size_t>(width) - text.size(), fill);
    return text;
}

std::string UnsignedDecimal(std::uint32_t value) {
    // Ten digits are enough for 4294967295; they come out lowest first, so the second loop
    // reverses them.
    char digits[10];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10u);
        value /= 10u;
    } while (value != 0);
    std::string text;
    while (n > 0)
        text += digits[--n];
    return text;
}

[[noreturn]] void Invalid(const std::string& text) {
    throw EConvertError("'" + text + "' is not a valid integer value");
}

// A decimal integer with an optional sign and leading spaces, within the signed 32-bit range.
std::int32_t StrictDecimal(const std::string& text, std::size_t length) {
    std::size_t i = 0;
    while (i < length && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i == length) Invalid(text);
    std::uint64_t magnitude = 0;
    // The negative side reaches one further, to -2147483648. Testing after each digit stops a long
    // text before the 64-bit magnitude can overflow.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    for (; i < length; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') Invalid(text);
        magnitude = magnitude * 10u + static_cast<std::uint64_t>(c - '0');
        if (magnitude > limit) Invalid(text);
    }
    std::uint32_t value = static_cast<std::uint32_t>(magnitude);
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

} // namespace

std::string HexText(std::uint32_t value, int digits) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), Hex[value & 0xFu]);
        value >>= 4;
    } while (value != 0);
    return PadLeft(std::move(text), digits, '0');
}

std::string ValueToText(std::int32_t value, int width, int base) {
    const auto bits = static_cast<std::uint32_t>(value);
    switch (base) {
    case BaseHex:
        // A negative value always shows the eight digits of its two's-complement form.
        return value < 0 ? HexText(bits, 0) : HexText(bits, width);
    case BaseUDec:
        return PadLeft(UnsignedDecimal(bits), width, ' ');
    default: {
        // Negating the unsigned bits gives the right magnitude even for -2147483648, which has no
        // positive signed counterpart.
        std::string text = value < 0 ? "-" + UnsignedDecimal(0u - bits) : UnsignedDecimal(bits);
        return PadLeft(std::move(text), width, ' ');
    }
    }
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::int32_t TextToValue(const std::string& text, int base, int size) {
    std::uint32_t value = 0;
    if (base == BaseUDec && size == 2 && text.size() > 9) {
        // Nine digits always fit a signed word; the tenth is added with wrap-around, which admits the
        // unsigned words above 2147483647.
        const char last = text[9];
        if (last < '0' || last > '9') Invalid(text);
        const auto head = static_cast<std::uint32_t>(StrictDecimal(text, 9));
        // For "4294967295" the head is 429496729, and times ten plus 5 gives 0xFFFFFFFF, returned
        // as -1.
        value = head * 10u + static_cast<std::uint32_t>(last - '0');
    } else if (base == BaseHex) {
        for (char c : text) {
            const int digit = HexDigitValue(c);
            // The first other character ends the number without an error: "12G" gives 18, an empty
            // text 0. Beyond eight digits only the last eight count.
            if (digit < 0) break;
            value = value * 16u + static_cast<std::uint32_t>(digit);
        }
    } else {
        value = static_cast<std::uint32_t>(StrictDecimal(text, text.size()));
    }
    // The smaller sizes are cut without sign extension, so "-1" as a byte gives 255.
    if (size == 0)
        value &= 0xFFu;
    else if (size == 1)
        value &= 0xFFFFu;
    return static_cast<std::int32_t>(value);
}

std::optional<std::int64_t> StrictNumber(const std::string& text) {
    auto allOf = [&](std::size_t from, auto test) {
        return from < text.size() && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                                                 [&](char c) { return test(static_cast<unsigned char>(c)); });
    };
    if (text.rfind("0x", 0) == 0) {
        // A bare "0x" fails because allOf needs at least one character; ten characters leave eight
        // digits, which stoll cannot overflow.
        if (!allOf(2, [](unsigned char c) { return std::isxdigit(c) != 0; }) || text.size() > 10)
            return std::nullopt;
        return std::stoll(text.substr(2), nullptr, 16);
    }
    const std::size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (!allOf(sign, [](unsigned char c) { return std::isdigit(c) != 0; }) || text.size() > 12)
        return std::nullopt;
    return std::stoll(text);
}

} // namespace dravik
