#include "ui/pipetools/DiagramForms.h"

#include "pipe/PipeDiagrams.h"
#include "ui/memory/ToolSupport.h"
#include "ui/pipetools/DiagramTableModels.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

namespace dravik {

namespace {

QColor ColourOf(int colour) {
    const TRgb rgb = DiagramColours[static_cast<std::size_t>(colour)];
    return QColor(rgb.Red, rgb.Green, rgb.Blue);
}

// A stalled cell or box: a grey diagonal cross-hatch over its colour.
void Hatch(QPainter& painter, const QRect& rect) {
    painter.fillRect(rect, QBrush(Qt::gray, Qt::DiagCrossPattern));
}

// A stage cell of the activity diagram: filled with its colour and outlined in black, hatched when
// stalled, its text left-aligned; an empty cell is white.
class TActivityCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.column() == 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        const QRect rect = option.rect;
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty()) {
            painter->fillRect(rect, Qt::white);
        } else {
            painter->fillRect(rect, index.data(Qt::BackgroundRole).value<QColor>());
            if (index.data(StalledRole).toBool()) Hatch(*painter, rect);
            painter->setPen(Qt::black);
            painter->drawRect(rect.adjusted(0, 0, -1, -1));
            painter->setFont(index.data(Qt::FontRole).value<QFont>());
            painter->drawText(rect.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        painter->restore();
    }
};

// The time line of a usage row: thin button-face lines every cycle and one box per cycle of the
// instruction's path through the stages.
class TTimeLineDelegate : public QStyledItemDelegate {
public:
    TTimeLineDelegate(const TUsageDiagram& diagram, QObject* parent)
        : QStyledItemDelegate(parent), diagram_(diagram) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.column() != 1) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        const QRect rect = option.rect;
        painter->fillRect(rect, Qt::white);
        painter->setPen(QApplication::palette().button().color());
        for (int x = rect.left() + TUsageDiagram::CycleWidth - 1; x <= rect.right();
             x += TUsageDiagram::CycleWidth)
            painter->drawLine(x, rect.top(), x, rect.bottom());
        if (index.row() < diagram_.RowCount()) {
            for (const TUsageBox& box : diagram_.TimeLine(index.row(), rect.width())) {
                const QRect boxRect(rect.left() + box.X, rect.top() + 1, TUsageDiagram::BoxWidth,
                                    rect.height() - 2);
                painter->fillRect(boxRect, ColourOf(box.Colour));
                if (box.Stalled) Hatch(*painter, boxRect);
                painter->setPen(Qt::black);
                painter->drawRect(boxRect.adjusted(0, 0, -1, -1));
                painter->drawText(boxRect, Qt::AlignCenter, QString::fromLatin1(box.Label));
            }
        }
        painter->restore();
    }

private:
    const TUsageDiagram& diagram_;
};

QTableView* MakeDiagramGrid(QWidget* parent) {
    auto* grid = new QTableView(parent);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setWordWrap(false);
    grid->setShowGrid(true);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(20);
    return grid;
}

// "&Hide Form" (F4) in the main menu and the pop-up menu of the grid.
QAction* AddHideForm(QMainWindow* window, QTableView* grid, QMenu*& popup) {
    QMenu* file = window->menuBar()->addMenu(QStringLiteral("&File"));
    QAction* hide = tool::AddAction(file, QString::fromLatin1(HideFormCaption), QKeySequence(Qt::Key_F4));
    popup = new QMenu(window);
    popup->addAction(hide);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, window,
                     [grid, popup](const QPoint& at) { popup->popup(grid->viewport()->mapToGlobal(at)); });
    return hide;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Activity diagram

TActivityForm::TActivityForm(TActivityDiagram& diagram, TPipeHistory& history, QWidget* parent)
    : QMainWindow(parent, Qt::Window), diagram_(diagram), history_(history) {
    setObjectName(QStringLiteral("ActivityForm"));
    setWindowTitle(QString::fromLatin1(ActivityCaption));
    table_ = new TActivityTableModel(diagram_, this);
    grid_ = MakeDiagramGrid(this);
    grid_->setObjectName(QStringLiteral("ActivityGrid"));
    grid_->setModel(table_);
    grid_->setItemDelegate(new TActivityCellDelegate(grid_));
    grid_->setColumnWidth(0, 56);
    for (int column = 1; column < table_->columnCount(); ++column)
        grid_->setColumnWidth(column, 130);
    setCentralWidget(grid_);
    hide_ = AddHideForm(this, grid_, popup_);
    connect(hide_, &QAction::triggered, this, [this] {
        hide();
        emit Hidden();
    });
    resize(56 + 5 * 130 + 30, 400);
    history_.AddListener(this);
    grid_->scrollToBottom();
}

TActivityForm::~TActivityForm() {
    tool::DisconnectChildren(this);
    history_.RemoveListener(this);
}

void TActivityForm::HistoryCleared(const TPipeHistory&) {
    table_->Cleared();
}

void TActivityForm::HistoryUpdated(const TPipeHistory&) {
    table_->Updated();
    if (diagram_.ScrollRow() >= 0) grid_->scrollTo(table_->index(diagram_.ScrollRow(), 0));
}

void TActivityForm::closeEvent(QCloseEvent* event) {
    event->accept();
    emit Hidden();
}

// ---------------------------------------------------------------------------------------------------
// Usage diagram

TUsageForm::TUsageForm(TUsageDiagram& diagram, TPipeHistory& history, QWidget* parent)
    : QMainWindow(parent, Qt::Window), diagram_(diagram), history_(history) {
    setObjectName(QStringLiteral("UsageForm"));
    setWindowTitle(QString::fromLatin1(UsageCaption));
    table_ = new TUsageTableModel(diagram_, this);
    grid_ = MakeDiagramGrid(this);
    grid_->setObjectName(QStringLiteral("UsageGrid"));
    grid_->setModel(table_);
    grid_->setItemDelegate(new TTimeLineDelegate(diagram_, grid_));
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->setColumnWidth(0, TUsageDiagram::InstructionColumnWidth);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCentralWidget(grid_);
    hide_ = AddHideForm(this, grid_, popup_);
    connect(hide_, &QAction::triggered, this, [this] {
        hide();
        emit Hidden();
    });
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { FirstVisibleRowChanged(); });
    resize(TUsageDiagram::InstructionColumnWidth + 20 * TUsageDiagram::CycleWidth + 30, 400);
    history_.AddListener(this);
}

TUsageForm::~TUsageForm() {
    tool::DisconnectChildren(this);
    history_.RemoveListener(this);
}

void TUsageForm::HistoryCleared(const TPipeHistory&) {
    table_->Cleared();
    table_->OriginChanged();
}

void TUsageForm::HistoryUpdated(const TPipeHistory&) {
    table_->Updated();
    // The last row is scrolled into view, as near the top as the grid allows.
    if (diagram_.ScrollRow() >= 0)
        grid_->scrollTo(table_->index(diagram_.ScrollRow(), 0), QAbstractItemView::PositionAtTop);
    FirstVisibleRowChanged();
}

void TUsageForm::FirstVisibleRowChanged() {
    const int top = grid_->rowAt(0);
    if (top >= 0 && top != diagram_.FirstVisibleRow()) diagram_.SetFirstVisibleRow(top);
    table_->OriginChanged();
}

void TUsageForm::closeEvent(QCloseEvent* event) {
    event->accept();
    emit Hidden();
}

} // namespace dravik
