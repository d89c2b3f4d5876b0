/*
 * Filters typing so that only characters the decimal rules accept reach the line edit, and parses
 * the text whenever the value is read. Leaving the field rewrites the text as the value it stands
 * for.
 */
#include "ui/widgets/EditInteger.h"

#include "common/InputRules.h"
#include "common/UserInterface.h"

#include <QKeyEvent>

namespace dravik {

TEditInteger::TEditInteger(TUserInterface& userInterface, QWidget* parent)
    : QLineEdit(parent), userInterface_(userInterface) {
    setText("0");
}

std::int32_t TEditInteger::Value() {
    const TFieldReading reading = ReadDecimalField(text().toStdString(), minValue_, maxValue_);
    // Only unparsable text is replaced here; a number out of range stays visible while its clamped
    // value is returned.
    if (!ParseDecimal(text().toStdString())) setText(QString::fromStdString(reading.Text));
    return reading.Value;
}

void TEditInteger::SetValue(std::int32_t value) {
    const auto clamped = static_cast<std::int32_t>(ClampToRange(value, minValue_, maxValue_));
    setText(QString::number(clamped));
}

void TEditInteger::keyPressEvent(QKeyEvent* event) {
    // Key combinations with Ctrl, Alt or Meta are editing commands (copy, paste, select all), not typing.
    const bool command =
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    const QString typed = event->text();
    // Keys without text, such as the arrows, skip the check.
    if (!command && !typed.isEmpty()) {
        for (const char32_t c : typed.toUcs4()) {
            if (!DecimalFieldAccepts(c)) {
                userInterface_.Beep();
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TEditInteger::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // With a range of 1 to 32, a typed 50 is still shown during this signal and becomes 32
    // afterwards.
    emit Exited();
    setText(QString::number(Value()));
}

} // namespace dravik
