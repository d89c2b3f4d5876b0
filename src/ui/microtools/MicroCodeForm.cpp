/*
 * Shows the editor's two pages, microcode and jump tables, as tabbed grids with menus, a status
 * bar and a value list floating over the current cell. The editor model keeps the page, cells,
 * ranges and modes; the window passes user actions to it and copies its state back into the
 * widgets. Most commands go through Run, which closes open edits, executes the command, repaints
 * what it may have touched and ends in ShowState. Selection flows both ways, from a grid to the
 * editor in ViewSelectionChanged and back in ShowSelection, and syncing_ stops one from setting
 * off the other.
 */
#include "ui/microtools/MicroCodeForm.h"

#include "micro/MicroCode.h"
#include "ui/app/AboutForm.h"
#include "ui/app/ScreenFit.h"
#include "ui/memory/ToolSupport.h"
#include "ui/microtools/MicroTableModels.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace dravik {

using tool::Q;

namespace {

// Qt reports the main key and the one on the number pad with different codes.
bool IsEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// The order is that of the Base menu items and of the number given to SetBase: item 1 is
// BaseUnsignedDecimal and calls SetBase(1). Changing it here alone would put the check mark on the
// wrong item.
constexpr std::array<TMicroCommand, 3> BaseCommands{
    TMicroCommand::BaseHex, TMicroCommand::BaseUnsignedDecimal, TMicroCommand::BaseSignedDecimal};

} // namespace

TMicroCodeForm::TMicroCodeForm(TMicroEditorModel& editor, TUserInterface& userInterface, QWidget* parent)
    : QMainWindow(parent, Qt::Window), editor_(editor), userInterface_(userInterface) {
    setObjectName(QStringLiteral("MicroCodeForm"));
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("MicroCodePages"));
    pages_->setTabPosition(QTabWidget::South);

    auto* microPage = new QWidget(pages_);
    auto* microLayout = new QVBoxLayout(microPage);
    microLayout->setContentsMargins(0, 0, 0, 0);
    microLayout->setSpacing(0);
    microLayout->addWidget(MakeGrid(TMicroPage::Microcode, microPage), 1);
    statusBar_ = new QStatusBar(microPage);
    statusBar_->setSizeGripEnabled(false);
    // The loop variable is a reference, so each new label is stored in status_ as it is made. The
    // third one gets the stretch and takes the width the other two leave.
    for (auto& panel : status_) {
        panel = new QLabel(statusBar_);
        statusBar_->addWidget(panel, panel == status_[2] ? 1 : 0);
    }
    // Reserving room for this text keeps the panels to the right from shifting when a shorter one
    // is shown.
    status_[0]->setMinimumWidth(status_[0]->fontMetrics().horizontalAdvance(QStringLiteral("Dropdown Mode")) +
                                12);
    status_[1]->setMinimumWidth(status_[1]->fontMetrics().horizontalAdvance(QStringLiteral("Overwrite")) +
                                12);
    microLayout->addWidget(statusBar_);
    pages_->addTab(microPage, QStringLiteral("Microcode"));
    pages_->addTab(MakeGrid(TMicroPage::JumpTables, pages_), QStringLiteral("Jump Tables"));
    setCentralWidget(pages_);

    TToolGrid* micro = Grid(TMicroPage::Microcode);
    // Stretch applies to all columns, so the fixed mode of ColUAR has to be set after it. That
    // column stays five digits and 10 pixels wide, and the others share the rest.
    micro->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    micro->horizontalHeader()->setSectionResizeMode(ColUAR, QHeaderView::Fixed);
    micro->setColumnWidth(ColUAR, micro->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 10);
    Grid(TMicroPage::JumpTables)->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    // As a child of the viewport the list uses the same coordinates as visualRect, which ShowList
    // relies on to place it at the cell.
    list_ = new QListWidget(micro->viewport());
    list_->setObjectName(QStringLiteral("ValueList"));
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->installEventFilter(this);
    list_->hide();
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Choose(list_->row(item)); });
    connect(list_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { Choose(list_->row(item)); });
    // Scrolling moves the current cell on the screen, so the list is placed again.
    connect(micro->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ShowList(); });

    // The menus come after both grids, because BuildMenus hands the shortcuts to everything in
    // grids_.
    BuildMenus();
    // Adding the first tab already emits currentChanged. Connected earlier, PageChosen would run a
    // command while the list and the menus do not exist yet.
    connect(pages_, &QTabWidget::currentChanged, this, &TMicroCodeForm::PageChosen);
    ResizeToScreen(*this, {900, 480});
    Refresh();
}

