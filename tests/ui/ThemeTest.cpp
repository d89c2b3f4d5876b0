// The colour themes: every text of each theme readable on its background (WCAG AA), the colour-blind
// theme's diagram colours, stall marks and selected inputs apart for protanopes, deuteranopes and
// tritanopes, the colour arithmetic itself on known values, a widget following the theme of its
// ancestors, and the pipelined window repainted in the theme chosen in its View menu.
#include "UiTestSupport.h"

#include "isa/Program.h"
#include "ui/app/ViewSettings.h"
#include "ui/pipe/PipeDrawing.h"
#include "ui/pipe/PipeForm.h"
#include "ui/widgets/DatapathLineBox.h"
#include "ui/widgets/DatapathWidgets.h"
#include "ui/widgets/Theme.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <memory>

using namespace dravik;

// Checks the colour themes at three levels. The contrast, distance and colour deficiency functions
// are first tested on known values, since the theme checks after them rely on their results. Then
// the colour pairs that the themes name are measured against fixed limits. Last come live widgets:
// the lookup of a theme through a widget's ancestors, and a real pipelined window switched to dark
// and back. A theme set on the application outlives a test, so it has to be cleared again.
class ThemeTest : public QObject {
    Q_OBJECT

private slots:
    void colourArithmeticOnKnownValues() {
        QCOMPARE(RelativeLuminance(Qt::black), 0.0);
        QCOMPARE(RelativeLuminance(Qt::white), 1.0);
        // Contrast is (lighter + 0.05) / (darker + 0.05), here 1.05 / 0.05 = 21, the largest
        // possible value. The next line swaps the colours: their order must not matter.
        QCOMPARE(ContrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(ContrastRatio(Qt::white, Qt::black), 21.0);
        // WCAG's own example: #777777 on white just misses 4.5.
        QVERIFY(qAbs(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white) - 4.48) < 0.01);
        // Greys stay grey for every eye; red and green meet for a red-blind eye, not for a blue-blind.
        for (const TColourDeficiency d : {TColourDeficiency::Protanopia, TColourDeficiency::Deuteranopia,
                                          TColourDeficiency::Tritanopia}) {
            // A small distance is allowed in place of equality, as the simulated grey and white
            // need not come back exactly.
            QVERIFY(ColourDistance(SimulateDeficiency(QColor(128, 128, 128), d), QColor(128, 128, 128)) <
                    1.5);
            QVERIFY(ColourDistance(SimulateDeficiency(Qt::white, d), Qt::white) < 1.5);
        }
        // The distance between an orange red and a green as an eye with the deficiency sees them.
        // Under 20 they count as hard to tell apart, the same limit that
        // colourBlindThemeStaysApartForEveryEye uses.
        const auto apart = [](TColourDeficiency d) {
            return ColourDistance(SimulateDeficiency(QColor(200, 60, 0), d),
                                  SimulateDeficiency(QColor(80, 140, 0), d));
        };
        QVERIFY(apart(TColourDeficiency::Deuteranopia) < 20);
        QVERIFY(apart(TColourDeficiency::Tritanopia) > 40);
        // In CIELAB black has lightness 0 and white 100, and neither has colour, so their distance
        // is the difference in lightness.
        QVERIFY(qAbs(ColourDistance(Qt::black, Qt::white) - 100) < 0.1);
    }

    void everyTextIsReadableOnItsBackground() {
        const QPalette system = QApplication::palette();
        for (const TTheme& theme : Themes()) {
            // A theme's palette is built from the system's, so the pairs checked include colours
            // that depend on where the test runs.
            const QPalette palette = theme.Palette(system);
            for (const TColourPair& pair : TextPairs(theme, palette)) {
                const double ratio = ContrastRatio(pair.Text, pair.Background);
                // 4.5 is the AA limit for text of normal size. QFAIL leaves the slot, so the first
                // pair below it is the one reported.
                if (ratio < 4.5)
                    QFAIL(qPrintable(QStringLiteral("theme %1, %2: %3 on %4 has contrast %5")
                                         .arg(theme.Kind)
                                         .arg(pair.What, pair.Text.name(), pair.Background.name())
                                         .arg(ratio)));
            }
        }
    }

    void colourBlindThemeStaysApartForEveryEye() {
        // Colours this far apart in CIELAB are told apart at a glance.
        constexpr double LeastDistance = 20;
        const TTheme& theme = ThemeOf(TTheme::ColourBlind);
        const QPalette palette = theme.Palette(QApplication::palette());
        for (const TColourDeficiency d : {TColourDeficiency::Protanopia, TColourDeficiency::Deuteranopia,
                                          TColourDeficiency::Tritanopia}) {
            // Text and Background are here just two colours that must be told apart, not
            // necessarily text on its ground. Both go through the same simulation before they are
            // measured.
            for (const TColourPair& pair : DistinctPairs(theme, palette)) {
                const double distance =
                    ColourDistance(SimulateDeficiency(pair.Text, d), SimulateDeficiency(pair.Background, d));
                if (distance < LeastDistance)
                    QFAIL(qPrintable(QStringLiteral("deficiency %1, %2: %3 and %4 only %5 apart")
                                         .arg(static_cast<int>(d))
                                         .arg(pair.What, pair.Text.name(), pair.Background.name())
                                         .arg(distance)));
            }
        }
    }

