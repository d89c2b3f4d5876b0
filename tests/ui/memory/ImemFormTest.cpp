// The instruction memory window driven like a user would: typing into its grid, its keys, its menu
// commands by shortcut and the code range dialog; dialogs answered by the scripted interface.
#include "UiTestSupport.h"
#include "memory/ToolTestRig.h"

#include "common/Conversions.h"
#include "machine/ImemModel.h"
#include "ui/memory/ElidedLabel.h"
#include "ui/memory/ImemForm.h"
#include "ui/memory/MemoryTableModels.h"
#include "ui/memory/RangeForm.h"
#include "ui/memory/ToolSupport.h"
#include "ui/widgets/HexSpin.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

#include <memory>
#include <utility>

using namespace dravik;
using namespace dravik::test;

// Runs the window under QtTest against a real simulator taken from the tool rig. Every test slot
// gets a new folder, rig and form from init and gives them up in cleanup, so no state passes
// between slots. Clicks choose a grid cell, and keys go to whatever widget has the focus at that
// moment, so the steps inside a slot depend on each other. Results are read back at three levels:
// the text of the cells and labels, the model, and the words in the simulator's instruction
// memory. Answers to scripted dialogs must be queued before the key that asks for them.
class ImemFormTest : public QObject {
    Q_OBJECT

private:
    // The model belongs to the simulator inside rig_, so the reference is good only until cleanup
    // resets the rig.
    TImemModel& Model() { return rig_->Sim->ImemModel(); }
    QString Cell(int row, int column) { return CellText(*form_->Grid(), row, column); }
    // Null when no cell is open, and also when the open editor is not a line edit, because
    // qobject_cast passes null through.
    QLineEdit* Editor() { return qobject_cast<QLineEdit*>(form_->Grid()->CellEditor()); }
    // Types a line into a cell (typing opens it for editing) and presses Enter.
    void Enter(int row, int column, const QString& text) {
        // After Return the next cell may be open for editing, so callers that go on with window
        // keys usually press Escape first.
        ClickCell(*form_->Grid(), row, column);
        TypeText(text);
        KeyToFocus(Qt::Key_Return);
    }

    // Declared in order of dependence: members are destroyed last to first, which gives the same
    // order as cleanup, the form before the rig.
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TToolRig> rig_;
    std::unique_ptr<TImemForm> form_;

private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        rig_ = std::make_unique<TToolRig>();
        // The form is built on the model and the user interface that live in the rig, so the rig
        // has to exist first.
        form_ = std::make_unique<TImemForm>(Model(), rig_->UI);
        // The tester watches the table model during the whole slot and reports a broken model rule
        // as a test failure. The form is its parent and deletes it.
        new QAbstractItemModelTester(form_->TableModel(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest, form_.get());
        // Simulated keys reach only the focused widget, so the window has to be active. When this
        // check fails in init, QtTest does not run the slot.
        QVERIFY(ShowActive(*form_));
    }
    void cleanup() {
        // The form goes first because it works on the model inside the rig; resetting the rig
        // earlier would leave it with dangling references.
        form_.reset();
        rig_.reset();
        folder_.reset();
    }

    void opensOnTheLabelOfTheFirstRow() {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Instruction Memory - Untitled.cod"));
        QCOMPARE(form_->Grid()->model()->columnCount(), 3);
        QCOMPARE(form_->Grid()->model()->rowCount(), Model().RowCount());
        QCOMPARE(form_->Grid()->currentIndex(), form_->Grid()->model()->index(0, TImemModel::LabelColumn));
        QCOMPARE(form_->RangeField()->text(), QString::fromStdString(Model().RangeText()));
        QCOMPARE(form_->ModeField()->text(), QStringLiteral("Overwrite"));
        QVERIFY(!form_->SaveAction()->isEnabled());
        QVERIFY(form_->BaseAction(0)->isChecked());
        // Each row is one word of four bytes, so row 1 stands for address 4. An empty word shows
        // as eight zeros.
        QCOMPARE(Cell(1, 0), QStringLiteral("0004: 00000000"));
        // The address column cannot be selected.
        QCOMPARE(form_->Grid()->model()->flags(form_->Grid()->model()->index(0, 0)), Qt::NoItemFlags);
        QVERIFY(QFontInfo(form_->Grid()->font()).fixedPitch());
        // The widths are measured in digits of the fixed-pitch font. "0000: 00000000" has 14
        // characters, so 15 leaves one to spare.
        const int character = QFontMetrics(form_->Grid()->font()).horizontalAdvance(QLatin1Char('0'));
        QVERIFY(form_->Grid()->columnWidth(0) >= 15 * character);
        QVERIFY(form_->Grid()->columnWidth(1) >= 10 * character);
    }

