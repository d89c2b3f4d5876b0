/*
 * Passes the field's text, bounds and digit count to the input rules and shows the text they give
 * back. A step reads the text first, so it starts from what was typed even before a commit.
 */
#include "ui/widgets/HexSpin.h"

#include "common/InputRules.h"

#include <QFontMetrics>
#include <QLineEdit>

namespace dravik {

THexSpin::THexSpin(TUserInterface& userInterface, QWidget* parent) : TTextSpin(userInterface, parent) {
    // Uses the default digits and range; changing those later leaves the shown text as it is until
    // the next read, set or step.
    SetValue(0);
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

void THexSpin::StepText(int steps) {
    SetValue(StepHex(Value(), increment_, steps, minValue_, maxValue_));
}

int THexSpin::TextWidth(const QFontMetrics& metrics) const {
    // Measures a run of D as long as the digit count, at least one, plus 8 pixels.
    return metrics.horizontalAdvance(QString(qMax(digits_, 1), QLatin1Char('D'))) + 8;
}

} // namespace dravik
