// The windows as they are painted on a real X display: this test starts itself under a virtual X
// server (xvfb-run) once for each judged screen size, 1024x768 and 1600x1000; that child takes the
// screenshot tour over a copy of the bundled examples (SaveScreenshots) and saves every picture into
// the build folder's screenshots/ as "<window>-<width>x<height>.png". The test checks that each was
// saved and is not blank. tools/screenshots.sh copies the user guide's pictures from there into docs/.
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

#include <cstring>
#include <iostream>

namespace {

constexpr const char* ShootOption = "--shoot";
const char* const ScreenSizes[] = {"1024x768", "1600x1000"};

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
    dravik::TScriptedUserInterface userInterface;
    dravik::TDravikApplication dravik(userInterface);
    const QStringList failed = dravik::SaveScreenshots(dravik, userInterface, QString::fromLocal8Bit(argv[2]),
                                                       QString::fromLocal8Bit(argv[3]), size);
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
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            // In a sanitizer build: leaks of the system's session bus and font libraries are not ours.
            environment.insert(QStringLiteral("LSAN_OPTIONS"),
                               QStringLiteral("suppressions=" DRAVIK_SOURCE_DIR "/tests/ui/lsan.supp"));
            child.setProcessEnvironment(environment);
            child.setWorkingDirectory(examples.path());
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"),
                               QStringLiteral("-screen 0 %1x24").arg(QLatin1String(size)),
                               QCoreApplication::applicationFilePath(), QLatin1String(ShootOption),
                               examples.path(), shots, QLatin1String(size)});
            QVERIFY2(child.waitForFinished(240000), "the screenshot tour did not end");
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     child.readAll().constData());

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
};

int main(int argc, char* argv[]) {
    if (argc == 5 && std::strcmp(argv[1], ShootOption) == 0) return Shoot(argc, argv);
    QCoreApplication application(argc, argv);
    ScreenshotTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScreenshotTest.moc"
