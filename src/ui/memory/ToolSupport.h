#pragma once
// What the tool windows of the architecture windows share: the grid with window keys, the fixed-pitch
// font, menu helpers and the guard that shows an error of the core in a message box.
#include "ui/widgets/NewStringGrid.h"

#include <QFont>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <string>

class QAbstractItemModel;
class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QObject;
class QTableView;

namespace dravik {

class TToolGrid;
class TUserInterface;

namespace tool {

inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The fixed-pitch font of the memory grids.
QFont FixedFont();

// Runs a command of a window. An error raised by the core is shown in an "Error" box; returns false
// then.
bool Guarded(TUserInterface& userInterface, const std::function<void()>& command);

// Adds an action with a caption and an optional shortcut to a menu.
QAction* AddAction(QMenu* menu, const QString& caption, const QKeySequence& shortcut = {});

// The File menu of a tool window that reads and writes one file.
struct TFileActions {
    QAction *New = nullptr, *Open = nullptr, *Save = nullptr, *SaveAs = nullptr, *Hide = nullptr;
};

// Adds "&File" to the menu bar: New File (Ctrl+N), Open File... (Ctrl+O), Save File (Ctrl+S), Save File
// As... (Ctrl+E), a separator and Hide Form (F4).
TFileActions AddFileMenu(QMenuBar* bar);

// A key pressed without modifiers (the keypad's aside): the keys the tool windows take themselves.
bool PlainKey(const QKeyEvent* event);

// The captions of the three display bases, in base order.
inline constexpr std::array<const char*, 3> BaseCaptions{"Unsigned &Hexadecimal", "&Unsigned Decimal",
                                                         "&Signed Decimal"};

// Three checkable, mutually exclusive items, one per caption, added to the menu; without access keys
// the captions lose their "&" marks.
std::array<QAction*, 3> AddChoiceItems(QMenu* menu, const std::array<const char*, 3>& captions,
                                       bool accessKeys = true);

// A caption without its access-key marks ("&Fill..." gives "Fill...").
QString WithoutAccessKey(const char* caption);

// The grid of a memory window over its item model: the fixed-pitch font, no titles, no word wrap and
// rows of the font's height and 4 pixels.
TToolGrid* NewMemoryGrid(QWidget* window, const QString& name, QAbstractItemModel* model);

// The pixels a column of the grid needs to show a text whole: the text in the grid's font, the view's
// cell margins on both sides and its grid line.
int CellWidthFor(const QTableView& grid, const QString& text);
// The same in another font (a model's font for the cells).
int CellWidthFor(const QTableView& grid, const QString& text, const QFont& font);
// The same for the widest text of a number of characters that the memory grids write: digits, the
// hexadecimal letters, a blank, a minus sign or a colon.
int CellWidthForCharacters(const QTableView& grid, int characters);

// Cuts every connection from the window's widgets (and their selection models) to the window. A
// window calls it first in its destructor: its children are destroyed after it and may still signal
// (a field losing the focus reports that its editing finished).
void DisconnectChildren(QObject* window);

} // namespace tool

// The grid of the tool windows: the window sees the keys of the grid and of its cell editor first, and
// the window's menu shortcuts win over the editing keys of the cell editor (Ctrl+C copies rows, not
// the editor's text).
class TToolGrid : public TNewStringGrid {
    Q_OBJECT

public:
    explicit TToolGrid(QWidget* parent = nullptr);

    // Offered every key press of the grid and of its cell editor first; true when the window took it.
    void SetKeyHook(std::function<bool(QKeyEvent*)> hook) { keyHook_ = std::move(hook); }
    // The window's actions whose shortcuts win while a cell is edited.
    void SetWindowActions(const QList<QAction*>& actions) { actions_ = actions; }

    // Makes the cell current and opens it for editing with the caret at the start of its text.
    void EditAtStart(const QModelIndex& index);
    // The open cell editor, if any.
    QWidget* CellEditor() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsWindowShortcut(const QKeyEvent* event) const;

    std::function<bool(QKeyEvent*)> keyHook_;
    QList<QAction*> actions_;
};

} // namespace dravik
