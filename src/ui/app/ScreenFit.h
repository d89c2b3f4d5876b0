#pragma once
// Every window opens inside the available area of its screen: the size a window asks for at its
// creation is cut to what that area holds, with room for the frame the window manager adds.
#include <QSize>

class QWidget;

namespace dravik {

// The wanted size, no larger than the available area of the window's screen less the window frame
// (its real frame once the window was shown, else a typical one).
QSize FitToScreen(const QWidget& window, QSize wanted);
// Resizes the window to FitToScreen(wanted).
void ResizeToScreen(QWidget& window, QSize wanted);

} // namespace dravik
