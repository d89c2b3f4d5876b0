/*
 * Keeps the range as exponents but the text as the number itself, with the input rules converting
 * between them. Setting, reading and stepping all end in ShowNumber, so the field shows the
 * normalised number. Even asking for the exponent goes through Value() and may rewrite the text.
 */
#include "ui/widgets/PowerSpin.h"

#include "common/InputRules.h"

#include <QFontMetrics>
#include <QLineEdit>

namespace dravik {

TPowerSpin::TPowerSpin(TUserInterface& userInterface, QWidget* parent) : TTextSpin(userInterface, parent) {
    ShowNumber(1);
}

std::int32_t TPowerSpin::MinValue() const {
    // The equal bounds passed here mean no range, so the stored exponent is not held against the
    // field's own limits.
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

void TPowerSpin::ShowNumber(std::int32_t value) {
    ShowText(QString::number(value));
}

std::int32_t TPowerSpin::Value() {
    const TFieldReading reading =
        ReadPowerField(lineEdit()->text().toStdString(), minExponent_, maxExponent_);
    ShowNumber(reading.Value);
    return reading.Value;
}

void TPowerSpin::SetValue(std::int32_t value) {
    ShowNumber(NormalisePower(value, minExponent_, maxExponent_));
}

int TPowerSpin::Exponent() {
    return PowerExponent(Value());
}

void TPowerSpin::SetExponent(int e) {
    ShowNumber(PowerOf(ClampExponent(e, minExponent_, maxExponent_)));
}

void TPowerSpin::SetArrowsOnly(bool arrowsOnly) {
    lineEdit()->setReadOnly(arrowsOnly);
}

void TPowerSpin::StepText(int steps) {
    ShowNumber(StepPower(Value(), steps, minExponent_, maxExponent_));
}

int TPowerSpin::TextWidth(const QFontMetrics& metrics) const {
    // This is 2 to the power 30, the largest power of two in a signed 32-bit integer, so no valid
    // value has more digits.
    return metrics.horizontalAdvance(QStringLiteral("1073741824")) + 4;
}

} // namespace dravik
