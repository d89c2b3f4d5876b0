// The microcode editor window driven like a user would: typing into its grids, its value lists, the
// row commands and page switches by shortcut and key, Fill and Copy Opcodes, the file commands, and
// the row at uAR shown by the simulator.
#include "UiTestSupport.h"

#include "common/UserInterface.h"
#include "isa/Program.h"
#include "micro/MicroCode.h"
#include "micro/MicroEditorModel.h"
#include "ui/memory/ToolSupport.h"
#include "ui/microtools/MicroCodeForm.h"
#include "ui/microtools/MicroTableModels.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>

#include <algorithm>
#include <memory>
#include <optional>

using namespace dravik;
using namespace dravik::test;

// Runs the microcode window under QtTest on a small configuration of three opcodes, without a
// simulator. For every slot init builds a chain in which each object uses the ones before it, from
// the scripted user interface through the program, the microcode and the editor model to the form,
// and cleanup takes it down in reverse. Clicks and keys go to the two grids, and the outcome is
// read from the cells, from the values stored in the microcode and from the state of the form's
// actions. Answers to input boxes, messages and file dialogs are queued before the step that asks
// for them.
class MicroCodeFormTest : public QObject {
    Q_OBJECT

private:
    TToolGrid* MicroGrid() { return form_->Grid(TMicroPage::Microcode); }
    TToolGrid* JumpGrid() { return form_->Grid(TMicroPage::JumpTables); }
    QString Cell(TToolGrid* grid, int row, int column) { return CellText(*grid, row, column); }
    // Takes a Field constant, while the grids are addressed by Col constants; the two numberings
    // must not be mixed.
    int Stored(int row, int field) { return code_->StoredValue(row, field); }
    // Choice fields are stored as a position in their value list. An entry that is not in the list
    // gives the size of the list, which is no position in it, so a comparison with a stored choice
    // fails.
    int PositionOf(int field, const std::string& entry) {
        const auto& list = code_->ValueList(field);
        return static_cast<int>(std::find(list.begin(), list.end(), entry) - list.begin());
    }
    // Leaves the cell open for editing: the caller decides how it is committed, with Return, by a
    // click elsewhere or by a shortcut.
    void Type(TToolGrid* grid, int row, int column, const QString& text) {
        ClickCell(*grid, row, column);
        TypeText(text);
    }
    void ClickValue(const QString& text) {
        QListWidget* list = form_->ValueList();
        const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
        // Guards first() below, which must not be called on an empty list. A failure here returns
        // from this helper only, not from the slot that called it.
        QVERIFY(!items.isEmpty());
        // The item's rectangle is in viewport coordinates, so the click has to go to the viewport
        // and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TScriptedUserInterface> ui_;
    std::unique_ptr<TProgram> program_;
    // Optionals let init construct these two anew for every slot, in place and with references to
    // the objects made just before.
    std::optional<TMicroCode> code_;
    std::optional<TMicroEditorModel> editor_;
    std::unique_ptr<TMicroCodeForm> form_;

private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        ui_ = std::make_unique<TScriptedUserInterface>();
        program_ = std::make_unique<TProgram>(*ui_);
        TConfiguration& c = program_->Configuration();
        // The opcodes are also the rows of the jump tables. The gap between 1 and 5 lets a later
        // test check that names go to the row of their opcode.
        const struct {
            int Opcode;
            const char* Name;
            int Type;
            const char* Representation;
        } opcodes[] = {{0, "add", RType, "r3,r1,r2"}, {1, "addi", IType, "r2,r1,i"}, {5, "j", JType, "j"}};
        for (const auto& opcode : opcodes) {
            c.SetOpcodeName(opcode.Opcode, opcode.Name);
            c.SetOpcodeType(opcode.Opcode, opcode.Type);
            c.SetOpcodeRepresentation(opcode.Opcode, opcode.Representation);
        }
        c.SetWA(true);
        // Comes after all settings of the configuration and before the microcode, which is built
        // on the program's encoding.
        program_->Apply();
        code_.emplace(c, program_->Encoding(), program_->Unravel(), program_->FileIO(), *ui_);
        editor_.emplace(*code_, *ui_);
        form_ = std::make_unique<TMicroCodeForm>(*editor_, *ui_);
        // Each page has a table model of its own, so each gets its own tester; the form owns both
        // and deletes them.
        for (TMicroPage page : {TMicroPage::Microcode, TMicroPage::JumpTables})
            new QAbstractItemModelTester(form_->TableModel(page),
                                         QAbstractItemModelTester::FailureReportingMode::QtTest, form_.get());
        QVERIFY(ShowActive(*form_));
    }
    void cleanup() {
        // The exact reverse of init: each object is gone before the ones it refers to.
        form_.reset();
        editor_.reset();
        code_.reset();
        program_.reset();
        ui_.reset();
        folder_.reset();
    }

