// Start-up and the welcome window: the default configuration file rule, a corrupt default file, the
// three choices, the About box and the save confirmation when the program is closed.
#include "UiTestSupport.h"

#include "common/UserInterface.h"
#include "ui/app/AboutForm.h"
#include "ui/app/DravikApplication.h"
#include "ui/app/MainForm.h"
#include "ui/isa/ConfigForm.h"
#include "ui/widgets/PowerSpin.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <memory>

using namespace dravik;
using namespace dravik::test;

// Lets a test look at the windows at the moment a message box is shown.
class TWatchingUserInterface : public TScriptedUserInterface {
public:
    // Left empty in tests that don't need it. The callback may capture a test's local variables by
    // reference, so init() replaces the whole object before the next test starts.
    std::function<void()> OnMessage;
    TMsgResult ShowMessageBox(const std::string& text, const std::string& title, TMsgIcon icon,
                              TMsgButtons buttons) override {
        // Runs before the scripted base class deals with the message, so the callback sees the
        // windows as they are when the box appears.
        if (OnMessage) OnMessage();
        return TScriptedUserInterface::ShowMessageBox(text, title, icon, buttons);
    }
};

// A test first puts what it needs into the temporary folder or into ui_, then calls Start(), and
// then works on the real windows through app_. Message boxes and file dialogs are answered from
// ui_, so nothing waits for a user.
class AppTest : public QObject {
    Q_OBJECT

private:
    // Not part of init(), because the program looks for its default configuration file while
    // starting: the files and the OnMessage callback have to be in place before this call.
    void Start() {
        app_ = std::make_unique<TDravikApplication>(ui_);
        app_->Start(folder_->path().toStdString());
    }

