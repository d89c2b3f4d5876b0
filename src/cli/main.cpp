// dravik-cli: the headless tool. main picks the subcommand by its name and hands it the remaining
// arguments; a subcommand lives in its own file and is listed in the table below.
#include "cli/CliAsm.h"
#include "cli/CliCheck.h"
#include "cli/CliRun.h"
#include "cli/CliSupport.h"
#include "common/BuildInfo.h"

#include <array>
#include <exception>
#include <iostream>
#include <string>

namespace {

using namespace dravik::cli;

struct TCommand {
    const char* Name;
    TCommandFunction Function;
    const char* Usage;
};

constexpr std::array Commands{
    TCommand{"asm", AsmCommand, AsmUsage},
    TCommand{"disasm", DisasmCommand, DisasmUsage},
    TCommand{"run", RunCommand, RunUsage},
    TCommand{"session", SessionCommand, SessionUsage},
    TCommand{"check", CheckCommand, CheckUsage},
};

void PrintUsage(std::ostream& out) {
    out << "usage:";
    for (const TCommand& command : Commands)
        out << "\n  " << command.Usage;
    out << "\n  dravik-cli --version\n";
}

// "asm, disasm, run, session, check": the names of the commands, for the hint when none is given.
std::string CommandNames() {
    std::string names;
    for (const TCommand& command : Commands)
        names += (names.empty() ? "" : ", ") + std::string(command.Name);
    return names;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "dravik-cli: missing command (" << CommandNames() << "); try dravik-cli --help\n";
        return ExitUsage;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "help") {
        PrintUsage(std::cout);
        return ExitOk;
    }
    if (name == "--version") {
        std::cout << "dravik-cli " << dravik::DravikVersion << '\n';
        return ExitOk;
    }
    for (const TCommand& command : Commands) {
        if (name != command.Name) continue;
        const TArguments arguments(argv + 2, argv + argc);
        try {
            return command.Function(arguments, std::cout, std::cerr);
        } catch (const EUsageError& error) {
            std::cerr << "dravik-cli " << command.Name << ": " << error.what() << "; usage: " << command.Usage
                      << '\n';
        } catch (const std::exception& error) {
            std::cerr << "dravik-cli " << command.Name << ": " << error.what() << '\n';
        }
        return ExitUsage;
    }
    std::cerr << "dravik-cli: unknown command '" << name << "'; try dravik-cli --help\n";
    return ExitUsage;
}
