// The four reports of graded checks, byte for byte, with names that need escaping in each format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/CheckFile.h"
#include "check/CheckReport.h"

namespace dravik {
namespace {

// Two folders: one passes its first check and fails the second; the other cannot be read.
std::vector<TFolderResult> Results() {
    // The fields are what was checked, what was wanted and what was got, in that order.
    const TCheckFailure r3{"R3", "0000016A", "00000000"};
    // Wanted and got messages are already JSON lists in text form, so the JSON report has to
    // escape their quotes once more.
    const TCheckFailure messages{"messages", "[]", R"(["Address 0x00000400 out of range"])"};
    // A check holds its name, whether it passed, the cycle it stopped at, its failures and the
    // machine's messages. Both folders carry the same two checks, and in the unreadable one each
    // has the same "error" failure at cycle 0.
    return {
        {"a&b",
         {{"x<1>", true, 62, {}, {}},
          {"say \"hi\", again", false, 7, {r3, messages}, {"Address 0x00000400 out of range"}}}},
        {"gone",
         {{"x<1>", false, 0, {{"error", "", "Cannot read folder gone: No such file or directory"}}, {}},
          {"say \"hi\", again",
           false,
           0,
           {{"error", "", "Cannot read folder gone: No such file or directory"}},
           {}}}},
    };
}

// Names go out as they are here, and the failures of a check are joined with "; " on its line. The
// summary counts checks over both folders: 1 + 0 passed and 1 + 2 failed.
TEST(CheckReport, Text) {
    EXPECT_EQ(
        TextReport(Results()),
        "PASS a&b x<1> cycle 62\n"
        "FAIL a&b say \"hi\", again cycle 7: R3: want 0000016A, got 00000000; messages: want [], got "
        "[\"Address 0x00000400 out of range\"]\n"
        "FAIL gone x<1> cycle 0: error: Cannot read folder gone: No such file or directory\n"
        "FAIL gone say \"hi\", again cycle 0: error: Cannot read folder gone: No such file or directory\n"
        "Summary: 1 passed, 3 failed (4 checks in 2 folders)\n");
}

// Only the first folder is passed in, so the totals are 1 and 1. The report is a single line; its
// final newline stands in an ordinary literal because a raw one would keep the backslash.
TEST(CheckReport, Json) {
    EXPECT_EQ(
        JsonReport({Results()[0]}),
        R"({"results":[{"dir":"a&b","checks":[{"name":"x<1>","pass":true,"cycle":62,"failures":[],"messages":[]},)"
        R"({"name":"say \"hi\", again","pass":false,"cycle":7,"failures":[{"what":"R3","want":"0000016A","got":"00000000"},)"
        R"({"what":"messages","want":"[]","got":"[\"Address 0x00000400 out of range\"]"}],)"
        R"("messages":["Address 0x00000400 out of range"]}]}],"passed":1,"failed":1})"
        "\n");
}

// A check's failures appear twice: joined with "; " in the message attribute and one to a line in
// the element's text. An unreadable folder counts under failures, so errors stays 0.
TEST(CheckReport, JUnit) {
    EXPECT_EQ(
        JUnitReport(Results(), "sum & co.json"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<testsuites name=\"sum &amp; co.json\" tests=\"4\" failures=\"3\" errors=\"0\">\n"
        "  <testsuite name=\"a&amp;b\" tests=\"2\" failures=\"1\" errors=\"0\">\n"
        "    <testcase classname=\"a&amp;b\" name=\"x&lt;1&gt;\"/>\n"
        "    <testcase classname=\"a&amp;b\" name=\"say &quot;hi&quot;, again\">\n"
        "      <failure message=\"R3: want 0000016A, got 00000000; messages: want [], got [&quot;Address "
        "0x00000400 out of range&quot;]\" type=\"check\">R3: want 0000016A, got 00000000\n"
        "messages: want [], got [&quot;Address 0x00000400 out of range&quot;]</failure>\n"
        "    </testcase>\n"
        "  </testsuite>\n"
        "  <testsuite name=\"gone\" tests=\"2\" failures=\"2\" errors=\"0\">\n"
        "    <testcase classname=\"gone\" name=\"x&lt;1&gt;\">\n"
        "      <failure message=\"error: Cannot read folder gone: No such file or directory\" "
        "type=\"check\">error: Cannot read folder gone: No such file or directory</failure>\n"
        "    </testcase>\n"
        "    <testcase classname=\"gone\" name=\"say &quot;hi&quot;, again\">\n"
        "      <failure message=\"error: Cannot read folder gone: No such file or directory\" "
        "type=\"check\">error: Cannot read folder gone: No such file or directory</failure>\n"
        "    </testcase>\n"
        "  </testsuite>\n"
        "</testsuites>\n");
}

// A folder named in another encoding than UTF-8 still gives well-formed XML; UTF-8 names stay.
TEST(CheckReport, JUnitKeepsOnlyWellFormedUtf8) {
    // The lone E9 is no UTF-8 and becomes one "?". The sequences of two, three and four bytes
    // after it are valid and stay. The tail holds an overlong form (C0 AF), a surrogate (ED A0 80)
    // and a cut-off sequence (E2 82); each byte is replaced by itself, so 2 + 3 + 2 bytes give
    // seven "?".
    const std::vector<TFolderResult> results{
        {"caf\xE9 \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 \xC0\xAF\xED\xA0\x80\xE2\x82",
         {{"ok", true, 3, {}, {}}}}};
    EXPECT_EQ(JUnitReport(results, "c.json"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<testsuites name=\"c.json\" tests=\"1\" failures=\"0\" errors=\"0\">\n"
              "  <testsuite name=\"caf? \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 ???????\" tests=\"1\" "
              "failures=\"0\" errors=\"0\">\n"
              "    <testcase classname=\"caf? \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 ???????\" name=\"ok\"/>\n"
              "  </testsuite>\n"
              "</testsuites>\n");
}

// A row is the folder, the number of checks passed, the number of checks, then 1 or 0 for each
// check in order, so "a&b" gives 1,2,1,0. Check names are left out, and rows end in CR LF.
TEST(CheckReport, Csv) {
    EXPECT_EQ(CsvReport(Results()), "a&b,1,2,1,0\r\n"
                                    "gone,0,2,0,0\r\n");
}

} // namespace
} // namespace dravik
