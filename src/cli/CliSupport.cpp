/*
 * Turns command-line words into options, operands and checked numbers, and answers message boxes
 * on a console. An app set up by PrepareApp goes to ParseCommandLine, which sorts the words
 * itself, lets CLI11 parse the options alone and returns the operands in their order. The number
 * and label readers work on single texts afterwards. Bad input leaves the parser and these readers
 * as EUsageError.
 */
#include "cli/CliSupport.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <limits>

namespace dravik::cli {

// Must run before the options are added, since CLI11 copies these defaults into an option when it
// is created. With TakeLast a repeated option is no error: the last value wins.
void PrepareApp(CLI::App& app) {
    app.set_help_flag();
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

std::vector<std::string> ParseCommandLine(CLI::App& app, const TArguments& arguments) {
    // The options go to CLI11 each with its value as the next word, which it takes as it is; the
    // operands are kept here, so that one starting with "-" ("-4" after "--") is never an option.
    std::vector<std::string> options, operands;
    bool onlyOperands = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A short option with its value attached ("-j8") is the option and its value.
        if (!onlyOperands && argument.size() > 2 && argument[0] == '-' && argument[1] != '-') {
            const CLI::Option* option = app.get_option_no_throw(argument.substr(0, 2));
            // A flag takes no value, so its word is not split here. "-42" also falls through when
            // the app has no "-4", and ends as an operand.
            if (option != nullptr && option->get_expected_min() != 0) {
                options.push_back(argument.substr(0, 2));
                options.push_back(argument.substr(2));
                continue;
            }
        }
        // A short option ("-j") counts only when the app has it: "-4" stays an operand.
        const bool shortOption = argument.size() == 2 && argument[0] == '-' && argument[1] != '-' &&
                                 app.get_option_no_throw(argument) != nullptr;
        if (onlyOperands || (argument.rfind("--", 0) != 0 && !shortOption)) {
            operands.push_back(argument);
            continue;
        }
        // Only the first "--" gets here and is dropped; a later one is kept as an operand.
        if (argument == "--") {
            onlyOperands = true;
            continue;
        }
        const CLI::Option* option = app.get_option_no_throw(argument);
        if (option == nullptr) throw EUsageError("unknown option " + argument);
        options.push_back(argument);
        if (option->get_expected_min() == 0) continue; // a flag
        if (i + 1 == arguments.size()) throw EUsageError("option " + argument + " needs a value");
        // The next word is taken whatever it looks like, even if it starts with "--", and the
        // increment keeps the loop from reading it again.
        options.push_back(arguments[++i]);
    }
    std::reverse(options.begin(), options.end()); // CLI11 takes the arguments last first
    try {
        app.parse(options);
    } catch (const CLI::ParseError& error) {
        throw EUsageError(error.what());
    }
    return operands;
}

std::string Lower(std::string text) {
    // tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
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
    // Signed and unsigned spellings share one bit pattern: 0xFFFFFFFF and -1 both give -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
}

std::pair<std::string, std::int32_t> ParseLabel(const std::string& value) {
    const auto eq = value.find('=');
    if (eq == std::string::npos || eq == 0) throw EUsageError("--label needs NAME=ADDR, not '" + value + "'");
    // The split is at the first "=", so "loop=0x10" gives "loop" and 16.
    return {value.substr(0, eq), WordNumber("--label " + value.substr(0, eq), value.substr(eq + 1))};
}

TMsgResult TConsoleUserInterface::ShowMessageBox(const std::string& text, const std::string&, TMsgIcon,
                                                 TMsgButtons buttons) {
    err_ << text << '\n';
    // Returns at once without reading input, so a question never blocks the command.
    return buttons == TMsgButtons::YesNoCancel ? TMsgResult::Yes : TMsgResult::Ok;
}

} // namespace dravik::cli
