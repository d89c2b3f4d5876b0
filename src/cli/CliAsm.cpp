#include "cli/CliAsm.h"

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
};

TAsmOptions ReadOptions(const TCommandLine& line, const char* operandName) {
    TAsmOptions options;
    const auto config = line.Value("--config");
    if (!config) throw EUsageError("missing --config");
    options.ConfigFile = *config;
    if (const auto address = line.Value("--address")) options.Address = WordNumber("--address", *address);
    for (const std::string& label : line.Values("--label"))
        options.Labels.push_back(ParseLabel(label));
    if (line.Operands().empty()) throw EUsageError(std::string("missing operand ") + operandName);
    if (line.Operands().size() > 1) throw EUsageError("extra operand '" + line.Operands()[1] + "'");
    options.Operand = line.Operands().front();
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
    const TAsmOptions options =
        ReadOptions(TCommandLine(arguments, {"--config", "--address", "--label"}), "TEXT");
    TConsoleUserInterface userInterface(err);
    TProgram program(userInterface);
    Prepare(program, options);

    const TAssembly result = program.Assembler().Assemble(options.Operand, options.Address);
    if (result.Ok) {
        out << HexText(result.Word, 8) << '\n';
        return ExitOk;
    }
    out << MarkFailure(options.Operand, result.Position) << '\n'
        << InvalidMnemonicText(options.Address) << '\n';
    return ExitFailed;
}

int DisasmCommand(const TArguments& arguments, std::ostream& out, std::ostream& err) {
    const TCommandLine line(arguments, {"--config", "--address", "--base", "--label"});
    const TAsmOptions options = ReadOptions(line, "WORD");
    const int base = BaseCode(line.Value("--base").value_or("hex"));
    const auto word = static_cast<std::uint32_t>(WordNumber("WORD", options.Operand));
    TConsoleUserInterface userInterface(err);
    TProgram program(userInterface);
    Prepare(program, options);

    out << program.Assembler().Disassemble(word, options.Address, base, false) << '\n';
    return ExitOk;
}

} // namespace dravik::cli
