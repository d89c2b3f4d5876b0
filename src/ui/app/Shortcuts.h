#pragma once
// The keyboard shortcuts of the program, read from the windows' own actions and buttons, so that the
// list and the menus never disagree: each window's menu commands (their shortcuts, or the key a
// caption shows after a tab) and the access keys of its buttons, which also show them in their tooltips.
// Help > "&Keyboard Shortcuts..." lists those of every window of the open architecture (or of the
// window alone, when it belongs to none).
#include <QDialog>
#include <QList>
#include <QString>

class QAction;
class QMainWindow;
class QTableView;
class QWidget;

namespace dravik {

struct TShortcutEntry {
    QString Window;  // the window's title, without the project's file name
    QString Command; // "File > Save Project", a button's caption
    QString Keys;    // "Ctrl+S"
    bool operator==(const TShortcutEntry&) const = default;
};

// The shortcut an action shows in its menu ("" when it has none).
QString ShortcutText(const QAction& action);
// The window's menu commands and buttons that have a shortcut, in menu order.
QList<TShortcutEntry> WindowShortcuts(const QMainWindow& window);
// Those of the window's architecture window and of every window it owns, the architecture window first.
QList<TShortcutEntry> ProgramShortcuts(const QWidget& window);

// Each button of the window with an access key shows it in its tooltip: "Clock (Alt+C)".
void ShowShortcutsInToolTips(QWidget& window);
// Adds "&Keyboard Shortcuts..." to the window's "&Help" menu (created at the end when it has none).
QAction* AddShortcutsItem(QMainWindow& window);

// The list: a grid of window, command and shortcut.
class TShortcutsDialog : public QDialog {
    Q_OBJECT

public:
    TShortcutsDialog(const QList<TShortcutEntry>& shortcuts, QWidget* parent);
    QTableView* Grid() const { return grid_; }

private:
    QTableView* grid_ = nullptr;
};

} // namespace dravik
