#include "check/CheckReport.h"

#include <nlohmann/json.hpp>

#include "common/Csv.h"

namespace dravik {

namespace {

using TJson = nlohmann::ordered_json;

// Text in XML character data and attribute values; characters XML does not allow become "?".
std::string Xml(const std::string& text) {
    std::string out;
    for (const char c : text) {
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
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                out += '?';
            else
                out += c;
        }
    }
    return out;
}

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

int FailedChecks(const std::vector<TFolderResult>& results) {
    int total = 0;
    for (const TFolderResult& folder : results)
        total += static_cast<int>(folder.Checks.size());
    return total - PassedChecks(results);
}

std::string FailureText(const TCheckFailure& failure) {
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
    TJson folders = TJson::array();
    for (const TFolderResult& folder : results) {
        TJson checks = TJson::array();
        for (const TCheckResult& check : folder.Checks) {
            TJson failures = TJson::array();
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
    return report.dump(-1, ' ', false, TJson::error_handler_t::replace) + "\n";
}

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
        std::vector<std::string> fields{folder.Dir, std::to_string(folder.Passed()),
                                        std::to_string(folder.Checks.size())};
        for (const TCheckResult& check : folder.Checks)
            fields.emplace_back(check.Pass ? "1" : "0");
        AppendCsvLine(out, fields);
    }
    return out;
}

} // namespace dravik
