/*
 * Draws the wires of one drawing area and turns a mouse press into the component whose value is
 * wanted. AddWire and AddBox fill the two lists; painting and hit testing read them. A press looks
 * in the boxes first, then takes the nearest wire, and emits WirePressed; pressed_ lets the next
 * release emit WireReleased once. TWireValueBox::Watch ties both signals to the value box, which
 * is visible between them. Drivers and boxes are plain pointers, so they have to stay alive until
 * Clear drops them.
 */
#include "ui/widgets/DatapathLineBox.h"

#include "engine/DataSource.h"
#include "ui/widgets/Theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace dravik {

namespace {

// How far v lies outside the range between a and b.
int Overshoot(int v, int a, int b) {
    // The ends may come in either order: between 10 and 5, v = 3 gives 2, v = 12 gives 2 and v = 7
    // gives 0.
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    return v < low ? low - v : (v > high ? v - high : 0);
}

} // namespace

int TWire::Distance(QPoint p) const {
    if (Points.size() < 2) return 10000;
    int best = 10000;
    // The offset across a segment and the overshoot past its end are added, not combined by
    // Pythagoras: from (25, 3) to the segment (0, 0)-(20, 0) it is 3 + 5 = 8.
    for (std::size_t i = 0; i + 1 < Points.size(); ++i) {
        const QPoint a = Points[i];
        const QPoint b = Points[i + 1];
        int d = 0;
        // Segments that are not vertical are measured as horizontal at a's y, which holds for the
        // axis-parallel chains AddWire builds. A segment of no length comes here and measures to
        // its point.
        if (a.x() == b.x())
            d = std::abs(p.x() - a.x()) + Overshoot(p.y(), a.y(), b.y());
        else
            d = std::abs(p.y() - a.y()) + Overshoot(p.x(), a.x(), b.x());
        best = std::min(best, d);
    }
    return best;
}

QPoint TWire::Middle() const {
    if (Points.empty()) return {};
    if (Points.size() == 1) return Points.front();
    return (Points[0] + Points[1]) / 2;
}

TLineBox::TLineBox(QWidget* parent) : QWidget(parent) {}

TWire& TLineBox::AddWire(TDataSource* driver, bool dot, QPoint start, bool horizontalFirst,
                         std::initializer_list<int> coordinates) {
    return AddWire(driver, dot, start, horizontalFirst, std::vector<int>(coordinates));
}

TWire& TLineBox::AddWire(TDataSource* driver, bool dot, QPoint start, bool horizontalFirst,
                         const std::vector<int>& coordinates) {
    auto wire = std::make_unique<TWire>();
    wire->Dot = dot;
    wire->Driver = driver;
    wire->Points.push_back(start);
    QPoint current = start;
    bool horizontal = horizontalFirst;
    // From (10, 20) with horizontalFirst and the coordinates 50, 80 the points become (10, 20),
    // (50, 20), (50, 80).
    for (const int c : coordinates) {
        if (horizontal)
            current.setX(c);
        else
            current.setY(c);
        wire->Points.push_back(current);
        horizontal = !horizontal;
    }
    // The list holds pointers, so the reference returned stays valid while more wires are added,
    // until Clear.
    wires_.push_back(std::move(wire));
    update();
    return *wires_.back();
}

void TLineBox::AddBox(const QWidget* box, TDataSource* driver) {
    boxes_.push_back({box, driver});
}

void TLineBox::Clear() {
    wires_.clear();
    boxes_.clear();
    update();
}

TDataSource* TLineBox::BoxDriverAt(QPoint point) const {
    // geometry() is in the coordinates of the box's parent, so a box must be a direct child of
    // this panel to be compared with the point. Where boxes overlap, the first added wins.
    for (const TBox& box : boxes_)
        if (box.Box->isVisible() && box.Box->geometry().contains(point)) return box.Driver;
    return nullptr;
}

