#pragma once
// The data memory window: the whole data memory as a grid of elements over the window's core model;
// the number of element columns follows the window width in characters of the fixed-pitch font. The
// model is not owned; the window registers itself as the model's view for its lifetime.
//
// Closing the window, like Hide Form, only hides it and reports Hidden.
#include <QMainWindow>

#include <array>
#include <functional>
#include <optional>

#include "machine/DmemModel.h"
#include "ui/memory/GridSelection.h"
#include "ui/memory/ToolSupport.h"

class QAction;
class QMenu;

namespace dravik {

class TDmemTableModel;
class TToolGrid;
class TUserInterface;

class TDmemForm : public QMainWindow, private TDmemView {
    Q_OBJECT

public:
    static constexpr int MinimumWidth = 300;
    static constexpr int MinimumHeight = 200;

    TDmemForm(TDmemModel& model, TUserInterface& userInterface, QWidget* parent = nullptr);
    ~TDmemForm() override;

    TDmemModel& Model() { return model_; }
    TToolGrid* Grid() const { return grid_; }
    TDmemTableModel* TableModel() const { return table_; }
    QMenu* PopupMenu() const { return popup_; }

    QAction* NewAction() const { return file_.New; }
    QAction* OpenAction() const { return file_.Open; }
    QAction* SaveAction() const { return file_.Save; }
    QAction* SaveAsAction() const { return file_.SaveAs; }
    QAction* HideAction() const { return file_.Hide; }
    QAction* SelectAllAction() const { return selectAll_; }
    QAction* ClearAction() const { return clear_; }
    QAction* RandomAction() const { return random_; }
    QAction* FillAction() const { return fill_; }
    QAction* SizeAction(int size) const { return size_[static_cast<std::size_t>(size)]; }
    QAction* BaseAction(int base) const { return base_[static_cast<std::size_t>(base)]; }
    QAction* AboutAction() const { return about_; }

    // Pixel widths of the address column and of an element column: the longest text of the current
    // size and base in the grid's font, the cell margins of the view and its grid line.
    int AddressColumnWidth() const;
    int ElementColumnWidth() const;
    // Title, Save File and the check marks from the model.
    void Refresh();

signals:
    void Hidden();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // TDmemView
    void RowsChanged(int first, int last) override;
    void LayoutChanged() override;
    void TitleChanged() override;
    void ModifiedChanged() override;
    void SelectionChanged() override;

    void BuildMenus();
    void Run(const std::function<void()>& command);
    bool Key(QKeyEvent* event);
    void ViewSelectionChanged();
    void ShowSelection();
    // The element columns nearest to what the grid shows, then the window width snapped to them.
    void FitColumns();
    int FittingColumns() const;
    void SnapWidth();
    // What the window adds around the grid's viewport, and the widest window the screen holds.
    int Chrome() const;
    int WidestWindow() const;
    void SetColumnWidths();
    void HideForm();

    TDmemModel& model_;
    TUserInterface& userInterface_;
    TToolGrid* grid_ = nullptr;
    TDmemTableModel* table_ = nullptr;
    QMenu* popup_ = nullptr;
    tool::TFileActions file_;
    QAction *selectAll_ = nullptr, *clear_ = nullptr, *random_ = nullptr, *fill_ = nullptr, *about_ = nullptr;
    std::array<QAction*, 3> size_{}, base_{};
    // The same commands in the pop-up menu, captions without access keys.
    std::array<QAction*, 3> popupSize_{}, popupBase_{};
    std::optional<TGridSelection<TDmemModel>> selection_;
    bool fitting_ = false; // the columns or the window width are being fitted
};

} // namespace dravik
