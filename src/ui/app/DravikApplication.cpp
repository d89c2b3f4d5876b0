/*
 * Creates the welcome and configuration windows once and the architecture windows on demand, and
 * switches between them. Opening a window hides the welcome window; the Closed signal of the
 * opened window brings it back. Closing the welcome window itself sets the finished flag and emits
 * Finish. Start must run before OpenProject, which relies on the configuration window being
 * visible when the default file was corrupt.
 */
#include "ui/app/DravikApplication.h"

#include "ui/app/AboutForm.h"
#include "ui/app/MainForm.h"
#include "ui/app/WindowZoom.h"
#include "ui/isa/ConfigForm.h"
#include "ui/micro/MicroForm.h"
#include "ui/pipe/PipeForm.h"

#include <QCoreApplication>

namespace dravik {

TDravikApplication::TDravikApplication(TUserInterface& userInterface)
    : userInterface_(userInterface), program_(userInterface), configModel_(program_) {
    QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    QCoreApplication::setOrganizationName(QStringLiteral("Dravik"));
    // The first look too keeps every text readable (the grids' highlight darker where needed).
    viewSettings_.ApplyTheme();
    mainForm_ = std::make_unique<TMainForm>(configModel_);
    configForm_ = std::make_unique<TConfigForm>(configModel_, userInterface);
    FollowView(*configForm_, viewSettings_);
    connect(mainForm_.get(), &TMainForm::ConfigureRequested, this, &TDravikApplication::ShowConfiguration);
    connect(mainForm_.get(), &TMainForm::Closed, this, [this] {
        // Set before the signal, so that a slot connected to Finish already sees Finished() as
        // true.
        finished_ = true;
        emit Finish();
    });
    connect(configForm_.get(), &TConfigForm::Closed, this, &TDravikApplication::ChosenWindowClosed);
    connect(mainForm_.get(), &TMainForm::MicroRequested, this,
            [this] { OpenArchitectureWindow(NewArchitectureWindow(TProjectKind::Microprogrammed)); });
    connect(mainForm_.get(), &TMainForm::PipeRequested, this,
            [this] { OpenArchitectureWindow(NewArchitectureWindow(TProjectKind::Pipelined)); });
}

TArchitectureForm* TDravikApplication::NewArchitectureWindow(TProjectKind kind) {
    if (kind == TProjectKind::Microprogrammed) return new TMicroForm(program_, userInterface_, viewSettings_);
    return new TPipeForm(program_, userInterface_, viewSettings_);
}

void TDravikApplication::OpenProject(const TStartProject& project) {
    // Checked before a window is created, since a new one has no owner until
    // OpenArchitectureWindow takes it over.
    if (configForm_->isVisible() || architecture_) return;
    TArchitectureForm* window = NewArchitectureWindow(project.Kind);
    OpenArchitectureWindow(window);
    window->OpenProjectFile(project.FileName);
}

TDravikApplication::~TDravikApplication() {
    // The pointer is null if the window was already destroyed on closing. A window still open is
    // deleted here, before the program and view settings it was given are destroyed as members.
    delete architecture_.data();
}

TArchitectureForm* TDravikApplication::ArchitectureWindow() const {
    return architecture_.data();
}

void TDravikApplication::OpenArchitectureWindow(TArchitectureForm* window) {
    // A QPointer becomes null by itself when the window is destroyed, which lets OpenProject use
    // it as the test for an open window.
    architecture_ = window;
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &TArchitectureForm::Closed, this, &TDravikApplication::ChosenWindowClosed);
    viewSettings_.KeepGeometry(*window, window->objectName());
    ShowChosenWindow(*window);
}

void TDravikApplication::Start(const std::string& folder) {
    viewSettings_.KeepGeometry(*mainForm_, mainForm_->objectName());
    viewSettings_.KeepGeometry(*configForm_, configForm_->objectName());
    // A corrupt default file: the configuration window, showing what was read, comes before the warning.
    const bool corrupt = configModel_.Startup(folder, [this] {
        // Runs during Startup, while the forms already exist, so the window can show what was read
        // before the warning appears.
        configForm_->Refresh();
        mainForm_->showMinimized();
        configForm_->show();
        configForm_->activateWindow();
    });
    if (corrupt) return;
    configForm_->Refresh();
    mainForm_->show();
    mainForm_->activateWindow();
}

void TDravikApplication::ShowChosenWindow(QWidget& window) {
    mainForm_->hide();
    window.show();
    window.raise();
    window.activateWindow();
}

void TDravikApplication::ChosenWindowClosed() {
    // Not plain show: after a corrupt default file the welcome window was minimised and has to be
    // restored as well.
    mainForm_->showNormal();
    mainForm_->raise();
    mainForm_->activateWindow();
}

void TDravikApplication::ShowConfiguration() {
    ShowChosenWindow(*configForm_);
}

} // namespace dravik