    void opensOnTheMicrocodePage() {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Microcode - Untitled.mco"));
        QCOMPARE(form_->Pages()->tabPosition(), QTabWidget::South);
        QCOMPARE(form_->Pages()->tabText(0), QStringLiteral("Microcode"));
        QCOMPARE(form_->Pages()->tabText(1), QStringLiteral("Jump Tables"));
        QCOMPARE(form_->StatusPanel(0)->text(), QStringLiteral("Dropdown Mode"));
        QCOMPARE(form_->StatusPanel(1)->text(), QStringLiteral("Overwrite"));
        QCOMPARE(MicroGrid()->model()->columnCount(), TMicroCode::ColumnCount);
        QCOMPARE(MicroGrid()->model()->rowCount(), code_->MicroCodeSize());
        QCOMPARE(MicroGrid()->model()->headerData(ColAlu, Qt::Horizontal).toString(), QStringLiteral("ALU"));
        // The first column gives the row number as four hexadecimal digits, so row 10 reads 000A.
        QCOMPARE(Cell(MicroGrid(), 10, ColUAR), QStringLiteral("000A"));
        QCOMPARE(JumpGrid()->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Jump Table 1"));
        // Column 0 of the jump tables holds the opcode names, and row 1 is opcode 1.
        QCOMPARE(Cell(JumpGrid(), 1, 0), QStringLiteral("addi"));
        QVERIFY(!form_->Action(TMicroCommand::SaveFile)->isEnabled());
        QVERIFY(!form_->Action(TMicroCommand::Assemble)->isEnabled());
        QVERIFY(form_->Action(TMicroCommand::BaseSignedDecimal)->isChecked());
        // The row commands belong to the microcode page and Fill to the jump tables;
        // jumpTablesFillAndCopyOpcodes finds the two the other way round.
        QVERIFY(form_->Action(TMicroCommand::Cut)->isEnabled());
        QVERIFY(!form_->Action(TMicroCommand::Fill)->isEnabled());
    }

    void assembleIsAMenuWithItsEntry() {
        // The menu bar holds a menu "Assemble" (no command acts on a click of the bar itself) whose
        // entry is the command, with F9.
        QMenu* menu = nullptr;
        for (QAction* item : form_->menuBar()->actions())
            if (item->text() == QStringLiteral("&Assemble")) menu = item->menu();
        // Stops the slot when no such menu exists, as the pointer is used from here on.
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->actions().size(), 1);
        QAction* entry = menu->actions().first();
        // Menu and form share one action object, so enabling it or pressing its key acts on both.
        QCOMPARE(entry, form_->Action(TMicroCommand::Assemble));
        QCOMPARE(entry->text(), QStringLiteral("&Assemble"));
        QCOMPARE(entry->shortcut(), QKeySequence(Qt::Key_F9));
        QVERIFY(!entry->isEnabled()); // the cleared microcode is assembled
        // An edit enables it; F9 assembles and disables it again.
        Type(MicroGrid(), 0, ColLabel, QStringLiteral("start"));
        // The label has to be committed first: Return ends the edit before the action is checked.
        KeyToFocus(Qt::Key_Return);
        QVERIFY(entry->isEnabled());
        KeyToFocus(Qt::Key_F9);
        QVERIFY(code_->Assembled());
        QVERIFY(!entry->isEnabled());
    }

