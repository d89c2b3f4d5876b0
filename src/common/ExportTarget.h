#pragma once
// What File > "Export Diagram..." (the pipeline diagram windows) and "Export Drawing..." (the
// architecture windows) write, and the save dialog that chooses it: the picture of exactly what the
// window shows, as PNG at the screen's pixel ratio or at twice its size, or as SVG; the diagrams also
// offer their table as CSV. The dialog's filter entry chooses the format, its check box whether the
// picture is drawn in the Light theme whatever theme the window shows.
#include "common/UserInterface.h"

#include <optional>
#include <string>

namespace dravik {

enum class TExportFormat { ScreenPng, DoublePng, Svg, Csv };

struct TExportTarget {
    std::string FileName;
    TExportFormat Format = TExportFormat::ScreenPng;
    bool LightTheme = false;
};

inline constexpr const char* ExportDiagramCaption = "Export Diagram...";
inline constexpr const char* ExportDrawingCaption = "Export Drawing...";
inline constexpr const char* ExportDiagramTitle = "Export Diagram";
inline constexpr const char* ExportDrawingTitle = "Export Drawing";
inline constexpr const char* ExportLightThemeCaption = "Draw in the &Light theme";

// The save dialog of an export: the title, the proposed name, the filter entries in TExportFormat order
// (CSV only when offered), default extension "png", asking before overwriting, and the check box of
// the Light theme (unchecked).
TFileDialog ExportDialog(const std::string& title, const std::string& proposedName, bool csv);

// Asks for the file through the user interface; nullopt when the dialog is cancelled.
std::optional<TExportTarget> AskExportTarget(TUserInterface& userInterface, const std::string& title,
                                             const std::string& proposedName, bool csv);

} // namespace dravik
