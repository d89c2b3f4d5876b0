#pragma once
// The colour themes of the drawings and diagrams: every colour they paint, by role. Light is the
// program's first look (the system palette and the classic colours of the symbols), Dark a dark palette
// for the night, Colour-blind safe a light palette whose colours (after the Okabe-Ito set) stay apart
// for red-, green- and blue-blind eyes. A component keeps its meaning in every theme: the memories are
// yellow, the ALU purple, the comparator red and so on.
//
// A widget paints in the theme of the nearest ancestor (or itself) that carries one, else in the
// theme of the application object: the application sets the chosen theme there, an export sets Light
// on the exported widget alone for as long as it draws.
#include <QColor>
#include <QPalette>
#include <QString>

#include <array>
#include <vector>

class QObject;
class QWidget;

namespace dravik {

struct TTheme {
    // The order of the themes in Themes().
    enum TKind { Light = 0, Dark = 1, ColourBlind = 2 };
    static constexpr int DiagramColours = 6;

    TKind Kind = Light;
    // The symbols: memories, ALU, comparator, incrementers, the pipeline's control units (decoder and
    // nullifiers), the microcode store and jump table, and the sign extender; the text drawn on a memory
    // and on a microcode block.
    QColor Memory, Alu, Comparator, Incrementer, Control, Microcode, Extender;
    QColor MemoryText, MicrocodeText;
    // The wires and the bars of the multiplexers and buses; the selected input of a multiplexer or bus.
    QColor Wire, SelectedInput;
    // The diagrams: the fill of each colour number, the text on it, an empty cell, the outline of a
    // filled cell, the cross-hatch of a stalled one and the arrow in the time line's title.
    std::array<QColor, DiagramColours> DiagramFill;
    std::array<QColor, DiagramColours> DiagramText;
    QColor EmptyCell, CellOutline, Hatch, Arrow;
    // The picture of the instruction formats: the fills of neighbouring fields, their outline and text.
    std::array<QColor, 2> FieldFill;
    QColor FieldOutline, FieldText;

    // The palette of the program's widgets in this theme, from the system palette it started with.
    QPalette Palette(const QPalette& system) const;
    // The style the widgets take in this theme ("Fusion" for Dark), or empty: the one the program
    // started with.
    QString StyleName() const;
};

// The symbols whose colour the theme gives.
enum class TSymbolColour { None, Memory, Alu, Comparator, Incrementer, Control, Microcode, Extender };
// The fill of the symbol in the theme (invalid for None), and the text drawn on it (invalid when the
// theme has none for it: the palette's window text then).
QColor SymbolFill(const TTheme& theme, TSymbolColour symbol);
QColor SymbolText(const TTheme& theme, TSymbolColour symbol);

// Light, Dark and Colour-blind safe, in TTheme::TKind order.
const std::array<TTheme, 3>& Themes();
const TTheme& ThemeOf(TTheme::TKind kind);

// The theme a widget paints in (see above).
const TTheme& ThemeOf(const QWidget* widget);
// The property of an object that names its theme (a TTheme::TKind).
inline constexpr const char* ThemeProperty = "dravikTheme";

// Sets the theme of an object and what it holds (the application object or a widget); the widgets
// are repainted by the caller.
void SetObjectTheme(QObject& object, TTheme::TKind kind);
// Takes the object's own theme away: it follows its ancestors again.
void ClearObjectTheme(QObject& object);

// ----- Colour arithmetic of the checks -----

// WCAG relative luminance (0 black to 1 white) and the contrast ratio of two colours (1 to 21).
double RelativeLuminance(const QColor& colour);
double ContrastRatio(const QColor& a, const QColor& b);

enum class TColourDeficiency { Protanopia, Deuteranopia, Tritanopia };
// The colour as seen with the deficiency (the full-severity matrices of Machado, Oliveira and
// Fernandes 2009, applied to linear RGB).
QColor SimulateDeficiency(const QColor& colour, TColourDeficiency deficiency);
// The CIE 1976 colour difference (Delta E in CIELAB, D65 white) of two colours.
double ColourDistance(const QColor& a, const QColor& b);

// A text colour drawn on a background, as a theme uses it.
struct TColourPair {
    QString What;
    QColor Text, Background;
};
// Every (text, background) pair the theme paints, with the palette it gives the widgets.
std::vector<TColourPair> TextPairs(const TTheme& theme, const QPalette& palette);
// The colours that must stay apart for every eye: the diagram fills, the hatch over each of them, and
// the selected input beside a wire and beside the button face; as pairs.
std::vector<TColourPair> DistinctPairs(const TTheme& theme, const QPalette& palette);

} // namespace dravik
