#pragma once
// The "Pipeline Functionality" window: the table of the functionality model as a grid of nine value
// columns (the opcode mnemonics are the row titles), the value list of Dropdown Mode, the file
// commands and the three status panels. The table is not owned.
//
// The window learns about changes made elsewhere (a project loaded or saved, the pipelined window's
// Reset) through its listener: the pipelined project passes its notifications on to it
// (TPipeProject::SetFunctionalityListener(&form.Listener())); without a project, make it the table's
// listener (TPipeCode::SetListener).
#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

#include "ui/memory/ToolSupport.h"

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;

namespace dravik {

class TPipeCode;
class TPipeCodeListener;
class TPipeCodeTableModel;
class TToolGrid;
class TUserInterface;

class TPipeCodeForm : public QMainWindow {
    Q_OBJECT

public:
    TPipeCodeForm(TPipeCode& code, TUserInterface& userInterface, QWidget* parent = nullptr);
    ~TPipeCodeForm() override;

    // What the table (or the project) tells the window: a modified table, a table replaced as a whole.
    TPipeCodeListener& Listener();

    TPipeCode& Code() { return code_; }
    TToolGrid* Grid() const { return grid_; }
    TPipeCodeTableModel* TableModel() const { return table_; }
    QListWidget* ValueList() const { return list_; }
    QMenu* PopupMenu() const { return popup_; }
    QLabel* StatusPanel(int panel) const { return status_[static_cast<std::size_t>(panel)]; }

    QAction* NewAction() const { return file_.New; }
    QAction* OpenAction() const { return file_.Open; }
    QAction* SaveAction() const { return file_.Save; }
    QAction* SaveAsAction() const { return file_.SaveAs; }
    QAction* HideAction() const { return file_.Hide; }
    QAction* FillAction() const { return fill_; }
    QAction* DropdownAction() const { return dropdown_; }
    QAction* AboutAction() const { return about_; }

    // Commits the cell being typed (the pipelined window's Reset does this first).
    void CommitEdit();
    // Title, Save File, check mark, status panels, value list and every cell from the table.
    void Refresh();

signals:
    void Hidden();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TListener;

    void BuildMenus();
    void Run(const std::function<void()>& command);
    bool Key(QKeyEvent* event);
    void ViewSelectionChanged();
    void OpenOnFirstCell();
    void ShowList();
    void PlaceList();
    void Choose(QListWidgetItem* item);
    void UpdateState();
    void HideForm();

    TPipeCode& code_;
    TUserInterface& userInterface_;
    TToolGrid* grid_ = nullptr;
    TPipeCodeTableModel* table_ = nullptr;
    QListWidget* list_ = nullptr;
    std::array<QLabel*, 3> status_{};
    QMenu* popup_ = nullptr;
    tool::TFileActions file_;
    QAction *fill_ = nullptr, *dropdown_ = nullptr, *about_ = nullptr;
    std::unique_ptr<TListener> listener_;
    bool syncing_ = false;
};

} // namespace dravik
