#pragma once
// What the two architecture windows share around their datapath drawings: the clock panel ("Reset",
// "multiple cycles" with its count, "Time:", "&Clock", "&Rewind"), the commands of the project (File
// menu, trace, rewind, access time, About), the memory and breakpoint windows, the pop-up menu and
// closing with confirm-and-save. Everything a command does is an operation of the project and the
// simulator; the window binds menus, shortcuts, check marks and enabling to them.
#include "engine/RunPacer.h"
#include "engine/Simulator.h"
#include "machine/ArchSimulator.h"
#include "machine/ProjectBase.h"

#include <QMainWindow>
#include <QWidget>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

class QAction;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QProgressDialog;
class QPushButton;
class QSpinBox;

namespace dravik {

class TBreakForm;
class TCheckForm;
class TCheckWindowModel;
class TDmemForm;
class TEditInteger;
class TImemForm;
class TProgram;
class TRunInputBlocker;
class TRunMachine;
class TUserInterface;
enum class TMachineKind;
class TViewSettings;

// The controls of the simulation: they call the kernel's commands through the window.
class TClockPanel : public QWidget {
    Q_OBJECT

public:
    // A row below a drawing, or a column beside it with "Cycles:" before the count field.
    enum class TArrangement { Row, Column };

    TClockPanel(TUserInterface& userInterface, TArrangement arrangement, QWidget* parent = nullptr);

