/*
 * Paints the symbols of a datapath drawing and works out the sizes that their text and connections
 * need. MakeSymbol lets the mouse through to the wire panel below. Setters store a value and ask
 * for a repaint; the paint events then take colours from the palette and the theme, so a change of
 * either needs no stored copy updated. Register boxes, multiplexers and square shapes correct
 * their own size from resizeEvent, and each tests first whether a correction is needed, which ends
 * the recursion. A register box whose text is cut carries the full text as its tooltip.
 */
#include "ui/widgets/DatapathWidgets.h"

#include "common/Errors.h"
#include "engine/Registers.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPolygon>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

namespace dravik {

namespace {

QColor ButtonFace(const QWidget& w) {
    return w.palette().color(QPalette::Button);
}
QColor Highlight(const QWidget& w) {
    return w.palette().color(QPalette::Light);
}
QColor Shadow(const QWidget& w) {
    return w.palette().color(QPalette::Dark);
}
QColor WindowText(const QWidget& w) {
    return w.palette().color(QPalette::WindowText);
}

// The symbols are pictures: a press on one belongs to the wire panel under it.
void MakeSymbol(QWidget& w) {
    w.setAttribute(Qt::WA_TransparentForMouseEvents);
    w.setFocusPolicy(Qt::NoFocus);
}

// Fills a polygon in the colour with a 2-pixel button-face outline, then lights its upper-left edges
// and shades its lower-right ones. Each corner pair (i, i + 1) is an edge; lit says which are lit.
void PaintRaisedPolygon(QPainter& p, const QWidget& w, const QPolygon& shape, const QColor& color,
                        const std::vector<bool>& lit) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ButtonFace(w), 2));
    p.setBrush(color);
    p.drawPolygon(shape);
    for (int i = 0; i < shape.size(); ++i) {
        const QPoint a = shape[i];
        // The modulo joins the last corner to the first, closing the outline.
        const QPoint b = shape[(i + 1) % shape.size()];
        // lit is read without a range check, so it needs an entry for each corner.
        if (lit[static_cast<std::size_t>(i)]) {
            p.setPen(Highlight(w));
            p.drawLine(a, b);
        } else {
            p.setPen(WindowText(w));
            p.drawLine(a, b);
            p.setPen(Shadow(w));
            // The second line lies one pixel up and left, inside the shape, so a shaded edge is
            // two pixels thick.
            p.drawLine(a - QPoint(1, 1), b - QPoint(1, 1));
        }
    }
}

// The text broken after some of its "+" into at most the given number of lines, so that the widest
// line is as narrow as it can be; with its width.
struct TBrokenText {
    QStringList Lines;
    int Widest = 0;
};

TBrokenText BreakText(const QString& text, const QFontMetrics& fm, int lines) {
    TBrokenText best{{text}, fm.horizontalAdvance(text)};
    if (lines < 2) return best;
    // Tries each "+" that has text after it as the first break and lets the recursion break the
    // rest best. With characters of equal width, "A+B+C" in two lines can be "A+" / "B+C" (3 wide)
    // or "A+B+" / "C" (4 wide); the first is taken.
    for (qsizetype i = text.indexOf(QLatin1Char('+')); i >= 0 && i + 1 < text.size();
         i = text.indexOf(QLatin1Char('+'), i + 1)) {
        const QString head = text.left(i + 1);
        TBrokenText rest = BreakText(text.mid(i + 1), fm, lines - 1);
        const int widest = std::max(fm.horizontalAdvance(head), rest.Widest);
        // Only a strictly narrower result replaces the best so far, so a break that gains nothing
        // is not made and the earliest of equal breaks stays.
        if (widest < best.Widest) {
            rest.Lines.prepend(head);
            best = {rest.Lines, widest};
        }
    }
    return best;
}

// The room a text line has in a box: it starts 4 pixels in and is clipped 2 pixels before the edge.
constexpr int TextPadding = 6;

} // namespace

