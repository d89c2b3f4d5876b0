// The windows as they are painted on a real X display: this test starts itself under a virtual X
// server (xvfb-run) once for each judged screen size, 1024x768 and 1600x1000; that child takes the
// screenshot tour over a copy of the bundled examples (SaveScreenshots) and saves every picture into
// the build folder's screenshots/ as "<window>-<width>x<height>.png". The test checks that each was
// saved and is not blank. tools/screenshots.sh copies the user guide's pictures from there into docs/.
// The small screen is also judged at device pixel ratios 1.5 and 2 (Qt's high-DPI scaling on a screen
// of as many more pixels): the pictures, "<window>-1024x768@2x.png" and so on, have as many more pixels
// as the ratio gives and are painted at it, not a picture of ratio 1 scaled up.
#include "common/UserInterface.h"
#include "ui/app/DravikApplication.h"
#include "ui/app/Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>

namespace {

constexpr const char* ShootOption = "--shoot";
const char* const ScreenSizes[] = {"1024x768", "1600x1000"};
// The device pixel ratios of the small screen's further runs.
const char* const ScaleFactors[] = {"1.5", "2"};

// The child: `ui_ScreenshotTest --shoot EXAMPLES FOLDER SIZE` on the X display it was given.
int Shoot(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString size = QString::fromLocal8Bit(argv[4]);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    if (size != QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height())) {
        std::cerr << "the screen is " << screen.width() << 'x' << screen.height() << ", not " << argv[4]
                  << '\n';
        return 1;
    }
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const QString suffix = ratio == 1 ? size : size + QStringLiteral("@%1x").arg(ratio);
    dravik::TScriptedUserInterface userInterface;
    dravik::TDravikApplication dravik(userInterface);
    const QStringList failed = dravik::SaveScreenshots(dravik, userInterface, QString::fromLocal8Bit(argv[2]),
                                                       QString::fromLocal8Bit(argv[3]), suffix);
    if (!failed.isEmpty())
        std::cerr << "not saved: " << failed.join(QStringLiteral(", ")).toStdString() << '\n';
    return failed.isEmpty() ? 0 : 1;
}

bool CopyFolder(const QString& from, const QString& to) {
    QDir target(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(QDir(from).filePath(name), target.filePath(name))) return false;
    return true;
}

} // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT

private:
    // Runs the tour in a child on a virtual X screen of the size times the ratio.
    static void Tour(const QString& examples, const QString& shots, const QString& size,
                     const QString& ratio) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        const QStringList sides = size.split(QLatin1Char('x'));
        const double factor = ratio.toDouble();
        const QString screen = QStringLiteral("%1x%2")
                                   .arg(std::lround(sides[0].toInt() * factor))
                                   .arg(std::lround(sides[1].toInt() * factor));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), ratio);
        environment.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
        environment.remove(QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR"));
        // In a sanitizer build: leaks of the system's session bus and font libraries are not ours.
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
                           QStringLiteral("suppressions=" DRAVIK_SOURCE_DIR "/tests/ui/lsan.supp"));
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(examples);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(xvfb,
                    {QStringLiteral("-a"), QStringLiteral("-s"),
                     QStringLiteral("-screen 0 %1x24").arg(screen), QCoreApplication::applicationFilePath(),
                     QLatin1String(ShootOption), examples, shots, size});
        QVERIFY2(child.waitForFinished(240000), "the screenshot tour did not end");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAll().constData());
    }

    // How often two pixels side by side differ where a picture scaled up from ratio 1 would repeat one
    // (the two of each pair), against how often they differ across the pairs: about as often in a
    // picture painted at ratio 2, never in one scaled up.
    static double PairContrast(const QImage& image) {
        long within = 0;
        long across = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x + 2 < image.width(); x += 2) {
                within += image.pixel(x, y) != image.pixel(x + 1, y);
                across += image.pixel(x + 1, y) != image.pixel(x + 2, y);
            }
        return across == 0 ? 0 : static_cast<double>(within) / static_cast<double>(across);
    }

    static int DistinctColours(const QImage& image) {
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                colours.insert(image.pixel(x, y));
        return static_cast<int>(colours.size());
    }

    static int MeanLightness(const QImage& image) {
        qint64 sum = 0, count = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2, ++count)
                sum += image.pixelColor(x, y).lightness();
        return count == 0 ? 0 : static_cast<int>(sum / count);
    }