    // Members are destroyed in reverse order, so app_ goes before the ui_ it was constructed with
    // and before the folder it was started in.
    std::unique_ptr<QTemporaryDir> folder_;
    TWatchingUserInterface ui_;
    std::unique_ptr<TDravikApplication> app_;

private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        // Assigning a fresh object drops the messages, scripted answers and callback of the
        // previous test. No application exists at this point, since cleanup() has destroyed it.
        ui_ = TWatchingUserInterface();
    }
    void cleanup() {
        // The application goes first, while the folder it was started in still exists.
        app_.reset();
        folder_.reset();
    }

    void startsWithTheWelcomeWindow() {
        Start();
        TMainForm& welcome = app_->MainForm();
        QVERIFY(welcome.isVisible());
        QVERIFY(!app_->ConfigForm().isVisible());
        QCOMPARE(welcome.windowTitle(), QStringLiteral("Welcome to Dravik !"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Dravik v1.1.5"));
        QVERIFY(welcome.findChild<QLabel*>() != nullptr);
        QCOMPARE(welcome.ConfigureButton()->text(), QStringLiteral("Configure "));
        QVERIFY(welcome.ConfigureButton()->isEnabled());
        for (QPushButton* button : {welcome.MicroButton(), welcome.PipeButton()})
            QVERIFY(button->isEnabled());
        QCOMPARE(welcome.MicroButton()->text(), QStringLiteral("Microprogrammed Architecture"));
        QCOMPARE(welcome.PipeButton()->text(), QStringLiteral("Pipelined Architecture"));
        // The folder is empty in this test, so no file is loaded and the configuration keeps its
        // untitled name, without any message.
        QCOMPARE(app_->ConfigForm().windowTitle(), QStringLiteral("Configuration - Untitled.dcf"));
        QVERIFY(ui_.Messages.empty());
    }

    void defaultConfigurationFile_data() {
        QTest::addColumn<QStringList>("files"); // "name:opcodes"
        QTest::addColumn<int>("opcodes");
        QTest::addColumn<QString>("title");
        // Dravik.dcf is neither first nor last by name or by order of writing, and the three
        // opcode counts differ, so 128 can come from no other file.
        QTest::newRow("Dravik.dcf preferred")
            << QStringList{"A.dcf:16", "Dravik.dcf:128", "z.dcf:32"} << 128 << "Configuration - Dravik.dcf";
        QTest::newRow("only another file")
            << QStringList{"other.dcf:32"} << 32 << "Configuration - other.dcf";
        // b.dcf is written first but a.dcf is expected, so the order of the names decides and not
        // the order of creation.
        QTest::newRow("first in the listing")
            << QStringList{"b.dcf:32", "a.dcf:256"} << 256 << "Configuration - a.dcf";
    }
    void defaultConfigurationFile() {
        QFETCH(QStringList, files);
        QFETCH(int, opcodes);
        QFETCH(QString, title);
        // "A.dcf:16" splits into the name A.dcf and the count 16. The files must exist before
        // Start() searches the folder.
        for (const QString& file : files) {
            const QStringList parts = file.split(QLatin1Char(':'));
            WriteConfiguration(*folder_, parts[0], parts[1].toInt());
        }
        Start();
        QCOMPARE(app_->Program().Configuration().NumberOfOpcodes(), opcodes);
        // The width is in bits, so 128 opcodes need a width of 7, as 1 << 7 is 128. The comparison
        // works because the counts in the rows are powers of two.
        QCOMPARE(app_->ConfigForm().windowTitle(), title);
        // Loaded and applied.
        QCOMPARE(1 << app_->Program().Unravel().OpcodeWidth(), opcodes);
        // The field is found by its object name. It shows that the loaded value has also reached
        // the configuration window, not just the program.
        auto* count = app_->ConfigForm().findChild<TPowerSpin*>(QStringLiteral("NumberOfOpcodes"));
        QCOMPARE(count->text(), QString::number(opcodes));
        QVERIFY(app_->MainForm().isVisible());
        QVERIFY(ui_.Messages.empty());
    }

    void corruptDefaultFileOpensTheConfiguration() {
        QFile file(folder_->filePath(QStringLiteral("Dravik.dcf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One setting is present and the rest of the file is missing. The value 128 differs from
        // the 64 opcodes of an untitled configuration, so finding it later proves that the
        // readable part was kept.
        file.write("[Instruction Encoding]\r\nNumberOfOpcodes=128\r\n");
        file.close();
        // The configuration window is on the screen, with the file read, before the warning is shown.
        bool configurationShown = false, welcomeMinimised = false;
        int opcodesShown = 0;
        // The warning comes up inside Start(), after app_ has been assigned, so the callback can
        // use app_. It stores what it sees in locals that are checked once Start() has returned.
        ui_.OnMessage = [&] {
            configurationShown = app_->ConfigForm().isVisible();
            welcomeMinimised = app_->MainForm().isMinimized();
            auto* count = app_->ConfigForm().findChild<TPowerSpin*>(QStringLiteral("NumberOfOpcodes"));
            // A missing field gives 0, which fails the later comparison with 128 instead of
            // dereferencing a null pointer.
            opcodesShown = count != nullptr ? count->text().toInt() : 0;
        };
        Start();
        QVERIFY(configurationShown);
        QVERIFY(welcomeMinimised);
        QCOMPARE(opcodesShown, 128);
        QVERIFY(app_->MainForm().isMinimized());
        QVERIFY(app_->ConfigForm().isVisible());
        QCOMPARE(ui_.Messages.size(), size_t(1));
        QCOMPARE(QString::fromStdString(ui_.Messages[0].Text),
                 QStringLiteral("File Format Corrupt; configuration may be incorrect"));
        QCOMPARE(QString::fromStdString(ui_.Messages[0].Title), QStringLiteral("Warning"));
        QCOMPARE(app_->Program().Configuration().NumberOfOpcodes(), 128);
        // Closing the configuration window brings the welcome window back in its normal state.
        QVERIFY(ShowActive(app_->ConfigForm()));
        // The key goes to the widget that has the focus, so the configuration window has to be
        // made active first.
        KeyToFocus(Qt::Key_F4);
        QVERIFY(!app_->ConfigForm().isVisible());
        QVERIFY(app_->MainForm().isVisible());
        QVERIFY(!app_->MainForm().isMinimized());
    }

    // Shows that an edit takes effect in two steps: the configuration changes at once, while the
    // unraveller keeps its old opcode width until the configuration window closes.
    void configureHidesTheWelcomeWindowUntilTheConfigurationCloses() {
        Start();
        TMainForm& welcome = app_->MainForm();
        QVERIFY(ShowActive(welcome));
        QTest::mouseClick(welcome.ConfigureButton(), Qt::LeftButton);
        QVERIFY(!welcome.isVisible());
        TConfigForm& config = app_->ConfigForm();
        QVERIFY(config.isVisible());
        QVERIFY(ShowActive(config));
        auto* opcodes = config.findChild<TPowerSpin*>(QStringLiteral("NumberOfOpcodes"));
        // A widget on a hidden page can't take the keyboard focus, so the page is switched before
        // setFocus().
        config.Pages()->setCurrentIndex(1);
        opcodes->setFocus();
        KeyToFocus(Qt::Key_Down);
        QCOMPARE(app_->Program().Configuration().NumberOfOpcodes(), 32);
        // Still 6 bits, for the 64 opcodes before the key press. After the window closes it is 5
        // bits, for 32.
        QCOMPARE(app_->Program().Unravel().OpcodeWidth(), 6);
        config.close(); // the window's close button
        QVERIFY(!config.isVisible());
        QVERIFY(welcome.isVisible());
        QCOMPARE(app_->Program().Unravel().OpcodeWidth(), 5);
    }

    // Tries to close the program three times, with Cancel, with Yes and with No as the answer. The
    // first two must leave it running and the last must end it.
    void closingAsksToSaveAndCancelKeepsTheProgramRunning() {
        Start();
        QSignalSpy finish(app_.get(), &TDravikApplication::Finish);
        TMainForm& welcome = app_->MainForm();
        QVERIFY(ShowActive(welcome));
        // Nothing changed yet: closing would not ask. Change a setting in the window first.
        app_->ShowConfiguration();
        QVERIFY(ShowActive(app_->ConfigForm()));
        app_->ConfigForm().findChild<QCheckBox*>(QStringLiteral("AluDivAndMult"))->click();
        KeyToFocus(Qt::Key_F4);
        QVERIFY(ShowActive(welcome));

        // The answer has to be queued before close(), because the question is asked and answered
        // inside that call.
        ui_.MessageAnswers = {TMsgResult::Cancel};
        // QWidget::close() returns false when the window refuses the close event.
        QVERIFY(!welcome.close());
        QVERIFY(welcome.isVisible());
        QVERIFY(!app_->Finished());
        QCOMPARE(finish.count(), 0);
        QCOMPARE(ui_.Messages.size(), size_t(1));
        QCOMPARE(QString::fromStdString(ui_.Messages[0].Text),
                 QStringLiteral("Save changes to Untitled.dcf?"));
        QCOMPARE(QString::fromStdString(ui_.Messages[0].Title), QStringLiteral("Confirm"));

        // Yes with a cancelled Save As keeps it running too.
        ui_.MessageAnswers = {TMsgResult::Yes};
        // The configuration has no file yet, so Yes leads on to a file dialog, and nullopt answers
        // that dialog as cancelled.
        ui_.DialogAnswers = {std::nullopt};
        QVERIFY(!welcome.close());
        QVERIFY(!app_->Finished());

        ui_.MessageAnswers = {TMsgResult::No};
        QVERIFY(welcome.close());
        QVERIFY(app_->Finished());
        // The spy has been listening since before the first attempt, so a count of 1 also shows
        // that the two refused attempts sent no signal.
        QCOMPARE(finish.count(), 1);
    }

    void aboutBoxFromTheConfigurationWindow() {
        Start();
        QString title, version;
        // The About box is modal and trigger() doesn't return until it closes. The timer is
        // therefore set beforehand and fires in the box's own event loop.
        QTimer::singleShot(0, this, [&] {
            if (auto* about = qobject_cast<TAboutForm*>(QApplication::activeModalWidget())) {
                title = about->windowTitle();
                version = about->VersionLabel()->text();
                QTest::keyClick(about, Qt::Key_Return);
            } else if (QWidget* other = QApplication::activeModalWidget()) {
                // Closes an unexpected modal window so that the test goes on and fails on the
                // empty title instead of hanging.
                other->close();
            }
        });
        app_->ConfigForm().AboutAction()->trigger();
        QCOMPARE(title, QStringLiteral("About Dravik..."));
        QCOMPARE(version, QStringLiteral("Dravik v1.1.5"));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(app_->ConfigForm().findChild<TAboutForm*>() == nullptr); // destroyed when closed
    }
};

// Provides main() with a QApplication and runs the private slots as tests. The moc include below
// is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(AppTest)
#include "AppTest.moc"
