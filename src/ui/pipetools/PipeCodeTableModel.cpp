/*
 * Presents the functionality table to a grid view without keeping a copy of its texts. Reads come
 * in through data and headerData, which ask the table at each call; typed text goes out through
 * setData, which reaches only the table's current cell. After the table is replaced as a whole
 * AllChanged has to be called, or the view is not told to draw again.
 */
#include "ui/pipetools/PipeCodeTableModel.h"

#include "pipe/PipeCode.h"

#include <QApplication>
#include <QPalette>

namespace dravik {

TPipeCodeTableModel::TPipeCodeTableModel(TPipeCode& code, QObject* parent)
    : TGridTableModel(code.NumberOfOpcodes(), TPipeCode::NumberOfColumns - 1, parent), code_(code) {}

QVariant TPipeCodeTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Rows()) return {};
    const int column = TableColumn(index.column());
    // The fixed columns of blind reading look like the others, not greyed.
    if (role == Qt::ForegroundRole && !code_.IsEditable(column)) return QApplication::palette().text();
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    if (index.row() == code_.CurrentOpcode() && column == code_.CurrentColumn())
        return QString::fromStdString(code_.EditText());
    return QString::fromStdString(code_.CellText(index.row(), column));
}

bool TPipeCodeTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    // TypeText is given no cell and works on the table's current one, so text meant for another
    // cell is refused here.
    if (index.row() != code_.CurrentOpcode() || TableColumn(index.column()) != code_.CurrentColumn())
        return false;
    if (!code_.TypeText(value.toString().toStdString())) return false;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TPipeCodeTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !code_.IsEditable(TableColumn(index.column()))) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without this flag the view opens no text editor, as Dropdown Mode wants.
    if (!code_.DropdownMode()) flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TPipeCodeTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
        return QString::fromLatin1(TPipeCode::ColumnTitle(TableColumn(section)));
    if (section < 0 || section >= Rows()) return {};
    return QString::fromStdString(code_.CellText(section, PipeColOpcode));
}

void TPipeCodeTableModel::AllChanged() {
    EveryCellChanged();
    // An empty table has no last row: Rows() - 1 would be -1.
    if (Rows() > 0) emit headerDataChanged(Qt::Vertical, 0, Rows() - 1);
}

} // namespace dravik
