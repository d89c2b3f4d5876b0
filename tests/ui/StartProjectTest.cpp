// A project named on the command line (a double click in a file manager): the configuration rule runs
// in the project's folder and the project opens in its architecture window; and File > "Open
// Example..." of both architecture windows opens its dialog in the examples folder.
#include "UiTestSupport.h"

#include "common/BuildInfo.h"
#include "common/UserInterface.h"
#include "machine/ProgramFiles.h"
#include "ui/app/DravikApplication.h"
#include "ui/app/MainForm.h"
#include "ui/isa/ConfigForm.h"
#include "ui/micro/MicroForm.h"
#include "ui/pipe/PipeForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <filesystem>
#include <memory>

using namespace dravik;
using namespace dravik::test;

// Starts the application on a project in a temporary folder and checks which window opens, with
// which configuration and messages. A test copies the examples into the folder, may spoil a file
// there, then lets StartWith take the steps of a start from the command line. The scripted user
// interface records messages and dialogs for the tests to read. The last test instead starts in an
// empty folder and opens both architecture windows from the welcome window's buttons. The
// application must be gone before its folder is removed.
class StartProjectTest : public QObject {
    Q_OBJECT

private:
    // The bundled examples copied into a folder of their own.
    void CopyExamples() {
        // Takes the files directly in the examples folder, not sub-folders. A failed copy returns
        // from this helper alone: the test is marked as failed, but its slot goes on.
        const QDir source(QStringLiteral(DRAVIK_SOURCE_DIR "/examples"));
        for (const QString& name : source.entryList(QDir::Files))
            QVERIFY(QFile::copy(source.filePath(name), folder_->filePath(name)));
    }

    void StartWith(const QString& project) {
        app_ = std::make_unique<TDravikApplication>(ui_);
        const TStartProject start = StartProject(folder_->filePath(project).toStdString());
        // Start comes first and gets the project's own folder, so the configuration there is dealt
        // with before the project. If it is corrupt, OpenProject must leave the project unopened,
        // as corruptConfigurationAsksToBeCorrectedFirst checks.
        app_->Start(start.Folder);
        app_->OpenProject(start);
    }

    // Captions are compared with their ampersands, so a caller passes "Open &Example..." and not
    // the text as shown. Returns null if there is no such item.
    static QAction* FileMenuItem(QMainWindow& window, const QString& caption) {
        for (QAction* menu : window.menuBar()->actions())
            if (menu->menu() != nullptr && menu->text() == QStringLiteral("&File"))
                for (QAction* item : menu->menu()->actions())
                    if (item->text() == caption) return item;
        return nullptr;
    }

    // Members are destroyed in reverse order, so app_ goes before the ui_ it was built with and
    // before the folder it works in.
    std::unique_ptr<QTemporaryDir> folder_;
    TScriptedUserInterface ui_;
    std::unique_ptr<TDravikApplication> app_;

private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        // Assigning a new value empties the recorded messages and dialogs, so one test can't see
        // those of the test before.
        ui_ = TScriptedUserInterface();
    }
    void cleanup() {
        app_.reset();
        folder_.reset();
    }

    void pipelinedProjectOpensInItsWindowWithTheFoldersConfiguration() {
        CopyExamples();
        StartWith(QStringLiteral("sum.ppr"));
        auto* pipe = qobject_cast<TPipeForm*>(app_->ArchitectureWindow());
        QVERIFY(pipe != nullptr);
        QVERIFY(pipe->isVisible());
        QVERIFY(!app_->MainForm().isVisible());
        QCOMPARE(pipe->windowTitle(), QStringLiteral("Pipelined Architecture - sum.ppr"));
        QCOMPARE(app_->Program().Configuration().NumberOfOpcodes(), 64);
        QCOMPARE(app_->Program().Encoding().OpcodeName(11), std::string("addi"));
        QVERIFY(ui_.Messages.empty());
        // Closing it shows the welcome window, as after a choice made there.
        pipe->close();
        QVERIFY(app_->MainForm().isVisible());
        // The closed window is deleted through a deferred delete event, which normally waits for
        // the event loop. The test doesn't return to that loop here, so it delivers the event
        // itself; ArchitectureWindow() must be null afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(app_->ArchitectureWindow() == nullptr);
    }

    void microprogrammedProjectOpensInItsWindow() {
        CopyExamples();
        StartWith(QStringLiteral("strcpy.mpr"));
        // The cast gives null for another kind of window, so this checks that strcpy.mpr opens a
        // TMicroForm, where sum.ppr opens a TPipeForm.
        auto* micro = qobject_cast<TMicroForm*>(app_->ArchitectureWindow());
        QVERIFY(micro != nullptr);
        QCOMPARE(micro->windowTitle(), QStringLiteral("Microprogrammed Architecture - strcpy.mpr"));
        QVERIFY(ui_.Messages.empty());
    }

    void corruptConfigurationAsksToBeCorrectedFirst() {
        CopyExamples();
        QFile file(folder_->filePath(QStringLiteral("Dravik.dcf")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Announces 64 opcodes but lists none of them. The close below writes the text out before
        // the application reads the file.
        file.write("[Instruction Encoding]\r\nNumberOfOpcodes=64\r\n");
        file.close();
        StartWith(QStringLiteral("sum.ppr"));
        QVERIFY(app_->ConfigForm().isVisible());
        QVERIFY(app_->ArchitectureWindow() == nullptr);
        QCOMPARE(QString::fromStdString(ui_.MessageTexts().back()),
                 QStringLiteral("File Format Corrupt; configuration may be incorrect"));
    }

    void openExampleStartsInTheExamplesFolderInBothWindows() {
        app_ = std::make_unique<TDravikApplication>(ui_);
        // The examples aren't copied in this test: the start folder is empty, so the dialog's
        // folder can't have come from there.
        app_->Start(folder_->path().toStdString());
        const std::string examples = FindExamplesFolder(QCoreApplication::applicationDirPath().toStdString(),
                                                        InstalledExamplesFolder, SourceExamplesFolder);
        // Compared as paths, not strings, so a doubled separator makes no difference.
        QCOMPARE(std::filesystem::path(examples), std::filesystem::path(DRAVIK_SOURCE_DIR "/examples"));
        for (QPushButton* button : {app_->MainForm().PipeButton(), app_->MainForm().MicroButton()}) {
            button->click();
            TArchitectureForm* window = app_->ArchitectureWindow();
            QVERIFY(window != nullptr);
            QAction* item = FileMenuItem(*window, QStringLiteral("Open &Example..."));
            QVERIFY(item != nullptr);
            QCOMPARE(item, window->OpenExampleAction());
            item->trigger();
            // The scripted interface keeps the title and folder of the dialog asked for, and
            // back() is the one just triggered.
            QCOMPARE(QString::fromStdString(ui_.Dialogs.back().Title), QStringLiteral("Open Example"));
            QCOMPARE(ui_.Dialogs.back().Folder, examples);
            // The closed window deletes itself; let it go before the next one opens.
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

QTEST_MAIN(StartProjectTest)
#include "StartProjectTest.moc"
