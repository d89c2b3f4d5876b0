/*
 * Forms the main window around a simulated machine: the clock controls, the common menus, the tool
 * windows and the progress of long runs. Bind ties the window to a simulator and a project, and
 * until then, as after Unbind, commands do nothing. Menu commands and clock buttons pass through
 * Run, which guards them, refuses them while a run is under way and then brings the menus up to
 * date. During a run the simulator reports back through RunStarted, RunProgress and RunEnded,
 * which handle events now and then, keep other input out and pass on a wish to stop. The menus
 * must be built before Bind, which connects their actions.
 */
#include "ui/widgets/DatapathForm.h"

#include "check/CheckWindowModel.h"
#include "common/BuildInfo.h"
#include "common/ExportTarget.h"
#include "common/UserInterface.h"
#include "isa/Program.h"
#include "machine/ProgramFiles.h"
#include "ui/app/AboutForm.h"
#include "ui/app/Shortcuts.h"
#include "ui/app/ViewSettings.h"
#include "ui/app/WindowZoom.h"
#include "ui/check/CheckForm.h"
#include "ui/memory/BreakForm.h"
#include "ui/memory/DmemForm.h"
#include "ui/memory/ImemForm.h"
#include "ui/memory/ToolSupport.h"
#include "ui/widgets/DrawingExport.h"
#include "ui/widgets/EditInteger.h"
#include "ui/widgets/WholeSpin.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <initializer_list>
#include <limits>

