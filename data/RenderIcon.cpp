// Renders the scalable icon into a square PNG of a given size, at build time:
// dravik_render_icon ICON.svg SIZE OUT.png
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fputs("usage: dravik_render_icon ICON.svg SIZE OUT.png\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    const int size = QString::fromLatin1(argv[2]).toInt();
    // toInt gives 0 for text that is not a number, so the lower bound turns away a bad SIZE as
    // well as zero or a negative one. At the upper bound the image takes 4096 * 4096 * 4 bytes, 64
    // MiB.
    if (!renderer.isValid() || size < 1 || size > 4096) {
        std::fprintf(stderr, "dravik_render_icon: cannot render %s at size %s\n", argv[1], argv[2]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so whatever the drawing leaves uncovered would show
    // garbage without this.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    // The painter has to let go of the image before it is saved.
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "dravik_render_icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
