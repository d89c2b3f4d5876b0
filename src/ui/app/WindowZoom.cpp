#include "ui/app/WindowZoom.h"

#include "ui/app/ViewSettings.h"

#include <QFont>
#include <QHeaderView>
#include <QMainWindow>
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

// A length at one zoom, at another: rounded up, so that a width fitted to a text still holds it.
int Rescaled(int pixels, int fromPercent, int toPercent) {
    if (pixels <= 0 || fromPercent == toPercent) return pixels;
    return static_cast<int>(std::ceil(pixels * static_cast<double>(toPercent) / fromPercent - 1e-9));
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

void ZoomGrid(QTableView& grid, int fromPercent, int toPercent) {
    for (QHeaderView* header : {grid.horizontalHeader(), grid.verticalHeader()}) {
        header->setDefaultSectionSize(Rescaled(header->defaultSectionSize(), fromPercent, toPercent));
        if (header->minimumSectionSize() > 0)
            header->setMinimumSectionSize(Rescaled(header->minimumSectionSize(), fromPercent, toPercent));
    }
    QHeaderView* columns = grid.horizontalHeader();
    for (int column = 0; column < columns->count(); ++column)
        if (!columns->isSectionHidden(column) && columns->sectionResizeMode(column) != QHeaderView::Stretch)
            columns->resizeSection(column, Rescaled(columns->sectionSize(column), fromPercent, toPercent));
}

} // namespace

void ApplyZoom(QWidget& window, int fromPercent, int toPercent) {
    if (fromPercent == toPercent) return;
    // Fonts first, the window's before its widgets', so that the sizes fitted afterwards see them.
    QFont normal;
    if (NormalFont(window, true, normal)) window.setFont(Zoomed(normal, toPercent));
    const QList<QWidget*> widgets = window.findChildren<QWidget*>();
    for (QWidget* widget : widgets)
        if (NormalFont(*widget, false, normal)) widget->setFont(Zoomed(normal, toPercent));
    for (QWidget* widget : widgets) {
        // A width fixed for a text (a field of so many digits, a status field).
        if (widget->isWindow()) continue;
        if (widget->minimumWidth() > 0 && widget->minimumWidth() == widget->maximumWidth())
            widget->setFixedWidth(Rescaled(widget->minimumWidth(), fromPercent, toPercent));
        else if (widget->minimumWidth() > 0 && !widget->inherits("QHeaderView"))
            widget->setMinimumWidth(Rescaled(widget->minimumWidth(), fromPercent, toPercent));
        if (auto* grid = qobject_cast<QTableView*>(widget)) ZoomGrid(*grid, fromPercent, toPercent);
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
    FollowZoom(window, view, std::move(zoomed));
}

} // namespace dravik
