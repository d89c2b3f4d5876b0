/*
 * Describes the export save dialog and turns the user's answer into a file name, format and theme
 * choice. AskExportTarget passes the dialog from ExportDialog to the user interface and casts the
 * chosen filter index to TExportFormat, so the filter texts must stay in the order of that enum.
 */
#include "common/ExportTarget.h"

#include <algorithm>

namespace dravik {

namespace {

constexpr const char* PictureFilter = "PNG Image at Screen Resolution (*.png)|*.png|"
                                      "PNG Image at Double Resolution (*.png)|*.png|"
                                      "SVG Drawing (*.svg)|*.svg";
constexpr const char* CsvFilter = "|CSV Table (*.csv)|*.csv";

} // namespace

TFileDialog ExportDialog(const std::string& title, const std::string& proposedName, bool csv) {
    TFileDialog dialog;
    dialog.Title = title;
    dialog.Filter = std::string(PictureFilter) + (csv ? CsvFilter : "");
    dialog.DefaultExt = "png";
    dialog.FileName = proposedName;
    dialog.OverwritePrompt = true;
    dialog.Option = ExportLightThemeCaption;
    return dialog;
}

std::optional<TExportTarget> AskExportTarget(TUserInterface& userInterface, const std::string& title,
                                             const std::string& proposedName, bool csv) {
    const std::optional<TFileChoice> choice =
        userInterface.SaveDialogWithFilter(ExportDialog(title, proposedName, csv));
    if (!choice) return std::nullopt;
    // Without CSV the highest format is Svg, so an index of 3 becomes 2; a negative one becomes
    // ScreenPng.
    const int last = static_cast<int>(csv ? TExportFormat::Csv : TExportFormat::Svg);
    return TExportTarget{choice->FileName, static_cast<TExportFormat>(std::clamp(choice->Filter, 0, last)),
                         choice->Option};
}

} // namespace dravik
