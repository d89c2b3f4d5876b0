// The desktop program: the application object and the Qt event loop, which runs until the welcome
// window closes.
#include "ui/app/DravikApplication.h"
#include "ui/app/QtUserInterface.h"
#include "ui/app/Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    dravik::TQtUserInterface userInterface;
    dravik::TDravikApplication dravik(userInterface);
    QObject::connect(&dravik, &dravik::TDravikApplication::Finish, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    dravik.Start(QDir::currentPath().toStdString());

    // A test hook: with DRAVIK_SCREENSHOT_DIR set, the program saves pictures of its windows there and
    // ends.
    const QString screenshots = qEnvironmentVariable("DRAVIK_SCREENSHOT_DIR");
    if (!screenshots.isEmpty()) {
        QTimer::singleShot(0, &application, [&] {
            const bool saved = dravik::SaveScreenshots(dravik, screenshots);
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return QApplication::exec();
}
