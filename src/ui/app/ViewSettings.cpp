/*
 * Holds one zoom and one theme and passes every change on by signal. A setter stores the new value
 * first and then emits; the object's own connections repaint the application and write the store,
 * and the windows' menus and zoom follow the same signals. Until KeepIn hands over a store nothing
 * is written, though zoom, theme and Reset work. Window geometry takes a separate path:
 * KeepGeometry registers a window and eventFilter saves it as it moves, resizes or hides.
 */
#include "ui/app/ViewSettings.h"

#include "ui/widgets/Theme.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace dravik {

namespace {

// The keys of the store.
constexpr const char* ZoomKey = "View/Zoom";
constexpr const char* ThemeKey = "View/Theme";
constexpr const char* GeometryGroup = "Geometry";

// A view theme is the drawing theme of the same number.
static_assert(static_cast<int>(EViewTheme::Light) == TTheme::Light &&
              static_cast<int>(EViewTheme::Dark) == TTheme::Dark &&
              static_cast<int>(EViewTheme::ColourBlind) == TTheme::ColourBlind);

// The themes as the store names them, in EViewTheme order.
constexpr std::array<const char*, 3> ThemeNames{"Light", "Dark", "ColourBlind"};

// The key "Main" becomes "Geometry/Main". Every geometry has to sit under this group, because
// Reset clears them by removing the group as a whole.
QString GeometryKey(const QString& key) {
    return QString::fromLatin1(GeometryGroup) + QLatin1Char('/') + key;
}

} // namespace

TViewSettings::TViewSettings(QObject* parent) : QObject(parent) {
    // Palette and style exist only with a QApplication. Under a plain QCoreApplication, or none,
    // both fields stay at their defaults, and ApplyTheme returns early by the same test.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        systemPalette_ = QApplication::palette();
        systemStyle_ = QApplication::style()->name();
    }
    connect(this, &TViewSettings::ThemeChanged, this, &TViewSettings::ApplyTheme);
    connect(this, &TViewSettings::ThemeChanged, this, &TViewSettings::WriteView);
    connect(this, &TViewSettings::ZoomChanged, this, &TViewSettings::WriteView);
}

TViewSettings::~TViewSettings() {
    if (theme_ == EViewTheme::Light) return;
    // Set directly rather than through SetTheme: no ThemeChanged goes out, so WriteView does not
    // run and the store still holds the user's theme for the next start.
    theme_ = EViewTheme::Light;
    ApplyTheme();
}

void TViewSettings::SetZoom(int percent) {
    percent = std::clamp(percent, MinZoom, MaxZoom);
    // Compared after the clamp, so asking for 320 while at 300 emits nothing and writes nothing.
    if (percent == zoom_) return;
    zoom_ = percent;
    emit ZoomChanged(zoom_);
}

void TViewSettings::ZoomIn() {
    // The first step strictly above the zoom: 100 and 105 both go to 110. At 300 there is none,
    // and SetZoom(MaxZoom) changes nothing.
    const auto next = std::upper_bound(ZoomSteps.begin(), ZoomSteps.end(), zoom_);
    SetZoom(next != ZoomSteps.end() ? *next : MaxZoom);
}

void TViewSettings::ZoomOut() {
    // The first step not below the zoom, then one back: 105 finds 110 and goes to 100, while 100
    // finds itself and goes to 90. At 50 there is nothing before it and the zoom stays.
    const auto next = std::lower_bound(ZoomSteps.begin(), ZoomSteps.end(), zoom_);
    SetZoom(next != ZoomSteps.begin() ? *(next - 1) : MinZoom);
}

int TViewSettings::Scaled(int pixels, int percent) {
    if (percent == DefaultZoom) return pixels;
    // Rounded to the nearest pixel, halves away from zero: 15 at 150 per cent is 22.5 and gives
    // 23. Zero and negative lengths are scaled without the lower limit of 1.
    const int scaled = static_cast<int>(std::lround(pixels * percent / 100.0));
    return pixels > 0 ? std::max(1, scaled) : scaled;
}

void TViewSettings::SetTheme(EViewTheme theme) {
    if (theme == theme_) return;
    // Stored before the signal, since ApplyTheme and WriteView read theme_ and not the signal's
    // argument.
    theme_ = theme;
    emit ThemeChanged(theme_);
}

QMenu* TViewSettings::AddViewMenu(QMainWindow& window) {
    QMenu* view = nullptr;
    QAction* help = nullptr;
    for (QAction* entry : window.menuBar()->actions()) {
        // Menus are found by their exact text, ampersand included; a "View" without it would not
        // match and a second menu would be made.
        if (entry->menu() != nullptr && entry->text() == QStringLiteral("&View")) view = entry->menu();
        if (entry->menu() != nullptr && entry->text() == QStringLiteral("&Help")) help = entry;
    }
    if (view == nullptr) {
        // Before Help, which stays the last menu.
        view = new QMenu(QStringLiteral("&View"), window.menuBar());
        // With no Help menu, help is null and insertMenu appends at the end.
        window.menuBar()->insertMenu(help, view);
    } else if (!view->isEmpty()) {
        view->addSeparator();
    }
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
        // Added to the window as well as the menu, so that the window itself carries the
        // shortcuts. The window is also the parent, so the actions are deleted with it.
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

void TViewSettings::AddThemeItems(QMenu& menu, QWidget& window) {
    menu.addSeparator();
    QMenu* themes = menu.addMenu(QStringLiteral("&Theme"));
    auto* group = new QActionGroup(themes);
    group->setExclusive(true);
    const std::array<QString, 3> captions{QStringLiteral("&Light"), QStringLiteral("&Dark"),
                                          QStringLiteral("&Colour-blind Safe")};
    std::array<QAction*, 3> actions{};
    for (std::size_t k = 0; k < captions.size(); ++k) {
        // The position in captions is the EViewTheme value, so both must keep the same order.
        const auto theme = static_cast<EViewTheme>(k);
        QAction* action = themes->addAction(captions[k]);
        action->setCheckable(true);
        action->setChecked(theme == theme_);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, theme] { SetTheme(theme); });
        actions[k] = action;
    }
    // Keeps the check mark right when the theme changes elsewhere, by another window's menu,
    // KeepIn or Reset. setChecked does not emit triggered, so this does not call SetTheme again.
    // The group is the context object: it shares its parent menu with the actions, and the
    // connection ends with it.
    connect(this, &TViewSettings::ThemeChanged, group,
            [actions](EViewTheme theme) { actions[static_cast<std::size_t>(theme)]->setChecked(true); });
    QAction* reset = menu.addAction(QStringLiteral("&Reset View Settings"));
    connect(reset, &QAction::triggered, this, &TViewSettings::Reset);
    window.addAction(reset);
}

