// The view settings kept across starts in a settings file (here a temporary one): zoom, theme and
// window geometry written and read back, nothing else in the file, bad values left at their defaults,
// Reset View Settings; and the View > Theme entries repainting the program in the chosen theme.
#include "UiTestSupport.h"

#include "ui/app/ViewSettings.h"
#include "ui/widgets/Theme.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

using namespace dravik;
using namespace dravik::test;

// Drives TViewSettings and the QSettings file behind it from both sides: one view writes, a second
// QSettings or a later view reads. Store() opens a new QSettings on the same path at each call,
// and init() deletes that file before each test, so no test inherits another's values. A view has
// to be given its store with KeepIn before KeepGeometry can find a window's saved geometry. The
// last test needs no store: it triggers the menu entries and compares the view, the theme found
// for a widget and the application palette.
class ViewKeepingTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    // The caller owns the returned object. Several may be open on the file at once, since
    // QSettings objects on one path within a process share their contents.
    std::unique_ptr<QSettings> Store() const {
        return std::make_unique<QSettings>(dir_.filePath(QStringLiteral("view.ini")), QSettings::IniFormat);
    }

    // Searches depth first, so an entry inside a submenu such as the themes is found from the top
    // menu. The caption must match exactly, with its "&" mnemonic; nullptr when there is none.
    static QAction* Entry(QMenu& menu, const QString& caption) {
        for (QAction* action : menu.actions()) {
            if (action->text() == caption) return action;
            if (action->menu() != nullptr)
                if (QAction* inner = Entry(*action->menu(), caption)) return inner;
        }
        return nullptr;
    }

