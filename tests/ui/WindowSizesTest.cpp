// Every window of the program on a small screen of 1024 x 768 pixels (or the size given with
// "-screen 1600x1000"): each opens inside the screen's available area with its controls (buttons,
// fields, menus) in view, not cut off by the screen edge or scrolled out of sight. The offscreen
// platform is given that screen before the application starts.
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
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

using namespace dravik;
using namespace dravik::test;

class WindowSizesTest : public QObject {
    Q_OBJECT

public:
    explicit WindowSizesTest(QSize screen) : screen_(screen) {}

private:
    // The window lies inside the available area of its screen, and each of its visible controls is
    // shown whole: inside the window and not clipped by a scroll area or a parent.
    void CheckOnScreen(QWidget& window) {
        QVERIFY(ShowActive(window));
        QCoreApplication::processEvents();
        const QString name = window.objectName();
        const QRect screen = window.screen()->availableGeometry();
        QVERIFY2(screen.size() == screen_, qPrintable(name));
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

    QSize screen_;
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
        TMicroForm window(app_->Program(), ui_, app_->ViewSettings());
        CheckOnScreen(window);
        // The whole drawing in view: the result bus at its right edge is not scrolled out of sight.
        QCOMPARE(window.ScrollArea()->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(window.ScrollArea()->verticalScrollBar()->maximum(), 0);
        CheckOnScreen(*window.MicrocodeForm());
        CheckOnScreen(*window.ImemForm());
        CheckOnScreen(*window.DmemForm());
        CheckOnScreen(*window.BreakForm());
    }

    void pipelinedWindowAndItsTools() {
        TPipeForm window(app_->Program(), ui_, app_->ViewSettings());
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

// The offscreen platform with one screen of 1024 x 768 pixels, or of the size after "-screen".
int main(int argc, char* argv[]) {
    QSize size(1024, 768);
    std::vector<char*> arguments(argv, argv + argc);
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i)
        if (std::string(arguments[i]) == "-screen") {
            const QStringList parts = QString::fromLatin1(arguments[i + 1]).split(QLatin1Char('x'));
            if (parts.size() == 2) size = QSize(parts[0].toInt(), parts[1].toInt());
            arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                            arguments.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
    int count = static_cast<int>(arguments.size());
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return 2;
    file.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2,
                                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(size.width())
                   .arg(size.height())
                   .toLatin1());
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    QApplication application(count, arguments.data());
    WindowSizesTest test(size);
    return QTest::qExec(&test, count, arguments.data());
}

#include "WindowSizesTest.moc"