TMicroCodeForm::~TMicroCodeForm() {
    // The child widgets are deleted by the base class, after this class's own members are gone.
    // Their signals are cut first so that no handler reaches a member that no longer exists.
    tool::DisconnectChildren(this);
}

// Builds the grid and the table model of one page and stores both under the page's index, where
// Grid, Run and the selection methods look them up. The handlers capture the page, so the same
// code serves both grids.
TToolGrid* TMicroCodeForm::MakeGrid(TMicroPage page, QWidget* parent) {
    auto* table = new TMicroTableModel(editor_, page, this);
    auto* grid = new TToolGrid(parent);
    grid->setObjectName(page == TMicroPage::Microcode ? QStringLiteral("MicroCodeGrid")
                                                      : QStringLiteral("JumpTableGrid"));
    // Setting the model gives the grid a new selection model, so this must come before the
    // connections to selectionModel() below.
    grid->setModel(table);
    // Typing, the edit key or a double click opens a cell for editing; a single click only selects
    // it.
    grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::DoubleClicked);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setWordWrap(false);
    grid->SetKeyHook([this](QKeyEvent* event) { return Key(event); });
    // The code is marked as changed while the cell is still being edited, so the title and the
    // commands need not wait for the edit to be finished.
    connect(grid, &TNewStringGrid::KeyTyped, this, [this] {
        editor_.Code().MarkChanged();
        UpdateState();
    });
    // Both signals are needed: the current cell can move without a change of selection, and the
    // selection can grow while the current cell stays. When both arrive for one move, the second
    // finds the editor up to date and does not select again.
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, page] { ViewSelectionChanged(page); });
    connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, page] { ViewSelectionChanged(page); });
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The pop-up is looked up when it is asked for, since BuildMenus creates both menus only after
    // the grids.
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid, page](const QPoint& at) {
        QMenu* popup = page == TMicroPage::Microcode ? microPopup_ : jumpPopup_;
        popup->popup(grid->viewport()->mapToGlobal(at));
    });
    grids_[Index(page)] = grid;
    tables_[Index(page)] = table;
    return grid;
}

// Registers the action with its command, which is how UpdateState finds it to enable and check it.
// One command may have several actions, such as one in the menu bar and one in a pop-up.
QAction* TMicroCodeForm::AddCommand(QMenu* menu, const QString& caption, TMicroCommand command,
                                    const QKeySequence& shortcut) {
    QAction* action = tool::AddAction(menu, caption, shortcut);
    commands_.emplace_back(action, command);
    return action;
}

// Returns the first action registered for the command. The menu bar is built before the pop-ups,
// so ViewJumpTables gives the item of the View menu. The result is null when no action has the
// command.
QAction* TMicroCodeForm::Action(TMicroCommand command) const {
    for (const auto& [action, c] : commands_)
        if (c == command) return action;
    return nullptr;
}

