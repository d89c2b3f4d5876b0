/*
 * Builds the three colour tables once and hands them out by reference. A widget finds its table
 * through a dynamic property looked up on itself, its ancestors and then the application. The same
 * luminance and contrast functions serve two ends: they adjust the highlight when a palette is
 * made, and they can measure the pairs listed by TextPairs. DistinctPairs lists the colours to
 * compare with each other, for which SimulateDeficiency and ColourDistance give the means.
 */
#include "ui/widgets/Theme.h"

#include "ui/widgets/DatapathWidgets.h"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace dravik {

namespace {

// The least contrast of a text against its background (WCAG AA for normal text).
constexpr double LeastContrast = 4.5;

TTheme MakeLight() {
    TTheme t;
    // Kind must agree with the table's place in Themes(): ThemeOf picks by place, while Palette
    // and StyleName decide by Kind.
    t.Kind = TTheme::Light;
    t.Memory = QColor(255, 255, 0);
    t.Alu = QColor(128, 0, 128);
    t.Comparator = QColor(255, 0, 0);
    t.Incrementer = QColor(128, 128, 0);
    t.Control = QColor(0, 128, 128);
    t.Microcode = QColor(0, 128, 0);
    t.Extender = QColor(128, 0, 0);
    t.MemoryText = QColor(0, 0, 0);
    // White has a contrast of about 5.1 on this green; black would have about 4.1, below
    // LeastContrast.
    t.MicrocodeText = QColor(255, 255, 255);
    t.Wire = QColor(0, 0, 0);
    t.SelectedInput = QColor(0, 0, 0);
    // Yellow, lime, aqua, red, silver, fuchsia.
    t.DiagramFill = {QColor(255, 255, 0), QColor(0, 255, 0),     QColor(0, 255, 255),
                     QColor(255, 0, 0),   QColor(192, 192, 192), QColor(255, 0, 255)};
    // Black suits all six fills: even red, the darkest of them, gives 0.2626 / 0.05, about 5.3.
    t.DiagramText.fill(QColor(0, 0, 0));
    t.EmptyCell = QColor(255, 255, 255);
    t.CellOutline = QColor(0, 0, 0);
    t.Hatch = QColor(160, 160, 164);
    t.Arrow = QColor(0, 0, 0);
    t.FieldFill = {QColor(0xF4, 0xF7, 0xFB), QColor(0xDD, 0xE8, 0xF6)};
    t.FieldOutline = QColor(0x30, 0x40, 0x60);
    t.FieldText = QColor(0, 0, 0);
    return t;
}

TTheme MakeDark() {
    TTheme t;
    t.Kind = TTheme::Dark;
    // The classic colours, softened for a dark background, each bright enough for black text.
    t.Memory = QColor(214, 196, 40);
    t.Alu = QColor(172, 100, 204);
    t.Comparator = QColor(236, 84, 84);
    t.Incrementer = QColor(168, 168, 56);
    t.Control = QColor(40, 168, 168);
    t.Microcode = QColor(64, 168, 64);
    t.Extender = QColor(150, 70, 60);
    t.MemoryText = QColor(0, 0, 0);
    // On this lighter green the choice turns round: black has a contrast of about 6.9, white only
    // about 3.0.
    t.MicrocodeText = QColor(0, 0, 0);
    t.Wire = QColor(208, 208, 208);
    t.SelectedInput = QColor(208, 208, 208);
    t.DiagramFill = {QColor(200, 190, 0), QColor(40, 190, 40),   QColor(0, 184, 184),
                     QColor(228, 80, 80), QColor(150, 150, 150), QColor(212, 84, 212)};
    t.DiagramText.fill(QColor(0, 0, 0));
    t.EmptyCell = QColor(30, 30, 30);
    t.CellOutline = QColor(12, 12, 12);
    t.Hatch = QColor(40, 40, 40);
    t.Arrow = QColor(230, 230, 230);
    t.FieldFill = {QColor(44, 50, 60), QColor(58, 68, 86)};
    t.FieldOutline = QColor(140, 152, 176);
    t.FieldText = QColor(230, 230, 230);
    return t;
}

TTheme MakeColourBlind() {
    // Okabe and Ito's colours (their orange is left out: beside vermillion and yellow it is too close).
    const QColor skyBlue(0x56, 0xB4, 0xE9), bluishGreen(0x00, 0x9E, 0x73), yellow(0xF0, 0xE4, 0x42),
        blue(0x00, 0x72, 0xB2), vermillion(0xD5, 0x5E, 0x00), reddishPurple(0xCC, 0x79, 0xA7), black(0, 0, 0),
        white(255, 255, 255);
    TTheme t;
    t.Kind = TTheme::ColourBlind;
    t.Memory = yellow;
    t.Alu = reddishPurple;
    t.Comparator = vermillion;
    t.Incrementer = skyBlue;
    t.Control = bluishGreen;
    t.Microcode = bluishGreen;
    t.Extender = blue;
    t.MemoryText = black;
    t.MicrocodeText = black;
    t.Wire = black;
    // Unlike in the other two themes this differs from Wire, so the selected input also stands out
    // by colour.
    t.SelectedInput = vermillion;
    // The stages in the usage diagram: IF 0, ID 1, EX 2, MEM 4, WB 3. The Okabe-Ito yellow, bluish
    // green, sky blue, vermillion, grey and blue, each made a little lighter or darker so that no two
    // of them, nor one of them and the black cross-hatch, come close for any eye.
    t.DiagramFill = {QColor(0xEE, 0xE1, 0x2C), QColor(0x00, 0x9A, 0x70), QColor(0x84, 0xC9, 0xEF),
                     QColor(0xEC, 0x68, 0x00), QColor(0xBA, 0xBA, 0xBA), QColor(0x00, 0x5C, 0x8F)};
    // Text and fill share an index. Only the last fill, the dark blue, takes white: about 7.2
    // against about 2.9 for black.
    t.DiagramText = {black, black, black, black, black, white};
    t.EmptyCell = white;
    t.CellOutline = black;
    t.Hatch = black;
    t.Arrow = black;
    t.FieldFill = {QColor(0xF4, 0xF7, 0xFB), QColor(0xDD, 0xE8, 0xF6)};
    t.FieldOutline = QColor(0x30, 0x40, 0x60);
    t.FieldText = black;
    return t;
}

// The background moved in lightness away from the text until the text has the least contrast on it.
QColor WithContrast(const QColor& background, const QColor& text) {
    // The direction is fixed before the loop, from the starting colours: lighter text darkens the
    // background, while darker or equally light text lightens it.
    const bool darken = RelativeLuminance(text) > RelativeLuminance(background);
    QColor hsl = background.toHsl();
    // White text on the grey 128 starts at a contrast of about 3.9; the lightness goes to 124, 120
    // and 116, where about 4.7 ends the loop. A background that already has enough contrast takes
    // no step.
    while (ContrastRatio(hsl, text) < LeastContrast) {
        const int lightness = hsl.lightness() + (darken ? -4 : 4);
        // Ends the loop when the lightness runs out. With a text of middling lightness the result
        // may then still be below LeastContrast.
        if (lightness < 0 || lightness > 255) break;
        hsl.setHsl(hsl.hslHue(), hsl.hslSaturation(), lightness);
    }
    return hsl.toRgb();
}

QPalette DarkPalette() {
    QPalette p;
    const QColor window(45, 45, 48), text(230, 230, 230), base(30, 30, 30), button(58, 58, 61);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(40, 40, 42));
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    p.setColor(QPalette::ToolTipText, QColor(240, 240, 240));
    p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 110, 110));
    p.setColor(QPalette::Light, QColor(96, 96, 100));
    p.setColor(QPalette::Midlight, QColor(76, 76, 80));
    p.setColor(QPalette::Mid, QColor(40, 40, 42));
    p.setColor(QPalette::Dark, QColor(22, 22, 22));
    p.setColor(QPalette::Shadow, QColor(8, 8, 8));
    p.setColor(QPalette::Highlight, QColor(47, 109, 181));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    p.setColor(QPalette::Link, QColor(122, 180, 255));
    p.setColor(QPalette::LinkVisited, QColor(190, 150, 255));
    // Setting a role without a group sets it for all groups, so the disabled colours must come
    // after the general ones or they would be overwritten.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(80, 80, 80));
    return p;
}

