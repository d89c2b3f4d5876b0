// The pipeline diagram windows over the diagrams of a running pipelined machine: rows added by the
// clock, the cell colours and hatching drawn, the usage time lines and their title, and Hide Form.
#include "UiTestSupport.h"
#include "memory/ToolTestRig.h"

#include "machine/ImemModel.h"
#include "pipe/PipeDiagrams.h"
#include "ui/pipetools/DiagramForms.h"
#include "ui/pipetools/DiagramTableModels.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>

#include <cmath>

#include <memory>
#include <string>
#include <vector>

using namespace dravik;
using namespace dravik::test;

class DiagramFormsTest : public QObject {
    Q_OBJECT

private:
    void Load(const std::vector<std::string>& lines) {
        TImemModel& imem = rig_->Sim->ImemModel();
        for (std::size_t row = 0; row < lines.size(); ++row) {
            imem.SetCellText(static_cast<int>(row), TImemModel::InstructionColumn, lines[row]);
            imem.CommitEdit();
        }
    }
    void Clock(int cycles) {
        for (int i = 0; i < cycles; ++i)
            rig_->Sim->ClockCommand();
    }
    static QColor Colour(int colour) {
        const TRgb rgb = DiagramColours[static_cast<std::size_t>(colour)];
        return QColor(rgb.Red, rgb.Green, rgb.Blue);
    }
    // The colour drawn near the right edge of a cell, where no text reaches.
    static QColor DrawnColour(QTableView& grid, int row, int column) {
        const QImage image = grid.viewport()->grab().toImage();
        const QRect cell = grid.visualRect(grid.model()->index(row, column));
        return image.pixelColor(cell.right() - 3, cell.center().y());
    }

    // The pixels a cell needs to show its text whole: the text in the font, the item view's margins
    // on both sides and the grid line.
    static int NeededWidth(const QTableView& grid, const QFont& font, const QString& text) {
        const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
        return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 2 * margin + 1;
    }

