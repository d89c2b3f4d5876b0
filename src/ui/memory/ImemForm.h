#pragma once
// The instruction memory window: a grid of three columns (address and word, label, instruction) over
// the window's core model, the three status fields, the main menu and the grid's pop-up menu. The
// model is not owned; the window registers itself as the model's view for its lifetime.
//
// Closing the window, like Hide Form, only hides it and reports Hidden, so that the architecture
// window can keep the simulator's record of visible windows right.
#include <QMainWindow>

#include <array>
#include <functional>
#include <optional>

#include "machine/ImemModel.h"
#include "ui/memory/GridSelection.h"
#include "ui/memory/ToolSupport.h"

class QAction;
class QLabel;
class QMenu;

namespace dravik {

class TElidedLabel;
class TImemTableModel;
class TToolGrid;
class TUserInterface;

class TImemForm : public QMainWindow, private TImemView {
    Q_OBJECT

public:
    TImemForm(TImemModel& model, TUserInterface& userInterface, QWidget* parent = nullptr);
    ~TImemForm() override;

    TImemModel& Model() { return model_; }
    TToolGrid* Grid() const { return grid_; }
    TImemTableModel* TableModel() const { return table_; }
    QMenu* PopupMenu() const { return popup_; }
    QLabel* RangeField() const { return status_[0]; }
    QLabel* ModeField() const { return status_[1]; }
    QLabel* MessageField() const { return status_[2]; }

    QAction* NewAction() const { return file_.New; }
    QAction* OpenAction() const { return file_.Open; }
    QAction* SaveAction() const { return file_.Save; }
    QAction* SaveAsAction() const { return file_.SaveAs; }
    QAction* HideAction() const { return file_.Hide; }
    QAction* CutAction() const { return cut_; }
    QAction* CopyAction() const { return copy_; }
    QAction* PasteAction() const { return paste_; }
    QAction* DeleteAction() const { return delete_; }
    QAction* SelectAllAction() const { return selectAll_; }
    QAction* RangeAction() const { return range_; }
    QAction* BaseAction(int base) const { return base_[static_cast<std::size_t>(base)]; }
    QAction* AboutAction() const { return about_; }

    // Title, status fields, Save File and the check marks from the model.
    void Refresh();

signals:
    void Hidden();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // TImemView
    void RowsChanged(int first, int last) override;
    void CellTextChanged(int row, int column) override;
    void AllChanged() override;
    void StatusChanged() override;
    void TitleChanged() override;
    void ModifiedChanged() override;
    void SelectionChanged() override;
    void EditCell(int row, int column) override;

    void BuildMenus();
    void Run(const std::function<void()>& command);
    bool Key(QKeyEvent* event);
    void ViewSelectionChanged();
    // Widens the label column (and the window) to the widest label of the rows. A hidden window only
    // notes that its labels changed and measures them all when it is shown: during a multi-cycle run
    // it is hidden while every store of the machine reaches it.
    void FitLabelColumn(int first, int last);
    void ShowSelection();
    void SetCodeRange();
    void HideForm();

    TImemModel& model_;
    TUserInterface& userInterface_;
    TToolGrid* grid_ = nullptr;
    TImemTableModel* table_ = nullptr;
    std::array<QLabel*, 3> status_{};
    TElidedLabel* message_ = nullptr;
    bool labelsToFit_ = false; // labels changed while the window was hidden
    QMenu* popup_ = nullptr;
    tool::TFileActions file_;
    QAction *cut_ = nullptr, *copy_ = nullptr, *paste_ = nullptr, *delete_ = nullptr, *selectAll_ = nullptr;
    QAction *range_ = nullptr, *about_ = nullptr;
    std::array<QAction*, 3> base_{};
    std::optional<TGridSelection<TImemModel>> selection_;
};

} // namespace dravik
