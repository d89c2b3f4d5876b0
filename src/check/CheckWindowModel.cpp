/*
 * Runs a check file against the project of an open window and keeps the outcome for display.
 * RunFile reads the file, turns down one meant for the other kind of machine, and gives RunChecks
 * a builder that copies the window's machine. The outcome is stored in results_, from which the
 * summary, the table and the report are worked out on demand. Before the first run it is empty,
 * and the texts fall back to the caption or to nothing.
 */
#include "check/CheckWindowModel.h"

#include <filesystem>

#include "check/CheckReport.h"
#include "common/UserInterface.h"
#include "isa/Program.h"
#include "machine/ArchSimulator.h"
#include "machine/ImemModel.h"
#include "machine/ProjectBase.h"

namespace dravik {

namespace {

const char* KindText(TMachineKind kind) {
    return kind == TMachineKind::Pipelined ? "a pipelined project (.ppr)"
                                           : "a microprogrammed project (.mpr)";
}

} // namespace

TCheckWindowModel::TCheckWindowModel(TProgram& program, TProjectBase& project, TMachineKind kind,
                                     TCopier copy)
    : program_(program), project_(project), kind_(kind), copy_(std::move(copy)) {}

std::optional<std::string> TCheckWindowModel::AskCheckFile() const {
    TFileDialog dialog;
    dialog.Title = Caption;
    dialog.Filter = Filter;
    dialog.DefaultExt = "json";
    dialog.MustExist = true;
    // A project name without a folder part gives an empty folder here.
    dialog.Folder = std::filesystem::path(project_.FileName()).parent_path().string();
    return program_.UserInterface().OpenDialog(dialog);
}

bool TCheckWindowModel::RunFile(const std::string& fileName, TKernelListener* listener) {
    TUserInterface& ui = program_.UserInterface();
    TCheckFile file;
    try {
        file = ReadCheckFile(fileName);
    } catch (const ECheckFileError& error) {
        ui.ShowMessageBox(error.what(), "Error", TMsgIcon::Error, TMsgButtons::Ok);
        return false;
    }
    if (file.Kind != kind_) {
        ui.ShowMessageBox(fileName + " checks " + KindText(file.Kind) + "; this window holds " +
                              KindText(kind_),
                          "Error", TMsgIcon::Error, TMsgButtons::Ok);
        return false;
    }
    // Called once for each check. The configuration is copied and applied before copy_ runs,
    // because the copied machine is built from it and its tables must match the source's.
    const TMachineBuilder build = [this, listener](TCheckMachine& m) {
        m.Program.Configuration() = program_.Configuration();
        m.Program.Apply();
        m.Machine = copy_(m.Program);
        m.Machine->Simulator().SetListener(listener);
    };
    // Reached only after the file was read and its kind matched, so a refused file leaves the
    // earlier name and results together.
    fileName_ = fileName;
    // The project's file name takes the place of the folder name, which is why Summary ends in "on
    // sum.ppr".
    results_ = RunChecks(file, build, FileNameWithoutFolder(project_.FileName()));
    return true;
}

std::string TCheckWindowModel::Title() const {
    if (!results_) return Caption;
    return std::string(Caption) + " - " + FileNameWithoutFolder(fileName_);
}

std::string TCheckWindowModel::Summary() const {
    if (!results_) return {};
    // The counting functions take a list of folders, so the single result is wrapped in one.
    const std::vector<TFolderResult> all{*results_};
    return std::to_string(PassedChecks(all)) + " passed, " + std::to_string(FailedChecks(all)) +
           " failed on " + results_->Dir;
}

const char* TCheckWindowModel::ColumnTitle(int column) {
    static constexpr const char* titles[ColumnCount] = {"Check", "Pass", "Cycle", "Failures"};
    return column >= 0 && column < ColumnCount ? titles[column] : "";
}

int TCheckWindowModel::RowCount() const {
    return results_ ? static_cast<int>(results_->Checks.size()) : 0;
}

std::string TCheckWindowModel::CellText(int row, int column) const {
    // RowCount is 0 before a run, so this test also keeps results_ from being read while it is
    // empty.
    if (row < 0 || row >= RowCount()) return {};
    const TCheckResult& check = results_->Checks[static_cast<std::size_t>(row)];
    switch (column) {
    case 0:
        return check.Name;
    case 1:
        return check.Pass ? "PASS" : "FAIL";
    case 2:
        return std::to_string(check.Cycle);
    case 3:
        return FailuresText(check.Failures);
    default:
        return {};
    }
}

std::string TCheckWindowModel::ReportText() const {
    if (!results_) return {};
    return TextReport({*results_});
}

void TCheckWindowModel::Copy() {
    if (results_) program_.UserInterface().SetClipboardText(ReportText());
}

} // namespace dravik