private slots:
    void init() { QFile::remove(dir_.filePath(QStringLiteral("view.ini"))); }

    void settingsAreWrittenAndReadBack() {
        // Differs from the 300 x 200 start in width and height, so a restored size cannot be
        // mistaken for the initial one.
        const QRect moved(60, 50, 420, 310);
        {
            // The inner scope destroys this view and its window before the second view reads,
            // which therefore can get the values only through the store.
            TViewSettings view;
            QMainWindow window;
            window.resize(300, 200);
            view.KeepIn(Store());
            view.KeepGeometry(window, QStringLiteral("PipeForm"));
            window.show();
            view.SetZoom(150);
            view.SetTheme(EViewTheme::ColourBlind);
            // Moved after KeepGeometry and then hidden, so what is stored has to be the window's
            // later geometry and not the one it was registered with.
            window.setGeometry(moved);
            window.hide();
            view.Store()->sync();
        }
        QSettings written(dir_.filePath(QStringLiteral("view.ini")), QSettings::IniFormat);
        // Compares the whole key list, so one extra key in the file fails the test as well as a
        // missing one.
        QCOMPARE(written.allKeys(), (QStringList{QStringLiteral("Geometry/PipeForm"),
                                                 QStringLiteral("View/Theme"), QStringLiteral("View/Zoom")}));
        QCOMPARE(written.value(QStringLiteral("View/Theme")).toString(), QStringLiteral("ColourBlind"));
        QCOMPARE(written.value(QStringLiteral("View/Zoom")).toInt(), 150);

        TViewSettings view;
        // No setter is called on this view: zoom 150 and the theme must come from KeepIn alone.
        view.KeepIn(Store());
        QCOMPARE(view.Zoom(), 150);
        QCOMPARE(view.Theme(), EViewTheme::ColourBlind);
        QCOMPARE(ThemeOf(nullptr).Kind, TTheme::ColourBlind);
        QMainWindow window;
        window.resize(300, 200);
        view.KeepGeometry(window, QStringLiteral("PipeForm"));
        // Only the size is compared, 420 x 310; the position is left unchecked.
        QCOMPARE(window.geometry().size(), moved.size());
        // A name without stored geometry leaves its window as it was, even though another window's
        // geometry is in the file.
        QMainWindow other;
        other.resize(300, 200);
        view.KeepGeometry(other, QStringLiteral("MicroForm"));
        QCOMPARE(other.size(), QSize(300, 200));

        // Reset: the defaults, the windows at their first size, no geometry left in the file.
        view.Reset();
        QCOMPARE(view.Zoom(), 100);
        QCOMPARE(view.Theme(), EViewTheme::Light);
        // 300 x 200 is the size the window had before KeepGeometry enlarged it to 420 x 310.
        QCOMPARE(window.size(), QSize(300, 200));
        view.Store()->sync();
        // Zoom and theme keys stay and hold the defaults, while the geometry key is removed
        // altogether.
        QCOMPARE(written.allKeys(), (QStringList{QStringLiteral("View/Theme"), QStringLiteral("View/Zoom")}));
        written.sync();
        QCOMPARE(written.value(QStringLiteral("View/Theme")).toString(), QStringLiteral("Light"));
    }

    void badValuesKeepTheDefaults() {
        {
            // The scope ends before the view opens its own store; the QSettings destructor writes
            // out pending changes.
            std::unique_ptr<QSettings> store = Store();
            store->setValue(QStringLiteral("View/Zoom"), QStringLiteral("huge"));
            store->setValue(QStringLiteral("View/Theme"), QStringLiteral("Purple"));
            store->setValue(QStringLiteral("Geometry/PipeForm"), QByteArray("not a geometry"));
        }
        TViewSettings view;
        view.KeepIn(Store());
        QCOMPARE(view.Zoom(), 100);
        QCOMPARE(view.Theme(), EViewTheme::Light);
        QMainWindow window;
        window.resize(300, 200);
        view.KeepGeometry(window, QStringLiteral("PipeForm"));
        QCOMPARE(window.size(), QSize(300, 200));
        // A zoom out of range is brought into it.
        Store()->setValue(QStringLiteral("View/Zoom"), 5000);
        // The 5000 replaces "huge" under the same key: a number beyond the limit is clamped,
        // whereas text that is no number gives the default 100.
        TViewSettings large;
        large.KeepIn(Store());
        QCOMPARE(large.Zoom(), TViewSettings::MaxZoom);
    }

    void theThemeEntriesRepaintTheProgram() {
        // Taken before an entry is triggered, as the reference for the themes that keep the
        // system's window colour.
        const QColor systemWindow = QApplication::palette().color(QPalette::Window);
        TViewSettings view;
        QMainWindow window;
        window.setCentralWidget(new QWidget);
        QMenu* menu = view.AddViewMenu(window);
        QAction* light = Entry(*menu, QStringLiteral("&Light"));
        QAction* dark = Entry(*menu, QStringLiteral("&Dark"));
        QAction* colourBlind = Entry(*menu, QStringLiteral("&Colour-blind Safe"));
        QAction* reset = Entry(*menu, QStringLiteral("&Reset View Settings"));
        // Stops the test here if a caption was not found, before the pointers are used.
        QVERIFY(light && dark && colourBlind && reset);
        QVERIFY(light->isChecked() && !dark->isChecked());

        dark->trigger();
        QCOMPARE(view.Theme(), EViewTheme::Dark);
        QVERIFY(dark->isChecked() && !light->isChecked());
        QCOMPARE(ThemeOf(window.centralWidget()).Kind, TTheme::Dark);
        // Lightness runs from 0 to 255, so below 80 means a clearly dark background.
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 80);
        // Lets pending events run before the widget's own palette is compared with the
        // application's.
        QCoreApplication::processEvents();
        QCOMPARE(window.centralWidget()->palette().color(QPalette::Window),
                 QApplication::palette().color(QPalette::Window));

        colourBlind->trigger();
        QCOMPARE(ThemeOf(window.centralWidget()).Kind, TTheme::ColourBlind);
        // Going from dark to colour-blind safe must also undo the dark palette, not just change
        // the theme's kind.
        QCOMPARE(QApplication::palette().color(QPalette::Window), systemWindow);

        // Set through the view and not the menu, so the check mark tested after the reset has to
        // follow the settings themselves.
        view.SetTheme(EViewTheme::Dark);
        view.SetZoom(200);
        reset->trigger();
        QVERIFY(light->isChecked());
        QCOMPARE(view.Zoom(), 100);
        QCOMPARE(QApplication::palette().color(QPalette::Window), systemWindow);
        QCOMPARE(ThemeOf(window.centralWidget()).Kind, TTheme::Light);
    }
};

QTEST_MAIN(ViewKeepingTest)
#include "ViewKeepingTest.moc"
