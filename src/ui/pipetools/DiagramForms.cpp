#include "ui/pipetools/DiagramForms.h"

#include "common/ExportTarget.h"
#include "pipe/PipeDiagrams.h"
#include "ui/app/ViewSettings.h"
#include "ui/memory/ToolSupport.h"
#include "ui/pipetools/DiagramTableModels.h"
#include "ui/widgets/DrawingExport.h"
#include "ui/widgets/Theme.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

namespace dravik {

namespace {

// A cell or box of a colour number in the theme: filled and outlined, hatched when stalled (a diagonal
// cross-hatch over its colour), the text in the colour that reads on the fill.
void PaintFilled(QPainter& painter, const TTheme& theme, const QRect& rect, int colour, bool stalled,
                 const QString& text, const QRect& textRect, int alignment) {
    const auto k = static_cast<std::size_t>(std::clamp(colour, 0, TTheme::DiagramColours - 1));
    painter.fillRect(rect, theme.DiagramFill[k]);
    if (stalled) painter.fillRect(rect, QBrush(theme.Hatch, Qt::DiagCrossPattern));
    painter.setPen(theme.CellOutline);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setPen(theme.DiagramText[k]);
    painter.drawText(textRect, alignment, text);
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
        const TTheme& theme = ThemeOf(option.widget);
        const QRect rect = option.rect;
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty()) {
            painter->fillRect(rect, theme.EmptyCell);
        } else {
            painter->setFont(index.data(Qt::FontRole).value<QFont>());
            PaintFilled(*painter, theme, rect, index.data(ColourNumberRole).toInt(),
                        index.data(StalledRole).toBool(), text, rect.adjusted(3, 0, -2, 0),
                        Qt::AlignLeft | Qt::AlignVCenter);
        }
        painter->restore();
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Both diagrams

TDiagramForm::TDiagramForm(TPipeHistory& history, TUserInterface& userInterface, const char* caption,
                           const QString& name, QWidget* parent)
    : QMainWindow(parent, Qt::Window), history_(history), ui_(userInterface) {
    setObjectName(name + QStringLiteral("Form"));
    setWindowTitle(QString::fromLatin1(caption));
    grid_ = new QTableView(this);
    grid_->setObjectName(name + QStringLiteral("Grid"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setWordWrap(false);
    grid_->setShowGrid(true);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    setCentralWidget(grid_);

    // "Export Diagram..." and "&Hide Form" (F4) in the main menu and the pop-up menu of the grid.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    export_ = tool::AddAction(file, QString::fromLatin1(ExportDiagramCaption));
    file->addSeparator();
    hide_ = tool::AddAction(file, QString::fromLatin1(HideFormCaption), QKeySequence(Qt::Key_F4));
    popup_ = new QMenu(this);
    popup_->addAction(export_);
    popup_->addAction(hide_);
    connect(export_, &QAction::triggered, this, [this] { tool::Guarded(ui_, [this] { Export(); }); });
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(grid_->viewport()->mapToGlobal(at)); });
    connect(hide_, &QAction::triggered, this, [this] {
        hide();
        emit Hidden();
    });
}

TDiagramForm::~TDiagramForm() {
    tool::DisconnectChildren(this);
    history_.RemoveListener(this);
}

void TDiagramForm::Listen() {
    history_.AddListener(this);
}

void TDiagramForm::closeEvent(QCloseEvent* event) {
    event->accept();
    emit Hidden();
}

void TDiagramForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The grid gets its size only now: scrolling while the window was hidden had no room to scroll in.
    ScrollToNewest();
}

void TDiagramForm::Export() {
    ExportCommand(ui_, ExportDiagramTitle, ExportName(),
                  {grid_, ShownArea(*grid_), [this] { return Csv(); }});
}

// ---------------------------------------------------------------------------------------------------
// Activity diagram

TActivityForm::TActivityForm(TActivityDiagram& diagram, TPipeHistory& history, TUserInterface& userInterface,
                             QWidget* parent)
    : TDiagramForm(history, userInterface, ActivityCaption, QStringLiteral("Activity"), parent),
      diagram_(diagram) {
    table_ = new TActivityTableModel(diagram_, this);
    QTableView* grid = Grid();
    grid->setModel(table_);
    grid->setItemDelegate(new TActivityCellDelegate(grid));
    // The time column holds the cycle counter's widest value, ten digits, whole.
    int time = 56;
    for (const QChar digit : QStringLiteral("0123456789"))
        time = std::max(time, tool::CellWidthFor(*grid, QString(10, digit), TActivityTableModel::TimeFont()));
    grid->setColumnWidth(0, time);
    for (int column = 1; column < table_->columnCount(); ++column)
        grid->setColumnWidth(column, 130);
    resize(time + 5 * 130 + 30, 400);
    Listen();
}

void TActivityForm::SetZoom(int percent) {
    table_->SetZoom(percent);
}

void TActivityForm::HistoryCleared(const TPipeHistory&) {
    table_->Cleared();
}

void TActivityForm::HistoryUpdated(const TPipeHistory&) {
    table_->Updated();
    ScrollToNewest();
}

std::string TActivityForm::Csv() const {
    return ActivityCsv(diagram_);
}

void TActivityForm::ScrollToNewest() {
    if (diagram_.ScrollRow() >= 0) Grid()->scrollTo(table_->index(diagram_.ScrollRow(), 0));
}

// ---------------------------------------------------------------------------------------------------
// Usage diagram

// The time line of a usage row: thin button-face lines every cycle and one box per cycle of the
// instruction's path through the stages.
class TTimeLineDelegate : public QStyledItemDelegate {
public:
    TTimeLineDelegate(const TUsageDiagram& diagram, QObject* parent)
        : QStyledItemDelegate(parent), diagram_(diagram) {}

