// Long runs and the time field of both architecture windows, on the bundled examples: the progress
// dialog shows after half a second of a run (on a clock the test moves, so nothing waits), Stop and Esc
// end the run early in a consistent state, other input during a run is dropped, the memory windows come
// back after it, and the time field always shows the real cycle counter.
#include "UiTestSupport.h"

#include "common/UserInterface.h"
#include "isa/Program.h"
#include "micro/MSimulator.h"
#include "pipe/PSimulator.h"
#include "ui/memory/BreakForm.h"
#include "ui/memory/DmemForm.h"
#include "ui/micro/MicroForm.h"
#include "ui/pipe/PipeForm.h"
#include "ui/widgets/DatapathForm.h"
#include "ui/widgets/EditInteger.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

using namespace dravik;
using namespace dravik::test;
using namespace std::chrono_literals;

class ClockPanelTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder_;
    TScriptedUserInterface ui_;
    TViewSettings view_;
    std::unique_ptr<TProgram> program_;
    std::unique_ptr<TArchitectureForm> form_;
    TArchSimulator* sim_ = nullptr;
    // The clock of the windows' runs: every reading moves it on by step_.
    std::chrono::steady_clock::time_point now_{};
    std::chrono::milliseconds step_ = 1000ms;
    std::function<void()> onClockRead_;

    // The window of the machine the test row names, with a copy of the bundled example "sum" open.
    void Open() {
        QFETCH_GLOBAL(bool, pipelined);
        QVERIFY(folder_->isValid());
        const QDir examples(QStringLiteral(DRAVIK_SOURCE_DIR "/examples"));
        for (const QString& name : examples.entryList({QStringLiteral("Dravik.*"), QStringLiteral("sum.*")}))
            QVERIFY(QFile::copy(examples.filePath(name), folder_->filePath(name)));
        QVERIFY(!program_->LoadConfiguration(folder_->filePath(QStringLiteral("Dravik.dcf")).toStdString()));
        if (pipelined) {
            auto form = std::make_unique<TPipeForm>(*program_, ui_, view_);
            sim_ = &form->Simulator();
            form_ = std::move(form);
        } else {
            auto form = std::make_unique<TMicroForm>(*program_, ui_, view_);
            sim_ = &form->Simulator();
            form_ = std::move(form);
        }
        QVERIFY(ShowActive(*form_));
        ui_.DialogAnswers.push_back(std::string(DRAVIK_SOURCE_DIR "/examples/sum.") +
                                    (pipelined ? "ppr" : "mpr"));
        form_->OpenProjectAction()->trigger();
        QVERIFY(ui_.Messages.empty());
        form_->SetRunClock([this] {
            now_ += step_;
            if (onClockRead_) onClockRead_();
            return now_;
        });
    }
    TClockPanel& Panel() { return *form_->ClockPanel(); }
    void Clock() { QTest::mouseClick(Panel().ClockButton(), Qt::LeftButton); }
    void MultipleCycles(int count) {
        Panel().MultipleCycles()->setChecked(true);
        Panel().CycleCount()->setValue(count);
    }
    // Types the text into the time field and leaves it with Tab.
    void TypeTime(const QString& text) {
        Panel().TimeField()->setFocus();
        QTest::keyClick(Panel().TimeField(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Panel().TimeField(), text);
        QTest::keyClick(Panel().TimeField(), Qt::Key_Tab);
    }
    // At the first time the run lets the events in: the progress dialog then shown, after the action.
    void AtFirstEvents(std::function<void(QProgressDialog*)> action, QProgressDialog** seen = nullptr) {
        QTimer::singleShot(0, form_.get(), [this, action = std::move(action), seen] {
            QProgressDialog* dialog = form_->RunProgressDialog();
            if (seen != nullptr) *seen = dialog;
            action(dialog);
        });
    }
    static void ClickStop(QProgressDialog* dialog) {
        if (dialog == nullptr) return;
        if (auto* stop = dialog->findChild<QPushButton*>()) QTest::mouseClick(stop, Qt::LeftButton);
    }
    // The time field agrees with the machine and no dialog or message is left.
    void CheckEndedAt(std::int32_t cycle) {
        QCOMPARE(sim_->Cycle(), cycle);
        QCOMPARE(Panel().TimeField()->text(), QString::number(cycle));
        QVERIFY(form_->RunProgressDialog() == nullptr);
        QVERIFY(!form_->Running());
        QVERIFY(ui_.Messages.empty());
    }

private slots:
    void initTestCase_data() {
        QTest::addColumn<bool>("pipelined");
        QTest::newRow("pipelined") << true;
        QTest::newRow("microprogrammed") << false;
    }
    void init() {
        ui_ = TScriptedUserInterface();
        program_ = std::make_unique<TProgram>(ui_);
        folder_ = std::make_unique<QTemporaryDir>();
        step_ = 1000ms;
        onClockRead_ = nullptr;
        Open();
    }
    void cleanup() {
        form_.reset();
        program_.reset();
        folder_.reset();
        sim_ = nullptr;
    }

    void stopAtTheFirstReportEndsTheRunEarly() {
        // Each clock reading is a second later: the first report shows the dialog and lets Stop in.
        MultipleCycles(100000000);
        QProgressDialog* dialog = nullptr;
        bool visible = false;
        AtFirstEvents(
            [&visible](QProgressDialog* shown) {
                visible = shown != nullptr && shown->isVisible() && shown->isModal();
                ClickStop(shown);
            },
            &dialog);
        Clock();
        QVERIFY(dialog != nullptr);
        QVERIFY(visible);
        CheckEndedAt(TSimulator::DefaultProgressInterval);
        // Started, reported and ended a second apart each.
        QCOMPARE(form_->LastRunLabel()->text(),
                 QStringLiteral("Last run: 4,096 cycles, 2,048 cycles per second"));
        // The history goes on from there.
        Panel().CycleCount()->setValue(100);
        QTest::mouseClick(Panel().RewindButton(), Qt::LeftButton);
        CheckEndedAt(TSimulator::DefaultProgressInterval - 100);
    }

    void escapeStopsTheRunToo() {
        MultipleCycles(100000000);
        AtFirstEvents([](QProgressDialog* dialog) {
            if (dialog != nullptr) QTest::keyClick(dialog, Qt::Key_Escape);
        });
        Clock();
        CheckEndedAt(TSimulator::DefaultProgressInterval);
    }

    void theProgressShowsOnlyAfterHalfASecond() {
        // A tenth of a second per reading: the run is reported every 4096 cycles to its end.
        step_ = 100ms;
        std::vector<std::pair<std::int64_t, bool>> readings; // time since the run began, dialog shown
        const auto begin = now_ + step_;
        onClockRead_ = [&] {
            readings.emplace_back((now_ - begin) / 1ms, form_->RunProgressDialog() != nullptr);
        };
        MultipleCycles(100000);
        Clock();
        onClockRead_ = nullptr;
        CheckEndedAt(100000);
        QCOMPARE(readings.size(), std::size_t{100000 / TSimulator::DefaultProgressInterval + 2});
        for (const auto& [ms, shown] : readings)
            QVERIFY2(shown == (ms > 500), qPrintable(QString::number(ms)));
        QVERIFY(form_->LastRunLabel()->text().startsWith(QStringLiteral("Last run: 100,000 cycles, ")));
        // A short run shows no dialog at all, and its speed too.
        MultipleCycles(4000);
        Clock();
        CheckEndedAt(104000);
        QVERIFY(form_->LastRunLabel()->text().startsWith(QStringLiteral("Last run: 4,000 cycles, ")));
    }

    void inputDuringARunIsIgnored() {
        // Without the dialog yet, a click on Clock or in the breakpoint window, Ctrl+O, closing and a
        // queued click all come to nothing while the run lasts.
        step_ = 100ms;
        MultipleCycles(20000);
        form_->BreakPointsAction()->trigger();
        QCheckBox* enabled = form_->BreakForm()->EnabledBox(0);
        QVERIFY(enabled->isVisible() && !enabled->isChecked());
        bool tried = false;
        AtFirstEvents([this, &tried, enabled](QProgressDialog* dialog) {
            tried = dialog == nullptr;
            QTest::mouseClick(enabled, Qt::LeftButton);
            QTest::mouseClick(Panel().ClockButton(), Qt::LeftButton);
            QTest::keyClick(form_.get(), Qt::Key_O, Qt::ControlModifier);
            form_->close();
            Panel().ClockButton()->click();
            QMetaObject::invokeMethod(Panel().ClockButton(), &QPushButton::click, Qt::QueuedConnection);
        });
        Clock();
        QVERIFY(tried);
        QVERIFY(form_->isVisible());
        QVERIFY(ui_.Dialogs.size() == 1); // the project's open dialog of the set-up only
        QCoreApplication::processEvents();
        CheckEndedAt(20000);
        QVERIFY(!enabled->isChecked()); // nor did a click in a tool window
        // Afterwards the window takes input again.
        Panel().MultipleCycles()->setChecked(false);
        Clock();
        CheckEndedAt(20001);
        QTest::mouseClick(enabled, Qt::LeftButton);
        QVERIFY(enabled->isChecked());
    }

    void theMemoryWindowsComeBackAfterAStop() {
        form_->DataMemoryAction()->trigger();
        QVERIFY(form_->DmemForm()->isVisible());
        MultipleCycles(100000000);
        bool hidden = false;
        AtFirstEvents([this, &hidden](QProgressDialog* dialog) {
            hidden = !form_->DmemForm()->isVisible();
            ClickStop(dialog);
        });
        Clock();
        QVERIFY(hidden);
        CheckEndedAt(TSimulator::DefaultProgressInterval);
        QVERIFY(form_->DmemForm()->isVisible());
    }

    void theTimeFieldShowsTheWholeCounter() {
        // Past 99,999,999: the field shows every digit, and leaving it untouched does nothing.
        sim_->Context().Cycle = 99999990;
        MultipleCycles(20);
        Clock();
        CheckEndedAt(100000010);
        const QFontMetrics metrics(Panel().TimeField()->font());
        QVERIFY(metrics.horizontalAdvance(QStringLiteral("2147483647")) < Panel().TimeField()->width() - 8);
        QVERIFY(Panel().RewindButton()->isEnabled());
        Panel().TimeField()->setFocus();
        QTest::keyClick(Panel().TimeField(), Qt::Key_Tab);
        CheckEndedAt(100000010);
        QVERIFY(Panel().RewindButton()->isEnabled());
        TypeTime(QStringLiteral("100000005"));
        CheckEndedAt(100000005);
    }

    void aRefusedOrPartialMoveShowsTheRealCounter() {
        // Enable Rewind off: typing an earlier time is refused and the field goes back to 19.
        form_->EnableRewindAction()->trigger();
        MultipleCycles(19);
        Clock();
        TypeTime(QStringLiteral("5"));
        QCOMPARE(ui_.MessageTexts(), std::vector<std::string>{"Rewind is not possible now"});
        ui_.Messages.clear();
        CheckEndedAt(19);
        // Enable Rewind on again: the history reaches back 1023 cycles from 2019, not to 5.
        form_->EnableRewindAction()->trigger();
        MultipleCycles(2000);
        Clock();
        TypeTime(QStringLiteral("5"));
        CheckEndedAt(2019 - 1023);
    }
};

QTEST_MAIN(ClockPanelTest)
#include "ClockPanelTest.moc"