namespace dravik {

// ----- TClockPanel -----

TClockPanel::TClockPanel(TUserInterface& userInterface, TArrangement arrangement, QWidget* parent)
    : QWidget(parent) {
    // The controls are made in the order in which Tab visits them; the layouts below only place
    // them.
    reset_ = new QPushButton(QStringLiteral("Reset"), this);
    multiple_ = new QCheckBox(QStringLiteral("multiple cycles"), this);
    count_ = new TWholeSpin(this);
    // The range comes before the value: a spin box starts with a maximum of 99 and would cut the
    // 100 down to it.
    count_->setRange(TClockSettings::MinCycleCount, TClockSettings::MaxCycleCount);
    count_->setValue(100);
    auto* timeLabel = new QLabel(QStringLiteral("Time:"), this);
    timeLabel_ = timeLabel;
    // The whole range of the cycle counter from reset on.
    time_ = new TEditInteger(userInterface, this);
    time_->SetMinValue(0);
    time_->SetMaxValue(std::numeric_limits<std::int32_t>::max());
    // The largest 32-bit value, 2147483647, has ten digits.
    time_->setMaxLength(10);
    // Room for eleven digits, one more than can be typed, and 12 pixels for the frame and the
    // cursor.
    time_->setFixedWidth(time_->fontMetrics().horizontalAdvance(QStringLiteral("00000000000")) + 12);
    timeLabel->setBuddy(time_);
    clock_ = new QPushButton(QStringLiteral("&Clock"), this);
    rewind_ = new QPushButton(QStringLiteral("&Rewind"), this);
    // Stays off until the simulator reports through RewindEnabledChanged that there is something
    // to go back to.
    rewind_->setEnabled(false);

    if (arrangement == TArrangement::Row) {
        auto* rows = new QVBoxLayout(this);
        // The left and right margins, 4 + 4, are the 8 that RowWidth starts from; change them
        // together.
        rows->setContentsMargins(4, 4, 4, 4);
        // Both rows exist from the start, and the second stays empty while everything fits into
        // one. In the grid arrangement neither is made, which the tests of rows_[0] in the size
        // and event methods rely on.
        rows_ = {new QHBoxLayout, new QHBoxLayout};
        for (QHBoxLayout* row : rows_)
            rows->addLayout(row);
        Arrange(false);
    } else {
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(8, 8, 8, 8);
        auto* countLabel = new QLabel(QStringLiteral("Cycles:"), this);
        countLabel->setBuddy(count_);
        grid->addWidget(reset_, 0, 0, 1, 2);
        grid->addWidget(multiple_, 1, 0, 1, 2);
        grid->addWidget(countLabel, 2, 0);
        grid->addWidget(count_, 2, 1);
        grid->addWidget(timeLabel, 3, 0);
        grid->addWidget(time_, 3, 1);
        grid->addWidget(clock_, 4, 0, 1, 2);
        grid->addWidget(rewind_, 5, 0, 1, 2);
    }
    // Enter in the time field leaves it for the Clock button, which runs or rewinds to the time.
    time_->installEventFilter(this);
}

// Places the controls anew in one row or in two. The widgets are never recreated, so their values,
// focus and connections outlast the change.
void TClockPanel::Arrange(bool wrapped) {
    wrapped_ = wrapped;
    for (QHBoxLayout* row : rows_)
        while (QLayoutItem* item = row->takeAt(0))
            delete item; // the item only: its widget stays with the panel
    QHBoxLayout* first = rows_[0];
    // Unwrapped, both names mean the same row, so the second half of the controls simply follows
    // the first.
    QHBoxLayout* second = wrapped ? rows_[1] : rows_[0];
    first->addStretch(1);
    first->addWidget(reset_);
    first->addSpacing(12);
    first->addWidget(multiple_);
    first->addWidget(count_);
    if (wrapped) {
        // Wrapped, each row gets a stretch at both ends and is centred by itself; in one row only
        // the outermost two stretches remain.
        first->addStretch(1);
        second->addStretch(1);
    } else {
        first->addSpacing(12);
    }
    second->addWidget(timeLabel_);
    second->addWidget(time_);
    second->addSpacing(12);
    second->addWidget(clock_);
    second->addWidget(rewind_);
    second->addStretch(1);
    // The size hints differ between the two arrangements, so the surrounding layout has to ask
    // again.
    updateGeometry();
}

// Computes the width a row would need without laying it out, so that the arrangement not in use
// can be measured too. The number of spacings must match the addSpacing calls in Arrange.
int TClockPanel::RowWidth(std::initializer_list<QWidget*> widgets, int spacings) const {
    // The layout's spacing can be negative when the style names no single value; it then counts as
    // none.
    const int gap = std::max(0, rows_[0]->spacing());
    // Spacings count as entries between which a gap lies. For the single row with 7 widgets, 3
    // spacings and a gap of 6 this gives 8 + 36 + 6 * 9 = 98, to which the widgets' own widths are
    // added.
    int width = 8 + 12 * spacings + gap * static_cast<int>(widgets.size() - 1 + spacings);
    for (const QWidget* widget : widgets)
        width += widget->sizeHint().width();
    return width;
}

int TClockPanel::OneRowWidth() const {
    return RowWidth({reset_, multiple_, count_, timeLabel_, time_, clock_, rewind_}, 3);
}

QSize TClockPanel::minimumSizeHint() const {
    // The inherited hint comes from the layout as it stands. In one row it would ask for the full
    // row's width, and the window could never get narrow enough to wrap.
    QSize least = QWidget::minimumSizeHint();
    if (rows_[0] == nullptr) return least;
    // Never wider than the two rows need: a narrow window (or a large zoom) wraps the row.
    least.setWidth(std::max(RowWidth({reset_, multiple_, count_}, 1),
                            RowWidth({timeLabel_, time_, clock_, rewind_}, 1)));
    return least;
}

void TClockPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Rearranges only when the answer differs from the present state. Arrange causes a new layout
    // pass and perhaps another resize, which then finds nothing left to do.
    if (rows_[0] != nullptr && (width() < OneRowWidth()) != wrapped_) Arrange(!wrapped_);
}

void TClockPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Another zoom: the controls' widths changed.
    if (event->type() == QEvent::FontChange && rows_[0] != nullptr)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Queued, so the width is measured once the font change has been dealt with. The
                // state is compared at that later time, since a resize in between may have wrapped
                // the row already.
                if ((width() < OneRowWidth()) != wrapped_) Arrange(!wrapped_);
            },
            Qt::QueuedConnection);
}

