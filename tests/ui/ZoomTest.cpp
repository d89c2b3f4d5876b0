// The zoom of the tool windows and of the architecture window's presentation mode: every grid scales
// its fonts, rows and columns with the program-wide zoom and shows its texts whole at 50, 100 and 300
// per cent; zooming back gives every size exactly again; presentation mode shows the window full
// screen at 175% and gives the zoom back when it ends.
#include "UiTestSupport.h"

#include "pipe/PipeProject.h"
#include "ui/app/DravikApplication.h"
#include "ui/isa/ConfigForm.h"
#include "ui/memory/BreakForm.h"
#include "ui/memory/DmemForm.h"
#include "ui/memory/ImemForm.h"
#include "ui/memory/ToolSupport.h"
#include "ui/pipe/PipeDrawing.h"
#include "ui/pipe/PipeForm.h"
#include "ui/pipetools/DiagramForms.h"
#include "ui/pipetools/DiagramTableModels.h"
#include "ui/pipetools/PipeCodeForm.h"
#include "ui/widgets/DatapathForm.h"
#include "ui/widgets/EditInteger.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <initializer_list>
#include <string>

using namespace dravik;
using namespace dravik::test;

namespace {

// A grid's sizes: its font, its rows and each column (-1 for a stretched one).
struct TGridSizes {
    qreal Points = 0;
    int Rows = 0;
    QList<int> Columns;
};

bool Stretched(const QTableView& grid, int column) {
    const QHeaderView& header = *grid.horizontalHeader();
    return header.sectionResizeMode(column) == QHeaderView::Stretch ||
           (header.stretchLastSection() && column == header.count() - 1);
}

TGridSizes SizesOf(const QTableView& grid) {
    TGridSizes sizes{grid.font().pointSizeF(), grid.verticalHeader()->defaultSectionSize(), {}};
    // A stretched column takes what the window leaves: not a size of its own.
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        sizes.Columns << (Stretched(grid, column) ? -1 : grid.columnWidth(column));
    return sizes;
}

// The first cell of the grid's first rows whose text is wider than its column, described; empty
// when there is none. The cells are measured in their own fonts where the model gives one.
QString CutCell(const QTableView& grid) {
    const QAbstractItemModel& model = *grid.model();
    for (int row = 0; row < std::min(model.rowCount(), 40); ++row)
        for (int column = 0; column < model.columnCount(); ++column) {
            if (Stretched(grid, column)) continue;
            const QModelIndex index = model.index(row, column);
            const QString text = index.data().toString();
            const QVariant font = index.data(Qt::FontRole);
            const int need = font.isValid() ? tool::CellWidthFor(grid, text, font.value<QFont>())
                                            : tool::CellWidthFor(grid, text);
            if (!text.isEmpty() && need > grid.columnWidth(column))
                return QStringLiteral("%1: \"%2\" needs %3 in a column %4 wide")
                    .arg(grid.objectName(), text)
                    .arg(need)
                    .arg(grid.columnWidth(column));
        }
    return {};
}

QMenu* MenuOf(const QMainWindow& window, const QString& title) {
    for (QAction* entry : window.menuBar()->actions())
        if (entry->text() == title) return entry->menu();
    return nullptr;
}

} // namespace

class ZoomTest : public QObject, TFormFixture<TPipeForm> {
    Q_OBJECT

private:
    // The grids of the pipelined window's tool windows, with the diagrams on and ten cycles of sum.
    QList<QTableView*> Grids() {
        return {form_->ImemForm()->Grid(), form_->DmemForm()->Grid(), form_->FunctionalityForm()->Grid(),
                form_->ActivityForm()->Grid(), form_->UsageForm()->Grid()};
    }

private slots:
    void init() {
        NewProgram();
        QVERIFY(!program_->LoadConfiguration(DRAVIK_SOURCE_DIR "/examples/Dravik.dcf")); // not corrupt
        QVERIFY(OpenForm());
        form_->Project().Open(DRAVIK_SOURCE_DIR "/examples/sum.ppr");
        QVERIFY(ui_.Messages.empty());
        form_->EnableDiagramsAction()->trigger();
        for (int cycle = 0; cycle < 10; ++cycle)
            QTest::mouseClick(form_->ClockPanel()->ClockButton(), Qt::LeftButton);
        form_->InstructionMemoryAction()->trigger();
        form_->DataMemoryAction()->trigger();
        form_->FunctionalityAction()->trigger();
        form_->ActivityDiagramAction()->trigger();
        form_->UsageDiagramAction()->trigger();
    }
    void cleanup() { CloseAll(); }