    // The time line is drawn at the zoom in per cent: its cycles, boxes and labels.
    void SetZoom(int percent) { zoom_ = percent; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.column() != 1) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        const TTheme& theme = ThemeOf(option.widget);
        painter->fillRect(option.rect, theme.EmptyCell);
        // Drawn at the normal size in the zoomed painter.
        const qreal scale = zoom_ / 100.0;
        painter->translate(option.rect.topLeft());
        painter->scale(scale, scale);
        const QRect rect(0, 0, static_cast<int>(option.rect.width() / scale),
                         static_cast<int>(option.rect.height() / scale));
        painter->setPen(option.palette.button().color());
        for (int x = rect.left() + TUsageDiagram::CycleWidth - 1; x <= rect.right();
             x += TUsageDiagram::CycleWidth)
            painter->drawLine(x, rect.top(), x, rect.bottom());
        if (index.row() < diagram_.RowCount()) {
            for (const TUsageBox& box : diagram_.TimeLine(index.row(), rect.width())) {
                const QRect boxRect(rect.left() + box.X, rect.top() + 1, TUsageDiagram::BoxWidth,
                                    rect.height() - 2);
                PaintFilled(*painter, theme, boxRect, box.Colour, box.Stalled, QString::fromLatin1(box.Label),
                            boxRect, Qt::AlignCenter);
            }
        }
        painter->restore();
    }

private:
    const TUsageDiagram& diagram_;
    int zoom_ = 100;
};

TUsageForm::TUsageForm(TUsageDiagram& diagram, TPipeHistory& history, TUserInterface& userInterface,
                       QWidget* parent)
    : TDiagramForm(history, userInterface, UsageCaption, QStringLiteral("Usage"), parent), diagram_(diagram) {
    table_ = new TUsageTableModel(diagram_, this);
    QTableView* grid = Grid();
    grid->setModel(table_);
    timeLine_ = new TTimeLineDelegate(diagram_, grid);
    grid->setItemDelegate(timeLine_);
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->setColumnWidth(0, TUsageDiagram::InstructionColumnWidth);
    fittedWidth_ = TUsageDiagram::InstructionColumnWidth;
    FitInstructionColumn();
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FirstVisibleRowChanged(); });
    resize(TUsageDiagram::InstructionColumnWidth + 20 * TUsageDiagram::CycleWidth + 30, 400);
    Listen();
}

void TUsageForm::SetZoom(int percent) {
    timeLine_->SetZoom(percent);
    // The instruction column is fitted again in the zoomed font, from its least width at the zoom.
    fittedWidth_ = TViewSettings::Scaled(TUsageDiagram::InstructionColumnWidth, percent);
    Grid()->setColumnWidth(0, fittedWidth_);
    measuredRows_ = 0;
    FitInstructionColumn();
    Grid()->viewport()->update();
}

void TUsageForm::HistoryCleared(const TPipeHistory&) {
    table_->Cleared();
    table_->OriginChanged();
    measuredRows_ = 0;
}

void TUsageForm::HistoryUpdated(const TPipeHistory&) {
    table_->Updated();
    FitInstructionColumn();
    ScrollToNewest();
}

void TUsageForm::FitInstructionColumn() {
    // The column grows to show every row's instruction whole; a width the user chose stays.
    QTableView* grid = Grid();
    const bool fitted = grid->columnWidth(0) == fittedWidth_;
    for (; measuredRows_ < diagram_.RowCount(); ++measuredRows_)
        fittedWidth_ =
            std::max(fittedWidth_,
                     tool::CellWidthFor(*grid, QString::fromStdString(diagram_.Row(measuredRows_).Text)));
    if (fitted) grid->setColumnWidth(0, fittedWidth_);
}

std::string TUsageForm::Csv() const {
    return UsageCsv(diagram_);
}

void TUsageForm::ScrollToNewest() {
    // The last row is scrolled into view, as near the top as the grid allows.
    if (diagram_.ScrollRow() >= 0)
        Grid()->scrollTo(table_->index(diagram_.ScrollRow(), 0), QAbstractItemView::PositionAtTop);
    FirstVisibleRowChanged();
}

void TUsageForm::FirstVisibleRowChanged() {
    const int top = Grid()->rowAt(0);
    if (top >= 0 && top != diagram_.FirstVisibleRow()) diagram_.SetFirstVisibleRow(top);
    table_->OriginChanged();
}

} // namespace dravik
