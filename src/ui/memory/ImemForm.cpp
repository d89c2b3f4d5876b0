/*
 * Shows the instruction memory in a grid and carries the user's menu choices and keys to the core
 * model. Model commands and handled keys pass through Run, which ends cell editing, executes the
 * command with errors shown in a message box, and refreshes the status fields, title and check
 * marks. Changes come back through the view notifications, which update the table, the label
 * column's width and the selection. Moves in the grid go through selection_, whose flag keeps the
 * two directions from answering each other.
 */
#include "ui/memory/ImemForm.h"

#include "ui/app/AboutForm.h"
#include "ui/app/ScreenFit.h"
#include "ui/memory/ElidedLabel.h"
#include "ui/memory/MemoryTableModels.h"
#include "ui/memory/RangeForm.h"
#include "ui/memory/ToolSupport.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QStatusBar>

#include <algorithm>

namespace dravik {

using tool::Q;

namespace {

constexpr int AddressCharacters = 15;
constexpr int InstructionCharacters = 28;

} // namespace

TImemForm::TImemForm(TImemModel& model, TUserInterface& userInterface, QWidget* parent)
    : QMainWindow(parent, Qt::Window), model_(model), userInterface_(userInterface) {
    setObjectName(QStringLiteral("ImemForm"));
    table_ = new TImemTableModel(model_, this);
    grid_ = tool::NewMemoryGrid(this, QStringLiteral("ImemGrid"), table_);
    // Needs the finished grid, since it keeps a reference to it, and must exist before the
    // selection signals are connected below: their handler dereferences it.
    selection_.emplace(*grid_, model_, userInterface_);
    grid_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::DoubleClicked);
    const QFontMetrics metrics(grid_->font());
    const int character = metrics.horizontalAdvance(QLatin1Char('0'));
    grid_->setColumnWidth(TImemModel::AddressColumn, tool::CellWidthForCharacters(*grid_, AddressCharacters));
    grid_->setColumnWidth(
        TImemModel::LabelColumn,
        tool::CellWidthForCharacters(*grid_, static_cast<int>(TImemModel::LabelCharacters)));
    // The instruction column takes whatever width is left, so its room is reckoned separately when
    // the window is sized.
    grid_->horizontalHeader()->setStretchLastSection(true);
    setCentralWidget(grid_);

    message_ = new TElidedLabel(this);
    status_ = {new QLabel(this), new QLabel(this), message_};
    for (QLabel* field : status_)
        statusBar()->addWidget(field, field == message_ ? 1 : 0);
    status_[0]->setObjectName(QStringLiteral("RangeField"));
    status_[1]->setObjectName(QStringLiteral("ModeField"));
    status_[2]->setObjectName(QStringLiteral("MessageField"));
    status_[0]->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("Range: 0000-0000")) + 12);
    status_[1]->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("Overwrite")) + 12);

    // Comes after the grid is made, because the pop-up menu and the list of shortcut actions are
    // attached to it.
    BuildMenus();
    grid_->SetKeyHook([this](QKeyEvent* event) { return Key(event); });
    connect(grid_, &TNewStringGrid::KeyTyped, this, [this] { model_.KeyTyped(); });
    // One move of the user may raise both signals. Either one makes the model take the current
    // cell and the selection together, so their order does not matter.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { ViewSelectionChanged(); });
    connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ViewSelectionChanged(); });

    // Wide enough for the instructions and for the longest usual message, each shown whole.
    const QFontMetrics statusMetrics(message_->font());
    int message = 0;
    for (const std::string& text : TImemModel::LongMessages())
        message = std::max(message, statusMetrics.horizontalAdvance(Q(text)));
    // The window takes the wider of two needs: the status fields side by side, or the first two
    // columns plus the instruction characters.
    const int status = status_[0]->minimumWidth() + status_[1]->minimumWidth() + message + 60;
    const int grid = grid_->columnWidth(0) + grid_->columnWidth(1) + InstructionCharacters * character + 40;
    ResizeToScreen(*this, {std::max(grid, status), 24 * (metrics.height() + 4)});
    // The model may call back from here on, so the labels, actions and table that the
    // notifications use have to exist by now.
    model_.SetView(this);
    ShowSelection();
    Refresh();
}

TImemForm::~TImemForm() {
    // The base class deletes the child widgets after this class's members are gone. A signal sent
    // by a child at that time must not reach handlers that use selection_ or the actions.
    tool::DisconnectChildren(this);
    // The model is not owned and may live on, so it must not keep a pointer to this window.
    model_.SetView(nullptr);
}

