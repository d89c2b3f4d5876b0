/*
 * Shows and edits the table held by code_, which also owns the current cell, the selected rows,
 * the mode and whether the value list is open; the widgets mirror that state. Menu commands,
 * committed edits and chosen values go through Run, which ends a cell edit, executes the command
 * and then brings rows, list and title up to date. Cell moves go the other way: the grid's
 * selection signals reach ViewSelectionChanged, which offers the cell to code_ and moves the grid
 * back if it is refused. syncing_ mutes that handler while the window itself moves the grid's
 * current cell.
 */
#include "ui/pipetools/PipeCodeForm.h"

#include "pipe/PipeCode.h"
#include "ui/app/AboutForm.h"
#include "ui/app/ScreenFit.h"
#include "ui/memory/ToolSupport.h"
#include "ui/pipetools/PipeCodeTableModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>

#include <algorithm>
#include <climits>

namespace dravik {

using tool::Q;

namespace {

// Caps the list's height, not its content: a column with 40 values shows 15 rows and scrolls to
// the others.
constexpr int MaxListRows = 15;

// Qt reports the main key and the one on the numeric keypad as different keys.
bool IsEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// A modification touches only title, menu and status bar, while a replaced table needs each cell
// and the list read again. The listener refers to the window that owns it, so it must not be
// called once the window is destroyed.
class TPipeCodeForm::TListener final : public TPipeCodeListener {
public:
    explicit TListener(TPipeCodeForm& form) : form_(form) {}
    void FunctionalityModified() override { form_.UpdateState(); }
    void FunctionalityReplaced() override { form_.Refresh(); }

private:
    TPipeCodeForm& form_;
};

TPipeCodeForm::TPipeCodeForm(TPipeCode& code, TUserInterface& userInterface, QWidget* parent)
    : QMainWindow(parent, Qt::Window), code_(code), userInterface_(userInterface),
      listener_(std::make_unique<TListener>(*this)) {
    setObjectName(QStringLiteral("PipeCodeForm"));
    table_ = new TPipeCodeTableModel(code_, this);
    grid_ = new TToolGrid(this);
    grid_->setObjectName(QStringLiteral("PipeCodeGrid"));
    grid_->setModel(table_);
    grid_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::DoubleClicked);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->setWordWrap(false);
    // The title of the mnemonic column sits in the corner above the row titles.
    if (auto* corner = grid_->findChild<QAbstractButton*>()) {
        auto* title = new QLabel(QString::fromLatin1(TPipeCode::ColumnTitle(PipeColOpcode)), corner);
        title->setObjectName(QStringLiteral("OpcodeTitle"));
        title->setAlignment(Qt::AlignCenter);
        // Clicks pass through the label to the corner button beneath it.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* cornerLayout = new QHBoxLayout(corner);
        cornerLayout->setContentsMargins(2, 0, 2, 0);
        cornerLayout->addWidget(title);
        // The row header's width is also the corner's width, so this minimum keeps the title from
        // being cut off.
        grid_->verticalHeader()->setMinimumWidth(title->sizeHint().width() + 8);
    }
    setCentralWidget(grid_);

    // As a child of the viewport the list uses the same coordinates as visualRect() and is clipped
    // to the grid. It has to be placed again after scrolling, hence the two scroll bar connections
    // below.
    list_ = new QListWidget(grid_->viewport());
    list_->setObjectName(QStringLiteral("ValueList"));
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->installEventFilter(this);
    list_->hide();
    // Where a single click activates items, one click can send both signals; Choose ignores a call
    // that finds the list closed.
    connect(list_, &QListWidget::itemClicked, this, &TPipeCodeForm::Choose);
    connect(list_, &QListWidget::itemActivated, this, &TPipeCodeForm::Choose);
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceList(); });
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceList(); });

    for (auto& panel : status_) {
        // panel refers to the array element, so this assignment fills status_, and the comparison
        // below recognises the third label, which takes the spare width.
        panel = new QLabel(this);
        statusBar()->addWidget(panel, panel == status_[2] ? 1 : 0);
    }
    status_[0]->setMinimumWidth(status_[0]->fontMetrics().horizontalAdvance(QStringLiteral("Dropdown Mode")) +
                                12);
    status_[1]->setMinimumWidth(60);

    BuildMenus();
    grid_->SetKeyHook([this](QKeyEvent* event) { return Key(event); });
    connect(grid_, &TNewStringGrid::KeyTyped, this, [this] {
        // Any key typed in Edit Mode marks the table modified.
        code_.TypeText(code_.EditText());
        UpdateState();
    });
    // setModel() gave the grid this selection model, so these connections must come after it. One
    // click can send both signals; the handler compares with code_ first, so the second does not
    // select the cell again.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { ViewSelectionChanged(); });
    connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ViewSelectionChanged(); });
    // A click on the current cell while its list is closed selects it again, which opens the list.
    connect(grid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // A click that moved to another cell has already been handled by the selection signals,
        // sent on the press; this one arrives on the release and must not select twice.
        if (!code_.DropdownMode() || code_.ListOpen() || index.row() != code_.CurrentOpcode() ||
            TPipeCodeTableModel::TableColumn(index.column()) != code_.CurrentColumn())
            return;
        Run([this, index] {
            code_.SelectCell(index.row(), TPipeCodeTableModel::TableColumn(index.column()));
        });
    });
    ResizeToScreen(*this, {720, 420});
    OpenOnFirstCell();
    Refresh();
}

