/*
 * Collects keyboard shortcuts from live menus and buttons and shows them in a dialog and in
 * tooltips. WindowShortcuts reads one window, walking its menus recursively before its buttons,
 * and ProgramShortcuts joins the lists of a whole family of windows. The Help item gathers its
 * list at the moment it is triggered, so windows opened or captions changed since then are taken
 * into account. Captions pass through PlainCaption before they are shown.
 */
#include "ui/app/Shortcuts.h"

#include "ui/app/ScreenFit.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr const char* ShortcutsCaption = "&Keyboard Shortcuts...";

// A caption as a person reads it: without access-key marks, the key after a tab or the dots.
QString PlainCaption(QString caption) {
    // The order of the steps matters. "Save && &Exit...\tCtrl+Q" first loses its key, which brings
    // the dots to the end. The doubled ampersand is then parked as \x01 while single ones are
    // removed, and the result is "Save & Exit".
    caption = caption.section(QLatin1Char('\t'), 0, 0);
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    if (caption.endsWith(QStringLiteral("..."))) caption.chop(3);
    return caption.trimmed();
}

// Appends the commands of one menu to entries, calling itself for submenus with the path so far,
// as in "File > Export > Picture". A submenu's own entry is not listed, nor is a command without a
// key.
void AddMenu(const QMenu& menu, const QString& path, const QString& window, QList<TShortcutEntry>& entries) {
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) continue;
        const QString command = path + QStringLiteral(" > ") + PlainCaption(action->text());
        if (action->menu() != nullptr) {
            AddMenu(*action->menu(), command, window, entries);
            continue;
        }
        const QString keys = ShortcutText(*action);
        if (!keys.isEmpty()) entries.append({window, command, keys});
    }
}

// The access key of a button's caption as a shortcut ("&Clock" gives Alt+C), or none.
QKeySequence AccessKey(const QAbstractButton& button) {
    return QKeySequence::mnemonic(button.text());
}

// The window's own buttons (not those of the windows it owns).
QList<QAbstractButton*> ButtonsOf(const QWidget& window) {
    QList<QAbstractButton*> buttons = window.findChildren<QAbstractButton*>();
    // findChildren also descends into dialogs and windows owned by this one, so buttons whose
    // nearest window is another are dropped.
    buttons.removeIf([&window](const QAbstractButton* button) { return button->window() != &window; });
    return buttons;
}

} // namespace

QString ShortcutText(const QAction& action) {
    // A shortcut set on the action wins over a key merely written after a tab in its caption. With
    // neither, the section is empty and so is the result.
    if (!action.shortcut().isEmpty()) return action.shortcut().toString(QKeySequence::NativeText);
    return action.text().section(QLatin1Char('\t'), 1).trimmed();
}

QList<TShortcutEntry> WindowShortcuts(const QMainWindow& window) {
    QList<TShortcutEntry> entries;
    // The window's kind: an architecture window's title goes on with its project's file name.
    const QString title = window.windowTitle().section(QStringLiteral(" - "), 0, 0);
    for (const QAction* entry : window.menuBar()->actions())
        if (entry->menu() != nullptr) AddMenu(*entry->menu(), PlainCaption(entry->text()), title, entries);
    for (const QAbstractButton* button : ButtonsOf(window)) {
        const QKeySequence key = AccessKey(*button);
        if (!key.isEmpty())
            entries.append({title, PlainCaption(button->text()), key.toString(QKeySequence::NativeText)});
    }
    return entries;
}

QList<TShortcutEntry> ProgramShortcuts(const QWidget& window) {
    // The architecture window: the top of the windows that own this one.
    const QWidget* top = window.window();
    // window() gives the nearest window and parentWidget() its owner; the climb ends at a window
    // that nobody owns.
    while (top->parentWidget() != nullptr)
        top = top->parentWidget()->window();
    QList<TShortcutEntry> entries;
    if (const auto* main = qobject_cast<const QMainWindow*>(top)) entries = WindowShortcuts(*main);
    // The search is recursive, so windows owned by owned windows are included. isWindow() leaves
    // out a main window embedded as an ordinary widget.
    for (const QMainWindow* owned : top->findChildren<QMainWindow*>())
        if (owned->isWindow()) entries.append(WindowShortcuts(*owned));
    return entries;
}

void ShowShortcutsInToolTips(QWidget& window) {
    for (QAbstractButton* button : ButtonsOf(window)) {
        const QKeySequence key = AccessKey(*button);
        // A button without an access key keeps the tooltip it has; for the others the text is
        // replaced.
        if (key.isEmpty()) continue;
        button->setToolTip(QStringLiteral("%1 (%2)").arg(PlainCaption(button->text()),
                                                         key.toString(QKeySequence::NativeText)));
    }
}

QAction* AddShortcutsItem(QMainWindow& window) {
    QMenu* help = nullptr;
    for (QAction* entry : window.menuBar()->actions())
        if (entry->menu() != nullptr && entry->text() == QStringLiteral("&Help")) help = entry->menu();
    // The separator goes in before the item, so that inserting the item at the front leaves it
    // above the separator and the older entries below. A new or empty menu gets no separator.
    if (help == nullptr)
        help = window.menuBar()->addMenu(QStringLiteral("&Help"));
    else if (!help->isEmpty())
        help->insertSeparator(help->actions().constFirst());
    auto* item = new QAction(QString::fromLatin1(ShortcutsCaption), help);
    help->insertAction(help->actions().isEmpty() ? nullptr : help->actions().constFirst(), item);
    // The window is also the connection's context, so the connection ends with it and the captured
    // reference is not used afterwards.
    QObject::connect(item, &QAction::triggered, &window, [&window] {
        TShortcutsDialog dialog(ProgramShortcuts(window), &window);
        dialog.exec();
    });
    return item;
}

TShortcutsDialog::TShortcutsDialog(const QList<TShortcutEntry>& shortcuts, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ShortcutsDialog"));
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    auto* model = new QStandardItemModel(0, 3, this);
    model->setHorizontalHeaderLabels(
        {QStringLiteral("Window"), QStringLiteral("Command"), QStringLiteral("Shortcut")});
    for (const TShortcutEntry& entry : shortcuts) {
        QList<QStandardItem*> row{new QStandardItem(entry.Window), new QStandardItem(entry.Command),
                                  new QStandardItem(entry.Keys)};
        for (QStandardItem* item : row)
            item->setEditable(false);
        // The model takes ownership of the items here, and the dialog owns the model.
        model->appendRow(row);
    }
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("ShortcutsGrid"));
    grid_->setModel(model);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Needs the filled model, and must come before the column widths are added up below.
    grid_->resizeColumnsToContents();
    grid_->horizontalHeader()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addWidget(grid_);
    column->addWidget(buttons);
    // Starts from 40 pixels and adds the columns: widths of 120, 260 and 80 ask for 500.
    // ResizeToScreen then cuts the size to what the screen can hold.
    int width = 40;
    for (int c = 0; c < model->columnCount(); ++c)
        width += grid_->columnWidth(c);
    ResizeToScreen(*this, {width, 560});
}

} // namespace dravik