void TImemForm::BuildMenus() {
    file_ = tool::AddFileMenu(menuBar());

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    cut_ = tool::AddAction(edit, QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
    copy_ = tool::AddAction(edit, QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    paste_ = tool::AddAction(edit, QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    delete_ = tool::AddAction(edit, QStringLiteral("&Delete"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    edit->addSeparator();
    selectAll_ = tool::AddAction(edit, QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    range_ = tool::AddAction(view, QStringLiteral("&Set Code Range..."), QKeySequence(Qt::CTRL | Qt::Key_R));
    QMenu* base = view->addMenu(QStringLiteral("&Base"));
    base_ = tool::AddChoiceItems(base, tool::BaseCaptions);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    about_ = tool::AddAction(help, QStringLiteral("&About..."));

    connect(file_.New, &QAction::triggered, this, [this] { Run([this] { model_.NewFile(); }); });
    connect(file_.Open, &QAction::triggered, this, [this] { Run([this] { model_.OpenFile(); }); });
    connect(file_.Save, &QAction::triggered, this, [this] { Run([this] { model_.SaveFile(); }); });
    connect(file_.SaveAs, &QAction::triggered, this, [this] { Run([this] { model_.SaveFileAs(); }); });
    connect(file_.Hide, &QAction::triggered, this, &TImemForm::HideForm);
    connect(cut_, &QAction::triggered, this, [this] { Run([this] { model_.Cut(); }); });
    connect(copy_, &QAction::triggered, this, [this] { Run([this] { model_.Copy(); }); });
    connect(paste_, &QAction::triggered, this, [this] { Run([this] { model_.Paste(); }); });
    connect(delete_, &QAction::triggered, this, [this] { Run([this] { model_.Delete(); }); });
    connect(selectAll_, &QAction::triggered, this, [this] { Run([this] { model_.SelectAll(); }); });
    connect(range_, &QAction::triggered, this, &TImemForm::SetCodeRange);
    // The index is captured by value, so each item hands its own position to SetBase. Refresh
    // compares the same positions with Base() to place the check mark.
    for (int i = 0; i < 3; ++i)
        connect(base_[static_cast<std::size_t>(i)], &QAction::triggered, this,
                [this, i] { Run([this, i] { model_.SetBase(i); }); });
    connect(about_, &QAction::triggered, this, [this] { TAboutForm::Execute(this); });

    // The pop-up menu of the grid repeats the Edit and View commands.
    popup_ = new QMenu(this);
    // These are the same action objects as in the main menu, so enabling, check marks and handlers
    // are shared and need no second set of connections.
    popup_->addActions({cut_, copy_, paste_, delete_});
    popup_->addSeparator();
    popup_->addAction(selectAll_);
    popup_->addSeparator();
    popup_->addAction(range_);
    QMenu* popupBase = popup_->addMenu(QStringLiteral("&Base"));
    for (QAction* item : base_)
        popupBase->addAction(item);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(grid_->viewport()->mapToGlobal(at)); });

    // With this list the grid can let these shortcuts past an open cell editor. The base choices
    // and About are absent because they have no shortcut.
    grid_->SetWindowActions({file_.New, file_.Open, file_.Save, file_.SaveAs, file_.Hide, cut_, copy_, paste_,
                             delete_, selectAll_, range_});
}

// ---------------------------------------------------------------------------------------------------
// Commands and keys

void TImemForm::Run(const std::function<void()>& command) {
    // An open editor is finished first, so that the command does not start in the middle of a cell
    // edit. Refresh runs even after a failed command, because Guarded handles the exception and
    // returns.
    grid_->FinishEdit();
    tool::Guarded(userInterface_, command);
    Refresh();
}

// True means the key is used up; false leaves it to the grid or the open editor. Shift+Down, for
// example, is not a plain key, so the grid's own handling can extend the selection.
bool TImemForm::Key(QKeyEvent* event) {
    if (!tool::PlainKey(event)) return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Run([this] { model_.KeyEnter(); });
        return true;
    case Qt::Key_Up:
        Run([this] { model_.KeyUp(); });
        return true;
    case Qt::Key_Down:
        Run([this] { model_.KeyDown(); });
        return true;
    case Qt::Key_Insert:
        Run([this] { model_.KeyInsert(); });
        return true;
    case Qt::Key_Delete: {
        // One cell selected: the key edits the cell's text.
        const TGridRect& s = model_.Selection();
        // Two rows by one column make 2 cells, so the model deletes; a single cell gives 1 and the
        // key is passed on.
        if (s.Rows() * s.Columns() <= 1) return false;
        Run([this] { model_.KeyDelete(); });
        return true;
    }
    default:
        return false;
    }
}

void TImemForm::SetCodeRange() {
    grid_->FinishEdit();
    TRangeForm dialog(model_.RangeDialog(), userInterface_, this);
    // The dialog works on its own copy of the range, so after Cancel the model has received
    // nothing.
    if (dialog.exec() != QDialog::Accepted) return;
    const std::int32_t begin = dialog.Begin(), end = dialog.End();
    Run([this, begin, end] { model_.SetCodeRange(begin, end); });
}

void TImemForm::HideForm() {
    grid_->FinishEdit();
    // Hiding a widget sends no close event, so Hidden has to be reported here as well as in
    // closeEvent.
    hide();
    emit Hidden();
}

void TImemForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!labelsToFit_) return;
    // Qt already counts the window as visible during its show event, so the call below measures
    // the labels instead of setting the flag again.
    labelsToFit_ = false;
    FitLabelColumn(0, table_->rowCount() - 1);
}

void TImemForm::closeEvent(QCloseEvent* event) {
    grid_->FinishEdit();
    event->accept();
    emit Hidden();
}

// ---------------------------------------------------------------------------------------------------
// Selection: the model keeps the current cell and the selected rectangle; the view follows it.

void TImemForm::ViewSelectionChanged() {
    // False means the grid was being set from the model; refreshing then would only repeat work in
    // the middle of that update.
    if (selection_->ViewChanged()) Refresh();
}

void TImemForm::ShowSelection() {
    selection_->Show();
}

// ---------------------------------------------------------------------------------------------------
// Notifications of the model

void TImemForm::RowsChanged(int first, int last) {
    table_->RowsChanged(first, last);
    FitLabelColumn(first, last);
}

void TImemForm::CellTextChanged(int row, int column) {
    table_->CellChanged(row, column);
}

void TImemForm::AllChanged() {
    // Compared before the table is refitted, since afterwards both counts agree. A change in the
    // number of rows resets the table, which clears the grid's selection, so it is put back from
    // the model.
    const bool rows = table_->rowCount() != model_.RowCount();
    table_->AllChanged();
    if (rows) ShowSelection();
    FitLabelColumn(0, table_->rowCount() - 1);
}

void TImemForm::FitLabelColumn(int first, int last) {
    // The label column grows to show every label whole, and the window with it, so that the
    // instructions keep their room.
    if (!isVisible()) {
        labelsToFit_ = true;
        return;
    }
    const int column = TImemModel::LabelColumn;
    // Starting from the present width means that the column grows but never shrinks.
    int widest = grid_->columnWidth(column);
    for (int row = std::max(first, 0); row <= last && row < table_->rowCount(); ++row) {
        const QString label = table_->data(table_->index(row, column)).toString();
        if (!label.isEmpty()) widest = std::max(widest, tool::CellWidthFor(*grid_, label));
    }
    // With a column 120 wide and a widest label needing 150, grow is 30: the column becomes 150
    // and the window is asked to be 30 wider. When no label needs more, nothing is resized.
    const int grow = widest - grid_->columnWidth(column);
    if (grow <= 0) return;
    grid_->setColumnWidth(column, widest);
    ResizeToScreen(*this, {width() + grow, height()});
}

void TImemForm::StatusChanged() {
    status_[0]->setText(Q(model_.RangeText()));
    status_[1]->setText(Q(model_.ModeText()));
    // Goes through message_ rather than status_[2], although both point to the same field: SetText
    // of the derived class handles the eliding, and QLabel's setText is not virtual.
    message_->SetText(Q(model_.Message()));
}

void TImemForm::TitleChanged() {
    setWindowTitle(Q(model_.Title()));
}

void TImemForm::ModifiedChanged() {
    file_.Save->setEnabled(model_.Modified());
}

void TImemForm::SelectionChanged() {
    ShowSelection();
}

void TImemForm::EditCell(int row, int column) {
    // The grid is first brought to the model's current cell, because the table refuses edited text
    // for any other cell.
    ShowSelection();
    grid_->EditAtStart(table_->index(row, column));
}

void TImemForm::Refresh() {
    StatusChanged();
    TitleChanged();
    ModifiedChanged();
    const int base = model_.Base();
    // Setting a check mark from code does not raise triggered, so this cannot call SetBase again.
    for (int i = 0; i < 3; ++i)
        base_[static_cast<std::size_t>(i)]->setChecked(i == base);
}

} // namespace dravik
