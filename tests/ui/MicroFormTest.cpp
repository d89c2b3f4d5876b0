// The microprogrammed architecture window driven with clicks, shortcuts and menu commands: the clock
// panel (Clock assembles first), rewinding, the access time, closing with the save question, the wires
// of the drawing and the bus taps that follow the configured extra registers.
#include "UiTestSupport.h"
#include "WelcomeWindowCheck.h"

#include "common/UserInterface.h"
#include "isa/Program.h"
#include "micro/MSimulator.h"
#include "micro/MicroProject.h"
#include "ui/app/MainForm.h"
#include "ui/memory/DmemForm.h"
#include "ui/memory/ImemForm.h"
#include "ui/micro/MicroDrawing.h"
#include "ui/micro/MicroForm.h"
#include "ui/widgets/DatapathForm.h"
#include "ui/widgets/DatapathLineBox.h"
#include "ui/widgets/DatapathWidgets.h"
#include "ui/widgets/EditInteger.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>

#include <memory>

using namespace dravik;
using namespace dravik::test;

// Each test starts from a new program without a window and calls Open() itself, which leaves it
// room to change the configuration first. ui_ holds the queued answers and the record of what was
// asked.
class MicroFormTest : public QObject, TFormFixture<TMicroForm> {
    Q_OBJECT

private:
    void Open() { QVERIFY(OpenForm()); }
    TClockPanel& Panel() { return *form_->ClockPanel(); }
    void Clock() { QTest::mouseClick(Panel().ClockButton(), Qt::LeftButton); }
    // Sends the key together with Ctrl to the window, so the tests go through the shortcuts and
    // not straight to the actions.
    void Key(Qt::Key key) { QTest::keyClick(form_.get(), key, Qt::ControlModifier); }
    // Presses the left button on the middle of a wire and returns what the value box shows
    // meanwhile, or an empty string if it does not appear. The wire number is its position in the
    // panel's Wires(), so adding a wire before it shifts the numbers used in the tests.
    QString PressWire(TMicroDrawing::TArea area, std::size_t wire) {
        TLineBox& panel = *form_->Drawing()->Area(area);
        // The panel may be scrolled out of view, and the press should hit a visible part.
        form_->ScrollArea()->ensureWidgetVisible(&panel);
        QTest::mousePress(&panel, Qt::LeftButton, {}, panel.Wires().at(wire)->Middle());
        // Read between press and release, because the box disappears when the button is let go.
        const QString text =
            form_->Drawing()->ValueBox()->isVisible() ? form_->Drawing()->ValueBox()->text() : QString();
        QTest::mouseRelease(&panel, Qt::LeftButton, {}, panel.Wires().at(wire)->Middle());
        return text;
    }

private slots:
    void init() { NewProgram(); }
    void cleanup() { CloseAll(); }

    void opensWithANewProject() {
        Open();
        QCOMPARE(form_->windowTitle(), QStringLiteral("Microprogrammed Architecture - Untitled.mpr"));
        QCOMPARE(form_->Project().MemoryAccessTime(), 4);
        QVERIFY(!form_->SaveProjectAction()->isEnabled());
        QVERIFY(form_->EnableRewindAction()->isChecked());
        QVERIFY(!form_->GenerateTraceAction()->isEnabled());
        // Rewinding is enabled, but there is no earlier state to return to before the first clock.
        QVERIFY(!Panel().RewindButton()->isEnabled());
        QCOMPARE(Panel().CycleCount()->maximum(), 100000000);
        // Without extra registers the source buses have 7 taps and the result bus 5.
        QCOMPARE(form_->Drawing()->ExtraCount(), 0);
        QCOMPARE(form_->Drawing()->S1Bus()->Inputs(), 7);
        QCOMPARE(form_->Drawing()->ResultBus()->Inputs(), 5);
        QVERIFY(ui_.Messages.empty());
    }

    void clockAdvancesTheTimeAndUAR() {
        Open();
        Clock();
        QCOMPARE(Panel().TimeField()->text(), QStringLiteral("1"));
        QCOMPARE(form_->Drawing()->UARBox()->Text(), QStringLiteral("00000001"));
        // Nothing assembled the microcode explicitly; the first click on Clock did it.
        QVERIFY(form_->Code().Assembled());
        QTest::mouseClick(Panel().MultipleCycles(), Qt::LeftButton);
        // One cycle has run already, so four more in one click lead to time 5.
        Panel().CycleCount()->setValue(4);
        Clock();
        QCOMPARE(Panel().TimeField()->text(), QStringLiteral("5"));
        QCOMPARE(form_->Drawing()->UARBox()->Text(), QStringLiteral("00000005"));
        // One rewind undoes the whole last click, all four cycles of it: the time goes from 5 back
        // to 1, not to 4.
        QTest::mouseClick(Panel().RewindButton(), Qt::LeftButton);
        QCOMPARE(Panel().TimeField()->text(), QStringLiteral("1"));
        QCOMPARE(form_->Drawing()->UARBox()->Text(), QStringLiteral("00000001"));
    }

