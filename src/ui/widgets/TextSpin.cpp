/*
 * Leads arrow steps to StepText and typed text to ReadText, then emits ValueEdited in both cases.
 * Validation accepts everything and fixup changes nothing, so unfinished text stays as typed until
 * a read normalises it.
 */
#include "ui/widgets/TextSpin.h"

#include "common/UserInterface.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

namespace dravik {

TTextSpin::TTextSpin(TUserInterface& userInterface, QWidget* parent)
    : QAbstractSpinBox(parent), userInterface_(userInterface) {
    setAccelerated(false);
    setKeyboardTracking(false);
}

void TTextSpin::ShowText(const QString& text) {
    // Setting the text moves the cursor to the end and drops the selection and undo history, so
    // equal text is left alone.
    if (lineEdit()->text() != text) lineEdit()->setText(text);
}

void TTextSpin::stepBy(int steps) {
    if (isReadOnly()) {
        userInterface_.Beep();
        return;
    }
    StepText(steps);
    emit ValueEdited();
}

QAbstractSpinBox::StepEnabled TTextSpin::stepEnabled() const {
    // Qt's default for a read-only field is no steps at all, and then stepBy would not run to
    // beep.
    return StepUpEnabled | StepDownEnabled;
}

QValidator::State TTextSpin::validate(QString&, int&) const {
    return QValidator::Acceptable;
}

void TTextSpin::fixup(QString&) const {}

void TTextSpin::keyPressEvent(QKeyEvent* event) {
    // The arrow keys of a read-only field beep like its buttons.
    if (isReadOnly() && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        userInterface_.Beep();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) Commit();
    QAbstractSpinBox::keyPressEvent(event);
}

void TTextSpin::Commit() {
    ReadText();
    // Emitted without comparing values: Enter followed by leaving the field reports twice, so
    // receivers must accept an unchanged value.
    emit ValueEdited();
}

void TTextSpin::focusOutEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusOutEvent(event);
    Commit();
}

QSize TTextSpin::sizeHint() const {
    ensurePolished();
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QSize content(TextWidth(QFontMetrics(font())), lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

QSize TTextSpin::minimumSizeHint() const {
    return sizeHint();
}

} // namespace dravik
