#include "ui/app/ViewSettings.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cmath>

namespace dravik {

TViewSettings::TViewSettings(QObject* parent) : QObject(parent) {}

void TViewSettings::SetZoom(int percent) {
    percent = std::clamp(percent, MinZoom, MaxZoom);
    if (percent == zoom_) return;
    zoom_ = percent;
    emit ZoomChanged(zoom_);
}

void TViewSettings::ZoomIn() {
    const auto next = std::upper_bound(ZoomSteps.begin(), ZoomSteps.end(), zoom_);
    SetZoom(next != ZoomSteps.end() ? *next : MaxZoom);
}

void TViewSettings::ZoomOut() {
    const auto next = std::lower_bound(ZoomSteps.begin(), ZoomSteps.end(), zoom_);
    SetZoom(next != ZoomSteps.begin() ? *(next - 1) : MinZoom);
}

int TViewSettings::Scaled(int pixels, int percent) {
    if (percent == DefaultZoom) return pixels;
    const int scaled = static_cast<int>(std::lround(pixels * percent / 100.0));
    return pixels > 0 ? std::max(1, scaled) : scaled;
}

void TViewSettings::SetTheme(EViewTheme theme) {
    if (theme == theme_) return;
    theme_ = theme;
    emit ThemeChanged(theme_);
}

QMenu* TViewSettings::AddViewMenu(QMainWindow& window) {
    QMenu* view = nullptr;
    for (QAction* entry : window.menuBar()->actions())
        if (entry->menu() != nullptr && entry->text() == QStringLiteral("&View")) view = entry->menu();
    if (view == nullptr)
        view = window.menuBar()->addMenu(QStringLiteral("&View"));
    else if (!view->isEmpty())
        view->addSeparator();
    AddZoomItems(*view, window);
    AddThemeItems(*view, window);
    return view;
}

TZoomActions TViewSettings::AddZoomItems(QMenu& menu, QWidget& window) {
    const auto add = [&](const QString& caption, const QList<QKeySequence>& keys,
                         void (TViewSettings::*command)()) {
        auto* action = new QAction(caption, &window);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, command);
        menu.addAction(action);
        window.addAction(action);
        return action;
    };
    TZoomActions actions;
    // Ctrl+= too: on most keyboards "+" needs Shift.
    actions.ZoomIn = add(QStringLiteral("Zoom &In"),
                         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
                         &TViewSettings::ZoomIn);
    actions.ZoomOut =
        add(QStringLiteral("Zoom &Out"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, &TViewSettings::ZoomOut);
    actions.ActualSize =
        add(QStringLiteral("&Actual Size"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, &TViewSettings::ActualSize);
    return actions;
}

void TViewSettings::AddThemeItems(QMenu& /*menu*/, QWidget& /*window*/) {}

} // namespace dravik
