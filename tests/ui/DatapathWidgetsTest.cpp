// The datapath drawing widgets: multiplexer input positions and the highlighted input as painted, bus
// taps and their limits, the register box height, its held colour and its long texts, the square
// shape, and finding the wire (or register box) under the mouse.
#include "UiTestSupport.h"

#include "common/Errors.h"
#include "engine/DataSource.h"
#include "engine/SimContext.h"
#include "engine/TrackBuffer.h"
#include "ui/widgets/DatapathLineBox.h"
#include "ui/widgets/DatapathWidgets.h"

#include <QFontMetrics>
#include <QImage>
#include <QSignalSpy>

#include <cstdlib>
#include <memory>

using namespace dravik;

class DatapathWidgetsTest : public QObject {
    Q_OBJECT

private:
    static QColor Pixel(QWidget& widget, int x, int y) { return widget.grab().toImage().pixelColor(x, y); }

private slots:
    void muxInputPositions() {
        QWidget parent;
        TMuxBox mux(&parent);
        parent.show(); // a shown widget gets its resize events at once
        mux.SetInputs(3);
        mux.SetBoxHeight(3);
        mux.SetOverlap(3);
        mux.setGeometry(5, 40, 12, 30);
        QCOMPARE(mux.Spacing(), 22);
        QCOMPARE(mux.InputY(0), 40 + 3 + 1);
        QCOMPARE(mux.InputY(1), 40 + 15);
        QCOMPARE(mux.InputY(2), 40 + 22 + 3 + 1);
        QCOMPARE(mux.InputY(3), -1);
        QCOMPARE(mux.InputY(-1), -1);
        // Too low for its inputs: the widget grows.
        mux.resize(12, 4);
        QCOMPARE(mux.height(), mux.MinimumHeight());
        // Placing by the first and last input centres.
        mux.PlaceInputs(0, 12, 100, 160);
        QCOMPARE(mux.InputY(0), 100);
        QCOMPARE(mux.InputY(2), 160);
    }

    void muxPaintsTheSelectedInputAcross() {
        QWidget parent;
        TMuxBox mux(&parent);
        mux.SetInputs(3);
        mux.SetBoxHeight(3);
        mux.setGeometry(0, 0, 20, 30);
        mux.SetIndex(5); // clamped to the last input
        QCOMPARE(mux.Index(), 5);
        const int middle = 8; // left of the bar, right of the input squares
        QCOMPARE(Pixel(mux, middle, 25 + 1), QColor(Qt::black));
        QVERIFY(Pixel(mux, middle, 3 + 1) != QColor(Qt::black));
        mux.SetIndex(0);
        QCOMPARE(Pixel(mux, middle, 3 + 1), QColor(Qt::black));
        QVERIFY(Pixel(mux, middle, 25 + 1) != QColor(Qt::black));
    }

