/*
 * Assembles the pipelined machine's window and ties its menus to the simulated machine. The
 * constructor builds the drawing and the menus first, then the functionality table, its form, the
 * simulator and the project, since each of these takes references to earlier ones. Menu commands
 * change the project, and RefreshCommands reads the project's state back into the check marks. The
 * two diagram windows exist only while diagrams are enabled, and the destructor takes everything
 * down from the listeners to the models.
 */
#include "ui/pipe/PipeForm.h"

#include "check/CheckFile.h"
#include "check/RunMachine.h"
#include "isa/Program.h"
#include "pipe/PSimulator.h"
#include "pipe/PipeCode.h"
#include "pipe/PipeProject.h"
#include "ui/app/ScreenFit.h"
#include "ui/app/WindowZoom.h"
#include "ui/memory/ToolSupport.h"
#include "ui/pipe/PipeDrawing.h"
#include "ui/pipetools/DiagramForms.h"
#include "ui/pipetools/PipeCodeForm.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace dravik {

TPipeForm::TPipeForm(TProgram& program, TUserInterface& userInterface, TViewSettings& view, QWidget* parent)
    : TArchitectureForm(program, userInterface, view, TClockPanel::TArrangement::Row, parent) {
    setObjectName(QStringLiteral("PipeForm"));
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The drawing scrolls when the window is smaller than it needs (a register file of many
    // registers takes several columns); the clock panel below it is always in view.
    auto* scroll = new QScrollArea(central);
    // The drawing fills the viewport while there is room; below its minimum size hint it keeps
    // that minimum and scroll bars appear.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    drawing_ = new TPipeDrawing(scroll);
    scroll->setWidget(drawing_);
    column->addWidget(scroll, 1);
    SetExportedDrawing(drawing_, "pipelined.png");
    panel_->setParent(central);
    column->addWidget(panel_);
    setCentralWidget(central);
    // Creates the actions that the connections below need. Its handlers use project_, which is
    // still null here, so none may be triggered before the constructor has made the project.
    BuildMenus();
    AddViewSettings([this](int percent) { drawing_->SetZoom(percent); });

    code_ = std::make_unique<TPipeCode>(program.Configuration(), program.Encoding(), program.FileIO(),
                                        program.UserInterface());
    codeForm_ = std::make_unique<TPipeCodeForm>(*code_, userInterface, this);
    FollowView(*codeForm_, view);
    sim_ = std::make_unique<TPSimulator>(program, *code_, drawing_->Views());
    project_ = std::make_unique<TPipeProject>(*sim_, *code_);
    // The project is handed a pointer into codeForm_, so the destructor must clear it before the
    // form goes.
    project_->SetFunctionalityListener(&codeForm_->Listener());
    connect(functionality_, &QAction::triggered, this, [this] {
        codeForm_->Refresh();
        ShowTool(*codeForm_);
    });
    // Connected once, while ToggleDiagrams creates and destroys the form; the pointer is therefore
    // tested at each trigger.
    connect(activity_, &QAction::triggered, this, [this] {
        if (activityForm_) ShowTool(*activityForm_);
    });
    connect(usage_, &QAction::triggered, this, [this] {
        if (usageForm_) ShowTool(*usageForm_);
    });
    Bind(*sim_, *project_);
    drawing_->SetMachine(*sim_, *code_);
    Run([this] { project_->NewProject(); });
    ResizeToScreen(*this, {1000, 660});
}

// The order matters: the diagram forms remove themselves from the simulator's history as they are
// destroyed, so they go while sim_ still lives. The project lets go of the listener before
// codeForm_ is reset, and code_ goes last because the form and the simulator were built on it.
TPipeForm::~TPipeForm() {
    usageForm_.reset();
    activityForm_.reset();
    Unbind();
    if (project_) project_->SetFunctionalityListener(nullptr);
    codeForm_.reset();
    project_.reset();
    sim_.reset();
    code_.reset();
}

void TPipeForm::BuildMenus() {
    AddFileMenu();

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    AddMemoryItems(view);
    functionality_ =
        tool::AddAction(view, QStringLiteral("&Pipeline Functionality..."), QKeySequence(Qt::Key_F7));
    AddBreakPointsItem(view);
    view->addSeparator();
    diagrams_ = AddCommand(view, QStringLiteral("Enable Pipeline Diagrams"),
                           QKeySequence(Qt::CTRL | Qt::Key_D), [this] { ToggleDiagrams(); });
    diagrams_->setCheckable(true);
    activity_ =
        tool::AddAction(view, QStringLiteral("Pipeline Activity Diagram..."), QKeySequence(Qt::Key_F9));
    usage_ = tool::AddAction(view, QStringLiteral("Pipeline Usage Diagram..."), QKeySequence(Qt::Key_F10));

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    AddCommonOptions(options);
    // Ctrl+E belongs to "Sa&ve Project As...", the first of the two in menu order; forwarding only
    // shows it.
    forwarding_ = AddCommand(options, QStringLiteral("Enable &Forwarding\tCtrl+E"), QKeySequence(),
                             [this] { project_->ToggleForwarding(); });
    forwarding_->setCheckable(true);
    const char* const slotCaptions[] = {"&No Delay Slot", "&Single Delay Slot", "&Double Delay Slot"};
    const Qt::Key slotKeys[] = {Qt::Key_F10, Qt::Key_F11, Qt::Key_F12};
    QMenu* delayed = options->addMenu(QStringLiteral("&Delayed Branching"));
    auto* slotGroup = new QActionGroup(this);
    // The index is the number of slots: delay 1 gives "&Single Delay Slot", Ctrl+F11 and
    // SetDelaySlots(1). It is captured by value because the handler runs long after the loop. The
    // group is exclusive, so checking one item unchecks the others.
    for (int delay = 0; delay < 3; ++delay) {
        QAction* action = AddCommand(delayed, QString::fromLatin1(slotCaptions[delay]),
                                     QKeySequence(Qt::CTRL | slotKeys[delay]),
                                     [this, delay] { project_->SetDelaySlots(delay); });
        action->setCheckable(true);
        slotGroup->addAction(action);
        delaySlots_[static_cast<std::size_t>(delay)] = action;
    }
    AddAccessTimeItem(options, QStringLiteral("Data Memory Access Time..."));

    AddHelpMenu();

    // The pop-up menu repeats the View and Options menus; its actions are the same objects, so the check
    // marks always agree. Only the functionality entry has its own caption.
    popupFunctionality_ = new QAction(QStringLiteral("&Pipeline functionality...\tF7"), this);
    // A separate action that passes its trigger on. The F7 after the tab is only displayed; a
    // second real shortcut would make the key ambiguous.
    connect(popupFunctionality_, &QAction::triggered, functionality_, &QAction::trigger);
    popup_->addActions({imem_, dmem_, popupFunctionality_, breakpoints_});
    popup_->addSeparator();
    popup_->addActions({diagrams_, activity_, usage_});
    popup_->addSeparator();
    popup_->addActions({generateTrace_, enableRewind_, forwarding_});
    QMenu* popupDelayed = popup_->addMenu(QStringLiteral("&Delayed Branching"));
    popupDelayed->addActions({delaySlots_[0], delaySlots_[1], delaySlots_[2]});
    popup_->addAction(accessTime_);
}

// Showing a window that is already visible does not bring it forward, hence the raise and the
// activation.
void TPipeForm::ShowTool(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

void TPipeForm::ToggleDiagrams() {
    // The diagram windows listen to the history: they go before the diagrams are switched off and
    // come after they are switched on.
    if (project_->DiagramsEnabled()) {
        usageForm_.reset();
        activityForm_.reset();
        project_->ToggleDiagrams();
        return;
    }
    // Must come first: the forms bind references to the diagrams and the history, which are
    // dereferenced right after this call. The new forms stay hidden until their menu items show
    // them.
    project_->ToggleDiagrams();
    activityForm_ =
        std::make_unique<TActivityForm>(*sim_->ActivityDiagram(), *sim_->PipeHistory(), UI(), this);
    usageForm_ = std::make_unique<TUsageForm>(*sim_->UsageDiagram(), *sim_->PipeHistory(), UI(), this);
    for (TDiagramForm* form :
         {static_cast<TDiagramForm*>(activityForm_.get()), static_cast<TDiagramForm*>(usageForm_.get())})
        FollowView(*form, View(), [form](int percent) { form->SetZoom(percent); });
}

void TPipeForm::CommitEdits() {
    if (codeForm_) codeForm_->CommitEdit();
}

// Returns early while project_ is null, before the constructor has made it.
void TPipeForm::RefreshCommands() {
    TArchitectureForm::RefreshCommands();
    if (!project_) return;
    const bool diagrams = project_->DiagramsEnabled();
    diagrams_->setChecked(diagrams);
    activity_->setEnabled(diagrams);
    usage_->setEnabled(diagrams);
    forwarding_->setChecked(project_->Forwarding());
    // Only the current item is set; the group clears the previous one. The index is unchecked, so
    // DelaySlots() has to be 0, 1 or 2.
    delaySlots_[static_cast<std::size_t>(project_->DelaySlots())]->setChecked(true);
}

TMachineKind TPipeForm::MachineKind() const {
    return TMachineKind::Pipelined;
}

std::unique_ptr<TRunMachine> TPipeForm::CopyMachine(TProgram& program) {
    return CopyPipelinedMachine(program, *project_);
}

} // namespace dravik