void TPipeCodeForm::OpenOnFirstCell() {
    // The first cell the user may edit is current before the grid first takes the focus (which would
    // make a cell current and open its value list over the table); the list opens when the user
    // selects a cell.
    for (int column = 0; column < table_->columnCount(); ++column)
        if (code_.SelectCell(0, TPipeCodeTableModel::TableColumn(column))) {
            // The column loop stops at the first cell of row 0 that code_ accepts; if it refuses
            // them all, no cell is made current here.
            code_.CloseList();
            syncing_ = true;
            grid_->selectionModel()->setCurrentIndex(table_->index(0, column),
                                                     QItemSelectionModel::ClearAndSelect);
            syncing_ = false;
            return;
        }
}

void TPipeCodeForm::BuildMenus() {
    file_ = tool::AddFileMenu(menuBar());
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    fill_ = tool::AddAction(edit, QStringLiteral("&Fill..."), QKeySequence(Qt::CTRL | Qt::Key_F));
    dropdown_ = tool::AddAction(edit, QStringLiteral("Dropdown &Mode"), QKeySequence(Qt::Key_F8));
    dropdown_->setCheckable(true);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    about_ = tool::AddAction(help, QStringLiteral("&About..."));

    connect(file_.New, &QAction::triggered, this, [this] { Run([this] { code_.NewFileCommand(); }); });
    connect(file_.Open, &QAction::triggered, this, [this] { Run([this] { code_.OpenFileCommand(); }); });
    connect(file_.Save, &QAction::triggered, this, [this] { Run([this] { code_.SaveFunctionality(); }); });
    connect(file_.SaveAs, &QAction::triggered, this,
            [this] { Run([this] { code_.SaveFunctionalityAs(); }); });
    connect(file_.Hide, &QAction::triggered, this, &TPipeCodeForm::HideForm);
    connect(fill_, &QAction::triggered, this, [this] {
        Run([this] { code_.Fill(); });
        // The command may leave the list open; it then gets the keyboard, so a value can be chosen
        // without the mouse.
        if (list_->isVisible()) list_->setFocus();
    });
    connect(dropdown_, &QAction::triggered, this, [this] { Run([this] { code_.ToggleDropdownMode(); }); });
    connect(about_, &QAction::triggered, this, [this] { TAboutForm::Execute(this); });

    popup_ = new QMenu(this);
    // The pop-up menu shares the main menu's actions, so the check mark and enabled state agree in
    // both.
    popup_->addAction(fill_);
    popup_->addAction(dropdown_);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(grid_->viewport()->mapToGlobal(at)); });
    grid_->SetWindowActions({file_.New, file_.Open, file_.Save, file_.SaveAs, file_.Hide, fill_, dropdown_});
}

// ---------------------------------------------------------------------------------------------------
// Commands and keys

void TPipeCodeForm::Run(const std::function<void()>& command) {
    // Ends an open cell editor first, so that the command works on the text as typed.
    grid_->FinishEdit();
    // The rows are noted before the command, since it may move the selection. With rows 5 to 8
    // selected before and row 2 after, the call below repaints 2 to 8, covering old and new marks.
    const int first = std::min(code_.CurrentOpcode(), code_.FirstSelectedRow());
    const int last = std::max(code_.CurrentOpcode(), code_.LastSelectedRow());
    tool::Guarded(userInterface_, command);
    table_->RowsChanged(std::min(first, code_.FirstSelectedRow()), std::max(last, code_.LastSelectedRow()));
    ShowList();
    UpdateState();
}

void TPipeCodeForm::CommitEdit() {
    Run([this] { code_.CheckCurrentCell(); });
}

// Returns true for a key used up here and false for one left to the grid. Enter commits the edit
// in Edit Mode, but in Dropdown Mode it moves the focus to the open list.
bool TPipeCodeForm::Key(QKeyEvent* event) {
    if (!tool::PlainKey(event)) return false;
    if (IsEnter(event)) {
        if (code_.DropdownMode()) {
            // The open value list takes the keyboard: Up, Down and Enter choose.
            if (!code_.ListOpen()) return false;
            list_->setFocus();
            return true;
        }
        CommitEdit();
        return true;
    }
    if (event->key() == Qt::Key_Escape && code_.ListOpen()) {
        code_.CloseList();
        ShowList();
        return true;
    }
    return false;
}

