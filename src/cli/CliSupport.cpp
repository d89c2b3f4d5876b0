#include "cli/CliSupport.h"

#include "common/FileIO.h"

#include <algorithm>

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

std::pair<std::string, std::int32_t> ParseLabel(const std::string& value) {
    const auto eq = value.find('=');
    if (eq == std::string::npos || eq == 0) throw EUsageError("--label needs NAME=ADDR, not '" + value + "'");
    return {value.substr(0, eq), ReadNumber(value.substr(eq + 1))};
}

TMsgResult TConsoleUserInterface::ShowMessageBox(const std::string& text, const std::string&, TMsgIcon,
                                                 TMsgButtons buttons) {
    err_ << text << '\n';
    return buttons == TMsgButtons::YesNoCancel ? TMsgResult::Yes : TMsgResult::Ok;
}

} // namespace dravik::cli