    void ctrlRTogglesRewinding() {
        Open();
        Clock();
        QVERIFY(Panel().RewindButton()->isEnabled());
        Key(Qt::Key_R);
        QVERIFY(!form_->EnableRewindAction()->isChecked());
        // The button goes off at once although a cycle has been run and could be taken back.
        QVERIFY(!Panel().RewindButton()->isEnabled());
        Key(Qt::Key_R);
        QVERIFY(form_->EnableRewindAction()->isChecked());
        // Clocks once more before expecting the button, so the test does not demand that states
        // from before the switch are still there.
        Clock();
        QVERIFY(Panel().RewindButton()->isEnabled());
    }

    void accessTimeThroughTheInputBox_data() {
        // Numbers outside 1 to 9 go to the nearer limit, and text that is no number gives 1. No
        // expected value equals the default of 4, so a row cannot pass because the input was
        // ignored.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("in range") << "6" << 6;
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("too large") << "15" << 9;
        QTest::newRow("a word") << "slow" << 1;
    }
    void accessTimeThroughTheInputBox() {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        Open();
        // Moves the time to 1 first. Otherwise the 0 expected at the end would not show that
        // changing the access time resets the simulation.
        Clock();
        ui_.InputAnswers.push_back(typed.toStdString());
        Key(Qt::Key_M);
        QCOMPARE(ui_.Inputs.back(), std::string("Enter Memory Access Time (1-9):"));
        QCOMPARE(form_->Project().MemoryAccessTime(), stored);
        QVERIFY(form_->SaveProjectAction()->isEnabled());
        QCOMPARE(Panel().TimeField()->text(), QStringLiteral("0"));
    }

    void closingAsksToSave() {
        Open();
        QSignalSpy closed(form_.get(), &TArchitectureForm::Closed);
        // Changing the access time from 4 to 2 modifies the project, which is what makes closing
        // ask.
        ui_.InputAnswers.push_back(std::string("2"));
        form_->AccessTimeAction()->trigger();
        ui_.MessageAnswers.push_back(TMsgResult::Cancel);
        // The question is tested on both ways out: the Exit action, answered with Cancel, keeps
        // the window open, and close(), answered with No, lets it go.
        form_->ExitAction()->trigger();
        QVERIFY(form_->isVisible());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(ui_.Messages.back().Text, std::string("Save changes to Untitled.mpr?"));
        ui_.MessageAnswers.push_back(TMsgResult::No);
        QVERIFY(form_->close());
        QCOMPARE(closed.count(), 1);
        // Answering No must not lead to a file dialog.
        QVERIFY(ui_.Dialogs.empty());
    }

    void firstUseHintUntilSomethingIsLoadedOrEdited() {
        Open();
        QLabel* field = form_->HintField();
        QVERIFY(field->isVisible());
        QCOMPARE(field->text(), QString::fromLatin1(TProjectBase::FirstUseHintText));
        // Measures the text in pixels with the field's own font, so a longer hint that would be
        // cut off fails here.
        QVERIFY(QFontMetrics(field->font()).horizontalAdvance(field->text()) <=
                field->contentsRect().width());
        // A code file opened in the instruction memory window ends it at once.
        QTemporaryDir folder;
        const std::string file = folder.filePath(QStringLiteral("c.cod")).toStdString();
        // Makes a valid code file to open later, written from the instruction memory of this same
        // window.
        form_->Simulator().ImemModel().WriteCode(file);
        ui_.MessageAnswers.push_back(TMsgResult::No);
        Key(Qt::Key_N);
        // A new project counts as nothing loaded, so the hint stays.
        QVERIFY(field->isVisible());
        ui_.DialogAnswers.push_back(file);
        form_->ImemForm()->OpenAction()->trigger();
        // Hiding the field and emptying it are both accepted as the end of the hint.
        QVERIFY(!field->isVisible() || field->text().isEmpty());
    }

    void cancellingAComponentNameSavesNothing() {
        Open();
        QTemporaryDir folder;
        ui_.InputAnswers.push_back(std::string("2"));
        form_->AccessTimeAction()->trigger();
        // Ctrl+S on the new project: the data memory's name is given, the code's dialog cancelled.
        ui_.DialogAnswers = {folder.filePath(QStringLiteral("d.dat")).toStdString(), std::nullopt};
        Key(Qt::Key_S);
        QCOMPARE(ui_.Dialogs.size(), std::size_t(2));
        QCOMPARE(ui_.Dialogs.back().Title, std::string("Save Instruction Memory"));
        // The name for the data memory was given, yet its file does not exist: the names are
        // gathered before anything is written. The window titles checked below show that the given
        // name was not taken over either.
        QVERIFY(QDir(folder.path()).isEmpty());
        QVERIFY(form_->SaveProjectAction()->isEnabled());
        QCOMPARE(form_->windowTitle(), QStringLiteral("Microprogrammed Architecture - Untitled.mpr"));
        QCOMPARE(form_->DmemForm()->windowTitle(), QStringLiteral("Memory (Data View) - Untitled.dat"));
    }

