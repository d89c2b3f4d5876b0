#pragma once
// The two grids of the configuration window as item models over the window's core model: the
// instruction table (one row per opcode) and the ten extra register names.
#include "ui/widgets/GridTableModel.h"

#include <vector>

namespace dravik {

class TConfigWindowModel;

class TInstructionTableModel : public TGridTableModel {
    Q_OBJECT

public:
    explicit TInstructionTableModel(TConfigWindowModel& model, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A choice from the type list for row, or for every selected row when several are selected.
    void ChooseType(int row, const std::vector<int>& selectedRows, int type);
    // Follows the configuration: a new row count resets the model, otherwise every cell is re-read.
    void Sync();

signals:
    void Edited();

private:
    TConfigWindowModel& model_;
};

class TExtraRegistersModel : public TGridTableModel {
    Q_OBJECT

public:
    explicit TExtraRegistersModel(TConfigWindowModel& model, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void Sync();

signals:
    void Edited();

private:
    TConfigWindowModel& model_;
};

} // namespace dravik
