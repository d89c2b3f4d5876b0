/*
 * Paints the instruction formats as rows of captioned boxes beside a title column. The core model
 * works out the boxes for a given pixel width; the widget adds margins, titles and the theme's
 * colours. The rows are asked for again on each paint and nothing is cached, so a new width or
 * configuration shows at the next repaint.
 */
#include "ui/isa/EncodingPicture.h"

#include "isa/ConfigWindowModel.h"
#include "ui/widgets/Theme.h"

#include <QPainter>

namespace dravik {

namespace {

constexpr int Margin = 6;
constexpr int RowHeight = 22;
constexpr int RowGap = 6;

} // namespace

TEncodingPicture::TEncodingPicture(const TConfigWindowModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int TEncodingPicture::TitleWidth() const {
    return fontMetrics().horizontalAdvance(QStringLiteral("J-type")) + 12;
}

// A 400 pixel wide widget with a 50 pixel title column leaves 400 - 12 - 50 - 1 = 337 pixels for
// the boxes.
std::vector<TEncodingRow> TEncodingPicture::Rows() const {
    return model_.EncodingPicture(width() - 2 * Margin - TitleWidth() - 1);
}

// The height holds three rows and two gaps: 12 + 66 + 12 = 90 pixels.
QSize TEncodingPicture::sizeHint() const {
    return {2 * Margin + TitleWidth() + TConfigWindowModel::NaturalWidth() + 60,
            2 * Margin + 3 * RowHeight + 2 * RowGap};
}

QSize TEncodingPicture::minimumSizeHint() const {
    return {2 * Margin + TitleWidth() + TConfigWindowModel::NaturalWidth() + 30, sizeHint().height()};
}

void TEncodingPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const TTheme& theme = ThemeOf(this);
    painter.fillRect(rect(), palette().base());
    const std::vector<TEncodingRow> rows = Rows();
    const int left = Margin + TitleWidth();
    int top = Margin;
    for (const TEncodingRow& row : rows) {
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRect(Margin, top, TitleWidth(), RowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(row.Title));
        bool shade = false;
        for (const TEncodingBox& box : row.Boxes) {
            const QRect r(left + box.Left, top, box.Width, RowHeight);
            // The fill reaches the right and bottom edge pixels that the outline also uses, so it
            // must be painted first.
            painter.fillRect(r.adjusted(1, 1, 0, 0), theme.FieldFill[shade ? 1 : 0]);
            shade = !shade;
            painter.setPen(theme.FieldOutline);
            painter.drawRect(r.adjusted(0, 0, -1, -1));
            painter.setPen(theme.FieldText);
            painter.drawText(r, Qt::AlignCenter, QString::fromStdString(box.Caption));
        }
        top += RowHeight + RowGap;
    }
}

} // namespace dravik
