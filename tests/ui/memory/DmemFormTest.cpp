// The data memory window driven like a user would: typing into its grid, its region commands by
// shortcut and key, the size and base menus, and a width that decides the element columns.
#include "UiTestSupport.h"
#include "memory/ToolTestRig.h"

#include "isa/DmemModel.h"
#include "ui/memory/DmemForm.h"
#include "ui/memory/MemoryTableModels.h"
#include "ui/memory/ToolSupport.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>

#include <memory>

using namespace dravik;
using namespace dravik::test;

class DmemFormTest : public QObject {
    Q_OBJECT

private:
    TDmemModel& Model() { return rig_->Sim->DmemModel(); }
    QString Cell(int row, int column) { return CellText(*form_->Grid(), row, column); }
    void SetWord(std::int32_t address, std::uint32_t value) {
        rig_->Sim->DataMemory().SetWord(address / 4, static_cast<TValue>(value));
    }
    void SelectCells(int top, int left, int bottom, int right) {
        ClickCell(*form_->Grid(), top, left);
        ClickCell(*form_->Grid(), bottom, right, Qt::ShiftModifier);
    }

    std::unique_ptr<TToolRig> rig_;
    std::unique_ptr<TDmemForm> form_;

private slots:
    void init() {
        rig_ = std::make_unique<TToolRig>();
        form_ = std::make_unique<TDmemForm>(Model(), rig_->UI);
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
        QCOMPARE(columns, Model().ColumnsForWidth(form_->GridCharacters()));
        QCOMPARE(form_->Grid()->model()->columnCount(), columns + 1);
        form_->resize(form_->width() +
                          40 * QFontMetrics(form_->Grid()->font()).horizontalAdvance(QLatin1Char('0')),
                      form_->height());
        QCoreApplication::processEvents();
        QVERIFY(Model().ElementColumns() > columns);
        QCOMPARE(Model().ElementColumns(), Model().ColumnsForWidth(form_->GridCharacters()));
        QCOMPARE(form_->Grid()->model()->columnCount(), Model().ElementColumns() + 1);
        QCOMPARE(form_->Grid()->model()->rowCount(), Model().RowCount());
        QCOMPARE(Cell(1, 0), QString::fromStdString(Model().AddressText(4 * Model().ElementColumns())));
    }

    void typedValueIsWrittenOnEnter() {
        ClickCell(*form_->Grid(), 0, 2);
        TypeText(QStringLiteral("1234abcd"));
        QVERIFY(form_->SaveAction()->isEnabled()); // typing marks the data modified
        KeyToFocus(Qt::Key_Return);
        QCOMPARE(rig_->DataWord(4), 0x1234ABCDu);
        QCOMPARE(Cell(0, 2), QStringLiteral("1234ABCD"));
        QCOMPARE(form_->Grid()->currentIndex(), form_->Grid()->model()->index(0, 2));
        // Odd text gives what the conversion gives, without failing.
        TypeText(QStringLiteral("zz!?"));
        KeyToFocus(Qt::Key_Return);
        QCOMPARE(rig_->DataWord(4), 0u);
    }

    void ctrlDelClearsTheSelectedCells() {
        for (std::int32_t address = 0; address < 64; address += 4)
            SetWord(address, 0xFFFFFFFF);
        Model().ShowAll();
        SelectCells(0, 1, 1, 2);
        KeyToFocus(Qt::Key_Delete, Qt::ControlModifier);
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
        QCOMPARE(rig_->DataWord(0), 0xFFFFFF00u);
        QCOMPARE(Cell(0, 2), QStringLiteral("FF"));
        QCOMPARE(Cell(0, 4), QStringLiteral("00"));

        // Signed decimal from the pop-up menu: the check marks of both menus follow.
        QAction* signedItem = nullptr;
        for (QAction* action : form_->PopupMenu()->findChildren<QAction*>())
            if (action->text() == QStringLiteral("Signed Decimal")) signedItem = action;
        QVERIFY(signedItem != nullptr);
        signedItem->trigger();
        QVERIFY(form_->BaseAction(2)->isChecked());
        QCOMPARE(Cell(0, 1).trimmed(), QStringLiteral("-1"));
    }

    void randomIsRepeatableAndNamesRows() {
        SelectCells(0, 1, 0, 2);
        QSignalSpy reset(form_->TableModel(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(form_->TableModel(), &QAbstractItemModel::dataChanged);
        KeyToFocus(Qt::Key_R, Qt::ControlModifier);
        QVERIFY(rig_->DataWord(0) != 0u || rig_->DataWord(4) != 0u);
        QCOMPARE(rig_->DataWord(8), 0u);
        QCOMPARE(reset.count(), 0);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 0);
    }

    void fileCommandsAskAndHideOnlyHides() {
        SetWord(0, 5);
        rig_->UI.DialogAnswers.push_back(std::nullopt);
        KeyToFocus(Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(rig_->UI.Dialogs.back().Title, std::string("Save Data Memory"));
        ClickCell(*form_->Grid(), 0, 1);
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
