/*
 * Paints the program picture entirely in code, at a fixed size, with no image file. Paint draws in
 * layers, later ones over earlier ones: background and grid, title, the row of stage boxes, the
 * instruction diagram with its cycle numbers, and the clock line. Both the boxes and the diagram
 * take their names and colours from one stage table, so they always match.
 */
#include "ui/app/DravikPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace dravik {

namespace {

struct TStage {
    const char* Name;
    QColor Color;
};

// Built on the first call and reused by every later paint.
const std::array<TStage, 5>& Stages() {
    static const std::array<TStage, 5> stages = {{{"IF", QColor(0xE8, 0xA3, 0x3D)},
                                                  {"ID", QColor(0x5C, 0xB8, 0x5C)},
                                                  {"EX", QColor(0xD9, 0x53, 0x4F)},
                                                  {"MEM", QColor(0x5B, 0xC0, 0xDE)},
                                                  {"WB", QColor(0x9B, 0x59, 0xB6)}}};
    return stages;
}

// Draws the line and a filled head with its tip at the end point, 5 pixels long and 6 high. The
// head always points right, so only horizontal arrows from left to right look correct.
void DrawArrow(QPainter& painter, QPointF from, QPointF to) {
    painter.drawLine(from, to);
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(to.x() - 5, to.y() - 3);
    head.lineTo(to.x() - 5, to.y() + 3);
    head.closeSubpath();
    painter.fillPath(head, painter.pen().color());
}

} // namespace

TDravikPicture::TDravikPicture(QWidget* parent) : QWidget(parent) {
    setFixedSize(PictureWidth, PictureHeight);
}

void TDravikPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint(painter, QPoint(0, 0));
}

void TDravikPicture::Paint(QPainter& painter, const QPoint& origin) {
    // Paired with the restore at the end: the caller's origin, clip, pen, brush and font come back
    // unchanged.
    painter.save();
    painter.translate(origin);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Set after the translation, so the clip moves with the origin and nothing is painted outside
    // the picture's own area.
    painter.setClipRect(0, 0, PictureWidth, PictureHeight);

    // Background: a dark blue board with a faint grid.
    QLinearGradient background(0, 0, 0, PictureHeight);
    background.setColorAt(0, QColor(0x0D, 0x2A, 0x4A));
    background.setColorAt(1, QColor(0x1E, 0x5A, 0x8A));
    painter.fillRect(0, 0, PictureWidth, PictureHeight, background);
    painter.setPen(QPen(QColor(255, 255, 255, 22), 1));
    for (int x = 0; x < PictureWidth; x += 16)
        painter.drawLine(x, 0, x, PictureHeight);
    for (int y = 0; y < PictureHeight; y += 16)
        painter.drawLine(0, y, PictureWidth, y);

    // Title.
    QFont title = painter.font();
    title.setPixelSize(30);
    title.setBold(true);
    painter.setFont(title);
    // The translucent black copy, 2 pixels right and down, goes first and becomes the shadow of
    // the white title.
    painter.setPen(QColor(0, 0, 0, 90));
    painter.drawText(QRect(2, 8, PictureWidth, 40), Qt::AlignCenter, QStringLiteral("Dravik"));
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 6, PictureWidth, 40), Qt::AlignCenter, QStringLiteral("Dravik"));

    // The five stages with the arrows between them.
    const auto& stages = Stages();
    constexpr int boxWidth = 48, boxHeight = 24, gap = 12, top = 56;
    // Five boxes and four gaps: 5 * 48 + 4 * 12 = 288 pixels, centred in the picture.
    constexpr int rowWidth = 5 * boxWidth + 4 * gap;
    constexpr int left = (PictureWidth - rowWidth) / 2;
    QFont label = painter.font();
    label.setPixelSize(11);
    painter.setFont(label);
    for (int i = 0; i < 5; ++i) {
        const QRectF box(left + i * (boxWidth + gap), top, boxWidth, boxHeight);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(stages[static_cast<std::size_t>(i)].Color);
        painter.drawRoundedRect(box, 4, 4);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, QString::fromLatin1(stages[static_cast<std::size_t>(i)].Name));
        // No arrow follows the last box. Each arrow runs from 2 to 11 pixels into the 12 pixel
        // gap, so its tip stops 1 pixel short of the next box.
        if (i < 4) {
            painter.setPen(QPen(Qt::white, 1.5));
            DrawArrow(painter, QPointF(box.right() + 2, box.center().y()),
                      QPointF(box.right() + gap - 1, box.center().y()));
        }
    }

    // Instructions flowing through the pipeline, one cycle apart.
    static const char* const program[] = {"lw", "add", "sub", "sw", "beq"};
    constexpr int cell = 22, cellHeight = 15, gridTop = 96, gridLeft = 58;
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPixelSize(10);
    painter.setFont(mono);
    for (int row = 0; row < 5; ++row) {
        // Rows are 18 pixels apart: they start at 96, 114, 132, 150 and 168, and the last ends at
        // 183, above the clock.
        const int y = gridTop + row * (cellHeight + 3);
        painter.setPen(QColor(0xDD, 0xE8, 0xF2));
        painter.drawText(QRect(10, y, gridLeft - 16, cellHeight), Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromLatin1(program[row]));
        for (int stage = 0; stage < 5; ++stage) {
            // Each row starts one column later than the one above, so the column is row + stage.
            // For "add" (row 1) in EX (stage 2) that is column 3, x = 58 + 3 * 22 = 124, under
            // cycle number 4.
            const QRectF box(gridLeft + (row + stage) * cell, y, cell - 2, cellHeight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(stages[static_cast<std::size_t>(stage)].Color.lighter(110));
            painter.drawRect(box);
            painter.setPen(QColor(0x10, 0x10, 0x10));
            // Two letters fit the narrow cell, so MEM appears as "ME".
            painter.drawText(box, Qt::AlignCenter,
                             QString::fromLatin1(stages[static_cast<std::size_t>(stage)].Name).left(2));
        }
    }
    // Cycle numbers above the diagram.
    painter.setPen(QColor(255, 255, 255, 150));
    // Nine columns: the last instruction (row 4) reaches WB (stage 4) in column 8, which is
    // labelled 9.
    for (int cycle = 0; cycle < 9; ++cycle)
        painter.drawText(QRect(gridLeft + cycle * cell, gridTop - 13, cell - 2, 12), Qt::AlignCenter,
                         QString::number(cycle + 1));

    // The clock.
    QPainterPath clock;
    constexpr int low = 226, high = 212, period = 24;
    clock.moveTo(10, low);
    // Each pass adds one period, 12 pixels low and then 12 high; y grows downwards, so the high
    // level has the smaller value. A period that would cross the 10 pixel right margin is left
    // out.
    for (int x = 10; x + period <= PictureWidth - 10; x += period) {
        clock.lineTo(x + period / 2, low);
        clock.lineTo(x + period / 2, high);
        clock.lineTo(x + period, high);
        clock.lineTo(x + period, low);
    }
    // The brush still holds the last stage's colour, and drawPath would fill the waveform with it.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xF5, 0xD7, 0x6E), 2));
    painter.drawPath(clock);

    painter.restore();
}

} // namespace dravik
