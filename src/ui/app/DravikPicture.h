#pragma once
// The program picture of the welcome window and the About box (320 x 240 pixels): a five-stage
// pipeline, instructions flowing through it cycle by cycle, and a clock signal.
#include <QWidget>

class QPainter;

namespace dravik {

class TDravikPicture : public QWidget {
    Q_OBJECT

public:
    static constexpr int PictureWidth = 320;
    static constexpr int PictureHeight = 240;

    explicit TDravikPicture(QWidget* parent = nullptr);

    // Draws the picture into the rectangle's top-left 320 x 240 pixels.
    static void Paint(QPainter& painter, const QPoint& origin);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace dravik
