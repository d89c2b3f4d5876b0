#pragma once
// What the subcommands of dravik-cli share: the option reader, the number readers, usage errors and
// the console stand-in for the user interface.
//
// A subcommand is a function of its arguments (the words after the subcommand's name) and the two
// output streams, returning the exit status. A usage error is raised as EUsageError; main prints its
// text as one line on the error stream and exits with status 2, as it does for an unreadable file.
#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/Conversions.h" // StrictNumber
#include "common/UserInterface.h"

namespace CLI {
class App;
} // namespace CLI

namespace dravik::cli {

using TArguments = std::vector<std::string>;
using TCommandFunction = int (*)(const TArguments& arguments, std::ostream& out, std::ostream& err);

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;

class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The arguments of a subcommand read with the options of a CLI11 app: a flag stands alone, every
// other option takes its value from the next argument whatever it looks like ("--address -4"); a
// short option ("-j 4", "-j4") is one only when the app has it;
// options and operands may come in any order; after "--" every argument is an operand. An argument
// starting with "--" that is not one of the app's options ("unknown option --x"), or a valued option
// without its value ("option --x needs a value"), raises EUsageError, the first one in the order
// given; CLI11 then stores the values into the app's variables. Returns the operands in order.
//
// PrepareApp readies an app for it: no help flag, and an option given twice keeps its last value
// unless it collects every one (MultiOptionPolicy::TakeAll).
void PrepareApp(CLI::App& app);
std::vector<std::string> ParseCommandLine(CLI::App& app, const TArguments& arguments);

std::string Lower(std::string text);
// A StrictNumber from low to high, or EUsageError: what + " needs " + the expected range.
std::int64_t NumberInRange(const std::string& what, const std::string& text, std::int64_t low,
                           std::int64_t high);
// A 32-bit word given as a StrictNumber from -2147483648 to 4294967295 (0x0 to 0xFFFFFFFF), taken
// modulo 2^32; anything else raises EUsageError naming what.
std::int32_t WordNumber(const std::string& what, const std::string& text);

// A --label value NAME=ADDR: the name and the address as a WordNumber.
// Raises EUsageError when there is no "=", the name is empty or the address is not a number.
std::pair<std::string, std::int32_t> ParseLabel(const std::string& value);

// Message boxes go to the error stream as their text alone; input boxes and file dialogs are
// cancelled; the clipboard is kept in memory.
class TConsoleUserInterface : public TUserInterface {
public:
    explicit TConsoleUserInterface(std::ostream& err) : err_(err) {}

    TMsgResult ShowMessageBox(const std::string& text, const std::string& title, TMsgIcon icon,
                              TMsgButtons buttons) override;
    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> OpenDialog(const TFileDialog&) override { return std::nullopt; }
    std::optional<std::string> SaveDialog(const TFileDialog&) override { return std::nullopt; }
    std::string ClipboardText() override { return clipboard_; }
    void SetClipboardText(const std::string& text) override { clipboard_ = text; }

private:
    std::ostream& err_;
    std::string clipboard_;
};

} // namespace dravik::cli
