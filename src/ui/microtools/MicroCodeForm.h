#pragma once
// The microcode editor window: the pages "Microcode" (the microinstruction grid with its status bar)
// and "Jump Tables" (the jump-table grid), chosen by tabs at the bottom, with the value lists of
// Dropdown Mode, the main menu, the two pop-up menus and the file commands, all bound to the editor's
// core model (not owned).
//
// The simulator tells the editor model which row uAR addresses after every run and rewind; the
// microprogrammed window then calls FollowUAR so that the grid shows and selects that row. Before
// Reset and Clock it calls CommitEdit so that the text being typed in a cell counts. Closing the
// window, like Hide Form, only hides it and reports Hidden.
#include <QMainWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "micro/MicroAssembler.h"
#include "micro/MicroEditorModel.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QStatusBar;
class QTabWidget;

namespace dravik {

class TMicroTableModel;
class TToolGrid;
class TUserInterface;

class TMicroCodeForm : public QMainWindow {
    Q_OBJECT

public:
    TMicroCodeForm(TMicroEditorModel& editor, TUserInterface& userInterface, QWidget* parent = nullptr);
    ~TMicroCodeForm() override;

    TMicroEditorModel& Editor() { return editor_; }
    QTabWidget* Pages() const { return pages_; }
    TToolGrid* Grid(TMicroPage page) const { return grids_[Index(page)]; }
    TMicroTableModel* TableModel(TMicroPage page) const { return tables_[Index(page)]; }
    QListWidget* ValueList() const { return list_; }
    QStatusBar* MicroStatusBar() const { return statusBar_; }
    QLabel* StatusPanel(int panel) const { return status_[static_cast<std::size_t>(panel)]; }
    QMenu* MicrocodePopup() const { return microPopup_; }
    QMenu* JumpTablePopup() const { return jumpPopup_; }
    // The main-menu action of a command.
    QAction* Action(TMicroCommand command) const;

    // The grid follows the row the editor selected for uAR.
    void FollowUAR();
    // Shows the row as the simulator does after a run, then follows it.
    void ShowUARRow(std::int32_t row);
    // The text being typed in a cell is committed.
    void CommitEdit();
    // Every cell, the page, the selection, the commands, the check marks, the status and the title.
    void Refresh();

signals:
    void Hidden();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TScope { Cell, Rows, All };
    static std::size_t Index(TMicroPage page) { return page == TMicroPage::Microcode ? 0 : 1; }

    TToolGrid* MakeGrid(TMicroPage page, QWidget* parent);
    void BuildMenus();
    QAction* AddCommand(QMenu* menu, const QString& caption, TMicroCommand command,
                        const QKeySequence& shortcut = {});
    void Run(const std::function<void()>& command, TScope scope);
    void FinishEdits();
    bool Key(QKeyEvent* event);
    void ViewSelectionChanged(TMicroPage page);
    void ShowSelection(TMicroPage page);
    void ShowHighlight();
    void ShowList();
    void Choose(int index);
    void PageChosen(int index);
    // The page, the selections, the value list, the commands, the status and the title.
    void ShowState();
    void UpdateState();
    void HideForm();

    TMicroEditorModel& editor_;
    TUserInterface& userInterface_;
    QTabWidget* pages_ = nullptr;
    std::array<TToolGrid*, 2> grids_{};
    std::array<TMicroTableModel*, 2> tables_{};
    QListWidget* list_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    std::array<QLabel*, 3> status_{};
    QMenu* microPopup_ = nullptr;
    QMenu* jumpPopup_ = nullptr;
    // Every action with the command whose enabled state and check mark it shows.
    std::vector<std::pair<QAction*, TMicroCommand>> commands_;
    bool syncing_ = false;
    int highlightTop_ = -1, highlightBottom_ = -1; // the rows whose number cell is highlighted
};

} // namespace dravik
