/*
 * Formats the results of graded folders as plain text, JSON, JUnit XML or CSV. Each report walks
 * the folders and their checks in the order given and returns one string; nothing is written out
 * or kept between calls. The text and XML reports share FailureText and FailuresText for the
 * wording of failures, and the text, JSON and XML reports take their totals from PassedChecks and
 * FailedChecks, so those numbers agree. Folder and check names may hold arbitrary bytes, which the
 * XML and JSON paths replace where they are not valid UTF-8.
 */
#include "check/CheckReport.h"

#include <nlohmann/json.hpp>

#include "common/Csv.h"

namespace dravik {

namespace {

using TJson = nlohmann::ordered_json;

// The length of the well-formed UTF-8 sequence at text[at], or 0 (a stray, overlong or surrogate
// sequence, as a folder name in another encoding gives).
std::size_t Utf8Length(const std::string& text, std::size_t at) {
    // Bytes are compared as unsigned, since a plain char may be signed and would make those from
    // 0x80 up negative.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 could only start overlong forms and bytes above 0xF4 only code points past
    // U+10FFFF, so they count as invalid, as does a continuation byte in first place.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // Four lead bytes narrow the range of the second one: 0xE0 and 0xF0 to exclude overlong forms,
    // 0xED to exclude surrogates, 0xF4 to stay within U+10FFFF. The length is at least 2 here, so
    // the second byte exists.
    const unsigned second = byte(at + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

// Text in XML character data and attribute values; characters XML does not allow, and bytes that
// are not UTF-8, become "?".
std::string Xml(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (static_cast<unsigned char>(c) >= 0x80) {
            const std::size_t length = Utf8Length(text, at);
            if (length == 0) {
                // Only the one bad byte is replaced and the scan goes on with the next: the bytes
                // 61 E9 62 become "a?b", and the "b" is not lost.
                out += '?';
            } else {
                out.append(text, at, length);
                // The loop adds the last step itself, so a three-byte character moves on by 2
                // here.
                at += length - 1;
            }
            continue;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
            // allows.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                out += '?';
            else
                out += c;
        }
    }
    return out;
}

// Starts with a space so that calls can be chained straight after an element's name, and escapes
// the value but not the name.
std::string Attribute(const std::string& name, const std::string& value) {
    return " " + name + "=\"" + Xml(value) + "\"";
}

} // namespace

int PassedChecks(const std::vector<TFolderResult>& results) {
    int passed = 0;
    for (const TFolderResult& folder : results)
        passed += folder.Passed();
    return passed;
}

// Counts checks, not single failures: a check with three failures adds one.
int FailedChecks(const std::vector<TFolderResult>& results) {
    int total = 0;
    for (const TFolderResult& folder : results)
        total += static_cast<int>(folder.Checks.size());
    return total - PassedChecks(results);
}

std::string FailureText(const TCheckFailure& failure) {
    // A failure with no wanted value has nothing to compare, so the "want" part is dropped.
    if (failure.Want.empty()) return failure.What + ": " + failure.Got;
    return failure.What + ": want " + failure.Want + ", got " + failure.Got;
}

std::string FailuresText(const std::vector<TCheckFailure>& failures, const std::string& separator) {
    std::string text;
    for (const TCheckFailure& failure : failures)
        text += (text.empty() ? "" : separator) + FailureText(failure);
    return text;
}

std::string CheckLine(const std::string& dir, const TCheckResult& check) {
    std::string line = std::string(check.Pass ? "PASS " : "FAIL ") + dir + " " + check.Name + " cycle " +
                       std::to_string(check.Cycle);
    // The colon and the reasons depend on the failure list, not on the pass flag.
    if (!check.Failures.empty()) line += ": " + FailuresText(check.Failures, "; ");
    return line;
}

std::string TextReport(const std::vector<TFolderResult>& results) {
    std::string out;
    int checks = 0;
    for (const TFolderResult& folder : results)
        for (const TCheckResult& check : folder.Checks) {
            out += CheckLine(folder.Dir, check) + "\n";
            ++checks;
        }
    out += "Summary: " + std::to_string(PassedChecks(results)) + " passed, " +
           std::to_string(FailedChecks(results)) + " failed (" + std::to_string(checks) + " checks in " +
           std::to_string(results.size()) + (results.size() == 1 ? " folder)\n" : " folders)\n");
    return out;
}

std::string JsonReport(const std::vector<TFolderResult>& results) {
    // Starting from an explicit array makes an empty run print [] where a default JSON value would
    // print null.
    TJson folders = TJson::array();
    for (const TFolderResult& folder : results) {
        TJson checks = TJson::array();
        for (const TCheckResult& check : folder.Checks) {
            TJson failures = TJson::array();
            // A braced list of pairs that each start with a text becomes a JSON object, and the
            // ordered type keeps the members in the order written here.
            for (const TCheckFailure& failure : check.Failures)
                failures.push_back({{"what", failure.What}, {"want", failure.Want}, {"got", failure.Got}});
            checks.push_back({{"name", check.Name},
                              {"pass", check.Pass},
                              {"cycle", check.Cycle},
                              {"failures", failures},
                              {"messages", check.Messages}});
        }
        folders.push_back({{"dir", folder.Dir}, {"checks", checks}});
    }
    const TJson report = {
        {"results", folders}, {"passed", PassedChecks(results)}, {"failed", FailedChecks(results)}};
    // An indent of -1 puts the report on one line. The replace handler matters for names that are
    // not UTF-8, on which the default would throw and lose the whole report.
    return report.dump(-1, ' ', false, TJson::error_handler_t::replace) + "\n";
}

// The totals stand in the opening tag, so the tests are counted before the folders are written. A
// failed check gets a single failure element however many failures it has, joined by "; " in the
// attribute and by line breaks in the body.
std::string JUnitReport(const std::vector<TFolderResult>& results, const std::string& suiteName) {
    int tests = 0;
    for (const TFolderResult& folder : results)
        tests += static_cast<int>(folder.Checks.size());
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" +
                      Attribute("name", suiteName) + Attribute("tests", std::to_string(tests)) +
                      Attribute("failures", std::to_string(FailedChecks(results))) +
                      Attribute("errors", "0") + ">\n";
    for (const TFolderResult& folder : results) {
        out += "  <testsuite" + Attribute("name", folder.Dir) +
               Attribute("tests", std::to_string(folder.Checks.size())) +
               Attribute("failures",
                         std::to_string(folder.Checks.size() - static_cast<std::size_t>(folder.Passed()))) +
               Attribute("errors", "0") + ">\n";
        for (const TCheckResult& check : folder.Checks) {
            out += "    <testcase" + Attribute("classname", folder.Dir) + Attribute("name", check.Name);
            if (check.Pass) {
                out += "/>\n";
                continue;
            }
            out += ">\n      <failure" + Attribute("message", FailuresText(check.Failures, "; ")) +
                   Attribute("type", "check") + ">" + Xml(FailuresText(check.Failures, "\n")) +
                   "</failure>\n" + "    </testcase>\n";
        }
        out += "  </testsuite>\n";
    }
    return out + "</testsuites>\n";
}

std::string CsvReport(const std::vector<TFolderResult>& results) {
    std::string out;
    for (const TFolderResult& folder : results) {
        // Rows are as long as their folder has checks: three checks of which the first two pass
        // give the folder, 2, 3, 1, 1, 0.
        std::vector<std::string> fields{folder.Dir, std::to_string(folder.Passed()),
                                        std::to_string(folder.Checks.size())};
        for (const TCheckResult& check : folder.Checks)
            fields.emplace_back(check.Pass ? "1" : "0");
        AppendCsvLine(out, fields);
    }
    return out;
}

} // namespace dravik
