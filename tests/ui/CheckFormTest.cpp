// Tools > "Run Checks..." in both architecture windows: the checks of a check file run against the
// open project with its unsaved edits, on a copy, so the window's machine, Time field and history stay
// as they were; the results table and Copy; the errors of a check file that cannot be used.
#include "UiTestSupport.h"

#include "check/CheckWindowModel.h"
#include "common/UserInterface.h"
#include "isa/Program.h"
#include "machine/DmemModel.h"
#include "machine/ProjectBase.h"
#include "micro/MSimulator.h"
#include "micro/MicroProject.h"
#include "pipe/PSimulator.h"
#include "pipe/PipeProject.h"
#include "ui/app/ViewSettings.h"
#include "ui/check/CheckForm.h"
#include "ui/micro/MicroForm.h"
#include "ui/pipe/PipeForm.h"
#include "ui/widgets/DatapathForm.h"
#include "ui/widgets/EditInteger.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <fstream>
#include <memory>

using namespace dravik;
using namespace dravik::test;

namespace {

// Also compared with the folder in which the check file dialog opens, so the projects are opened
// through this same spelling of the path.
const std::string ExamplesDir = std::string(DRAVIK_SOURCE_DIR) + "/examples";

// Two checks of sum's results; the first array element is edited from 3 to 4 below, so the sum is 363.
const char* const SumChecks = R"({"project": "%1", "checks": [
    {"name": "edited sum", "cycles": 40000, "until": {"PC": "0x38"}, "drain": 6,
     "expect": {"registers": {"R3": 363}, "memory": {"0x280": "0x16B"}, "messages": []}},
    {"name": "saved sum", "cycles": 40000, "until": {"PC": "0x38"}, "drain": 6,
     "expect": {"registers": {"R3": "0x16A"}}}]})";

} // namespace

// A test opens an edited project with OpenSum(), queues the path of a check file as the answer to
// the file dialog, and triggers the window's command. It then reads the results form and compares
// the window's own simulator with its state before the run.
class CheckFormTest : public QObject {
    Q_OBJECT

private:
    TScriptedUserInterface ui_;
    TViewSettings view_;
    std::unique_ptr<TProgram> program_;
    // Shared by the tests of the class, unlike ui_ and program_. Two tests write micro.json here,
    // and the later one replaces the earlier content.
    QTemporaryDir dir_;

    // Returns the full path, ready to be queued as a dialog answer. The temporary stream is
    // destroyed at the end of its statement, so the file is closed and complete before the path is
    // used.
    std::string Write(const QString& name, const QString& text) {
        const std::string file = dir_.filePath(name).toStdString();
        std::ofstream(file, std::ios::binary) << text.toStdString();
        return file;
    }

    // The window with the example project, clocked 10 cycles, the first array element edited.
    template <typename TForm> std::unique_ptr<TForm> OpenSum(const char* project) {
        // The form holds on to this program, so a test's form has to be gone before the program is
        // replaced here or reset in cleanup().
        program_ = std::make_unique<TProgram>(ui_);
        program_->LoadConfiguration(ExamplesDir + "/Dravik.dcf");
        auto form = std::make_unique<TForm>(*program_, ui_, view_);
        form->show();
        form->OpenProjectFile(ExamplesDir + "/" + project);
        TDmemModel& data = form->Simulator().DmemModel();
        // Searches for the cell by its address, so the test doesn't depend on how many words the
        // memory window shows in a row. Column 0 is left out of the search.
        for (int row = 0; row < data.RowCount(); ++row)
            for (int column = 1; column < data.ColumnCount(); ++column)
                if (data.CellAddress(row, column) == 0x204) {
                    // Follows the steps of a user typing into the cell. The edit is committed
                    // through the model, which marks the project as modified without saving it to
                    // the example file.
                    data.SelectCell(row, column);
                    data.KeyTyped();
                    data.SetCellText(row, column, "00000004");
                    data.CommitEdit();
                }
        TClockPanel& panel = *form->ClockPanel();
        // The panel is switched to multiple cycles first, so that the single click on Clock below
        // runs 10 cycles and not one.
        QTest::mouseClick(panel.MultipleCycles(), Qt::LeftButton);
        panel.CycleCount()->setValue(10);
        QTest::mouseClick(panel.ClockButton(), Qt::LeftButton);
        return form;
    }

private slots:
    void init() { ui_ = TScriptedUserInterface(); }
    // The form is a local variable of the test, so it is already destroyed here, even when a
    // failed comparison has left the test early.
    void cleanup() { program_.reset(); }