bool TLineBox::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    // Topmost first: the children later in the list lie above the earlier ones.
    const QObjectList& children = this->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const auto* child = qobject_cast<const QWidget*>(*it);
        if (child == nullptr || !child->isVisible() || !child->geometry().contains(help->pos())) continue;
        // A symbol without a tip ends the search, so the tip of one it covers is not shown in its
        // place.
        if (child->toolTip().isEmpty()) break;
        QToolTip::showText(help->globalPos(), child->toolTip(), this, child->geometry());
        return true;
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}

TDataSource* TLineBox::FindDriver(int x, int y) const {
    const TWire* nearest = nullptr;
    int best = 0;
    for (const auto& wire : wires_) {
        const int d = wire->Distance(QPoint(x, y));
        if (nearest == nullptr || d < best) {
            nearest = wire.get();
            best = d;
        }
    }
    // A wire at distance 9 is found, one at exactly 10 is not.
    return nearest != nullptr && best < HitDistance ? nearest->Driver : nullptr;
}

void TLineBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor colour = ThemeOf(this).Wire;
    p.setPen(QPen(colour, 1));
    for (const auto& wire : wires_) {
        if (wire->Points.size() > 1)
            p.drawPolyline(wire->Points.data(), static_cast<int>(wire->Points.size()));
        // A 3 by 3 square centred on the first point; a wire of one point has no line but still
        // gets its dot.
        if (wire->Dot && !wire->Points.empty())
            p.fillRect(wire->Points.front().x() - 1, wire->Points.front().y() - 1, 3, 3, colour);
    }
}

void TLineBox::mousePressEvent(QMouseEvent* event) {
    // The right button opens the window's pop-up menu instead.
    if (event->button() == Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    TDataSource* driver = BoxDriverAt(at);
    // A wire may run close to or under a box, so the wires are asked only when no box claims the
    // press.
    if (driver == nullptr) driver = FindDriver(at.x(), at.y());
    if (driver != nullptr) {
        pressed_ = true;
        emit WirePressed(driver, at);
    }
    event->accept();
}

void TLineBox::mouseReleaseEvent(QMouseEvent* event) {
    if (pressed_) {
        pressed_ = false;
        emit WireReleased();
    }
    event->accept();
}

// ----- TWireValueBox -----

TWireValueBox::TWireValueBox(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setMargin(1);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    // Names and values are shown literally, even if they contain characters that look like markup.
    setTextFormat(Qt::PlainText);
    hide();
}

void TWireValueBox::ShowFor(TDataSource& driver, QPoint point) {
    std::string value;
    // A driver that can't give its value shows the error text instead, and the exception stays out
    // of the signal handler.
    try {
        value = driver.ValueText();
    } catch (const std::exception& e) {
        value = e.what();
    }
    const QString line1 = QStringLiteral("Driver: ") + QString::fromStdString(driver.Name());
    const QString line2 = QStringLiteral("Value: ") + QString::fromStdString(value);
    setText(line1 + QLatin1Char('\n') + line2);
    const QFontMetrics fm = fontMetrics();
    const int w = std::max(fm.horizontalAdvance(line1), fm.horizontalAdvance(line2)) + 5 + 2 * (margin() + 1);
    const int h = 2 * fm.height() + 5 + 2 * (margin() + 1);
    int x = point.x() - w / 2;
    int y = point.y() - 3 - h;
    if (y < 0) y = point.y() + 24;
    const int parentWidth = parentWidget() != nullptr ? parentWidget()->width() : w;
    // The lower limit is applied last: a box wider than the parent starts at 0 and loses its right
    // end, not its left.
    x = std::max(0, std::min(x, parentWidth - w));
    setGeometry(x, y, w, h);
    raise();
    show();
}

void TWireValueBox::Watch(TLineBox& panel) {
    // Passing this as the context ends the connection when the box is destroyed. mapTo needs the
    // box's parent to be an ancestor of the panel.
    connect(&panel, &TLineBox::WirePressed, this, [this, &panel](TDataSource* driver, QPoint position) {
        if (driver != nullptr && parentWidget() != nullptr)
            ShowFor(*driver, panel.mapTo(parentWidget(), position));
    });
    connect(&panel, &TLineBox::WireReleased, this, &QWidget::hide);
}

} // namespace dravik
