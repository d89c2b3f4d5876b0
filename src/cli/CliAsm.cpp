/*
 * Assembles one line of text into a word, or disassembles one word into text. Both commands take
 * the same path: the options are read and checked, a TProgram is built whose messages go to the
 * error stream, the configuration is loaded and the labels entered, and the program's assembler
 * does the work. A wrong option raises EUsageError before the configuration file is opened.
 */
#include "cli/CliAsm.h"

#include <CLI/CLI.hpp>

#include "common/Conversions.h"
#include "isa/Program.h"

namespace dravik::cli {

namespace {

// The options both subcommands share, checked before any file is read.
struct TAsmOptions {
    std::string ConfigFile;
    std::int32_t Address = 0;
    std::vector<std::pair<std::string, std::int32_t>> Labels;
    std::string Operand;
    std::string Base = "hex"; // disasm only
};

// The options of asm, and with --base those of disasm.
TAsmOptions ReadOptions(const TArguments& arguments, const char* operandName, bool withBase) {
    CLI::App app;
    PrepareApp(app);
    std::string config, address;
    std::vector<std::string> labels;
    TAsmOptions options;
    CLI::Option* configOption = app.add_option("--config", config);
    CLI::Option* addressOption = app.add_option("--address", address);
    app.add_option("--label", labels)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    if (withBase) app.add_option("--base", options.Base);
    const std::vector<std::string> operands = ParseCommandLine(app, arguments);

    if (configOption->count() == 0) throw EUsageError("missing --config");
    options.ConfigFile = config;
    // Address keeps its default 0 when the option is absent; converting regardless would hand
    // WordNumber an empty text.
    if (addressOption->count() != 0) options.Address = WordNumber("--address", address);
    for (const std::string& label : labels)
        options.Labels.push_back(ParseLabel(label));
    if (operands.empty()) throw EUsageError(std::string("missing operand ") + operandName);
    // The instruction has to arrive as one argument: add r1, r2 without quotes makes two more
    // operands, and the message names 'r1,'.
    if (operands.size() > 1) throw EUsageError("extra operand '" + operands[1] + "'");
    options.Operand = operands.front();
    return options;
}

// The configuration loaded and applied as at start-up (a corrupt file is reported on the error stream
// and used as read), then the labels entered in the given order.
void Prepare(TProgram& program, const TAsmOptions& options) {
    program.LoadConfiguration(options.ConfigFile);
    for (const auto& [name, address] : options.Labels)
        program.Labels().SetLabel(address, name);
}

int BaseCode(const std::string& name) {
    if (name == "hex") return BaseHex;
    if (name == "udec") return BaseUDec;
    if (name == "sdec") return BaseSDec;
    throw EUsageError("bad --base '" + name + "' (hex, udec or sdec)");
}

} // namespace

int AsmCommand(const TArguments& arguments, std::ostream& out, std::ostream& err) {
    const TAsmOptions options = ReadOptions(arguments, "TEXT", false);
    TConsoleUserInterface userInterface(err);
    TProgram program(userInterface);
    Prepare(program, options);

    const TAssembly result = program.Assembler().Assemble(options.Operand, options.Address);
    if (result.Ok) {
        out << HexText(result.Word, 8) << '\n';
        return ExitOk;
    }
    // A line that does not assemble is an answer of the command, so both texts go to out, as the
    // word would, and the status tells the two apart.
    out << MarkFailure(options.Operand, result.Position) << '\n'
        << InvalidMnemonicText(options.Address) << '\n';
    return ExitFailed;
}

int DisasmCommand(const TArguments& arguments, std::ostream& out, std::ostream& err) {
    const TAsmOptions options = ReadOptions(arguments, "WORD", true);
    // Base and word are converted before the program exists, so a bad value of either ends the
    // command without loading the configuration.
    const int base = BaseCode(options.Base);
    // The cast wraps a negative number to its 32-bit pattern: -1 becomes FFFFFFFF.
    const auto word = static_cast<std::uint32_t>(WordNumber("WORD", options.Operand));
    TConsoleUserInterface userInterface(err);
    TProgram program(userInterface);
    Prepare(program, options);

    out << program.Assembler().Disassemble(word, options.Address, base, false) << '\n';
    return ExitOk;
}

} // namespace dravik::cli
