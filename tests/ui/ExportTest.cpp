// File > Export Diagram... of the pipeline diagram windows and Export Drawing... of both architecture
// windows, run on the bundled sum example: PNG at the screen's pixel ratio and at twice the size, SVG
// that parses as XML and holds the texts shown, the CSV of both diagrams, pictures in the window's theme
// or in the Light theme when the dialog's check box says so, and a clear error naming a file that
// cannot be written.
#include "UiTestSupport.h"

#include "common/ExportTarget.h"
#include "common/UserInterface.h"
#include "isa/Program.h"
#include "micro/MicroProject.h"
#include "pipe/PSimulator.h"
#include "pipe/PipeDiagrams.h"
#include "pipe/PipeProject.h"
#include "ui/micro/MicroDrawing.h"
#include "ui/micro/MicroForm.h"
#include "ui/pipe/PipeDrawing.h"
#include "ui/pipe/PipeForm.h"
#include "ui/pipetools/DiagramForms.h"
#include "ui/widgets/DatapathForm.h"
#include "ui/widgets/DatapathWidgets.h"
#include "ui/widgets/DrawingExport.h"
#include "ui/widgets/Theme.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <initializer_list>
#include <memory>

using namespace dravik;
using namespace dravik::test;

namespace {

// Absolute path taken from the build's source folder, so it does not depend on the folder the test
// is started from. init() needs that, since it changes the current folder.
const QString ExamplesDir = QStringLiteral(DRAVIK_SOURCE_DIR "/examples");

// The values are positions in the export dialog's filter list, counted from 0, and go to
// FilterAnswers as plain numbers. Their order has to match the entries ExportDialog() offers: Svg
// is 2 and Csv is 3. Csv exists only where the table is offered, so the architecture windows are
// exported without it.
enum TFilter { ScreenPng, DoublePng, Svg, Csv };

// Gives an empty array when the file cannot be opened. A failed export then shows as a CSV that
// differs or as SVG that is not well-formed, in the test that asked for it.
QByteArray ReadFile(const QString& name) {
    QFile file(name);
    // Opened without QIODevice::Text, so CR LF reaches the comparisons unchanged on every
    // platform.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The lines of a text file, each ending in CR LF.
QByteArray Lines(std::initializer_list<const char*> lines) {
    QByteArray text;
    // The last line gets its CR LF too, so an expected file has to end with a line break.
    for (const char* line : lines)
        text += QByteArray(line) + "\r\n";
    return text;
}

// Every text an SVG document shows, in document order; empty when it is not well-formed XML.
QStringList SvgTexts(const QByteArray& svg, bool& wellFormed) {
    // Goes through the document token by token and collects the content of the text elements. The
    // caller checks wellFormed first and then looks for the strings it expects.
    QStringList texts;
    QXmlStreamReader reader(svg);
    bool root = false;
    while (!reader.atEnd()) {
        reader.readNext();
        // Set once an svg element has started. XML that is well-formed but holds no svg element is
        // therefore still reported as not wellFormed.
        if (reader.isStartElement() && !root) root = reader.name() == QStringLiteral("svg");
        // Reading with IncludeChildElements joins text split over nested elements into one string.
        // simplified() reduces runs of blanks to one, so "lw   R2,0x0200(R0)" is stored as "lw
        // R2,0x0200(R0)"; expected strings with padding have to be simplified as well before they
        // are looked up.
        if (reader.isStartElement() && reader.name() == QStringLiteral("text"))
            texts << reader.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
    }
    // atEnd() is also true after a parse error, so the loop ends in both cases and hasError()
    // tells them apart. Empty input fails here because no root was seen.
    wellFormed = root && !reader.hasError();
    return texts;
}

} // namespace

// Qt Test calls init() before and cleanup() after each test slot. A test typically opens a window
// with OpenPipelined(), queues dialog answers in ui_, triggers an export action and examines the
// file left in out_.
class ExportTest : public QObject {
    Q_OBJECT

private:
    // Answers the program's dialogs from queues filled beforehand and records the dialogs and
    // messages it was asked to show. Declared first so that it is destroyed after the program and
    // the windows built with a reference to it.
    TScriptedUserInterface ui_;
    // Shared by the windows and not renewed by init(), so a theme set in one test is still set in
    // the next one.
    TViewSettings view_;
    std::unique_ptr<TProgram> program_;
    std::unique_ptr<TPipeForm> pipe_;
    std::unique_ptr<TMicroForm> micro_;
    // Replaced for each test, which deletes the previous folder with its files. The checks for an
    // empty folder rely on this fresh start.
    std::unique_ptr<QTemporaryDir> out_;
    QString startDir_;

