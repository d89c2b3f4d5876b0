// The input widgets driven with keys and clicks: ranges, powers of two, hexadecimal, leaving the field,
// beeps, and the grid's own key handling.
#include "UiTestSupport.h"

#include "common/UserInterface.h"
#include "ui/widgets/EditInteger.h"
#include "ui/widgets/HexSpin.h"
#include "ui/widgets/NewStringGrid.h"
#include "ui/widgets/PowerSpin.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>

#include <memory>

using namespace dravik;
using namespace dravik::test;

// Puts one input widget at a time into a real window, types or clicks as a user would, and
// compares its text, its value and the beeps counted by the scripted user interface. Host() builds
// the window with a second field after the widget, and TypeAndLeave() replaces the text and tabs
// into that field, which triggers the correction on leaving. The window must be active before keys
// are sent, as the helpers silently do nothing without a focus widget. init() renews the beep
// count and cleanup() destroys the window, for each data row too. The grid test builds its own
// window, since the grid takes no user interface.
class WidgetsTest : public QObject {
    Q_OBJECT

private:
    // A window holding the widget under test and a second field that takes the focus away.
    template <typename T> T* Host() {
        // The window owns the layout and both fields, so the returned pointer is valid until
        // cleanup() or another Host() call.
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        auto* widget = new T(ui_, window_.get());
        // Created after the widget under test, which puts it next in the tab order; Tab from the
        // widget therefore lands here.
        other_ = new QLineEdit(window_.get());
        layout->addWidget(widget);
        layout->addWidget(other_);
        return widget;
    }
    // Replaces the field's text by typing, then leaves the field with Tab.
    void TypeAndLeave(QWidget& field, const QString& text) {
        // Ctrl+A and Backspace clear the old text first, so the typed characters are not added to
        // it. The window must already be active.
        field.setFocus();
        KeyToFocus(Qt::Key_A, Qt::ControlModifier);
        KeyToFocus(Qt::Key_Backspace);
        TypeText(text);
        KeyToFocus(Qt::Key_Tab);
    }
    // Asks the style where the up arrow lies and returns its centre in the spin box's own
    // coordinates. The option is filled by hand because a spin box's initStyleOption is protected.
    // Call it once the widget is shown and has its final size.
    static QPoint UpButton(QAbstractSpinBox& spin) {
        QStyleOptionSpinBox option;
        option.initFrom(&spin);
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        option.buttonSymbols = spin.buttonSymbols();
        return spin.style()
            ->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, &spin)
            .center();
    }

    // Declared before window_, so it is destroyed after the widgets that were given it.
    TScriptedUserInterface ui_;
    std::unique_ptr<QWidget> window_;
    // Points into window_; valid only in a test that has called Host().
    QLineEdit* other_ = nullptr;

