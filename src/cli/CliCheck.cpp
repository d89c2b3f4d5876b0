/*
 * Grades folders of submissions in one batch and reports the results. The command line is read
 * first, then the check file, and RunFolders returns the results every report is made from. The
 * text or JSON report is flushed to out before the files are written, so a failed write does not
 * lose it. The exit status is settled in steps, a later one replacing an earlier: failed checks, a
 * stop signal, a failed write.
 */
#include "cli/CliCheck.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "check/CheckFile.h"
#include "check/CheckReport.h"
#include "check/CheckRun.h"
#include "cli/CliSignals.h"
#include "common/Errors.h"
#include "common/FileIO.h"

namespace dravik::cli {

namespace {

struct TCheckOptionsLine {
    std::string CheckFile;
    std::vector<std::string> Dirs;
    int Jobs = 1;
    bool Json = false;
    std::string JUnit, Csv;
};

TCheckOptionsLine ReadCheckOptions(const TArguments& arguments) {
    TCheckOptionsLine line;
    // hardware_concurrency() may return 0 when the count is unknown, and max makes that one job.
    // It is set before parsing, so -j replaces it.
    line.Jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    CLI::App app("dravik-cli check");
    PrepareApp(app);
    app.add_option("-j,--jobs", line.Jobs)->check(CLI::Range(1, 1024));
    app.add_flag("--json", line.Json);
    app.add_option("--junit", line.JUnit);
    app.add_option("--csv", line.Csv);
    const std::vector<std::string> operands = ParseCommandLine(app, arguments);
    if (operands.empty()) throw EUsageError("missing operand CHECKS.json");
    line.CheckFile = operands.front();
    // begin() + 1 is valid because an empty list was refused above; with the check file alone,
    // Dirs stays empty.
    line.Dirs.assign(operands.begin() + 1, operands.end());
    return line;
}

} // namespace

int CheckCommand(const TArguments& arguments, std::ostream& out, std::ostream& err) {
    const TCheckOptionsLine line = ReadCheckOptions(arguments);
    const TCheckFile file = ReadCheckFile(line.CheckFile);
    std::vector<std::string> dirs = line.Dirs;
    if (dirs.empty()) dirs.push_back(file.Folder.empty() ? "." : file.Folder);

    // Ctrl+C or SIGTERM ends every run within a few thousand cycles; the checks then fail as they
    // stand, and the results are reported as at the end of any batch.
    const TStopSignals signals;
    TStopOnSignal stopOnSignal(signals);
    const std::vector<TFolderResult> results = RunFolders(file, dirs, line.Jobs, &stopOnSignal);
    out << (line.Json ? JsonReport(results) : TextReport(results)) << std::flush;

    int status = FailedChecks(results) > 0 ? ExitFailed : ExitOk;
    // A stop replaces the verdict, even if no check failed.
    if (signals.StopRequested()) status = signals.ExitStatus();
    auto write = [&](const std::string& name, const std::string& text) {
        if (name.empty()) return;
        // The error is caught for each file, so a failed JUnit file does not keep the CSV file
        // from being written.
        try {
            TFileIO::WriteWholeFile(name, text);
        } catch (const EInOutError& error) {
            err << "dravik-cli check: " << error.what() << '\n';
            status = ExitUsage;
        }
    };
    write(line.JUnit, JUnitReport(results, std::filesystem::path(line.CheckFile).filename().string()));
    write(line.Csv, CsvReport(results));
    return status;
}

} // namespace dravik::cli