    void typedWordsAreCommittedWhenTheCellIsLeft() {
        Type(MicroGrid(), 0, ColAlu, QStringLiteral("SUB"));
        // Save is enabled from the typing alone, while the cell is still open and nothing has been
        // committed.
        QVERIFY(form_->Action(TMicroCommand::SaveFile)->isEnabled());
        // Clicking another cell commits the open one, with no Return needed.
        ClickCell(*MicroGrid(), 1, ColLabel);
        QCOMPARE(Stored(0, FieldAlu), PositionOf(FieldAlu, "SUB"));
        QCOMPARE(Cell(MicroGrid(), 0, ColAlu), QStringLiteral("SUB"));
        QVERIFY(form_->Action(TMicroCommand::Assemble)->isEnabled());
        // A word not in the list gives back the entry before.
        Type(MicroGrid(), 0, ColAlu, QStringLiteral("bogus"));
        KeyToFocus(Qt::Key_Return);
        QCOMPARE(Stored(0, FieldAlu), PositionOf(FieldAlu, "SUB"));
        QCOMPARE(Cell(MicroGrid(), 0, ColAlu), QStringLiteral("SUB"));
        // Odd text never fails.
        for (const QString& text :
             {QStringLiteral("|||"), QStringLiteral("RAA999999"), QString(80, QLatin1Char('9'))})
            for (int column : {int(ColConst), int(ColRegs), int(ColAdr)}) {
                Type(MicroGrid(), 2, column, text);
                KeyToFocus(Qt::Key_Return);
            }
        QCOMPARE(MicroGrid()->model()->rowCount(), code_->MicroCodeSize());
    }

    void valueListsChooseTheField() {
        // In Dropdown Mode, which is on at the start, a single click on a column with choices
        // opens its list.
        ClickCell(*MicroGrid(), 3, ColMem);
        QListWidget* list = form_->ValueList();
        QVERIFY(list->isVisible());
        QCOMPARE(list->count(), static_cast<int>(code_->ValueList(FieldMem).size()));
        QCOMPARE(list->width(), MicroGrid()->columnWidth(ColMem));
        ClickValue(QStringLiteral("RW"));
        // The click on the entry stores it at once, without Return, and closes the list.
        QCOMPARE(Stored(3, FieldMem), PositionOf(FieldMem, "RW"));
        QCOMPARE(Cell(MicroGrid(), 3, ColMem), QStringLiteral("RW"));
        QVERIFY(!list->isVisible());
        QCOMPARE(MicroGrid()->currentIndex(), MicroGrid()->model()->index(3, ColMem));

        // WA asks for the register number.
        ClickCell(*MicroGrid(), 3, ColRegs);
        QVERIFY(list->isVisible());
        // Queued before the click, because choosing WA asks for the number while the click is
        // still being handled.
        ui_->InputAnswers.push_back(std::string("5"));
        ClickValue(QStringLiteral("WA"));
        QCOMPARE(ui_->Inputs.back(), std::string("Enter actual register number:"));
        // The number from the input box is appended to the chosen entry: WA and 5 give WA5.
        QCOMPARE(Cell(MicroGrid(), 3, ColRegs), QStringLiteral("WA5"));

        // Edit Mode shows no list.
        KeyToFocus(Qt::Key_F8);
        QCOMPARE(form_->StatusPanel(0)->text(), QStringLiteral("Edit Mode"));
        ClickCell(*MicroGrid(), 4, ColMem);
        QVERIFY(!list->isVisible());
        // F8 turned the mode off, so the check mark of its command has to go as well.
        QVERIFY(!form_->Action(TMicroCommand::DropdownMode)->isChecked());
    }

