// The data memory window driven like a user would: typing into its grid, its region commands by
// shortcut and key, the size and base menus, and a width that decides the element columns.
#include "UiTestSupport.h"
#include "memory/ToolTestRig.h"

#include "machine/DmemModel.h"
#include "ui/memory/DmemForm.h"
#include "ui/memory/MemoryTableModels.h"
#include "ui/memory/ToolSupport.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>

#include <memory>

using namespace dravik;
using namespace dravik::test;

// Drives a data memory window with clicks, drags, typing and shortcuts and compares three views of
// the result: the words in the simulator's memory, the state of the table model and the cell
// texts. Column 0 of the grid holds addresses and the elements start at column 1, so in word view
// element n of row r lies at byte 4 * (r * columns + n). The number of columns depends on the
// window's width, which is why the tests ask the model for it. Dialogs are answered from queues in
// the rig, to be filled before the key that opens them.
class DmemFormTest : public QObject {
    Q_OBJECT

private:
    TDmemModel& Model() { return rig_->Sim->DmemModel(); }
    QString Cell(int row, int column) { return CellText(*form_->Grid(), row, column); }
    // Takes a byte address and writes past the table model, so a test that reads cell texts
    // afterwards calls ShowAll first.
    void SetWord(std::int32_t address, std::uint32_t value) {
        rig_->Sim->DataMemory().SetWord(address / 4, static_cast<TValue>(value));
    }
    // A plain click sets one corner and a Shift click extends the selection to the opposite one.
    void SelectCells(int top, int left, int bottom, int right) {
        ClickCell(*form_->Grid(), top, left);
        ClickCell(*form_->Grid(), bottom, right, Qt::ShiftModifier);
    }

    // The pixels a cell needs to show a text whole, measured as the item views draw it: the text, the
    // margin on either side and the grid line.
    int Needed(const QString& text) {
        const QTableView& grid = *form_->Grid();
        // Item views add one pixel to the style's focus margin. With a metric of 2 the margin is 3
        // on either side, so a text needs its own width plus 6, and plus 7 with the grid line.
        const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
        return QFontMetrics(grid.font()).horizontalAdvance(text) + 2 * margin + (grid.showGrid() ? 1 : 0);
    }
    // The grid shows whole element columns and the window is as wide as they are.
    void CheckWholeColumns() {
        const QTableView& grid = *form_->Grid();
        // The element columns share one width, so column 1 stands for them all.
        const int used = grid.columnWidth(0) + Model().ElementColumns() * grid.columnWidth(1);
        QCOMPARE(grid.columnWidth(0), form_->AddressColumnWidth());
        QCOMPARE(grid.columnWidth(1), form_->ElementColumnWidth());
        // At its minimum width the window cannot shrink onto its columns, so there may be room
        // left over and just the lower bound below holds.
        if (form_->width() > form_->minimumWidth()) QCOMPARE(grid.viewport()->width(), used);
        QVERIFY(grid.viewport()->width() >= used);
    }

