#pragma once
// The side shared by the item models of the grids: a flat table whose number of rows and columns the
// model keeps (the view's idea of the shape), and the notifications that follow the core model.
#include <QAbstractTableModel>

namespace dravik {

class TGridTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The shape kept; 0 below a valid parent.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;

    // The cells of rows first to last and columns first to last changed; kept within the table. A
    // negative last column means the last one.
    void CellsChanged(int firstRow, int lastRow, int firstColumn = 0, int lastColumn = -1);
    // Every cell of rows first to last changed.
    void RowsChanged(int first, int last) { CellsChanged(first, last); }
    void EveryCellChanged() { CellsChanged(0, rows_ - 1); }

protected:
    TGridTableModel(int rows, int columns, QObject* parent);

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }

    // Takes the core model's shape: a new one resets the model, the same one re-reads every cell.
    void Refit(int rows, int columns);
    // Resets the model to a shape.
    void Reset(int rows, int columns);
    // Follows a table whose rows are only added at the end or all cleared: the new rows are inserted;
    // fewer rows reset the model.
    void FollowRows(int rows);

private:
    int rows_, columns_;
};

} // namespace dravik