bool TClockPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == time_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Taking the focus away is what makes the time field report Exited; the handler
            // connected in Bind then moves the machine to the typed time.
            clock_->setFocus(Qt::OtherFocusReason);
            // The key is used up here and does not go on to the field.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ----- TRunInputBlocker -----

// While a long run lasts, the input to every window of the program is dropped, except what goes to the
// progress dialog: no second Clock, no file command, no closing, no edit in a tool window. Installed on
// the application; the progress dialog's own modality does the same once it is shown.
class TRunInputBlocker final : public QObject {
public:
    explicit TRunInputBlocker(QObject* parent) : QObject(parent) {}
    // Until a dialog is set the pointer is null and matches no object, so the listed input is
    // dropped everywhere. It also becomes null by itself when the dialog is destroyed.
    void SetDialog(QWidget* dialog) { dialog_ = dialog; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Releases pass: they end a press made before the run (a button that started it, say) and do
        // nothing else, for a command that comes of them is refused while the run lasts.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Drop:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        // The window system's events reach the widgets through their windows: judged at the widget.
        if (!watched->isWidgetType() && event->type() != QEvent::Shortcut) return false;
        // A child of the dialog, such as its Stop button, is recognised through its parents.
        // Shortcut events are judged the same way, as they may go to an action or a shortcut
        // object that is no widget.
        for (const QObject* o = watched; o != nullptr; o = o->parent())
            if (o == dialog_) return false;
        // A close event starts out accepted, and dropping it alone would still let the window
        // close. Ignoring it tells close() that the window stays.
        event->ignore();
        return true;
    }

private:
    QPointer<QWidget> dialog_;
};

// ----- TArchitectureForm -----

TArchitectureForm::TArchitectureForm(TProgram& program, TUserInterface& userInterface, TViewSettings& view,
                                     TClockPanel::TArrangement arrangement, QWidget* parent)
    : QMainWindow(parent), program_(program), ui_(userInterface), view_(view) {
    popup_ = new QMenu(this);
    panel_ = new TClockPanel(userInterface, arrangement, this);
    // Only created here; it filters nothing until RunStarted installs it on the application.
    inputBlocker_ = new TRunInputBlocker(this);
    lastRun_ = new QLabel(this);
    statusBar()->addPermanentWidget(lastRun_);
    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("FirstUseHint"));
    statusBar()->addWidget(hint_, 1);
    // Hidden while both labels are empty; RefreshStatusBar decides from then on.
    statusBar()->hide();
}

TArchitectureForm::~TArchitectureForm() = default;

void TArchitectureForm::OpenProjectFile(const std::string& fileName) {
    Run([this, &fileName] {
        CommitEdits();
        project_->Open(fileName);
        AfterRun();
    });
}

// The common way in for commands. The result is false when the command was refused or did not get
// through, so a caller that needs an answer from the command must start from the cautious one, as
// closeEvent does.
bool TArchitectureForm::Run(const std::function<void()>& command) {
    if (project_ == nullptr) return false; // not bound yet, or unbound
    if (pacer_.Running()) return false;    // a command that came in while the events of a run were handled
    const bool done = tool::Guarded(ui_, command);
    // Asked again, because the command may have unbound the window.
    if (project_ != nullptr) RefreshCommands();
    return done;
}

// For commands that change the cycle. The time field is set from the simulator even after a failed
// command, so that a typed time that was not reached does not stay in it.
void TArchitectureForm::MoveInTime(const std::function<void()>& command) {
    Run(command);
    if (sim_ != nullptr) panel_->TimeField()->SetValue(sim_->Cycle());
}

QAction* TArchitectureForm::AddCommand(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                                       std::function<void()> command) {
    QAction* action = tool::AddAction(menu, caption, shortcut);
    // The action owns its command through this connection, and each trigger takes the way through
    // Run.
    connect(action, &QAction::triggered, this, [this, command = std::move(command)] { Run(command); });
    return action;
}

