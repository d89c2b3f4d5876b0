#include "ui/micro/MicroForm.h"

#include "check/CheckFile.h"
#include "check/RunMachine.h"
#include "isa/Program.h"
#include "micro/MSimulator.h"
#include "micro/MicroCode.h"
#include "micro/MicroEditorModel.h"
#include "micro/MicroProject.h"
#include "ui/app/ScreenFit.h"
#include "ui/app/WindowZoom.h"
#include "ui/memory/ToolSupport.h"
#include "ui/micro/MicroDrawing.h"
#include "ui/microtools/MicroCodeForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>

namespace dravik {

TMicroForm::TMicroForm(TProgram& program, TUserInterface& userInterface, TViewSettings& view, QWidget* parent)
    : TArchitectureForm(program, userInterface, view, TClockPanel::TArrangement::Column, parent) {
    setObjectName(QStringLiteral("MicroForm"));
    // The drawing, which scrolls when the window is smaller than it needs, and to its right, always in
    // view and vertically centred, the clock panel.
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(central);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    drawing_ = new TMicroDrawing(program.Configuration(), scroll_);
    drawing_->setMinimumHeight(drawing_->MinimumDrawingHeight());
    SetExportedDrawing(drawing_, "microprogrammed.png");
    scroll_->setWidget(drawing_);
    row->addWidget(scroll_, 1);
    panel_->setParent(central);
    panel_->setFixedWidth(240);
    row->addWidget(panel_, 0, Qt::AlignVCenter);
    setCentralWidget(central);
    BuildMenus();
    AddViewSettings([this](int percent) { drawing_->SetZoom(percent); });

    code_ = std::make_unique<TMicroCode>(program.Configuration(), program.Encoding(), program.Unravel(),
                                         program.FileIO(), program.UserInterface());
    editor_ = std::make_unique<TMicroEditorModel>(*code_, program.UserInterface());
    codeForm_ = std::make_unique<TMicroCodeForm>(*editor_, userInterface, this);
    FollowView(*codeForm_, view);
    connect(microcode_, &QAction::triggered, this, [this] {
        codeForm_->Refresh();
        codeForm_->show();
        codeForm_->raise();
        codeForm_->activateWindow();
    });
    sim_ = std::make_unique<TMSimulator>(program, *code_, drawing_->Views());
    project_ = std::make_unique<TMicroProject>(*sim_, *editor_);
    Bind(*sim_, *project_);
    drawing_->SetSimulator(sim_.get());
    Run([this] {
        project_->NewProject();
        AfterRun();
    });
    // The drawing whole below the menu bar and above the status area (the first-use hint).
    QSize wanted(1100,
                 std::max(600, drawing_->MinimumDrawingHeight() + 40) + statusBar()->sizeHint().height());
    // On a screen too narrow for the drawing beside the panel, a taller drawing, whose register file
    // needs fewer columns: the lowest that fits the width even below a sideways scroll bar, or as tall
    // as the screen allows.
    const QSize fitted = FitToScreen(*this, wanted);
    const int aside = panel_->width() + row->spacing();
    const int around = menuBar()->sizeHint().height() + statusBar()->sizeHint().height() +
                       scroll_->horizontalScrollBar()->sizeHint().height();
    const int tallest = FitToScreen(*this, {wanted.width(), QWIDGETSIZE_MAX}).height();
    int height = fitted.height();
    while (height < tallest && drawing_->MinimumDrawingWidth(height - around) + aside > fitted.width())
        ++height;
    wanted.setHeight(std::max(wanted.height(), height));
    ResizeToScreen(*this, wanted);
}

TMicroForm::~TMicroForm() {
    Unbind();
    codeForm_.reset();
    project_.reset();
    sim_.reset();
    editor_.reset();
    code_.reset();
}

void TMicroForm::BuildMenus() {
    AddFileMenu();

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    AddMemoryItems(view);
    microcode_ = tool::AddAction(view, QStringLiteral("&Microcode..."), QKeySequence(Qt::Key_F7));
    AddBreakPointsItem(view);

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    AddCommonOptions(options);
    AddAccessTimeItem(options, QStringLiteral("Memory Access Time..."));

    AddHelpMenu();

    // The pop-up menu repeats the View and Options menus with the same actions.
    popup_->addActions({imem_, dmem_, microcode_, breakpoints_});
    popup_->addSeparator();
    popup_->addActions({generateTrace_, enableRewind_, accessTime_});
}

void TMicroForm::Clock() {
    project_->Clock();
}

void TMicroForm::CommitEdits() {
    if (codeForm_) codeForm_->CommitEdit();
}

void TMicroForm::AfterRun() {
    if (codeForm_) codeForm_->FollowUAR();
}

TMachineKind TMicroForm::MachineKind() const {
    return TMachineKind::Microprogrammed;
}

std::unique_ptr<TRunMachine> TMicroForm::CopyMachine(TProgram& program) {
    return CopyMicroprogrammedMachine(program, *project_);
}

} // namespace dravik