void TViewSettings::ApplyTheme() {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (application == nullptr) return;
    const TTheme& theme = ThemeOf(static_cast<TTheme::TKind>(theme_));
    SetObjectTheme(*application, theme.Kind);
    // A theme that names no style takes the one the application started with. If that is empty
    // too, the present style stays.
    const QString style = theme.StyleName().isEmpty() ? systemStyle_ : theme.StyleName();
    if (!style.isEmpty() && style.compare(QApplication::style()->name(), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(style);
    // After the style, so that this palette is the one left in force once a style change is done.
    QApplication::setPalette(theme.Palette(systemPalette_));
    // A theme of the same palette changes only the drawings' own colours.
    for (QWidget* widget : QApplication::allWidgets())
        widget->update();
}

void TViewSettings::KeepIn(std::unique_ptr<QSettings> store) {
    store_ = std::move(store);
    if (!store_) return;
    // Both read before either is set: each change writes both.
    bool ok = false;
    // ok stays false for a missing or non-numeric entry, and the present zoom is kept. A number
    // out of range is clamped by SetZoom: a stored 500 opens at 300.
    const int zoom = store_->value(QString::fromLatin1(ZoomKey)).toInt(&ok);
    const QString theme = store_->value(QString::fromLatin1(ThemeKey)).toString();
    if (ok) SetZoom(zoom);
    // A name that matches none of the three leaves the theme as it is.
    for (std::size_t k = 0; k < ThemeNames.size(); ++k)
        if (theme == QString::fromLatin1(ThemeNames[k])) SetTheme(static_cast<EViewTheme>(k));
    // Windows registered before the store came get their stored place here; later ones get it in
    // KeepGeometry.
    for (const TKeptWindow& kept : kept_)
        if (kept.Window) {
            const QByteArray geometry = store_->value(GeometryKey(kept.Key)).toByteArray();
            if (!geometry.isEmpty()) kept.Window->restoreGeometry(geometry);
        }
}

std::unique_ptr<QSettings> TViewSettings::UserStore() {
    // The organisation name is read at the time of the call, so it has to be set on the
    // application beforehand.
    return std::make_unique<QSettings>(QCoreApplication::organizationName(), QStringLiteral("Dravik"));
}

void TViewSettings::WriteView() {
    if (!store_) return;
    store_->setValue(QString::fromLatin1(ZoomKey), zoom_);
    store_->setValue(QString::fromLatin1(ThemeKey),
                     QString::fromLatin1(ThemeNames[static_cast<std::size_t>(theme_)]));
}

void TViewSettings::KeepGeometry(QWidget& window, const QString& key) {
    // Entries of destroyed windows have a null pointer and are dropped here, so the list does not
    // grow as windows come and go.
    std::erase_if(kept_, [](const TKeptWindow& kept) { return kept.Window.isNull(); });
    for (const TKeptWindow& kept : kept_)
        if (kept.Window == &window) return;
    // The default is taken before the stored geometry is restored; otherwise Reset would bring the
    // window back to where it was last left. A second call for the same window returned above, so
    // its first default and key stand.
    kept_.push_back({&window, key, window.saveGeometry()});
    if (store_) {
        const QByteArray geometry = store_->value(GeometryKey(key)).toByteArray();
        if (!geometry.isEmpty()) window.restoreGeometry(geometry);
    }
    // Installed last, so that events sent during the restore above are not saved again.
    window.installEventFilter(this);
}

bool TViewSettings::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (store_ && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Hide)) {
        for (const TKeptWindow& kept : kept_) {
            // Full screen is a passing state (Presentation Mode), not a place to open in.
            if (kept.Window != watched || kept.Window->isFullScreen()) continue;
            // Moves and resizes of a window that is not shown are not saved, but Hide is let
            // through, as the window may already count as invisible then.
            if (!kept.Window->isVisible() && type != QEvent::Hide) continue;
            store_->setValue(GeometryKey(kept.Key), kept.Window->saveGeometry());
        }
    }
    return QObject::eventFilter(watched, event);
}

void TViewSettings::Reset() {
    // Before the geometries: a window that follows the zoom resizes with it. Going from 200 to 100
    // per cent afterwards would halve the default size just restored.
    SetZoom(DefaultZoom);
    SetTheme(EViewTheme::Light);
    for (const TKeptWindow& kept : kept_)
        if (kept.Window && !kept.Window->isFullScreen()) kept.Window->restoreGeometry(kept.Default);
    // Last, because restoring a shown window can send Move and Resize events, for which
    // eventFilter writes geometry back into this group.
    if (store_) store_->remove(QString::fromLatin1(GeometryGroup));
}

} // namespace dravik