    std::unique_ptr<TToolRig> rig_;
    std::unique_ptr<TActivityForm> activity_;
    std::unique_ptr<TUsageForm> usage_;

private slots:
    void init() {
        rig_ = std::make_unique<TToolRig>();
        Load({"addi R1,R0,1", "lw R2,0(R1)", "add R3,R2,R2", "sw R3,4(R0)"});
        rig_->Sim->EnableDiagrams(true);
        rig_->Sim->ResetCommand();
        activity_ = std::make_unique<TActivityForm>(*rig_->Sim->ActivityDiagram(), *rig_->Sim->PipeHistory(),
                                                    rig_->UI);
        usage_ =
            std::make_unique<TUsageForm>(*rig_->Sim->UsageDiagram(), *rig_->Sim->PipeHistory(), rig_->UI);
        for (QAbstractItemModel* model : {static_cast<QAbstractItemModel*>(activity_->TableModel()),
                                          static_cast<QAbstractItemModel*>(usage_->TableModel())})
            new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                         model);
        QVERIFY(ShowActive(*activity_));
        usage_->show();
    }
    void cleanup() {
        // The windows go before the diagrams they listen to.
        usage_.reset();
        activity_.reset();
        rig_.reset();
    }

    void activityRowsFollowTheClock() {
        QCOMPARE(activity_->windowTitle(), QStringLiteral("Pipeline Activity Diagram"));
        QAbstractItemModel* model = activity_->Grid()->model();
        QCOMPARE(model->columnCount(), 6);
        QCOMPARE(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("MEM"));
        QVERIFY(model->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        // After Reset: one row, time 0, only IF holds an instruction.
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->data(model->index(0, 0)).toString(), QStringLiteral("0"));
        QCOMPARE(model->data(model->index(0, 1)).toString(),
                 QString::fromStdString(rig_->Program.Assembler().DisassembleWord(
                     static_cast<std::int32_t>(rig_->Assembled("addi R1,R0,1")), 0)));
        QCOMPARE(model->data(model->index(0, 2)).toString(), QString());

        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        Clock(3);
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(model->data(model->index(3, 0)).toString(), QStringLiteral("3"));
        // The first instruction keeps its colour (yellow) as it moves on; the next ones get the next
        // colours.
        QCOMPARE(model->data(model->index(2, 3), Qt::BackgroundRole).value<QColor>(), Colour(ColourYellow));
        QCOMPARE(model->data(model->index(2, 2), Qt::BackgroundRole).value<QColor>(), Colour(ColourLime));
        QCOMPARE(DrawnColour(*activity_->Grid(), 2, 3), Colour(ColourYellow));
        QCOMPARE(DrawnColour(*activity_->Grid(), 0, 2), QColor(Qt::white));
    }

    void stalledCellsAreHatched() {
        // The add waits in ID for the load's data.
        Clock(6);
        QAbstractItemModel* model = activity_->Grid()->model();
        int stalledRow = -1;
        for (int row = 0; row < model->rowCount() && stalledRow < 0; ++row)
            if (model->data(model->index(row, 2), StalledRole).toBool()) stalledRow = row;
        QVERIFY(stalledRow >= 0);
        const QColor fill = model->data(model->index(stalledRow, 2), Qt::BackgroundRole).value<QColor>();
        const QImage image = activity_->Grid()->viewport()->grab().toImage();
        const QRect cell = activity_->Grid()->visualRect(model->index(stalledRow, 2));
        bool grey = false, plain = false;
        for (int x = cell.center().x(); x < cell.right() - 1; ++x) {
            const QColor drawn = image.pixelColor(x, cell.center().y() + 2);
            grey = grey || drawn == QColor(Qt::gray);
            plain = plain || drawn == fill;
        }
        QVERIFY(grey && plain);
    }

    void usageRowsShowTheTimeLines() {
        QCOMPARE(usage_->windowTitle(), QStringLiteral("Pipeline Usage Diagram"));
        QAbstractItemModel* model = usage_->Grid()->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Instruction"));
        QCOMPARE(usage_->Grid()->columnWidth(0), TUsageDiagram::InstructionColumnWidth);
        QCOMPARE(usage_->Grid()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        QVERIFY(!model->headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());
        Clock(4);
        QCOMPARE(model->rowCount(), rig_->Sim->UsageDiagram()->RowCount());
        QVERIFY(model->rowCount() >= 4);
        QVERIFY(model->data(model->index(1, 0)).toString().startsWith(QStringLiteral("0004: lw")));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(),
                 QString::fromStdString(rig_->Sim->UsageDiagram()->TimeLineTitle()));
        // Scrolled to the top: the time lines start at time 0 and the first box is a yellow IF.
        usage_->Grid()->scrollToTop();
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Time: 0"));
        const QImage image = usage_->Grid()->viewport()->grab().toImage();
        const QRect cell = usage_->Grid()->visualRect(model->index(0, 1));
        QCOMPARE(image.pixelColor(cell.left() + 2, cell.top() + 3), Colour(ColourYellow));
        QCOMPARE(image.pixelColor(cell.left() + TUsageDiagram::CycleWidth + 2, cell.top() + 3),
                 Colour(ColourLime));
    }

    void usageRowsShowWholeInstructions() {
        // Instructions with wide operands get a usage row each, shown whole.
        Load({"addi R31,R30,0x7FFF", "sw R31,0x7FFC(R30)", "lw R29,0x7FF8(R31)", "sub R31,R30,R29"});
        rig_->Sim->ResetCommand();
        Clock(6);
        QTableView& usage = *usage_->Grid();
        QVERIFY(usage.model()->rowCount() >= 4);
        for (int row = 0; row < usage.model()->rowCount(); ++row) {
            const QString text = usage.model()->data(usage.model()->index(row, 0)).toString();
            QVERIFY2(NeededWidth(usage, usage.font(), text) <= usage.columnWidth(0), qPrintable(text));
        }
        // A width the user chose stays as the rows come in.
        usage.setColumnWidth(0, 120);
        Clock(3);
        QCOMPARE(usage.columnWidth(0), 120);
    }

    void activityTimeColumnHoldsTheWidestCycle() {
        // The cycle counter's widest value, ten digits, in the time column's font.
        QTableView& activity = *activity_->Grid();
        const QFont font = activity.model()->data(activity.model()->index(0, 0), Qt::FontRole).value<QFont>();
        for (const QChar digit : QStringLiteral("0123456789")) {
            const QString time(10, digit);
            QVERIFY2(NeededWidth(activity, font, time) <= activity.columnWidth(0), qPrintable(time));
        }
    }

    void windowsOpenScrolledToTheNewestRow() {
        // Windows created hidden, as switching the diagrams on does, and shown after a long run.
        usage_.reset();
        activity_.reset();
        Clock(100);
        TActivityForm activity(*rig_->Sim->ActivityDiagram(), *rig_->Sim->PipeHistory(), rig_->UI);
        TUsageForm usage(*rig_->Sim->UsageDiagram(), *rig_->Sim->PipeHistory(), rig_->UI);
        Clock(20);
        for (TDiagramForm* form :
             {static_cast<TDiagramForm*>(&activity), static_cast<TDiagramForm*>(&usage)}) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
            QTableView& grid = *form->Grid();
            const int newest = grid.model()->rowCount() - 1;
            QVERIFY(newest > 60);
            QVERIFY(grid.viewport()->rect().contains(grid.visualRect(grid.model()->index(newest, 0))));
            // Scrolled up, hidden and shown again: the newest row once more.
            grid.scrollToTop();
            form->hide();
            form->show();
            QVERIFY(grid.viewport()->rect().contains(grid.visualRect(grid.model()->index(newest, 0))));
        }
        // The usage diagram's time lines start at its first visible row.
        QCOMPARE(usage.Grid()->verticalScrollBar()->value(), usage.Grid()->verticalScrollBar()->maximum());
        QCOMPARE(rig_->Sim->UsageDiagram()->FirstVisibleRow(), usage.Grid()->rowAt(0));
        QCOMPARE(usage.Grid()->model()->headerData(1, Qt::Horizontal).toString(),
                 QString::fromStdString(rig_->Sim->UsageDiagram()->TimeLineTitle()));
    }

    void hideFormOnlyHides() {
        QSignalSpy hidden(activity_.get(), &TActivityForm::Hidden);
        KeyToFocus(Qt::Key_F4);
        QVERIFY(!activity_->isVisible());
        QCOMPARE(hidden.count(), 1);
        QVERIFY(usage_->PopupMenu()->actions().contains(usage_->HideAction()));
        usage_->HideAction()->trigger();
        QVERIFY(!usage_->isVisible());
    }
};

QTEST_MAIN(DiagramFormsTest)
#include "DiagramFormsTest.moc"
