/*
 * Keeps the row and column counts that the view is told and turns a change of the core table into
 * the matching Qt notification. An unchanged shape leads to dataChanged, a new one to a model
 * reset, and rows added at the end to an insertion. The counts change only between the begin and
 * end calls, because a view must not meet a new shape unannounced.
 */
#include "ui/widgets/GridTableModel.h"

#include <algorithm>

namespace dravik {

TGridTableModel::TGridTableModel(int rows, int columns, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), columns_(columns) {}

int TGridTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TGridTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

void TGridTableModel::CellsChanged(int firstRow, int lastRow, int firstColumn, int lastColumn) {
    if (lastColumn < 0) lastColumn = columns_ - 1;
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, rows_ - 1);
    firstColumn = std::max(firstColumn, 0);
    lastColumn = std::min(lastColumn, columns_ - 1);
    // An empty table always stops here: with no rows lastRow becomes -1, below firstRow 0.
    if (firstRow > lastRow || firstColumn > lastColumn) return;
    emit dataChanged(index(firstRow, firstColumn), index(lastRow, lastColumn));
}

void TGridTableModel::Refit(int rows, int columns) {
    if (rows == rows_ && columns == columns_)
        EveryCellChanged();
    else
        Reset(rows, columns);
}

void TGridTableModel::Reset(int rows, int columns) {
    beginResetModel();
    rows_ = rows;
    columns_ = columns;
    endResetModel();
}

void TGridTableModel::FollowRows(int rows) {
    if (rows < rows_) {
        Reset(rows, columns_);
        return;
    }
    if (rows > rows_) {
        // The last row is inclusive: growing from 3 rows to 5 announces rows 3 to 4. An equal
        // count notifies nothing.
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    }
}

} // namespace dravik
