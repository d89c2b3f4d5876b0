// The keyboard shortcuts: Help > Keyboard Shortcuts lists every shortcut of the architecture window
// and of its tool windows, read from their menus and buttons, and each button's access key shows in
// its tooltip.
#include "UiTestSupport.h"

#include "ui/app/Shortcuts.h"
#include "ui/memory/ImemForm.h"
#include "ui/pipe/PipeForm.h"
#include "ui/pipetools/PipeCodeForm.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <initializer_list>

using namespace dravik;
using namespace dravik::test;

namespace {

// Every action with a shortcut in the menu and its sub-menus.
void ActionsWithShortcuts(const QMenu& menu, QList<const QAction*>& actions) {
    // Goes depth first and appends to the caller's list without clearing it, so several menus can
    // be gathered into one list. An entry that opens a sub-menu is descended into and isn't itself
    // counted.
    for (const QAction* action : menu.actions()) {
        // A shortcut may sit in the action's shortcut property or just be written in its text
        // after a tab. An action with the text "Name\tF4" and an empty shortcut() therefore still
        // counts.
        if (action->menu() != nullptr)
            ActionsWithShortcuts(*action->menu(), actions);
        else if (!action->shortcut().isEmpty() || action->text().contains(QLatin1Char('\t')))
            actions << action;
    }
}

} // namespace

// Runs each test on a newly opened pipelined window, held by the fixture as form_. QObject has to
// stay the first base, as moc requires it.
class ShortcutsTest : public QObject, TFormFixture<TPipeForm> {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test slot. If the check on OpenForm fails, the slot isn't
    // run, so the tests can use form_ without checking it.
    void init() {
        NewProgram();
        QVERIFY(OpenForm());
    }
    // Also runs after a test that failed: a failed check returns from its slot at once, so closing
    // the windows at the end of a slot could be skipped.
    void cleanup() { CloseAll(); }

