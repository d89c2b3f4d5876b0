#include "ui/widgets/PowerSpin.h"

#include "common/InputRules.h"
#include "common/UserInterface.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

namespace dravik {

TPowerSpin::TPowerSpin(TUserInterface& userInterface, QWidget* parent)
    : QAbstractSpinBox(parent), userInterface_(userInterface) {
    setAccelerated(false);
    setKeyboardTracking(false);
    ShowText(1);
}

std::int32_t TPowerSpin::MinValue() const {
    return PowerOf(ClampExponent(minExponent_, 0, 0));
}
std::int32_t TPowerSpin::MaxValue() const {
    return PowerOf(ClampExponent(maxExponent_, 0, 0));
}
void TPowerSpin::SetMinValue(std::int32_t value) {
    minExponent_ = PowerExponent(value);
}
void TPowerSpin::SetMaxValue(std::int32_t value) {
    maxExponent_ = PowerExponent(value);
}

void TPowerSpin::ShowText(std::int32_t value) {
    const QString text = QString::number(value);
    if (lineEdit()->text() != text) lineEdit()->setText(text);
}

std::int32_t TPowerSpin::Value() {
    const TFieldReading reading =
        ReadPowerField(lineEdit()->text().toStdString(), minExponent_, maxExponent_);
    ShowText(reading.Value);
    return reading.Value;
}

void TPowerSpin::SetValue(std::int32_t value) {
    ShowText(NormalisePower(value, minExponent_, maxExponent_));
}

int TPowerSpin::Exponent() {
    return PowerExponent(Value());
}

void TPowerSpin::SetExponent(int e) {
    ShowText(PowerOf(ClampExponent(e, minExponent_, maxExponent_)));
}

void TPowerSpin::SetArrowsOnly(bool arrowsOnly) {
    lineEdit()->setReadOnly(arrowsOnly);
}

void TPowerSpin::stepBy(int steps) {
    if (isReadOnly()) {
        userInterface_.Beep();
        return;
    }
    ShowText(StepPower(Value(), steps, minExponent_, maxExponent_));
    emit ValueEdited();
}

QAbstractSpinBox::StepEnabled TPowerSpin::stepEnabled() const {
    return StepUpEnabled | StepDownEnabled;
}

QValidator::State TPowerSpin::validate(QString&, int&) const {
    return QValidator::Acceptable;
}

void TPowerSpin::fixup(QString&) const {}

void TPowerSpin::keyPressEvent(QKeyEvent* event) {
    // The arrow keys of a read-only field beep like its buttons.
    if (isReadOnly() && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        userInterface_.Beep();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) Commit();
    QAbstractSpinBox::keyPressEvent(event);
}

void TPowerSpin::Commit() {
    Value();
    emit ValueEdited();
}

void TPowerSpin::focusOutEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusOutEvent(event);
    Commit();
}

QSize TPowerSpin::sizeHint() const {
    ensurePolished();
    const QFontMetrics metrics(font());
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QSize content(metrics.horizontalAdvance(QStringLiteral("1073741824")) + 4,
                        lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

QSize TPowerSpin::minimumSizeHint() const {
    return sizeHint();
}

} // namespace dravik
