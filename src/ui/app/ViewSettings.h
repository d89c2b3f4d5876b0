#pragma once
// The view settings of the desktop program: the zoom of every drawing, diagram and grid and the colour
// theme. One object, owned by the application object, that every window follows: a window reads the
// settings when it opens and follows their signals. Nothing of the machine depends on them.
#include <QByteArray>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QSettings;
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
    // Gives the application back the palette and style it had.
    ~TViewSettings() override;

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

    // Adds the view entries to the window's "&View" menu (created before "&Help", or at the end of the
    // menu bar, when it has none): "Zoom &In" (Ctrl++), "Zoom &Out" (Ctrl+-), "&Actual Size" (Ctrl+0), then
    // the theme entries. The actions belong to the window, so their shortcuts work there.
    QMenu* AddViewMenu(QMainWindow& window);
    // The zoom entries alone, added to the menu; the actions belong to the window.
    TZoomActions AddZoomItems(QMenu& menu, QWidget& window);
    // The theme entries, added to the menu: the "&Theme" sub-menu ("&Light", "&Dark", "&Colour-blind
    // Safe", one checked) and "&Reset View Settings".
    void AddThemeItems(QMenu& menu, QWidget& window);

    // Every window paints in the present theme: the application's palette and style (those the
    // program started with for Light and Colour-blind safe, Fusion with a dark palette for Dark) and
    // the drawings' colours. Follows each ThemeChanged by itself.
    void ApplyTheme();

    // From now on the zoom, the theme and the geometry of the kept windows live in the store (the
    // user's settings of the program, or a file of a test): read from it now, written at each change.
    // Without a store nothing is kept.
    void KeepIn(std::unique_ptr<QSettings> store);
    // The user's settings of the program (organisation and program "Dravik", whatever the version).
    static std::unique_ptr<QSettings> UserStore();
    QSettings* Store() const { return store_.get(); }
    // The window opens where it was last left (its geometry kept under the key) and is kept so again
    // whenever it moves, resizes or hides. Its present geometry is its default.
    void KeepGeometry(QWidget& window, const QString& key);
    // "Reset View Settings": the normal size, the Light theme, every kept window back at its default
    // geometry, and no window geometry left in the store.
    void Reset();

signals:
    void ZoomChanged(int percent);
    void ThemeChanged(EViewTheme theme);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TKeptWindow {
        QPointer<QWidget> Window;
        QString Key;
        QByteArray Default;
    };
    void WriteView();

    int zoom_ = DefaultZoom;
    EViewTheme theme_ = EViewTheme::Light;
    // What the application had before a theme changed it.
    QPalette systemPalette_;
    QString systemStyle_;
    std::unique_ptr<QSettings> store_;
    std::vector<TKeptWindow> kept_;
};

} // namespace dravik