    void typedInstructionIsStoredWhenEntered() {
        Enter(0, TImemModel::InstructionColumn, QStringLiteral("add R1,R2,R3"));
        // The expected word comes from the rig's assembler at its default address 0, which is the
        // address of row 0.
        const std::uint32_t word = rig_->Assembled("add R1,R2,R3");
        // Memory starts out as zero, so an expected word of zero would let the next comparison
        // pass even if nothing had been stored.
        QVERIFY(word != 0);
        QCOMPARE(rig_->InstructionWord(0), word);
        QCOMPARE(Cell(0, 0), QStringLiteral("0000: ") + QString::fromStdString(HexText(word, 8)));
        // simplified() reduces runs of blanks to one, so the padding between mnemonic and operands
        // does not matter here.
        QCOMPARE(Cell(0, 2).simplified(), QStringLiteral("add R1,R2,R3"));
        // The cursor moved down and the next cell is open with the caret at its start.
        QCOMPARE(form_->Grid()->currentIndex().row(), 1);
        QVERIFY(Editor() != nullptr);
        QCOMPARE(Editor()->cursorPosition(), 0);
        QVERIFY(form_->SaveAction()->isEnabled());

        // Up leaves the row (committing it) and opens the row above.
        KeyToFocus(Qt::Key_End);
        // The caret stood at the start of the cell; End has moved it behind the text already
        // there, so "junk" is appended to that text.
        TypeText(QStringLiteral("junk"));
        KeyToFocus(Qt::Key_Up);
        QCOMPARE(form_->Grid()->currentIndex().row(), 0);
        // The message names the row that was left, row 1 at address 4, although the cursor is
        // already on row 0.
        QCOMPARE(form_->MessageField()->text(), QStringLiteral("0004: Invalid mnemonic"));
        QVERIFY(Cell(1, 2).contains(QStringLiteral("???")));
        // A line that cannot be assembled leaves the memory word as it was, here zero, while the
        // cell shows the question marks.
        QCOMPARE(rig_->InstructionWord(4), 0u);
    }

    void labelErrorsShowInTheMessageField() {
        Enter(0, TImemModel::LabelColumn, QStringLiteral("9abc"));
        QCOMPARE(form_->MessageField()->text(),
                 QStringLiteral("Labels cannot start with a numeric character"));
        // The refused label is not kept: the cell reads back empty.
        QCOMPARE(Cell(0, 1), QString());
        KeyToFocus(Qt::Key_Escape);
        Enter(2, TImemModel::LabelColumn, QStringLiteral("loop"));
        QCOMPARE(Cell(2, 1), QStringLiteral("loop"));
        // An accepted label also clears the message that the refused one left behind.
        QCOMPARE(form_->MessageField()->text(), QString());
    }

    void messagesShowWholeAndElideOnlyWhenTheyCannotFit() {
        QLabel* field = form_->MessageField();
        // Measures the full text(), not the shortened form on screen, so it tells whether eliding
        // is needed and not whether it took place.
        const auto fits = [field] {
            return QFontMetrics(field->font()).horizontalAdvance(field->text()) <=
                   field->contentsRect().width();
        };
        Enter(0, TImemModel::LabelColumn, QStringLiteral("9abc"));
        QCOMPARE(field->text(), QString::fromLatin1(TImemModel::NumericLabelText));
        QVERIFY2(fits(), qPrintable(field->text()));
        KeyToFocus(Qt::Key_Escape);
        Enter(1, TImemModel::LabelColumn, QStringLiteral("abcdefghij"));
        // The same ten-character label on a second row is a duplicate; the message has to quote it
        // whole.
        Enter(2, TImemModel::LabelColumn, QStringLiteral("abcdefghij"));
        QCOMPARE(field->text(), QStringLiteral("Label \"abcdefghij\" already exists"));
        QVERIFY2(fits(), qPrintable(field->text()));
        // Row 63 lies at 63 * 4 = 252, which is 00FC in the message.
        Enter(63, TImemModel::InstructionColumn, QStringLiteral("frob R1"));
        QCOMPARE(field->text(), QStringLiteral("00FC: Invalid mnemonic"));
        QVERIFY2(fits(), qPrintable(field->text()));
        auto* elided = qobject_cast<TElidedLabel*>(field);
        QVERIFY(elided != nullptr);
        // text() keeps the whole message while ShownText() is what the label displays; with enough
        // room the two are equal and no tooltip is set.
        QCOMPARE(elided->ShownText(), field->text());
        QVERIFY(field->toolTip().isEmpty());

        // Too narrow a window: the middle of the message gives way, the tooltip holds all of it.
        Enter(0, TImemModel::LabelColumn, QStringLiteral("9abc"));
        form_->resize(360, form_->height());
        // Lets the resize and the layout that follows it take effect before the field is measured.
        QCoreApplication::processEvents();
        QVERIFY(!fits());
        // U+2026 is the ellipsis. The text must still start with "Lab" and end with "ter", so only
        // its middle was cut out.
        QVERIFY(elided->ShownText().contains(QChar(0x2026)));
        QVERIFY(elided->ShownText().startsWith(QStringLiteral("Lab")));
        QVERIFY(elided->ShownText().endsWith(QStringLiteral("ter")));
        QCOMPARE(field->toolTip(), field->text());
        QCOMPARE(field->text(), QString::fromLatin1(TImemModel::NumericLabelText));
    }