// Turns an sRGB channel from 0 to 1 into linear light, with a straight piece near black and a
// power curve above it. The channel 128 of 255, about 0.502, gives about 0.216. Luminance and the
// matrices below need these linear values; weighting the stored channels would give wrong results.
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Gamma(double linear) {
    // The deficiency matrices can leave the range: pure green under protanopia gives red 1.05 and
    // blue -0.05, which an ordinary RGB colour cannot hold.
    linear = std::clamp(linear, 0.0, 1.0);
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

struct TLab {
    double L, A, B;
};

TLab Lab(const QColor& colour) {
    const double r = Linear(colour.redF()), g = Linear(colour.greenF()), b = Linear(colour.blueF());
    // sRGB to XYZ, relative to the D65 white.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    // No divisor is needed here, as the three weights add up to 1 and white gives 1 already.
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    // A cube root, replaced near black by a line that meets it at t = 216/24389, where both give
    // 6/29. For black f(0) is 16/116, so the lightness comes out as 116 * 16/116 - 16 = 0.
    const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

} // namespace

QColor SymbolFill(const TTheme& theme, TSymbolColour symbol) {
    switch (symbol) {
    case TSymbolColour::Memory:
        return theme.Memory;
    case TSymbolColour::Alu:
        return theme.Alu;
    case TSymbolColour::Comparator:
        return theme.Comparator;
    case TSymbolColour::Incrementer:
        return theme.Incrementer;
    case TSymbolColour::Control:
        return theme.Control;
    case TSymbolColour::Microcode:
        return theme.Microcode;
    case TSymbolColour::Extender:
        return theme.Extender;
    case TSymbolColour::None:
        break;
    }
    return {};
}

QColor SymbolText(const TTheme& theme, TSymbolColour symbol) {
    if (symbol == TSymbolColour::Memory) return theme.MemoryText;
    if (symbol == TSymbolColour::Microcode) return theme.MicrocodeText;
    return {};
}

const std::array<TTheme, 3>& Themes() {
    // Built on the first call and kept until the program ends, so the references that ThemeOf
    // returns stay valid. The order must follow TKind, whose numbers are the indices.
    static const std::array<TTheme, 3> themes{MakeLight(), MakeDark(), MakeColourBlind()};
    return themes;
}

const TTheme& ThemeOf(TTheme::TKind kind) {
    // The kind may come from an integer property, so it is held within the array: -1 gives Light
    // and 7 gives ColourBlind.
    return Themes()[static_cast<std::size_t>(std::clamp(static_cast<int>(kind), 0, 2))];
}

const TTheme& ThemeOf(const QWidget* widget) {
    // The walk does not stop at a window, so a dialog with a parent takes the parent's theme. A
    // null widget skips the loop and gets the application's theme.
    for (const QObject* o = widget; o != nullptr; o = o->parent()) {
        const QVariant kind = o->property(ThemeProperty);
        // Validity tells a missing property from Light, whose number 0 is also what toInt() gives
        // for an unset value.
        if (kind.isValid()) return ThemeOf(static_cast<TTheme::TKind>(kind.toInt()));
    }
    // There is no instance before the application object exists or after it is gone; Light is used
    // then.
    if (const QObject* application = QCoreApplication::instance()) {
        const QVariant kind = application->property(ThemeProperty);
        if (kind.isValid()) return ThemeOf(static_cast<TTheme::TKind>(kind.toInt()));
    }
    return ThemeOf(TTheme::Light);
}

void SetObjectTheme(QObject& object, TTheme::TKind kind) {
    object.setProperty(ThemeProperty, static_cast<int>(kind));
}

void ClearObjectTheme(QObject& object) {
    // An invalid value removes a dynamic property. Storing Light instead would pin the object to
    // Light and hide the theme of its ancestors.
    object.setProperty(ThemeProperty, QVariant());
}

QPalette TTheme::Palette(const QPalette& system) const {
    // Only Dark replaces the system palette; the other themes keep it and change at most the
    // highlight.
    QPalette p = Kind == Dark ? DarkPalette() : system;
    // The highlight of a system palette can be any colour, so it is adjusted against its own text
    // in each group; Disabled is left as it is. Dark's highlight has about 5.3 with white and
    // needs no step.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        p.setColor(
            group, QPalette::Highlight,
            WithContrast(p.color(group, QPalette::Highlight), p.color(group, QPalette::HighlightedText)));
    return p;
}