    // The program with the examples' configuration, started in the examples folder as the program
    // would be.
    void LoadConfiguration() {
        program_ = std::make_unique<TProgram>(ui_);
        // The result is true for a corrupt file, hence the negated check. A failing QVERIFY leaves
        // just this helper, but it marks init() as failed and Qt Test then skips the test slot.
        const bool corrupt = program_->Configuration().LoadFromFile(
            program_->FileIO(), (ExamplesDir + QStringLiteral("/Dravik.dcf")).toStdString());
        QVERIFY(!corrupt);
        program_->Apply();
    }
    // The pipelined window on sum.ppr with the diagrams on, clocked with "multiple cycles".
    void OpenPipelined(int cycles, bool forwarding = true) {
        // The bare name sum.ppr is found because init() has made the examples folder the current
        // one.
        pipe_ = std::make_unique<TPipeForm>(*program_, ui_, view_);
        pipe_->Project().Open("sum.ppr");
        // The action is a toggle and the project is expected to open with forwarding on, so one
        // trigger turns it off. The comparison that follows fails if the project starts in another
        // state, before wrong diagrams can confuse a later check.
        if (!forwarding) pipe_->ForwardingAction()->trigger();
        QCOMPARE(pipe_->Project().Forwarding(), forwarding);
        // Switched on before the first clock so that the diagrams record from time 0. Twelve
        // cycles then give the activity diagram 13 rows, times 0 to 12.
        pipe_->EnableDiagramsAction()->trigger();
        QVERIFY(ShowActive(*pipe_));
        // With this choice a single click runs the whole count: the value 12 and one click must
        // leave Cycle() at 12.
        pipe_->ClockPanel()->MultipleCycles()->setChecked(true);
        pipe_->ClockPanel()->CycleCount()->setValue(cycles);
        QTest::mouseClick(pipe_->ClockPanel()->ClockButton(), Qt::LeftButton);
        QCOMPARE(pipe_->Simulator().Cycle(), cycles);
    }
    // Runs an export action with the file and the filter entry the dialog answers.
    QString Export(QAction* action, const QString& fileName, int filter) {
        // The dialog runs inside trigger(), so both answers have to be queued before it. The path
        // is returned for reading at once, which works because the file is complete when trigger()
        // returns. A test that cares about the Light theme check box queues OptionAnswers itself
        // before calling this.
        const QString file = out_->filePath(fileName);
        ui_.DialogAnswers.push_back(file.toStdString());
        ui_.FilterAnswers.push_back(filter);
        action->trigger();
        return file;
    }

private slots:
    void init() {
        // Drops answers an earlier test left unused and the messages it caused; a leftover answer
        // would be given to the wrong dialog.
        ui_ = TScriptedUserInterface();
        out_ = std::make_unique<QTemporaryDir>();
        QVERIFY(out_->isValid());
        // Remembered before the folder is changed, so that cleanup() can go back and the next test
        // starts from the same place.
        startDir_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(ExamplesDir));
        LoadConfiguration();
    }
    void cleanup() {
        // The windows go before the program because they were constructed with a reference to it.
        // Resetting an empty pointer does nothing, so tests that open just one window need no
        // special case.
        pipe_.reset();
        micro_.reset();
        program_.reset();
        QDir::setCurrent(startDir_);
    }

