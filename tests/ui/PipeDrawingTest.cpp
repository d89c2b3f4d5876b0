// The pipelined datapath drawing at the window widths a student meets, running the bundled examples:
// no symbol lies over another and every box of the control unit is wide enough for the text it shows
// (the status boxes break long texts over further lines where the window is narrow), a table loaded
// later lays the drawing out again, and where a text cannot fit it is the box's tooltip and shows whole
// on a press of the box.
#include "DrawingChecks.h"
#include "UiTestSupport.h"

#include "common/UserInterface.h"
#include "isa/Program.h"
#include "pipe/PipeProject.h"
#include "ui/pipe/PipeDrawing.h"
#include "ui/pipe/PipeForm.h"
#include "ui/widgets/DatapathForm.h"
#include "ui/widgets/DatapathLineBox.h"
#include "ui/widgets/DatapathWidgets.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

#include <memory>
#include <utility>

using namespace dravik;
using namespace dravik::test;

class PipeDrawingTest : public QObject, TFormFixture<TPipeForm> {
    Q_OBJECT

private:
    TPipeDrawing& Drawing() { return *form_->Drawing(); }
    TLineBox& Control() { return *Drawing().Area(TPipeDrawing::TArea::Control); }
    void Clock() {
        QTest::mouseClick(form_->ClockPanel()->ClockButton(), Qt::LeftButton);
        QCoreApplication::processEvents(); // a box that cut its text has the drawing checked again
    }
    void Resize(int width, int height = 700) {
        form_->resize(width, height);
        QCoreApplication::processEvents();
    }
    void OpenExample(const char* name) {
        form_->Project().Open(std::string(DRAVIK_SOURCE_DIR "/examples/") + name);
        QVERIFY2(ui_.Messages.empty(), ui_.Messages.empty() ? "" : ui_.Messages.front().Text.c_str());
    }

    // The boxes and symbols of the control unit do not overlap and lie inside it; every register box
    // shows its whole text, each line inside the box.
    void CheckControlUnit(const QString& where) {
        const TLineBox& control = Control();
        QList<QWidget*> boxes;
        for (QWidget* child : control.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (qobject_cast<TRegBox*>(child) != nullptr || qobject_cast<TShape3D*>(child) != nullptr)
                boxes << child;
        QCOMPARE(boxes.size(), 7 + 3);
        for (int i = 0; i < boxes.size(); ++i) {
            const QRect a = boxes[i]->geometry();
            QVERIFY2(control.rect().contains(a), qPrintable(where));
            for (int j = i + 1; j < boxes.size(); ++j)
                QVERIFY2(!a.intersects(boxes[j]->geometry()),
                         qPrintable(QStringLiteral("%1: %2 and %3 overlap")
                                        .arg(where, Describe(boxes[i]), Describe(boxes[j]))));
        }
        for (int i = 0; i < 7; ++i) {
            const TRegBox& box = *Drawing().ControlBox(i);
            const QFontMetrics fm(box.font());
            const QStringList lines = box.DisplayLines();
            QCOMPARE(lines.join(QString()), box.Text());
            QVERIFY(lines.size() <= box.LineCount());
            QVERIFY(box.height() >= fm.boundingRect(QStringLiteral("0123456789ABCDEF")).height() + 5 +
                                        (lines.size() - 1) * fm.lineSpacing());
            for (const QString& line : lines)
                QVERIFY2(fm.horizontalAdvance(line) + 6 <= box.width(),
                         qPrintable(QStringLiteral("%1: \"%2\" is cut in a box %3 wide")
                                        .arg(where, box.Text())
                                        .arg(box.width())));
            QVERIFY(box.toolTip().isEmpty());
        }
        // Nor does anything overlap or lose its text in the other areas.
        for (const auto area : {TPipeDrawing::TArea::Datapath, TPipeDrawing::TArea::InstructionMemory,
                                TPipeDrawing::TArea::DataMemory}) {
            const TLineBox& panel = *Drawing().Area(area);
            const QString overlap = OverlappingSymbols(panel);
            QVERIFY2(overlap.isEmpty(), qPrintable(where + QStringLiteral(": ") + overlap));
            const QString cut = CutRegisterText(panel);
            QVERIFY2(cut.isEmpty(), qPrintable(where + QStringLiteral(": ") + cut));
        }
    }
    static QString Describe(const QWidget* w) {
        const auto* box = qobject_cast<const TRegBox*>(w);
        const QRect r = w->geometry();
        return QStringLiteral("%1 (%2,%3 %4x%5)")
            .arg(box != nullptr ? QStringLiteral("\"") + box->Text() + QStringLiteral("\"")
                                : QStringLiteral("a square"))
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height());
    }

private slots:
    void init() {
        NewProgram();
        QVERIFY(!program_->LoadConfiguration(DRAVIK_SOURCE_DIR "/examples/Dravik.dcf")); // not corrupt
        QVERIFY(OpenForm());
    }
    void cleanup() { CloseAll(); }

    void controlUnitHoldsItsTextsAtEveryWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("example");
        QTest::addColumn<int>("zoom");
        // 400 is below the window's least width; the lower the window, the more columns the register
        // file takes and the wider the window stays.
        const std::pair<int, int> sizes[] = {{400, 700},  {900, 700},  {1000, 700}, {1280, 700},
                                             {1600, 700}, {1920, 700}, {400, 480},  {1000, 480}};
        for (const auto& [width, height] : sizes)
            for (const char* example : {"strcpy.ppr", "sum.ppr", "mulshift.ppr"})
                QTest::addRow("%s at %dx%d", example, width, height)
                    << width << height << QString::fromLatin1(example) << 100;
        // Zoomed out and in: the rules that fit the texts hold at every zoom.
        for (const int zoom : {50, 300})
            for (const auto& [width, height] : {std::pair{1000, 700}, std::pair{1600, 1000}})
                for (const char* example : {"strcpy.ppr", "sum.ppr", "mulshift.ppr"})
                    QTest::addRow("%s at %dx%d, %d%%", example, width, height, zoom)
                        << width << height << QString::fromLatin1(example) << zoom;
    }
    void controlUnitHoldsItsTextsAtEveryWidth() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, example);
        QFETCH(int, zoom);
        view_.SetZoom(zoom);
        Resize(width, height);
        // The project is opened at this width: its table's texts lay the drawing out again.
        OpenExample(example.toLatin1().constData());
        for (int cycle = 1; cycle <= 24; ++cycle) {
            Clock();
            CheckControlUnit(QStringLiteral("cycle %1").arg(cycle));
        }
        // Narrower and wider again, on the same cycle.
        Resize(width - 37, height);
        Resize(width, height);
        CheckControlUnit(QStringLiteral("after resizing"));
    }

    // A register file of 256 registers takes many columns: the drawing keeps the width it needs and the
    // window scrolls to the later stages instead of cutting them off.
    // The boxes, symbols and gaps of the drawing and its fonts scale with the zoom, and back.
    void theDrawingScalesWithTheZoom() {
        Resize(1000);
        OpenExample("strcpy.ppr");
        Clock();
        const QSize pc = Drawing().PCBox()->size();
        const QSize least = Drawing().minimumSizeHint();
        const qreal points = Drawing().PCBox()->font().pointSizeF();
        const int gap = Drawing().ST1Box()->x() - Drawing().IRBox()->x();
        view_.SetZoom(300);
        QCoreApplication::processEvents();
        QCOMPARE(Drawing().Zoom(), 300);
        QCOMPARE(Drawing().PCBox()->font().pointSizeF(), 3 * points);
        QVERIFY(Drawing().PCBox()->width() >= 5 * pc.width() / 2);
        QVERIFY(Drawing().PCBox()->height() >= 5 * pc.height() / 2);
        QVERIFY(Drawing().minimumSizeHint().width() >= 5 * least.width() / 2);
        QVERIFY(Drawing().minimumSizeHint().height() >= 5 * least.height() / 2);
        QVERIFY(Drawing().width() >= Drawing().minimumSizeHint().width()); // the window scrolls
        QVERIFY(Drawing().ST1Box()->x() - Drawing().IRBox()->x() >= 2 * gap);
        CheckControlUnit(QStringLiteral("at 300%"));
        view_.SetZoom(50);
        QCoreApplication::processEvents();
        QCOMPARE(Drawing().PCBox()->font().pointSizeF(), points / 2);
        QVERIFY(Drawing().PCBox()->width() <= 2 * pc.width() / 3);
        QVERIFY(Drawing().PCBox()->height() <= 2 * pc.height() / 3);
        CheckControlUnit(QStringLiteral("at 50%"));
        // At the normal size again (the window grew with its clock panel at 300%): as before.
        view_.ActualSize();
        Resize(1000);
        QCOMPARE(Drawing().PCBox()->size(), pc);
        QCOMPARE(Drawing().minimumSizeHint(), least);
    }

    void aWideDrawingScrollsInsteadOfBeingCut() {
        form_.reset();
        program_->Configuration().SetNumberOfRegisters(256);
        QVERIFY(OpenForm());
        Resize(1000, 700);
        auto* scroll = qobject_cast<QScrollArea*>(Drawing().parentWidget()->parentWidget());
        QVERIFY(scroll != nullptr);
        QVERIFY(Drawing().width() >= Drawing().minimumSizeHint().width());
        QVERIFY(Drawing().width() > scroll->viewport()->width());
        QVERIFY(scroll->horizontalScrollBar()->maximum() >= Drawing().width() - scroll->viewport()->width());
        QVERIFY(form_->ClockPanel()->isVisible());
        CheckControlUnit(QStringLiteral("256 registers"));
    }

    void theInstructionBoxesHoldTheLongestInstruction() {
        Resize(1000);
        OpenExample("strcpy.ppr");
        Clock();
        // The widest text an instruction of the configured set can take: registers R31, full
        // immediates.
        const TRegBox& ir = *Drawing().IRBox();
        const QFontMetrics fm(ir.font());
        for (const char* text : {"addi R31,R31,0xFFFF", "sw   0xFFFF(R31),R31", "beqz R31,0xFFFFFFF3"})
            for (int i = 0; i < 4; ++i)
                QVERIFY2(fm.horizontalAdvance(QString::fromLatin1(text)) + 6 <=
                             Drawing().ControlBox(i)->width(),
                         text);
    }

    void aCutTextIsTheTooltipAndShowsOnAPress() {
        // Texts wider than the control unit holds even on three lines: a large font in the control
        // unit, in the window at its least width.
        QFont large = Control().font();
        large.setPointSizeF(large.pointSizeF() * 2.5);
        Control().setFont(large);
        Resize(400);
        OpenExample("strcpy.ppr");
        for (int cycle = 0; cycle < 6; ++cycle)
            Clock();
        TRegBox& st1 = *Drawing().ST1Box();
        QVERIFY(!st1.Text().isEmpty());
        QVERIFY(!st1.TextFits());
        QCOMPARE(st1.toolTip(), st1.Text());
        // The panel under the box shows the box's tooltip.
        QHelpEvent help(QEvent::ToolTip, st1.geometry().center(),
                        Control().mapToGlobal(st1.geometry().center()));
        QCoreApplication::sendEvent(&Control(), &help);
        QCOMPARE(QToolTip::text(), st1.Text());
        QToolTip::hideText();
        // A press on the box shows its driver and whole value.
        QTest::mousePress(&Control(), Qt::LeftButton, {}, st1.geometry().center());
        QVERIFY(Drawing().ValueBox()->isVisible());
        QCOMPARE(Drawing().ValueBox()->text(), QStringLiteral("Driver: ST1\nValue: ") + st1.Text());
        QTest::mouseRelease(&Control(), Qt::LeftButton, {}, st1.geometry().center());
        QVERIFY(!Drawing().ValueBox()->isVisible());
        // Wide enough again: whole, and no tooltip.
        Resize(1600);
        QVERIFY(st1.TextFits());
        QVERIFY(st1.toolTip().isEmpty());
    }
};

QTEST_MAIN(PipeDrawingTest)
#include "PipeDrawingTest.moc"
