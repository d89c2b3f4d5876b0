#pragma once
// The view settings of the desktop program: the zoom of every drawing, diagram and grid and the colour
// theme. One object, owned by the application object, that every window follows: a window reads the
// settings when it opens and follows their signals. Nothing of the machine depends on them.
#include <QObject>

#include <array>

class QAction;
class QMainWindow;
class QMenu;
class QWidget;

namespace dravik {

enum class EViewTheme { Light, Dark, ColourBlind };

// The zoom entries a window's View menu got.
struct TZoomActions {
    QAction* ZoomIn = nullptr;
    QAction* ZoomOut = nullptr;
    QAction* ActualSize = nullptr;
};

class TViewSettings : public QObject {
    Q_OBJECT

public:
    static constexpr int MinZoom = 50;
    static constexpr int MaxZoom = 300;
    static constexpr int DefaultZoom = 100;
    // The zooms that Zoom In and Zoom Out step through, in per cent.
    static constexpr std::array<int, 12> ZoomSteps{50, 67, 75, 90, 100, 110, 125, 150, 175, 200, 250, 300};

    explicit TViewSettings(QObject* parent = nullptr);

    // The zoom in per cent of the normal size.
    int Zoom() const { return zoom_; }
    // Kept within MinZoom..MaxZoom; ZoomChanged when it changed.
    void SetZoom(int percent);
    // The next step up or down from the present zoom (which need not be a step).
    void ZoomIn();
    void ZoomOut();
    void ActualSize() { SetZoom(DefaultZoom); }
    // A length in pixels at the normal size, at the present zoom (never below 1 for a positive length).
    int Scaled(int pixels) const { return Scaled(pixels, zoom_); }
    static int Scaled(int pixels, int percent);
    // A font size in points at the normal size, at the present zoom.
    qreal ScaledPoints(qreal points) const { return points * zoom_ / 100.0; }

    EViewTheme Theme() const { return theme_; }
    // ThemeChanged when it changed.
    void SetTheme(EViewTheme theme);

    // Adds the view entries to the window's "&View" menu (created at the end of its menu bar when it has
    // none): "Zoom &In" (Ctrl++), "Zoom &Out" (Ctrl+-), "&Actual Size" (Ctrl+0), then the theme entries.
    // The actions belong to the window, so their shortcuts work there.
    QMenu* AddViewMenu(QMainWindow& window);
    // The zoom entries alone, added to the menu; the actions belong to the window.
    TZoomActions AddZoomItems(QMenu& menu, QWidget& window);
    // The theme entries ("Theme" and "Reset View Settings"), added to the menu.
    void AddThemeItems(QMenu& menu, QWidget& window);

signals:
    void ZoomChanged(int percent);
    void ThemeChanged(EViewTheme theme);

private:
    int zoom_ = DefaultZoom;
    EViewTheme theme_ = EViewTheme::Light;
};

} // namespace dravik
