/*
 * Shows one line of plain text that is shortened in the middle when it does not fit, with the
 * whole text as tool tip. The full string stays in the QLabel; the shortened form is worked out
 * anew from the current width for each paint and tool tip check.
 */
#include "ui/memory/ElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace dravik {

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

// QLabel::setText is not virtual and would leave the tool tip stale, so callers have to use this
// method.
void TElidedLabel::SetText(const QString& text) {
    if (text == this->text()) return;
    setText(text);
    UpdateToolTip();
}

QString TElidedLabel::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

// Lets a layout shrink the label to about two letters and an ellipsis, but asks no more than a
// short text needs.
QSize TElidedLabel::minimumSizeHint() const {
    const QSize whole = QLabel::minimumSizeHint();
    return {std::min(whole.width(), fontMetrics().horizontalAdvance(QStringLiteral("W") + QChar(0x2026) +
                                                                    QStringLiteral("W"))),
            whole.height()};
}

void TElidedLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(),
                          ShownText(), foregroundRole());
}

void TElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    UpdateToolTip();
}

// An empty tool tip shows nothing, so it appears only while the text is cut.
void TElidedLabel::UpdateToolTip() {
    setToolTip(ShownText() == text() ? QString() : text());
}

} // namespace dravik