QString TTheme::StyleName() const {
    return Kind == Dark ? QStringLiteral("Fusion") : QString();
}

double RelativeLuminance(const QColor& colour) {
    // WithContrast passes colours in HSL form, so the channels are taken from an RGB copy.
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // Taking the larger luminance first makes the order of the arguments irrelevant. The 0.05
    // keeps the divisor above zero: white and black give 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor SimulateDeficiency(const QColor& colour, TColourDeficiency deficiency) {
    using TMatrix = std::array<std::array<double, 3>, 3>;
    // Each row makes one output channel from the three input channels. In all three matrices every
    // row adds up to 1 within rounding, so greys stay grey.
    static constexpr TMatrix protanopia{
        {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
    static constexpr TMatrix deuteranopia{
        {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
    static constexpr TMatrix tritanopia{
        {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};
    const TMatrix& m = deficiency == TColourDeficiency::Protanopia     ? protanopia
                       : deficiency == TColourDeficiency::Deuteranopia ? deuteranopia
                                                                       : tritanopia;
    const QColor rgb = colour.toRgb();
    const std::array<double, 3> in{Linear(rgb.redF()), Linear(rgb.greenF()), Linear(rgb.blueF())};
    std::array<double, 3> out{};
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
    return QColor::fromRgbF(static_cast<float>(Gamma(out[0])), static_cast<float>(Gamma(out[1])),
                            static_cast<float>(Gamma(out[2])));
}

double ColourDistance(const QColor& a, const QColor& b) {
    const TLab la = Lab(a.toRgb()), lb = Lab(b.toRgb());
    // The straight-line distance in the three coordinates: 0 for equal colours, about 100 between
    // black and white.
    return std::hypot(la.L - lb.L, la.A - lb.A, la.B - lb.B);
}

std::vector<TColourPair> TextPairs(const TTheme& theme, const QPalette& palette) {
    // Reads the active group only; the highlight of an inactive window is listed separately below
    // because Palette adjusts it on its own.
    const auto role = [&palette](QPalette::ColorRole r) { return palette.color(QPalette::Active, r); };
    // Each entry gives the name, the text and then the background. The 11 here, 2 format fields
    // and 6 diagram colours make 19 pairs.
    std::vector<TColourPair> pairs{
        {QStringLiteral("labels on the window"), role(QPalette::WindowText), role(QPalette::Window)},
        {QStringLiteral("loading register"), role(QPalette::Text), role(QPalette::Base)},
        {QStringLiteral("held register"), role(QPalette::Text), HeldColour(palette)},
        {QStringLiteral("grid's fixed cells and titles"), role(QPalette::ButtonText), role(QPalette::Button)},
        {QStringLiteral("grid's highlight"), role(QPalette::HighlightedText), role(QPalette::Highlight)},
        {QStringLiteral("grid's highlight in a window in the background"),
         palette.color(QPalette::Inactive, QPalette::HighlightedText),
         palette.color(QPalette::Inactive, QPalette::Highlight)},
        {QStringLiteral("grid's alternate rows"), role(QPalette::Text), role(QPalette::AlternateBase)},
        {QStringLiteral("wire value box"), role(QPalette::ToolTipText), role(QPalette::ToolTipBase)},
        {QStringLiteral("memory names"), theme.MemoryText, theme.Memory},
        {QStringLiteral("microcode block names"), theme.MicrocodeText, theme.Microcode},
        {QStringLiteral("time line title arrow"), theme.Arrow, role(QPalette::Button)},
    };
    for (const QColor& fill : theme.FieldFill)
        pairs.push_back({QStringLiteral("instruction format fields"), theme.FieldText, fill});
    for (int c = 0; c < TTheme::DiagramColours; ++c) {
        const auto k = static_cast<std::size_t>(c);
        pairs.push_back(
            {QStringLiteral("diagram colour %1").arg(c), theme.DiagramText[k], theme.DiagramFill[k]});
    }
    return pairs;
}

std::vector<TColourPair> DistinctPairs(const TTheme& theme, const QPalette& palette) {
    // Text and Background only carry the two colours to compare here; ColourDistance and
    // ContrastRatio give the same result in either order.
    std::vector<TColourPair> pairs;
    for (int c = 0; c < TTheme::DiagramColours; ++c) {
        const auto k = static_cast<std::size_t>(c);
        // Starting after c takes each pair of fills once and none with itself: 5 + 4 + 3 + 2 + 1 =
        // 15 pairs, besides the 6 for the hatch.
        for (int d = c + 1; d < TTheme::DiagramColours; ++d)
            pairs.push_back({QStringLiteral("diagram colours %1 and %2").arg(c).arg(d), theme.DiagramFill[k],
                             theme.DiagramFill[static_cast<std::size_t>(d)]});
        pairs.push_back(
            {QStringLiteral("stall hatch on diagram colour %1").arg(c), theme.Hatch, theme.DiagramFill[k]});
    }
    pairs.push_back({QStringLiteral("selected input beside a wire"), theme.SelectedInput, theme.Wire});
    pairs.push_back({QStringLiteral("selected input on the button face"), theme.SelectedInput,
                     palette.color(QPalette::Active, QPalette::Button)});
    return pairs;
}

} // namespace dravik