    // Declared before the form, so that it is also destroyed after it; the form is built on the
    // rig's model and UI.
    std::unique_ptr<TToolRig> rig_;
    std::unique_ptr<TDmemForm> form_;

private slots:
    void init() {
        rig_ = std::make_unique<TToolRig>();
        form_ = std::make_unique<TDmemForm>(Model(), rig_->UI);
        // Checks the model's consistency on its changes and reports breaches as test failures. The
        // form is its parent and deletes it.
        new QAbstractItemModelTester(form_->TableModel(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest, form_.get());
        QVERIFY(ShowActive(*form_));
    }
    void cleanup() {
        form_.reset();
        rig_.reset();
    }

    void elementColumnsFollowTheWidth() {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Data Memory - Untitled.dat"));
        QVERIFY(form_->minimumWidth() >= 300 && form_->minimumHeight() >= 200);
        QVERIFY(QFontInfo(form_->Grid()->font()).fixedPitch());
        const int columns = Model().ElementColumns();
        QCOMPARE(columns, 8); // eight words at first
        CheckWholeColumns();
        // Three columns and a little more: three more columns, and the window snaps to them.
        form_->resize(form_->width() + 3 * form_->ElementColumnWidth() + form_->ElementColumnWidth() / 3,
                      form_->height());
        // The resize has to be handled before the column count and the snapped width can be read.
        QCoreApplication::processEvents();
        QCOMPARE(Model().ElementColumns(), columns + 3);
        CheckWholeColumns();
        QCOMPARE(form_->Grid()->model()->columnCount(), Model().ElementColumns() + 1);
        QCOMPARE(form_->Grid()->model()->rowCount(), Model().RowCount());
        // The second row starts one row of words further on: with 11 columns that is byte 44.
        QCOMPARE(Cell(1, 0), QString::fromStdString(Model().AddressText(4 * Model().ElementColumns())));
        // Most of a column less: one column less.
        form_->resize(form_->width() - (2 * form_->ElementColumnWidth()) / 3, form_->height());
        QCoreApplication::processEvents();
        // Losing two thirds of a column leaves a third of the last one, too little to show it, so
        // 11 columns become 10.
        QCOMPARE(Model().ElementColumns(), columns + 2);
        CheckWholeColumns();
    }

    void everyCellShowsItsWholeText() {
        // The widest texts of every size and base: all bits set, the top bit alone, the lowest number.
        SetWord(0, 0x80000000);
        SetWord(4, 0xFFFFFFFF);
        // Read as signed bytes this word is -128 four times, and the next one is -32768 in each
        // 16-bit half: the longest signed texts of those sizes.
        SetWord(8, 0x80808080);
        SetWord(12, 0x80008000);
        SetWord(16, 0x7FFFFFFF);
        Model().ShowAll();
        QTableView& grid = *form_->Grid();
        for (int size = 0; size < 3; ++size) {
            for (int base = 0; base < 3; ++base) {
                const QString which = QStringLiteral("size %1, base %2").arg(size).arg(base);
                form_->SizeAction(size)->trigger();
                form_->BaseAction(base)->trigger();
                // The new widths give the number of columns at once, before any event is handled.
                const int columns = Model().ElementColumns();
                // Together the two checks pin the count: these columns fit and one more would not.
                // With an address column of 80, elements of 70 and a viewport of 640, only 8
                // passes, as 80 + 560 fits and 80 + 630 does not.
                QVERIFY2(grid.columnWidth(0) + columns * grid.columnWidth(1) <= grid.viewport()->width(),
                         qPrintable(which));
                QVERIFY2(grid.columnWidth(0) + (columns + 1) * grid.columnWidth(1) > grid.viewport()->width(),
                         qPrintable(which));
                // The window snaps to its columns only once events run, and CheckWholeColumns
                // expects the snapped width.
                QCoreApplication::processEvents();
                CheckWholeColumns();
                // rowAt gives -1 when the rows end above the bottom edge; the loop then runs to
                // the model's last row.
                const int lastRow = grid.rowAt(grid.viewport()->height() - 1);
                for (int row = grid.rowAt(0); row <= (lastRow < 0 ? Model().RowCount() - 1 : lastRow); ++row)
                    for (int column = 0; column <= Model().ElementColumns(); ++column) {
                        const QString text = Cell(row, column);
                        QVERIFY2(Needed(text) <= grid.columnWidth(column),
                                 qPrintable(which + QStringLiteral(": \"") + text + QStringLiteral("\"")));
                    }
                if (size == 2 && base == 2) QCOMPARE(Cell(0, 1), QStringLiteral("-2147483648"));
            }
        }
    }

    void aSmallMemoryKeepsItsColumnsWithinItself() {
        // The form goes first, because assigning a new rig destroys the old one with the model the
        // form is built on.
        form_.reset();
        rig_ = std::make_unique<TToolRig>(32, 64);
        form_ = std::make_unique<TDmemForm>(Model(), rig_->UI);
        QVERIFY(ShowActive(*form_));
        for (int size : {0, 2, 1}) {
            form_->SizeAction(size)->trigger();
            // Widened again for each size, since the window has snapped to its columns in the
            // round before.
            form_->resize(form_->screen()->availableGeometry().width(), form_->height());
            QCoreApplication::processEvents();
            // A row may not hold more elements than the 64 bytes of memory do, such as 16 words of
            // 4 bytes.
            QVERIFY(Model().ElementColumns() <= 64 / Model().Unit());
            QCOMPARE(form_->Grid()->model()->columnCount(), Model().ElementColumns() + 1);
            QCOMPARE(form_->Grid()->model()->rowCount(), Model().RowCount());
            CheckWholeColumns();
        }
    }

    void dragSelectsARange() {
        DragCells(*form_->Grid(), 1, 1, 3, 4);
        QCOMPARE(Model().Selection(), (TGridRect{1, 1, 3, 4}));
        // Rows 1 to 3 by columns 1 to 4 make 12 cells.
        QCOMPARE(form_->Grid()->selectionModel()->selectedIndexes().size(), 12);
        // The region commands act on the dragged range.
        for (std::int32_t address = 0; address < 256; address += 4)
            SetWord(address, 0xFFFFFFFF);
        KeyToFocus(Qt::Key_Delete);
        // With 8 columns the checks below read byte 32 (first selected cell), 108 (last one), 112
        // (just right of it) and 0 (the row above). The last two must keep their ones.
        const int c = Model().ElementColumns();
        QCOMPARE(rig_->DataWord(4 * c), 0u);
        QCOMPARE(rig_->DataWord(4 * (3 * c + 3)), 0u);
        QCOMPARE(rig_->DataWord(4 * (3 * c + 4)), 0xFFFFFFFFu);
        QCOMPARE(rig_->DataWord(0), 0xFFFFFFFFu);
    }

    void typedValueIsWrittenOnEnter() {
        ClickCell(*form_->Grid(), 0, 2);
        TypeText(QStringLiteral("1234abcd"));
        QVERIFY(form_->SaveAction()->isEnabled()); // typing marks the data modified
        KeyToFocus(Qt::Key_Return);
        // Grid column 2 is the second word, at byte 4.
        QCOMPARE(rig_->DataWord(4), 0x1234ABCDu);
        QCOMPARE(Cell(0, 2), QStringLiteral("1234ABCD"));
        // Enter writes the value but stays on the cell, so the next text goes into the same word.
        QCOMPARE(form_->Grid()->currentIndex(), form_->Grid()->model()->index(0, 2));
        // Odd text gives what the conversion gives, without failing.
        TypeText(QStringLiteral("zz!?"));
        KeyToFocus(Qt::Key_Return);
        QCOMPARE(rig_->DataWord(4), 0u);
    }

    void ctrlDelClearsTheSelectedCells() {
        for (std::int32_t address = 0; address < 64; address += 4)
            SetWord(address, 0xFFFFFFFF);
        // Needed for the FFFFFFFF check below, because SetWord does not tell the grid.
        Model().ShowAll();
        SelectCells(0, 1, 1, 2);
        KeyToFocus(Qt::Key_Delete, Qt::ControlModifier);
        // The 2 by 2 block covers two words in each of two rows: bytes 0, 4, 32 and 36 with 8
        // columns. Byte 8, right of the block, must survive.
        const int c = Model().ElementColumns();
        QCOMPARE(rig_->DataWord(0), 0u);
        QCOMPARE(rig_->DataWord(4), 0u);
        QCOMPARE(rig_->DataWord(4 * c), 0u);
        QCOMPARE(rig_->DataWord(4 * c + 4), 0u);
        QCOMPARE(rig_->DataWord(8), 0xFFFFFFFFu);
        QCOMPARE(Cell(0, 3), QStringLiteral("FFFFFFFF"));
        QCOMPARE(Cell(0, 1), QStringLiteral("00000000"));
        QVERIFY(form_->SaveAction()->isEnabled());

        // The Delete key clears a selection of more than one cell too.
        SelectCells(0, 3, 0, 4);
        KeyToFocus(Qt::Key_Delete);
        QCOMPARE(rig_->DataWord(8), 0u);
        QCOMPARE(rig_->DataWord(12), 0u);
    }

    void fillAsksForTheValueInByteView() {
        form_->SizeAction(0)->trigger();
        QVERIFY(form_->SizeAction(0)->isChecked());
        QVERIFY(!form_->SizeAction(2)->isChecked());
        QCOMPARE(Model().Size(), 0);
        QCOMPARE(Cell(0, 1), QStringLiteral("00"));
        SelectCells(0, 1, 0, 3);
        rig_->UI.InputAnswers.push_back(std::string("FF"));
        KeyToFocus(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(rig_->UI.Inputs.back(), std::string("Enter fill value:"));
        // Three bytes were filled from address 0 and the fourth stays 0, so the byte at the lowest
        // address is the word's highest.
        QCOMPARE(rig_->DataWord(0), 0xFFFFFF00u);
        QCOMPARE(Cell(0, 2), QStringLiteral("FF"));
        QCOMPARE(Cell(0, 4), QStringLiteral("00"));

        // Signed decimal from the pop-up menu: the check marks of both menus follow.
        QAction* signedItem = nullptr;
        // findChildren also searches nested menus, so the entry is found by its caption wherever
        // it sits.
        for (QAction* action : form_->PopupMenu()->findChildren<QAction*>())
            if (action->text() == QStringLiteral("Signed Decimal")) signedItem = action;
        QVERIFY(signedItem != nullptr);
        signedItem->trigger();
        QVERIFY(form_->BaseAction(2)->isChecked());
        QCOMPARE(Cell(0, 1).trimmed(), QStringLiteral("-1"));
    }

    void randomIsRepeatableAndNamesRows() {
        SelectCells(0, 1, 0, 2);
        // The spies start after the selection is made, so they record just what the random command
        // signals.
        QSignalSpy reset(form_->TableModel(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(form_->TableModel(), &QAbstractItemModel::dataChanged);
        KeyToFocus(Qt::Key_R, Qt::ControlModifier);
        // One of the two random words may come out as 0, so either being nonzero is enough.
        QVERIFY(rig_->DataWord(0) != 0u || rig_->DataWord(4) != 0u);
        QCOMPARE(rig_->DataWord(8), 0u);
        // The command must report the changed row alone: a model reset would also drop the grid's
        // selection.
        QCOMPARE(reset.count(), 0);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 0);
    }

    void fileCommandsAskAndHideOnlyHides() {
        SetWord(0, 5);
        // An empty answer stands for a cancelled file dialog.
        rig_->UI.DialogAnswers.push_back(std::nullopt);
        KeyToFocus(Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(rig_->UI.Dialogs.back().Title, std::string("Save Data Memory"));
        ClickCell(*form_->Grid(), 0, 1);
        // Typing marks the data modified, which makes Ctrl+N ask before it discards anything.
        // Cancel must leave the typed 7 in place.
        TypeText(QStringLiteral("7"));
        KeyToFocus(Qt::Key_Return);
        rig_->UI.MessageAnswers.push_back(TMsgResult::Cancel);
        KeyToFocus(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(rig_->UI.Messages.back().Title, std::string("Data Memory - Confirm"));
        QCOMPARE(rig_->DataWord(0), 7u); // cancelled

        QSignalSpy hidden(form_.get(), &TDmemForm::Hidden);
        KeyToFocus(Qt::Key_F4);
        QVERIFY(!form_->isVisible());
        QCOMPARE(hidden.count(), 1);
    }
};

QTEST_MAIN(DmemFormTest)
#include "DmemFormTest.moc"
