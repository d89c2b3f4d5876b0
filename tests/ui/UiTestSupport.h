#pragma once
// Helpers of the GUI tests: showing a window as the active one, the program and an architecture window
// on it, typing into whatever has the keyboard focus, clicking grid cells and reading their texts,
// and configuration files in a temporary folder.
#include "common/FileIO.h"
#include "common/UserInterface.h"
#include "isa/Configuration.h"
#include "isa/Program.h"
#include "ui/app/ViewSettings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>

namespace dravik::test {

// Shows the window and waits until it is the active window, so that shortcuts and focus work.
inline bool ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// What the tests of one architecture window share: the scripted user interface, the program and the
// window of type TForm on it. A test class derives from QObject first and from this.
template <typename TForm> class TFormFixture {
protected:
    // A fresh user interface and a program with the default configuration; no window.
    void NewProgram() {
        ui_ = TScriptedUserInterface();
        program_ = std::make_unique<TProgram>(ui_);
    }
    // Applies the program's configuration, opens the window on the program and shows it as the active
    // window; false when it did not become active.
    bool OpenForm() {
        program_->Apply();
        form_ = std::make_unique<TForm>(*program_, ui_, view_);
        return ShowActive(*form_);
    }
    // The window closed before the program it works on.
    void CloseAll() {
        form_.reset();
        program_.reset();
        view_.ActualSize();
    }

    TScriptedUserInterface ui_;
    TViewSettings view_;
    std::unique_ptr<TProgram> program_;
    std::unique_ptr<TForm> form_;
};

// Types the text key by key into the widget that has the keyboard focus at each key.
inline void TypeText(const QString& text) {
    for (const QChar c : text) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr) return;
        QTest::keyClick(focus, c.toLatin1());
    }
}

// Types any text, letters outside ASCII included, as key events carrying the text.
inline void TypeUnicode(const QString& text) {
    for (const QChar c : text) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr) return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(focus, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(focus, &release);
    }
}

inline void KeyToFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (QWidget* focus = QApplication::focusWidget()) QTest::keyClick(focus, key, modifiers);
}

inline void ClickCell(QAbstractItemView& view, int row, int column,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QModelIndex index = view.model()->index(row, column);
    view.scrollTo(index);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, view.visualRect(index).center());
}

// Presses the left button on one cell, moves over the cells on the way with the button held, and
// releases it on the other cell, as a user drags a selection.
inline void DragCells(QAbstractItemView& view, int fromRow, int fromColumn, int toRow, int toColumn) {
    const QAbstractItemModel* model = view.model();
    QWidget* viewport = view.viewport();
    const QPoint from = view.visualRect(model->index(fromRow, fromColumn)).center();
    const QPoint to = view.visualRect(model->index(toRow, toColumn)).center();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    constexpr int Steps = 6;
    for (int step = 1; step <= Steps; ++step) {
        const QPoint at = from + (to - from) * step / Steps;
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
}

// The text a view's model gives for a cell.
inline QString CellText(const QAbstractItemView& view, int row, int column) {
    const QAbstractItemModel* model = view.model();
    return model->data(model->index(row, column)).toString();
}

// A configuration file whose opcode count tells which file was read; opcode 0 is named.
inline std::string WriteConfiguration(const QTemporaryDir& folder, const QString& name, int opcodes) {
    TConfiguration configuration;
    configuration.SetNumberOfOpcodes(opcodes);
    configuration.SetOpcodeName(0, "load");
    TFileIO io;
    const std::string file = folder.filePath(name).toStdString();
    configuration.SaveToFile(io, file);
    return file;
}

} // namespace dravik::test
