#include "ui/app/WindowZoom.h"

#include "ui/app/ScreenFit.h"
#include "ui/app/Shortcuts.h"
#include "ui/app/ViewSettings.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QPointF>
#include <QPointer>
#include <QTableView>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace dravik {

namespace {

// The property that keeps a widget's font at the normal size.
constexpr const char* NormalFontProperty = "dravikNormalFont";

QFont Zoomed(QFont font, int percent) {
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * percent / 100.0);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * percent / 100.0))));
    return font;
}

// How wide and high a widget's text is: the sizes fitted to texts scale as it does (a small font
// shrinks less than the zoom, a large one may grow more).
struct TTextSize {
    qreal Width = 0;
    qreal Height = 0;
};

TTextSize TextSize(const QWidget& widget) {
    const QFontMetricsF metrics(widget.font());
    return {metrics.horizontalAdvance(QStringLiteral("0123456789ABCDEFabcdefghijklmnopqrstuvwxyz")),
            metrics.height()};
}

// The property that keeps how much wider and higher a widget's text is than at the normal size.
constexpr const char* TextScaleProperty = "dravikTextScale";

// A length of the widget, kept under the key at the normal size, at a new scale of its text: rounded
// up, so that a width fitted to a text still holds it (a tenth of a pixel over is only the scale's
// rounding). A length the window set itself since the last zoom is taken at the old scale; one that is
// still as zoomed last comes from the length at the normal size, so that zooming back gives it exactly.
int ZoomedLength(QWidget& widget, const char* key, int current, qreal fromScale, qreal toScale) {
    if (current <= 0) return current;
    const QVariant kept = widget.property(key);
    const QPointF normalAndZoomed = kept.toPointF();
    const qreal normal = kept.isValid() && static_cast<int>(normalAndZoomed.y()) == current
                             ? normalAndZoomed.x()
                             : current / fromScale;
    const int zoomed = static_cast<int>(std::ceil(normal * toScale - 0.1));
    widget.setProperty(key, QPointF(normal, zoomed));
    return zoomed;
}

// The length as it came out (a header keeps its sections no smaller than its font needs): the length
// that zooming in and out again leaves as it is.
void KeepZoomedLength(QWidget& widget, const char* key, int actual) {
    const QVariant kept = widget.property(key);
    if (kept.isValid()) widget.setProperty(key, QPointF(kept.toPointF().x(), actual));
}

// The widget's font at the normal size: kept the first time the widget is zoomed. Only a widget that
// sets its font size itself (the window does, for its widgets) has one; the others inherit theirs.
bool NormalFont(QWidget& widget, bool isWindow, QFont& normal) {
    const QVariant kept = widget.property(NormalFontProperty);
    if (kept.isValid()) {
        normal = kept.value<QFont>();
        return true;
    }
    const bool ownSize =
        widget.testAttribute(Qt::WA_SetFont) && (widget.font().resolveMask() & QFont::SizeResolved) != 0;
    if (!isWindow && !ownSize) return false;
    normal = widget.font();
    widget.setProperty(NormalFontProperty, QVariant::fromValue(normal));
    return true;
}

// The window a widget belongs to: its menus (windows of their own) belong to the window they open in.
const QWidget* OwnerWindow(const QWidget& widget) {
    const QWidget* window = widget.window();
    while (qobject_cast<const QMenu*>(window) != nullptr && window->parentWidget() != nullptr)
        window = window->parentWidget()->window();
    return window;
}