QColor HeldColour(const QPalette& palette) {
    // Far enough in lightness (0 to 255) from the loading colour to be seen beside it.
    constexpr int Difference = 56;
    const QColor face = palette.color(QPalette::Button);
    const int base = palette.color(QPalette::Base).lightness();
    // The held colour keeps to the face's side of the base. With base 255 and face 240 the target
    // is min(240, 199) = 199; with base 30 and face 50 it is max(50, 86) = 86.
    const int target = base >= face.lightness() ? std::min(face.lightness(), base - Difference)
                                                : std::max(face.lightness(), base + Difference);
    const QColor hsl = face.toHsl();
    // Hue and saturation stay those of the button face. The target can leave 0 to 255 when the
    // base is near an end of the range, so it is clamped.
    return QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), std::clamp(target, 0, 255));
}

// Draws two rings of one pixel each, so content belongs at least 2 pixels inside. The upper-left
// lines come before the lower-right ones of the same ring: the outer pair shares the corners (w -
// 1, 0) and (0, h - 1), which end up in the later, dark colour.
void PaintRaisedBorder(QPainter& p, const QPalette& palette, int w, int h) {
    p.setPen(palette.color(QPalette::Light));
    p.drawPolyline(QPolygon({QPoint(0, h - 2), QPoint(0, 0), QPoint(w - 1, 0)}));
    p.setPen(palette.color(QPalette::Button));
    p.drawPolyline(QPolygon({QPoint(1, h - 3), QPoint(1, 1), QPoint(w - 2, 1)}));
    p.setPen(palette.color(QPalette::Dark));
    p.drawPolyline(QPolygon({QPoint(1, h - 2), QPoint(w - 2, h - 2), QPoint(w - 2, 1)}));
    p.setPen(palette.color(QPalette::WindowText));
    p.drawPolyline(QPolygon({QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(w - 1, 0)}));
}

// ----- TRegBox -----

TRegBox::TRegBox(QWidget* parent) : QWidget(parent) {
    MakeSymbol(*this);
    resize(width(), BoxHeight());
}

void TRegBox::SetText(const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (t == text_) return;
    text_ = t;
    // The tooltip has to be brought up to date before the test below, because a tooltip that is
    // not empty is the sign that the text is cut.
    UpdateToolTip();
    update();
    if (!toolTip().isEmpty()) emit TextCut();
}

void TRegBox::SetLoading(bool loading) {
    // An unchanged state returns early only if no colour was set by SetColor; otherwise the call
    // still has to drop that colour.
    if (loading == loading_ && !color_.isValid()) return;
    loading_ = loading;
    color_ = QColor();
    update();
}

QColor TRegBox::Color() const {
    // A colour set by SetColor wins until SetLoading clears it; setting an invalid colour also
    // hands the choice back to loading_.
    if (color_.isValid()) return color_;
    return loading_ ? palette().color(QPalette::Base) : HeldColour(palette());
}

void TRegBox::SetLineCount(int lines) {
    // At least one line is needed: with none, the loop in DisplayLines would not run and no text
    // would be drawn.
    lines = std::clamp(lines, 1, MaxLines);
    if (lines == lines_) return;
    lines_ = lines;
    KeepHeight();
    UpdateToolTip();
    update();
}

QStringList TRegBox::DisplayLines() const {
    // As few lines as hold the text.
    const QFontMetrics fm = fontMetrics();
    TBrokenText broken;
    // A text 70 pixels wide needs 76 on one line; in a box 50 wide it is tried on two, and fits if
    // its widest line is at most 44. If no count up to lines_ fits, the last and narrowest attempt
    // is kept and clipped when painted.
    for (int lines = 1; lines <= lines_; ++lines) {
        broken = BreakText(text_, fm, lines);
        if (broken.Widest + TextPadding <= width()) break;
    }
    return broken.Lines;
}

bool TRegBox::TextFits() const {
    const QFontMetrics fm = fontMetrics();
    const QStringList lines = DisplayLines();
    return std::all_of(lines.begin(), lines.end(), [&](const QString& line) {
        return fm.horizontalAdvance(line) + TextPadding <= width();
    });
}

// The width at which the text fits when it may take the given number of lines. That number is the
// caller's, independent of the box's own lines_.
int TRegBox::WidthForText(const QString& text, int lines) const {
    return BreakText(text, fontMetrics(), lines).Widest + TextPadding;
}

void TRegBox::UpdateToolTip() {
    // Depends on the text, the font, the width and the line count, so whatever changes one of
    // these calls this method.
    const QString tip = TextFits() ? QString() : text_;
    if (tip != toolTip()) setToolTip(tip);
}

