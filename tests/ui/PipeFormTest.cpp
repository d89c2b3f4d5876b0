// The pipelined architecture window driven with clicks, shortcuts and menu commands: the clock panel,
// rewinding, the access time, the pipeline settings and the shortcut they share with Save As, closing
// with the save question, and the wire that a mouse press finds on the drawing.
#include "UiTestSupport.h"
#include "WelcomeWindowCheck.h"

#include "common/UserInterface.h"
#include "isa/Program.h"
#include "pipe/PSimulator.h"
#include "pipe/PipeProject.h"
#include "ui/app/MainForm.h"
#include "ui/memory/ImemForm.h"
#include "ui/pipe/PipeDrawing.h"
#include "ui/pipe/PipeForm.h"
#include "ui/pipetools/DiagramForms.h"
#include "ui/pipetools/PipeCodeForm.h"
#include "ui/widgets/DatapathForm.h"
#include "ui/widgets/DatapathLineBox.h"
#include "ui/widgets/DatapathWidgets.h"
#include "ui/widgets/EditInteger.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>

#include <memory>

using namespace dravik;
using namespace dravik::test;

// Each test works on a fresh window: init makes a new program and opens the form, and cleanup
// closes it again. Input goes in as simulated clicks and keys, and the results are read from the
// form's fields, its project and its simulator. Questions and dialogs go to the fixture's scripted
// user interface, ui_: the answer is pushed on a queue before the action that asks, and what was
// asked is read from its records afterwards. An action that asks must therefore have its answer
// queued first, unless the test wants the question left unanswered.
class PipeFormTest : public QObject, TFormFixture<TPipeForm> {
    Q_OBJECT

private:
    TClockPanel& Panel() { return *form_->ClockPanel(); }
    void Clock() { QTest::mouseClick(Panel().ClockButton(), Qt::LeftButton); }
    // The key goes to the form itself, whichever field has the focus. Ctrl is the default, so
    // Key(Qt::Key_F11) means Ctrl+F11; a plain function key needs Qt::NoModifier.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::keyClick(form_.get(), key, modifiers);
    }
    // Presses the left button halfway along the first segment of a wire and returns the box's text.
    QString PressWire(TPipeDrawing::TArea area, std::size_t wire) {
        // The button stays down on return, because the value box is hidden again on release. A
        // caller that wants the box gone must send the release itself. An empty result means that
        // the press showed no box.
        TLineBox& panel = *form_->Drawing()->Area(area);
        QTest::mousePress(&panel, Qt::LeftButton, {}, panel.Wires().at(wire)->Middle());
        return form_->Drawing()->ValueBox()->isVisible() ? form_->Drawing()->ValueBox()->text() : QString();
    }

    // A point of the panel at least 12 pixels from every wire, or (-1, -1).
    static QPoint FarFromWires(const TLineBox& panel) {
        // A grid with a step of 3 pixels is close enough to find a gap and keeps the number of
        // distance checks small. The scan goes row by row and stops at the first point that
        // qualifies.
        for (int y = 2; y < panel.height(); y += 3)
            for (int x = 2; x < panel.width(); x += 3) {
                bool far = true;
                for (const auto& wire : panel.Wires())
                    far = far && wire->Distance({x, y}) >= 12;
                if (far) return {x, y};
            }
        // The panel has no such gap at its present size; callers check for a negative coordinate
        // before they press there.
        return {-1, -1};
    }

