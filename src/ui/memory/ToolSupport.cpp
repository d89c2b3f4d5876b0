/*
 * Supplies what the memory windows share: a fixed-font grid, menus, cell measurements, error
 * reporting and the rule for who gets a key. In TToolGrid a key press goes to the window's hook
 * first, and to the usual handling when the hook declines. Events of an open cell editor are
 * filtered, so that the hook and the window's shortcuts come before the editor too. Without a hook
 * or actions, keys take their usual path.
 */
#include "ui/memory/ToolSupport.h"

#include "common/Errors.h"
#include "common/UserInterface.h"

#include <QAction>
#include <QActionGroup>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace dravik {

namespace tool {

QFont FixedFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The hint steers Qt to another fixed-width face if the named family cannot be found.
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

bool Guarded(TUserInterface& userInterface, const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const std::exception& error) {
        // Errors derived from std::exception end here as a message, so they do not travel on
        // through Qt's event handling; other thrown types pass through.
        userInterface.ShowMessageBox(error.what(), "Error", TMsgIcon::Error, TMsgButtons::Ok);
        return false;
    }
}

QAction* AddAction(QMenu* menu, const QString& caption, const QKeySequence& shortcut) {
    QAction* action = menu->addAction(caption);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    return action;
}

TFileActions AddFileMenu(QMenuBar* bar) {
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    TFileActions actions;
    actions.New = AddAction(file, QStringLiteral("New &File"), QKeySequence(Qt::CTRL | Qt::Key_N));
    actions.Open = AddAction(file, QStringLiteral("&Open File..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    actions.Save = AddAction(file, QStringLiteral("&Save File"), QKeySequence(Qt::CTRL | Qt::Key_S));
    actions.SaveAs = AddAction(file, QStringLiteral("Save F&ile As..."), QKeySequence(Qt::CTRL | Qt::Key_E));
    file->addSeparator();
    actions.Hide = AddAction(file, QStringLiteral("&Hide Form"), QKeySequence(Qt::Key_F4));
    return actions;
}

bool PlainKey(const QKeyEvent* event) {
    // Keys of the numeric pad carry KeypadModifier, which is masked out: Enter on the pad counts
    // as plain, Ctrl+Enter does not.
    return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

std::array<QAction*, 3> AddChoiceItems(QMenu* menu, const std::array<const char*, 3>& captions,
                                       bool accessKeys) {
    // The menu owns the group, which keeps at most one of the three items checked.
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    std::array<QAction*, 3> items{};
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i] =
            menu->addAction(accessKeys ? QString::fromLatin1(captions[i]) : WithoutAccessKey(captions[i]));
        items[i]->setCheckable(true);
        group->addAction(items[i]);
    }
    return items;
}

QString WithoutAccessKey(const char* caption) {
    QString text = QString::fromLatin1(caption);
    text.remove(QLatin1Char('&'));
    return text;
}

TToolGrid* NewMemoryGrid(QWidget* window, const QString& name, QAbstractItemModel* model) {
    auto* grid = new TToolGrid(window);
    grid->setObjectName(name);
    grid->setFont(FixedFont());
    grid->setModel(model);
    // Hidden headers still govern the column widths and row heights, so the windows go on setting
    // sizes through them.
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setWordWrap(false);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The instruction window reckons with this same row height, text plus 4, when it makes room
    // for 24 rows.
    grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(grid->font()).height() + 4);
    return grid;
}

int CellWidthFor(const QTableView& grid, const QString& text) {
    return CellWidthFor(grid, text, grid.font());
}

int CellWidthFor(const QTableView& grid, const QString& text, const QFont& font) {
    // The item views draw a cell's text inside the focus-frame margin and one pixel more on each side,
    // and elide it when its exact width does not fit; the grid line takes the cell's last pixel.
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    // Rounded up, since losing a fraction of a pixel would already elide the text.
    const auto width = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
    // With a style margin of 2, margin is 3: a text 100.2 wide needs 101 + 6 + 1 = 108 pixels with
    // grid lines, 107 without.
    return width + 2 * margin + (grid.showGrid() ? 1 : 0);
}

int CellWidthForCharacters(const QTableView& grid, int characters) {
    int widest = 0;
    // Tries each character in turn, so the width also holds for a font whose characters differ in
    // width. A negative count is taken as 0 and leaves just the margins.
    for (const QChar c : QStringLiteral("0123456789ABCDEF -:"))
        widest = std::max(widest, CellWidthFor(grid, QString(std::max(characters, 0), c)));
    return widest;
}

void DisconnectChildren(QObject* window) {
    // The search takes in nested children. Connections from them to the window are cut, including
    // lambdas that have the window as context; those to other receivers stay.
    for (QObject* child : window->findChildren<QObject*>())
        QObject::disconnect(child, nullptr, window, nullptr);
}

} // namespace tool

TToolGrid::TToolGrid(QWidget* parent) : TNewStringGrid(parent) {}

QWidget* TToolGrid::CellEditor() const {
    // The state is asked first, because indexWidget can also return a widget placed in a cell
    // permanently.
    if (state() != EditingState) return nullptr;
    return indexWidget(currentIndex());
}

void TToolGrid::EditAtStart(const QModelIndex& index) {
    if (!index.isValid()) return;
    // The cell is made current before editing, as CellEditor looks for the editor at the current
    // index.
    if (currentIndex() != index) setCurrentIndex(index);
    if (state() != EditingState) edit(index);
    if (auto* line = qobject_cast<QLineEdit*>(CellEditor())) {
        // The view selects the whole text when it opens a line editor, and the first key typed
        // would replace it.
        line->deselect();
        line->setCursorPosition(0);
    }
}

bool TToolGrid::IsWindowShortcut(const QKeyEvent* event) const {
    const QKeySequence pressed(event->keyCombination());
    // Disabled actions do not count: with Save disabled, Ctrl+S stays with the editor.
    for (const QAction* action : actions_)
        if (action->isEnabled() && action->shortcut() == pressed) return true;
    return false;
}

void TToolGrid::keyPressEvent(QKeyEvent* event) {
    if (keyHook_ && keyHook_(event)) {
        event->accept();
        return;
    }
    TNewStringGrid::keyPressEvent(event);
}

bool TToolGrid::eventFilter(QObject* watched, QEvent* event) {
    // A cell editor is recognised as a widget whose direct parent is the viewport.
    const bool editor = watched->isWidgetType() && watched != viewport() &&
                        static_cast<QWidget*>(watched)->parentWidget() == viewport();
    if (editor && event->type() == QEvent::ShortcutOverride &&
        IsWindowShortcut(static_cast<QKeyEvent*>(event))) {
        // A line editor would claim keys such as Ctrl+C for itself. Leaving the override
        // unaccepted and keeping it from the editor lets Qt trigger the window's action.
        event->ignore();
        return true;
    }
    // True stops the key here, so the editor does not act on it a second time.
    if (editor && event->type() == QEvent::KeyPress && keyHook_ && keyHook_(static_cast<QKeyEvent*>(event)))
        return true;
    return TNewStringGrid::eventFilter(watched, event);
}

} // namespace dravik