void TRegBox::KeepHeight() {
    // The height follows from font and line count, whatever size a layout asks for. The test stops
    // the cycle of resize and resizeEvent.
    if (height() != BoxHeight()) resize(width(), BoxHeight());
}

void TRegBox::SetColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

int TRegBox::WidthForDigits(int digits) const {
    // Measured with the letter D in place of real digits: 8 digits at 9 pixels each need 8 * 9 + 6
    // = 78.
    return fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('D'))) + 6;
}

int TRegBox::BoxHeight() const {
    const QFontMetrics fm = fontMetrics();
    // The first line counts with the height of its glyphs, further ones with the line spacing:
    // glyphs 11 high, spacing 15 and two lines give 11 + 5 + 15 = 31.
    return fm.boundingRect(QStringLiteral("0123456789ABCDEF")).height() + 5 + (lines_ - 1) * fm.lineSpacing();
}

void TRegBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width();
    const int h = height();
    p.fillRect(2, 2, w - 4, h - 4, Color());
    PaintRaisedBorder(p, palette(), w, h);
    p.setPen(palette().color(QPalette::Text));
    p.setClipRect(2, 2, w - 4, h - 4);
    // The text area runs from 4 to w - 2, which is the width less TextPadding; changing one
    // without the other would make TextFits wrong.
    p.drawText(QRect(4, 2, w - 6, h - 4), Qt::AlignLeft | Qt::AlignVCenter,
               DisplayLines().join(QLatin1Char('\n')));
}

void TRegBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    KeepHeight();
    UpdateToolTip();
}

void TRegBox::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A new font changes both the height of the box and the width of its text.
        KeepHeight();
        UpdateToolTip();
    }
}

// ----- TRegFileBox -----

TRegFileBox::TRegFileBox(QWidget* parent) : QWidget(parent), text_(new QPlainTextEdit(this)) {
    MakeSymbol(*this);
    text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    text_->setFocusPolicy(Qt::NoFocus);
    text_->setReadOnly(true);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Without scroll bars, text beyond the box can't be reached, so the lines have to be made to
    // fit; the width and line helpers below give the figures for that.
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->document()->setDocumentMargin(1);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // pointSizeF() is not positive for a font sized in pixels; the fixed font's own size is the
    // base then. A 10 point font gives 9 points here.
    fixed.setPointSizeF((font().pointSizeF() > 0 ? font().pointSizeF() : fixed.pointSizeF()) * 0.9);
    text_->setFont(fixed);
}

int TRegFileBox::WidthInCharacters() const {
    // From the box's own width, which is right even before the text's geometry catches up.
    const int available = width() - 5 - 2 * static_cast<int>(text_->document()->documentMargin()) - 4;
    // In the font's fractional advances: at a zoomed size a line is more than a whole number of
    // pixels per character.
    const qreal advance =
        std::max(qreal{1}, QFontMetricsF(text_->font()).horizontalAdvance(QLatin1Char('0')));
    // With a width of 200 and a document margin of 1, 200 - 5 - 2 - 4 = 189 pixels are left; at
    // 7.2 pixels per character that is 26 characters.
    return std::max(1, static_cast<int>(available / advance));
}

// The inverse of WidthInCharacters, with one pixel to spare: 26 characters of 7.2 pixels take 188
// after rounding up, and 188 + 1 + 2 + 4 + 5 = 200. The deductions in the two methods have to
// change together.
int TRegFileBox::WidthForCharacters(int characters) const {
    const qreal advance = QFontMetricsF(text_->font()).horizontalAdvance(QLatin1Char('0'));
    return static_cast<int>(std::ceil(characters * advance)) + 1 +
           2 * static_cast<int>(text_->document()->documentMargin()) + 4 + 5;
}

int TRegFileBox::LinesForHeight(int height) const {
    const int line = std::max(1, text_->fontMetrics().lineSpacing());
    // Takes off the same edges as the width does: a height of 100 with lines of 15 leaves 89
    // pixels, so 5 whole lines. At least 1 is returned, which keeps WidthForRegisters from
    // dividing by zero.
    return std::max(1, (height - 5 - 2 * static_cast<int>(text_->document()->documentMargin()) - 4) / line);
}