    void rowsAreCopiedAndPastedInInsertMode() {
        KeyToFocus(Qt::Key_F8); // Edit Mode: no lists in the way
        for (int row = 0; row < 4; ++row) {
            // Labels l0 to l3 on rows 0 to 3 make it possible to tell later which row went where.
            Type(MicroGrid(), row, ColLabel, QStringLiteral("l%1").arg(row));
            KeyToFocus(Qt::Key_Return);
        }
        ClickCell(*MicroGrid(), 1, ColLabel);
        // The selection runs over part of the columns in rows 1 and 2, yet the clipboard must hold
        // both labels.
        ClickCell(*MicroGrid(), 2, ColAlu, Qt::ShiftModifier);
        KeyToFocus(Qt::Key_C, Qt::ControlModifier);
        // The bar is the separator in front of the label column, so the search cannot be met by
        // the same letters within another word.
        QVERIFY(ui_->Clipboard.find("|l1") != std::string::npos);
        QVERIFY(ui_->Clipboard.find("|l2") != std::string::npos);

        KeyToFocus(Qt::Key_Insert);
        QCOMPARE(form_->StatusPanel(1)->text(), QStringLiteral("Insert"));
        ClickCell(*MicroGrid(), 3, ColAlu);
        KeyToFocus(Qt::Key_V, Qt::ControlModifier);
        // In insert mode the pasted rows l1 and l2 take rows 3 and 4 and push the old l3 down to
        // row 5. The cursor ends there too, on the first row after the pasted block.
        QCOMPARE(Cell(MicroGrid(), 3, ColLabel), QStringLiteral("l1"));
        QCOMPARE(Cell(MicroGrid(), 4, ColLabel), QStringLiteral("l2"));
        QCOMPARE(Cell(MicroGrid(), 5, ColLabel), QStringLiteral("l3"));
        QCOMPARE(MicroGrid()->currentIndex().row(), 5);

        // The Delete key with rows 3 and 4 selected closes them up.
        ClickCell(*MicroGrid(), 3, ColAlu);
        ClickCell(*MicroGrid(), 4, ColAlu, Qt::ShiftModifier);
        KeyToFocus(Qt::Key_Delete);
        QCOMPARE(Cell(MicroGrid(), 3, ColLabel), QStringLiteral("l3"));
        // With the two pasted rows gone l3 is back on row 3, and row 4 is empty as it was before
        // the paste.
        QCOMPARE(Cell(MicroGrid(), 4, ColLabel), QString());
    }

    void theRowAtUARIsSelectedWhole() {
        // Close to the end, so the grid has to scroll to show it, with room for the row after it
        // that is used below.
        const int row = code_->MicroCodeSize() - 3;
        form_->ShowUARRow(row);
        QCOMPARE(MicroGrid()->currentIndex().row(), row);
        const QModelIndexList selected = MicroGrid()->selectionModel()->selectedIndexes();
        // One less than the number of columns, as the address column takes no part in the
        // selection.
        QCOMPARE(selected.size(), TMicroCode::ColumnCount - 1);
        for (const QModelIndex& index : selected)
            QCOMPARE(index.row(), row);
        // The address column is marked through its background colour instead, so that the row
        // looks selected over its full width.
        QCOMPARE(MicroGrid()
                     ->model()
                     ->data(MicroGrid()->model()->index(row, ColUAR), Qt::BackgroundRole)
                     .value<QBrush>(),
                 QApplication::palette().highlight());
        // The row counts as visible when any part of its address cell is inside the viewport.
        QVERIFY(MicroGrid()->viewport()->rect().intersects(
            MicroGrid()->visualRect(MicroGrid()->model()->index(row, ColUAR))));
        // The next row follows; the row before loses its highlight.
        QSignalSpy changed(form_->TableModel(TMicroPage::Microcode), &QAbstractItemModel::dataChanged);
        form_->ShowUARRow(row + 1);
        QCOMPARE(MicroGrid()->currentIndex().row(), row + 1);
        QCOMPARE(MicroGrid()
                     ->model()
                     ->data(MicroGrid()->model()->index(row, ColUAR), Qt::BackgroundRole)
                     .value<QBrush>(),
                 QApplication::palette().button());
        // The changed areas must stay within the row that loses the mark and the one that gains
        // it; redisplaying the whole table would fail here.
        for (const auto& signal : changed)
            QVERIFY(signal.at(0).toModelIndex().row() >= row && signal.at(1).toModelIndex().row() <= row + 1);
    }