void ZoomGrid(QTableView& grid, const QPointF& from, const QPointF& to) {
    // Setting a header's default size resizes every section to it: the columns' sizes are taken first.
    // (The least section sizes follow the headers' fonts by themselves.)
    QHeaderView* columns = grid.horizontalHeader();
    QList<int> widths;
    for (int column = 0; column < columns->count(); ++column)
        widths.append(columns->sectionSize(column));
    columns->setDefaultSectionSize(
        ZoomedLength(grid, "dravikZoomColumns", columns->defaultSectionSize(), from.x(), to.x()));
    KeepZoomedLength(grid, "dravikZoomColumns", columns->defaultSectionSize());
    QHeaderView* rows = grid.verticalHeader();
    rows->setDefaultSectionSize(
        ZoomedLength(grid, "dravikZoomRows", rows->defaultSectionSize(), from.y(), to.y()));
    KeepZoomedLength(grid, "dravikZoomRows", rows->defaultSectionSize());
    for (int column = 0; column < columns->count(); ++column) {
        // Hidden and stretched columns take what the grid gives them.
        if (columns->isSectionHidden(column) || columns->sectionResizeMode(column) == QHeaderView::Stretch ||
            (columns->stretchLastSection() && column == columns->count() - 1))
            continue;
        const QByteArray key = "dravikZoomColumn" + QByteArray::number(column);
        columns->resizeSection(column, ZoomedLength(grid, key.constData(), widths[column], from.x(), to.x()));
        KeepZoomedLength(grid, key.constData(), columns->sectionSize(column));
    }
}

} // namespace

void ApplyZoom(QWidget& window, int fromPercent, int toPercent) {
    if (fromPercent == toPercent) return;
    // The widgets of this window and its menus only: a tool window it owns follows the zoom by itself.
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.removeIf([&window](const QWidget* widget) { return OwnerWindow(*widget) != &window; });
    QList<TTextSize> before;
    before.reserve(widgets.size());
    for (const QWidget* widget : widgets)
        before.append(TextSize(*widget));
    // The fonts, the window's before its widgets'.
    QFont normal;
    if (NormalFont(window, true, normal)) window.setFont(Zoomed(normal, toPercent));
    for (QWidget* widget : widgets)
        if (NormalFont(*widget, qobject_cast<QMenu*>(widget) != nullptr, normal))
            widget->setFont(Zoomed(normal, toPercent));
    for (qsizetype k = 0; k < widgets.size(); ++k) {
        QWidget* widget = widgets[k];
        const QVariant kept = widget->property(TextScaleProperty);
        const QPointF from = kept.isValid() ? kept.toPointF() : QPointF(1, 1);
        const TTextSize after = TextSize(*widget);
        QPointF to(1, 1);
        if (toPercent != TViewSettings::DefaultZoom && before[k].Width > 0 && before[k].Height > 0)
            to =
                QPointF(from.x() * after.Width / before[k].Width, from.y() * after.Height / before[k].Height);
        widget->setProperty(TextScaleProperty, to);
        // A width fixed for a text (a field of so many digits, a status field).
        if (widget->minimumWidth() > 0 && widget->minimumWidth() == widget->maximumWidth())
            widget->setFixedWidth(
                ZoomedLength(*widget, "dravikZoomWidth", widget->minimumWidth(), from.x(), to.x()));
        else if (widget->minimumWidth() > 0 && !widget->inherits("QHeaderView"))
            widget->setMinimumWidth(
                ZoomedLength(*widget, "dravikZoomWidth", widget->minimumWidth(), from.x(), to.x()));
        if (auto* grid = qobject_cast<QTableView*>(widget)) ZoomGrid(*grid, from, to);
    }
}

void FollowZoom(QWidget& window, TViewSettings& view, std::function<void(int)> zoomed) {
    // The zoom the window is at.
    auto current = std::make_shared<int>(TViewSettings::DefaultZoom);
    const auto follow = [target = QPointer<QWidget>(&window), current,
                         zoomed = std::move(zoomed)](int percent) {
        if (target == nullptr || percent == *current) return;
        ApplyZoom(*target, *current, percent);
        *current = percent;
        if (zoomed) zoomed(percent);
    };
    QObject::connect(&view, &TViewSettings::ZoomChanged, &window, follow);
    follow(view.Zoom());
}

void FollowView(QMainWindow& window, TViewSettings& view, std::function<void(int)> zoomed) {
    view.AddViewMenu(window);
    AddShortcutsItem(window);
    // The window grows and shrinks with its contents, inside the screen.
    auto current = std::make_shared<int>(view.Zoom());
    FollowZoom(window, view, [target = &window, current, zoomed = std::move(zoomed)](int percent) {
        if (zoomed) zoomed(percent);
        const QSize size = target->size() * percent / *current;
        *current = percent;
        ResizeToScreen(*target, size.expandedTo(target->minimumSizeHint()));
    });
}

} // namespace dravik
