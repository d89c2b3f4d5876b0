#pragma once
// The symbols of the datapath drawings: register and register-file boxes, multiplexers and buses that
// highlight their selected input, the ALU and comparator symbols, flat 3-D shapes and text labels.
// The components of the simulated machine write into them through their TView while the display is on;
// the widgets themselves hold no simulation logic. Everything is painted with QPainter in the system
// colours of the palette (window background, button face, highlight, shadow, window text) and in the
// colours of the theme the widget is shown in (wires, symbols).
#include "engine/View.h"
#include "ui/widgets/Theme.h"

#include <QColor>
#include <QLabel>
#include <QWidget>

#include <string>
#include <vector>

class QPainter;
class QPlainTextEdit;

namespace dravik {

// Paints the raised 3-D border of the register boxes and the rectangular shapes on a w x h widget.
void PaintRaisedBorder(QPainter& painter, const QPalette& palette, int w, int h);

// The background of a register box that holds its value at the next clock edge: the button face,
// moved away from the window colour of a loading box far enough to be told apart at a glance.
QColor HeldColour(const QPalette& palette);

// A register's value in a read-only field with a raised border. The field's background is the window
// colour while the register loads at the next clock edge and the held colour (a shade of the button
// face) while it holds. A box of several lines breaks a text too long for one line after some of its
// "+" (the parts of a status text). A text that still does not fit is cut at the box's edge and
// becomes the box's tooltip.
class TRegBox : public QWidget, public TView {
    Q_OBJECT

public:
    static constexpr int MaxLines = 3;

    explicit TRegBox(QWidget* parent = nullptr);

    void SetText(const std::string& text) override;
    void SetLoading(bool loading) override;

    QString Text() const { return text_; }
    // The background: the one set, else the palette's (the window colour or the held colour).
    QColor Color() const;
    void SetColor(const QColor& color);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // The width of the given number of hexadecimal digits plus 6 pixels in the box's font.
    int WidthForDigits(int digits) const;
    // The width the text needs in a box of the given number of lines: its widest line plus 6 pixels.
    int WidthForText(const QString& text, int lines) const;
    // The text height of "0123456789ABCDEF" plus 5, plus a line spacing for each further line: the
    // height the box always takes.
    int BoxHeight() const;
    int LineCount() const { return lines_; }
    void SetLineCount(int lines); // 1 to MaxLines
    // The text as painted: broken into the box's lines where it does not fit on one.
    QStringList DisplayLines() const;
    // Whether every painted line fits inside the box.
    bool TextFits() const;

signals:
    // The box was given a text that does not fit into it.
    void TextCut();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void KeepHeight();
    void UpdateToolTip();

    QString text_;
    QColor color_; // invalid: the palette's
    bool loading_ = true;
    bool readOnly_ = true;
    int lines_ = 1;
};

// All registers of the register file in a read-only multi-line text of a fixed-pitch font, inside a
// raised border. The register file builds the lines for the width in characters the box reports.
class TRegFileBox : public QWidget, public TView {
    Q_OBJECT

public:
    explicit TRegFileBox(QWidget* parent = nullptr);

    int WidthInCharacters() const override;
    void SetLines(const std::vector<std::string>& lines) override;
    void ReplaceLine(int index, const std::string& line) override;

    QStringList Lines() const;
    void Clear();
    // The background: the one set, else the palette's window colour.
    QColor Color() const;
    void SetColor(const QColor& color);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // The pixel width a text of the given number of characters needs inside the box.
    int WidthForCharacters(int characters) const;
    // How many text lines fit into the given box height.
    int LinesForHeight(int height) const;
    // The width that shows the given number of registers whole in a box of the given height: as many
    // columns of entries as the lines that fit need.
    int WidthForRegisters(int count, int height) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPlainTextEdit* text_ = nullptr;
    QColor color_; // invalid: the palette's
    bool readOnly_ = true;
};

// What multiplexers and buses share: the highlighted input, repainted at once when set.
class TMuxOrBusBox : public QWidget, public TView {
    Q_OBJECT

public:
    explicit TMuxOrBusBox(QWidget* parent = nullptr);

    int Index() const { return index_; }
    void SetIndex(int index) override;

protected:
    int index_ = 0;
};

// A multiplexer: a black bar on the output side and one small box per input; the selected input's box
// spans the whole width and joins the bar.
class TMuxBox : public TMuxOrBusBox {
    Q_OBJECT

public:
    explicit TMuxBox(QWidget* parent = nullptr);

