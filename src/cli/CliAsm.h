#pragma once
// The asm and disasm subcommands: one instruction line assembled, or one word disassembled, with the
// instruction set of a configuration file.
#include "cli/CliSupport.h"

namespace dravik::cli {

inline constexpr const char* AsmUsage =
    "dravik-cli asm --config FILE.dcf [--address A] [--label NAME=ADDR]... TEXT";
inline constexpr const char* DisasmUsage =
    "dravik-cli disasm --config FILE.dcf [--address A] [--base hex|udec|sdec] [--label NAME=ADDR]... WORD";

// Prints the word as eight upper-case hexadecimal digits (status 0), or the line marked at the point
// of failure and the "Invalid mnemonic" message (status 1).
int AsmCommand(const TArguments& arguments, std::ostream& out, std::ostream& err);
// Prints the disassembled word, labels not created (status 0).
int DisasmCommand(const TArguments& arguments, std::ostream& out, std::ostream& err);

} // namespace dravik::cli
