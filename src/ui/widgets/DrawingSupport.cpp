/*
 * Builds the small name labels of the drawings, with a font scaled from a widget's own.
 */
#include "ui/widgets/DrawingSupport.h"

#include "ui/widgets/DatapathWidgets.h"

namespace dravik::drawing {

QFont SmallFont(const QWidget* widget) {
    QFont small = widget->font();
    small.setPointSizeF(widget->font().pointSizeF() * 0.85);
    return small;
}

TDatapathLabel* NewLabel(const QString& text, QWidget* area, const QFont& font) {
    auto* label = new TDatapathLabel(text, area);
    label->setFont(font);
    // Comes after the font, because the size depends on it.
    label->adjustSize();
    return label;
}

} // namespace dravik::drawing