    bool LeftToRight() const { return leftToRight_; }
    void SetLeftToRight(bool leftToRight);
    int Inputs() const { return inputs_; }
    void SetInputs(int inputs); // at least 2
    int Overlap() const { return overlap_; }
    void SetOverlap(int overlap);
    int BarWidth() const { return barWidth_; }
    void SetBarWidth(int width);
    int BoxHeight() const { return boxHeight_; }
    void SetBoxHeight(int height);

    // The vertical centre of input i in the parent's coordinates; -1 outside 0 .. Inputs - 1.
    int InputY(int i) const;
    // The height that puts input 0 at the first and the last input at the second parent y.
    int HeightForInputs(int firstY, int lastY) const;
    // Places the widget so that input 0 is at firstY and the last input at lastY (parent coordinates).
    void PlaceInputs(int x, int width, int firstY, int lastY);
    // The input spacing for the current height.
    int Spacing() const;
    int MinimumHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void EnsureHeight();

    bool leftToRight_ = true;
    int inputs_ = 2;
    int overlap_ = 3;
    int barWidth_ = 2;
    int boxHeight_ = 4;
};

// A vertical bus: a black bar with one tap per input. A tap's kind tells how it is drawn when it is
// neither selected nor connected: 0 a line from the left to the bar, 1 from the bar to the right,
// 2 across the bus; kind 3 is always connected (black).
class TBusBox : public TMuxOrBusBox {
    Q_OBJECT

public:
    static constexpr int MaxInputs = 256;
    struct TInput {
        int Y = 0;
        unsigned char Kind = 0;
    };

    explicit TBusBox(QWidget* parent = nullptr);

    int Inputs() const { return static_cast<int>(inputs_.size()); }
    // Raises "Number of inputs out of range (0..256)" outside 0 to 256, keeping the inputs.
    void SetInputs(int inputs);
    // Raises "Index out of range while writing TBusBox" when i is not an input.
    void SetInput(int i, int y, int kind);
    const TInput& Input(int i) const { return inputs_.at(static_cast<std::size_t>(i)); }
    int BarWidth() const { return barWidth_; }
    void SetBarWidth(int width);
    int BoxOverlap() const { return boxOverlap_; }
    void SetBoxOverlap(int overlap);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<TInput> inputs_;
    int barWidth_ = 2;
    int boxOverlap_ = 2;
};

// The ALU symbol with its notch on the left, filled in its colour with a raised look.
class TAluBox : public QWidget {
    Q_OBJECT

public:
    explicit TAluBox(QWidget* parent = nullptr);
    // The fill: the theme's colour of the symbol when one is named, else the colour set.
    QColor Color() const;
    void SetColor(const QColor& color);
    void SetSymbol(TSymbolColour symbol);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_ = Qt::black;
    TSymbolColour symbol_ = TSymbolColour::None;
};

// The comparator and incrementer symbol: a trapezoid wide on its input side.
class TComparatorBox : public QWidget {
    Q_OBJECT

public:
    explicit TComparatorBox(QWidget* parent = nullptr);
    // The fill: the theme's colour of the symbol when one is named, else the colour set.
    QColor Color() const;
    void SetColor(const QColor& color);
    void SetSymbol(TSymbolColour symbol);
    bool LeftToRight() const { return leftToRight_; }
    void SetLeftToRight(bool leftToRight);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_ = Qt::black;
    TSymbolColour symbol_ = TSymbolColour::None;
    bool leftToRight_ = true;
};

// A flat 3-D shape: memories, the control store, the jump table, the sign extender and the pipeline
// control units.
class TShape3D : public QWidget {
    Q_OBJECT

public:
    enum class TShape { Rectangle, Square, Ellipse };

    explicit TShape3D(QWidget* parent = nullptr);
    // The fill: the theme's colour of the symbol when one is named, else the colour set.
    QColor Color() const;
    void SetColor(const QColor& color);
    void SetSymbol(TSymbolColour symbol);
    TShape Shape() const { return shape_; }
    // Raises "3D shape not supported" for a value outside the three shapes.
    void SetShape(TShape shape);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor color_ = Qt::lightGray;
    TSymbolColour symbol_ = TSymbolColour::None;
    TShape shape_ = TShape::Square;
};

// A text on the drawing: fixed names, and the function and operation texts that the ALU, the
// comparator and the memory ports write.
class TDatapathLabel : public QLabel, public TView {
    Q_OBJECT

public:
    explicit TDatapathLabel(const QString& text, QWidget* parent = nullptr);
    void SetText(const std::string& text) override;
    // The label stands on the symbol: its text takes the theme's colour for text on it.
    void SetStandsOn(TSymbolColour symbol);
    // The colour the text is painted in.
    QColor TextColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TSymbolColour standsOn_ = TSymbolColour::None;
};

} // namespace dravik