int TRegFileBox::WidthForRegisters(int count, int height) const {
    const int lines = LinesForHeight(height);
    // Rounds up: 32 registers at 10 lines per column take (32 + 9) / 10 = 4 columns.
    const int columns = std::max(1, (count + lines - 1) / lines);
    // Neighbouring columns are 2 characters apart and one more character is kept free: 4 columns
    // take four entries + 3 * 2 + 1 characters.
    return WidthForCharacters(columns * TRegFile::EntryWidth(count) + (columns - 1) * 2 + 1);
}

void TRegFileBox::SetLines(const std::vector<std::string>& lines) {
    QStringList list;
    for (const std::string& line : lines)
        list << QString::fromStdString(line);
    // ReplaceLine counts lines from 0 in this joined text, so a line that itself holds a line
    // break would shift the numbers after it.
    text_->setPlainText(list.join(QLatin1Char('\n')));
}

void TRegFileBox::ReplaceLine(int index, const std::string& line) {
    // Changes one line and leaves the rest of the document alone; an index without a line is
    // ignored.
    const QTextBlock block = text_->document()->findBlockByNumber(index);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    // Selects the line's text but not the break after it, so the insertion replaces the text and
    // the other lines keep their numbers. The read-only setting stops the user's edits, not those
    // made through a cursor.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromStdString(line));
}

QStringList TRegFileBox::Lines() const {
    return text_->toPlainText().split(QLatin1Char('\n'));
}

void TRegFileBox::Clear() {
    text_->clear();
}

QColor TRegFileBox::Color() const {
    return color_.isValid() ? color_ : palette().color(QPalette::Base);
}

void TRegFileBox::SetColor(const QColor& color) {
    color_ = color;
    // Only the background is the box's own: the rest follows the palette of the window.
    QPalette pal;
    pal.setColor(QPalette::Base, color);
    text_->setPalette(pal);
    update();
}

void TRegFileBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintRaisedBorder(p, palette(), width(), height());
}

void TRegFileBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Leaves the two border rings uncovered, with one more free pixel at the right and the bottom.
    // The 5 taken off here is the 5 in the width and line calculations.
    text_->setGeometry(2, 2, std::max(0, width() - 5), std::max(0, height() - 5));
}

// ----- TMuxOrBusBox -----

TMuxOrBusBox::TMuxOrBusBox(QWidget* parent) : QWidget(parent) {
    MakeSymbol(*this);
}

void TMuxOrBusBox::SetIndex(int index) {
    if (index == index_) return;
    index_ = index;
    // Paints at once instead of waiting for the event loop. The index is stored unchecked; the
    // paint events clamp it.
    repaint();
}

// ----- TMuxBox -----

TMuxBox::TMuxBox(QWidget* parent) : TMuxOrBusBox(parent) {
    resize(12, 30);
}

void TMuxBox::SetLeftToRight(bool leftToRight) {
    leftToRight_ = leftToRight;
    update();
}

void TMuxBox::SetInputs(int inputs) {
    // Two is the least, because InputY and paintEvent divide by inputs_ - 1.
    inputs_ = std::max(2, inputs);
    EnsureHeight();
    update();
}

void TMuxBox::SetOverlap(int overlap) {
    overlap_ = std::max(0, overlap);
    EnsureHeight();
    update();
}

void TMuxBox::SetBarWidth(int width) {
    barWidth_ = std::max(0, width);
    update();
}

void TMuxBox::SetBoxHeight(int height) {
    boxHeight_ = std::max(1, height);
    EnsureHeight();
    update();
}

int TMuxBox::Spacing() const {
    // The distance from the top of the first input's box to the top of the last one's. With height
    // 30, overlap 2 and box height 3 it is 30 - 4 - 3 + 1 = 24, so three inputs lie 12 apart.
    return height() - 2 * overlap_ - boxHeight_ + 1;
}

int TMuxBox::MinimumHeight() const {
    // The height at which the boxes just touch: three inputs of height 3 with overlap 2 need 4 + 9
    // - 1 = 12, where Spacing() gives 6, twice the box height.
    return 2 * overlap_ + boxHeight_ * inputs_ - 1;
}

