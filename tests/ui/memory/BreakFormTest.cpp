// The breakpoint window driven like a user would: keys into its fields, clicks on its check boxes and
// register lists, its base menu and its shortcut.
#include "UiTestSupport.h"
#include "memory/ToolTestRig.h"

#include "machine/Breakpoints.h"
#include "ui/memory/BreakForm.h"
#include "ui/widgets/EditInteger.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>

#include <memory>

using namespace dravik;
using namespace dravik::test;

// Drives a breakpoint window through real key presses and mouse clicks and checks that the
// simulator's breakpoint slots and the texts on screen agree. A fresh rig and a window built on
// that rig's slots are made before each test. Input goes to whichever widget has the focus, so a
// test must focus a field first. The window has to be gone before the rig that owns the slots.
class BreakFormTest : public QObject {
    Q_OBJECT

private:
    // The form's accessors and these slots share one numbering, so RegisterField(6) goes with
    // RegisterNumber(6).
    TBreakpoints& Slots() { return rig_->Sim->Breakpoints(); }
    // Replaces the whole text but does not leave the field; the caller still has to press Tab or
    // Return, or call ReadValues.
    void Retype(QWidget* field, const QString& text) {
        field->setFocus();
        KeyToFocus(Qt::Key_A, Qt::ControlModifier);
        KeyToFocus(Qt::Key_Backspace);
        TypeText(text);
    }

    std::unique_ptr<TToolRig> rig_;
    std::unique_ptr<TBreakForm> form_;

private slots:
    void init() {
        rig_ = std::make_unique<TToolRig>(4); // four registers
        form_ = std::make_unique<TBreakForm>(Slots(), rig_->UI);
        QVERIFY(ShowActive(*form_));
    }
    void cleanup() {
        form_.reset();
        rig_.reset();
    }

    void showsTheSlotsOfTheSimulator() {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Breakpoints"));
        QCOMPARE(form_->OrganisationalGroup()->title(), QStringLiteral("Organisational Registers"));
        QCOMPARE(form_->RegisterFileGroup()->title(), QStringLiteral("Register File Registers"));
        QCOMPARE(form_->RegisterList(0)->count(), static_cast<int>(TPSimulator::BreakpointNames.size()));
        QCOMPARE(form_->RegisterList(2)->currentText(), QStringLiteral("COND"));
        QCOMPARE(form_->RegisterField(5)->text(), QStringLiteral("1"));
        QCOMPARE(form_->ValueField(0)->text(), QStringLiteral("0x00000000"));
        QVERIFY(form_->BaseAction(0)->isChecked());
        QCOMPARE(form_->PopupMenu()->actions().size(), 5); // three bases, a separator, Hide Form
    }

    // The rig has four registers, so 3 is the highest number: a typed 7 becomes 3 once Tab leaves
    // the field.
    void registerNumbersStayInsideTheRegisterFile() {
        TEditInteger* number = form_->RegisterField(6);
        Retype(number, QStringLiteral("7"));
        KeyToFocus(Qt::Key_Tab);
        QCOMPARE(number->text(), QStringLiteral("3"));
        QCOMPARE(Slots().RegisterNumber(6), 3);
        // Only digits, signs and control keys are taken.
        number->setFocus();
        const int beeps = rig_->UI.Beeps;
        TypeText(QStringLiteral("x"));
        QCOMPARE(rig_->UI.Beeps, beeps + 1);
        QCOMPARE(number->text(), QStringLiteral("3"));
        // A lone minus sign passes the key filter but is no number, so leaving the field turns it
        // into 0.
        Retype(number, QStringLiteral("-"));
        KeyToFocus(Qt::Key_Tab);
        QCOMPARE(Slots().RegisterNumber(6), 0);
        QCOMPARE(number->text(), QStringLiteral("0"));
    }

    void valuesAreReadWhenLeftAndShownInTheBase() {
        QLineEdit* value = form_->ValueField(7);
        Retype(value, QStringLiteral("-1"));
        // The kernel reads what is typed before a run, even before the field is left.
        Slots().ReadValues();
        // -1 and 0xFFFFFFFF are the same 32 bits; the cast compares them as unsigned.
        QCOMPARE(static_cast<std::uint32_t>(Slots().Value(7)), 0xFFFFFFFFu);
        Retype(value, QStringLiteral("+16"));
        KeyToFocus(Qt::Key_Return); // Enter leaves the field
        QVERIFY(!value->hasFocus());
        QCOMPARE(value->text(), QStringLiteral("0x00000010"));
        QCOMPARE(Slots().Value(7), 16);

        // The field keeps the focus while the base changes. Seeing 4294967295 (2^32 - 1)
        // afterwards shows that the typed -1 replaced the earlier 16 without Tab or Return.
        Retype(value, QStringLiteral("-1"));
        form_->BaseAction(2)->trigger();
        QVERIFY(form_->BaseAction(2)->isChecked());
        QVERIFY(!form_->BaseAction(0)->isChecked());
        QCOMPARE(value->text(), QStringLiteral("-1"));
        form_->BaseAction(1)->trigger();
        QCOMPARE(value->text(), QStringLiteral("4294967295"));
        QCOMPARE(form_->ValueField(0)->text(), QStringLiteral("0"));
    }

    void checkBoxesAndListsSetTheSlots() {
        QCheckBox* box = form_->EnabledBox(8);
        // Clicks near the left edge, where the indicator is, since a box stretched beyond its
        // caption need not react in its middle.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QVERIFY(Slots().Enabled(8));
        QVERIFY(!Slots().Enabled(0));
        QComboBox* list = form_->RegisterList(1);
        list->setFocus();
        // One step down reaches entry 2, which is COND, the entry list 2 starts with.
        KeyToFocus(Qt::Key_Down);
        QCOMPARE(Slots().SelectedChoice(1), 2);
        QCOMPARE(list->currentText(), QStringLiteral("COND"));
    }

    void hideFormHidesByShortcut() {
        QSignalSpy hidden(form_.get(), &TBreakForm::Hidden);
        form_->ValueField(0)->setFocus();
        KeyToFocus(Qt::Key_F4);
        QVERIFY(!form_->isVisible());
        QCOMPARE(hidden.count(), 1);
    }
};

QTEST_MAIN(BreakFormTest)
#include "BreakFormTest.moc"