void TArchitectureForm::AddFileMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    newProject_ =
        AddCommand(file, QStringLiteral("&New Project"), QKeySequence(Qt::CTRL | Qt::Key_N), [this] {
            // Text still being typed goes into the project first; otherwise the question about
            // saving, and the saved file, would miss it.
            CommitEdits();
            // Unless ConfirmAndSave agrees, the present project stays.
            if (project_->ConfirmAndSave()) project_->NewProject();
            AfterRun();
        });
    openProject_ =
        AddCommand(file, QStringLiteral("Open &Project"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] {
            CommitEdits();
            project_->OpenProjectCommand();
            AfterRun();
        });
    // The bundled examples, installed beside the program or in the source tree it was built from.
    openExample_ = AddCommand(file, QStringLiteral("Open &Example..."), QKeySequence(), [this] {
        CommitEdits();
        project_->OpenExampleCommand(FindExamplesFolder(QCoreApplication::applicationDirPath().toStdString(),
                                                        InstalledExamplesFolder, SourceExamplesFolder));
        AfterRun();
    });
    saveProject_ =
        AddCommand(file, QStringLiteral("Save P&roject"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
            CommitEdits();
            project_->SaveProject();
        });
    saveProjectAs_ =
        AddCommand(file, QStringLiteral("Sa&ve Project As..."), QKeySequence(Qt::CTRL | Qt::Key_E), [this] {
            CommitEdits();
            project_->SaveProjectAs();
        });
    file->addSeparator();
    setTraceFile_ = AddCommand(file, QStringLiteral("&Set Trace File..."), QKeySequence(Qt::CTRL | Qt::Key_F),
                               [this] { project_->SetTraceFileCommand(); });
    exportDrawing_ = AddCommand(file, QString::fromLatin1(ExportDrawingCaption), QKeySequence(), [this] {
        if (exportedDrawing_ != nullptr)
            ExportCommand(ui_, ExportDrawingTitle, exportName_,
                          {exportedDrawing_, exportedDrawing_->rect(), {}});
    });
    file->addSeparator();
    exit_ = tool::AddAction(file, QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_F4));
    // Exit does not pass through Run itself: close() leads to closeEvent, which puts the question
    // about saving through Run.
    connect(exit_, &QAction::triggered, this, &QWidget::close);
}

// These items get no action here. Their windows exist only from Bind on, which makes the
// connections, so the items have to be added before it.
void TArchitectureForm::AddMemoryItems(QMenu* view) {
    imem_ = tool::AddAction(view, QStringLiteral("&Instruction Memory..."), QKeySequence(Qt::Key_F5));
    dmem_ = tool::AddAction(view, QStringLiteral("&Data Memory..."), QKeySequence(Qt::Key_F6));
}

void TArchitectureForm::AddBreakPointsItem(QMenu* view) {
    breakpoints_ = tool::AddAction(view, QStringLiteral("&BreakPoints..."), QKeySequence(Qt::Key_F8));
}

void TArchitectureForm::AddAccessTimeItem(QMenu* options, const QString& caption) {
    accessTime_ = AddCommand(options, caption, QKeySequence(Qt::CTRL | Qt::Key_M), [this] {
        CommitEdits();
        project_->AskMemoryAccessTime();
        AfterRun();
    });
}

// Both items must exist before the first command, since RefreshCommands sets them without a test.
// A click flips the check mark at once; after the command RefreshCommands sets it to what the
// project and the simulator really say.
void TArchitectureForm::AddCommonOptions(QMenu* options) {
    generateTrace_ = AddCommand(options, QStringLiteral("Generate &Trace File"),
                                QKeySequence(Qt::CTRL | Qt::Key_T), [this] { project_->ToggleTrace(); });
    generateTrace_->setCheckable(true);
    enableRewind_ = AddCommand(options, QStringLiteral("Enable &Rewind"), QKeySequence(Qt::CTRL | Qt::Key_R),
                               [this] { sim_->ToggleRecording(); });
    enableRewind_->setCheckable(true);
}