int TMuxBox::InputY(int i) const {
    if (i < 0 || i >= inputs_) return -1;
    // The middle of the input's box in the parent's coordinates, where wires can meet it: at y() =
    // 100 with a spacing of 24, overlap 2 and box height 3, input 1 of 3 is at 12 + 100 + 2 + 1 =
    // 115.
    return i * Spacing() / (inputs_ - 1) + y() + overlap_ + (boxHeight_ - 1) / 2;
}

int TMuxBox::HeightForInputs(int firstY, int lastY) const {
    // Solves Spacing() for the height, so that the spacing equals lastY - firstY: a distance of 24
    // with overlap 2 and box height 3 gives 24 + 4 + 3 - 1 = 30.
    return std::max(MinimumHeight(), lastY - firstY + 2 * overlap_ + boxHeight_ - 1);
}

void TMuxBox::PlaceInputs(int x, int width, int firstY, int lastY) {
    // Puts input 0 exactly at firstY; the last one is at lastY unless the minimum height pushes it
    // further down. Inputs, overlap and box height are read here, so they have to be set before.
    setGeometry(x, firstY - overlap_ - (boxHeight_ - 1) / 2, width, HeightForInputs(firstY, lastY));
}

void TMuxBox::EnsureHeight() {
    // Only a box that is too low is changed. At the minimum height the spacing is just enough, so
    // the resizeEvent that follows does nothing more.
    if (Spacing() < (inputs_ - 1) * boxHeight_) resize(width(), MinimumHeight());
}

void TMuxBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    EnsureHeight();
}

void TMuxBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int h = height();
    const int w = std::max(width(), barWidth_);
    int s = Spacing();
    // When the boxes don't fit, they are drawn on top of each other at overlap_ rather than at
    // positions from a negative spacing.
    if (s < (inputs_ - 1) * boxHeight_) s = 0;
    const int index = std::clamp(index_, 0, inputs_ - 1);
    const TTheme& theme = ThemeOf(this);
    p.fillRect(0, overlap_, w, s + boxHeight_, ButtonFace(*this));
    if (leftToRight_)
        p.fillRect(w - barWidth_, 0, barWidth_, h, theme.Wire);
    else
        p.fillRect(0, 0, barWidth_, h, theme.Wire);
    for (int i = 0; i < inputs_; ++i) {
        const int top = i * s / (inputs_ - 1) + overlap_;
        // The selected input is a band across the whole width, joining its side to the output bar;
        // the others are small squares on the input side only.
        if (i == index)
            p.fillRect(0, top, w, boxHeight_, theme.SelectedInput);
        else
            p.fillRect(leftToRight_ ? 0 : w - boxHeight_, top, boxHeight_, boxHeight_, theme.Wire);
    }
}

// ----- TBusBox -----

TBusBox::TBusBox(QWidget* parent) : TMuxOrBusBox(parent), inputs_(3) {
    // An index equal to the number of inputs means that none is selected.
    index_ = 3;
    resize(10, 60);
}

void TBusBox::SetInputs(int inputs) {
    if (inputs < 0 || inputs > MaxInputs) throw EDravikError("Number of inputs out of range (0..256)");
    // Inputs below the new count keep their position and kind.
    inputs_.resize(static_cast<std::size_t>(inputs));
    update();
}

void TBusBox::SetInput(int i, int y, int kind) {
    if (i < 0 || i >= Inputs()) throw EDravikError("Index out of range while writing TBusBox");
    // An unknown kind is moved to the nearest of 0 to 3, whereas a wrong index above is an error.
    inputs_[static_cast<std::size_t>(i)] = {y, static_cast<unsigned char>(std::clamp(kind, 0, 3))};
    update();
}

void TBusBox::SetBarWidth(int width) {
    barWidth_ = std::max(0, width);
    update();
}

void TBusBox::SetBoxOverlap(int overlap) {
    boxOverlap_ = std::max(0, overlap);
    update();
}

void TBusBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = std::max(width(), barWidth_);
    // The upper limit is Inputs(), one past the last input, so a larger index selects nothing; a
    // negative one selects input 0.
    const int index = std::clamp(index_, 0, Inputs());
    // The bar is centred and the boxes stick out on both sides: width 10, bar 2 and overlap 2 give
    // left = 4, boxLeft = 2, boxWidth = 7 and boxSide = 6.
    const int left = (w - barWidth_) / 2;
    const int boxLeft = left - boxOverlap_;
    const int boxWidth = barWidth_ + 2 * boxOverlap_ + 1;
    const int boxSide = barWidth_ + 2 * boxOverlap_;
    const TTheme& theme = ThemeOf(this);
    for (int i = 0; i < Inputs(); ++i) {
        const TInput& in = inputs_[static_cast<std::size_t>(i)];
        const int top = in.Y - barWidth_ / 2 - boxOverlap_ + 1;
        // The selected input is filled whatever its kind, and kind 3 is filled even when not
        // selected; neither reaches the lines below.
        if (in.Kind == 3 || i == index) {
            p.fillRect(boxLeft, top, boxWidth, boxSide, i == index ? theme.SelectedInput : theme.Wire);
            continue;
        }
        p.fillRect(boxLeft, top, boxWidth, boxSide, ButtonFace(*this));
        p.setPen(theme.Wire);
        // Kind 0 has a line from the left edge to the middle, kind 1 from the middle to the right
        // edge, and kind 2 one right across.
        switch (in.Kind) {
        case 0:
            p.drawLine(boxLeft, in.Y, w / 2, in.Y);
            break;
        case 1:
            p.drawLine(w / 2, in.Y, boxLeft + boxWidth - 1, in.Y);
            break;
        default:
            p.drawLine(boxLeft, in.Y, boxLeft + boxWidth - 1, in.Y);
            break;
        }
    }
    // Drawn last, so that the bar runs unbroken over the boxes and their lines.
    p.fillRect(left, 0, barWidth_, height(), theme.Wire);
}

// ----- TAluBox -----

TAluBox::TAluBox(QWidget* parent) : QWidget(parent) {
    MakeSymbol(*this);
}

void TAluBox::SetColor(const QColor& color) {
    color_ = color;
    update();
}

void TAluBox::SetSymbol(TSymbolColour symbol) {
    symbol_ = symbol;
    update();
}

QColor TAluBox::Color() const {
    const QColor themed = SymbolFill(ThemeOf(this), symbol_);
    // The theme's fill for the symbol goes first; the colour from SetColor shows only where the
    // theme has none.
    return themed.isValid() ? themed : color_;
}

void TAluBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = (width() - 1) / 2;
    // The corners lie on eighths of the height: at 41 by 81, w = 20 and d = 10, the notch runs
    // from y = 31 to 51 and its tip is at (21, 41). Whole steps drop the remainder, so a height of
    // 80 gives d = 9 and a lowest corner at y = 73.
    const int d = (height() - 1) / 8;
    const QPolygon shape({QPoint(1, 1), QPoint(2 * w + 1, 2 * d + 1), QPoint(2 * w + 1, 6 * d + 1),
                          QPoint(1, 8 * d + 1), QPoint(1, 5 * d + 1), QPoint(w + 1, 4 * d + 1),
                          QPoint(1, 3 * d + 1)});
    // Lit: the top edge, the upper left edge and the notch's lower edge face up or left.
    PaintRaisedPolygon(p, *this, shape, Color(), {true, false, false, false, true, false, true});
}

// ----- TComparatorBox -----

TComparatorBox::TComparatorBox(QWidget* parent) : QWidget(parent) {
    MakeSymbol(*this);
}

void TComparatorBox::SetColor(const QColor& color) {
    color_ = color;
    update();
}

void TComparatorBox::SetSymbol(TSymbolColour symbol) {
    symbol_ = symbol;
    update();
}

QColor TComparatorBox::Color() const {
    const QColor themed = SymbolFill(ThemeOf(this), symbol_);
    return themed.isValid() ? themed : color_;
}

void TComparatorBox::SetLeftToRight(bool leftToRight) {
    leftToRight_ = leftToRight;
    update();
}

void TComparatorBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Rounded down to an even number: a width of 20 gives 18, so the right corners are at x = 19.
    const int w2 = ((width() - 1) / 2) * 2;
    const int h = (height() - 1) / 6;
    if (leftToRight_) {
        const QPolygon shape(
            {QPoint(1, 1), QPoint(w2 + 1, 2 * h + 1), QPoint(w2 + 1, 4 * h + 1), QPoint(1, 6 * h + 1)});
        // The tall side is on the left; the top edge comes first in the corner order and the left
        // edge last, and these two are lit.
        PaintRaisedPolygon(p, *this, shape, Color(), {true, false, false, true});
    } else {
        const QPolygon shape(
            {QPoint(w2 + 1, 1), QPoint(w2 + 1, 6 * h + 1), QPoint(1, 4 * h + 1), QPoint(1, 2 * h + 1)});
        // Mirrored, the corners start at the top right, so the left and the top edges are the last
        // two.
        PaintRaisedPolygon(p, *this, shape, Color(), {false, false, true, true});
    }
}

