#pragma once
// The grids of the memory windows as item models over the windows' core models. Every text is asked of
// the core model when the view draws it; the windows pass on the core's notifications, which name the
// rows that changed.
#include "ui/widgets/GridTableModel.h"

namespace dravik {

class TImemModel;
class TDmemModel;

// Three columns: address and word (a fixed column that cannot be selected), label, instruction.
class TImemTableModel : public TGridTableModel {
    Q_OBJECT

public:
    explicit TImemTableModel(TImemModel& model, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The text of the current cell's editor; other cells refuse.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void CellChanged(int row, int column);
    // Every text, and the number of rows when the code range changed.
    void AllChanged();

private:
    TImemModel& model_;
};

// Column 0 holds the address of the row (fixed); columns 1 to c the elements.
class TDmemTableModel : public TGridTableModel {
    Q_OBJECT

public:
    explicit TDmemTableModel(TDmemModel& model, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A new number of rows or columns.
    void LayoutChanged();

private:
    TDmemModel& model_;
};

} // namespace dravik