    void dialogOffersThePicturesAndTheTable() {
        OpenPipelined(12);
        TActivityForm& activity = *pipe_->ActivityForm();
        QCOMPARE(activity.ExportAction()->text(), QStringLiteral("Export Diagram..."));
        QVERIFY(activity.PopupMenu()->actions().contains(activity.ExportAction()));
        QCOMPARE(pipe_->ExportDrawingAction()->text(), QStringLiteral("Export Drawing..."));
        // An answer without a value stands for a cancelled dialog. The dialog's properties are
        // still recorded in ui_.Dialogs, and the empty folder checked below shows that cancelling
        // writes nothing.
        ui_.DialogAnswers.push_back(std::nullopt);
        activity.ExportAction()->trigger();
        QCOMPARE(ui_.Dialogs.size(), std::size_t{1});
        const TFileDialog& dialog = ui_.Dialogs.back();
        QCOMPARE(dialog.Title, std::string("Export Diagram"));
        QCOMPARE(dialog.DefaultExt, std::string("png"));
        QVERIFY(dialog.OverwritePrompt);
        // Compared with what ExportDialog() itself builds, so rewording a filter entry needs no
        // change here. The last argument decides whether the table is offered: true for a diagram,
        // false for the architecture drawing.
        QCOMPARE(dialog.Filter, ExportDialog("Export Diagram", "activity.png", true).Filter);
        QVERIFY(QDir(out_->path()).isEmpty());
        // The architecture window offers only the pictures.
        ui_.DialogAnswers.push_back(std::nullopt);
        pipe_->ExportDrawingAction()->trigger();
        QCOMPARE(ui_.Dialogs.back().Title, std::string("Export Drawing"));
        // The file name is left empty because the comparison takes just the Filter from this
        // dialog.
        QCOMPARE(ui_.Dialogs.back().Filter, ExportDialog("Export Drawing", "", false).Filter);
        // Cancelling is not an error and must not bring up a message.
        QVERIFY(ui_.Messages.empty());
    }

    void diagramPngHasTheShownSizeTimesTheRatio() {
        OpenPipelined(12);
        // The casts give both forms the common base type, which the braced list needs to deduce
        // its element type.
        for (TDiagramForm* form : {static_cast<TDiagramForm*>(pipe_->ActivityForm()),
                                   static_cast<TDiagramForm*>(pipe_->UsageForm())}) {
            form->show();
            // The grid has its final size only after the window is exposed; measuring ShownArea()
            // earlier could compare the picture with a size that still changes.
            QVERIFY(QTest::qWaitForWindowExposed(form));
            QTableView& grid = *form->Grid();
            const QSize shown = ShownArea(grid).size();
            // Keeps the size comparisons below from passing on an empty or collapsed grid.
            QVERIFY(shown.width() > 100 && shown.height() > 100);
            // The image is loaded from the path Export() returns. If nothing was written the image
            // is null, its size is 0 x 0 and the comparison fails.
            const QImage screen(Export(form->ExportAction(), QStringLiteral("screen.png"), ScreenPng));
            // The screen picture follows the device pixel ratio, the double one does not. A shown
            // area of 400 x 300 at ratio 1.5 gives 600 x 450 here and 800 x 600 for twice.png.
            QCOMPARE(screen.size(), shown * grid.devicePixelRatioF());
            const QImage twice(Export(form->ExportAction(), QStringLiteral("twice.png"), DoublePng));
            QCOMPARE(twice.size(), shown * 2);
            // The picture is what the grid shows: the colour of the newest row's IF cell or first box.
            const QImage shownImage = grid.grab(ShownArea(grid)).toImage();
            // The point is taken as a fraction of each picture's own size, half the width and a
            // third of the height, so both samples hit the same place in the grid even if the
            // pictures differed in scale. In a 600 x 450 picture that is pixel 300, 150.
            QCOMPARE(screen.pixelColor(screen.width() / 2, screen.height() / 3),
                     shownImage.pixelColor(shownImage.width() / 2, shownImage.height() / 3));
        }
        QVERIFY(ui_.Messages.empty());
    }

