#pragma once
// The grid of the editors: a table view whose windows can send keys to its own key handling (Down then
// Up to finish an edit in progress and keep the cell, F2 to open the current cell for editing). Typing
// in a cell opens it for editing; a mouse click only selects. Every key typed in the grid or in its
// cell editor is reported with KeyTyped.
#include <QTableView>

namespace dravik {

class TNewStringGrid : public QTableView {
    Q_OBJECT

public:
    explicit TNewStringGrid(QWidget* parent = nullptr);

    // Runs the grid's key handling as if the key had been pressed.
    void SendKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Commits and closes the cell editor, if one is open; the current cell stays.
    void FinishEdit();
    bool Editing() const { return state() == EditingState; }
    using QTableView::edit; // the public edit(index) stays visible next to the override below

signals:
    void KeyTyped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
};

} // namespace dravik
