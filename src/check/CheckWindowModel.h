#pragma once
// Tools > "Run Checks..." of the architecture windows: a check file chosen in the open dialog, its
// checks run against the window's project as it is, unsaved edits included, each on a copy of the
// machine (the window's machine, its history and its Time field stay as they are), and the results as
// a table (check, pass, cycle, failures) that can be copied as the runner's text report. The
// project and configuration the check file names are not used: the window's own are checked.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "check/CheckFile.h"
#include "check/CheckRun.h"
#include "check/RunMachine.h"

namespace dravik {

class TKernelListener;
class TProgram;
class TProjectBase;
class TUserInterface;

class TCheckWindowModel {
public:
    static constexpr const char* Caption = "Run Checks";
    static constexpr const char* Filter = "Check Files (*.json)|*.json|All Files (*.*)|*.*";
    static constexpr int ColumnCount = 4;

    // A machine of its own for the program given, holding what the window's project holds now.
    using TCopier = std::function<std::unique_ptr<TRunMachine>(TProgram&)>;

    // The window's program (its configuration is copied), its project and the kind of its machine.
    TCheckWindowModel(TProgram& program, TProjectBase& project, TMachineKind kind, TCopier copy);

    // The open dialog "Run Checks" in the project's folder; nothing when cancelled.
    std::optional<std::string> AskCheckFile() const;
    // Reads the check file and runs its checks. A file that cannot be read or is malformed, or one for
    // the other kind of machine, is reported in an "Error" box and false returned; the results of the
    // last run stay. The listener hears of the progress of every check's run and may stop it (the
    // check then fails as it stands).
    bool RunFile(const std::string& fileName, TKernelListener* listener = nullptr);

    bool HasResults() const { return results_.has_value(); }
    const TFolderResult& Results() const { return *results_; }
    // "Run Checks - sum.check.json"; "Run Checks" before a run.
    std::string Title() const;
    // "2 passed, 1 failed on sum.ppr".
    std::string Summary() const;

    static const char* ColumnTitle(int column); // "Check", "Pass", "Cycle", "Failures"
    int RowCount() const;
    std::string CellText(int row, int column) const;

    // The runner's text report of the results, for the clipboard.
    std::string ReportText() const;
    void Copy();

private:
    TProgram& program_;
    TProjectBase& project_;
    TMachineKind kind_;
    TCopier copy_;
    std::string fileName_;
    std::optional<TFolderResult> results_;
};

} // namespace dravik
