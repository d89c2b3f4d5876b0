// The microprogrammed datapath drawing at the window widths a student meets: no symbol lies over
// another, and every register box and the register file show their whole texts, also with extra
// registers of long names.
#include "DrawingChecks.h"
#include "UiTestSupport.h"

#include "common/UserInterface.h"
#include "isa/Program.h"
#include "micro/MicroProject.h"
#include "ui/micro/MicroDrawing.h"
#include "ui/micro/MicroForm.h"
#include "ui/widgets/DatapathForm.h"
#include "ui/widgets/DatapathLineBox.h"

#include <QPushButton>

#include <cstdlib>
#include <memory>

using namespace dravik;
using namespace dravik::test;

// QObject has to be the first base class, as moc requires. The fixture supplies the program, the
// window, the view settings and the scripted answers the tests share.
class MicroDrawingTest : public QObject, TFormFixture<TMicroForm> {
    Q_OBJECT

private:
    void Open() { QVERIFY(OpenForm()); }
    // Both helpers return a description of what is wrong and an empty string when nothing is. The
    // argument where names the window size or zoom, since one test checks many of them and the
    // failure would not tell which.
    void Check(const QString& where) {
        for (const auto area : {TMicroDrawing::TArea::Control, TMicroDrawing::TArea::MemoryStrip,
                                TMicroDrawing::TArea::Datapath}) {
            const TLineBox& panel = *form_->Drawing()->Area(area);
            const QString overlap = OverlappingSymbols(panel);
            QVERIFY2(overlap.isEmpty(), qPrintable(where + QStringLiteral(": ") + overlap));
            const QString cut = CutRegisterText(panel);
            QVERIFY2(cut.isEmpty(), qPrintable(where + QStringLiteral(": ") + cut));
        }
    }

private slots:
    void init() {
        NewProgram();
        QVERIFY(!program_->LoadConfiguration(DRAVIK_SOURCE_DIR "/examples/Dravik.dcf")); // not corrupt
    }
    void cleanup() { CloseAll(); }

    void drawingHoldsItsTextsAtEveryWidth() {
        Open();
        form_->Project().Open(DRAVIK_SOURCE_DIR "/examples/strcpy.mpr");
        QVERIFY(ui_.Messages.empty());
        // Each click runs one cycle. After 20 of them the boxes show values from a running program
        // instead of the state after opening.
        for (int cycle = 0; cycle < 20; ++cycle)
            QTest::mouseClick(form_->ClockPanel()->ClockButton(), Qt::LeftButton);
        for (const int width : {900, 1000, 1280, 1600, 1920})
            for (const int height : {700, 1000}) {
                form_->resize(width, height);
                // Resizing takes effect through events; without this the check could measure the
                // layout of the previous size.
                QCoreApplication::processEvents();
                Check(QStringLiteral("%1x%2").arg(width).arg(height));
            }
    }

    // At every zoom the drawing's boxes, names and texts keep clear of each other and whole; they scale
    // with the zoom.
    void drawingHoldsItsTextsAtEveryZoom() {
        Open();
        form_->Project().Open(DRAVIK_SOURCE_DIR "/examples/strcpy.mpr");
        QVERIFY(ui_.Messages.empty());
        for (int cycle = 0; cycle < 20; ++cycle)
            QTest::mouseClick(form_->ClockPanel()->ClockButton(), Qt::LeftButton);
        form_->resize(1000, 700);
        QCoreApplication::processEvents();
        // The reference sizes are taken before a zoom is set and stand for 100 %.
        const QSize pc = form_->Drawing()->PCBox()->size();
        const int least = form_->Drawing()->MinimumDrawingHeight();
        for (const int zoom : {50, 67, 100, 175, 300}) {
            view_.SetZoom(zoom);
            for (const QSize size : {QSize(1000, 700), QSize(1600, 1000)}) {
                form_->resize(size);
                QCoreApplication::processEvents();
                Check(QStringLiteral("%1x%2 at %3%").arg(size.width()).arg(size.height()).arg(zoom));
            }
            const QSize box = form_->Drawing()->PCBox()->size();
            // The tolerance is a fifth of the scaled width plus 2 pixels, since the box is now
            // measured in a 1600 x 1000 window but the reference came from 1000 x 700. A box 100
            // wide must be 138 to 212 wide at 175 %.
            QVERIFY2(std::abs(box.width() - pc.width() * zoom / 100) <= pc.width() * zoom / 500 + 2,
                     qPrintable(QStringLiteral("%1 wide at %2%").arg(box.width()).arg(zoom)));
            QVERIFY(std::abs(box.height() - pc.height() * zoom / 100) <= pc.height() * zoom / 500 + 2);
            // The minimum height does not get that tolerance: 2 pixels just cover rounding. A
            // least height of 300 has to become 898 to 902 at 300 %.
            QVERIFY(std::abs(form_->Drawing()->MinimumDrawingHeight() - least * zoom / 100) <= 2);
        }
    }

    void longExtraRegisterNamesStayClearOfTheBuses() {
        // Set before Open() so that the window is built with both registers.
        program_->Configuration().SetExtraRegister(0, "Accumulator");
        program_->Configuration().SetExtraRegister(1, "InterruptVector");
        Open();
        // Makes sure that the long names are really in the drawing before their layout is checked.
        QCOMPARE(form_->Drawing()->ExtraCount(), 2);
        for (const int width : {900, 1280}) {
            form_->resize(width, 760);
            QCoreApplication::processEvents();
            Check(QStringLiteral("width %1").arg(width));
        }
    }
};

QTEST_MAIN(MicroDrawingTest)
#include "MicroDrawingTest.moc"