private slots:
    void init() { ui_ = TScriptedUserInterface(); }
    void cleanup() { window_.reset(); }

    // QTest runs the function of the same name without "_data" once for each row. "atExit" is the
    // text the exit handler sees, "shown" the text after the correction.
    void editIntegerClampsWhenLeft_data() {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("atExit");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("beeps");
        QTest::newRow("above range") << 0 << 31 << "40"
                                     << "40"
                                     << "31" << 0;
        // The x is refused as it is typed, with one beep, and the digits around it remain.
        QTest::newRow("letters refused") << 0 << 31 << "1x2"
                                         << "12"
                                         << "12" << 1;
        // Three refused letters give three beeps and leave the field empty, which becomes 0.
        QTest::newRow("nothing but letters") << 0 << 31 << "abc"
                                             << ""
                                             << "0" << 3;
        // With minimum and maximum both 0 there is no limit, so the number stays as typed.
        QTest::newRow("no range, negative") << 0 << 0 << "-123456"
                                            << "-123456"
                                            << "-123456" << 0;
        // A minus sign can be typed although the range is positive; the result is raised to the
        // minimum only on leaving.
        QTest::newRow("below range") << 5 << 9 << "-3"
                                     << "-3"
                                     << "5" << 0;
        // A sign without digits is no number and ends at the minimum, 2.
        QTest::newRow("lone sign") << 2 << 9 << "-"
                                   << "-"
                                   << "2" << 0;
    }
    void editIntegerClampsWhenLeft() {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QString, typed);
        QFETCH(QString, atExit);
        QFETCH(QString, shown);
        QFETCH(int, beeps);
        auto* field = Host<TEditInteger>();
        field->SetMinValue(min);
        field->SetMaxValue(max);
        QVERIFY(ShowActive(*window_));
        QStringList textsAtExit;
        // Collects the text at each exit; comparing the list with a single entry also proves that
        // the signal came exactly once.
        connect(field, &TEditInteger::Exited, this, [&] { textsAtExit << field->text(); });
        TypeAndLeave(*field, typed);
        QVERIFY(other_->hasFocus());
        // The owner's exit handler sees the text as typed; then the field shows the clamped value.
        QCOMPARE(textsAtExit, QStringList{atExit});
        QCOMPARE(field->text(), shown);
        QCOMPARE(ui_.Beeps, beeps);
        QCOMPARE(field->Value(), shown.toInt());
    }

    void editIntegerValueReadsTheText() {
        auto* field = Host<TEditInteger>();
        field->SetMinValue(0);
        field->SetMaxValue(31);
        // setText puts in text without key events, so even letters get into the field and Value()
        // has to cope with them.
        field->setText(QStringLiteral("40"));
        QCOMPARE(field->Value(), 31);
        field->setText(QStringLiteral("abc"));
        QCOMPARE(field->Value(), 0);
        QCOMPARE(field->text(), QStringLiteral("0"));
        field->SetValue(77);
        QCOMPARE(field->text(), QStringLiteral("31"));
        QVERIFY(ShowActive(*window_));
        field->setFocus();
        KeyToFocus(Qt::Key_Return);
        // Return beeps once. The count covers the whole test, so a beep from the steps above would
        // show here too.
        QCOMPARE(ui_.Beeps, 1);
    }

    void powerSpinNormalisesWhenLeft_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        // Rounded down to a power of two, not to the nearest: 1000 gives 512 although 1024 is
        // closer.
        QTest::newRow("1000") << "1000" << 512;
        // The power below 100000 is 65536, which is then limited to the maximum 2^15 = 32768.
        QTest::newRow("100000") << "100000" << 32768;
        QTest::newRow("3") << "3" << 64;
        // Read as a floating-point number it would be 1000 and give 512; the expected 64 shows
        // that this notation is not accepted.
        QTest::newRow("not a number") << "1e3" << 64;
    }
    void powerSpinNormalisesWhenLeft() {
        QFETCH(QString, typed);
        QFETCH(int, value);
        auto* spin = Host<TPowerSpin>();
        spin->SetMinExponent(6);
        spin->SetMaxExponent(15);
        // No row expects 1024, so a spin box that ignored the typing would fail. The spy is
        // attached later and does not count this call.
        spin->SetValue(1024);
        QVERIFY(ShowActive(*window_));
        QSignalSpy edited(spin, &TPowerSpin::ValueEdited);
        TypeAndLeave(*spin, typed);
        QCOMPARE(spin->text(), QString::number(value));
        QCOMPARE(spin->Value(), value);
        // The number of signals is left open, as typing and leaving may each report a change.
        QVERIFY(edited.count() >= 1);
    }

    void powerSpinArrows() {
        auto* spin = Host<TPowerSpin>();
        spin->SetMinExponent(6);
        spin->SetMaxExponent(15);
        // The limits follow from the exponents: 2^6 = 64 and 2^15 = 32768.
        QCOMPARE(spin->MinValue(), 64);
        QCOMPARE(spin->MaxValue(), 32768);
        spin->SetExponent(9);
        QCOMPARE(spin->text(), QStringLiteral("512"));
        QVERIFY(ShowActive(*window_));
        spin->setFocus();
        // One step doubles the value: 512 goes to 1024 by key, then to 2048 by the arrow button.
        KeyToFocus(Qt::Key_Up);
        QCOMPARE(spin->Value(), 1024);
        QTest::mouseClick(spin, Qt::LeftButton, {}, UpButton(*spin));
        QCOMPARE(spin->Value(), 2048);
        // At either limit a further step is ignored without a beep, which the count of 0 below
        // confirms.
        spin->SetValue(32768);
        KeyToFocus(Qt::Key_Up);
        QCOMPARE(spin->text(), QStringLiteral("32768"));
        spin->SetValue(64);
        KeyToFocus(Qt::Key_Down);
        QCOMPARE(spin->text(), QStringLiteral("64"));
        QCOMPARE(spin->Exponent(), 6);
        QCOMPARE(ui_.Beeps, 0);

        // Read-only steps are refused with a beep, both from the key and from a direct stepBy
        // call, hence two.
        spin->setReadOnly(true);
        KeyToFocus(Qt::Key_Up);
        spin->stepBy(1);
        QCOMPARE(spin->text(), QStringLiteral("64"));
        QCOMPARE(ui_.Beeps, 2);
    }

    void powerSpinArrowsOnlyIgnoresTyping() {
        auto* spin = Host<TPowerSpin>();
        spin->SetMinExponent(2);
        spin->SetMaxExponent(8);
        spin->SetArrowsOnly(true);
        spin->SetValue(32);
        QVERIFY(ShowActive(*window_));
        spin->setFocus();
        // Typing is dropped, while the arrow key still steps from 32 to 64.
        TypeText(QStringLiteral("7"));
        QCOMPARE(spin->text(), QStringLiteral("32"));
        KeyToFocus(Qt::Key_Up);
        QCOMPARE(spin->text(), QStringLiteral("64"));
    }

    void hexSpin_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shown");
        // Shown in capitals and padded to four digits. 42 is no multiple of the increment 4, so
        // typed values are not aligned to it.
        QTest::newRow("2a") << "2a" << 42 << "002A";
        // Above the maximum, so limited to 0x1FC.
        QTest::newRow("FFFF") << "FFFF" << 0x1FC << "01FC";
        QTest::newRow("no digits") << "xyz" << 0 << "0000";
    }
    void hexSpin() {
        QFETCH(QString, typed);
        QFETCH(int, value);
        QFETCH(QString, shown);
        auto* spin = Host<THexSpin>();
        spin->SetDigits(4);
        spin->SetMinValue(0);
        spin->SetMaxValue(0x1FC);
        spin->SetIncrement(4);
        QVERIFY(ShowActive(*window_));
        TypeAndLeave(*spin, typed);
        QCOMPARE(spin->text(), shown);
        QCOMPARE(spin->Value(), value);
    }

    void hexSpinArrows() {
        auto* spin = Host<THexSpin>();
        spin->SetDigits(4);
        spin->SetMinValue(0);
        spin->SetMaxValue(0x1FC);
        spin->SetIncrement(4);
        // One increment below the maximum: the first Up reaches 0x1FC and the second has no
        // effect.
        spin->SetValue(0x1F8);
        QVERIFY(ShowActive(*window_));
        spin->setFocus();
        KeyToFocus(Qt::Key_Up);
        QCOMPARE(spin->text(), QStringLiteral("01FC"));
        KeyToFocus(Qt::Key_Up);
        QCOMPARE(spin->text(), QStringLiteral("01FC"));
        KeyToFocus(Qt::Key_Down);
        QCOMPARE(spin->Value(), 0x1F8);
        spin->setReadOnly(true);
        KeyToFocus(Qt::Key_Down);
        QCOMPARE(spin->Value(), 0x1F8);
        // The single beep belongs to the read-only key press, so stopping at the maximum was
        // silent.
        QCOMPARE(ui_.Beeps, 1);
    }

    void gridSendKey() {
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        QStandardItemModel model(4, 2);
        auto* grid = new TNewStringGrid(window_.get());
        grid->setModel(&model);
        layout->addWidget(grid);
        QVERIFY(ShowActive(*window_));
        QSignalSpy typed(grid, &TNewStringGrid::KeyTyped);

        // A click only selects.
        ClickCell(*grid, 1, 1);
        QCOMPARE(grid->currentIndex(), model.index(1, 1));
        QVERIFY(!grid->Editing());
        // F2 opens the cell, Down and Up finish the edit and keep the cell.
        grid->SendKey(Qt::Key_F2);
        QVERIFY(grid->Editing());
        TypeText(QStringLiteral("xy"));
        // One signal for each typed character; the F2 sent before is not counted.
        QCOMPARE(typed.count(), 2);
        // Only the state after both keys is checked: the edit is committed to the model and the
        // current cell is the same as before.
        grid->SendKey(Qt::Key_Down);
        grid->SendKey(Qt::Key_Up);
        QVERIFY(!grid->Editing());
        QCOMPARE(grid->currentIndex(), model.index(1, 1));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("xy"));
        // Typing opens the cell for editing.
        TypeText(QStringLiteral("q"));
        QVERIFY(grid->Editing());
        grid->FinishEdit();
        // Typing on a selected cell replaces its text: "q", not "xyq".
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("q"));
        QCOMPARE(grid->currentIndex(), model.index(1, 1));
        // Two characters from the first edit and one from the second; the spy counts over the
        // whole test, so SendKey and FinishEdit added none.
        QCOMPARE(typed.count(), 3);
    }
};

QTEST_MAIN(WidgetsTest)
#include "WidgetsTest.moc"
