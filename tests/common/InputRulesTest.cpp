/*
 * Checks the rules that turn typed text, arrow steps and file dialog choices into usable values
 * and names. The case tables for the reading functions compare both the number and the text shown
 * for it, so a clamped value has to appear in both. In the numeric rules, an equal minimum and
 * maximum mean that no range applies. The functions are called directly, without a widget, and no
 * state passes from one test to the next.
 */
#include "common/InputRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dravik {
namespace {

TEST(InputRulesTest, RangeRuleClampsUnlessTheBoundsAreEqual) {
    struct TCase {
        std::int64_t value, min, max, expected;
    };
    // With 0 to 31, 40 drops to 31 and -5 rises to 0. The pair 5, 5 leaves 99 alone, so it is
    // equality that lifts the limit, not the value 0.
    const TCase cases[] = {
        {40, 0, 31, 31}, {-5, 0, 31, 0}, {7, 0, 31, 7}, {-123456, 0, 0, -123456}, {99, 5, 5, 99},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ClampToRange(c.value, c.min, c.max), c.expected) << c.value;
}

TEST(InputRulesTest, DecimalFieldReadsClampedValueOrMinimum) {
    struct TCase {
        const char* text;
        std::int32_t min, max, value;
        const char* shown;
    };
    // Text that is no whole number gives the minimum: "1-2" is not read as 1, and an empty text
    // with 3 to 9 gives 3. Outer spaces and a leading plus are dropped from the shown text. A
    // number beyond 32 bits counts as unreadable even when no range applies, while INT32_MIN
    // itself still fits.
    const TCase cases[] = {
        {"40", 0, 31, 31, "31"},
        {"abc", 0, 31, 0, "0"},
        {"-17", 0, 0, -17, "-17"},
        {" +12 ", 0, 31, 12, "12"},
        {"", 3, 9, 3, "3"},
        {"-", 0, 0, 0, "0"},
        {"1-2", 0, 31, 0, "0"},
        {"99999999999", 0, 0, 0, "0"},
        {"-2147483648", 0, 0, INT32_MIN, "-2147483648"},
    };
    for (const TCase& c : cases) {
        const TFieldReading r = ReadDecimalField(c.text, c.min, c.max);
        EXPECT_EQ(r.Value, c.value) << c.text;
        EXPECT_EQ(r.Text, c.shown) << c.text;
    }
}

TEST(InputRulesTest, DecimalFieldKeys) {
    // The check sees one character without its position, so signs pass here and a misplaced one is
    // left to ReadDecimalField. Backspace and the control codes 3 and 22 must pass too.
    for (char32_t c : std::u32string(U"0123456789+-\b\x03\x16"))
        EXPECT_TRUE(DecimalFieldAccepts(c)) << int(c);
    for (char32_t c : std::u32string(U"\ra .,xZ\u00e9"))
        EXPECT_FALSE(DecimalFieldAccepts(c)) << int(c);
}

TEST(InputRulesTest, PowerFieldNormalisesIntoItsExponents) {
    struct TCase {
        const char* text;
        int minE, maxE;
        std::int32_t value;
    };
    // A value is rounded down to a power of two, then held between 2^minE and 2^maxE: 1000 becomes
    // 512, while 3 becomes 2 and is raised to 2^6 = 64. Without a range the results still stay
    // between 1 and 2^30, the largest power a signed 32-bit value holds.
    const TCase cases[] = {
        {"1000", 6, 15, 512}, {"100000", 6, 15, 32768}, {"3", 6, 15, 64}, {"xyz", 6, 15, 64},
        {"0", 2, 8, 4},       {"-8", 0, 0, 1},          {"40", 4, 8, 32}, {"2147483647", 0, 0, 1 << 30},
        {"64", 6, 15, 64},    {"", 4, 8, 16},
    };
    for (const TCase& c : cases) {
        const TFieldReading r = ReadPowerField(c.text, c.minE, c.maxE);
        EXPECT_EQ(r.Value, c.value) << c.text;
        EXPECT_EQ(r.Text, std::to_string(c.value)) << c.text;
    }
    EXPECT_EQ(PowerExponent(1), 0);
    EXPECT_EQ(PowerExponent(0), 0);
    // The exponent is rounded down, so it changes only at the exact power: 1023 gives 9 and 1024
    // gives 10. Zero has no logarithm and gives 0.
    EXPECT_EQ(PowerExponent(1023), 9);
    EXPECT_EQ(PowerExponent(1024), 10);
}

TEST(InputRulesTest, PowerArrowsDoubleAndHalveWithinRange) {
    EXPECT_EQ(StepPower(32768, 1, 6, 15), 32768);
    EXPECT_EQ(StepPower(64, -1, 6, 15), 64);
    EXPECT_EQ(StepPower(32, 1, 2, 8), 64);
    // The step is added to the exponent: 256 is 2^8, and 8 - 3 = 5 gives 32.
    EXPECT_EQ(StepPower(256, -3, 2, 8), 32);
    EXPECT_EQ(StepPower(1, -1, 0, 0), 1);
    EXPECT_EQ(StepPower(1 << 30, 1, 0, 0), 1 << 30);
}

TEST(InputRulesTest, HexFieldReadsLeadingDigitsClampedAndPadded) {
    struct TCase {
        const char* text;
        std::int32_t min, max;
        int digits;
        std::int32_t value;
        const char* shown;
    };
    // Unlike the decimal field, reading stops at the first character that is no hex digit and
    // keeps what came before, so "1g7" gives 1. The digit count pads but never cuts: 0x12345 with
    // two digits still shows all five.
    const TCase cases[] = {
        {"2a", 0, 0x1FC, 4, 42, "002A"},
        {"FFFF", 0, 0x1FC, 4, 0x1FC, "01FC"},
        {"1g7", 0, 0, 8, 1, "00000001"},
        {"zz", 0, 0x1FC, 4, 0, "0000"},
        {"deadbeef", 0, 0, 8, static_cast<std::int32_t>(0xDEADBEEF), "DEADBEEF"},
        {"12345", 0, 0, 2, 0x12345, "12345"},
    };
    for (const TCase& c : cases) {
        const TFieldReading r = ReadHexField(c.text, c.min, c.max, c.digits);
        EXPECT_EQ(r.Value, c.value) << c.text;
        EXPECT_EQ(r.Text, c.shown) << c.text;
    }
}

TEST(InputRulesTest, HexArrowsStepByIncrementWithinRange) {
    EXPECT_EQ(StepHex(0x1FC, 4, 1, 0, 0x1FC), 0x1FC);
    EXPECT_EQ(StepHex(0x1F8, 4, 1, 0, 0x1FC), 0x1FC);
    // 2 - 4 = -2 lies below the minimum and ends at 0.
    EXPECT_EQ(StepHex(2, 4, -1, 0, 0x1FC), 0);
    EXPECT_EQ(StepHex(-1, 1, 1, 0, 0), 0); // no range: wraps around 32 bits
    EXPECT_EQ(StepHex(INT32_MAX, 1, 1, 0, 0), INT32_MIN);
}

TEST(InputRulesTest, DialogFiltersInQtForm) {
    EXPECT_EQ(DialogFilterEntries("Dravik Configuration Files (*.dcf)|*.dcf|All Files (*.*)|*.*"),
              (std::vector<std::string>{"Dravik Configuration Files (*.dcf)", "All Files (*)"}));
    // A label without its patterns gets them appended in parentheses, with the semicolons turned
    // into spaces.
    EXPECT_EQ(DialogFilterEntries("Code|*.cod;*.txt"), (std::vector<std::string>{"Code (*.cod *.txt)"}));
    EXPECT_TRUE(DialogFilterEntries("").empty());
    EXPECT_TRUE(DialogFilterEntries("lonely").empty());
}

TEST(InputRulesTest, FilterEntryOfAChosenFileName) {
    const std::string filter = "PNG (*.png)|*.png|Twice (*.png)|*.png|SVG (*.svg)|*.svg|All (*.*)|*.*";
    // Indexes count label and pattern pairs from 0. An index outside the list and the pattern *.*
    // both give an empty extension.
    EXPECT_EQ(FilterExtension(filter, 0), "png");
    EXPECT_EQ(FilterExtension(filter, 2), "svg");
    EXPECT_EQ(FilterExtension(filter, 3), "");
    EXPECT_EQ(FilterExtension(filter, 4), "");
    EXPECT_EQ(FilterExtension(filter, -1), "");
    struct TCase {
        const char* Name;
        int Selected, Filter;
    };
    for (const TCase& c : std::vector<TCase>{
             {"/tmp/a.png", 1, 1},   // the selected entry fits
             {"/tmp/a.svg", 1, 2},   // the extension belongs to another entry
             {"/tmp/a.SVG", 0, 2},   // letter case aside
             {"/tmp/a.png", 2, 0},   // the first entry that fits
             {"/tmp/a.txt", 1, 1},   // no entry names it
             {"/tmp/a", 2, 2},       // no extension
             {"/tmp/b.svg/a", 0, 0}, // only the last part counts
             {"/tmp/a.svg", 3, 2},   // "All" names no extension
         })
        EXPECT_EQ(FilterOfFileName(filter, c.Name, c.Selected), c.Filter) << c.Name << " " << c.Selected;
}

TEST(InputRulesTest, DefaultExtensionOnlyWhenTheNameHasNone) {
    EXPECT_EQ(WithDefaultExtension("/tmp/a/conf", "dcf"), "/tmp/a/conf.dcf");
    EXPECT_EQ(WithDefaultExtension("/tmp/a.b/conf.txt", "dcf"), "/tmp/a.b/conf.txt");
    // The dot in the folder name a.b must not count as an extension of conf.
    EXPECT_EQ(WithDefaultExtension("/tmp/a.b/conf", "dcf"), "/tmp/a.b/conf.dcf");
    EXPECT_EQ(WithDefaultExtension("conf", ""), "conf");
}

} // namespace
} // namespace dravik
