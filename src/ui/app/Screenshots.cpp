/*
 * Drives the running application through a fixed tour of its windows and saves a PNG of each stop.
 * SaveScreenshots works the windows through their own buttons and actions, while TTour takes the
 * pictures and collects the names that failed, so one failure does not end the tour. The order
 * matters: each architecture window is closed before the next opens, and theme and zoom are put
 * back because later pictures share the same view settings. A last pass compares the folder with
 * ScreenshotNames to catch stops that were never reached.
 */
#include "ui/app/Screenshots.h"

#include "common/UserInterface.h"
#include "ui/app/DravikApplication.h"
#include "ui/app/MainForm.h"
#include "ui/isa/ConfigForm.h"
#include "ui/memory/BreakForm.h"
#include "ui/memory/DmemForm.h"
#include "ui/memory/ImemForm.h"
#include "ui/memory/ToolSupport.h"
#include "ui/micro/MicroForm.h"
#include "ui/microtools/MicroCodeForm.h"
#include "ui/pipe/PipeForm.h"
#include "ui/pipetools/DiagramForms.h"
#include "ui/pipetools/PipeCodeForm.h"
#include "ui/widgets/DatapathForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <utility>

namespace dravik {

namespace {

// Lets the window system map, lay out and paint what was just shown.
void Settle() {
    // Three rounds of 60 ms, at least 180 ms in all. A nested event loop is used instead of a
    // sleep because events must keep being handled for the window to be painted, and work posted
    // in one round can finish in the next.
    for (int i = 0; i < 3; ++i) {
        QEventLoop loop;
        QTimer::singleShot(60, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

class TTour {
public:
    TTour(const QString& folder, const QString& suffix) : folder_(folder), suffix_(suffix) {}

    // Saves one window as a picture, or notes its name as failed when the window is null, hidden
    // or cannot be written. Callers can therefore pass a form that did not open without checking
    // it. The name "welcome" with the suffix "small" gives "welcome-small.png".
    void Save(QWidget* window, const QString& name) {
        if (window != nullptr) {
            window->raise();
            Settle();
        }
        const QString file = folder_.filePath(name + QLatin1Char('-') + suffix_ + QStringLiteral(".png"));
        // The null test stands first because the later terms use the pointer.
        if (window == nullptr || !window->isVisible() || !window->grab().save(file, "PNG")) failed_ << name;
    }
    const QStringList& Failed() const { return failed_; }

private:
    QDir folder_;
    QString suffix_;
    QStringList failed_;
};

// The Clock command with "multiple cycles" checked and the count.
void Clock(TArchitectureForm& window, int cycles) {
    // Both controls are set before the click, since the click is what starts the run.
    window.ClockPanel()->MultipleCycles()->setChecked(true);
    window.ClockPanel()->CycleCount()->setValue(cycles);
    window.ClockPanel()->ClockButton()->click();
}

// Closes an architecture window without saving anything, and waits until the welcome window is back.
void CloseWithoutSaving(TArchitectureForm& window, TScriptedUserInterface& userInterface) {
    // Queued before close(), because the question about saving is asked while close() runs.
    userInterface.MessageAnswers.push_back(TMsgResult::No);
    window.close();
    // The window deletes itself once closed: now, before the next one opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window may be gone from here on, so the reference must not be used again.
    Settle();
    // If no question was asked, the answer is still queued and would otherwise reply to some later
    // message.
    userInterface.MessageAnswers.clear();
}

// Scrolls a memory grid so that the row holding the address is the top one (the first column of a
// row shows the row's first address in hexadecimal, followed by a colon).
void ScrollToAddress(QTableView& grid, unsigned address) {
    const QAbstractItemModel* model = grid.model();
    if (model == nullptr) return;
    // Relies on the rows being in ascending order: the last row that starts at or below the
    // address wins. With rows 01F0, 0200 and 0210, address 0x204 selects 0200. Row 0 is used when
    // none qualifies.
    int target = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        bool ok = false;
        QString text = model->data(model->index(row, 0)).toString().trimmed();
        text.remove(QLatin1Char(':'));
        const unsigned first = text.toUInt(&ok, 16);
        // toUInt returns 0 for text that is not a number, which would pass the comparison, so ok
        // is tested as well.
        if (ok && first <= address) target = row;
    }
    grid.scrollTo(model->index(target, 0), QAbstractItemView::PositionAtTop);
}

// The window at the smallest zoom, a projector's and the largest ("<name>-zoom-50" ...), then at 100%.
void SaveZooms(TTour& tour, QWidget& window, TViewSettings& view, const QString& name) {
    for (const int percent : {50, 175, 300}) {
        view.SetZoom(percent);
        tour.Save(&window, name + QStringLiteral("-zoom-%1").arg(percent));
    }
    // The view settings belong to the application, so a zoom left at 300 would carry over into the
    // pictures that follow.
    view.ActualSize();
}

} // namespace

// These names must match those passed to TTour::Save, including the "-zoom-" names that SaveZooms
// puts together. A name listed here without a picture is reported as failed, so a new stop has to
// be added in both places.
QStringList ScreenshotNames() {
    return {QStringLiteral("welcome"),
            QStringLiteral("configuration"),
            QStringLiteral("configuration-encoding"),
            QStringLiteral("configuration-microprogrammed"),
            QStringLiteral("configuration-pipelined"),
            QStringLiteral("pipelined"),
            QStringLiteral("pipelined-light"),
            QStringLiteral("pipelined-dark"),
            QStringLiteral("pipelined-colour-blind"),
            QStringLiteral("pipelined-zoom-50"),
            QStringLiteral("pipelined-zoom-175"),
            QStringLiteral("pipelined-zoom-300"),
            QStringLiteral("activity"),
            QStringLiteral("usage"),
            QStringLiteral("functionality"),
            QStringLiteral("instruction-memory"),
            QStringLiteral("breakpoints"),
            QStringLiteral("data-memory"),
            QStringLiteral("microprogrammed"),
            QStringLiteral("microprogrammed-dark"),
            QStringLiteral("microprogrammed-colour-blind"),
            QStringLiteral("microprogrammed-zoom-50"),
            QStringLiteral("microprogrammed-zoom-175"),
            QStringLiteral("microprogrammed-zoom-300"),
            QStringLiteral("microcode")};
}

QStringList SaveScreenshots(TDravikApplication& application, TScriptedUserInterface& userInterface,
                            const QString& examplesFolder, const QString& folder, const QString& suffix) {
    // Creates the folder itself with any missing parents. If that fails, every name is returned as
    // failed before the application is started.
    if (!QDir(folder).mkpath(QStringLiteral("."))) return ScreenshotNames();
    const QDir examples(examplesFolder);
    TTour tour(folder, suffix);

    application.Start(examplesFolder.toStdString());
    Settle();
    tour.Save(&application.MainForm(), QStringLiteral("welcome"));

    application.ShowConfiguration();
    TConfigForm& config = application.ConfigForm();
    const QStringList pages = {QStringLiteral("configuration"), QStringLiteral("configuration-encoding"),
                               QStringLiteral("configuration-microprogrammed"),
                               QStringLiteral("configuration-pipelined")};
    // Bounded by the actual tab count as well; a page without a tab gets no picture and is left to
    // the final check.
    for (int page = 0; page < pages.size() && page < config.Pages()->count(); ++page) {
        config.Pages()->setCurrentIndex(page);
        tour.Save(&config, pages[page]);
    }
    config.Pages()->setCurrentIndex(0);
    config.close();
    Settle();

    // The pipelined window: 10 cycles of sum with the diagrams recording from cycle 0.
    application.MainForm().PipeButton()->click();
    Settle();
    // The cast gives null when no window opened or it is of another kind. The whole section is
    // then skipped, and its names turn up in the final check.
    if (auto* pipe = qobject_cast<TPipeForm*>(application.ArchitectureWindow())) {
        pipe->OpenProjectFile(examples.filePath(QStringLiteral("sum.ppr")).toStdString());
        // Has to come before the clock runs, or the diagrams would miss the first cycles.
        pipe->EnableDiagramsAction()->trigger();
        Clock(*pipe, 10);
        tour.Save(pipe, QStringLiteral("pipelined"));
        // The same in each theme, then back to the first look for the rest of the tour.
        TViewSettings& view = application.ViewSettings();
        for (const auto& [theme, name] :
             {std::pair{EViewTheme::Light, "pipelined-light"}, std::pair{EViewTheme::Dark, "pipelined-dark"},
              std::pair{EViewTheme::ColourBlind, "pipelined-colour-blind"}}) {
            view.SetTheme(theme);
            tour.Save(pipe, QString::fromLatin1(name));
        }
        // The zoom pictures and the tool windows after them are taken in this theme.
        view.SetTheme(EViewTheme::Light);
        SaveZooms(tour, *pipe, view, QStringLiteral("pipelined"));
        // Each tool window is opened by its action first and only then fetched from the form.
        pipe->ActivityDiagramAction()->trigger();
        tour.Save(pipe->ActivityForm(), QStringLiteral("activity"));
        pipe->UsageDiagramAction()->trigger();
        tour.Save(pipe->UsageForm(), QStringLiteral("usage"));
        pipe->FunctionalityAction()->trigger();
        tour.Save(pipe->FunctionalityForm(), QStringLiteral("functionality"));
        pipe->InstructionMemoryAction()->trigger();
        tour.Save(pipe->ImemForm(), QStringLiteral("instruction-memory"));
        pipe->BreakPointsAction()->trigger();
        tour.Save(pipe->BreakForm(), QStringLiteral("breakpoints"));

        // strcpy has copied its string after 200 cycles; its data file is kept in byte view.
        pipe->OpenProjectFile(examples.filePath(QStringLiteral("strcpy.ppr")).toStdString());
        Clock(*pipe, 200);
        pipe->DataMemoryAction()->trigger();
        Settle(); // the grid fits its columns to the shown window first
        // The grid is reached through the form, so null is checked here, although Save would
        // accept it.
        if (pipe->DmemForm() != nullptr) ScrollToAddress(*pipe->DmemForm()->Grid(), 0x200);
        tour.Save(pipe->DmemForm(), QStringLiteral("data-memory"));
        // Comes last in the block, since pipe points to a deleted window afterwards.
        CloseWithoutSaving(*pipe, userInterface);
    }

    // The microprogrammed window: 20 cycles of sum, and its microcode.
    application.MainForm().MicroButton()->click();
    Settle();
    if (auto* micro = qobject_cast<TMicroForm*>(application.ArchitectureWindow())) {
        micro->OpenProjectFile(examples.filePath(QStringLiteral("sum.mpr")).toStdString());
        Clock(*micro, 20);
        tour.Save(micro, QStringLiteral("microprogrammed"));
        TViewSettings& view = application.ViewSettings();
        for (const auto& [theme, name] :
             {std::pair{EViewTheme::Dark, "microprogrammed-dark"},
              std::pair{EViewTheme::ColourBlind, "microprogrammed-colour-blind"}}) {
            view.SetTheme(theme);
            tour.Save(micro, QString::fromLatin1(name));
        }
        // Undoes the colour-blind theme before the zoom and microcode pictures.
        view.SetTheme(EViewTheme::Light);
        SaveZooms(tour, *micro, view, QStringLiteral("microprogrammed"));
        micro->MicrocodeAction()->trigger();
        tour.Save(micro->MicrocodeForm(), QStringLiteral("microcode"));
        CloseWithoutSaving(*micro, userInterface);
    }

    QStringList failed = tour.Failed();
    // Adds the names whose file is not in the folder, such as those of a skipped section. The
    // contains test keeps a name that Save already noted from being listed twice.
    for (const QString& name : ScreenshotNames())
        if (!QDir(folder).exists(name + QLatin1Char('-') + suffix + QStringLiteral(".png")) &&
            !failed.contains(name))
            failed << name;
    return failed;
}

} // namespace dravik
