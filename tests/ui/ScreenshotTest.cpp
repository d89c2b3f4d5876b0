// Starts the real program under a virtual X server with the screenshot hook, and checks that the
// pictures of its windows were saved and are not blank.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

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

private slots:
    void windowsArePainted() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfb.isEmpty()) QSKIP("xvfb-run is not installed: the program cannot be started on a display");
        const QString shots = QStringLiteral(DRAVIK_BINARY_DIR "/screenshots");
        QDir(shots).removeRecursively();
        QTemporaryDir startFolder; // no configuration file: the defaults

        QProcess dravik;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DRAVIK_SCREENSHOT_DIR"), shots);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // In a sanitizer build: leaks of the system's session bus and font libraries are not ours.
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
                           QStringLiteral("suppressions=" DRAVIK_SOURCE_DIR "/tests/ui/lsan.supp"));
        dravik.setProcessEnvironment(environment);
        dravik.setWorkingDirectory(startFolder.path());
        dravik.setProcessChannelMode(QProcess::MergedChannels);
        dravik.start(xvfb, {QStringLiteral("-a"), QStringLiteral(DRAVIK_EXECUTABLE)});
        QVERIFY2(dravik.waitForFinished(120000), "the program did not end");
        QVERIFY2(dravik.exitStatus() == QProcess::NormalExit && dravik.exitCode() == 0,
                 dravik.readAll().constData());

        for (const char* name : {"welcome.png", "configuration.png", "encoding.png", "micro.png"}) {
            const QImage image(QDir(shots).filePath(QString::fromLatin1(name)));
            QVERIFY2(!image.isNull(), name);
            QVERIFY2(image.width() >= 320 && image.height() >= 240, name);
            QVERIFY2(DistinctColours(image) > 8, name);
        }
    }
};

QTEST_GUILESS_MAIN(ScreenshotTest)
#include "ScreenshotTest.moc"