// ----- TShape3D -----

TShape3D::TShape3D(QWidget* parent) : QWidget(parent) {
    MakeSymbol(*this);
}

void TShape3D::SetColor(const QColor& color) {
    color_ = color;
    update();
}

void TShape3D::SetSymbol(TSymbolColour symbol) {
    symbol_ = symbol;
    update();
}

QColor TShape3D::Color() const {
    const QColor themed = SymbolFill(ThemeOf(this), symbol_);
    return themed.isValid() ? themed : color_;
}

void TShape3D::SetShape(TShape shape) {
    if (shape != TShape::Rectangle && shape != TShape::Square && shape != TShape::Ellipse)
        throw EDravikError("3D shape not supported");
    shape_ = shape;
    if (shape_ == TShape::Square) resize(size());
    update();
}

void TShape3D::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The shorter side decides: 60 by 40 becomes 40 by 40. The next resizeEvent finds equal sides
    // and stops there.
    if (shape_ == TShape::Square && width() != height()) {
        const int side = std::min(width(), height());
        resize(side, side);
    }
}

void TShape3D::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width();
    const int h = height();
    if (shape_ != TShape::Ellipse) {
        // A rectangle made from two corner points includes both, so this fills up to the two
        // border rings.
        p.fillRect(QRect(QPoint(2, 2), QPoint(w - 3, h - 3)), Color());
        PaintRaisedBorder(p, palette(), w, h);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    // One pixel smaller on each side, which leaves room for the smoothed outline.
    const QRectF outer(1, 1, w - 2, h - 2);
    p.setPen(QPen(ButtonFace(*this), 1));
    p.setBrush(Color());
    p.drawEllipse(outer);
    p.setBrush(Qt::NoBrush);
    // Angles in 1/16 degree: the upper-left half from 45 to 225 degrees.
    p.setPen(Highlight(*this));
    p.drawArc(outer, 45 * 16, 180 * 16);
    p.setPen(Shadow(*this));
    // From 225 over 180 degrees, the half that the highlight leaves open. This arc is one pixel
    // further in, so the dark one drawn after it lies outside the shadow, as in the straight
    // borders.
    p.drawArc(outer.adjusted(1, 1, -1, -1), 225 * 16, 180 * 16);
    p.setPen(WindowText(*this));
    p.drawArc(outer, 225 * 16, 180 * 16);
}

// ----- TDatapathLabel -----

TDatapathLabel::TDatapathLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    MakeSymbol(*this);
}

void TDatapathLabel::SetText(const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (t == QLabel::text()) return;
    setText(t);
    // A name laid out for a shorter text (an operation, a condition) grows to show the new one whole.
    const int wanted = sizeHint().width();
    // Grows but doesn't shrink for a shorter text. The upper left corner stays, so the label
    // extends to the right and down.
    if (wanted > width()) resize(wanted, std::max(height(), sizeHint().height()));
}

void TDatapathLabel::SetStandsOn(TSymbolColour symbol) {
    standsOn_ = symbol;
    update();
}

QColor TDatapathLabel::TextColour() const {
    const QColor themed = SymbolText(ThemeOf(this), standsOn_);
    // Without a colour from the theme, the text takes the colour an ordinary label would have.
    return themed.isValid() ? themed : palette().color(foregroundRole());
}

void TDatapathLabel::paintEvent(QPaintEvent* event) {
    if (standsOn_ == TSymbolColour::None) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setPen(TextColour());
    // Replaces QLabel's own painting to use the colour of the symbol below, so the margin and the
    // alignment have to be applied here, and the text is drawn as plain text.
    p.drawText(contentsRect().adjusted(margin(), margin(), -margin(), -margin()),
               static_cast<int>(alignment()), text());
}

} // namespace dravik
