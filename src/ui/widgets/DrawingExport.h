#pragma once
// Export of what a window shows: the picture of an area of a widget, painted by the widget's own
// painting code (QWidget::render draws the widget and its children onto any painter: the screen, an
// image or the SVG generator), written as PNG or SVG, or a table as CSV, in the theme the window shows
// or in the Light theme. Files are written through a temporary file renamed over the old one; a
// failure raises EInOutError naming the file.
#include <QByteArray>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QVariant>

#include <functional>
#include <string>

class QAbstractScrollArea;
class QWidget;

namespace dravik {

class TUserInterface;

// The widget's area as an image of area size x ratio pixels whose device pixel ratio is ratio.
QImage RenderImage(QWidget& widget, const QRect& area, qreal ratio);
// The widget's area as an SVG document of the area's size, titled.
QByteArray RenderSvg(QWidget& widget, const QRect& area, const QString& title);
// What a scroll area shows without its scroll bars: the frame, the headers and the visible cells.
QRect ShownArea(const QAbstractScrollArea& view);

// While it lives, the widget and what it holds are painted in the Light theme: its palette and the
// drawings' colours; then they follow the program's theme again.
class TLightThemeScope {
public:
    explicit TLightThemeScope(QWidget& widget);
    ~TLightThemeScope();
    TLightThemeScope(const TLightThemeScope&) = delete;
    TLightThemeScope& operator=(const TLightThemeScope&) = delete;

private:
    QWidget& widget_;
    bool ownPalette_ = false;
    QPalette palette_;
    QVariant theme_;
};

// What an export command shows: the widget and its area, and the CSV text of the table when the
// window offers one.
struct TExportSource {
    QWidget* Widget = nullptr;
    QRect Area;
    std::function<std::string()> Csv;
};

// The export command: asks for the file and format (dialog title, proposed file name), then writes
// it; nothing happens when the dialog is cancelled. Raises EInOutError when the file cannot be written.
void ExportCommand(TUserInterface& userInterface, const std::string& title, const std::string& proposedName,
                   const TExportSource& source);

} // namespace dravik
