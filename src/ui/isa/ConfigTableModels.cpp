/*
 * Lets the two grids of the configuration window show and edit cells that belong to
 * TConfigWindowModel. Text is fetched from the core model whenever a view asks for it. An edit is
 * handed to the core model first, then announced to the view with dataChanged and to the window
 * with Edited. Sync makes the views catch up after the configuration was changed by other means.
 */
#include "ui/isa/ConfigTableModels.h"

#include "isa/ConfigWindowModel.h"

namespace dravik {

// The row count is read from the parameter because the base class is built before model_ is set.
TInstructionTableModel::TInstructionTableModel(TConfigWindowModel& model, QObject* parent)
    : TGridTableModel(model.InstructionRows(), TConfigWindowModel::ColumnCount, parent), model_(model) {}

QVariant TInstructionTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return QString::fromStdString(model_.InstructionCell(index.row(), index.column()));
}

bool TInstructionTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    // A refused text ends here without any signal, so the grid keeps showing the old cell and the
    // window sees no edit.
    if (!model_.SetInstructionCell(index.row(), index.column(), value.toString().toStdString())) return false;
    emit dataChanged(index, index);
    emit Edited();
    return true;
}

Qt::ItemFlags TInstructionTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The type is picked from the window's list through ChooseType, so its cells must not open a
    // text editor.
    if (index.column() != TConfigWindowModel::TypeColumn) flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TInstructionTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return QString::fromLatin1(TConfigWindowModel::ColumnTitle(section));
    // Rows count from 0 here and from 1 in the extra registers: the third row is 2 in this table
    // and 3 in the other.
    return section;
}

void TInstructionTableModel::ChooseType(int row, const std::vector<int>& selectedRows, int type) {
    model_.ChooseType(row, selectedRows, type);
    // Announces the whole type column, since the choice may reach the selected rows as well as the
    // current one.
    CellsChanged(0, Rows() - 1, TConfigWindowModel::TypeColumn, TConfigWindowModel::TypeColumn);
    emit Edited();
}

void TInstructionTableModel::Sync() {
    Refit(model_.InstructionRows(), TConfigWindowModel::ColumnCount);
}

TExtraRegistersModel::TExtraRegistersModel(TConfigWindowModel& model, QObject* parent)
    : TGridTableModel(TConfigWindowModel::ExtraRegisterRows(), 1, parent), model_(model) {}

QVariant TExtraRegistersModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return QString::fromStdString(model_.ExtraRegisterCell(index.row()));
}

bool TExtraRegistersModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    // Nothing is refused here, unlike in the instruction table: an edit of a valid cell counts as
    // accepted.
    model_.SetExtraRegisterCell(index.row(), value.toString().toStdString());
    emit dataChanged(index, index);
    emit Edited();
    return true;
}

Qt::ItemFlags TExtraRegistersModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant TExtraRegistersModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return QStringLiteral("Name");
    return section + 1;
}

void TExtraRegistersModel::Sync() {
    // The row count does not depend on the configuration object, so only the contents need to be
    // announced.
    EveryCellChanged();
}

} // namespace dravik
