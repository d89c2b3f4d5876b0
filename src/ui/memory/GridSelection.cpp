/*
 * Turns the grid's selection, possibly several ranges, into one rectangle, and puts a rectangle
 * and current cell back into the grid.
 */
#include "ui/memory/GridSelection.h"

#include <algorithm>
#include <climits>

namespace dravik::tool {

bool SelectionBounds(const QAbstractItemView& grid, TGridRect& bounds) {
    const QItemSelection selection = grid.selectionModel()->selection();
    if (selection.isEmpty()) return false;
    // The inverted start lets the first range set every side: ranges (1,1)-(2,1) and (4,2)-(4,2)
    // give top 1, left 1, bottom 4, right 2.
    TGridRect rect{INT_MAX, INT_MAX, -1, -1};
    for (const QItemSelectionRange& range : selection) {
        rect.Top = std::min(rect.Top, range.top());
        rect.Left = std::min(rect.Left, range.left());
        rect.Bottom = std::max(rect.Bottom, range.bottom());
        rect.Right = std::max(rect.Right, range.right());
    }
    bounds = rect;
    return true;
}

void ShowCells(QAbstractItemView& grid, int row, int column, const TGridRect& selection) {
    QItemSelectionModel* model = grid.selectionModel();
    const QAbstractItemModel* table = grid.model();
    const QModelIndex current = table->index(row, column);
    if (model->currentIndex() != current) {
        // NoUpdate leaves the selection alone here; the rectangle is applied separately below,
        // after the current cell has moved.
        model->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        grid.scrollTo(current);
    }
    const QItemSelection wanted(table->index(selection.Top, selection.Left),
                                table->index(selection.Bottom, selection.Right));
    if (model->selection() != wanted) model->select(wanted, QItemSelectionModel::ClearAndSelect);
}

} // namespace dravik::tool