void TArchitectureForm::AddViewSettings(std::function<void(int)> zoomed) {
    // The window keeps its size: its drawing scrolls.
    QMenu* view = view_.AddViewMenu(*this);
    FollowZoom(*this, view_, std::move(zoomed));
    // Right after the zoom entries.
    presentation_ = new QAction(QStringLiteral("&Presentation Mode"), view);
    presentation_->setShortcut(QKeySequence(Qt::Key_F11));
    presentation_->setCheckable(true);
    const QList<QAction*> entries = view->actions();
    QAction* before = nullptr;
    // Looks for the entry that follows Actual Size. With that at index 2 of 5 entries, before
    // becomes entry 3. The loop stops one short of the end so that k + 1 exists; if nothing is
    // found, before stays null and insertAction appends.
    for (qsizetype k = 0; k + 1 < entries.size(); ++k)
        if (entries[k]->text() == QStringLiteral("&Actual Size")) before = entries[k + 1];
    view->insertAction(before, presentation_);
    connect(presentation_, &QAction::toggled, this, [this](bool on) {
        if (on) {
            // Zoom and window state are noted before the next two calls change them.
            zoomBeforePresentation_ = view_.Zoom();
            maximisedBeforePresentation_ = isMaximized();
            view_.SetZoom(PresentationZoom);
            showFullScreen();
            return;
        }
        // The zoom goes back first, then the window state. Full screen hides whether the window
        // was maximised, hence the separate note.
        view_.SetZoom(zoomBeforePresentation_);
        if (maximisedBeforePresentation_)
            showMaximized();
        else
            showNormal();
    });
}