    void gridsScaleTheirFontsRowsAndColumnsAndShowTheirTextsWhole() {
        QList<TGridSizes> normal;
        for (const QTableView* grid : Grids()) {
            normal << SizesOf(*grid);
            QVERIFY2(CutCell(*grid).isEmpty(), qPrintable(CutCell(*grid)));
        }
        const QFont stage =
            form_->ActivityForm()->TableModel()->index(1, 1).data(Qt::FontRole).value<QFont>();
        for (const int zoom : {50, 300, 100, 67, 175}) {
            view_.SetZoom(zoom);
            QCoreApplication::processEvents();
            const QList<QTableView*> grids = Grids();
            for (qsizetype k = 0; k < grids.size(); ++k) {
                const QTableView& grid = *grids[k];
                const QString where = QStringLiteral("%1 at %2%").arg(grid.objectName()).arg(zoom);
                const TGridSizes sizes = SizesOf(grid);
                QVERIFY2(qFuzzyCompare(sizes.Points, normal[k].Points * zoom / 100), qPrintable(where));
                // Rows and columns grow and shrink with the zoom, about as much as their texts (a column
                // fitted to its text keeps its cell margins, a small font shrinks less than the zoom).
                const auto follows = [zoom](int size, int at100) {
                    const double zoomed = at100 * zoom / 100.0;
                    return zoom >= 100 ? size >= zoomed * 0.75 && size <= zoomed * 1.3 + 2
                                       : size <= at100 && size >= zoomed - 1;
                };
                QVERIFY2(follows(sizes.Rows, normal[k].Rows),
                         qPrintable(where + QStringLiteral(": rows %1 high").arg(sizes.Rows)));
                for (qsizetype c = 0; c < sizes.Columns.size(); ++c)
                    if (!Stretched(grid, static_cast<int>(c)))
                        QVERIFY2(
                            follows(sizes.Columns[c], normal[k].Columns[c]),
                            qPrintable(where +
                                       QStringLiteral(": column %1 %2 wide").arg(c).arg(sizes.Columns[c])));
                QVERIFY2(CutCell(grid).isEmpty(), qPrintable(CutCell(grid)));
                // (The data memory shows as many columns as its width holds.)
                if (zoom == 100) {
                    const qsizetype shared = std::min(sizes.Columns.size(), normal[k].Columns.size());
                    QVERIFY2(sizes.Points == normal[k].Points && sizes.Rows == normal[k].Rows &&
                                 sizes.Columns.first(shared) == normal[k].Columns.first(shared),
                             qPrintable(where));
                }
            }
            const QFont zoomed =
                form_->ActivityForm()->TableModel()->index(1, 1).data(Qt::FontRole).value<QFont>();
            QVERIFY(qFuzzyCompare(zoomed.pointSizeF(), stage.pointSizeF() * zoom / 100));
        }
    }

