#pragma once
// The selection of a memory window's grid kept in step with the window's core model: the model holds
// the current cell and the selected rectangle, the grid shows them and reports the user's moves.
#include "machine/ImemModel.h"
#include "ui/memory/ToolSupport.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace dravik {

class TUserInterface;

namespace tool {

// The smallest rectangle of cells holding every range of the grid's selection; false (and the
// rectangle untouched) when nothing is selected.
bool SelectionBounds(const QAbstractItemView& grid, TGridRect& bounds);

// Makes the cell the grid's current one, scrolling to it when it was not, and the rectangle its
// selection. What the grid already shows is left as it is.
void ShowCells(QAbstractItemView& grid, int row, int column, const TGridRect& selection);

} // namespace tool

// Binds a grid to a model with the memory windows' selection protocol: CurrentRow, CurrentColumn,
// Selection, SelectCell(row, column) and SetSelection(rect). Neither is owned.
template <typename TModel> class TGridSelection {
public:
    TGridSelection(QAbstractItemView& grid, TModel& model, TUserInterface& userInterface)
        : grid_(grid), model_(model), userInterface_(userInterface) {}

    // The grid's current cell or selection moved: the model takes them (an error of the core is shown)
    // and the grid shows what the model kept. False, and nothing done, while the grid is being set from
    // the model.
    bool ViewChanged() {
        if (syncing_) return false;
        // The grid's selection is read before the model moves its current cell: the model's own
        // notifications must not collapse a range the mouse is dragging.
        TGridRect bounds{};
        const bool selected = tool::SelectionBounds(grid_, bounds);
        const QModelIndex current = grid_.currentIndex();
        syncing_ = true;
        if (current.isValid() &&
            (current.row() != model_.CurrentRow() || current.column() != model_.CurrentColumn()))
            tool::Guarded(userInterface_, [&] { model_.SelectCell(current.row(), current.column()); });
        if (selected) model_.SetSelection(bounds);
        syncing_ = false;
        Show();
        return true;
    }

    // The grid shows the model's current cell and selection.
    void Show() {
        if (syncing_) return;
        syncing_ = true;
        tool::ShowCells(grid_, model_.CurrentRow(), model_.CurrentColumn(), model_.Selection());
        syncing_ = false;
    }

private:
    QAbstractItemView& grid_;
    TModel& model_;
    TUserInterface& userInterface_;
    bool syncing_ = false; // the grid's selection is being set from the model
};

} // namespace dravik