    QPushButton* ResetButton() const { return reset_; }
    QCheckBox* MultipleCycles() const { return multiple_; }
    QSpinBox* CycleCount() const { return count_; }
    TEditInteger* TimeField() const { return time_; }
    // A row too narrow for its controls takes two: Reset and the cycle count above the time and the
    // Clock and Rewind buttons.
    bool Wrapped() const { return wrapped_; }
    QSize minimumSizeHint() const override;
    QPushButton* ClockButton() const { return clock_; }
    QPushButton* RewindButton() const { return rewind_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Arrange(bool wrapped);
    // The width of a row of the controls with so many extra spacings between them.
    int RowWidth(std::initializer_list<QWidget*> widgets, int spacings) const;
    int OneRowWidth() const;

    std::array<QHBoxLayout*, 2> rows_{};
    bool wrapped_ = false;
    QLabel* timeLabel_ = nullptr;
    QPushButton* reset_ = nullptr;
    QCheckBox* multiple_ = nullptr;
    QSpinBox* count_ = nullptr;
    TEditInteger* time_ = nullptr;
    QPushButton* clock_ = nullptr;
    QPushButton* rewind_ = nullptr;
};

class TArchitectureForm : public QMainWindow,
                          protected TKernelListener,
                          protected TProjectListener,
                          protected TMemoryWindowsListener {
    Q_OBJECT

public:
    ~TArchitectureForm() override;

    TClockPanel* ClockPanel() const { return panel_; }
    QMenu* PopupMenu() const { return popup_; }
    QAction* NewProjectAction() const { return newProject_; }
    QAction* OpenProjectAction() const { return openProject_; }
    QAction* OpenExampleAction() const { return openExample_; }
    QAction* SaveProjectAction() const { return saveProject_; }
    QAction* SaveProjectAsAction() const { return saveProjectAs_; }
    QAction* SetTraceFileAction() const { return setTraceFile_; }
    QAction* ExportDrawingAction() const { return exportDrawing_; }
    QAction* ExitAction() const { return exit_; }
    QAction* InstructionMemoryAction() const { return imem_; }
    QAction* DataMemoryAction() const { return dmem_; }
    QAction* BreakPointsAction() const { return breakpoints_; }
    QAction* GenerateTraceAction() const { return generateTrace_; }
    QAction* EnableRewindAction() const { return enableRewind_; }
    QAction* AccessTimeAction() const { return accessTime_; }
    QAction* AboutAction() const { return about_; }
    // Tools > "Run Checks..."; the window of its results, null before the first run.
    QAction* RunChecksAction() const { return runChecks_; }
    TCheckForm* CheckForm() const { return checkForm_.get(); }
    // Help > "&Keyboard Shortcuts...": those of this window and of every window it owns.
    QAction* ShortcutsAction() const { return shortcuts_; }
    // Checked while the window is full screen at the presentation zoom.
    QAction* PresentationModeAction() const { return presentation_; }
    static constexpr int PresentationZoom = 175;
    TImemForm* ImemForm() const { return imemForm_.get(); }
    TDmemForm* DmemForm() const { return dmemForm_.get(); }
    TBreakForm* BreakForm() const { return breakForm_.get(); }
    // The status area's first-use hint; the status bar is shown only while it has the hint or the
    // speed of the last long run.
    QLabel* HintField() const { return hint_; }

    // Check marks, enabling and the title from the project and the simulator.
    virtual void RefreshCommands();
    void RefreshStatusBar();

    // A multi-cycle run or rewind keeps the window alive: every EventInterval the event loop runs (all
    // input but the progress dialog's is dropped), after ProgressDelay a window-modal progress dialog
    // offers Stop (or Esc), and the status area then shows the speed of the run. The clock can be
    // replaced, so that tests need not wait.
    void SetRunClock(TRunPacer::TClock clock) { pacer_.SetClock(std::move(clock)); }
    // The progress dialog while it is shown, or null.
    QProgressDialog* RunProgressDialog() const { return progress_; }
    QLabel* LastRunLabel() const { return lastRun_; }
    bool Running() const { return pacer_.Running(); }

    // Opens a project file without a dialog (a project named on the command line); errors are shown.
    void OpenProjectFile(const std::string& fileName);

signals:
    // The window closed for good; its owner shows the welcome window again and destroys it.
    void Closed();

protected:
    TArchitectureForm(TProgram& program, TUserInterface& userInterface, TViewSettings& view,
                      TClockPanel::TArrangement arrangement, QWidget* parent);

    // Binds the panel, the listeners and the memory and breakpoint windows to the machine; called once
    // by the window after it created its simulator and project, before the new project.
    void Bind(TArchSimulator& simulator, TProjectBase& project);
    // Tears down what Bind set up, before the window destroys its simulator.
    void Unbind();

    // The menus in their order: File, (the window's View), Options items, Tools and Help.
    void AddFileMenu();
    // The drawing "Export Drawing..." writes, painted by its own painting code, and the file name its
    // dialog proposes.
    void SetExportedDrawing(QWidget* drawing, const std::string& proposedName) {
        exportedDrawing_ = drawing;
        exportName_ = proposedName;
    }
    // "&Instruction Memory..." (F5) and "&Data Memory..." (F6); "&BreakPoints..." (F8).
    void AddMemoryItems(QMenu* view);
    void AddBreakPointsItem(QMenu* view);
    // "Generate &Trace File" (Ctrl+T) and "Enable &Rewind" (Ctrl+R); the access time item (Ctrl+M).
    void AddCommonOptions(QMenu* options);
    void AddAccessTimeItem(QMenu* options, const QString& caption);
    void AddHelpMenu();
    // The View menu's zoom and theme entries and "&Presentation Mode" (F11); the window follows the
    // zoom from now on, and the drawing with it.
    void AddViewSettings(std::function<void(int)> zoomed);
    // A menu command that runs guarded and refreshes the check marks afterwards.
    QAction* AddCommand(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                        std::function<void()> command);
    // Refused while a multi-cycle run or rewind lasts.
    bool Run(const std::function<void()>& command);
    // A command that moves the machine in time (Reset, Clock, Rewind, leaving the time field): the time
    // field shows the real cycle counter afterwards, also after a refused or partial move.
    void MoveInTime(const std::function<void()>& command);

    // "&Clock": the kernel's clock command unless the window has its own.
    virtual void Clock();
    // Before Reset, Clock and the access time: the text being typed in the control editor counts.
    virtual void CommitEdits() {}
    // After every run, rewind and reset: the tool windows follow the machine.
    virtual void AfterRun() {}
    // For Tools > "Run Checks...": the kind of the window's machine, and a machine of its own for the
    // program given holding what the window's project holds now.
    virtual TMachineKind MachineKind() const = 0;
    virtual std::unique_ptr<TRunMachine> CopyMachine(TProgram& program) = 0;

    TProgram& Program() { return program_; }
    TUserInterface& UI() { return ui_; }
    TViewSettings& View() { return view_; }

    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // TKernelListener
    void RewindEnabledChanged(bool enabled) override;
    void ClockFieldChanged(std::int32_t cycle) override;
    void BringToFront() override;
    void RunStarted(const TRunProgress& progress) override;
    bool RunProgress(const TRunProgress& progress) override;
    void RunEnded(const TRunProgress& progress) override;
    // TProjectListener
    void ProjectChanged() override;
    // TMemoryWindowsListener
    void MemoryWindowsVisibilityChanged() override;

    TClockPanel* panel_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* imem_ = nullptr;
    QAction* dmem_ = nullptr;
    QAction* breakpoints_ = nullptr;
    QAction* generateTrace_ = nullptr;
    QAction* enableRewind_ = nullptr;
    QAction* accessTime_ = nullptr;

private:
    void RunChecks();

    TProgram& program_;
    TUserInterface& ui_;
    TViewSettings& view_;
    TArchSimulator* sim_ = nullptr;
    TProjectBase* project_ = nullptr;
    std::unique_ptr<TImemForm> imemForm_;
    std::unique_ptr<TDmemForm> dmemForm_;
    std::unique_ptr<TBreakForm> breakForm_;
    QAction* newProject_ = nullptr;
    QAction* openProject_ = nullptr;
    QAction* openExample_ = nullptr;
    QAction* saveProject_ = nullptr;
    QAction* saveProjectAs_ = nullptr;
    QAction* setTraceFile_ = nullptr;
    QAction* exportDrawing_ = nullptr;
    QWidget* exportedDrawing_ = nullptr;
    std::string exportName_;
    QAction* exit_ = nullptr;
    QAction* about_ = nullptr;
    QAction* runChecks_ = nullptr;
    std::unique_ptr<TCheckWindowModel> checks_;
    std::unique_ptr<TCheckForm> checkForm_;
    QAction* presentation_ = nullptr;
    QAction* shortcuts_ = nullptr;
    // What presentation mode leaves again: the zoom and whether the window was maximised.
    int zoomBeforePresentation_ = 100;
    bool maximisedBeforePresentation_ = false;
    // The long run under way.
    TRunPacer pacer_;
    TRunInputBlocker* inputBlocker_ = nullptr;
    QProgressDialog* progress_ = nullptr;
    bool stopAsked_ = false;
    QLabel* lastRun_ = nullptr;
    QLabel* hint_ = nullptr;
};

} // namespace dravik