    void lightThemeKeepsTheClassicColours() {
        const TTheme& light = ThemeOf(TTheme::Light);
        QCOMPARE(light.Memory, QColor(Qt::yellow));
        QCOMPARE(light.Wire, QColor(Qt::black));
        QCOMPARE(light.DiagramFill[3], QColor(255, 0, 0));
        QCOMPARE(light.EmptyCell, QColor(Qt::white));
        // The widgets keep the palette the program started with, the dark theme has its own.
        const QPalette system = QApplication::palette();
        QCOMPARE(light.Palette(system).color(QPalette::Window), system.color(QPalette::Window));
        // Lightness runs from 0 to 255, so below 80 is clearly dark, whatever the system palette
        // is.
        QVERIFY(ThemeOf(TTheme::Dark).Palette(system).color(QPalette::Window).lightness() < 80);
    }

    void widgetsFollowTheNearestTheme() {
        QWidget window;
        QWidget inner(&window);
        // With nothing set on the widget, its parent or the application, the light theme applies.
        QCOMPARE(ThemeOf(&inner).Kind, TTheme::Light);
        SetObjectTheme(*qApp, TTheme::Dark);
        QCOMPARE(ThemeOf(&inner).Kind, TTheme::Dark);
        // The window is nearer to the inner widget than the application, so its theme wins over
        // the dark one. Clearing it uncovers the dark theme again.
        SetObjectTheme(window, TTheme::ColourBlind);
        QCOMPARE(ThemeOf(&inner).Kind, TTheme::ColourBlind);
        ClearObjectTheme(window);
        QCOMPARE(ThemeOf(&inner).Kind, TTheme::Dark);
        // The application object is shared by all the slots; left dark, it would change the light
        // theme that the window test below starts from.
        ClearObjectTheme(*qApp);
        QCOMPARE(ThemeOf(&inner).Kind, TTheme::Light);
    }

    void pipelinedWindowFollowsItsThemeMenu() {
        TScriptedUserInterface ui;
        TProgram program(ui);
        program.Apply();
        // Shared by the form and the test, which resets it at the end. It is declared before the
        // form, so it is destroyed after it.
        TViewSettings view;
        TPipeForm form(program, ui, view);
        QVERIFY(test::ShowActive(form));
        QAction* dark = nullptr;
        // findChildren also reaches nested menus, so the item is found at whatever depth it sits.
        for (QMenu* menu : form.menuBar()->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("&Dark")) dark = action;
        QVERIFY(dark != nullptr);
        TPipeDrawing& drawing = *form.Drawing();
        // Collects the colours anew at each call, so the same lambda shows the state before the
        // switch, after it and after the reset.
        const auto symbols = [&drawing] {
            QList<QColor> colours;
            for (const TAluBox* alu : drawing.findChildren<TAluBox*>())
                colours << alu->Color();
            for (const TShape3D* shape : drawing.findChildren<TShape3D*>())
                colours << shape->Color();
            return colours;
        };
        const TTheme& light = ThemeOf(TTheme::Light);
        QVERIFY(symbols().contains(light.Alu) && symbols().contains(light.Memory));
        // Kept from the light theme, to show that the box changes with the dark one and gets
        // exactly this colour back.
        const QColor loading = drawing.PCBox()->Color();

        dark->trigger();
        QCoreApplication::processEvents();
        const TTheme& darkTheme = ThemeOf(TTheme::Dark);
        QVERIFY(symbols().contains(darkTheme.Alu) && symbols().contains(darkTheme.Memory));
        // Finding the dark colours isn't enough: a symbol that was passed over would still have
        // the light memory colour.
        QVERIFY(!symbols().contains(light.Memory));
        QVERIFY(drawing.PCBox()->Color() != loading);
        // This box takes its colour from the drawing's palette, so the palette must have been
        // switched along with the theme's own colours.
        QCOMPARE(drawing.PCBox()->Color(), drawing.palette().color(QPalette::Base));
        // The wires are painted in the theme's wire colour.
        TLineBox* panel = drawing.findChild<TLineBox*>();
        QVERIFY(panel != nullptr && !panel->Wires().empty());
        // grab() paints the panel into a picture, so the check reads a pixel really drawn, in the
        // middle of the first wire, and not a stored colour.
        const QImage picture = panel->grab().toImage();
        QCOMPARE(picture.pixelColor(panel->Wires().front()->Middle()), darkTheme.Wire);

        // Resets the settings object directly, not through the menu: the open window must follow
        // it back to the light theme.
        view.Reset();
        QCoreApplication::processEvents();
        QCOMPARE(drawing.PCBox()->Color(), loading);
        QVERIFY(symbols().contains(light.Memory));
    }
};

QTEST_MAIN(ThemeTest)
#include "ThemeTest.moc"
