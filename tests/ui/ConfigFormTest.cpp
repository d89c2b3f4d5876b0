// The configuration window driven like a user would: keys into its fields, clicks on its grid and its
// type list, menu commands by shortcut; message boxes and dialogs answered by the scripted interface.
#include "UiTestSupport.h"

#include "common/UserInterface.h"
#include "isa/ConfigWindowModel.h"
#include "isa/Program.h"
#include "ui/isa/ConfigForm.h"
#include "ui/isa/EncodingPicture.h"
#include "ui/widgets/NewStringGrid.h"
#include "ui/widgets/PowerSpin.h"
#include "ui/widgets/WholeSpin.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>

#include <memory>

using namespace dravik;
using namespace dravik::test;

// Runs a configuration form against a fresh program and model in each test, then compares what the
// widgets show with what the TConfiguration holds. Input travels from the focused widget through
// the form and model into the configuration, while the program's Unravel() widths lag behind until
// the window closes. Tests share state through the five owning pointers, which init() builds in
// dependency order and cleanup() takes down in reverse. Keys go to whichever widget has the focus,
// so a test must first show the right page and focus the right control.
class ConfigFormTest : public QObject {
    Q_OBJECT

private:
    // Looks a widget up by object name and type at any depth below the form. A base class works as
    // T too, so QAbstractSpinBox finds either kind of spin box. A miss ends the run through
    // qFatal, which is why callers use the result without a null check.
    template <typename T> T* Find(const char* name) {
        T* widget = form_->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr) qFatal("no widget %s", name);
        return widget;
    }
    TConfiguration& Config() { return program_->Configuration(); }
    QStringList RTypeCaptions() {
        QStringList captions;
        // Takes the captions from row 0 of the picture, the R-type layout, so a test can see which
        // register fields and immediate remain after a change.
        const auto rows = form_->Picture()->Rows();
        for (const auto& box : rows[0].Boxes)
            captions << QString::fromStdString(box.Caption);
        return captions;
    }
    QString Cell(int row, int column) { return CellText(*form_->InstructionGrid(), row, column); }
    // Sends the key to the focused widget rather than to the form, so a shortcut is also tested
    // against a control that might take the key for itself.
    void Shortcut(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        KeyToFocus(key, modifiers);
    }

    // Each object is built on ones declared above it, so the declaration order also gives a valid
    // destruction order.
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TScriptedUserInterface> ui_;
    std::unique_ptr<TProgram> program_;
    std::unique_ptr<TConfigWindowModel> model_;
    std::unique_ptr<TConfigForm> form_;

