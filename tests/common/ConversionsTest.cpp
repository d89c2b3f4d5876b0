/*
 * Pins down the conversions between 32-bit values and text, from padded output to lenient and
 * strict parsing. The tests mostly run a table of inputs through one function and stream the
 * inputs into the failure message, so a failing row can be picked out. The lenient parser and the
 * strict one disagree on purpose about leading blanks and trailing characters, so a row moved
 * between their tables may need another result.
 */
#include "common/Conversions.h"
#include "common/Errors.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace dravik {
namespace {

// Width is a minimum, not a cut: 12345 at width 3 keeps its five digits. Hex fills with zeros and
// decimals with spaces, yet -1 in hex stays at eight digits even at width 12.
TEST(ConversionsTest, ValueToText) {
    struct Case {
        std::int32_t value;
        int width, base;
        std::string text;
    };
    const std::vector<Case> cases = {
        {255, 4, BaseHex, "00FF"},
        {255, 0, BaseHex, "FF"},
        {0, 0, BaseHex, "0"},
        {-1, 2, BaseHex, "FFFFFFFF"},
        {-1, 12, BaseHex, "FFFFFFFF"},
        {0x7FFFFFFF, 2, BaseHex, "7FFFFFFF"},
        {0xAB, 10, BaseHex, "00000000AB"},
        {-1, 12, BaseUDec, "  4294967295"},
        {-2147483647 - 1, 0, BaseUDec, "2147483648"},
        {7, 0, BaseUDec, "7"},
        {12345, 3, BaseUDec, "12345"},
        {-1, 12, BaseSDec, "          -1"},
        {-2147483647 - 1, 0, BaseSDec, "-2147483648"},
        {2147483647, 11, BaseSDec, " 2147483647"},
        {42, -3, BaseSDec, "42"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueToText(c.value, c.width, c.base), c.text)
            << c.value << " " << c.width << " " << c.base;
}

// Sizes 0, 1 and 2 keep the low 8, 16 and 32 bits: 300 at size 0 is 300 - 256 = 44, or 0x2C. Hex
// stops at the first character that is no digit, so "1G" gives 1.
TEST(ConversionsTest, TextToValue) {
    struct Case {
        std::string text;
        int base, size;
        std::uint32_t value;
    };
    const std::vector<Case> cases = {
        {"4294967295", BaseUDec, 2, 0xFFFFFFFFu},
        {"4294967296", BaseUDec, 2, 0u},              // the tenth digit wraps
        {"12345678901234", BaseUDec, 2, 1234567890u}, // characters after the tenth are ignored
        {"123456789", BaseUDec, 2, 123456789u},
        {"-1", BaseUDec, 2, 0xFFFFFFFFu},
        {"1F", BaseHex, 2, 31u},
        {"1G", BaseHex, 2, 1u},
        {"G", BaseHex, 2, 0u},
        {"", BaseHex, 2, 0u},
        {"ffffffff", BaseHex, 2, 0xFFFFFFFFu},
        {"123456789", BaseHex, 2, 0x23456789u},
        {"1FF", BaseHex, 0, 0xFFu},
        {"300", BaseSDec, 0, 0x2Cu},
        {"-1", BaseSDec, 1, 0xFFFFu},
        {"-1", BaseSDec, 2, 0xFFFFFFFFu},
        {"-2147483648", BaseSDec, 2, 0x80000000u},
        {"+2147483647", BaseSDec, 2, 0x7FFFFFFFu},
        {"  12", BaseSDec, 2, 12u},
        {"70000", BaseUDec, 1, 70000u & 0xFFFFu},
    };
    // The cast compares bit patterns, so -1 at size 1 has to come back as 0xFFFF; a sign-extended
    // result would fail.
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(TextToValue(c.text, c.base, c.size)), c.value)
            << c.text << " " << c.base << " " << c.size;
}

TEST(ConversionsTest, TextToValueRejectsTextsThatAreNotDecimalIntegers) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"12a", BaseSDec},         {"", BaseSDec},
        {"-", BaseSDec},           {"2147483648", BaseSDec},
        {"-2147483649", BaseSDec}, {"1 ", BaseSDec},
        {"0x10", BaseUDec},        {"12345678a9", BaseUDec},
        {"123456789a", BaseUDec},  {"99999999999999999999", BaseSDec},
    };
    for (const auto& [text, base] : cases) {
        try {
            TextToValue(text, base, 2);
            // ADD_FAILURE lets the remaining rows run, where FAIL would leave the test.
            ADD_FAILURE() << "accepted " << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
        }
    }
}

TEST(ConversionsTest, HexDigitValue) {
    const std::string digits = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(HexDigitValue(digits[static_cast<std::size_t>(i)]), i);
        EXPECT_EQ(HexDigitValue(static_cast<char>(std::tolower(digits[static_cast<std::size_t>(i)]))), i);
    }
    // The explicit length keeps the embedded NUL in the string. Several of the characters border
    // the digit ranges, such as "/" before "0".
    for (char c : std::string("gG/:@`x \0\xFF", 10))
        EXPECT_EQ(HexDigitValue(c), -1) << int(c);
}

TEST(ConversionsTest, HexText) {
    EXPECT_EQ(HexText(0xABCu), "00000ABC");
    EXPECT_EQ(HexText(0xABCu, 0), "ABC");
    EXPECT_EQ(HexText(0xABCu, 2), "ABC");
    EXPECT_EQ(HexText(0u, 0), "0");
    EXPECT_EQ(HexText(0xDEADBEEFu, 4), "DEADBEEF");
}

} // namespace
} // namespace dravik

namespace dravik {
namespace {

// An empty optional marks a refusal, so "0" stays distinct from a failure. Both notations reach
// 4294967295, which needs the 64-bit result.
TEST(StrictNumber, TakesOnlyAWholeNumberOfTheFiles) {
    const struct {
        const char* Text;
        std::optional<std::int64_t> Value;
    } cases[] = {
        {"0", 0},
        {"362", 362},
        {"+5", 5},
        {"-1", -1},
        {"0x16A", 0x16A},
        {"0xFFFFFFFF", 0xFFFFFFFFll},
        {"0x", {}},
        {"0x1FFFFFFFF", {}},
        {"0X16A", {}},
        {"12abc", {}},
        {"", {}},
        {" 1", {}},
        {"1.5", {}},
        {"-", {}},
        {"-0x1", {}},
        {"4294967295", 4294967295ll},
        {"1234567890123", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrictNumber(c.Text), c.Value) << c.Text;
}

} // namespace
} // namespace dravik