private slots:
    void windowsArePaintedAtBothScreenSizes() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfb.isEmpty()) QSKIP("xvfb-run is not installed: the program cannot be started on a display");
        const QString shots = QStringLiteral(DRAVIK_BINARY_DIR "/screenshots");
        QDir(shots).removeRecursively();
        // The tour runs the examples; any file it might write goes to the copy.
        QTemporaryDir examples;
        QVERIFY(CopyFolder(QStringLiteral(DRAVIK_SOURCE_DIR "/examples"), examples.path()));

        for (const char* size : ScreenSizes) {
            Tour(examples.path(), shots, QLatin1String(size), QStringLiteral("1"));
            if (QTest::currentTestFailed()) return;
            // The dark theme is darker than the light one throughout, the colour-blind one differs.
            const auto shot = [&](const char* name) {
                return QImage(QDir(shots).filePath(
                    QStringLiteral("%1-%2.png").arg(QLatin1String(name), QLatin1String(size))));
            };
            QVERIFY(MeanLightness(shot("pipelined-dark")) + 60 < MeanLightness(shot("pipelined-light")));
            QVERIFY(shot("pipelined-colour-blind") != shot("pipelined-light"));
            QCOMPARE(shot("pipelined-light").size(), shot("pipelined-dark").size());

            for (const QString& name : dravik::ScreenshotNames()) {
                const QString file = name + QLatin1Char('-') + QLatin1String(size) + QStringLiteral(".png");
                const QImage image(QDir(shots).filePath(file));
                QVERIFY2(!image.isNull(), qPrintable(file));
                QVERIFY2(image.width() >= 160 && image.height() >= 120, qPrintable(file));
                QVERIFY2(DistinctColours(image) > 8, qPrintable(file));
            }
        }
    }

    // The windows of the small screen at higher device pixel ratios: each picture as many times larger
    // as the ratio (the window has the same size in the screen's logical pixels, give or take what the
    // sharper fonts change), and at ratio 2 painted at it, not scaled up.
    void windowsArePaintedCrispAtHigherPixelRatios() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfb.isEmpty()) QSKIP("xvfb-run is not installed: the program cannot be started on a display");
        const QString shots = QStringLiteral(DRAVIK_BINARY_DIR "/screenshots");
        QTemporaryDir examples;
        QVERIFY(CopyFolder(QStringLiteral(DRAVIK_SOURCE_DIR "/examples"), examples.path()));
        const QString size = QLatin1String(ScreenSizes[0]);
        // The pictures at ratio 1 to compare with, unless the other test just took them.
        if (!QFile::exists(QDir(shots).filePath(dravik::ScreenshotNames().front() + QLatin1Char('-') + size +
                                                QStringLiteral(".png")))) {
            Tour(examples.path(), shots, size, QStringLiteral("1"));
            if (QTest::currentTestFailed()) return;
        }
        for (const char* ratio : ScaleFactors) {
            Tour(examples.path(), shots, size, QLatin1String(ratio));
            if (QTest::currentTestFailed()) return;
            const double factor = QString::fromLatin1(ratio).toDouble();
            for (const QString& name : dravik::ScreenshotNames()) {
                const QString plain = name + QLatin1Char('-') + size + QStringLiteral(".png");
                const QString file = name + QLatin1Char('-') + size + QStringLiteral("@%1x.png").arg(factor);
                const QImage normal(QDir(shots).filePath(plain));
                const QImage image(QDir(shots).filePath(file));
                QVERIFY2(!normal.isNull(), qPrintable(plain));
                QVERIFY2(!image.isNull(), qPrintable(file));
                QVERIFY2(DistinctColours(image) > 8, qPrintable(file));
                for (const auto& [scaled, base] :
                     {std::pair{image.width(), normal.width()}, std::pair{image.height(), normal.height()}})
                    QVERIFY2(std::abs(scaled - base * factor) <= base * factor * 0.06 + 2,
                             qPrintable(QStringLiteral("%1 is %2x%3, %4x%5 at ratio 1")
                                            .arg(file)
                                            .arg(image.width())
                                            .arg(image.height())
                                            .arg(normal.width())
                                            .arg(normal.height())));
                if (factor == 2)
                    QVERIFY2(
                        PairContrast(image) > 0.3,
                        qPrintable(
                            QStringLiteral("%1 looks scaled up (%2)").arg(file).arg(PairContrast(image))));
            }
        }
    }
};

int main(int argc, char* argv[]) {
    if (argc == 5 && std::strcmp(argv[1], ShootOption) == 0) return Shoot(argc, argv);
    QCoreApplication application(argc, argv);
    ScreenshotTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScreenshotTest.moc"
