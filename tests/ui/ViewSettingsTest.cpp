// The view settings: zoom steps and limits, the signals, and the View menu's zoom entries with their
// shortcuts in a window.
#include "UiTestSupport.h"

#include "ui/app/ViewSettings.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

using namespace dravik;
using namespace dravik::test;

// Checks the zoom arithmetic, the change signals and the View menu of TViewSettings without a
// settings file. Each test makes its own view, which starts at 100 percent and the light theme, so
// the order of the tests does not matter. Signal spies are attached after construction and count
// real changes only. The menu test sends key presses to an active window and reads the zoom back
// from the view.
class ViewSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void ZoomStepsThroughTheStepsWithinItsLimits() {
        TViewSettings view;
        QCOMPARE(view.Zoom(), 100);
        QSignalSpy changed(&view, &TViewSettings::ZoomChanged);
        std::vector<int> up;
        // Eight calls from 100 reach 300 at the seventh; the eighth changes nothing, hence seven
        // signals.
        for (int k = 0; k < 8; ++k) {
            view.ZoomIn();
            up.push_back(view.Zoom());
        }
        QCOMPARE(up, (std::vector<int>{110, 125, 150, 175, 200, 250, 300, 300}));
        QCOMPARE(changed.count(), 7);
        // From a value between steps, zooming goes to the neighbouring step in that direction: 80
        // goes out to 75 and in to 90.
        view.SetZoom(80); // between two steps
        view.ZoomOut();
        QCOMPARE(view.Zoom(), 75);
        view.SetZoom(80);
        view.ZoomIn();
        QCOMPARE(view.Zoom(), 90);
        // More calls than needed from 90, so the lower limit of 50 has to hold.
        for (int k = 0; k < 6; ++k)
            view.ZoomOut();
        QCOMPARE(view.Zoom(), 50);
        view.SetZoom(10);
        QCOMPARE(view.Zoom(), 50);
        view.SetZoom(1000);
        QCOMPARE(view.Zoom(), 300);
        view.ActualSize();
        QCOMPARE(view.Zoom(), 100);
        // The signal carries the new zoom as its first argument.
        QCOMPARE(changed.last().at(0).toInt(), 100);
    }

    void LengthsScaleWithTheZoom() {
        QCOMPARE(TViewSettings::Scaled(10, 100), 10);
        QCOMPARE(TViewSettings::Scaled(10, 50), 5);
        // 10 * 175 / 100 is 17.5 and gives 18, so the half is not cut off.
        QCOMPARE(TViewSettings::Scaled(10, 175), 18);
        // Half a pixel becomes 1, so a thin line does not vanish at small zoom, while a length of
        // 0 stays 0 at any zoom tried here.
        QCOMPARE(TViewSettings::Scaled(1, 50), 1);
        QCOMPARE(TViewSettings::Scaled(0, 300), 0);
        QCOMPARE(TViewSettings::Scaled(-4, 50), -2);
    }

    void ThemeChangesAreSignalled() {
        TViewSettings view;
        QCOMPARE(view.Theme(), EViewTheme::Light);
        QSignalSpy changed(&view, &TViewSettings::ThemeChanged);
        // Setting the theme already in force must stay silent.
        view.SetTheme(EViewTheme::Light);
        QCOMPARE(changed.count(), 0);
        view.SetTheme(EViewTheme::Dark);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(view.Theme(), EViewTheme::Dark);
    }

    // The entries join the window's own View menu, and their shortcuts work in the window.
    void TheViewMenuZoomsTheSettingsByItsShortcuts() {
        TViewSettings view;
        QMainWindow window;
        window.setCentralWidget(new QWidget);
        QMenu* own = window.menuBar()->addMenu(QStringLiteral("&View"));
        own->addAction(QStringLiteral("Other"));
        // The menu the window already has is reused and returned, instead of a second "&View"
        // being added.
        QCOMPARE(view.AddViewMenu(window), own);
        QStringList captions;
        for (QAction* action : own->actions())
            if (!action->isSeparator())
                captions << action->text() + QLatin1Char('=') + action->shortcut().toString();
        QVERIFY(captions.contains(QStringLiteral("Zoom &In=Ctrl++")));
        QVERIFY(captions.contains(QStringLiteral("Zoom &Out=Ctrl+-")));
        QVERIFY(captions.contains(QStringLiteral("&Actual Size=Ctrl+0")));
        // Shortcuts are delivered only in an active window, so the keys below depend on this.
        QVERIFY(ShowActive(window));
        QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(view.Zoom(), 110);
        // Ctrl+= zooms in as well, because on many keyboards plus is the shifted equals key: 110
        // goes to 125.
        QTest::keyClick(&window, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(view.Zoom(), 125);
        QTest::keyClick(&window, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(view.Zoom(), 110);
        QTest::keyClick(&window, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(view.Zoom(), 100);
    }
};

QTEST_MAIN(ViewSettingsTest)
#include "ViewSettingsTest.moc"