    void pipelinedWindowChecksItsUnsavedProjectOnACopy() {
        auto form = OpenSum<TPipeForm>("sum.ppr");
        TPSimulator& sim = form->Simulator();
        QCOMPARE(sim.Cycle(), 10);
        QVERIFY(form->Project().Modified());
        // Word() takes a word index, so the byte address 0x280 becomes 0x280 / 4 = 160. At cycle
        // 10 this is the value that a run on the window's own machine would overwrite with the
        // sum.
        const auto before = sim.DataMemory().Word(0x280 / 4);

        // The command is in the Tools menu, before Help.
        QStringList menus;
        for (QAction* action : form->menuBar()->actions())
            menus << action->text();
        // mid(size - 2) keeps the last two menus, so the comparison holds whatever menus come
        // before Tools.
        QCOMPARE(menus.mid(menus.size() - 2), (QStringList{"&Tools", "&Help"}));

        // arg() replaces the %1 in the check text with the project's file name. No sum.ppr lies
        // beside the check file, so the checks have to use the project that is open in the window.
        const std::string checks = Write("sum.check.json", QString::fromLatin1(SumChecks).arg("sum.ppr"));
        ui_.DialogAnswers.push_back(checks);
        form->RunChecksAction()->trigger();
        QCOMPARE(ui_.Dialogs.back().Title, std::string("Run Checks"));
        // The dialog starts in the project's folder, although the check file chosen here lies in
        // the temporary one.
        QCOMPARE(ui_.Dialogs.back().Folder, ExamplesDir);

        TCheckForm* results = form->CheckForm();
        QVERIFY(results != nullptr);
        QVERIFY(results->isVisible());
        QCOMPARE(results->windowTitle(), QStringLiteral("Run Checks - sum.check.json"));
        QCOMPARE(results->SummaryLabel()->text(), QStringLiteral("1 passed, 1 failed on sum.ppr"));
        QAbstractItemModel& table = *results->Table()->model();
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.columnCount(), 4);
        QCOMPARE(table.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Failures"));
        // The columns are name, result, cycle and failures. Cycle 64 is far below the limit of
        // 40000, so the run ended at the "until" condition and its drain, not at the limit.
        const QStringList first{"edited sum", "PASS", "64", ""};
        // The saved array adds up to 362, which is 0x16A. Changing 3 to 4 gives 363, or 0x16B, so
        // this failure proves that the unsaved edit was used.
        const QStringList second{"saved sum", "FAIL", "64", "R3: want 0000016A, got 0000016B"};
        for (int column = 0; column < 4; ++column) {
            QCOMPARE(table.index(0, column).data().toString(), first[column]);
            QCOMPARE(table.index(1, column).data().toString(), second[column]);
        }

        // The window's own machine did not move; its project is still the edited one.
        QCOMPARE(sim.Cycle(), 10);
        QCOMPARE(form->ClockPanel()->TimeField()->text(), QStringLiteral("10"));
        QCOMPARE(sim.DataMemory().Word(0x280 / 4), before);
        QVERIFY(form->Project().Modified());
        // The history of the 10 clocked cycles is still there to rewind.
        QVERIFY(form->ClockPanel()->RewindButton()->isEnabled());

        // Copy puts the runner's text report on the clipboard.
        QTest::mouseClick(results->CopyButton(), Qt::LeftButton);
        QCOMPARE(ui_.Clipboard,
                 std::string("PASS sum.ppr edited sum cycle 64\n"
                             "FAIL sum.ppr saved sum cycle 64: R3: want 0000016A, got 0000016B\n"
                             "Summary: 1 passed, 1 failed (2 checks in 1 folder)\n"));
        // Destroys the window while the program and the scripted interface it was constructed with
        // still exist.
        form.reset();
    }

