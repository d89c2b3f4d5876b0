#pragma once
// The one application object of the desktop program. It owns the program-wide objects (in their
// creation order: configuration, instruction table view, field extractor, label table, rewind history,
// file reader and writer, ...) and the windows: the welcome window, the main window of the program, and
// the configuration window, created hidden. Only one of the configuration window and the architecture
// windows is open at a time; the welcome window hides itself while one is open.
#include "isa/ConfigWindowModel.h"
#include "isa/Program.h"
#include "machine/ProgramFiles.h"
#include "ui/app/ViewSettings.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>

namespace dravik {

class TArchitectureForm;
class TConfigForm;
class TMainForm;
class TUserInterface;

class TDravikApplication : public QObject {
    Q_OBJECT

public:
    explicit TDravikApplication(TUserInterface& userInterface);
    ~TDravikApplication() override;

    // Start-up: the default configuration file of the folder (the defaults when there is none), then
    // the welcome window; a corrupt default file minimises it and opens the configuration window.
    void Start(const std::string& folder);
    // After Start, for a project named on the command line: its architecture window in place of the
    // welcome window, with the project opened. Nothing happens while the configuration window is open
    // (a corrupt configuration file asks to be corrected first).
    void OpenProject(const TStartProject& project);

    TProgram& Program() { return program_; }
    TConfigWindowModel& ConfigModel() { return configModel_; }
    // The zoom and theme every window follows.
    TViewSettings& ViewSettings() { return viewSettings_; }
    TMainForm& MainForm() { return *mainForm_; }
    TConfigForm& ConfigForm() { return *configForm_; }
    // The open architecture window, or null.
    TArchitectureForm* ArchitectureWindow() const;
    bool Finished() const { return finished_; }

    // Hides the welcome window and shows the chosen window; the chosen window calls ChosenWindowClosed
    // when it closes.
    void ShowChosenWindow(QWidget& window);
    void ChosenWindowClosed();
    void ShowConfiguration();

signals:
    // The welcome window closed: the program ends.
    void Finish();

private:
    // Shows a new architecture window in place of the welcome window; it is destroyed when it closes.
    void OpenArchitectureWindow(TArchitectureForm* window);
    TArchitectureForm* NewArchitectureWindow(TProjectKind kind);

    TUserInterface& userInterface_;
    TViewSettings viewSettings_;
    TProgram program_;
    TConfigWindowModel configModel_;
    std::unique_ptr<TMainForm> mainForm_;
    std::unique_ptr<TConfigForm> configForm_;
    bool finished_ = false;
    QPointer<TArchitectureForm> architecture_;
};

} // namespace dravik