// Adds the Tools menu as well, which puts it directly before Help in the menu bar.
void TArchitectureForm::AddHelpMenu() {
    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    runChecks_ = AddCommand(tools, QStringLiteral("Run Checks..."), QKeySequence(), [this] { RunChecks(); });
    runChecks_->setToolTip(
        QStringLiteral("Run the checks of a check file against this project, unsaved edits "
                       "included, on a copy of the machine"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    about_ = help->addAction(QStringLiteral("&About..."));
    connect(about_, &QAction::triggered, this, [this] { TAboutForm::Execute(this); });
    shortcuts_ = AddShortcutsItem(*this);
    ShowShortcutsInToolTips(*this);
}

namespace {

// The progress of the checks' runs: after half a second a progress dialog with Stop, which ends the
// run under way and every one after it at its next report (the checks then fail as they stand). The
// events are handled a few times a second only, so that the runs keep their speed.
class TCheckProgress final : public TKernelListener {
public:
    explicit TCheckProgress(QWidget* parent) : parent_(parent) { clock_.start(); }
    ~TCheckProgress() override { delete dialog_; }
    TCheckProgress(const TCheckProgress&) = delete;
    TCheckProgress& operator=(const TCheckProgress&) = delete;

    bool RunProgress(const TRunProgress& progress) override {
        // Once stopped, later runs are refused at their first report without handling events
        // again.
        if (stopped_) return false;
        // Most reports end here. With the last events handled at 100 ms, a report at 149 ms
        // returns at once and one at 150 ms goes on.
        if (clock_.elapsed() < lastEvents_ + EventInterval) return true;
        lastEvents_ = clock_.elapsed();
        if (dialog_ == nullptr && lastEvents_ >= ProgressDelay) {
            dialog_ = new QProgressDialog(QStringLiteral("Running checks on a copy of the machine..."),
                                          QStringLiteral("Stop"), 0, 0, parent_);
            dialog_->setWindowTitle(QStringLiteral("Run Checks"));
            // Modal for the whole application, so the tool windows take no input either.
            dialog_->setWindowModality(Qt::ApplicationModal);
            // One dialog serves several runs. With the automatic reset, the first run to reach its
            // maximum would reset it while others are still to come.
            dialog_->setAutoReset(false);
            dialog_->setAutoClose(false);
            // The waiting has been done by ProgressDelay already.
            dialog_->setMinimumDuration(0);
            dialog_->show();
        }
        if (dialog_ != nullptr) {
            // The maximum is set at each report, as the runs may differ in length.
            dialog_->setMaximum(progress.Asked);
            dialog_->setValue(progress.Done);
        }
        QCoreApplication::processEvents();
        // Read after the events were handled, for a click on Stop arrives during that call.
        stopped_ = dialog_ != nullptr && dialog_->wasCanceled();
        return !stopped_;
    }

private:
    static constexpr qint64 EventInterval = 50, ProgressDelay = 500; // milliseconds
    QWidget* parent_;
    QElapsedTimer clock_;
    qint64 lastEvents_ = 0;
    QProgressDialog* dialog_ = nullptr;
    bool stopped_ = false;
};

} // namespace

void TArchitectureForm::RunChecks() {
    CommitEdits();
    // Made at the first use and kept, along with the results window, until Unbind.
    if (!checks_)
        checks_ = std::make_unique<TCheckWindowModel>(
            program_, *project_, MachineKind(), [this](TProgram& program) { return CopyMachine(program); });
    const auto fileName = checks_->AskCheckFile();
    if (!fileName) return;
    // The checks run on copies: the window's machine, history and Time field stay as they are.
    struct TWaitCursor {
        // Bound to a scope, so the cursor is restored even if the checks throw.
        TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
        TWaitCursor(const TWaitCursor&) = delete;
        TWaitCursor& operator=(const TWaitCursor&) = delete;
    };
    bool ran = false;
    {
        const TWaitCursor wait;
        // Declared after the cursor and therefore destroyed before it. Both are gone when the
        // block ends, before the results window appears.
        TCheckProgress progress(this);
        ran = checks_->RunFile(*fileName, &progress);
    }
    // Without a completed call the results window is neither created nor refreshed.
    if (!ran) return;
    if (!checkForm_) {
        checkForm_ = std::make_unique<TCheckForm>(*checks_, this);
        FollowZoom(*checkForm_, view_);
    }
    checkForm_->Refresh();
    checkForm_->show();
    checkForm_->raise();
    checkForm_->activateWindow();
}

// Neither object is owned: both must live until Unbind. The menus with the memory, breakpoint,
// save, trace and rewind items must have been added before.
void TArchitectureForm::Bind(TArchSimulator& simulator, TProjectBase& project) {
    sim_ = &simulator;
    project_ = &project;
    sim_->SetListener(this);
    sim_->SetMemoryWindowsListener(this);
    project_->SetListener(this);

    // The tool windows work directly on parts of the simulator and so have to go before it does.
    imemForm_ = std::make_unique<TImemForm>(sim_->ImemModel(), ui_, this);
    dmemForm_ = std::make_unique<TDmemForm>(sim_->DmemModel(), ui_, this);
    breakForm_ = std::make_unique<TBreakForm>(sim_->Breakpoints(), ui_, this);
    for (QMainWindow* window :
         std::initializer_list<QMainWindow*>{imemForm_.get(), dmemForm_.get(), breakForm_.get()})
        FollowView(*window, view_);
    // A tool window closed by the user reports back, so that the simulator's visibility flag stays
    // true to the screen.
    connect(imemForm_.get(), &TImemForm::Hidden, this, [this] { sim_->SetImemVisible(false); });
    connect(dmemForm_.get(), &TDmemForm::Hidden, this, [this] { sim_->SetDmemVisible(false); });
    connect(imem_, &QAction::triggered, this, [this] {
        // The flag is kept by the simulator and applied to the window in
        // MemoryWindowsVisibilityChanged; here the window is only brought to the front.
        sim_->SetImemVisible(true);
        imemForm_->raise();
        imemForm_->activateWindow();
    });
    connect(dmem_, &QAction::triggered, this, [this] {
        sim_->SetDmemVisible(true);
        dmemForm_->raise();
        dmemForm_->activateWindow();
    });
    connect(breakpoints_, &QAction::triggered, this, [this] {
        // This window has no visibility flag in the simulator, so it is filled and shown directly.
        breakForm_->Refresh();
        breakForm_->show();
        breakForm_->raise();
        breakForm_->activateWindow();
    });

    connect(panel_->ResetButton(), &QPushButton::clicked, this, [this] {
        MoveInTime([this] {
            CommitEdits();
            project_->Reset();
            AfterRun();
        });
    });
    connect(panel_->ClockButton(), &QPushButton::clicked, this, [this] {
        MoveInTime([this] {
            // An edit still open in a cell has to reach the machine before the clock does.
            CommitEdits();
            Clock();
            AfterRun();
        });
    });
    connect(panel_->RewindButton(), &QPushButton::clicked, this, [this] {
        MoveInTime([this] {
            sim_->RewindCommand();
            AfterRun();
        });
    });
    connect(panel_->MultipleCycles(), &QCheckBox::toggled, this,
            [this](bool on) { sim_->Settings().MultipleCycles = on; });
    connect(panel_->CycleCount(), &QSpinBox::valueChanged, this,
            [this](int count) { sim_->SetCycleCount(count); });
    // Leaving the time field without typing in it does nothing.
    connect(panel_->TimeField(), &TEditInteger::Exited, this, [this] {
        if (!panel_->TimeField()->isModified()) return;
        // Taken before the command starts and captured by value, since the field itself is
        // rewritten when the cycle changes.
        const std::int32_t time = panel_->TimeField()->Value();
        MoveInTime([this, time] {
            // At cycle 12, typing 12 again changes nothing; other values go to SetTime, whether
            // they lie ahead or behind.
            if (time == sim_->Cycle()) return;
            sim_->SetTime(time);
            AfterRun();
        });
    });
    // The signals above tell only of later changes, so the panel's starting values, such as the
    // count of 100, are handed over once.
    sim_->Settings().MultipleCycles = panel_->MultipleCycles()->isChecked();
    sim_->SetCycleCount(panel_->CycleCount()->value());
}

// Undoes Bind and may also be called when nothing is bound, as the pointers are tested and
// resetting an empty holder does nothing.
void TArchitectureForm::Unbind() {
    // Leaving the time field while the window goes away must not reach the simulator any more.
    for (QObject* control : std::initializer_list<QObject*>{panel_->ResetButton(), panel_->MultipleCycles(),
                                                            panel_->CycleCount(), panel_->TimeField(),
                                                            panel_->ClockButton(), panel_->RewindButton()})
        control->disconnect(this);
    // The results window refers to the model in checks_ and must go first.
    checkForm_.reset();
    checks_.reset();
    // sim_ is still set while these windows are destroyed, because the handlers of their Hidden
    // signals use it.
    breakForm_.reset();
    dmemForm_.reset();
    imemForm_.reset();
    // From here on neither object calls back into this window, which may be on its way out.
    if (project_ != nullptr) project_->SetListener(nullptr);
    if (sim_ != nullptr) {
        sim_->SetListener(nullptr);
        sim_->SetMemoryWindowsListener(nullptr);
    }
    project_ = nullptr;
    sim_ = nullptr;
}

void TArchitectureForm::Clock() {
    sim_->ClockCommand();
}

// Brings title, check marks and enabled states in line with the project. setChecked does not emit
// triggered, so setting a mark here does not start its command again.
void TArchitectureForm::RefreshCommands() {
    if (project_ == nullptr) return;
    setWindowTitle(tool::Q(project_->Title()));
    saveProject_->setEnabled(project_->Modified());
    generateTrace_->setEnabled(project_->TraceAllowed());
    generateTrace_->setChecked(project_->TraceOn());
    enableRewind_->setChecked(sim_->RecordingChecked());
    const QString hint = tool::Q(project_->FirstUseHint());
    if (hint != hint_->text()) hint_->setText(hint);
    RefreshStatusBar();
}

// The status area takes room only while it has something to say: the first-use hint or the speed
// of the last long run.
void TArchitectureForm::RefreshStatusBar() {
    // A permanently shown, empty bar would take height from the drawing, so one non-empty label is
    // needed to show it.
    statusBar()->setVisible(!hint_->text().isEmpty() || !lastRun_->text().isEmpty());
}

void TArchitectureForm::closeEvent(QCloseEvent* event) {
    // Without a project there is nothing to save or to ask.
    if (project_ == nullptr) {
        event->accept();
        return;
    }
    // The simulator is still at work further up the call stack and must not lose its window.
    if (pacer_.Running()) {
        event->ignore();
        return;
    }
    // Stays false when the command fails or is not carried out, so the window closes only after a
    // clear yes.
    bool close = false;
    Run([this, &close] {
        CommitEdits();
        close = project_->ConfirmAndSave();
    });
    if (!close) {
        event->ignore();
        return;
    }
    event->accept();
    // The tool windows are windows of their own and are put away together with this one.
    if (imemForm_) imemForm_->hide();
    if (dmemForm_) dmemForm_->hide();
    if (breakForm_) breakForm_->hide();
    emit Closed();
}

void TArchitectureForm::contextMenuEvent(QContextMenuEvent* event) {
    // popup() returns at once, without waiting for a choice.
    popup_->popup(event->globalPos());
    event->accept();
}

void TArchitectureForm::RewindEnabledChanged(bool enabled) {
    panel_->RewindButton()->setEnabled(enabled);
}

void TArchitectureForm::ClockFieldChanged(std::int32_t cycle) {
    panel_->TimeField()->SetValue(cycle);
}

void TArchitectureForm::BringToFront() {
    raise();
    activateWindow();
}

// Clears an earlier stop, which would otherwise end this run at its first report. Once the pacer
// is started, Run and closeEvent refuse work until RunEnded.
void TArchitectureForm::RunStarted(const TRunProgress& progress) {
    stopAsked_ = false;
    pacer_.Start(progress);
    qApp->installEventFilter(inputBlocker_);
}

// The pacer decides at which reports the dialog appears and events are handled, so the other
// reports cost little. Returning false asks the simulator to end the run.
bool TArchitectureForm::RunProgress(const TRunProgress& progress) {
    const TRunPacer::TStep step = pacer_.Report(progress);
    if (step.ShowProgress) {
        progress_ = new QProgressDialog(tool::Q(pacer_.ProgressText()), QStringLiteral("Stop"), 0,
                                        progress.Asked, this);
        progress_->setWindowTitle(tool::Q(pacer_.ProgressTitle()));
        progress_->setWindowModality(Qt::WindowModal);
        // The dialog must not reset or close itself at the maximum; RunEnded removes it.
        progress_->setAutoReset(false);
        progress_->setAutoClose(false);
        progress_->setMinimumDuration(0);
        // Stop, Esc and closing the dialog all end the run after the current cycle.
        connect(progress_, &QProgressDialog::canceled, this, [this] { stopAsked_ = true; });
        connect(progress_, &QDialog::rejected, this, [this] { stopAsked_ = true; });
        // Named to the blocker before it is shown, or clicks on its Stop button would be dropped
        // like other input.
        inputBlocker_->SetDialog(progress_);
        progress_->show();
    }
    if (step.ProcessEvents) {
        if (progress_ != nullptr) {
            progress_->setLabelText(tool::Q(pacer_.ProgressText()));
            progress_->setValue(progress.Done);
        }
        // Here a click on Stop comes in and sets stopAsked_, which is read right after.
        QCoreApplication::processEvents();
    }
    return !stopAsked_;
}

void TArchitectureForm::RunEnded(const TRunProgress& progress) {
    pacer_.Finish(progress);
    // Takes back what RunStarted installed; left in place, it would go on dropping input to the
    // whole program.
    qApp->removeEventFilter(inputBlocker_);
    inputBlocker_->SetDialog(nullptr);
    // For a run too short to show a dialog the pointer is null, and deleting it does nothing.
    delete progress_;
    progress_ = nullptr;
    stopAsked_ = false;
    lastRun_->setText(tool::Q(pacer_.LastRunText()));
    RefreshStatusBar();
}

void TArchitectureForm::ProjectChanged() {
    RefreshCommands();
}

void TArchitectureForm::MemoryWindowsVisibilityChanged() {
    // The simulator can report before Bind has made the windows, as its listener is set first;
    // hence the tests of each window below.
    if (sim_ == nullptr) return;
    if (imemForm_) imemForm_->setVisible(sim_->ImemVisible());
    if (dmemForm_) dmemForm_->setVisible(sim_->DmemVisible());
}

} // namespace dravik
