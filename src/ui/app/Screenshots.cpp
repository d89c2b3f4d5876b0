#include "ui/app/Screenshots.h"

#include "ui/app/DravikApplication.h"
#include "ui/app/MainForm.h"
#include "ui/isa/ConfigForm.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>

namespace dravik {

namespace {

bool Save(QWidget& window, const QDir& folder, const QString& name) {
    QApplication::processEvents();
    return window.grab().save(folder.filePath(name), "PNG");
}

} // namespace

bool SaveScreenshots(TDravikApplication& application, const QString& folder) {
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) return false;
    bool saved = true;
    TMainForm& welcome = application.MainForm();
    welcome.showNormal();
    saved = Save(welcome, dir, QStringLiteral("welcome.png")) && saved;

    application.ShowConfiguration();
    TConfigForm& config = application.ConfigForm();
    const char* const pages[] = {"configuration.png", "encoding.png", "micro.png"};
    for (int page = 0; page < 3; ++page) {
        config.Pages()->setCurrentIndex(page);
        saved = Save(config, dir, QString::fromLatin1(pages[page])) && saved;
    }
    config.Pages()->setCurrentIndex(0);
    config.close();
    return saved;
}

} // namespace dravik
