#pragma once
// The wire panels of the datapath drawings. A TLineBox holds the wires drawn in one area of a drawing,
// each a chain of horizontal and vertical segments bound to the component that drives it, and finds
// the wire nearest to a mouse press. The other symbols of the area are placed on it. TWireValueBox is
// the small two-line box that shows the driver and the value of a pressed wire.
#include <QLabel>
#include <QPoint>
#include <QWidget>

#include <initializer_list>
#include <memory>
#include <vector>

namespace dravik {

class TDataSource;

struct TWire {
    std::vector<QPoint> Points;
    bool Dot = false;              // a junction dot at the first point
    TDataSource* Driver = nullptr; // not owned

    // The smallest distance from the point to a segment; 10000 for a wire of a single point.
    int Distance(QPoint p) const;
    // A point halfway along the first segment (for tests and tools).
    QPoint Middle() const;
};

class TLineBox : public QWidget {
    Q_OBJECT

public:
    // Presses farther away than this from every wire find nothing.
    static constexpr int HitDistance = 10;

    explicit TLineBox(QWidget* parent = nullptr);

    // A wire from the start point; each coordinate alternately moves the current point to a new x or
    // a new y (a new x first when horizontalFirst is set) and adds the point. The wire is added last.
    TWire& AddWire(TDataSource* driver, bool dot, QPoint start, bool horizontalFirst,
                   std::initializer_list<int> coordinates);
    TWire& AddWire(TDataSource* driver, bool dot, QPoint start, bool horizontalFirst,
                   const std::vector<int>& coordinates);
    // A box on the panel that shows the driver's value: a press inside it reports the driver as a
    // press on one of its wires would, so a text cut at the box's edge can be read whole.
    void AddBox(const QWidget* box, TDataSource* driver);
    // Destroys every wire and forgets every box.
    void Clear();
    const std::vector<std::unique_ptr<TWire>>& Wires() const { return wires_; }
    // The driver of the wire nearest to the point (the first added on equal distances), or null when
    // no wire is nearer than HitDistance.
    TDataSource* FindDriver(int x, int y) const;
    // The driver of the added box that holds the point, or null.
    TDataSource* BoxDriverAt(QPoint point) const;

signals:
    // A mouse button went down on a wire (position in this panel's coordinates) or came up again.
    void WirePressed(TDataSource* driver, QPoint position);
    void WireReleased();

protected:
    // The symbols let the mouse through to the panel: the panel shows the tooltip of the symbol under
    // the mouse.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct TBox {
        const QWidget* Box = nullptr;
        TDataSource* Driver = nullptr;
    };

    std::vector<std::unique_ptr<TWire>> wires_;
    std::vector<TBox> boxes_;
    bool pressed_ = false;
};

// "Driver: " and the driver's name, "Value: " and its value text, in the tooltip colours; hidden except
// while a mouse button is held on a wire.
class TWireValueBox : public QLabel {
    Q_OBJECT

public:
    explicit TWireValueBox(QWidget* parent);

    // Fills the box from the driver and shows it centred over the point (parent coordinates), 3 pixels
    // above it, or 24 pixels below it when there is no room above; kept inside the parent's width.
    void ShowFor(TDataSource& driver, QPoint point);
    // Connects every press and release of the panel to this box.
    void Watch(TLineBox& panel);
};

} // namespace dravik
