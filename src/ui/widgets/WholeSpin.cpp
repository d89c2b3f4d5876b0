/*
 * Lets a spin field hold an out-of-range integer while it is being typed, and brings it into range
 * only when the text is turned into a value.
 */
#include "ui/widgets/WholeSpin.h"

#include "common/InputRules.h"

#include <algorithm>

namespace dravik {

TWholeSpin::TWholeSpin(QWidget* parent) : QSpinBox(parent) {
    setKeyboardTracking(false);
}

QValidator::State TWholeSpin::validate(QString& input, int&) const {
    const QString text = input.trimmed();
    // A lone sign stays Intermediate, so that typing -5 can begin.
    if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("+"))
        return QValidator::Intermediate;
    return ParseDecimal(text.toStdString()) ? QValidator::Acceptable : QValidator::Invalid;
}

int TWholeSpin::valueFromText(const QString& text) const {
    const auto parsed = ParseDecimal(text.trimmed().toStdString());
    return parsed ? std::clamp(*parsed, minimum(), maximum()) : value();
}

} // namespace dravik