bool TPipeCodeForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsEnter(key)) {
            // Handling Enter here and returning true keeps the list widget from also activating
            // the item.
            Choose(list_->currentItem());
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            code_.CloseList();
            ShowList();
            grid_->setFocus();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TPipeCodeForm::HideForm() {
    // Commits before hiding so that a half-finished edit is not left behind. hide() sends no close
    // event, so Hidden is emitted once here and once in closeEvent, each for its own path.
    CommitEdit();
    hide();
    emit Hidden();
}

void TPipeCodeForm::closeEvent(QCloseEvent* event) {
    CommitEdit();
    event->accept();
    emit Hidden();
}

// ---------------------------------------------------------------------------------------------------
// Selection and the value list

void TPipeCodeForm::ViewSelectionChanged() {
    if (syncing_) return;
    const QModelIndex current = grid_->currentIndex();
    // Read before SelectCell changes it, so that the row left behind can be repainted too.
    const int previous = code_.CurrentOpcode();
    if (current.isValid() && (current.row() != code_.CurrentOpcode() ||
                              TPipeCodeTableModel::TableColumn(current.column()) != code_.CurrentColumn())) {
        const bool taken =
            code_.SelectCell(current.row(), TPipeCodeTableModel::TableColumn(current.column()));
        if (!taken) {
            syncing_ = true;
            // code_ refused the cell, so the grid returns to the one code_ holds, or to none if
            // its row is negative.
            const QModelIndex back =
                code_.CurrentOpcode() < 0
                    ? QModelIndex()
                    : table_->index(code_.CurrentOpcode(),
                                    TPipeCodeTableModel::GridColumn(code_.CurrentColumn()));
            grid_->selectionModel()->setCurrentIndex(back, QItemSelectionModel::ClearAndSelect);
            syncing_ = false;
        }
        if (previous >= 0) table_->RowsChanged(previous, previous);
        table_->RowsChanged(code_.CurrentOpcode(), code_.CurrentOpcode());
    }
    // Read after a possible move back, so a refused cell does not count as selected. code_ takes
    // one span of rows: ranges 3 to 4 and 7 to 9 become 3 to 9, with the gap included.
    const QItemSelection selection = grid_->selectionModel()->selection();
    if (!selection.isEmpty() && code_.CurrentOpcode() >= 0) {
        int top = INT_MAX, bottom = -1;
        for (const QItemSelectionRange& range : selection) {
            top = std::min(top, range.top());
            bottom = std::max(bottom, range.bottom());
        }
        code_.SelectRows(top, bottom);
    }
    ShowList();
    UpdateState();
}

void TPipeCodeForm::ShowList() {
    if (!code_.ListOpen()) {
        // A hidden list with the focus would pass it on like Tab, moving the grid's current cell.
        if (list_->hasFocus()) grid_->setFocus();
        list_->hide();
        return;
    }
    // Clearing and refilling would otherwise send signals for current-row changes the user did not
    // make.
    const QSignalBlocker blocker(list_);
    list_->clear();
    for (const std::string& value : code_.ColumnValues(code_.ListColumn()))
        list_->addItem(Q(value));
    list_->setCurrentRow(code_.ListHighlight());
    // Placed after filling, because the height depends on the number of items, and before showing,
    // so it does not appear at its old position.
    PlaceList();
    list_->show();
    list_->raise();
}

void TPipeCodeForm::PlaceList() {
    if (!code_.ListOpen() || code_.CurrentOpcode() < 0) return;
    const QModelIndex index =
        table_->index(code_.CurrentOpcode(), TPipeCodeTableModel::GridColumn(code_.ListColumn()));
    const QRect cell = grid_->visualRect(index);
    const int rows = std::min(list_->count(), MaxListRows);
    // sizeHintForRow gives -1 for an empty list; the cell's height then stands in.
    const int rowHeight = list_->sizeHintForRow(0) > 0 ? list_->sizeHintForRow(0) : cell.height();
    const int height = rows * rowHeight + 2 * list_->frameWidth();
    int top = cell.bottom() + 1;
    // Moved up over the cell when it would reach below the grid.
    if (top + height > grid_->viewport()->height()) top = std::max(0, cell.top() - height);
    list_->setGeometry(cell.left(), top, std::max(cell.width(), 60), height);
}

void TPipeCodeForm::Choose(QListWidgetItem* item) {
    if (item == nullptr || !code_.ListOpen()) return;
    // The row number is passed on instead of the item, because ShowList clears the list and so
    // deletes its items.
    const int index = list_->row(item);
    Run([this, index] { code_.ChooseValue(index); });
    grid_->setFocus();
}

// ---------------------------------------------------------------------------------------------------
// State

void TPipeCodeForm::UpdateState() {
    setWindowTitle(Q(code_.Title()));
    file_.Save->setEnabled(code_.Modified());
    // setChecked does not send triggered, so showing the mode here does not toggle it again.
    dropdown_->setChecked(code_.DropdownMode());
    status_[0]->setText(QString::fromLatin1(code_.ModeText()));
    status_[2]->setText(Q(code_.StatusText()));
}

void TPipeCodeForm::Refresh() {
    table_->AllChanged();
    ShowList();
    UpdateState();
}

TPipeCodeForm::~TPipeCodeForm() {
    // Child widgets are destroyed by the base class after this class's members are gone; a signal
    // sent then would run a handler on dead members.
    tool::DisconnectChildren(this);
}

TPipeCodeListener& TPipeCodeForm::Listener() {
    return *listener_;
}

} // namespace dravik
