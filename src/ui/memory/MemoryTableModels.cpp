/*
 * Answers the grids' requests for text, colours, flags and headers, asking the core models for
 * cell text each time instead of keeping a copy. An edit travels the other way, through setData to
 * SetCellText, and is accepted for the model's current cell alone. Changes in the core reach the
 * tables through CellChanged, AllChanged or LayoutChanged, the last two fitting the table to the
 * core's present size.
 */
#include "ui/memory/MemoryTableModels.h"

#include "machine/DmemModel.h"
#include "machine/ImemModel.h"

#include <QApplication>
#include <QPalette>

namespace dravik {

namespace {

// The look of a fixed column: button face, like the title row.
QVariant FixedCellLook(int role) {
    // Other roles get an empty value, which leaves the view to its defaults.
    if (role == Qt::BackgroundRole) return QApplication::palette().button();
    if (role == Qt::ForegroundRole) return QApplication::palette().buttonText();
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Instruction memory

TImemTableModel::TImemTableModel(TImemModel& model, QObject* parent)
    : TGridTableModel(model.RowCount(), TImemModel::ColumnCount, parent), model_(model) {}

QVariant TImemTableModel::data(const QModelIndex& index, int role) const {
    // Rows() is the size the table last took over, which the view still uses until the table is
    // refitted to the model.
    if (!index.isValid() || index.row() >= Rows()) return {};
    if (index.column() == TImemModel::AddressColumn &&
        (role == Qt::BackgroundRole || role == Qt::ForegroundRole))
        return FixedCellLook(role);
    // Display and edit roles share one text, so an editor opens with what the cell shows.
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return QString::fromStdString(model_.CellText(index.row(), index.column()));
}

bool TImemTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // False tells the delegate that nothing was stored; the address column is derived and takes no
    // text.
    if (!index.isValid() || role != Qt::EditRole || index.column() == TImemModel::AddressColumn) return false;
    // Only the current cell is edited; the window commits an editor before it moves the current cell.
    if (index.row() != model_.CurrentRow() || index.column() != model_.CurrentColumn()) return false;
    model_.SetCellText(index.row(), index.column(), value.toString().toStdString());
    return true;
}

Qt::ItemFlags TImemTableModel::flags(const QModelIndex& index) const {
    // An address cell is not even enabled, so a click cannot make it the current cell.
    if (!index.isValid() || index.column() == TImemModel::AddressColumn) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant TImemTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section;
    switch (section) {
    case TImemModel::AddressColumn:
        return QStringLiteral("Address");
    case TImemModel::LabelColumn:
        return QStringLiteral("Label");
    case TImemModel::InstructionColumn:
        return QStringLiteral("Instruction");
    default:
        return {};
    }
}

void TImemTableModel::CellChanged(int row, int column) {
    // A negative column names no cell, so nothing is redrawn.
    if (column >= 0) CellsChanged(row, row, column, column);
}

void TImemTableModel::AllChanged() {
    // A new code range resets the model: the rows are others.
    Refit(model_.RowCount(), TImemModel::ColumnCount);
}

// ---------------------------------------------------------------------------------------------------
// Data memory

TDmemTableModel::TDmemTableModel(TDmemModel& model, QObject* parent)
    : TGridTableModel(model.RowCount(), model.ColumnCount(), parent), model_(model) {}

QVariant TDmemTableModel::data(const QModelIndex& index, int role) const {
    // The columns are checked too, because here their number can change along with the rows.
    if (!index.isValid() || index.row() >= Rows() || index.column() >= Columns()) return {};
    if (index.column() == 0 && (role == Qt::BackgroundRole || role == Qt::ForegroundRole))
        return FixedCellLook(role);
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return QString::fromStdString(model_.CellText(index.row(), index.column()));
}

bool TDmemTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() == 0) return false;
    // As in the instruction table, text for a cell other than the model's current one is refused.
    if (index.row() != model_.CurrentRow() || index.column() != model_.CurrentColumn()) return false;
    model_.SetCellText(index.row(), index.column(), value.toString().toStdString());
    return true;
}

Qt::ItemFlags TDmemTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.column() == 0) return Qt::NoItemFlags;
    const std::int32_t address = model_.CellAddress(index.row(), index.column());
    // Cells of the last row beyond the end of memory stay empty.
    if (address < 0 || address >= model_.MemorySize()) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant TDmemTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section;
    if (section == 0) return QStringLiteral("Address");
    // Element columns are numbered from 0 after the address column: section 1 is headed 0, section
    // 4 is headed 3.
    return section - 1;
}

void TDmemTableModel::LayoutChanged() {
    Refit(model_.RowCount(), model_.ColumnCount());
}

} // namespace dravik
