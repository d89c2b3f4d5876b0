/*
 * Shows the results held by a TCheckWindowModel in a window with a summary line, a table and a
 * Copy button. TCheckTableModel keeps no copy of the data: it asks the window model for each cell
 * as the view needs it. Nothing here watches that model, so Refresh has to be called after its
 * contents change.
 */
#include "ui/check/CheckForm.h"

#include "check/CheckWindowModel.h"

#include <QAction>
#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace dravik {

int TCheckTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children; only the invisible
    // root has rows.
    return parent.isValid() ? 0 : model_.RowCount();
}

int TCheckTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : TCheckWindowModel::ColumnCount;
}

QVariant TCheckTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const QString text = QString::fromStdString(model_.CellText(index.row(), index.column()));
    // The tool tip repeats the cell's text, so a text cut off by its column can still be read.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return text;
    if (role == Qt::TextAlignmentRole && index.column() == 2)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

QVariant TCheckTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return QString::fromLatin1(TCheckWindowModel::ColumnTitle(section));
}

void TCheckTableModel::Reset() {
    // Nothing happens between the two calls because the data has already changed in model_. The
    // pair makes the view drop what it knows, its selection included, and ask again.
    beginResetModel();
    endResetModel();
}

TCheckForm::TCheckForm(TCheckWindowModel& model, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model) {
    setObjectName(QStringLiteral("CheckForm"));
    auto* column = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    column->addWidget(summary_);
    tableModel_ = new TCheckTableModel(model_, this);
    table_ = new QTableView(this);
    table_->setModel(tableModel_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long lists of failures wrap within their column; the rows grow to hold them.
    table_->setWordWrap(true);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(table_, 1);
    // A new width wraps the texts differently, so the row heights are worked out again. This also
    // covers resizing the form, which changes the stretched last column.
    connect(table_->horizontalHeader(), &QHeaderView::sectionResized, table_,
            [this] { table_->resizeRowsToContents(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    copy_ = new QPushButton(QStringLiteral("&Copy"), this);
    copy_->setToolTip(QStringLiteral("Copy the results as text (Ctrl+C)"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(copy_);
    buttons->addWidget(close);
    column->addLayout(buttons);
    connect(copy_, &QPushButton::clicked, this, [this] { model_.Copy(); });
    // Close only hides the form; the object and its table live on and can be shown again.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    auto* copyKey = new QAction(this);
    copyKey->setShortcut(QKeySequence::Copy);
    // Ctrl+C works while the focus is in the form or one of its children. The action has no menu,
    // so addAction below is what makes its shortcut active.
    copyKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copyKey, &QAction::triggered, this, [this] { model_.Copy(); });
    addAction(copyKey);
    resize(720, 320);
    // Last, as it uses the label, the table and its model made above.
    Refresh();
}

void TCheckForm::Refresh() {
    setWindowTitle(QString::fromStdString(model_.Title()));
    summary_->setText(QString::fromStdString(model_.Summary()));
    tableModel_->Reset();
    // Leaves out the last column, which stretches over the remaining width: with four columns, 0
    // to 2 are fitted.
    for (int c = 0; c + 1 < TCheckWindowModel::ColumnCount; ++c)
        table_->resizeColumnToContents(c);
    // Needed even with the sectionResized connection, which stays silent when new texts leave the
    // column widths unchanged.
    table_->resizeRowsToContents();
}

} // namespace dravik
