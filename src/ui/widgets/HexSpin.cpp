#include "ui/widgets/HexSpin.h"

#include "common/InputRules.h"
#include "common/UserInterface.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

namespace dravik {

THexSpin::THexSpin(TUserInterface& userInterface, QWidget* parent)
    : QAbstractSpinBox(parent), userInterface_(userInterface) {
    setAccelerated(false);
    setKeyboardTracking(false);
    SetValue(0);
}

void THexSpin::ShowText(const QString& text) {
    if (lineEdit()->text() != text) lineEdit()->setText(text);
}

std::int32_t THexSpin::Value() {
    const TFieldReading reading =
        ReadHexField(lineEdit()->text().toStdString(), minValue_, maxValue_, digits_);
    ShowText(QString::fromStdString(reading.Text));
    return reading.Value;
}

void THexSpin::SetValue(std::int32_t value) {
    const auto clamped = static_cast<std::int32_t>(ClampToRange(value, minValue_, maxValue_));
    ShowText(QString::fromStdString(HexFieldText(clamped, digits_)));
}

void THexSpin::stepBy(int steps) {
    if (isReadOnly()) {
        userInterface_.Beep();
        return;
    }
    SetValue(StepHex(Value(), increment_, steps, minValue_, maxValue_));
    emit ValueEdited();
}

QAbstractSpinBox::StepEnabled THexSpin::stepEnabled() const {
    return StepUpEnabled | StepDownEnabled;
}

QValidator::State THexSpin::validate(QString&, int&) const {
    return QValidator::Acceptable;
}

void THexSpin::fixup(QString&) const {}

void THexSpin::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly() && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        userInterface_.Beep();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) Commit();
    QAbstractSpinBox::keyPressEvent(event);
}

void THexSpin::Commit() {
    Value();
    emit ValueEdited();
}

void THexSpin::focusOutEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusOutEvent(event);
    Commit();
}

QSize THexSpin::sizeHint() const {
    ensurePolished();
    const QFontMetrics metrics(font());
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QSize content(metrics.horizontalAdvance(QString(qMax(digits_, 1), QLatin1Char('D'))) + 8,
                        lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

QSize THexSpin::minimumSizeHint() const {
    return sizeHint();
}

} // namespace dravik
