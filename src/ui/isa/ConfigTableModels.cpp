#include "ui/isa/ConfigTableModels.h"

#include "isa/ConfigWindowModel.h"

namespace dravik {

TInstructionTableModel::TInstructionTableModel(TConfigWindowModel& model, QObject* parent)
    : QAbstractTableModel(parent), model_(model), rows_(model.InstructionRows()) {}

int TInstructionTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TInstructionTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : TConfigWindowModel::ColumnCount;
}

QVariant TInstructionTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return QString::fromStdString(model_.InstructionCell(index.row(), index.column()));
}

bool TInstructionTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    if (!model_.SetInstructionCell(index.row(), index.column(), value.toString().toStdString())) return false;
    emit dataChanged(index, index);
    emit Edited();
    return true;
}

Qt::ItemFlags TInstructionTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() != TConfigWindowModel::TypeColumn) flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TInstructionTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return QString::fromLatin1(TConfigWindowModel::ColumnTitle(section));
    return section;
}

void TInstructionTableModel::ChooseType(int row, const std::vector<int>& selectedRows, int type) {
    model_.ChooseType(row, selectedRows, type);
    if (rows_ > 0)
        emit dataChanged(index(0, TConfigWindowModel::TypeColumn),
                         index(rows_ - 1, TConfigWindowModel::TypeColumn));
    emit Edited();
}

void TInstructionTableModel::Sync() {
    const int rows = model_.InstructionRows();
    if (rows != rows_) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
    } else if (rows_ > 0) {
        emit dataChanged(index(0, 0), index(rows_ - 1, TConfigWindowModel::ColumnCount - 1));
    }
}

TExtraRegistersModel::TExtraRegistersModel(TConfigWindowModel& model, QObject* parent)
    : QAbstractTableModel(parent), model_(model) {}

int TExtraRegistersModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : TConfigWindowModel::ExtraRegisterRows();
}

int TExtraRegistersModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant TExtraRegistersModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return QString::fromStdString(model_.ExtraRegisterCell(index.row()));
}

bool TExtraRegistersModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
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
    emit dataChanged(index(0, 0), index(TConfigWindowModel::ExtraRegisterRows() - 1, 0));
}

} // namespace dravik