    void diagramSvgHoldsTheStageTexts() {
        OpenPipelined(12);
        TActivityForm& activity = *pipe_->ActivityForm();
        activity.show();
        // Exposed first, since the export draws the part of the grid that is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&activity));
        bool wellFormed = false;
        const QStringList texts = SvgTexts(
            ReadFile(Export(activity.ExportAction(), QStringLiteral("activity.svg"), Svg)), wellFormed);
        QVERIFY(wellFormed);
        for (const char* title : ActivityColumnTitles)
            QVERIFY2(texts.contains(QString::fromLatin1(title)), title);
        // The newest row: time 12 and the text of every stage that holds an instruction.
        const TActivityDiagram& diagram = *pipe_->Simulator().ActivityDiagram();
        // Rows are in time order, so the last one belongs to the cycle just run.
        const TActivityRow& newest = diagram.Row(diagram.RowCount() - 1);
        QCOMPARE(newest.Time, 12);
        QVERIFY(texts.contains(QStringLiteral("12")));
        int stages = 0;
        for (const TActivityCell& cell : newest.Cells) {
            // A stage without an instruction has no text to look for.
            if (cell.Empty()) continue;
            ++stages;
            QVERIFY2(texts.contains(QString::fromStdString(cell.Text).simplified()), cell.Text.c_str());
        }
        // Without this lower limit a row of empty cells would pass the loop without a single
        // check.
        QVERIFY(stages >= 3);

        TUsageForm& usage = *pipe_->UsageForm();
        usage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&usage));
        // wellFormed still holds the result for the activity diagram; SvgTexts() overwrites it, so
        // it has to be checked again.
        const QStringList boxes =
            SvgTexts(ReadFile(Export(usage.ExportAction(), QStringLiteral("usage.svg"), Svg)), wellFormed);
        QVERIFY(wellFormed);
        QVERIFY(boxes.contains(QStringLiteral("Instruction")));
        for (const char* label : TUsageDiagram::StageLabels)
            QVERIFY2(boxes.contains(QString::fromLatin1(label)), label);
        const TUsageDiagram& rows = *pipe_->Simulator().UsageDiagram();
        // The last row is the instruction fetched most recently. Finding it shows that the picture
        // holds the end of the table.
        QVERIFY(boxes.contains(QString::fromStdString(rows.Row(rows.RowCount() - 1).Text).simplified()));
        QVERIFY(ui_.Messages.empty());
    }

    void drawingsExportWhatTheWindowShows() {
        OpenPipelined(12);
        TPipeDrawing& drawing = *pipe_->Drawing();
        const QImage screen(Export(pipe_->ExportDrawingAction(), QStringLiteral("pipe.png"), ScreenPng));
        // The expected size is that of the whole drawing widget, not of the part its window
        // happens to show.
        QCOMPARE(screen.size(), drawing.size() * drawing.devicePixelRatioF());
        const QImage twice(Export(pipe_->ExportDrawingAction(), QStringLiteral("pipe2.png"), DoublePng));
        QCOMPARE(twice.size(), drawing.size() * 2);
        bool wellFormed = false;
        const QStringList texts = SvgTexts(
            ReadFile(Export(pipe_->ExportDrawingAction(), QStringLiteral("pipe.svg"), Svg)), wellFormed);
        QVERIFY(wellFormed);
        for (const char* label : {"PC", "IR", "ST1", "RES2"})
            QVERIFY2(texts.contains(QString::fromLatin1(label)), label);
        // The labels above are the same in every cycle. The PC's value depends on the clocking, so
        // this ties the picture to the current state of the simulation.
        QVERIFY(texts.contains(drawing.PCBox()->Text()));
        // Closes the pipelined window before the other architecture opens on the same program. The
        // reference drawing is invalid from here on.
        pipe_.reset();

        micro_ = std::make_unique<TMicroForm>(*program_, ui_, view_);
        micro_->Project().Open("sum.mpr");
        QVERIFY(ShowActive(*micro_));
        // One cycle, so that the uAR box looked up in the SVG below shows a value reached by
        // running.
        QTest::mouseClick(micro_->ClockPanel()->ClockButton(), Qt::LeftButton);
        TMicroDrawing& microDrawing = *micro_->Drawing();
        const QImage micro(Export(micro_->ExportDrawingAction(), QStringLiteral("micro.png"), DoublePng));
        QCOMPARE(micro.size(), microDrawing.size() * 2);
        const QStringList microTexts = SvgTexts(
            ReadFile(Export(micro_->ExportDrawingAction(), QStringLiteral("micro.svg"), Svg)), wellFormed);
        QVERIFY(wellFormed);
        QVERIFY(microTexts.contains(microDrawing.UARBox()->Text()));
        QVERIFY(ui_.Messages.empty());
    }

    void picturesAreInTheWindowsThemeOrInLight() {
        OpenPipelined(12);
        view_.SetTheme(EViewTheme::Dark);
        // Counts pixels of exactly this colour. Blended pixels at the edges of text and lines do
        // not count, so the test needs a colour that fills whole areas.
        const auto count = [](const QImage& image, const QColor& colour) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += image.pixelColor(x, y) == colour ? 1 : 0;
            return n;
        };
        // The memory fill serves as the mark of a theme: each picture must contain a lot of its
        // own theme's colour and not one pixel of the other's.
        const QColor darkMemory = ThemeOf(TTheme::Dark).Memory, lightMemory = ThemeOf(TTheme::Light).Memory;
        // The answer for the check box: false keeps the window's Dark theme, true asks for Light.
        // It has to be queued before the export it belongs to.
        ui_.OptionAnswers.push_back(false);
        const QImage dark(Export(pipe_->ExportDrawingAction(), QStringLiteral("dark.png"), ScreenPng));
        ui_.OptionAnswers.push_back(true);
        const QImage light(Export(pipe_->ExportDrawingAction(), QStringLiteral("light.png"), ScreenPng));
        QCOMPARE(ui_.Dialogs.back().Option, std::string(ExportLightThemeCaption));
        view_.SetTheme(EViewTheme::Light);
        // The window itself is Light now, which gives the reference for the picture exported as
        // Light from the Dark window.
        const QImage shown(Export(pipe_->ExportDrawingAction(), QStringLiteral("shown.png"), ScreenPng));
        // Two memories of some hundred pixels each.
        QVERIFY(count(dark, darkMemory) > 1000);
        QCOMPARE(count(dark, lightMemory), 0);
        QVERIFY(count(light, lightMemory) > 1000);
        QCOMPARE(count(light, darkMemory), 0);
        // Compares size and pixels, so a Light export from a Dark window must also keep the layout
        // and leave no Dark detail behind, not just use the right memory colour.
        QCOMPARE(light, shown);
        QVERIFY(ui_.Messages.empty());
    }

    void darkThemeStaysAfterALightExport() {
        OpenPipelined(2);
        view_.SetTheme(EViewTheme::Dark);
        // Lets pending events of the theme change run before the palette is read as the reference.
        QCoreApplication::processEvents();
        TPipeDrawing& drawing = *pipe_->Drawing();
        const QColor window = drawing.palette().color(QPalette::Window);
        // Lightness runs from 0 to 255. The limit proves that Dark has really reached the drawing;
        // otherwise the comparison after the export could pass with a light palette on both sides.
        QVERIFY(window.lightness() < 80);
        ui_.OptionAnswers.push_back(true);
        Export(pipe_->ExportDrawingAction(), QStringLiteral("light.png"), ScreenPng);
        QCOMPARE(ThemeOf(&drawing).Kind, TTheme::Dark);
        QCOMPARE(drawing.palette().color(QPalette::Window), window);
        // Qt sets this attribute when a widget is given a palette of its own. If the export left
        // one behind, the drawing would no longer simply inherit its colours and could miss a
        // later theme change.
        QVERIFY(!drawing.testAttribute(Qt::WA_SetPalette));
        // view_ outlives this test, so Light is restored for the tests that follow.
        view_.SetTheme(EViewTheme::Light);
    }

    void csvOfTheSumExampleAfterTwelveCycles() {
        // Without forwarding the branch waits in EX for R2, holding the two fetches behind it.
        OpenPipelined(12, false);
        const QByteArray activity =
            ReadFile(Export(pipe_->ActivityForm()->ExportAction(), QStringLiteral("activity.csv"), Csv));
        // ADDI R2 is in WB in cycle 9, while BNEZ is stalled in EX; BNEZ executes in cycle 10 with
        // MEM empty ahead of it. The branch is taken, so cycle 11 fetches the loop's LW again. SW,
        // last seen in ID in cycle 10, and NOP, last seen in ID in cycle 11, go no further. Texts
        // with a comma are quoted, NOP is not, and an empty stage is an empty field.
        QCOMPARE(
            activity,
            Lines({
                "Time,IF,ID,EX,MEM,WB",
                "0,\"addi R1,R0,0x0204\",,,,",
                "1,\"lw   R2,0x0200(R0)\",\"addi R1,R0,0x0204\",,,",
                "2,\"add  R3,R0,R0\",\"lw   R2,0x0200(R0)\",\"addi R1,R0,0x0204\",,",
                "3,\"lw   R4,0x0000(R1)\",\"add  R3,R0,R0\",\"lw   R2,0x0200(R0)\",\"addi R1,R0,0x0204\",",
                "4,\"addi R1,R1,0x0004\",\"lw   R4,0x0000(R1)\",\"add  R3,R0,R0\",\"lw   R2,0x0200(R0)\","
                "\"addi R1,R0,0x0204\"",
                "5,\"addi R2,R2,0xFFFF\",\"addi R1,R1,0x0004\",\"lw   R4,0x0000(R1)\",\"add  R3,R0,R0\","
                "\"lw   R2,0x0200(R0)\"",
                "6,\"add  R3,R3,R4\",\"addi R2,R2,0xFFFF\",\"addi R1,R1,0x0004\",\"lw   R4,0x0000(R1)\","
                "\"add  R3,R0,R0\"",
                "7,\"bnez R2,loop\",\"add  R3,R3,R4\",\"addi R2,R2,0xFFFF\",\"addi R1,R1,0x0004\","
                "\"lw   R4,0x0000(R1)\"",
                "8,\"sw   0x0280(R0),R3\",\"bnez R2,loop\",\"add  R3,R3,R4\",\"addi R2,R2,0xFFFF\","
                "\"addi R1,R1,0x0004\"",
                "9,nop   (stalled),\"sw   0x0280(R0),R3 (stalled)\",\"bnez R2,loop (stalled)\","
                "\"add  R3,R3,R4\",\"addi R2,R2,0xFFFF\"",
                "10,nop  ,\"sw   0x0280(R0),R3\",\"bnez R2,loop\",,\"add  R3,R3,R4\"",
                "11,\"lw   R4,0x0000(R1)\",nop  ,,\"bnez R2,loop\",",
                "12,\"addi R1,R1,0x0004\",\"lw   R4,0x0000(R1)\",,,\"bnez R2,loop\"",
            }));
        // The literal above pins the format; this shows that the file is exactly the string
        // ActivityCsv() makes, with nothing added or converted while writing.
        QCOMPARE(activity.toStdString(), ActivityCsv(*pipe_->Simulator().ActivityDiagram()));

        const QByteArray usage =
            ReadFile(Export(pipe_->UsageForm()->ExportAction(), QStringLiteral("usage.csv"), Csv));
        // A row stands for one fetch, not for one address: 000C and 0010 come twice because the
        // loop is entered again. The empty fields before IF are the cycles before the fetch. BNEZ
        // has seven of them, cycles 0 to 6, and its IF stands under 7. An instruction dropped by
        // the branch keeps empty fields to the end of its row.
        QCOMPARE(usage, Lines({
                            "Instruction,0,1,2,3,4,5,6,7,8,9,10,11,12",
                            "\"0000: addi R1,R0,0x0204\",IF,ID,EX,MEM,WB,,,,,,,,",
                            "\"0004: lw   R2,0x0200(R0)\",,IF,ID,EX,MEM,WB,,,,,,,",
                            "\"0008: add  R3,R0,R0\",,,IF,ID,EX,MEM,WB,,,,,,",
                            "\"000C: lw   R4,0x0000(R1)\",,,,IF,ID,EX,MEM,WB,,,,,",
                            "\"0010: addi R1,R1,0x0004\",,,,,IF,ID,EX,MEM,WB,,,,",
                            "\"0014: addi R2,R2,0xFFFF\",,,,,,IF,ID,EX,MEM,WB,,,",
                            "\"0018: add  R3,R3,R4\",,,,,,,IF,ID,EX,MEM,WB,,",
                            "\"001C: bnez R2,loop\",,,,,,,,IF,ID,EX (stalled),EX,MEM,WB",
                            "\"0020: sw   0x0280(R0),R3\",,,,,,,,,IF,ID (stalled),ID,,",
                            "0024: nop  ,,,,,,,,,,IF (stalled),IF,ID,",
                            "\"000C: lw   R4,0x0000(R1)\",,,,,,,,,,,,IF,ID",
                            "\"0010: addi R1,R1,0x0004\",,,,,,,,,,,,,IF",
                        }));
        QCOMPARE(usage.toStdString(), UsageCsv(*pipe_->Simulator().UsageDiagram()));
        QVERIFY(ui_.Messages.empty());
    }

    void aFileThatCannotBeWrittenIsNamed() {
        OpenPipelined(3);
        // The folder "missing" is not created, so the file cannot be opened for writing.
        const QString file = out_->filePath(QStringLiteral("missing/activity.png"));
        ui_.DialogAnswers.push_back(file.toStdString());
        pipe_->ActivityForm()->ExportAction()->trigger();
        QCOMPARE(ui_.Messages.size(), std::size_t{1});
        QCOMPARE(ui_.Messages.back().Title, std::string("Error"));
        // Just the beginning is compared, because the reason after the colon may depend on the
        // system.
        QVERIFY(ui_.Messages.back().Text.starts_with("Cannot write file " + file.toStdString() + ": "));
        QVERIFY(!QFile::exists(file));
        // A name that cannot be replaced (a folder) leaves what is there and says why.
        const QString folder = out_->filePath(QStringLiteral("folder.svg"));
        // A folder in the file's place blocks the write whatever rights the user running the test
        // has, which a read-only file would not do.
        QVERIFY(QDir().mkdir(folder));
        ui_.DialogAnswers.push_back(folder.toStdString());
        pipe_->ExportDrawingAction()->trigger();
        QCOMPARE(ui_.Messages.size(), std::size_t{2});
        QVERIFY(ui_.Messages.back().Text.starts_with("Cannot write file " + folder.toStdString() + ": "));
        QVERIFY(QFileInfo(folder).isDir());
        // Lists files but not folders, so folder.svg does not appear. An empty list means that
        // neither failed export left a partial or temporary file.
        QCOMPARE(QDir(out_->path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_MAIN(ExportTest)
#include "ExportTest.moc"
