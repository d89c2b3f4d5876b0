#include "ui/app/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace dravik {

namespace {

// A title bar and thin borders, for a window whose frame is not known before it is first shown.
constexpr QSize TypicalFrame(16, 40);

} // namespace

QSize FitToScreen(const QWidget& window, QSize wanted) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return wanted;
    QSize frame = window.frameGeometry().size() - window.size();
    if (frame.width() <= 0 || frame.height() <= 0) frame = frame.expandedTo(TypicalFrame);
    const QSize room = screen->availableGeometry().size() - frame;
    return wanted.boundedTo(room).expandedTo(window.minimumSize());
}

void ResizeToScreen(QWidget& window, QSize wanted) {
    window.resize(FitToScreen(window, wanted));
}

} // namespace dravik
