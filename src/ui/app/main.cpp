// The desktop program: the application object and the Qt event loop, which runs until the welcome
// window closes.
//
// Command line: `dravik [PROJECT]`. Without a project the start-up configuration rule runs in the
// current folder. With a pipelined (.ppr) or microprogrammed (.mpr) project, as a file manager passes
// it on a double click, the rule runs in the project's folder and the project opens in its
// architecture window. --help and --version answer without a display; Qt's own options (-platform and
// the like) are taken by QApplication.
#include "common/BuildInfo.h"
#include "common/Errors.h"
#include "machine/ProgramFiles.h"
#include "ui/app/DravikApplication.h"
#include "ui/app/QtUserInterface.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QSettings>
#include <QStringList>

#include <cstring>
#include <iostream>
#include <optional>
#include <string>

namespace {

constexpr int ExitUsage = 2;

constexpr const char* HelpText =
    "Usage: dravik [OPTION] [PROJECT]\n"
    "Dravik, a simulator for teaching computer architecture: a configurable instruction set run on a\n"
    "microprogrammed and a five-stage pipelined processor, cycle by cycle, forward and backward.\n"
    "\n"
    "Without PROJECT, Dravik loads Dravik.dcf (or else the first *.dcf file) of the current folder and\n"
    "shows its welcome window. With a pipelined (.ppr) or microprogrammed (.mpr) project, it loads the\n"
    "configuration of the project's folder the same way and opens the project in its window.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "The command-line runner is dravik-cli; the user guide is user-guide.md in the documentation\n"
    "folder (/usr/share/doc/dravik on an installed system).\n";

bool IsHelp(const char* argument) {
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

bool IsVersion(const char* argument) {
    return std::strcmp(argument, "--version") == 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // Answered before Qt starts, so that they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (IsHelp(argv[i])) {
            std::cout << HelpText;
            return 0;
        }
        if (IsVersion(argv[i])) {
            std::cout << "dravik " << dravik::DravikVersion << '\n';
            return 0;
        }
    }

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationVersion(QString::fromLatin1(dravik::DravikVersion));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("dravik")));

    // What is left once Qt took its options: at most one project.
    std::optional<std::string> projectArgument;
    const QStringList arguments = QApplication::arguments().mid(1);
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1Char('-'))) {
            std::cerr << "dravik: unknown option '" << argument.toStdString() << "'; try dravik --help\n";
            return ExitUsage;
        }
        if (projectArgument) {
            std::cerr << "dravik: extra operand '" << argument.toStdString() << "'; try dravik --help\n";
            return ExitUsage;
        }
        projectArgument = argument.toStdString();
    }

    dravik::TQtUserInterface userInterface;
    dravik::TDravikApplication dravik(userInterface);
    // The zoom, the theme and where the windows were left, from the last run.
    dravik.ViewSettings().KeepIn(dravik::TViewSettings::UserStore());
    QObject::connect(&dravik, &dravik::TDravikApplication::Finish, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    std::optional<dravik::TStartProject> project;
    if (projectArgument) {
        try {
            project = dravik::StartProject(*projectArgument);
        } catch (const dravik::EDravikError& error) {
            // Started from a file manager nobody reads the terminal: say it in a box as well.
            std::cerr << "dravik: " << error.what() << '\n';
            userInterface.ShowMessageBox(error.what(), "Error", dravik::TMsgIcon::Error,
                                         dravik::TMsgButtons::Ok);
        }
    }
    dravik.Start(project ? project->Folder : QDir::currentPath().toStdString());
    if (project) dravik.OpenProject(*project);
    return QApplication::exec();
}