    // One zoom for the whole program: a tool window's Zoom In zooms the drawing too. Every window
    // that shows a grid or a drawing has the View menu's zoom entries.
    void theZoomIsOneForAllWindows() {
        for (QMainWindow* window : std::initializer_list<QMainWindow*>{
                 form_.get(), form_->ImemForm(), form_->DmemForm(), form_->BreakForm(),
                 form_->FunctionalityForm(), form_->ActivityForm(), form_->UsageForm()}) {
            const QMenu* view = MenuOf(*window, QStringLiteral("&View"));
            QVERIFY2(view != nullptr, qPrintable(window->objectName()));
            QStringList captions;
            for (const QAction* action : view->actions())
                captions << action->text();
            for (const char* caption : {"Zoom &In", "Zoom &Out", "&Actual Size"})
                QVERIFY2(captions.contains(QLatin1String(caption)), qPrintable(window->objectName()));
        }
        const qreal points = MenuOf(*form_, QStringLiteral("&File"))->font().pointSizeF();
        QVERIFY(ShowActive(*form_->ImemForm()));
        QTest::keyClick(form_->ImemForm(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(view_.Zoom(), 110);
        QCOMPARE(form_->Drawing()->Zoom(), 110);
        // The menus too, which are windows of their own.
        for (const QMainWindow* window :
             std::initializer_list<const QMainWindow*>{form_.get(), form_->ImemForm()})
            QVERIFY(
                qFuzzyCompare(MenuOf(*window, QStringLiteral("&File"))->font().pointSizeF(), points * 1.1));
        QVERIFY(ShowActive(*form_));
        QTest::keyClick(form_.get(), Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(view_.Zoom(), 100);
        QCOMPARE(form_->Drawing()->Zoom(), 100);
    }

    // The configuration window, which the application object owns, follows the program's zoom.
    void theConfigurationWindowFollowsTheZoom() {
        QTemporaryDir folder;
        TDravikApplication application(ui_);
        application.Start(folder.path().toStdString());
        const QTableView& grid = *application.ConfigForm().InstructionGrid();
        const TGridSizes normal = SizesOf(grid);
        application.ViewSettings().SetZoom(200);
        const TGridSizes zoomed = SizesOf(grid);
        QCOMPARE(zoomed.Points, 2 * normal.Points);
        QVERIFY(zoomed.Rows >= 2 * normal.Rows - 2);
        QVERIFY(zoomed.Columns.front() >= 3 * normal.Columns.front() / 2);
        QVERIFY2(CutCell(grid).isEmpty(), qPrintable(CutCell(grid)));
        application.ViewSettings().ActualSize();
        QCOMPARE(SizesOf(grid).Rows, normal.Rows);
        QCOMPARE(SizesOf(grid).Columns, normal.Columns);
    }

    // At a large zoom the clock panel takes two rows rather than make the window wider than the
    // screen; every control stays whole inside it.
    void theClockPanelWrapsRatherThanLeaveTheScreen() {
        TClockPanel& panel = *form_->ClockPanel();
        form_->resize(1000, 700);
        QCoreApplication::processEvents();
        QVERIFY(!panel.Wrapped());
        const int oneRow = panel.height();
        view_.SetZoom(300);
        QCoreApplication::processEvents();
        form_->resize(form_->screen()->availableGeometry().width() - 40, 700);
        QCoreApplication::processEvents();
        QVERIFY(panel.Wrapped());
        QVERIFY(form_->minimumSizeHint().width() <= form_->screen()->availableGeometry().width());
        QVERIFY(panel.height() > 2 * oneRow);
        for (const QWidget* control : std::initializer_list<const QWidget*>{
                 panel.ResetButton(), panel.MultipleCycles(), panel.CycleCount(), panel.TimeField(),
                 panel.ClockButton(), panel.RewindButton()}) {
            QVERIFY2(panel.rect().contains(control->geometry()),
                     qPrintable(control->metaObject()->className()));
            QVERIFY(control->width() >= control->minimumSizeHint().width());
        }
        view_.ActualSize();
        form_->resize(1000, 700);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!panel.Wrapped());
        QCOMPARE(panel.height(), oneRow);
    }

    void presentationModeShowsTheWindowFullScreenAtItsZoom() {
        view_.SetZoom(90);
        QVERIFY(ShowActive(*form_));
        QAction* presentation = form_->PresentationModeAction();
        QCOMPARE(presentation->shortcut(), QKeySequence(Qt::Key_F11));
        const QList<QAction*> entries = MenuOf(*form_, QStringLiteral("&View"))->actions();
        const qsizetype at = entries.indexOf(presentation);
        QVERIFY(at > 0);
        QCOMPARE(entries[at - 1]->text(), QStringLiteral("&Actual Size")); // with the zoom entries
        QTest::keyClick(form_.get(), Qt::Key_F11);
        QVERIFY(presentation->isChecked());
        QCOMPARE(view_.Zoom(), TArchitectureForm::PresentationZoom);
        QCOMPARE(form_->Drawing()->Zoom(), 175);
        QTRY_VERIFY(form_->isFullScreen());
        QTest::keyClick(form_.get(), Qt::Key_F11);
        QVERIFY(!presentation->isChecked());
        QCOMPARE(view_.Zoom(), 90);
        QTRY_VERIFY(!form_->isFullScreen());
    }
};

QTEST_MAIN(ZoomTest)
#include "ZoomTest.moc"
