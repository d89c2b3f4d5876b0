/*
 * Answers a grid's role queries by reading the two diagrams afresh on each call; no row is stored
 * here. The base class keeps its own row count, so Cleared or Updated has to be called after a
 * diagram has changed, to hand the diagram's current count to the base. Until then the two counts
 * can differ, which is why data() checks a row against both. Zoom and origin changes leave the row
 * count alone and only announce what has to be read again.
 */
#include "ui/pipetools/DiagramTableModels.h"

#include "pipe/PipeDiagrams.h"
#include "ui/widgets/Theme.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace dravik {

namespace {

// A model has no view: its colours are those of the program's theme.
QColor ColourOf(int colour) {
    const TTheme& theme = ThemeOf(nullptr);
    // A negative number cast to size_t would become a huge array index, so it gives the empty-cell
    // colour, as does any number from DiagramColourCount up.
    if (colour < 0 || colour >= DiagramColourCount) return theme.EmptyCell;
    return theme.DiagramFill[static_cast<std::size_t>(colour)];
}

QColor TextColourOf(int colour) {
    const TTheme& theme = ThemeOf(nullptr);
    if (colour < 0 || colour >= DiagramColourCount) return theme.CellOutline;
    return theme.DiagramText[static_cast<std::size_t>(colour)];
}

QFont PointFont(int points, bool bold, int zoom) {
    QFont font = QApplication::font();
    // Dividing by 100.0 keeps the fraction: 10 points at 125 per cent give 12.5, where an integer
    // division would give 12.
    font.setPointSizeF(points * zoom / 100.0);
    font.setBold(bold);
    return font;
}

QPixmap RightArrow() {
    QPixmap arrow(12, 10);
    // A new pixmap's contents are undefined, so it is cleared before anything is drawn on it.
    arrow.fill(Qt::transparent);
    QPainter painter(&arrow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ThemeOf(nullptr).Arrow, 1.5));
    painter.drawLine(1, 5, 10, 5);
    painter.drawLine(6, 1, 10, 5);
    painter.drawLine(6, 9, 10, 5);
    return arrow;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Activity diagram

TActivityTableModel::TActivityTableModel(const TActivityDiagram& diagram, QObject* parent)
    : TGridTableModel(diagram.RowCount(), static_cast<int>(ActivityColumnTitles.size()), parent),
      diagram_(diagram) {}

QVariant TActivityTableModel::data(const QModelIndex& index, int role) const {
    // A diagram cleared before this model is told has fewer rows than Rows(); the second
    // comparison keeps Row() from being asked for one that is gone.
    if (!index.isValid() || index.row() >= Rows() || index.row() >= diagram_.RowCount()) return {};
    const TActivityRow& row = diagram_.Row(index.row());
    if (index.column() == 0) {
        switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(row.TimeText());
        case Qt::TextAlignmentRole:
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::FontRole:
            return TimeFont(zoom_);
        default:
            return {};
        }
    }
    // Column 0 has returned above, so columns 1 to 5 map to Cells[0] to Cells[4].
    const TActivityCell& cell = row.Cells[static_cast<std::size_t>(index.column() - 1)];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(cell.Text);
    case Qt::BackgroundRole:
        return ColourOf(cell.Colour);
    case Qt::ForegroundRole:
        return TextColourOf(cell.Colour);
    case ColourNumberRole:
        return cell.Colour;
    case Qt::FontRole:
        return PointFont(8, false, zoom_);
    case StalledRole:
        return cell.Stalled;
    default:
        return {};
    }
}

QFont TActivityTableModel::TimeFont(int zoom) {
    return PointFont(10, false, zoom);
}

void TActivityTableModel::SetZoom(int percent) {
    if (percent == zoom_) return;
    zoom_ = percent;
    // Without rows there is no last cell to name, so only the titles are announced; they exist in
    // an empty table too.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::FontRole});
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

Qt::ItemFlags TActivityTableModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant TActivityTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromLatin1(ActivityColumnTitles[static_cast<std::size_t>(section)]);
    case Qt::FontRole:
        return PointFont(10, true, zoom_);
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignCenter);
    default:
        return {};
    }
}

void TActivityTableModel::Cleared() {
    // The count is taken from the diagram instead of assuming zero, so rows recorded since the
    // clearing are included.
    Reset(diagram_.RowCount(), Columns());
}

void TActivityTableModel::Updated() {
    FollowRows(diagram_.RowCount());
}

// ---------------------------------------------------------------------------------------------------
// Usage diagram

TUsageTableModel::TUsageTableModel(const TUsageDiagram& diagram, QObject* parent)
    : TGridTableModel(diagram.RowCount(), 2, parent), diagram_(diagram) {}

QVariant TUsageTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Rows() || index.row() >= diagram_.RowCount()) return {};
    if (index.column() == 0 && role == Qt::DisplayRole)
        return QString::fromStdString(diagram_.Row(index.row()).Text);
    return {};
}

Qt::ItemFlags TUsageTableModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant TUsageTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section > 1) return {};
    // The second title is asked of the diagram on each call, so a view has to be told through
    // headerDataChanged when it differs.
    if (role == Qt::DisplayRole)
        return section == 0 ? QString::fromLatin1(UsageInstructionTitle)
                            : QString::fromStdString(diagram_.TimeLineTitle());
    if (role == Qt::DecorationRole && section == 1) return RightArrow();
    return {};
}

void TUsageTableModel::Cleared() {
    Reset(diagram_.RowCount(), Columns());
}

void TUsageTableModel::Updated() {
    FollowRows(diagram_.RowCount());
}

void TUsageTableModel::OriginChanged() {
    emit headerDataChanged(Qt::Horizontal, 1, 1);
    // Column 0 is left out because the instruction text does not depend on the origin.
    CellsChanged(0, Rows() - 1, 1, 1);
}

} // namespace dravik
