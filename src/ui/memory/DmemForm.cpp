/*
 * Shows the data memory in a grid and keeps three things in step: the core model, the table model
 * and the window width. Menu and key commands pass through Run, which ends a cell edit, calls the
 * model and refreshes the menus. The model answers through the view callbacks, which update the
 * table, title, selection and column widths. A resize goes the other way: the width picks a number
 * of element columns, the model takes it, and the window then snaps to a width that fits them. The
 * fitting_ flag stops that last resize from starting another round.
 */
#include "ui/memory/DmemForm.h"

#include "ui/app/AboutForm.h"
#include "ui/app/ScreenFit.h"
#include "ui/memory/MemoryTableModels.h"
#include "ui/memory/ToolSupport.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace dravik {

using tool::Q;

namespace {

constexpr std::array<const char*, 3> SizeCaptions{"&Byte", "&Half", "&Word"};

} // namespace

TDmemForm::TDmemForm(TDmemModel& model, TUserInterface& userInterface, QWidget* parent)
    : QMainWindow(parent, Qt::Window), model_(model), userInterface_(userInterface) {
    setObjectName(QStringLiteral("DmemForm"));
    setMinimumSize(MinimumWidth, MinimumHeight);
    table_ = new TDmemTableModel(model_, this);
    grid_ = tool::NewMemoryGrid(this, QStringLiteral("DmemGrid"), table_);
    // Needs the grid and the model in place, and must exist before the selection signals below are
    // connected, since their handler dereferences it.
    selection_.emplace(*grid_, model_, userInterface_);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setCentralWidget(grid_);

    BuildMenus();
    grid_->SetKeyHook([this](QKeyEvent* event) { return Key(event); });
    connect(grid_, &TNewStringGrid::KeyTyped, this, [this] { model_.KeyTyped(); });
    // Both signals are needed: the current cell can move without a change of the selected cells,
    // and the selection can change while the current cell stays.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { ViewSelectionChanged(); });
    connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ViewSelectionChanged(); });
    // A reset clears the view's selection and may bring other columns, so both the widths and the
    // selection are put back from the model.
    connect(table_, &QAbstractItemModel::modelReset, this, [this] {
        SetColumnWidths();
        ShowSelection();
    });

    const QFontMetrics metrics(grid_->font());
    // The model may call back from here on, so the table, the grid, the selection and the menu
    // actions have to exist already.
    model_.SetView(this);
    SetColumnWidths();
    // Starts wide enough for the model's current columns and 20 text rows high. With a font height
    // of 16 that is 20 * (16 + 4) = 400 pixels, above the minimum of 200.
    ResizeToScreen(*this, {std::max(MinimumWidth, Chrome() + AddressColumnWidth() +
                                                      model_.ElementColumns() * ElementColumnWidth()),
                           std::max(MinimumHeight, 20 * (metrics.height() + 4))});
    ShowSelection();
    Refresh();
}

// The model outlives the window, so it must drop its pointer to this view; the signals are cut
// first, while the members they use still exist.
TDmemForm::~TDmemForm() {
    tool::DisconnectChildren(this);
    model_.SetView(nullptr);
}

