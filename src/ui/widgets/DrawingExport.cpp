/*
 * Turns an area of a widget into PNG or SVG bytes, or a table into CSV text, and stores the result
 * in the file the user picks. Both picture formats run through one render helper and differ in the
 * paint device behind the painter. The export command asks for the target first, switches the
 * widget to the Light theme if that is wanted, builds the content in memory and writes it last.
 */
#include "ui/widgets/DrawingExport.h"

#include "common/Errors.h"
#include "common/ExportTarget.h"
#include "common/FileIO.h"
#include "ui/widgets/Theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QSvgGenerator>
#include <QWidget>

#include <cmath>

namespace dravik {

namespace {

// The area's top left corner lands on the painter's origin, so an area starting at (40, 20) leaves
// no empty margin.
void Render(QWidget& widget, QPainter& painter, const QRect& area) {
    widget.render(&painter, QPoint(0, 0), QRegion(area),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

QByteArray PngBytes(const QImage& image, const std::string& fileName) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw EInOutError("Cannot write file " + fileName + ": no PNG image made");
    return bytes;
}

} // namespace

QImage RenderImage(QWidget& widget, const QRect& area, qreal ratio) {
    const QSize pixels(static_cast<int>(std::lround(area.width() * ratio)),
                       static_cast<int>(std::lround(area.height() * ratio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // Must be set before the painter starts: it then draws in widget units. Without it, a ratio of
    // 2.0 would fill only the top left quarter.
    image.setDevicePixelRatio(ratio);
    image.fill(widget.palette().window().color());
    QPainter painter(&image);
    Render(widget, painter, area);
    painter.end();
    return image;
}

QByteArray RenderSvg(QWidget& widget, const QRect& area, const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(area.size());
    generator.setViewBox(QRect(QPoint(0, 0), area.size()));
    // Point sizes of fonts become the pixel sizes they have on the screen.
    generator.setResolution(widget.logicalDpiX());
    generator.setTitle(title);
    QPainter painter(&generator);
    Render(widget, painter, area);
    // The generator writes the document when painting ends, so the bytes are complete only from
    // here on.
    painter.end();
    return bytes;
}

QRect ShownArea(const QAbstractScrollArea& view) {
    QRect area = view.rect();
    // Hidden bars take no space. With a width of 200 and a bar of 15, the right edge moves from
    // 199 to 184, leaving 185 pixels.
    if (view.verticalScrollBar()->isVisible())
        area.setRight(area.right() - view.verticalScrollBar()->width());
    if (view.horizontalScrollBar()->isVisible())
        area.setBottom(area.bottom() - view.horizontalScrollBar()->height());
    return area;
}

TLightThemeScope::TLightThemeScope(QWidget& widget)
    : widget_(widget), ownPalette_(widget.testAttribute(Qt::WA_SetPalette)), palette_(widget.palette()),
      theme_(widget.property(ThemeProperty)) {
    SetObjectTheme(widget, TTheme::Light);
    // The style's own palette: the light one the program starts with, also under the dark theme's style.
    widget.setPalette(ThemeOf(TTheme::Light).Palette(QApplication::style()->standardPalette()));
}

// A palette the widget had merely inherited is not set as its own; the default palette lets it
// follow its parent again. An invalid saved theme value removes the property.
TLightThemeScope::~TLightThemeScope() {
    widget_.setProperty(ThemeProperty, theme_);
    widget_.setPalette(ownPalette_ ? palette_ : QPalette());
}

void ExportCommand(TUserInterface& userInterface, const std::string& title, const std::string& proposedName,
                   const TExportSource& source) {
    const std::optional<TExportTarget> target =
        AskExportTarget(userInterface, title, proposedName, static_cast<bool>(source.Csv));
    if (!target) return;
    // Declared outside the condition so that it lasts until the function returns or throws; the
    // old theme comes back either way.
    std::optional<TLightThemeScope> light;
    if (target->LightTheme && ThemeOf(source.Widget).Kind != TTheme::Light) light.emplace(*source.Widget);
    std::string bytes;
    switch (target->Format) {
    case TExportFormat::ScreenPng:
        bytes = PngBytes(RenderImage(*source.Widget, source.Area, source.Widget->devicePixelRatioF()),
                         target->FileName)
                    .toStdString();
        break;
    case TExportFormat::DoublePng:
        bytes = PngBytes(RenderImage(*source.Widget, source.Area, 2.0), target->FileName).toStdString();
        break;
    case TExportFormat::Svg:
        bytes = RenderSvg(*source.Widget, source.Area, source.Widget->window()->windowTitle()).toStdString();
        break;
    case TExportFormat::Csv:
        bytes = source.Csv();
        break;
    }
    // Reached only with complete content: a failed PNG conversion throws earlier and leaves an
    // existing file untouched.
    TFileIO::WriteWholeFile(target->FileName, bytes);
}

} // namespace dravik