    void busTapsAndLimits() {
        TBusBox bus;
        bus.resize(12, 100);
        const int inside = 4; // within the tap boxes, left of the bar
        QCOMPARE(bus.Inputs(), 3);
        QCOMPARE(bus.Index(), 3);
        bus.SetInput(0, 10, 0);
        bus.SetInput(1, 50, 3);
        bus.SetInput(2, 90, 2);
        QCOMPARE(bus.Input(1).Y, 50);
        QCOMPARE(int(bus.Input(1).Kind), 3);
        // Index equal to Inputs selects nothing; a kind 3 tap is always connected.
        QCOMPARE(Pixel(bus, inside, 50), QColor(Qt::black));
        QVERIFY(Pixel(bus, inside, 10 + 2) != QColor(Qt::black));
        bus.SetIndex(0);
        QCOMPARE(Pixel(bus, inside, 10 + 2), QColor(Qt::black));
        try {
            bus.SetInput(3, 0, 0);
            QFAIL("no error");
        } catch (const EDravikError& e) {
            QCOMPARE(QString::fromLatin1(e.what()),
                     QStringLiteral("Index out of range while writing TBusBox"));
        }
        try {
            bus.SetInputs(257);
            QFAIL("no error");
        } catch (const EDravikError& e) {
            QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("Number of inputs out of range (0..256)"));
        }
        QCOMPARE(bus.Inputs(), 3);
        bus.SetInputs(0);
        QCOMPARE(bus.Inputs(), 0);
    }

    void registerBoxFollowsItsFont() {
        QWidget parent;
        TRegBox box(&parent);
        parent.show();
        QFont font = box.font();
        font.setPixelSize(11);
        box.setFont(font);
        box.resize(80, 40);
        QCOMPARE(box.height(),
                 QFontMetrics(font).boundingRect(QStringLiteral("0123456789ABCDEF")).height() + 5);
        box.SetText("0000002A");
        QCOMPARE(box.Text(), QStringLiteral("0000002A"));
        box.SetLoading(false);
        QCOMPARE(box.Color(), HeldColour(box.palette()));
        box.SetLoading(true);
        QCOMPARE(box.Color(), box.palette().color(QPalette::Base));
    }

    void heldRegistersStandOutFromLoadingOnes_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("the application's") << QApplication::palette();
        // A light and a dark scheme whose button face is close to the window colour.
        QPalette light;
        light.setColor(QPalette::Base, Qt::white);
        light.setColor(QPalette::Button, QColor(0xF0, 0xF0, 0xF0));
        light.setColor(QPalette::Text, Qt::black);
        QTest::newRow("light") << light;
        QPalette dark;
        dark.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
        dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::Text, Qt::white);
        QTest::newRow("dark") << dark;
    }
    void heldRegistersStandOutFromLoadingOnes() {
        QFETCH(QPalette, palette);
        QWidget parent;
        TRegBox box(&parent);
        box.setPalette(palette);
        box.SetLoading(true);
        const QColor loading = box.Color();
        box.SetLoading(false);
        const QColor held = box.Color();
        // Told apart at a glance, and the value still easy to read on it.
        QVERIFY2(std::abs(held.lightness() - loading.lightness()) >= 48,
                 qPrintable(QStringLiteral("%1 beside %2").arg(held.name(), loading.name())));
        QVERIFY(std::abs(held.lightness() - palette.color(QPalette::Text).lightness()) >= 96);
        // Still a shade of the button face: the same hue on the same side of the window colour.
        const QColor face = palette.color(QPalette::Button);
        QCOMPARE(held.hslHue(), face.hslHue());
        QCOMPARE(held.lightness() < loading.lightness(), face.lightness() <= loading.lightness());
    }

    void registerBoxBreaksLongTextsAfterAPlus() {
        QWidget parent;
        TRegBox box(&parent);
        parent.show();
        const QFontMetrics fm(box.font());
        const QString text = QStringLiteral("RRA[1]+RRB[2]+ALU[ADD,A,B]+RW[3]");
        const int oneLineHeight = box.BoxHeight();
        box.SetLineCount(3);
        QCOMPARE(box.height(), oneLineHeight + 2 * fm.lineSpacing());
        QSignalSpy cut(&box, &TRegBox::TextCut);
        // Wide enough: one line.
        box.resize(fm.horizontalAdvance(text) + 6, box.height());
        box.SetText(text.toStdString());
        QCOMPARE(box.DisplayLines(), QStringList{text});
        QVERIFY(box.TextFits());
        QVERIFY(box.toolTip().isEmpty());
        QCOMPARE(cut.count(), 0);
        // Narrower: broken after a "+", each line inside the box.
        box.resize(box.WidthForText(text, 2), box.height());
        QCOMPARE(box.DisplayLines(),
                 (QStringList{QStringLiteral("RRA[1]+RRB[2]+"), QStringLiteral("ALU[ADD,A,B]+RW[3]")}));
        QVERIFY(box.TextFits());
        box.resize(box.WidthForText(text, 3), box.height());
        QCOMPARE(box.DisplayLines().size(), 3);
        QCOMPARE(box.DisplayLines().join(QString()), text);
        QVERIFY(box.TextFits());
        // Too narrow even for three lines: cut, and the whole text is the tooltip.
        box.resize(box.WidthForText(text, 3) - 1, box.height());
        QVERIFY(!box.TextFits());
        QCOMPARE(box.toolTip(), text);
        box.SetText("RRA[1]+RRB[2]+ALU[SUB,A,B]+RW[3]");
        QCOMPARE(cut.count(), 1);
        // A text without a "+" stays on one line.
        box.SetText("addi R1,R1,0x0001");
        QCOMPARE(box.DisplayLines().size(), 1);
    }

    void squareShapeTakesTheSmallerSide() {
        QWidget parent;
        TShape3D shape(&parent);
        parent.show();
        shape.resize(40, 25);
        QCOMPARE(shape.size(), QSize(25, 25));
        shape.SetShape(TShape3D::TShape::Rectangle);
        shape.resize(40, 25);
        QCOMPARE(shape.size(), QSize(40, 25));
        try {
            shape.SetShape(static_cast<TShape3D::TShape>(7));
            QFAIL("no error");
        } catch (const EDravikError& e) {
            QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("3D shape not supported"));
        }
    }

    void findingTheWireUnderTheMouse() {
        TTrackBuffer history;
        TSimContext context(history);
        TConstant first(context, nullptr, "First", 1);
        TConstant second(context, nullptr, "Second", 2);
        TLineBox panel;
        panel.resize(200, 200);
        // An L from (10, 10) right to (100, 10), then down to (100, 100).
        const TWire& l = panel.AddWire(&first, false, {10, 10}, true, {100, 100});
        QCOMPARE(l.Points.size(), std::size_t(3));
        QCOMPARE(l.Points[2], QPoint(100, 100));
        panel.AddWire(&second, true, {150, 10}, false, std::vector<int>{});
        QCOMPARE(panel.FindDriver(50, 19), &first);   // 9 pixels below
        QCOMPARE(panel.FindDriver(50, 20), nullptr);  // 10 pixels below
        QCOMPARE(panel.FindDriver(105, 50), &first);  // beside the vertical segment
        QCOMPARE(panel.FindDriver(95, 115), nullptr); // 5 beside and 15 beyond the end
        QCOMPARE(panel.FindDriver(150, 10), nullptr); // a wire of one point is never near
        // Equal distances: the wire added first wins.
        panel.AddWire(&second, false, {10, 30}, true, {100});
        QCOMPARE(panel.FindDriver(50, 20), nullptr);
        QCOMPARE(panel.FindDriver(50, 25), &second);
        panel.AddWire(&second, false, {10, 0}, true, {100});
        QCOMPARE(panel.FindDriver(50, 5), &first);
        // A press on a wire reports its driver; a release reports the end.
        QSignalSpy pressed(&panel, &TLineBox::WirePressed);
        QSignalSpy released(&panel, &TLineBox::WireReleased);
        QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(100, 60));
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.at(0).at(0).value<TDataSource*>(), &first);
        QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(100, 60));
        QCOMPARE(released.count(), 1);
        panel.Clear();
        QVERIFY(panel.Wires().empty());
        QCOMPARE(panel.FindDriver(100, 60), nullptr);
    }

    void valueBoxShowsDriverAndValue() {
        TTrackBuffer history;
        TSimContext context(history);
        TConstant source(context, nullptr, "Sign Extender", 0x2A);
        QWidget window;
        window.resize(300, 200);
        TWireValueBox box(&window);
        box.ShowFor(source, {150, 100});
        QVERIFY(!box.isHidden());
        QCOMPARE(box.text(), QStringLiteral("Driver: Sign Extender\nValue: 0000002A"));
        QVERIFY(box.y() + box.height() <= 100 - 3); // above the point
        QVERIFY(box.x() <= 150 && box.x() + box.width() >= 150);
        box.ShowFor(source, {295, 5}); // no room above: below, inside the width
        QCOMPARE(box.y(), 5 + 24);
        QVERIFY(box.x() + box.width() <= 300);
    }
};

QTEST_MAIN(DatapathWidgetsTest)
#include "DatapathWidgetsTest.moc"