void TMicroCodeForm::BuildMenus() {
    using C = TMicroCommand;
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* newFile =
        AddCommand(file, QStringLiteral("New &File"), C::NewFile, QKeySequence(Qt::CTRL | Qt::Key_N));
    QAction* open =
        AddCommand(file, QStringLiteral("&Open File..."), C::OpenFile, QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* save =
        AddCommand(file, QStringLiteral("&Save File"), C::SaveFile, QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* saveAs = AddCommand(file, QStringLiteral("Save F&ile As..."), C::SaveFileAs,
                                 QKeySequence(Qt::CTRL | Qt::Key_E));
    file->addSeparator();
    QAction* hide = AddCommand(file, QStringLiteral("&Hide Form"), C::HideForm, QKeySequence(Qt::Key_F4));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction* cut = AddCommand(edit, QStringLiteral("Cu&t"), C::Cut, QKeySequence(Qt::CTRL | Qt::Key_X));
    QAction* copy = AddCommand(edit, QStringLiteral("&Copy"), C::Copy, QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction* paste = AddCommand(edit, QStringLiteral("&Paste"), C::Paste, QKeySequence(Qt::CTRL | Qt::Key_V));
    QAction* del =
        AddCommand(edit, QStringLiteral("&Delete"), C::Delete, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    QAction* selectAll =
        AddCommand(edit, QStringLiteral("Select &All"), C::SelectAll, QKeySequence(Qt::CTRL | Qt::Key_A));
    edit->addSeparator();
    QAction* copyOpcodes =
        AddCommand(edit, QStringLiteral("Copy &Opcodes"), C::CopyOpcodes, QKeySequence(Qt::CTRL | Qt::Key_Q));
    QAction* fill = AddCommand(edit, QStringLiteral("&Fill..."), C::Fill, QKeySequence(Qt::CTRL | Qt::Key_F));
    edit->addSeparator();
    QAction* dropdown =
        AddCommand(edit, QStringLiteral("Dropdown &Mode"), C::DropdownMode, QKeySequence(Qt::Key_F8));
    // A click flips the check mark by itself; UpdateState then sets it to the mode the editor
    // really has.
    dropdown->setCheckable(true);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    QAction* viewMicro =
        AddCommand(view, QStringLiteral("&Microcode"), C::ViewMicrocode, QKeySequence(Qt::Key_F5));
    QAction* viewJump =
        AddCommand(view, QStringLiteral("&Jump Tables"), C::ViewJumpTables, QKeySequence(Qt::Key_F6));
    view->addSeparator();
    const std::array<QAction*, 3> base =
        tool::AddChoiceItems(view->addMenu(QStringLiteral("&Base")), tool::BaseCaptions);
    for (std::size_t i = 0; i < base.size(); ++i)
        commands_.emplace_back(base[i], BaseCommands[i]);

    QMenu* assembleMenu = menuBar()->addMenu(QStringLiteral("&Assemble"));
    QAction* assemble =
        AddCommand(assembleMenu, QStringLiteral("&Assemble"), C::Assemble, QKeySequence(Qt::Key_F9));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* about = AddCommand(help, QStringLiteral("&About..."), C::About);

    // The microcode pop-up: row commands, the entry mode, the other page, the base and assembly.
    microPopup_ = new QMenu(this);
    microPopup_->addActions({cut, copy, paste, del, selectAll});
    microPopup_->addSeparator();
    microPopup_->addAction(dropdown);
    // A separate action, because the caption differs from the one in the View menu. It has no
    // shortcut: the same key on two actions of a window would be ambiguous to Qt, and neither
    // would be triggered.
    QAction* popupJump = AddCommand(microPopup_, QStringLiteral("View &Jump Tables"), C::ViewJumpTables);
    const std::array<QAction*, 3> popupBase =
        tool::AddChoiceItems(microPopup_->addMenu(QStringLiteral("&Base")), tool::BaseCaptions);
    for (std::size_t i = 0; i < popupBase.size(); ++i)
        commands_.emplace_back(popupBase[i], BaseCommands[i]);
    microPopup_->addSeparator();
    QAction* popupAssemble = AddCommand(microPopup_, QStringLiteral("Assembl&e"), C::Assemble);
    // The jump-table pop-up.
    jumpPopup_ = new QMenu(this);
    jumpPopup_->addActions({copyOpcodes, fill});
    jumpPopup_->addSeparator();
    QAction* popupMicro = AddCommand(jumpPopup_, QStringLiteral("View &Microcode"), C::ViewMicrocode);
    // This item has a command of its own, so the editor can enable it independently of Assemble,
    // though both start the same assembly.
    QAction* jumpAssemble = AddCommand(jumpPopup_, QStringLiteral("&Assemble"), C::AssembleJumpTablePopup);

    connect(newFile, &QAction::triggered, this, [this] { Run([this] { editor_.NewFile(); }, TScope::All); });
    connect(open, &QAction::triggered, this, [this] { Run([this] { editor_.OpenFile(); }, TScope::All); });
    connect(save, &QAction::triggered, this, [this] { Run([this] { editor_.SaveFile(); }, TScope::All); });
    connect(saveAs, &QAction::triggered, this,
            [this] { Run([this] { editor_.SaveFileAs(); }, TScope::All); });
    connect(hide, &QAction::triggered, this, &TMicroCodeForm::HideForm);
    connect(cut, &QAction::triggered, this, [this] { Run([this] { editor_.CutRows(); }, TScope::Rows); });
    connect(copy, &QAction::triggered, this, [this] { Run([this] { editor_.CopyRows(); }, TScope::Cell); });
    connect(paste, &QAction::triggered, this, [this] { Run([this] { editor_.PasteRows(); }, TScope::Rows); });
    connect(del, &QAction::triggered, this, [this] { Run([this] { editor_.DeleteRows(); }, TScope::Rows); });
    connect(selectAll, &QAction::triggered, this,
            [this] { Run([this] { editor_.SelectAll(); }, TScope::Cell); });
    connect(copyOpcodes, &QAction::triggered, this,
            [this] { Run([this] { editor_.CopyOpcodes(); }, TScope::All); });
    connect(fill, &QAction::triggered, this, [this] { Run([this] { editor_.Fill(); }, TScope::All); });
    connect(dropdown, &QAction::triggered, this,
            [this] { Run([this] { editor_.ToggleEntryMode(); }, TScope::Cell); });
    for (QAction* action : {viewMicro, popupMicro})
        connect(action, &QAction::triggered, this,
                [this] { Run([this] { editor_.ShowPage(TMicroPage::Microcode); }, TScope::Cell); });
    for (QAction* action : {viewJump, popupJump})
        connect(action, &QAction::triggered, this,
                [this] { Run([this] { editor_.ShowPage(TMicroPage::JumpTables); }, TScope::Cell); });
    for (int i = 0; i < 3; ++i)
        for (QAction* action : {base[static_cast<std::size_t>(i)], popupBase[static_cast<std::size_t>(i)]})
            connect(action, &QAction::triggered, this, [this, i] {
                // The Cell scope repaints just one row, but the base concerns the constants of all
                // rows, so the whole ColConst column of the microcode table is repainted as well.
                Run([this, i] { editor_.SetBase(i); }, TScope::Cell);
                tables_[0]->CellsChanged(0, INT_MAX, ColConst, ColConst);
            });
    for (QAction* action : {assemble, popupAssemble, jumpAssemble})
        connect(action, &QAction::triggered, this,
                [this] { Run([this] { editor_.Assemble(); }, TScope::All); });
    connect(about, &QAction::triggered, this, [this] { TAboutForm::Execute(this); });

    // Only actions with a shortcut are listed. The pop-ups' own items and About have none.
    const QList<QAction*> shortcuts{newFile,  open,      save,     saveAs,    hide,        cut,
                                    copy,     paste,     del,      selectAll, copyOpcodes, fill,
                                    dropdown, viewMicro, viewJump, assemble};
    for (TToolGrid* grid : grids_)
        grid->SetWindowActions(shortcuts);
}

// ---------------------------------------------------------------------------------------------------
// Commands and keys

void TMicroCodeForm::FinishEdits() {
    // Both grids are asked, so no edit stays open on the page that is not in front.
    for (TToolGrid* grid : grids_)
        grid->FinishEdit();
}

// The scope tells how much the command can have changed: Cell is the row that was current, Rows is
// everything from the selection down, because inserting or deleting shifts the rows below, and All
// is both tables.
void TMicroCodeForm::Run(const std::function<void()>& command, TScope scope) {
    FinishEdits();
    // Page and cell are noted before the command, which may change either. After a switch from the
    // microcode to the jump tables, the row to repaint is still the one in the microcode table.
    const TMicroPage page = editor_.Page();
    const TGridCell before = editor_.CurrentCell();
    // The current cell may be at either end of the range. With rows 3 to 7 selected and row 7
    // current, the repaint starts at row 3.
    const int top = std::min(before.Row, editor_.Selection().Top);
    tool::Guarded(userInterface_, command);
    TMicroTableModel* table = tables_[Index(page)];
    switch (scope) {
    case TScope::Cell:
        table->CellsChanged(before.Row, before.Row);
        break;
    case TScope::Rows:
        table->CellsChanged(top, INT_MAX);
        break;
    case TScope::All:
        for (TMicroTableModel* t : tables_)
            t->AllChanged();
        break;
    }
    ShowState();
}

// Returns true for a key that has been dealt with here and false for one left to the grid.
bool TMicroCodeForm::Key(QKeyEvent* event) {
    // This combination has a modifier, so it is tested before the check for plain keys. It moves
    // the focus into the open list, whose keys then go through eventFilter.
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier && list_->isVisible()) {
        list_->setFocus();
        return true;
    }
    if (!tool::PlainKey(event)) return false;
    if (IsEnter(event)) {
        // In insert mode Enter can add a row and push the following ones down, so more than the
        // current row is repainted.
        Run([this] { editor_.Enter(); }, editor_.RowMode() == TRowMode::Insert ? TScope::Rows : TScope::Cell);
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Insert:
        Run([this] { editor_.ToggleRowMode(); }, TScope::Cell);
        return true;
    case Qt::Key_Delete:
        // With a single cell, or on the jump-table page, the key is left to the grid. Only a
        // larger selection in the microcode goes to the editor as a whole.
        if (editor_.Page() != TMicroPage::Microcode || editor_.Selection().SingleCell()) return false;
        Run([this] { editor_.DeleteKey(); }, TScope::Rows);
        return true;
    case Qt::Key_Escape:
        // With no list open there is nothing to close, and Escape keeps its usual meaning in the
        // grid.
        if (!list_->isVisible()) return false;
        editor_.HideValueList();
        ShowList();
        return true;
    default:
        return false;
    }
}

// Sees the list's keys before the list does. Returning true consumes Enter, so the list does not
// also report the item as activated and choose it twice.
bool TMicroCodeForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsEnter(key)) {
            Choose(list_->currentRow());
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            editor_.HideValueList();
            ShowList();
            Grid(TMicroPage::Microcode)->setFocus();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMicroCodeForm::CommitEdit() {
    // Run first closes the open cell editors, so text still being typed is finished before the
    // editor commits the cell.
    Run([this] { editor_.CommitCurrentCell(); }, TScope::Cell);
}

// hide() does not cause a close event, so Hidden is emitted here as well as in closeEvent, once on
// either path.
void TMicroCodeForm::HideForm() {
    CommitEdit();
    hide();
    emit Hidden();
}

// Closing only hides the window. The object lives on with its state and can be shown again by its
// owner.
void TMicroCodeForm::closeEvent(QCloseEvent* event) {
    CommitEdit();
    event->accept();
    emit Hidden();
}

void TMicroCodeForm::PageChosen(int index) {
    // ShowState also sets the tab, and that change must not come back as a new command.
    if (syncing_) return;
    const TMicroPage page = index == 0 ? TMicroPage::Microcode : TMicroPage::JumpTables;
    Run([this, page] { editor_.ShowPage(page); }, TScope::Cell);
}

// ---------------------------------------------------------------------------------------------------
// Selection: the editor keeps the current cell and the selected range of each page; the grids follow.

void TMicroCodeForm::ViewSelectionChanged(TMicroPage page) {
    // Ignores changes made by ShowSelection itself and those in a grid whose page is not the
    // editor's current one.
    if (syncing_ || page != editor_.Page()) return;
    TToolGrid* grid = Grid(page);
    const QModelIndex current = grid->currentIndex();
    const QItemSelection selection = grid->selectionModel()->selection();
    TGridRange rect;
    // Nothing is selected when the current cell is in column 0, which cannot be selected; the cell
    // itself then counts as the range. Without a current cell there is nothing to report.
    if (selection.isEmpty()) {
        if (!current.isValid()) return;
        rect = {current.column(), current.row(), current.column(), current.row()};
    } else {
        // The start values make the first range set all four sides. Several ranges become the
        // rectangle around them: columns 2 to 3 in rows 4 to 5 and column 5 in rows 4 to 6 give
        // columns 2 to 5, rows 4 to 6.
        rect = {INT_MAX, INT_MAX, -1, -1};
        for (const QItemSelectionRange& range : selection) {
            rect.Left = std::min(rect.Left, range.left());
            rect.Top = std::min(rect.Top, range.top());
            rect.Right = std::max(rect.Right, range.right());
            rect.Bottom = std::max(rect.Bottom, range.bottom());
        }
    }
    const TGridCell before = editor_.CurrentCell();
    if (rect.SingleCell()) {
        // Moving by keyboard selects the new cell before it becomes current.
        const TGridCell cell{rect.Left, rect.Top};
        // The editor is called only if something differs. The second test covers a click on the
        // current cell of a larger range, which shrinks the range to that cell.
        if (editor_.CurrentCell() != cell || !editor_.Selection().SingleCell())
            tool::Guarded(userInterface_, [&] { editor_.SelectCell(cell.Col, cell.Row); });
    } else {
        // A dragged range: the corner at the grid's current cell stays current.
        TGridCell first{rect.Left, rect.Top}, second{rect.Right, rect.Bottom};
        // The opposite corner becomes the other end. For columns 2 to 5 and rows 3 to 8 with the
        // current cell at column 5, row 3, first is (5, 3) and second is (2, 8). If the current
        // cell is not at a corner, the range runs from top left to bottom right.
        if (current.isValid() && (current.column() == rect.Left || current.column() == rect.Right) &&
            (current.row() == rect.Top || current.row() == rect.Bottom)) {
            first = {current.column(), current.row()};
            second = {current.column() == rect.Left ? rect.Right : rect.Left,
                      current.row() == rect.Top ? rect.Bottom : rect.Top};
        }
        if (editor_.CurrentCell() != first || editor_.Selection() != rect)
            tool::Guarded(userInterface_,
                          [&] { editor_.SelectRange(first.Col, first.Row, second.Col, second.Row); });
    }
    if (before != editor_.CurrentCell()) tables_[Index(page)]->CellsChanged(before.Row, before.Row);
    // The editor has the last word: if it settled on another cell or range than the grid asked
    // for, the grid is set to it here.
    ShowSelection(page);
    ShowHighlight();
    ShowList();
    UpdateState();
}

// Copies the editor's cell and range for the given page into its grid, even when that page is not
// in front.
void TMicroCodeForm::ShowSelection(TMicroPage page) {
    if (syncing_) return;
    // While this is set, the signals raised by the calls below are ignored by
    // ViewSelectionChanged.
    syncing_ = true;
    TToolGrid* grid = Grid(page);
    TMicroTableModel* table = tables_[Index(page)];
    QItemSelectionModel* selection = grid->selectionModel();
    const TGridCell cell = editor_.CurrentCell(page);
    const QModelIndex current = table->index(cell.Row, cell.Col);
    // Scrolling only when the cell has changed leaves the user's scroll position alone on other
    // updates. NoUpdate moves the current cell without touching the selection, which is set
    // separately below.
    if (selection->currentIndex() != current) {
        selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        grid->scrollTo(current);
    }
    const TGridRange range = editor_.Selection(page);
    // Column 0 cannot be selected in the grid; a whole row shows its number cell highlighted instead.
    const QItemSelection wanted(table->index(range.Top, std::max(range.Left, 1)),
                                table->index(range.Bottom, range.Right));
    // A whole row, with Left at 0, is selected from column 1 onwards, and ShowHighlight takes care
    // of its number cell.
    if (selection->selection() != wanted) selection->select(wanted, QItemSelectionModel::ClearAndSelect);
    syncing_ = false;
}

// A range that starts in column 0 has its number cells highlighted. The two fields remember the
// rows shown last, with -1 for none, so that an unchanged highlight costs nothing. Going from rows
// 3 to 5 to row 4 alone repaints 3 to 5 and then 4.
void TMicroCodeForm::ShowHighlight() {
    const TGridRange range = editor_.Selection(TMicroPage::Microcode);
    const int top = range.Left == 0 ? range.Top : -1;
    const int bottom = range.Left == 0 ? range.Bottom : -1;
    if (top == highlightTop_ && bottom == highlightBottom_) return;
    TMicroTableModel* table = tables_[0];
    if (highlightTop_ >= 0) table->CellsChanged(highlightTop_, highlightBottom_, ColUAR, ColUAR);
    highlightTop_ = top;
    highlightBottom_ = bottom;
    if (top >= 0) table->CellsChanged(top, bottom, ColUAR, ColUAR);
}

// Brings the microcode grid in line after the machine has run. ShowSelection scrolls only when the
// current cell changes, so the row is scrolled into view here in any case; a negative row means
// there is none to show.
void TMicroCodeForm::FollowUAR() {
    const int row = editor_.ShownUARRow();
    ShowSelection(TMicroPage::Microcode);
    ShowHighlight();
    if (row >= 0) Grid(TMicroPage::Microcode)->scrollTo(tables_[0]->index(row, ColUAR));
    ShowList();
    UpdateState();
}

// Edits are finished first, while the editor is still at the cell they belong to.
void TMicroCodeForm::ShowUARRow(std::int32_t row) {
    FinishEdits();
    tool::Guarded(userInterface_, [&] { editor_.ShowUARRow(row); });
    FollowUAR();
}

// ---------------------------------------------------------------------------------------------------
// The value list

void TMicroCodeForm::ShowList() {
    if (!editor_.ValueListVisible() || editor_.Page() != TMicroPage::Microcode) {
        // A hidden list with the focus would pass it on like Tab, moving the grid's current cell.
        if (list_->hasFocus()) Grid(TMicroPage::Microcode)->setFocus();
        list_->hide();
        return;
    }
    // The list is filled anew on each call, and its signals are blocked so that clearing and
    // selecting are not reported as changes.
    const QSignalBlocker blocker(list_);
    list_->clear();
    for (const std::string& entry : editor_.ValueListEntries())
        list_->addItem(Q(entry));
    list_->setCurrentRow(editor_.ValueListIndex());
    TToolGrid* grid = Grid(TMicroPage::Microcode);
    const TGridCell cell = editor_.CurrentCell();
    const QRect rect = grid->visualRect(tables_[0]->index(cell.Row, cell.Col));
    // An empty list has no row to measure and returns a negative height, so the height of the cell
    // is used instead.
    const int rowHeight = list_->sizeHintForRow(0) > 0 ? list_->sizeHintForRow(0) : rect.height();
    // Tall enough for every entry; moved up when it would reach below the grid.
    const int height = std::max(list_->count(), 1) * rowHeight + 2 * list_->frameWidth();
    // In a viewport 300 high, a list of 60 below a cell ending at 279 would start at 280 and reach
    // 340, so it moves up to 240. A list taller than the viewport starts at 0.
    int top = rect.bottom() + 1;
    if (top + height > grid->viewport()->height()) top = std::max(0, grid->viewport()->height() - height);
    list_->setGeometry(rect.left(), top, grid->columnWidth(cell.Col), height);
    list_->show();
    list_->raise();
}

void TMicroCodeForm::Choose(int index) {
    // The current row is -1 when no entry is marked, and Enter then does nothing. A click that is
    // reported both as clicked and as activated has no second effect once the list is hidden.
    if (!list_->isVisible() || index < 0) return;
    Run([this, index] { editor_.ChooseValue(index); }, TScope::Cell);
    // The focus may be in the list, and typing should go on in the grid.
    Grid(TMicroPage::Microcode)->setFocus();
}

// ---------------------------------------------------------------------------------------------------
// State

void TMicroCodeForm::UpdateState() {
    setWindowTitle(Q(editor_.Title()));
    // Going through all registered actions keeps the menu bar and the pop-ups alike. setChecked
    // emits toggled but not triggered, so no command is started from here.
    for (const auto& [action, command] : commands_) {
        action->setEnabled(editor_.Enabled(command));
        if (action->isCheckable()) action->setChecked(editor_.Checked(command));
    }
    for (int panel = 0; panel < 3; ++panel)
        status_[static_cast<std::size_t>(panel)]->setText(Q(editor_.StatusText(panel)));
    statusBar_->setVisible(editor_.StatusBarVisible());
}

// Rereads everything from the editor, for changes made while the window was not looking, such as
// before it is shown again.
void TMicroCodeForm::Refresh() {
    for (TMicroTableModel* table : tables_)
        table->AllChanged();
    ShowState();
}

void TMicroCodeForm::ShowState() {
    // The flag covers only the change of tab, which PageChosen must ignore. It has to be cleared
    // before ShowSelection, which returns at once while it is set.
    syncing_ = true;
    pages_->setCurrentIndex(editor_.Page() == TMicroPage::Microcode ? 0 : 1);
    syncing_ = false;
    ShowSelection(TMicroPage::Microcode);
    ShowSelection(TMicroPage::JumpTables);
    ShowHighlight();
    ShowList();
    UpdateState();
}

} // namespace dravik
