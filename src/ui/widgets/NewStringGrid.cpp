/*
 * Reports typing from two places: the grid's own key handler, and an event filter that edit() puts
 * on the cell editor once it is open. Both pass the key on to the table view afterwards, so
 * reporting never swallows it.
 */
#include "ui/widgets/NewStringGrid.h"

#include <QKeyEvent>

namespace dravik {

namespace {

bool IsTypedKey(const QKeyEvent* event) {
    // SendKey builds its events without text, so keys sent by the program never count as typed.
    return !event->text().isEmpty();
}

} // namespace

TNewStringGrid::TNewStringGrid(QWidget* parent) : QTableView(parent) {
    setEditTriggers(AnyKeyPressed | EditKeyPressed);
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectItems);
    setTabKeyNavigation(true);
}

void TNewStringGrid::SendKey(int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    keyPressEvent(&event);
}

void TNewStringGrid::FinishEdit() {
    if (state() != EditingState) return;
    QWidget* editor = indexWidget(currentIndex());
    if (editor == nullptr) return;
    // The commit comes first, since closing releases the editor and the text in it.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool TNewStringGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool opened = QTableView::edit(index, trigger, event);
    if (opened && state() == EditingState) {
        if (QWidget* editor = indexWidget(index)) {
            // Qt runs the filter installed last first, so the grid sees Enter or Tab before the
            // delegate's filter can consume it.
            editor->removeEventFilter(this);
            editor->installEventFilter(this);
        }
    }
    return opened;
}

void TNewStringGrid::keyPressEvent(QKeyEvent* event) {
    if (IsTypedKey(event)) emit KeyTyped();
    QTableView::keyPressEvent(event);
}

bool TNewStringGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && IsTypedKey(static_cast<QKeyEvent*>(event))) emit KeyTyped();
    return QTableView::eventFilter(watched, event);
}

} // namespace dravik