void TDmemForm::BuildMenus() {
    file_ = tool::AddFileMenu(menuBar());

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    selectAll_ = tool::AddAction(edit, QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    clear_ = tool::AddAction(edit, QStringLiteral("&Clear"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    random_ = tool::AddAction(edit, QStringLiteral("&Random"), QKeySequence(Qt::CTRL | Qt::Key_R));
    fill_ = tool::AddAction(edit, QStringLiteral("&Fill..."), QKeySequence(Qt::CTRL | Qt::Key_F));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    size_ = tool::AddChoiceItems(view->addMenu(QStringLiteral("&Size")), SizeCaptions);
    base_ = tool::AddChoiceItems(view->addMenu(QStringLiteral("&Base")), tool::BaseCaptions);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    about_ = tool::AddAction(help, QStringLiteral("&About..."));

    // The pop-up menu repeats the region commands and both submenus, captions without access keys.
    popup_ = new QMenu(this);
    QAction* popupSelectAll = popup_->addAction(tool::WithoutAccessKey("Select &All"));
    QAction* popupClear = popup_->addAction(tool::WithoutAccessKey("&Clear"));
    QAction* popupRandom = popup_->addAction(tool::WithoutAccessKey("&Random"));
    QAction* popupFill = popup_->addAction(tool::WithoutAccessKey("&Fill..."));
    popup_->addSeparator();
    // These are separate actions from those in the View menu, so each command is connected twice
    // and Refresh has to set the check marks of both sets.
    popupSize_ = tool::AddChoiceItems(popup_->addMenu(QStringLiteral("Size")), SizeCaptions, false);
    popupBase_ = tool::AddChoiceItems(popup_->addMenu(QStringLiteral("Base")), tool::BaseCaptions, false);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(grid_->viewport()->mapToGlobal(at)); });

    connect(file_.New, &QAction::triggered, this, [this] { Run([this] { model_.NewFile(); }); });
    connect(file_.Open, &QAction::triggered, this, [this] { Run([this] { model_.OpenFile(); }); });
    connect(file_.Save, &QAction::triggered, this, [this] { Run([this] { model_.SaveFile(); }); });
    connect(file_.SaveAs, &QAction::triggered, this, [this] { Run([this] { model_.SaveFileAs(); }); });
    connect(file_.Hide, &QAction::triggered, this, &TDmemForm::HideForm);
    for (QAction* action : {selectAll_, popupSelectAll})
        connect(action, &QAction::triggered, this, [this] { Run([this] { model_.SelectAll(); }); });
    for (QAction* action : {clear_, popupClear})
        connect(action, &QAction::triggered, this, [this] { Run([this] { model_.Clear(); }); });
    for (QAction* action : {random_, popupRandom})
        connect(action, &QAction::triggered, this, [this] { Run([this] { model_.Random(); }); });
    for (QAction* action : {fill_, popupFill})
        connect(action, &QAction::triggered, this, [this] { Run([this] { model_.Fill(); }); });
    // The position of an item in its menu is also the number passed to SetSize and SetBase, and
    // the one Refresh compares with.
    for (int i = 0; i < 3; ++i) {
        const auto at = static_cast<std::size_t>(i);
        for (QAction* action : {size_[at], popupSize_[at]})
            connect(action, &QAction::triggered, this, [this, i] { Run([this, i] { model_.SetSize(i); }); });
        for (QAction* action : {base_[at], popupBase_[at]})
            connect(action, &QAction::triggered, this, [this, i] { Run([this, i] { model_.SetBase(i); }); });
    }
    connect(about_, &QAction::triggered, this, [this] { TAboutForm::Execute(this); });

    grid_->SetWindowActions(
        {file_.New, file_.Open, file_.Save, file_.SaveAs, file_.Hide, selectAll_, clear_, random_, fill_});
}

// ---------------------------------------------------------------------------------------------------
// Commands and keys

void TDmemForm::Run(const std::function<void()>& command) {
    grid_->FinishEdit();
    tool::Guarded(userInterface_, command);
    Refresh();
}

// Returns true when the key has been dealt with. Delete counts as a command only for a region: 2
// rows by 3 columns give 6 cells and call KeyDelete, while a single cell returns false and leaves
// the key to the grid.
bool TDmemForm::Key(QKeyEvent* event) {
    if (!tool::PlainKey(event)) return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Run([this] { model_.KeyEnter(); });
        return true;
    case Qt::Key_Delete: {
        const TGridRect& s = model_.Selection();
        if (s.Rows() * s.Columns() <= 1) return false;
        Run([this] { model_.KeyDelete(); });
        return true;
    }
    default:
        return false;
    }
}

void TDmemForm::HideForm() {
    grid_->FinishEdit();
    hide();
    emit Hidden();
}

void TDmemForm::closeEvent(QCloseEvent* event) {
    grid_->FinishEdit();
    event->accept();
    emit Hidden();
}

void TDmemForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FitColumns();
}

// Resize events before the window is visible are ignored by FitColumns, so the first fitting
// happens here.
void TDmemForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FitColumns();
}

// ---------------------------------------------------------------------------------------------------
// Layout

int TDmemForm::AddressColumnWidth() const {
    return tool::CellWidthForCharacters(*grid_, model_.AddressTextLength());
}

int TDmemForm::ElementColumnWidth() const {
    return tool::CellWidthForCharacters(*grid_, model_.ElementTextLength());
}

int TDmemForm::Chrome() const {
    // The grid fills the window's width: its frame and its vertical scroll bar, always shown. Taken from
    // the widgets rather than from the viewport, whose width follows the window's only once the
    // window's layout has run.
    return 2 * grid_->frameWidth() + grid_->verticalScrollBar()->sizeHint().width();
}