private slots:
    // Qt Test calls this before every test function and every data row, so no test sees the
    // settings of another. The window has to be active, since the key helpers depend on keyboard
    // focus.
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        ui_ = std::make_unique<TScriptedUserInterface>();
        program_ = std::make_unique<TProgram>(*ui_);
        model_ = std::make_unique<TConfigWindowModel>(*program_);
        form_ = std::make_unique<TConfigForm>(*model_, *ui_);
        QVERIFY(ShowActive(*form_));
    }
    // The test object outlives the single tests, so the pointers are emptied here, users first.
    // Without this, the next init() would replace ui_ while the old form and program built on it
    // still existed.
    void cleanup() {
        form_.reset();
        model_.reset();
        program_.reset();
        ui_.reset();
        folder_.reset();
    }

    void opensOnTheFirstPageWithTheCursorOnTheFirstName() {
        QCOMPARE(form_->Pages()->currentIndex(), 0);
        QCOMPARE(form_->Pages()->tabPosition(), QTabWidget::South);
        QCOMPARE(form_->Pages()->tabText(3), QStringLiteral("Pipelined Architecture"));
        QCOMPARE(form_->InstructionGrid()->currentIndex(), form_->InstructionGrid()->model()->index(0, 0));
        QCOMPARE(form_->windowTitle(), QStringLiteral("Configuration - Untitled.dcf"));
        QVERIFY(!form_->SaveAction()->isEnabled());
    }

    // Values go down to a power of two and are then held in 64..32768: 1000 gives 512 although
    // 1024 is nearer, 100000 stops at 32768, and 3 is raised to 64.
    void memorySizesBecomePowersOfTwoWhenLeft_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::newRow("1000") << "1000" << 512;
        QTest::newRow("100000") << "100000" << 32768;
        QTest::newRow("3") << "3" << 64;
    }
    void memorySizesBecomePowersOfTwoWhenLeft() {
        QFETCH(QString, typed);
        QFETCH(int, value);
        auto* data = Find<TPowerSpin>("DataMemorySize");
        data->setFocus();
        // Select all and Backspace empty the field, so the typed text replaces the old number
        // instead of being added to it.
        KeyToFocus(Qt::Key_A, Qt::ControlModifier);
        KeyToFocus(Qt::Key_Backspace);
        TypeText(typed);
        // Tab takes the focus away, and leaving the field is what turns the raw text into a valid
        // size.
        KeyToFocus(Qt::Key_Tab);
        QCOMPARE(data->text(), QString::number(value));
        QCOMPARE(Config().DataMemorySize(), value);
        QVERIFY(form_->SaveAction()->isEnabled());
        // The arrows double within the range.
        auto* code = Find<TPowerSpin>("CodeMemorySize");
        code->setFocus();
        KeyToFocus(Qt::Key_Up);
        QCOMPARE(Config().CodeMemorySize(), 1024);
    }

    void moreRegistersLowerTheFormals() {
        form_->Pages()->setCurrentIndex(2);
        for (const char* name : {"RAF4", "RBF5", "WF4"}) {
            auto* box = Find<QCheckBox>(name);
            // A check box reacts to clicks on its indicator and label, not on the blank rest of a
            // wide widget, so the click aims near the left edge instead of the centre.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            QVERIFY(box->isChecked());
        }
        auto* formalB = Find<TWholeSpin>("RRFormalB");
        formalB->setFocus();
        KeyToFocus(Qt::Key_Up);
        KeyToFocus(Qt::Key_Up);
        KeyToFocus(Qt::Key_Up);
        // Five is the ceiling here, as 32 registers allow the formals r1 to r5.
        QCOMPARE(Config().RRFormalB(), 5);
        QVERIFY(Config().RAF(4));

        form_->Pages()->setCurrentIndex(1);
        auto* registers = Find<TPowerSpin>("NumberOfRegisters");
        // With 32 registers a field takes 5 bits: a 6-bit opcode and five fields fill 31 of the 32
        // bits, leaving one for the immediate.
        QCOMPARE(RTypeCaptions(), QStringList({"Opc", "r1", "r2", "r3", "r4", "r5", "imm"}));
        registers->setFocus();
        TypeText(QStringLiteral("9")); // arrows only
        QCOMPARE(registers->text(), QStringLiteral("32"));
        for (int i = 0; i < 3; ++i)
            KeyToFocus(Qt::Key_Up);
        // Each arrow press doubles the value: 32, 64, 128, 256.
        QCOMPARE(registers->text(), QStringLiteral("256"));
        QCOMPARE(Config().NumberOfRegisters(), 256);
        // 256 registers need 8 bits per field. Three fields and the opcode take 24 + 6 = 30 bits,
        // while a fourth would need 38 and not fit in 32.
        QCOMPARE(Find<QLineEdit>("NumberOfFormals")->text(), QStringLiteral("3"));
        // Two register fields remain beside this immediate: 32 - 6 - 2 * 8 = 10. The next one
        // shares the word with the opcode alone: 32 - 6 = 26.
        QCOMPARE(Find<QLineEdit>("Immediate1Size")->text(), QStringLiteral("10"));
        QCOMPARE(Find<QLineEdit>("Immediate2Size")->text(), QStringLiteral("26"));
        QCOMPARE(RTypeCaptions(), QStringList({"Opc", "r1", "r2", "r3", "imm"}));
        for (const char* kind : {"RAF", "RBF", "WF"}) {
            for (int k = 1; k <= 6; ++k) {
                auto* box = Find<QCheckBox>((QByteArray(kind) + QByteArray::number(k)).constData());
                // Boxes for formals that no longer exist must be cleared as well as disabled, or
                // the configuration would still refer to r4 and r5.
                QCOMPARE(box->isEnabled(), k <= 3);
                if (k > 3) QVERIFY(!box->isChecked());
            }
        }
        // The selected formal was 5, so lowering the maximum has to pull the value down with it,
        // both in the widget and in the configuration.
        QCOMPARE(formalB->value(), 3);
        QCOMPARE(formalB->maximum(), 3);
        QCOMPARE(Config().RRFormalB(), 3);
        QVERIFY(!Config().RAF(4));
        QVERIFY(form_->SaveAction()->isEnabled());
        // Nothing is applied while the window is open.
        QCOMPARE(program_->Unravel().RegisterWidth(), 5);
    }

    void typeListSetsEverySelectedRow() {
        form_->Pages()->setCurrentIndex(1);
        auto* grid = form_->InstructionGrid();
        QListWidget* list = form_->TypeListBox();
        ClickCell(*grid, 2, 0);
        QVERIFY(!list->isVisible());
        ClickCell(*grid, 3, TConfigWindowModel::TypeColumn);
        QVERIFY(list->isVisible());
        QCOMPARE(list->currentRow(), 0);
        // Shift extends the selection from row 3 to row 7, so one choice in the list has to reach
        // five rows.
        ClickCell(*grid, 7, TConfigWindowModel::TypeColumn, Qt::ShiftModifier);
        QVERIFY(list->isVisible());
        // The list lies over the current cell.
        const QRect cell = grid->visualRect(grid->model()->index(7, TConfigWindowModel::TypeColumn));
        // visualRect() counts from the viewport, so the viewport's own offset is added before
        // comparing with the list's geometry.
        QCOMPARE(list->geometry().top(), grid->viewport()->geometry().top() + cell.top());
        QListWidgetItem* jType = list->item(2);
        QCOMPARE(jType->text(), QStringLiteral("J-type"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(jType).center());
        QVERIFY(!list->isVisible());
        QCOMPARE(grid->currentIndex(), grid->model()->index(7, TConfigWindowModel::TypeColumn));
        // Rows 2 and 8 lie just outside the selection and must keep R-type, which shows that the
        // change stops at its edges.
        for (int row = 2; row <= 8; ++row)
            QCOMPARE(Cell(row, TConfigWindowModel::TypeColumn),
                     row >= 3 && row <= 7 ? QStringLiteral("J-type") : QStringLiteral("R-type"));
        QVERIFY(form_->SaveAction()->isEnabled());

        // One row: Enter on a type cell shows the list again with its type chosen.
        ClickCell(*grid, 5, 0);
        QVERIFY(!list->isVisible());
        ClickCell(*grid, 5, TConfigWindowModel::TypeColumn);
        QCOMPARE(list->currentRow(), 2);
        // Hidden by hand, so that the next check passes only if Enter brings the list back.
        list->hide();
        KeyToFocus(Qt::Key_Return);
        QVERIFY(list->isVisible());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(Cell(5, TConfigWindowModel::TypeColumn), QStringLiteral("I-type"));
        // Row 4 belonged to the earlier selection; it keeps J-type because the later click left
        // row 5 alone selected.
        QCOMPARE(Cell(4, TConfigWindowModel::TypeColumn), QStringLiteral("J-type"));
        // Typing is blocked in the type column.
        TypeText(QStringLiteral("x"));
        QVERIFY(!grid->Editing());
    }

    void namesAreCutWhenTheCellIsLeft() {
        form_->Pages()->setCurrentIndex(1);
        auto* grid = form_->InstructionGrid();
        ClickCell(*grid, 0, 0);
        TypeText(QStringLiteral("add.w"));
        QVERIFY(grid->Editing());
        QVERIFY(form_->SaveAction()->isEnabled()); // every key sets the modified flag
        // Clicking another cell ends the edit. The name is cut at the first character not allowed
        // in it, so "add.w" becomes "add".
        ClickCell(*grid, 0, TConfigWindowModel::RepresentationColumn);
        QCOMPARE(Cell(0, 0), QStringLiteral("add"));
        QCOMPARE(Config().Instruction(0).Name, std::string("add"));
        // Representations are kept as typed, Enter finishes the edit.
        TypeText(QStringLiteral("r1, r2,r3"));
        KeyToFocus(Qt::Key_Return);
        QCoreApplication::processEvents(); // the cell editor commits on Enter through a queued call
        QVERIFY(!grid->Editing());
        QCOMPARE(Config().Instruction(0).Representation, std::string("r1, r2,r3"));
        // Down moves on and finishes the name edit too.
        ClickCell(*grid, 1, 0);
        // The leading blank is dropped and the "$" cut off, leaving "lw".
        TypeText(QStringLiteral(" lw$"));
        KeyToFocus(Qt::Key_Down);
        QCOMPARE(Cell(1, 0), QStringLiteral("lw"));
    }

    void extraRegistersAreCut() {
        form_->Pages()->setCurrentIndex(2);
        auto* grid = form_->ExtraRegistersGrid();
        ClickCell(*grid, 0, 0);
        TypeText(QStringLiteral("tmp-1"));
        KeyToFocus(Qt::Key_Down);
        // The text ends at the hyphen: the valid "1" after it is lost too, giving "tmp" and not
        // "tmp1".
        QCOMPARE(Config().ExtraRegister(0), std::string("tmp"));
        QVERIFY(form_->SaveAction()->isEnabled());
    }

    void fileCommandsByShortcut() {
        // Save on an untitled configuration asks for a name.
        Find<QCheckBox>("AluDivAndMult")->click();
        QVERIFY(form_->SaveAction()->isEnabled());
        form_->InstructionGrid()->setFocus();
        const std::string saved = folder_->filePath(QStringLiteral("one.dcf")).toStdString();
        // Answers must be in place before the shortcut, because the dialog is answered while the
        // key is being handled.
        ui_->DialogAnswers = {saved};
        Shortcut(Qt::Key_S);
        QCOMPARE(ui_->Dialogs.size(), size_t(1));
        QCOMPARE(QString::fromStdString(ui_->Dialogs[0].Title), QStringLiteral("Save Configuration"));
        QCOMPARE(form_->windowTitle(), QStringLiteral("Configuration - one.dcf"));
        QVERIFY(!form_->SaveAction()->isEnabled());

        // New File with changes asks first; Cancel keeps them.
        Find<QCheckBox>("RAA")->click();
        ui_->MessageAnswers = {TMsgResult::Cancel};
        Shortcut(Qt::Key_N);
        QCOMPARE(ui_->Messages.size(), size_t(1));
        QCOMPARE(QString::fromStdString(ui_->Messages[0].Text), QStringLiteral("Save changes to one.dcf?"));
        QVERIFY(Config().RAA());
        ui_->MessageAnswers = {TMsgResult::No};
        Shortcut(Qt::Key_N);
        // No discards the change and goes on to the new configuration, so RAA is off again.
        // AluDivAndMult is cleared as well, so finding it checked after the load below proves that
        // it came from the file.
        QVERIFY(!Config().RAA());
        QVERIFY(!Find<QCheckBox>("AluDivAndMult")->isChecked());
        QCOMPARE(form_->windowTitle(), QStringLiteral("Configuration - Untitled.dcf"));

        // Open File loads, and every control shows the file.
        ui_->DialogAnswers = {saved};
        Shortcut(Qt::Key_O);
        QCOMPARE(QString::fromStdString(ui_->Dialogs.back().Title), QStringLiteral("Load Configuration"));
        QVERIFY(Find<QCheckBox>("AluDivAndMult")->isChecked());
        QCOMPARE(form_->windowTitle(), QStringLiteral("Configuration - one.dcf"));

        // Save As works from inside a text field as well.
        Find<TPowerSpin>("DataMemorySize")->setFocus();
        ui_->DialogAnswers = {folder_->filePath(QStringLiteral("two.dcf")).toStdString()};
        Shortcut(Qt::Key_E);
        QCOMPARE(QString::fromStdString(ui_->Dialogs.back().Title), QStringLiteral("Save Configuration"));
        QCOMPARE(form_->windowTitle(), QStringLiteral("Configuration - two.dcf"));
        QVERIFY(QFile::exists(folder_->filePath(QStringLiteral("two.dcf"))));
    }

    void oddInputIsNormalisedOrClamped() {
        // The order matters: "5000" comes last, so the exact values checked below result from it,
        // while the earlier texts only have to be survived.
        const QStringList texts = {
            "",    "-",    "99999999999999", "0x10", QString::fromUtf8("\xc3\xa4\xe6\xbc\xa2"),
            "1e9", " 12 ", "-2147483648",    "++3",  "5000"};
        struct TField {
            const char* name;
            int page;
        };
        const TField fields[] = {{"DataMemorySize", 0}, {"CodeMemorySize", 0},     {"MicroCodeSize", 2},
                                 {"ConstantSize", 2},   {"NumberOfJumpTables", 2}, {"RRFormalA", 2}};
        for (const TField& field : fields) {
            // A widget on a hidden page cannot take the focus, and the keys would then go
            // elsewhere.
            form_->Pages()->setCurrentIndex(field.page);
            auto* widget = Find<QAbstractSpinBox>(field.name);
            for (const QString& text : texts) {
                widget->setFocus();
                KeyToFocus(Qt::Key_A, Qt::ControlModifier);
                KeyToFocus(Qt::Key_Backspace);
                TypeUnicode(text);
                KeyToFocus(Qt::Key_Tab);
            }
        }
        const TConfiguration& c = Config();
        QVERIFY(c.DataMemorySize() >= 64 && c.DataMemorySize() <= 32768);
        QVERIFY(c.CodeMemorySize() >= 64 && c.CodeMemorySize() <= 32768);
        // A power of two has a single bit set, so x & (x - 1) is 0: 4096 & 4095 gives 0, but 4097
        // & 4096 gives 4096.
        QCOMPARE(c.DataMemorySize() & (c.DataMemorySize() - 1), 0);
        QCOMPARE(c.MicroCodeSize(), 1024); // the last text, 5000, clamped
        QCOMPARE(c.ConstantSize(), 32);
        QCOMPARE(c.NumberOfJumpTables(), 4);
        QCOMPARE(c.RRFormalA(), 5);
        QCOMPARE(Find<QAbstractSpinBox>("MicroCodeSize")->text(), QStringLiteral("1024"));

        // A representation longer than 1000 characters is kept up to its limit.
        form_->Pages()->setCurrentIndex(1);
        auto* grid = form_->InstructionGrid();
        ClickCell(*grid, 0, TConfigWindowModel::RepresentationColumn);
        // F2 opens the cell editor, which then has the focus and receives the 1200 characters
        // directly; FinishEdit() commits them.
        grid->SendKey(Qt::Key_F2);
        QTest::keyClicks(QApplication::focusWidget(), QString(1200, QLatin1Char('r')));
        grid->FinishEdit();
        QCOMPARE(Config().Instruction(0).Representation.size(), size_t(1000));
    }

    void hideFormAppliesOnlyWhenClosing() {
        QSignalSpy closed(form_.get(), &TConfigForm::Closed);
        // The tester watches the model while its row count changes and reports broken model
        // signals or indexes as test failures.
        QAbstractItemModelTester tester(form_->InstructionGrid()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        form_->Pages()->setCurrentIndex(1);
        auto* opcodes = Find<TPowerSpin>("NumberOfOpcodes");
        opcodes->setFocus();
        KeyToFocus(Qt::Key_Up);
        QCOMPARE(Config().NumberOfOpcodes(), 128);
        QCOMPARE(form_->InstructionGrid()->model()->rowCount(), 128);
        // The grid already has 128 rows, but the program keeps 6 opcode bits, enough for 64, until
        // the window closes; afterwards it has 7, as 2^7 = 128.
        QCOMPARE(program_->Unravel().OpcodeWidth(), 6);
        Shortcut(Qt::Key_F4, Qt::NoModifier);
        QVERIFY(!form_->isVisible());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(program_->Unravel().OpcodeWidth(), 7);
        QVERIFY(form_->PopupMenu()->actions().contains(form_->HideAction()));
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The moc output is
// included below because a Q_OBJECT class defined in a .cpp file needs it in the same translation
// unit.
QTEST_MAIN(ConfigFormTest)
#include "ConfigFormTest.moc"