    // Checks the list in both directions: a sample of known entries must be in it, then the menus
    // of the open windows are walked and compared with it by entry and by total.
    void theListHoldsEveryShortcutOfTheArchitecture() {
        const QList<TShortcutEntry> list = ProgramShortcuts(*form_);
        const QString pipe = QStringLiteral("Pipelined Architecture");
        const QString imem = QStringLiteral("Instruction Memory");
        // Window names in the list leave out the document part of the title: "Pipelined
        // Architecture - sum.ppr" becomes "Pipelined Architecture". A title without " - " stays
        // whole.
        const QString table = form_->FunctionalityForm()->windowTitle().section(QStringLiteral(" - "), 0, 0);
        for (const TShortcutEntry& expected : std::initializer_list<TShortcutEntry>{
                 {pipe, QStringLiteral("File > New Project"), QStringLiteral("Ctrl+N")},
                 {pipe, QStringLiteral("View > Pipeline Activity Diagram"), QStringLiteral("F9")},
                 {pipe, QStringLiteral("View > Zoom In"), QStringLiteral("Ctrl++")},
                 {pipe, QStringLiteral("View > Zoom Out"), QStringLiteral("Ctrl+-")},
                 {pipe, QStringLiteral("View > Actual Size"), QStringLiteral("Ctrl+0")},
                 {pipe, QStringLiteral("View > Presentation Mode"), QStringLiteral("F11")},
                 {pipe, QStringLiteral("Options > Enable Forwarding"), QStringLiteral("Ctrl+E")},
                 {pipe, QStringLiteral("Options > Delayed Branching > Single Delay Slot"),
                  QStringLiteral("Ctrl+F11")},
                 {pipe, QStringLiteral("Clock"), QStringLiteral("Alt+C")},
                 {pipe, QStringLiteral("Rewind"), QStringLiteral("Alt+R")},
                 {imem, QStringLiteral("File > Hide Form"), QStringLiteral("F4")},
                 {imem, QStringLiteral("View > Zoom In"), QStringLiteral("Ctrl++")},
                 {table, QStringLiteral("File > Save File"), QStringLiteral("Ctrl+S")}})
            QVERIFY2(list.contains(expected),
                     qPrintable(expected.Window + QStringLiteral(": ") + expected.Command +
                                QStringLiteral(" ") + expected.Keys));
        // Each action with a shortcut of each window's menus is listed once: the list and the menus
        // cannot disagree.
        QList<const QMainWindow*> windows{form_.get()};
        // findChildren searches the whole tree below form_ but leaves out form_ itself, which is
        // why the list of windows starts with it.
        for (const QMainWindow* owned : form_->findChildren<QMainWindow*>())
            windows << owned;
        qsizetype actions = 0;
        for (const QMainWindow* window : windows) {
            QList<const QAction*> found;
            for (const QAction* entry : window->menuBar()->actions())
                if (entry->menu() != nullptr) ActionsWithShortcuts(*entry->menu(), found);
            actions += found.size();
            for (const QAction* action : found) {
                // The command in the list carries its menu path, so the action's text is matched
                // as an ending, after the tab part, the ampersand and the dots are removed: "&New
                // Project..." would match "File > New Project". The window and keys are compared
                // as well, since "Zoom In" with Ctrl++ occurs in two windows. Counting, rather
                // than searching, also catches duplicates.
                const auto listed = std::count_if(list.begin(), list.end(), [&](const TShortcutEntry& entry) {
                    return entry.Window == window->windowTitle().section(QStringLiteral(" - "), 0, 0) &&
                           entry.Keys == ShortcutText(*action) &&
                           entry.Command.endsWith(action->text()
                                                      .section(QLatin1Char('\t'), 0, 0)
                                                      .remove(QLatin1Char('&'))
                                                      .remove(QStringLiteral("...")));
                });
                QVERIFY2(listed == 1,
                         qPrintable(window->windowTitle() + QStringLiteral(": ") + action->text()));
            }
        }
        // The loop proves that no action is missing; the equal totals prove that the list has no
        // further entries.
        QCOMPARE(list.size(), actions + 2); // and the Clock and Rewind buttons
    }

    // A tooltip joins the button's name and its access key. A button without a key gets an empty
    // tooltip, not its bare name.
    void buttonsShowTheirShortcutsInTheirTooltips() {
        QCOMPARE(form_->ClockPanel()->ClockButton()->toolTip(), QStringLiteral("Clock (Alt+C)"));
        QCOMPARE(form_->ClockPanel()->RewindButton()->toolTip(), QStringLiteral("Rewind (Alt+R)"));
        QVERIFY(form_->ClockPanel()->ResetButton()->toolTip().isEmpty()); // no shortcut
    }

    void theHelpMenuShowsTheList() {
        QAction* item = form_->ShortcutsAction();
        QVERIFY(item != nullptr);
        QCOMPARE(item->text(), QStringLiteral("&Keyboard Shortcuts..."));
        // Stays at -1 if the dialog never appears, which no row count can equal.
        int rows = -1;
        // Has to be queued before the trigger below, which doesn't return while the modal dialog
        // is open. The timer fires inside the dialog's own event loop, reads the row count and
        // rejects the dialog, which lets the trigger return.
        QTimer::singleShot(0, this, [&rows] {
            auto* dialog = qobject_cast<TShortcutsDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            rows = dialog->Grid()->model()->rowCount();
            dialog->reject();
        });
        item->trigger();
        QCOMPARE(rows, ProgramShortcuts(*form_).size());
        // The tool windows' Help menus have it too.
        bool found = false;
        for (const QAction* entry : form_->ImemForm()->menuBar()->actions())
            if (entry->text() == QStringLiteral("&Help"))
                for (const QAction* action : entry->menu()->actions())
                    found = found || action->text() == QStringLiteral("&Keyboard Shortcuts...");
        QVERIFY(found);
    }
};

QTEST_MAIN(ShortcutsTest)
#include "ShortcutsTest.moc"
