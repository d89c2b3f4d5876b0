// The export dialog: its filter entries in format order, CSV only where a table is offered, and the
// format chosen by the selected entry or by the extension typed, and the check box of the Light theme.
#include <gtest/gtest.h>

#include "common/ExportTarget.h"
#include "common/InputRules.h"

namespace dravik {
namespace {

// The position of an entry in the filter is the index that the selected entry is given by, so
// reordering the entries changes which format an index means.
TEST(ExportTargetTest, DialogOffersThePicturesAndTheTable) {
    const TFileDialog dialog = ExportDialog("Export Diagram", "activity.png", true);
    EXPECT_EQ(dialog.Title, "Export Diagram");
    EXPECT_EQ(dialog.FileName, "activity.png");
    EXPECT_EQ(dialog.DefaultExt, "png");
    EXPECT_TRUE(dialog.OverwritePrompt);
    EXPECT_EQ(DialogFilterEntries(dialog.Filter),
              (std::vector<std::string>{"PNG Image at Screen Resolution (*.png)",
                                        "PNG Image at Double Resolution (*.png)", "SVG Drawing (*.svg)",
                                        "CSV Table (*.csv)"}));
    EXPECT_EQ(DialogFilterEntries(ExportDialog("Export Drawing", "", false).Filter).size(), 3U);
}

// Both PNG entries share one extension, so only the index tells them apart. A typed extension wins
// over an entry that disagrees: a.csv with entry 2 gives Csv, and a.png with the CSV entry gives
// ScreenPng. Without an extension the entry decides.
TEST(ExportTargetTest, TheSelectedEntryOrTheTypedExtensionChoosesTheFormat) {
    struct TCase {
        const char* Name;
        int Selected;
        bool Csv;
        TExportFormat Format;
    };
    for (const TCase& c : std::vector<TCase>{
             {"/tmp/a.png", 0, true, TExportFormat::ScreenPng},
             {"/tmp/a.png", 1, true, TExportFormat::DoublePng},
             {"/tmp/a.svg", 0, true, TExportFormat::Svg},
             {"/tmp/a.csv", 0, true, TExportFormat::Csv},
             {"/tmp/a.csv", 2, true, TExportFormat::Csv},
             {"/tmp/a.png", 3, true, TExportFormat::ScreenPng},
             {"/tmp/a", 2, false, TExportFormat::Svg},
             {"/tmp/a.csv", 3, false, TExportFormat::Svg}, // no table offered
         }) {
        TScriptedUserInterface ui;
        ui.DialogAnswers.push_back(c.Name);
        ui.FilterAnswers.push_back(c.Selected);
        const auto target = AskExportTarget(ui, "Export Diagram", "activity.png", c.Csv);
        // ASSERT stops the test here, because reading the members of an empty optional below would
        // be undefined.
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->FileName, c.Name);
        EXPECT_EQ(target->Format, c.Format) << c.Name << " " << c.Selected;
    }
    // No answer is scripted, which counts as a cancelled dialog. The target is empty, but the
    // dialog must still have been shown once.
    TScriptedUserInterface cancelled;
    EXPECT_FALSE(AskExportTarget(cancelled, "Export Drawing", "pipelined.png", false).has_value());
    ASSERT_EQ(cancelled.Dialogs.size(), 1U);
    EXPECT_EQ(cancelled.Dialogs[0].Title, "Export Drawing");
}

TEST(ExportTargetTest, TheCheckBoxChoosesTheLightTheme) {
    EXPECT_EQ(ExportDialog("Export Drawing", "", false).Option, ExportLightThemeCaption);
    EXPECT_FALSE(ExportDialog("Export Drawing", "", false).OptionChecked);
    // Both answers are tried, since a result stuck at either value would pass with one of them.
    for (const bool light : {false, true}) {
        TScriptedUserInterface ui;
        ui.DialogAnswers.push_back("/tmp/a.png");
        ui.OptionAnswers.push_back(light);
        const auto target = AskExportTarget(ui, "Export Drawing", "pipelined.png", false);
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->LightTheme, light);
    }
    // Left as it was shown.
    TScriptedUserInterface untouched;
    // No option answer is queued, so the result rests on the unchecked state that ExportDialog
    // sets.
    untouched.DialogAnswers.push_back("/tmp/a.svg");
    EXPECT_FALSE(AskExportTarget(untouched, "Export Drawing", "pipelined.png", false)->LightTheme);
}

} // namespace
} // namespace dravik
