#pragma once
// The check subcommand: grades folders of submissions against a check file (check/CheckFile.h), a few
// folders at a time on threads of their own, and reports the results as text or JSON on the output
// and, on request, as JUnit XML and comma-separated values in files.
#include <ostream>

#include "cli/CliSupport.h"

namespace dravik::cli {

inline constexpr const char* CheckUsage =
    "dravik-cli check CHECKS.json [STUDENT_DIR...] [-j N] [--json] [--junit FILE] [--csv FILE]";

int CheckCommand(const TArguments& arguments, std::ostream& out, std::ostream& err);

} // namespace dravik::cli