// The screen limit applies to the window with its frame, but the result is a width without it: a
// 1920 pixel screen and a frame adding 16 pixels give 1904. With no screen there is no limit.
int TDmemForm::WidestWindow() const {
    const QScreen* display = screen();
    if (display == nullptr) return QWIDGETSIZE_MAX;
    const int frame = frameGeometry().width() - width();
    return display->availableGeometry().width() - std::max(frame, 0);
}

// Chrome is taken off both the present width and the limit, so the model compares pure column
// space in both cases.
int TDmemForm::FittingColumns() const {
    return TDmemModel::ColumnsNearest(width() - Chrome(), AddressColumnWidth(), ElementColumnWidth(),
                                      WidestWindow() - Chrome());
}

// Picks the columns for the present width, then corrects the width to them. An open edit is ended
// before the columns change, because its cell may then stand for another address. SnapWidth runs
// even when the count stays the same, as the user may have dragged to a width between two counts.
void TDmemForm::FitColumns() {
    if (grid_ == nullptr || fitting_ || !isVisible()) return;
    const int columns = FittingColumns();
    if (columns != model_.ElementColumns()) {
        grid_->FinishEdit();
        tool::Guarded(userInterface_, [&] { model_.SetElementColumns(columns); });
    }
    SnapWidth();
}

// A maximised or full screen window keeps its width. Otherwise, with 20 pixels of chrome, an 80
// pixel address column and 8 columns of 50, the window becomes 500 wide; with 2 columns the sum is
// 200 and the minimum of 300 holds.
void TDmemForm::SnapWidth() {
    if (fitting_ || !isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0)
        return;
    const int wanted = std::max(minimumWidth(), Chrome() + AddressColumnWidth() +
                                                    model_.ElementColumns() * ElementColumnWidth());
    if (wanted == width()) return;
    // resize on a visible window delivers resizeEvent at once, and FitColumns must return early
    // there.
    fitting_ = true;
    resize(wanted, height());
    fitting_ = false;
}

void TDmemForm::SetColumnWidths() {
    // Column 0 holds the addresses; the element columns start at 1.
    grid_->setColumnWidth(0, AddressColumnWidth());
    for (int column = 1; column < table_->columnCount(); ++column)
        grid_->setColumnWidth(column, ElementColumnWidth());
}

// ---------------------------------------------------------------------------------------------------
// Selection

void TDmemForm::ViewSelectionChanged() {
    selection_->ViewChanged();
}

void TDmemForm::ShowSelection() {
    selection_->Show();
}

// ---------------------------------------------------------------------------------------------------
// Notifications of the model

void TDmemForm::RowsChanged(int first, int last) {
    table_->RowsChanged(first, last);
}

void TDmemForm::LayoutChanged() {
    // A new size or base gives other column widths: the number of columns follows at once (a new
    // layout this sets notifies again; the model keeps the count within the memory).
    if (isVisible() && !fitting_) {
        const int before = model_.ElementColumns();
        const int columns = FittingColumns();
        if (columns != before) {
            model_.SetElementColumns(columns);
            // A changed count means the nested notification has already updated the table and the
            // width. If the model held the count, say at 4 when 8 were asked for, it equals before
            // and the work goes on below.
            if (model_.ElementColumns() != before) return;
        }
    }
    // Compared before the table is told, because afterwards its counts would already agree with
    // the model's.
    const bool reset =
        table_->rowCount() != model_.RowCount() || table_->columnCount() != model_.ColumnCount();
    table_->LayoutChanged();
    if (!reset) SetColumnWidths(); // a reset sets them itself
    SnapWidth();
}

void TDmemForm::TitleChanged() {
    setWindowTitle(Q(model_.Title()));
}

void TDmemForm::ModifiedChanged() {
    file_.Save->setEnabled(model_.Modified());
}

void TDmemForm::SelectionChanged() {
    ShowSelection();
}

void TDmemForm::Refresh() {
    TitleChanged();
    ModifiedChanged();
    for (int i = 0; i < 3; ++i) {
        const auto at = static_cast<std::size_t>(i);
        size_[at]->setChecked(i == model_.Size());
        popupSize_[at]->setChecked(i == model_.Size());
        base_[at]->setChecked(i == model_.Base());
        popupBase_[at]->setChecked(i == model_.Base());
    }
}

} // namespace dravik