    void aProjectThatCannotBeOpenedLeavesTheOpenOneAsItWas() {
        Open();
        QTemporaryDir folder;
        const auto file = [&](const char* name) {
            return folder.filePath(QString::fromLatin1(name)).toStdString();
        };
        ui_.InputAnswers.push_back(std::string("2"));
        form_->AccessTimeAction()->trigger();
        // Saving a new project asks for four names in this order: data memory, code, microcode and
        // the project itself.
        ui_.DialogAnswers = {file("d.dat"), file("c.cod"), file("m.mco"), file("p.mpr")};
        Key(Qt::Key_S);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Microprogrammed Architecture - p.mpr"));
        // Three access times tell the outcomes apart: p.mpr was saved with 2, other.mpr says 7,
        // and the open project now has 5 unsaved. Finding 5 at the end rules out both a partial
        // load and a reload of the saved file.
        ui_.InputAnswers.push_back(std::string("5"));
        form_->AccessTimeAction()->trigger();
        // Another project whose data and code files are those above but whose microcode is missing.
        QFile other(QString::fromStdString(file("other.mpr")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("[Microprogrammed Architecture Project]\r\nMicrocode=gone.mco\r\n"
                    "InstructionMemory=c.cod\r\nDataMemory=d.dat\r\nMemoryAccessTime=7\r\n");
        other.close();
        // Cleared so that the indexes below are fixed: message 0 is the save question and message
        // 1 the error.
        ui_.Messages.clear();
        ui_.MessageAnswers.push_back(TMsgResult::No); // do not save the changes first
        ui_.DialogAnswers.push_back(file("other.mpr"));
        Key(Qt::Key_O);
        QCOMPARE(ui_.Messages.size(), std::size_t{2});
        QCOMPARE(ui_.Messages[1].Title, std::string("Error"));
        QVERIFY(ui_.Messages[1].Text.find("gone.mco") != std::string::npos);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Microprogrammed Architecture - p.mpr"));
        // The unsaved change to 5 must still count as a change after the failed opening.
        QVERIFY(form_->SaveProjectAction()->isEnabled());
        QCOMPARE(form_->Project().MemoryAccessTime(), 5);
    }

    void pressingAWireShowsItsDriver() {
        Open();
        // The first wire of the control frame leaves the incrementer: uAR + 1.
        QCOMPARE(PressWire(TMicroDrawing::TArea::Control, 0),
                 QStringLiteral("Driver: uAR Incrementer\nValue: 00000001"));
        QCOMPARE(PressWire(TMicroDrawing::TArea::Control, 6),
                 QStringLiteral("Driver: Microcode Jump Table\nValue: 00000001"));
        QVERIFY(!form_->Drawing()->ValueBox()->isVisible());
        // Just the driver's name is compared for these wires, not the value after it.
        QVERIFY(PressWire(TMicroDrawing::TArea::MemoryStrip, 2)
                    .startsWith(QStringLiteral("Driver: Address Multiplexer\n")));
        QVERIFY(PressWire(TMicroDrawing::TArea::Datapath, 0).startsWith(QStringLiteral("Driver: S1 Bus\n")));
    }

    void extraRegistersGetBoxesAndTaps() {
        // Has to come before Open(), which builds the drawing with the boxes and bus taps for
        // these registers.
        program_->Configuration().SetExtraRegister(0, "Temp");
        program_->Configuration().SetExtraRegister(1, "Count");
        Open();
        TMicroDrawing& drawing = *form_->Drawing();
        QCOMPARE(drawing.ExtraCount(), 2);
        // Two taps more than without extra registers: 7 + 2 on a source bus and 5 + 2 on the
        // result bus.
        QCOMPARE(drawing.S2Bus()->Inputs(), 9);
        QCOMPARE(drawing.ResultBus()->Inputs(), 7);
        QCOMPARE(drawing.MinimumDrawingHeight(), 404);
        // Extra register k drives bus tap 7 + k; its box sits above PC.
        QVERIFY(drawing.ExtraBox(1)->y() < drawing.PCBox()->y());
        QVERIFY(drawing.ExtraBox(0)->y() < drawing.ExtraBox(1)->y());
        // Tap 8 belongs to extra register 1. Input(8).Y counts from the top of the bus, so the
        // bus's own y is added before comparing it with the box.
        QVERIFY(drawing.S1Bus()->Input(8).Y + drawing.S1Bus()->y() > drawing.ExtraBox(1)->y());
        TLineBox& datapath = *drawing.Area(TMicroDrawing::TArea::Datapath);
        bool found = false;
        // A wire may have no driver, so the pointer is tested before its name is read.
        for (const auto& wire : datapath.Wires())
            found = found || (wire->Driver != nullptr && wire->Driver->Name() == "Count");
        QVERIFY(found);
    }

    void theWelcomeWindowOpensIt() {
        // Leaves no window of the fixture in place when the check looks for the one that the
        // button opens.
        form_.reset();
        CheckTheWelcomeWindowOpens<TMicroForm>(ui_, &TMainForm::MicroButton);
    }
};

QTEST_MAIN(MicroFormTest)
#include "MicroFormTest.moc"
