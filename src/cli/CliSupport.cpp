#include "cli/CliSupport.h"

#include "common/FileIO.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <limits>

namespace dravik::cli {

TCommandLine::TCommandLine(const TArguments& arguments, const std::vector<std::string>& allowedOptions) {
    bool onlyOperands = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (onlyOperands || argument.rfind("--", 0) != 0) {
            operands_.push_back(argument);
        } else if (argument == "--") {
            onlyOperands = true;
        } else if (std::find(allowedOptions.begin(), allowedOptions.end(), argument) ==
                   allowedOptions.end()) {
            throw EUsageError("unknown option " + argument);
        } else if (i + 1 == arguments.size()) {
            throw EUsageError("option " + argument + " needs a value");
        } else {
            options_.emplace_back(argument, arguments[++i]);
        }
    }
}

std::optional<std::string> TCommandLine::Value(const std::string& option) const {
    std::optional<std::string> value;
    for (const auto& [name, text] : options_)
        if (name == option) value = text;
    return value;
}

std::vector<std::string> TCommandLine::Values(const std::string& option) const {
    std::vector<std::string> values;
    for (const auto& [name, text] : options_)
        if (name == option) values.push_back(text);
    return values;
}

namespace {

// The text from the position on is not empty and every character passes the test.
template <typename TTest> bool AllOf(const std::string& text, std::size_t from, TTest test) {
    return from < text.size() &&
           std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), test);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<std::int64_t> StrictNumber(const std::string& text) {
    if (text.rfind("0x", 0) == 0) {
        if (!AllOf(text, 2, IsHexDigit) || text.size() > 10) return std::nullopt;
        return std::stoll(text.substr(2), nullptr, 16);
    }
    const std::size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (!AllOf(text, digits, IsDigit) || text.size() > 12) return std::nullopt;
    return std::stoll(text);
}

std::int64_t NumberInRange(const std::string& what, const std::string& text, std::int64_t low,
                           std::int64_t high) {
    const auto value = StrictNumber(text);
    if (!value || *value < low || *value > high)
        throw EUsageError(what + " needs a number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", not '" + text + "'");
    return *value;
}

std::int32_t WordNumber(const std::string& what, const std::string& text) {
    const auto value = StrictNumber(text);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::uint32_t>::max())
        throw EUsageError(what + " needs a 32-bit number (decimal, or hexadecimal after 0x), not '" + text +
                          "'");
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
}

std::pair<std::string, std::int32_t> ParseLabel(const std::string& value) {
    const auto eq = value.find('=');
    if (eq == std::string::npos || eq == 0) throw EUsageError("--label needs NAME=ADDR, not '" + value + "'");
    return {value.substr(0, eq), WordNumber("--label " + value.substr(0, eq), value.substr(eq + 1))};
}

TMsgResult TConsoleUserInterface::ShowMessageBox(const std::string& text, const std::string&, TMsgIcon,
                                                 TMsgButtons buttons) {
    err_ << text << '\n';
    return buttons == TMsgButtons::YesNoCancel ? TMsgResult::Yes : TMsgResult::Ok;
}

} // namespace dravik::cli