private slots:
    void init() {
        NewProgram();
        QVERIFY(OpenForm());
    }
    void cleanup() { CloseAll(); }

    // The hint has to follow the state of the project in both directions: shown for an untouched
    // new one, gone after an edit or a load, and back after File > New.
    void firstUseHintUntilSomethingIsLoadedOrEdited() {
        const QString hint =
            QStringLiteral("Open a project with File > Open Project... (Ctrl+O); the bundled "
                           "examples are in the examples folder");
        QLabel* field = form_->HintField();
        QVERIFY(field->isVisible());
        QCOMPARE(field->text(), hint);
        // The hint is measured in the field's own font, so a longer text or a narrower field fails
        // here instead of being cut on the screen.
        QVERIFY(QFontMetrics(field->font()).horizontalAdvance(hint) <= field->contentsRect().width());
        // An edit ends it, a new project brings it back.
        form_->ForwardingAction()->trigger();
        // Either way of ending the hint is accepted, hiding the field or emptying it.
        QVERIFY(!field->isVisible() || field->text().isEmpty());
        // Switching forwarding has modified the project, so Ctrl+N asks about saving first; No
        // drops the change.
        ui_.MessageAnswers.push_back(TMsgResult::No);
        Key(Qt::Key_N);
        QVERIFY(field->isVisible());
        QCOMPARE(field->text(), hint);
        // A project opened ends it.
        ui_.DialogAnswers.push_back(std::string(DRAVIK_SOURCE_DIR "/examples/sum.ppr"));
        // No answer about saving is queued here, since the new project has not been edited.
        Key(Qt::Key_O);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Pipelined Architecture - sum.ppr"));
        QVERIFY(!field->isVisible() || field->text().isEmpty());
    }

    // The settings in the failing file differ from those of the open project: access time 5
    // against 1, forwarding off against on, two delay slots against one. A load that applied part
    // of the file before failing would show in the checks at the end.
    void aProjectThatCannotBeOpenedLeavesTheOpenOneAsItWas() {
        ui_.DialogAnswers.push_back(std::string(DRAVIK_SOURCE_DIR "/examples/sum.ppr"));
        Key(Qt::Key_O);
        // This edit makes the project differ from sum.ppr on disk, so the checks can tell whether
        // the unsaved change and its modified state survive the failed load.
        form_->DelaySlotAction(1)->trigger();
        QVERIFY(form_->SaveProjectAction()->isEnabled());
        QTemporaryDir dir;
        QFile other(dir.filePath(QStringLiteral("other.ppr")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        // The memory files are named relative to the project, and the temporary directory holds
        // nothing but other.ppr, so gone.dat cannot be found.
        other.write("[Pipelined Architecture Project]\r\nPipelineFunctionality=x.pfu\r\n"
                    "InstructionMemory=x.cod\r\nDataMemory=gone.dat\r\nMemoryAccessTime=5\r\n"
                    "Forwarding=no\r\nDelaySlot=2\r\n");
        other.close();
        // Earlier messages are dropped so that the indexes below count from this attempt: 0 is the
        // save question and 1 the error.
        ui_.Messages.clear();
        ui_.MessageAnswers.push_back(TMsgResult::No); // do not save the changes first
        ui_.DialogAnswers.push_back(other.fileName().toStdString());
        Key(Qt::Key_O);
        QCOMPARE(ui_.Messages.size(), std::size_t{2});
        QCOMPARE(ui_.Messages[1].Title, std::string("Error"));
        QVERIFY(ui_.Messages[1].Text.find("gone.dat") != std::string::npos);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Pipelined Architecture - sum.ppr"));
        QVERIFY(form_->SaveProjectAction()->isEnabled());
        QVERIFY(form_->DelaySlotAction(1)->isChecked());
        QVERIFY(form_->ForwardingAction()->isChecked());
        // The value 1 comes from sum.ppr. A fallback to a new project would give 3, and the values
        // of the failed file would give 5.
        QCOMPARE(form_->Project().MemoryAccessTime(), 1);
    }

    // These are the starting values that other tests build on, such as time 0, forwarding on, no
    // delay slot and rewinding enabled but with nothing to rewind to.
    void opensWithANewProject() {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Pipelined Architecture - Untitled.ppr"));
        QVERIFY(!form_->SaveProjectAction()->isEnabled());
        QVERIFY(form_->EnableRewindAction()->isChecked());
        QVERIFY(!form_->GenerateTraceAction()->isEnabled());
        QVERIFY(form_->ForwardingAction()->isChecked());
        QVERIFY(form_->DelaySlotAction(0)->isChecked());
        QVERIFY(!form_->ActivityDiagramAction()->isEnabled());
        QCOMPARE(Panel().TimeField()->text(), QStringLiteral("0"));
        QCOMPARE(Panel().CycleCount()->value(), 100);
        QVERIFY(!Panel().RewindButton()->isEnabled());
        QCOMPARE(form_->Project().MemoryAccessTime(), 3);
        QVERIFY(ui_.Messages.empty());
    }

    // With an empty program the PC grows by 4 in a cycle, so the expected texts follow from the
    // time: after 6 cycles it is 6 * 4 = 24, or 00000018. PC1 lags one cycle behind and holds 20,
    // or 00000014.
    void clockAdvancesTheTimeAndTheRegisters() {
        Clock();
        QCOMPARE(Panel().TimeField()->text(), QStringLiteral("1"));
        QCOMPARE(form_->Drawing()->PCBox()->Text(), QStringLiteral("00000004"));
        // Several cycles at once with "multiple cycles".
        QTest::mouseClick(Panel().MultipleCycles(), Qt::LeftButton);
        // The count starts at 100, so it is set before the click; one click then takes the time
        // from 1 to 6.
        Panel().CycleCount()->setValue(5);
        Clock();
        QCOMPARE(Panel().TimeField()->text(), QStringLiteral("6"));
        QCOMPARE(form_->Drawing()->PCBox()->Text(), QStringLiteral("00000018"));
        QCOMPARE(form_->Drawing()->PC1Box()->Text(), QStringLiteral("00000014"));
        // Reset goes back to cycle 0.
        QTest::mouseClick(Panel().ResetButton(), Qt::LeftButton);
        QCOMPARE(Panel().TimeField()->text(), QStringLiteral("0"));
        QCOMPARE(form_->Drawing()->PCBox()->Text(), QStringLiteral("00000000"));
    }

    void typedTimeRunsThereAndEnterGoesToClock() {
        Panel().TimeField()->setFocus();
        // Selecting the whole text first makes the typed 3 replace the 0 already in the field
        // instead of joining it.
        QTest::keyClick(Panel().TimeField(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Panel().TimeField(), QStringLiteral("3"));
        QTest::keyClick(Panel().TimeField(), Qt::Key_Return);
        // With the focus on the clock button, a further key press acts on the clock and no longer
        // edits the time.
        QVERIFY(Panel().ClockButton()->hasFocus());
        QCOMPARE(form_->Simulator().Cycle(), 3);
        QCOMPARE(form_->Drawing()->PCBox()->Text(), QStringLiteral("0000000C"));
    }

    // Rewinding needs recorded cycles. Switching it off discards them, and cycles clocked while it
    // is off are not recorded, so switching it on again leaves the button disabled until the next
    // clock.
    void ctrlRTogglesRewinding() {
        Clock();
        Clock();
        QVERIFY(Panel().RewindButton()->isEnabled());
        QTest::mouseClick(Panel().RewindButton(), Qt::LeftButton);
        QCOMPARE(Panel().TimeField()->text(), QStringLiteral("1"));
        Key(Qt::Key_R);
        QVERIFY(!form_->EnableRewindAction()->isChecked());
        QVERIFY(!Panel().RewindButton()->isEnabled());
        Clock();
        QVERIFY(!Panel().RewindButton()->isEnabled());
        Key(Qt::Key_R);
        QVERIFY(form_->EnableRewindAction()->isChecked());
        QVERIFY(!Panel().RewindButton()->isEnabled()); // the history starts again here
        Clock();
        QVERIFY(Panel().RewindButton()->isEnabled());
    }

    // The clock runs first so that the return to time 0 shows the reset; without it the time would
    // be 0 in any case.
    void accessTimeAsksAndResets() {
        Clock();
        ui_.InputAnswers.push_back(std::string("7"));
        Key(Qt::Key_M);
        QCOMPARE(ui_.Inputs.back(), std::string("Enter Memory Access Time (1-9):"));
        QCOMPARE(form_->Project().MemoryAccessTime(), 7);
        // The project keeps the value for saving and the simulator runs with it, so both must
        // change together.
        QCOMPARE(form_->Simulator().MemoryAccessTime(), 7);
        QVERIFY(form_->SaveProjectAction()->isEnabled());
        QCOMPARE(Panel().TimeField()->text(), QStringLiteral("0"));
        // A number beyond the range is brought to its nearest end rather than refused: 15 becomes
        // 9.
        ui_.InputAnswers.push_back(std::string("15"));
        form_->AccessTimeAction()->trigger();
        QCOMPARE(form_->Project().MemoryAccessTime(), 9);
        ui_.InputAnswers.push_back(std::nullopt); // Cancel changes nothing
        Key(Qt::Key_M);
        QCOMPARE(form_->Project().MemoryAccessTime(), 9);
    }

    void pipelineSettingsAndTheSharedShortcut() {
        // Ctrl+F11 picks one delay slot. The delay slot actions exclude each other, so the check
        // mark must leave entry 0 as it reaches entry 1.
        Key(Qt::Key_F11);
        QCOMPARE(form_->Project().DelaySlots(), 1);
        QVERIFY(form_->DelaySlotAction(1)->isChecked());
        QVERIFY(!form_->DelaySlotAction(0)->isChecked());
        QVERIFY(form_->SaveProjectAction()->isEnabled());
        // Forwarding is switched off through its menu action first, so that a Ctrl+E which toggled
        // it would turn it on again and be noticed below.
        form_->ForwardingAction()->trigger();
        QVERIFY(!form_->Simulator().Forwarding());
        QVERIFY(!form_->ForwardingAction()->isChecked());
        // Ctrl+E is Save As; it never switches forwarding.
        const std::size_t dialogs = ui_.Dialogs.size();
        // The count taken before the key shows that exactly one dialog came up: once the first is
        // cancelled, the save asks for no further file names.
        Key(Qt::Key_E);
        QVERIFY(!form_->Simulator().Forwarding());
        // Save As begins with the name of the untitled data memory; cancelling it ends the save.
        QCOMPARE(ui_.Dialogs.size(), dialogs + 1);
        QCOMPARE(ui_.Dialogs.back().Title, std::string("Save Data Memory"));
        // Diagrams enable their two commands and windows.
        Key(Qt::Key_D);
        QVERIFY(form_->EnableDiagramsAction()->isChecked());
        QVERIFY(form_->UsageDiagramAction()->isEnabled());
        QVERIFY(form_->Simulator().DiagramsEnabled());
        // Enabling diagrams creates the window but leaves it hidden until its own command, F9,
        // shows it.
        QVERIFY(form_->ActivityForm() != nullptr && !form_->ActivityForm()->isVisible());
        Key(Qt::Key_F9, Qt::NoModifier);
        QVERIFY(form_->ActivityForm()->isVisible());
        // A window shortcut works only while its window is active, and F9 has just shown another
        // one. The form is made active again so that the second Ctrl+D reaches it.
        QVERIFY(ShowActive(*form_));
        Key(Qt::Key_D);
        // Switching diagrams off destroys the window, so a pointer to it must not be kept across
        // the toggle.
        QVERIFY(form_->ActivityForm() == nullptr);
        QVERIFY(!form_->Simulator().DiagramsEnabled());
        QVERIFY(!form_->ActivityDiagramAction()->isEnabled());
    }

    void viewCommandsShowTheToolWindows() {
        QVERIFY(!form_->FunctionalityForm()->isVisible());
        Key(Qt::Key_F7, Qt::NoModifier);
        QVERIFY(form_->FunctionalityForm()->isVisible());
        // Showing the functionality window can take the activation from the form, and F5 would
        // then not arrive.
        QVERIFY(ShowActive(*form_));
        Key(Qt::Key_F5, Qt::NoModifier);
        QVERIFY(form_->ImemForm()->isVisible());
        // The simulator has its own flag for the visible instruction memory window, which must
        // follow the window.
        QVERIFY(form_->Simulator().ImemVisible());
        // The pop-up menu repeats View and Options; its functionality entry has its own caption.
        QStringList captions;
        for (const QAction* action : form_->PopupMenu()->actions())
            captions << action->text();
        QVERIFY(captions.contains(QStringLiteral("&Pipeline functionality...\tF7")));
        QVERIFY(captions.contains(QStringLiteral("Enable &Rewind")));
        QVERIFY(captions.contains(QStringLiteral("&Delayed Branching")));
        // The menu holds the very same action object as the form, not a copy, so its check mark
        // cannot differ between the two places.
        QVERIFY(form_->PopupMenu()->actions().contains(form_->ForwardingAction()));
    }

    void closingAsksToSave() {
        // The spy is connected before the first attempt so that a Closed signal sent in spite of
        // Cancel would be counted.
        QSignalSpy closed(form_.get(), &TArchitectureForm::Closed);
        Key(Qt::Key_F12); // two delay slots: the project is modified
        ui_.MessageAnswers.push_back(TMsgResult::Cancel);
        QVERIFY(!form_->close());
        QVERIFY(form_->isVisible());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(ui_.Messages.back().Text, std::string("Save changes to Untitled.ppr?"));
        QCOMPARE(ui_.Messages.back().Title, std::string("Confirm"));
        // The project is still modified after Cancel, so the second close asks again. No then lets
        // the window go without a save dialog.
        ui_.MessageAnswers.push_back(TMsgResult::No);
        QVERIFY(form_->close());
        QCOMPARE(closed.count(), 1);
        QVERIFY(ui_.Dialogs.empty());
    }

    void pressingAWireShowsItsDriver() {
        // Two cycles are needed for the value below: the first brings PC to 4 and the second
        // passes that 4 on to PC1.
        Clock();
        Clock();
        // The third wire of the datapath runs from PC1 into the S1 multiplexer.
        QCOMPARE(PressWire(TPipeDrawing::TArea::Datapath, 2), QStringLiteral("Driver: PC1\nValue: 00000004"));
        QTest::mouseRelease(form_->Drawing()->Area(TPipeDrawing::TArea::Datapath), Qt::LeftButton);
        QVERIFY(!form_->Drawing()->ValueBox()->isVisible());
        // The wire from the decoder into ST1, and from the first nullifier into ST2.
        QVERIFY(PressWire(TPipeDrawing::TArea::Control, 6).startsWith(QStringLiteral("Driver: Decoder\n")));
        // The button was not released after the previous press; the box takes the text of the
        // latest press.
        QVERIFY(PressWire(TPipeDrawing::TArea::Control, 8)
                    .startsWith(QStringLiteral("Driver: Nullator (EX stage)\n")));
        QVERIFY(PressWire(TPipeDrawing::TArea::DataMemory, 1).startsWith(QStringLiteral("Driver: MAR\n")));
        QTest::mouseRelease(form_->Drawing()->Area(TPipeDrawing::TArea::DataMemory), Qt::LeftButton);
        // Far from every wire nothing shows.
        TLineBox& control = *form_->Drawing()->Area(TPipeDrawing::TArea::Control);
        const QPoint far = FarFromWires(control);
        // Without a free point the press below would land outside the panel and prove nothing.
        QVERIFY(far.x() >= 0);
        QTest::mousePress(&control, Qt::LeftButton, {}, far);
        QVERIFY(!form_->Drawing()->ValueBox()->isVisible());
        QTest::mouseRelease(&control, Qt::LeftButton, {}, far);
    }

    void theWelcomeWindowOpensIt() {
        // The window opened by init is destroyed first, so that it cannot be taken for the one the
        // welcome window opens.
        form_.reset();
        CheckTheWelcomeWindowOpens<TPipeForm>(ui_, &TMainForm::PipeButton);
    }
};

// The class is declared in this source file, so the moc output has to be included after it for its
// slots and meta-object to be compiled.
QTEST_MAIN(PipeFormTest)
#include "PipeFormTest.moc"
