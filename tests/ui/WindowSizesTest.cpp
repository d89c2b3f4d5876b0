// Every window of the program on a small screen of 1024 x 768 pixels: each opens inside the screen's
// available area with its controls (buttons, fields, grids, menus) in view, not cut off by the screen
// edge or scrolled out of sight. The offscreen platform is given that screen before the application
// starts.
#include "UiTestSupport.h"

#include "common/UserInterface.h"
#include "ui/app/AboutForm.h"
#include "ui/app/DravikApplication.h"
#include "ui/app/MainForm.h"
#include "ui/isa/ConfigForm.h"
#include "ui/memory/BreakForm.h"
#include "ui/memory/DmemForm.h"
#include "ui/memory/ImemForm.h"
#include "ui/micro/MicroForm.h"
#include "ui/microtools/MicroCodeForm.h"
#include "ui/pipe/PipeForm.h"
#include "ui/pipetools/DiagramForms.h"
#include "ui/pipetools/PipeCodeForm.h"
#include "ui/widgets/DatapathForm.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QTableView>

#include <memory>

using namespace dravik;
using namespace dravik::test;

class WindowSizesTest : public QObject {
    Q_OBJECT

private:
    // The window lies inside the available area of its screen, and each of its visible controls is
    // shown whole: inside the window and not clipped by a scroll area or a parent.
    static void CheckOnScreen(QWidget& window) {
        QVERIFY(ShowActive(window));
        QCoreApplication::processEvents();
        const QString name = window.objectName();
        const QRect screen = window.screen()->availableGeometry();
        QVERIFY2(screen.size() == QSize(1024, 768), qPrintable(name));
        QVERIFY2(screen.contains(window.frameGeometry()),
                 qPrintable(name + QStringLiteral(" at ") + Text(window.frameGeometry())));
        QList<QWidget*> controls;
        for (QWidget* child : window.findChildren<QWidget*>()) {
            if (!child->isVisibleTo(&window) || child->window() != &window) continue;
            if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QLineEdit*>(child) ||
                qobject_cast<QAbstractSpinBox*>(child) || qobject_cast<QComboBox*>(child) ||
                qobject_cast<QMenuBar*>(child))
                controls.append(child);
        }
        for (QWidget* control : controls) {
            // Fields inside spin boxes and grids are shown by their owners.
            if (qobject_cast<QAbstractSpinBox*>(control->parentWidget()) != nullptr) continue;
            if (qobject_cast<QAbstractItemView*>(control->parentWidget()) != nullptr) continue;
            if (control->parentWidget() != nullptr &&
                qobject_cast<QAbstractItemView*>(control->parentWidget()->parentWidget()) != nullptr)
                continue;
            const QRect inWindow(control->mapTo(&window, QPoint(0, 0)), control->size());
            const QString which = name + QStringLiteral(": ") + control->metaObject()->className() +
                                  QStringLiteral(" ") + control->objectName() + QStringLiteral(" ") +
                                  ControlText(*control) + QStringLiteral(" at ") + Text(inWindow);
            QVERIFY2(window.rect().contains(inWindow), qPrintable(which));
            QVERIFY2(control->visibleRegion().boundingRect() == control->rect(), qPrintable(which));
        }
    }
    static QString Text(const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    static QString ControlText(const QWidget& control) {
        if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) return button->text();
        return {};
    }

    TScriptedUserInterface ui_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TDravikApplication> app_;

private slots:
    void init() {
        ui_ = TScriptedUserInterface();
        folder_ = std::make_unique<QTemporaryDir>();
        app_ = std::make_unique<TDravikApplication>(ui_);
        app_->Start(folder_->path().toStdString());
    }
    void cleanup() {
        app_.reset();
        folder_.reset();
    }

    void welcomeAndConfiguration() {
        CheckOnScreen(app_->MainForm());
        app_->MainForm().hide();
        CheckOnScreen(app_->ConfigForm());
    }

    void microprogrammedWindowAndItsTools() {
        TMicroForm window(app_->Program(), ui_);
        CheckOnScreen(window);
        CheckOnScreen(*window.MicrocodeForm());
        CheckOnScreen(*window.ImemForm());
        CheckOnScreen(*window.DmemForm());
        CheckOnScreen(*window.BreakForm());
    }

    void pipelinedWindowAndItsTools() {
        TPipeForm window(app_->Program(), ui_);
        CheckOnScreen(window);
        CheckOnScreen(*window.FunctionalityForm());
        CheckOnScreen(*window.ImemForm());
        CheckOnScreen(*window.DmemForm());
        CheckOnScreen(*window.BreakForm());
        window.EnableDiagramsAction()->trigger();
        QVERIFY(window.ActivityForm() != nullptr && window.UsageForm() != nullptr);
        CheckOnScreen(*window.ActivityForm());
        CheckOnScreen(*window.UsageForm());
    }
};

// The offscreen platform with one screen of 1024 x 768 pixels.
int main(int argc, char* argv[]) {
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return 2;
    file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    QApplication application(argc, argv);
    WindowSizesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowSizesTest.moc"
