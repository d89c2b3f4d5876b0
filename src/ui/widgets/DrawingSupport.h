#pragma once
// What the datapath drawings share: the insets of the group boxes around their wire panels, the centre
// of a widget and the small labels that name registers and blocks.
#include <QFont>
#include <QString>
#include <QWidget>

namespace dravik {

class TDatapathLabel;

namespace drawing {

// Frame insets of the group boxes: the wire panels fill the frames inside them.
inline constexpr int FrameSide = 6;
inline constexpr int FrameTop = 18;

inline int CentreX(const QWidget* w) {
    return w->x() + w->width() / 2;
}
inline int CentreY(const QWidget* w) {
    return w->y() + w->height() / 2;
}

// The font of the names: the widget's at 85 per cent of its size.
QFont SmallFont(const QWidget* widget);

// A label of the text in the font, sized to it, in the area.
TDatapathLabel* NewLabel(const QString& text, QWidget* area, const QFont& font);

} // namespace drawing

} // namespace dravik