    void jumpTablesFillAndCopyOpcodes() {
        KeyToFocus(Qt::Key_F6);
        QCOMPARE(form_->Pages()->currentIndex(), 1);
        QCOMPARE(editor_->Page(), TMicroPage::JumpTables);
        QVERIFY(!form_->MicroStatusBar()->isVisible());
        QVERIFY(!form_->Action(TMicroCommand::Cut)->isEnabled());
        QVERIFY(form_->Action(TMicroCommand::Fill)->isEnabled());
        ClickCell(*JumpGrid(), 0, 1);
        // Selects rows 0 to 2 of the first jump table, the cells that Fill is to write.
        ClickCell(*JumpGrid(), 2, 1, Qt::ShiftModifier);
        // Only the first word of the answer may arrive in the cells: "start here" is stored as
        // "start".
        ui_->InputAnswers.push_back(std::string("start here"));
        KeyToFocus(Qt::Key_F, Qt::ControlModifier);
        for (int opcode = 0; opcode < 3; ++opcode)
            QCOMPARE(Cell(JumpGrid(), opcode, 1), QStringLiteral("start"));
        // The row just below the selection must stay empty.
        QCOMPARE(Cell(JumpGrid(), 3, 1), QString());

        ClickCell(*JumpGrid(), 0, 2);
        KeyToFocus(Qt::Key_Q, Qt::ControlModifier);
        // Copy Opcodes writes each opcode's name into its own row of the chosen table, so opcode 5
        // appears in row 5 and not directly after opcode 1.
        QCOMPARE(Cell(JumpGrid(), 1, 2), QStringLiteral("addi"));
        QCOMPARE(Cell(JumpGrid(), 5, 2), QStringLiteral("j"));

        // The pop-up offers the way back; the tab follows.
        QAction* back = nullptr;
        for (QAction* action : form_->JumpTablePopup()->actions())
            if (action->text() == QStringLiteral("View &Microcode")) back = action;
        QVERIFY(back != nullptr);
        back->trigger();
        QCOMPARE(form_->Pages()->currentIndex(), 0);
        // The status bar was hidden on the jump table page and comes back with the microcode page.
        QVERIFY(form_->MicroStatusBar()->isVisible());
    }

    void fileCommandsAssembleSaveAndAsk() {
        Type(MicroGrid(), 0, ColLabel, QStringLiteral("fetch"));
        KeyToFocus(Qt::Key_Return);
        const std::string file = folder_->filePath(QStringLiteral("m.mco")).toStdString();
        ui_->DialogAnswers.push_back(file);
        KeyToFocus(Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(ui_->Dialogs.back().Title, std::string("Save Microcode"));
        QCOMPARE(form_->windowTitle(), QStringLiteral("Microcode - m.mco"));
        QVERIFY(!form_->Action(TMicroCommand::SaveFile)->isEnabled());
        QVERIFY(QFile::exists(QString::fromStdString(file)));

        // The label is still being typed when Ctrl+N is pressed; this open edit is already enough
        // for New to ask.
        Type(MicroGrid(), 1, ColLabel, QStringLiteral("more"));
        ui_->MessageAnswers.push_back(TMsgResult::No);
        KeyToFocus(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(ui_->Messages.back().Title, std::string("Microcode - Confirm"));
        QCOMPARE(ui_->Messages.back().Text, std::string("Save changes to m.mco?"));
        // The answer No discards the edit as well as the saved label, and the window starts again
        // with an empty, unnamed microcode.
        QCOMPARE(Cell(MicroGrid(), 0, ColLabel), QString());
        QCOMPARE(form_->windowTitle(), QStringLiteral("Microcode - Untitled.mco"));

        ui_->DialogAnswers.push_back(file);
        KeyToFocus(Qt::Key_O, Qt::ControlModifier);
        // The label comes back from the file, which was written before "more" was typed.
        QCOMPARE(Cell(MicroGrid(), 0, ColLabel), QStringLiteral("fetch"));

        QSignalSpy hidden(form_.get(), &TMicroCodeForm::Hidden);
        KeyToFocus(Qt::Key_F4);
        QVERIFY(!form_->isVisible());
        QCOMPARE(hidden.count(), 1);
    }
};

QTEST_MAIN(MicroCodeFormTest)
#include "MicroCodeFormTest.moc"