    // The same two checks hold for the microprogrammed machine because they ask for the sum, not
    // for a cycle count. The cycle column is therefore not compared here.
    void microprogrammedWindowChecksItsUnsavedProjectOnACopy() {
        auto form = OpenSum<TMicroForm>("sum.mpr");
        TMSimulator& sim = form->Simulator();
        ui_.DialogAnswers.push_back(Write("micro.json", QString::fromLatin1(SumChecks).arg("sum.mpr")));
        form->RunChecksAction()->trigger();
        QAbstractItemModel& table = *form->CheckForm()->Table()->model();
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.index(0, 3).data().toString(), QString());
        QCOMPARE(table.index(0, 1).data().toString(), QStringLiteral("PASS"));
        QCOMPARE(table.index(1, 3).data().toString(), QStringLiteral("R3: want 0000016A, got 0000016B"));
        QCOMPARE(sim.Cycle(), 10);
        QVERIFY(form->Project().Modified());
        form.reset();
    }

    void aLongCheckShowsItsProgressAndCanBeStopped() {
        auto form = OpenSum<TPipeForm>("sum.ppr");
        // Neither check is expected to reach its PC value, so without a stop both would run on
        // towards 100000000 cycles.
        ui_.DialogAnswers.push_back(Write("long.json", R"({"project": "sum.ppr", "checks": [
            {"name": "endless", "cycles": 100000000, "until": {"PC": "0x1000"}},
            {"name": "also endless", "cycles": 100000000, "until": {"PC": "0x1000"}}]})"));
        bool stopped = false;
        QTimer stopper;
        // trigger() doesn't return until the checks end, so the timer acts from the events that
        // are let in during the run. It repeats because the progress dialog may not be visible at
        // the first tick.
        connect(&stopper, &QTimer::timeout, this, [&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QProgressDialog*>(window); dialog && dialog->isVisible()) {
                    QCOMPARE(dialog->windowTitle(), QStringLiteral("Run Checks"));
                    dialog->cancel();
                    stopped = true;
                    // Cancels just once. Both checks must end on that single cancel, as nothing
                    // would stop the second one later.
                    stopper.stop();
                }
        });
        stopper.start(100);
        form->RunChecksAction()->trigger();
        QVERIFY(stopped);
        QAbstractItemModel& table = *form->CheckForm()->Table()->model();
        // Stopping still gives a row for each of the two checks, and a check cut short counts as
        // failed.
        QCOMPARE(table.rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(table.index(row, 1).data().toString(), QStringLiteral("FAIL"));
            QVERIFY(table.index(row, 2).data().toInt() < 100000000);
        }
        QCOMPARE(form->Simulator().Cycle(), 10);
        form.reset();
    }

    void aCheckFileThatCannotBeUsedIsReported() {
        auto form = OpenSum<TPipeForm>("sum.ppr");
        // The files are written while this array is built, except none.json, which is deliberately
        // never created. The expected messages contain full paths, so they are put together at run
        // time.
        const struct {
            std::string File, Message;
        } cases[] = {
            {Write("bad.json", R"({"project": "sum.ppr", "checks": [{"cycles": -1}]})"),
             dir_.filePath("bad.json").toStdString() +
                 ": checks[0].cycles: needs a whole number from 1 to 100000000, not -1"},
            {Write("micro.json", R"({"project": "sum.mpr", "checks": [{}]})"),
             dir_.filePath("micro.json").toStdString() +
                 " checks a microprogrammed project (.mpr); this window holds a pipelined project (.ppr)"},
            {dir_.filePath("none.json").toStdString(),
             "Cannot open file " + dir_.filePath("none.json").toStdString() + ": No such file or directory"},
        };
        for (const auto& c : cases) {
            // Leaves just this case's message, so that index 0 is the right one to compare.
            ui_.Messages.clear();
            ui_.DialogAnswers.push_back(c.File);
            form->RunChecksAction()->trigger();
            QCOMPARE(ui_.Messages.size(), std::size_t{1});
            QCOMPARE(ui_.Messages[0].Text, c.Message);
            QCOMPARE(ui_.Messages[0].Title, std::string("Error"));
            // The results form is created only by a run that could start, so it must still be null
            // after an error.
            QVERIFY(form->CheckForm() == nullptr);
        }
        // A cancelled dialog does nothing.
        ui_.Messages.clear();
        // The three queued answers have been used up by the cases above, and a dialog without an
        // answer counts as cancelled.
        form->RunChecksAction()->trigger();
        QVERIFY(ui_.Messages.empty());
        QVERIFY(form->CheckForm() == nullptr);
        form.reset();
    }
};

QTEST_MAIN(CheckFormTest)
#include "CheckFormTest.moc"