    void longLabelsAreShownWhole() {
        // A label longer than the column's ten characters widens the column, and the window with it,
        // so the instruction that names it keeps its room.
        const int instructionRoom = form_->Grid()->columnWidth(TImemModel::InstructionColumn);
        // 18 characters, against the ten the column is laid out for.
        Enter(3, TImemModel::LabelColumn, QStringLiteral("copyloopstartagain"));
        Enter(7, TImemModel::InstructionColumn, QStringLiteral("bnez R2,copyloopstartagain"));
        QCoreApplication::processEvents();
        QTableView& grid = *form_->Grid();
        QCOMPARE(Cell(3, TImemModel::LabelColumn), QStringLiteral("copyloopstartagain"));
        // Row 3 defines the label and row 7 names it in a branch; both cells must fit their
        // columns. The int conversions give both pairs the one type that the braced list needs.
        for (const auto& [row, column] :
             {std::pair{3, int{TImemModel::LabelColumn}}, std::pair{7, int{TImemModel::InstructionColumn}}})
            QVERIFY2(tool::CellWidthFor(grid, Cell(row, column)) <= grid.columnWidth(column),
                     qPrintable(Cell(row, column)));
        QVERIFY(grid.columnWidth(TImemModel::InstructionColumn) >= instructionRoom);
        // The same for labels read from a file.
        Model().NewCode();
        QFile file(folder_->filePath(QStringLiteral("long.cod")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Code Memory Content]\r\n0000: 00000000 | averyveryverylonglabel | nop\r\n");
        // Closing writes out what is still buffered, so the model finds the complete file when it
        // loads it.
        file.close();
        Model().LoadCode(file.fileName().toStdString());
        QCOMPARE(Cell(0, TImemModel::LabelColumn), QStringLiteral("averyveryverylonglabel"));
        QVERIFY(tool::CellWidthFor(grid, Cell(0, TImemModel::LabelColumn)) <=
                grid.columnWidth(TImemModel::LabelColumn));
    }

    void aHiddenWindowMeasuresItsLabelsWhenShownAgain() {
        // While the window is hidden (as it is during every multi-cycle run, when each store of the
        // machine reaches it) the labels are not measured: the column and the window keep their width,
        // and fit every label once the window is shown again.
        QTableView& grid = *form_->Grid();
        // Both widths are taken before hiding, as the values that must not change while the window
        // is out of sight.
        const int column = grid.columnWidth(TImemModel::LabelColumn);
        const int width = form_->width();
        form_->hide();
        QFile file(folder_->filePath(QStringLiteral("long.cod")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Code Memory Content]\r\n0000: 00000000 | averyveryverylonglabel | nop\r\n");
        file.close();
        Model().LoadCode(file.fileName().toStdString());
        TMemoryInterface& memory = rig_->Sim->InstructionMemory();
        // Write puts the word into memory and WordChanged then announces it, the same pair of
        // calls as in aStoreOfTheMachineRedisplaysOnlyItsRow. Here it replaces the zero word that
        // the file put at address 0.
        memory.Write(0, static_cast<TValue>(rig_->Assembled("addi R1,R2,5", 0)), SizeWord);
        memory.WordChanged(0);
        QCOMPARE(grid.columnWidth(TImemModel::LabelColumn), column);
        QCOMPARE(form_->width(), width);
        QVERIFY(ShowActive(*form_));
        // The label from the file has survived the store to its row; only the measuring was put
        // off until now.
        QCOMPARE(Cell(0, TImemModel::LabelColumn), QStringLiteral("averyveryverylonglabel"));
        QVERIFY(tool::CellWidthFor(grid, Cell(0, TImemModel::LabelColumn)) <=
                grid.columnWidth(TImemModel::LabelColumn));
        QVERIFY(form_->width() > width);
    }

    void dragSelectsRows() {
        DragCells(*form_->Grid(), 2, TImemModel::LabelColumn, 5, TImemModel::InstructionColumn);
        QCOMPARE(Model().Selection(),
                 (TGridRect{2, TImemModel::LabelColumn, 5, TImemModel::InstructionColumn}));
        // Rows 2 to 5 with two columns each make 4 * 2 = 8 cells; the address column cannot be
        // part of a selection.
        QCOMPARE(form_->Grid()->selectionModel()->selectedIndexes().size(), 8);
        // Delete acts on the four dragged rows.
        Enter(6, TImemModel::InstructionColumn, QStringLiteral("add R1,R2,R3"));
        DragCells(*form_->Grid(), 2, TImemModel::InstructionColumn, 5, TImemModel::InstructionColumn);
        KeyToFocus(Qt::Key_Delete, Qt::ControlModifier);
        // With the four rows 2 to 5 gone, the instruction typed into row 6 has moved up to row 2,
        // which is byte address 8.
        QCOMPARE(rig_->InstructionWord(8), rig_->Assembled("add R1,R2,R3", 8));
    }

    void insertModeAddsRowsAndDeleteRemovesSelectedRows() {
        KeyToFocus(Qt::Key_Insert);
        QCOMPARE(form_->ModeField()->text(), QStringLiteral("Insert"));
        Enter(0, TImemModel::InstructionColumn, QStringLiteral("addi R1,R0,7"));
        // Return opened the row below for editing; Escape leaves that editor before the memory is
        // checked.
        KeyToFocus(Qt::Key_Escape);
        // The new row below holds a NOP.
        QCOMPARE(rig_->InstructionWord(0), rig_->Assembled("addi R1,R0,7"));
        QCOMPARE(rig_->InstructionWord(4), rig_->Assembled("nop", 4));
        KeyToFocus(Qt::Key_Insert);
        QCOMPARE(form_->ModeField()->text(), QStringLiteral("Overwrite"));

        // Rows 0 and 1 selected: the Delete key deletes both rows, which become NOP at the end.
        ClickCell(*form_->Grid(), 0, TImemModel::InstructionColumn);
        // The Shift click extends the selection from the cell clicked before, so it covers rows 0
        // and 1.
        ClickCell(*form_->Grid(), 1, TImemModel::InstructionColumn, Qt::ShiftModifier);
        QCOMPARE(Model().Selection().Rows(), 2);
        KeyToFocus(Qt::Key_Delete);
        // The typed instruction and the NOP inserted under it are both gone, and the zero words
        // below have moved up.
        QCOMPARE(rig_->InstructionWord(0), 0u);
        // The last address is asked of the model because it depends on the code range that is set.
        const std::int32_t last = Model().RowAddress(Model().LastRow());
        QCOMPARE(rig_->InstructionWord(last), rig_->Assembled("nop", last));
        QCOMPARE(Model().Selection().Rows(), 1);
    }

    void copyAndPasteRowsByShortcut() {
        Enter(0, TImemModel::InstructionColumn, QStringLiteral("add R1,R2,R3"));
        KeyToFocus(Qt::Key_Escape);
        Enter(1, TImemModel::InstructionColumn, QStringLiteral("sw R1,8(R2)"));
        KeyToFocus(Qt::Key_Escape);
        ClickCell(*form_->Grid(), 0, TImemModel::LabelColumn);
        ClickCell(*form_->Grid(), 1, TImemModel::InstructionColumn, Qt::ShiftModifier);
        KeyToFocus(Qt::Key_C, Qt::ControlModifier);
        // Finding the line break right after the operands shows that a copied row ends in CR LF.
        QVERIFY(rig_->UI.Clipboard.find("R1,R2,R3\r\n") != std::string::npos);
        QVERIFY(rig_->UI.Clipboard.find("sw") != std::string::npos);

        ClickCell(*form_->Grid(), 5, TImemModel::InstructionColumn);
        // Ctrl+V pastes rows even while the cell editor is open.
        TypeText(QStringLiteral("x"));
        QVERIFY(Editor() != nullptr);
        KeyToFocus(Qt::Key_V, Qt::ControlModifier);
        // The pasted rows start at row 5, so they land at 5 * 4 = 20 and at 24. The "x" typed
        // before has no effect on the stored word.
        QCOMPARE(rig_->InstructionWord(20), rig_->Assembled("add R1,R2,R3", 20));
        QCOMPARE(rig_->InstructionWord(24), rig_->Assembled("sw R1,8(R2)", 24));
        // The cursor stops on the first row below the two pasted ones, 5 + 2 = 7.
        QCOMPARE(form_->Grid()->currentIndex().row(), 7);
    }

    void aStoreOfTheMachineRedisplaysOnlyItsRow() {
        // The spies have to be in place before the store, since they record only what is emitted
        // after their creation.
        QSignalSpy changed(form_->TableModel(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(form_->TableModel(), &QAbstractItemModel::modelReset);
        TMemoryInterface& memory = rig_->Sim->InstructionMemory();
        memory.Write(8, static_cast<TValue>(rig_->Assembled("addi R1,R2,5", 8)), SizeWord);
        memory.WordChanged(8);
        QVERIFY(!changed.isEmpty());
        // The two arguments are the top left and bottom right index of the changed area. Both must
        // be on row 2, which is 8 / 4.
        for (const auto& signal : changed) {
            QCOMPARE(signal.at(0).toModelIndex().row(), 2);
            QCOMPARE(signal.at(1).toModelIndex().row(), 2);
        }
        // A reset would redisplay the whole table, so none may occur for a single store.
        QCOMPARE(reset.count(), 0);
        QVERIFY(Cell(2, 2).startsWith(QStringLiteral("addi")));
        // A store made by the machine counts as an unsaved change just as typing does.
        QVERIFY(form_->SaveAction()->isEnabled());
    }

    void baseMenuCarriesTheCheckMark() {
        Enter(0, TImemModel::InstructionColumn, QStringLiteral("addi R1,R2,-1"));
        KeyToFocus(Qt::Key_Escape);
        // Keeps the text in the initial base, to compare it with the text after the switch.
        const QString hex = Cell(0, 2);
        form_->BaseAction(2)->trigger();
        QVERIFY(form_->BaseAction(2)->isChecked());
        QVERIFY(!form_->BaseAction(0)->isChecked());
        QCOMPARE(Model().Base(), 2);
        QVERIFY(Cell(0, 2) != hex);
        // The immediate typed as -1 is shown as -1 again in this base.
        QVERIFY(Cell(0, 2).contains(QStringLiteral("-1")));
        // The pop-up menu repeats the edit and view commands, not the file commands.
        const QList<QAction*> popup = form_->PopupMenu()->actions();
        QVERIFY(popup.contains(form_->CopyAction()));
        QVERIFY(popup.contains(form_->RangeAction()));
        QVERIFY(!popup.contains(form_->SaveAction()));
    }

    void saveAsWritesTheFileAndNewAsksFirst() {
        Enter(0, TImemModel::InstructionColumn, QStringLiteral("add R1,R2,R3"));
        KeyToFocus(Qt::Key_Escape);
        const std::string file = folder_->filePath(QStringLiteral("prog.cod")).toStdString();
        // The scripted interface hands out queued answers, so the file name must be waiting before
        // Ctrl+E opens the dialog.
        rig_->UI.DialogAnswers.push_back(file);
        KeyToFocus(Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Instruction Memory - prog.cod"));
        QVERIFY(!form_->SaveAction()->isEnabled());
        QCOMPARE(rig_->UI.Dialogs.back().Title, std::string("Save Instruction Memory"));
        QVERIFY(QFile::exists(QString::fromStdString(file)));

        KeyToFocus(Qt::Key_Home);
        TypeText(QStringLiteral("x"));
        KeyToFocus(Qt::Key_Escape);
        // Typing alone is enough to mark the code as changed: Save is enabled even though Escape
        // ended the edit. That gives New a reason to ask.
        QVERIFY(form_->SaveAction()->isEnabled());
        rig_->UI.MessageAnswers.push_back(TMsgResult::No);
        KeyToFocus(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(rig_->UI.Messages.back().Title, std::string("Instruction Memory - Confirm"));
        QCOMPARE(rig_->UI.Messages.back().Text, std::string("Save changes to prog.cod?"));
        // With the answer No the code is dropped unsaved, so the first word is zero again and the
        // title goes back to the default name.
        QCOMPARE(rig_->InstructionWord(0), 0u);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Instruction Memory - Untitled.cod"));

        rig_->UI.DialogAnswers.push_back(file);
        KeyToFocus(Qt::Key_O, Qt::ControlModifier);
        // The file still holds the instruction saved before the "x" was typed, which shows that
        // New did not write to it.
        QCOMPARE(rig_->InstructionWord(0), rig_->Assembled("add R1,R2,R3"));
        QCOMPARE(rig_->UI.Dialogs.back().Title, std::string("Load Instruction Memory "));
    }

    void codeRangeDialogSetsTheRows() {
        // The dialog's fields step by 4 and limit each other.
        TRangeForm dialog(Model().RangeDialog(), rig_->UI);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Set Code Range"));
        QCOMPARE(dialog.BeginField()->text(), QStringLiteral("0000"));
        dialog.BeginField()->stepBy(1);
        QCOMPARE(dialog.BeginField()->text(), QStringLiteral("0004"));
        // The text is placed in the inner line edit, and the field checks it only on Commit, as it
        // would at the end of typing.
        dialog.EndField()->findChild<QLineEdit*>()->setText(QStringLiteral("2"));
        dialog.EndField()->Commit();
        QCOMPARE(dialog.End(), 4); // not below Begin
        // The fields read hexadecimal. 13 lies above End, which is 4, so the value is brought down
        // to 4.
        dialog.BeginField()->findChild<QLineEdit*>()->setText(QStringLiteral("13"));
        dialog.BeginField()->Commit();
        QCOMPARE(dialog.Begin(), 4); // not above End

        // Through the menu: the modal dialog is answered once it shows.
        QTimer::singleShot(0, this, [] {
            auto* shown = qobject_cast<TRangeForm*>(QApplication::activeModalWidget());
            if (shown == nullptr) return;
            shown->BeginField()->findChild<QLineEdit*>()->setText(QStringLiteral("13"));
            shown->EndField()->findChild<QLineEdit*>()->setText(QStringLiteral("1E"));
            // There is no Commit here, so accepting the dialog must itself take over the two texts
            // still pending.
            shown->accept();
        });
        KeyToFocus(Qt::Key_R, Qt::ControlModifier);
        // Both ends are rounded down to a multiple of 4: 13 becomes 10 and 1E becomes 1C. The
        // range 10 to 1C holds (1C - 10) / 4 + 1 = 4 rows.
        QCOMPARE(form_->RangeField()->text(), QStringLiteral("Range: 0010-001C"));
        QCOMPARE(form_->Grid()->model()->rowCount(), 4);
        QCOMPARE(Cell(0, 0), QStringLiteral("0010: 00000000"));
    }

    void hideFormAndClosingOnlyHide() {
        QSignalSpy hidden(form_.get(), &TImemForm::Hidden);
        KeyToFocus(Qt::Key_F4);
        QVERIFY(!form_->isVisible());
        QCOMPARE(hidden.count(), 1);
        // The window has to be visible again, so that closing it is a second change from shown to
        // hidden and sends the second signal.
        QVERIFY(ShowActive(*form_));
        form_->close();
        QVERIFY(!form_->isVisible());
        QCOMPARE(hidden.count(), 2);
    }

    void oddTextNeverFails() {
        // Unbalanced brackets, a register beyond the 32 of the rig, the bar that separates columns
        // in the file, an offset of 48 bits and a text of 200 letters.
        for (const QString& text :
             {QStringLiteral("((((("), QStringLiteral("add R99,R-1,"), QStringLiteral("\t|||"),
              QStringLiteral("lw R1,0xFFFFFFFFFFFF(R2)"), QString(200, QLatin1Char('z'))}) {
            Enter(3, TImemModel::InstructionColumn, text);
            KeyToFocus(Qt::Key_Escape);
            Enter(3, TImemModel::LabelColumn, text);
            KeyToFocus(Qt::Key_Escape);
        }
        // The texts may be taken or refused; what counts is that the window gets through them all
        // and the table still agrees with the model.
        QCOMPARE(form_->Grid()->model()->rowCount(), Model().RowCount());
    }
};

QTEST_MAIN(ImemFormTest)
#include "ImemFormTest.moc"
