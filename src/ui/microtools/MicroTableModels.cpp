/*
 * Serves a grid of the microcode editor by asking the core editor model for each text when the
 * view wants it, so no cell text is kept here and there is nothing to bring up to date after a
 * command beyond telling the view to draw again. Edits run the other way through setData, which
 * lets a text through only for the cell the editor itself holds as current.
 */
#include "ui/microtools/MicroTableModels.h"

#include "micro/MicroCode.h"
#include "micro/MicroEditorModel.h"

#include <QApplication>
#include <QPalette>

namespace dravik {

TMicroTableModel::TMicroTableModel(TMicroEditorModel& editor, TMicroPage page, QObject* parent)
    : TGridTableModel(editor.RowCount(page), editor.ColCount(page), parent), editor_(editor), page_(page) {}

bool TMicroTableModel::Highlighted(int row) const {
    // A row counts as selected whole only when the selection begins at column 0; one that begins
    // at column 1 leaves the number cell in its button colours.
    if (page_ != TMicroPage::Microcode) return false;
    const TGridRange selection = editor_.Selection(page_);
    return selection.Left == 0 && row >= selection.Top && row <= selection.Bottom;
}

QVariant TMicroTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Rows() || index.column() >= Columns()) return {};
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
    // EditCell takes no cell address, so a text committed late, after the editor has moved to
    // another cell or page, would land in the wrong place.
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
    if (section < 0 || section >= Columns()) return {};
    return QString::fromStdString(page_ == TMicroPage::Microcode ? TMicroCode::ColumnHeading(section)
                                                                 : editor_.Code().JumpHeading(section));
}

} // namespace dravik
