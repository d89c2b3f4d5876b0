#include "ui/microtools/MicroTableModels.h"

#include "micro/MicroCode.h"
#include "micro/MicroEditorModel.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>

namespace dravik {

TMicroTableModel::TMicroTableModel(TMicroEditorModel& editor, TMicroPage page, QObject* parent)
    : QAbstractTableModel(parent), editor_(editor), page_(page), rows_(editor.RowCount(page)),
      columns_(editor.ColCount(page)) {}

int TMicroTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TMicroTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

bool TMicroTableModel::Highlighted(int row) const {
    if (page_ != TMicroPage::Microcode) return false;
    const TGridRange selection = editor_.Selection(page_);
    return selection.Left == 0 && row >= selection.Top && row <= selection.Bottom;
}

QVariant TMicroTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_) return {};
    if (index.column() == 0) {
        const QPalette palette = QApplication::palette();
        if (role == Qt::BackgroundRole)
            return Highlighted(index.row()) ? palette.highlight() : palette.button();
        if (role == Qt::ForegroundRole)
            return Highlighted(index.row()) ? palette.highlightedText() : palette.buttonText();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return QString::fromStdString(editor_.CellText(page_, index.column(), index.row()));
}

bool TMicroTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() == 0) return false;
    if (editor_.Page() != page_ || editor_.CurrentCell() != TGridCell{index.column(), index.row()})
        return false;
    editor_.EditCell(value.toString().toStdString());
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TMicroTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.column() == 0) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant TMicroTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section;
    if (section < 0 || section >= columns_) return {};
    return QString::fromStdString(page_ == TMicroPage::Microcode ? TMicroCode::ColumnHeading(section)
                                                                 : editor_.Code().JumpHeading(section));
}

void TMicroTableModel::CellsChanged(int firstRow, int lastRow, int firstColumn, int lastColumn) {
    if (lastColumn < 0) lastColumn = columns_ - 1;
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, rows_ - 1);
    firstColumn = std::max(firstColumn, 0);
    lastColumn = std::min(lastColumn, columns_ - 1);
    if (firstRow > lastRow || firstColumn > lastColumn) return;
    emit dataChanged(index(firstRow, firstColumn), index(lastRow, lastColumn));
}

void TMicroTableModel::AllChanged() {
    CellsChanged(0, rows_ - 1);
}

} // namespace dravik
