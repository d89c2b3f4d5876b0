// The pipeline functionality window driven like a user would: clicks on its grid and value list,
// typing in Edit Mode, Fill over selected rows and the file commands by shortcut.
#include "UiTestSupport.h"
#include "memory/ToolTestRig.h"

#include "pipe/PipeCode.h"
#include "ui/memory/ToolSupport.h"
#include "ui/pipetools/PipeCodeForm.h"
#include "ui/pipetools/PipeCodeTableModel.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>

#include <algorithm>
#include <memory>

using namespace dravik;
using namespace dravik::test;

// Drives a pipeline functionality window with real mouse and key events, then checks both the
// table behind it and what the window shows. Every test gets a new rig, table and form from init,
// so no test sees the edits of another. Checks on code_ read the stored value index of a cell,
// while checks on the grid's model read the text shown for it. Questions and file dialogs are
// answered from queues in the rig's UI, which a test fills before it presses the shortcut.
class PipeCodeFormTest : public QObject {
    Q_OBJECT

private:
    // The PipeCol constants number the columns of the table, not those of the grid, so every grid
    // access goes through this mapping. Opcodes need none: they serve directly as grid rows.
    static int GridColumn(int column) { return TPipeCodeTableModel::GridColumn(column); }
    void ClickTableCell(int opcode, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ClickCell(*form_->Grid(), opcode, GridColumn(column), modifiers);
    }
    // Cells store an index into their column's value list, so expected values are looked up by
    // text. A text missing from the column gives the size of the list, one past the last index.
    int IndexOf(int column, const std::string& text) {
        const auto& values = code_->ColumnValues(column);
        return static_cast<int>(std::find(values.begin(), values.end(), text) - values.begin());
    }
    // Clicks the entry of the open value list.
    void ClickValue(const QString& text) {
        QListWidget* list = form_->ValueList();
        // An unknown text fails the test here, before first() is called on an empty list.
        const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
        QVERIFY(!items.isEmpty());
        // The click goes to the centre of the entry in viewport coordinates. An entry scrolled out
        // of sight would have its centre outside the viewport and the click would miss it.
        list->scrollToItem(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }

    // Declared in order of dependency: the table is built on parts of the rig and the form on the
    // table.
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TToolRig> rig_;
    std::unique_ptr<TPipeCode> code_;
    std::unique_ptr<TPipeCodeForm> form_;

private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        rig_ = std::make_unique<TToolRig>();
        code_ = std::make_unique<TPipeCode>(rig_->Program.Configuration(), rig_->Program.Encoding(),
                                            rig_->Program.FileIO(), rig_->UI);
        form_ = std::make_unique<TPipeCodeForm>(*code_, rig_->UI);
        // The listener is part of the form, so it can be set only once the form exists.
        code_->SetListener(&form_->Listener());
        // Watches the model through the whole test and reports a broken model rule as a test
        // failure. The form is its parent and deletes it.
        new QAbstractItemModelTester(form_->TableModel(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest, form_.get());
        QVERIFY(ShowActive(*form_));
    }
    void cleanup() {
        // The reverse of the order in init, so that nothing outlives an object it was built on.
        form_.reset();
        code_.reset();
        rig_.reset();
        folder_.reset();
    }

    void opensInDropdownModeWithTheTitles() {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Pipeline Functionality - Untitled.pfu"));
        QCOMPARE(form_->StatusPanel(0)->text(), QStringLiteral("Dropdown Mode"));
        QVERIFY(form_->DropdownAction()->isChecked());
        QVERIFY(!form_->SaveAction()->isEnabled());
        QAbstractItemModel* model = form_->Grid()->model();
        QCOMPARE(model->columnCount(), 9);
        QCOMPARE(model->headerData(GridColumn(PipeColAlu), Qt::Horizontal).toString(), QStringLiteral("ALU"));
        QCOMPARE(model->headerData(GridColumn(PipeColExtend), Qt::Horizontal).toString(),
                 QStringLiteral("IR extend"));
        QCOMPARE(model->headerData(TToolRig::OpAddi, Qt::Vertical).toString(), QStringLiteral("addi"));
        QVERIFY(form_->findChild<QLabel*>(QStringLiteral("OpcodeTitle")) != nullptr);
        QCOMPARE(form_->PopupMenu()->actions(),
                 QList<QAction*>({form_->FillAction(), form_->DropdownAction()}));
        // No value list over the table until the user selects a cell.
        QVERIFY(!form_->ValueList()->isVisible());
        // Showing the window a second time must not open the list either.
        form_->hide();
        QVERIFY(ShowActive(*form_));
        QVERIFY(!form_->ValueList()->isVisible());
        // A click on the cell that is current opens its list too.
        const QModelIndex current = form_->Grid()->currentIndex();
        QVERIFY(current.isValid());
        // Clicking the current cell leaves the current index unchanged, so no change of selection
        // is signalled and the click itself has to open the list.
        ClickCell(*form_->Grid(), current.row(), current.column());
        QVERIFY(form_->ValueList()->isVisible());
        QCOMPARE(form_->Grid()->currentIndex(), current);
    }

    void aValueChosenFromTheListIsStored() {
        ClickTableCell(TToolRig::OpAdd, PipeColAlu);
        QVERIFY(form_->ValueList()->isVisible());
        // A cell that was never set holds index 0, so the list opens on its first entry.
        QCOMPARE(form_->ValueList()->currentRow(), 0);
        ClickValue(QStringLiteral("SUB"));
        QCOMPARE(code_->Cell(TToolRig::OpAdd, PipeColAlu), IndexOf(PipeColAlu, "SUB"));
        QVERIFY(!form_->ValueList()->isVisible());
        QCOMPARE(form_->Grid()->model()->data(
                     form_->Grid()->model()->index(TToolRig::OpAdd, GridColumn(PipeColAlu))),
                 QVariant(QStringLiteral("SUB")));
        QVERIFY(form_->SaveAction()->isEnabled());
        // Back on the cell, the list opens on the stored value.
        ClickTableCell(TToolRig::OpAdd, PipeColS1);
        ClickTableCell(TToolRig::OpAdd, PipeColAlu);
        QCOMPARE(form_->ValueList()->currentItem()->text(), QStringLiteral("SUB"));
    }

    void editModeChecksTheTypedText() {
        KeyToFocus(Qt::Key_F8);
        QCOMPARE(form_->StatusPanel(0)->text(), QStringLiteral("Edit Mode"));
        QVERIFY(!form_->DropdownAction()->isChecked());
        ClickTableCell(TToolRig::OpAddi, PipeColAlu);
        QVERIFY(!form_->ValueList()->isVisible());
        // Case is ignored: the typed xor is stored as the index of XOR.
        TypeText(QStringLiteral("xor"));
        KeyToFocus(Qt::Key_Return);
        QCOMPARE(code_->Cell(TToolRig::OpAddi, PipeColAlu), IndexOf(PipeColAlu, "XOR"));
        QCOMPARE(form_->StatusPanel(2)->text(), QString());
        QVERIFY(form_->SaveAction()->isEnabled());

        // The cell is still current after Return, so typing starts a new edit without a click. The
        // refused text must leave both the stored index and the shown text at XOR.
        TypeText(QStringLiteral("addx"));
        KeyToFocus(Qt::Key_Return);
        QCOMPARE(form_->StatusPanel(2)->text(), QStringLiteral("Invalid value for this field"));
        QCOMPARE(code_->Cell(TToolRig::OpAddi, PipeColAlu), IndexOf(PipeColAlu, "XOR"));
        QCOMPARE(form_->Grid()->model()->data(
                     form_->Grid()->model()->index(TToolRig::OpAddi, GridColumn(PipeColAlu))),
                 QVariant(QStringLiteral("XOR")));

        // Leaving a typed cell checks it too.
        TypeText(QStringLiteral("rw"));
        ClickTableCell(TToolRig::OpAddi, PipeColS2);
        QCOMPARE(form_->StatusPanel(2)->text(), QStringLiteral("Invalid value for this field"));
        ClickTableCell(TToolRig::OpLw, PipeColMem);
        // The text is checked against the values of its own column: rw was refused under ALU but
        // is accepted here, stored as RW despite the leading blank and the small letters.
        TypeText(QStringLiteral(" rw"));
        ClickTableCell(TToolRig::OpLw, PipeColAlu);
        QCOMPARE(code_->Cell(TToolRig::OpLw, PipeColMem), IndexOf(PipeColMem, "RW"));
    }

    void fillStoresTheChoiceInEverySelectedRow() {
        ClickTableCell(TToolRig::OpAdd, PipeColS1);
        // Two steps down from the add row extend the selection over three rows: add, addi and lw.
        KeyToFocus(Qt::Key_Down, Qt::ShiftModifier);
        KeyToFocus(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(code_->FirstSelectedRow(), TToolRig::OpAdd);
        QCOMPARE(code_->LastSelectedRow(), TToolRig::OpLw);
        KeyToFocus(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(form_->ValueList()->isVisible());
        ClickValue(QStringLiteral("PC1"));
        for (int opcode : {TToolRig::OpAdd, TToolRig::OpAddi, TToolRig::OpLw})
            QCOMPARE(code_->Cell(opcode, PipeColS1), IndexOf(PipeColS1, "PC1"));
        // A row outside the selection keeps its initial index 0.
        QCOMPARE(code_->Cell(TToolRig::OpSw, PipeColS1), 0);
    }

    void fileCommandsSaveAndAskBeforeNew() {
        ClickTableCell(TToolRig::OpAdd, PipeColAlu);
        ClickValue(QStringLiteral("ADD"));
        const std::string file = folder_->filePath(QStringLiteral("table.pfu")).toStdString();
        // Queued first, because the file name is asked for while the shortcut is being handled.
        rig_->UI.DialogAnswers.push_back(file);
        KeyToFocus(Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Pipeline Functionality - table.pfu"));
        QVERIFY(!form_->SaveAction()->isEnabled());
        QFile written(QString::fromStdString(file));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().startsWith("[Pipeline Functionality]"));

        // A change after the save makes the table modified again, so that New has to ask.
        ClickTableCell(TToolRig::OpAdd, PipeColMem);
        ClickValue(QStringLiteral("WW"));
        rig_->UI.MessageAnswers.push_back(TMsgResult::No);
        KeyToFocus(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(rig_->UI.Messages.back().Title, std::string("Pipeline Functionality - Confirm"));
        QCOMPARE(rig_->UI.Messages.back().Text, std::string("Save changes to table.pfu?"));
        // Answering No drops the changes and still clears the table: ADD, though saved in the
        // file, is gone from the cell until the file is opened again.
        QCOMPARE(code_->Cell(TToolRig::OpAdd, PipeColAlu), 0);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Pipeline Functionality - Untitled.pfu"));

        rig_->UI.DialogAnswers.push_back(file);
        // Nothing has changed since New, so only a file name is queued and no answer to a
        // question.
        KeyToFocus(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(code_->Cell(TToolRig::OpAdd, PipeColAlu), IndexOf(PipeColAlu, "ADD"));
        QCOMPARE(form_->Grid()->model()->data(
                     form_->Grid()->model()->index(TToolRig::OpAdd, GridColumn(PipeColAlu))),
                 QVariant(QStringLiteral("ADD")));

        QSignalSpy hidden(form_.get(), &TPipeCodeForm::Hidden);
        KeyToFocus(Qt::Key_F4);
        QVERIFY(!form_->isVisible());
        QCOMPARE(hidden.count(), 1);
    }
};

// Supplies a main function with the application object that widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(PipeCodeFormTest)
#include "PipeCodeFormTest.moc"
