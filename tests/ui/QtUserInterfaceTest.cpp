// The Qt user interface: message boxes answer with the button pressed, file dialogs get the title,
// the filters in Qt's form, the default suffix and the must-exist and overwrite options.
#include "ui/app/QtUserInterface.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace dravik;

// Runs real modal dialogs and answers them from inside. The call under test blocks until its
// dialog closes, so a zero timer is armed first; it fires in the dialog's own event loop, finds
// the active modal widget, copies its properties into local variables and closes it. The call then
// returns, and the test compares both the answer and the copied values. The clipboard test needs
// no timer, as nothing blocks there.
class QtUserInterfaceTest : public QObject {
    Q_OBJECT

private slots:
    // The enumerations travel as int because a test column needs a type known to Qt's meta-type
    // system. The rows cover the three button sets and the four icons.
    void messageBoxReturnsTheButtonPressed_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("press"); // a QMessageBox::StandardButton
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("icon");
        QTest::newRow("ok") << int(TMsgButtons::Ok) << int(QMessageBox::Ok) << int(TMsgResult::Ok)
                            << int(TMsgIcon::Warning);
        QTest::newRow("ok/cancel") << int(TMsgButtons::OkCancel) << int(QMessageBox::Cancel)
                                   << int(TMsgResult::Cancel) << int(TMsgIcon::Error);
        QTest::newRow("yes") << int(TMsgButtons::YesNoCancel) << int(QMessageBox::Yes) << int(TMsgResult::Yes)
                             << int(TMsgIcon::Question);
        QTest::newRow("no") << int(TMsgButtons::YesNoCancel) << int(QMessageBox::No) << int(TMsgResult::No)
                            << int(TMsgIcon::Information);
        QTest::newRow("cancel") << int(TMsgButtons::YesNoCancel) << int(QMessageBox::Cancel)
                                << int(TMsgResult::Cancel) << int(TMsgIcon::Question);
    }
    void messageBoxReturnsTheButtonPressed() {
        QFETCH(int, buttons);
        QFETCH(int, press);
        QFETCH(int, result);
        QFETCH(int, icon);
        // Indexed by the number of the TMsgIcon value, so the order here must match that
        // enumeration: Warning, Error, Information, Question.
        const QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Critical,
                                           QMessageBox::Information, QMessageBox::Question};
        QString title, text;
        int buttonCount = 0;
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        // This must be armed before ShowMessageBox, which does not return until a button is
        // pressed. Capturing by reference is fine because the timer runs while this function is
        // still waiting in that call.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                // Another kind of modal window is closed so that the blocked call can return and
                // the comparisons fail, instead of the test hanging.
                if (QWidget* other = QApplication::activeModalWidget()) other->close();
                return;
            }
            title = box->windowTitle();
            text = box->text();
            shownIcon = box->icon();
            buttonCount = static_cast<int>(box->buttons().size());
            // The button pressed must belong to the row's button set, since button() returns null
            // for one the box does not have.
            box->button(static_cast<QMessageBox::StandardButton>(press))->click();
        });
        TQtUserInterface ui;
        const TMsgResult answer =
            ui.ShowMessageBox("Save changes to a.dcf?", "Confirm", static_cast<TMsgIcon>(icon),
                              static_cast<TMsgButtons>(buttons));
        QCOMPARE(int(answer), result);
        QCOMPARE(title, QStringLiteral("Confirm"));
        QCOMPARE(text, QStringLiteral("Save changes to a.dcf?"));
        QCOMPARE(shownIcon, icons[icon]);
        // Checks that the box offers no extra buttons: one for Ok, two for OkCancel, three for
        // YesNoCancel.
        QCOMPARE(buttonCount, buttons == int(TMsgButtons::Ok)         ? 1
                              : buttons == int(TMsgButtons::OkCancel) ? 2
                                                                      : 3);
    }

    void fileDialogsTakeTheRequest_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("open") << false;
        QTest::newRow("save") << true;
    }
    void fileDialogsTakeTheRequest() {
        QFETCH(bool, save);
        TFileDialog request;
        request.Title = save ? "Save Configuration" : "Load Configuration";
        // Captions and patterns alternate, separated by bars, so this text holds two entries.
        request.Filter = "Dravik Configuration Files (*.dcf)|*.dcf|All Files (*.*)|*.*";
        request.DefaultExt = "dcf";
        // An open dialog requires an existing file, while a save dialog accepts a new name and
        // asks before replacing a file.
        request.MustExist = !save;
        request.OverwritePrompt = save;
        QString title, suffix;
        QStringList filters;
        // Directory is expected in neither row, so a mode that was never read from the dialog
        // fails the comparison.
        QFileDialog::FileMode mode = QFileDialog::Directory;
        QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen;
        bool confirmOverwrite = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                if (QWidget* other = QApplication::activeModalWidget()) other->close();
                return;
            }
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            suffix = dialog->defaultSuffix();
            mode = dialog->fileMode();
            accept = dialog->acceptMode();
            // Qt's option is the negative one, so confirmation is on when the option is absent.
            confirmOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            dialog->reject();
        });
        TQtUserInterface ui;
        const auto chosen = save ? ui.SaveDialog(request) : ui.OpenDialog(request);
        // The dialog was rejected, and a cancelled dialog gives no file name.
        QVERIFY(!chosen.has_value());
        QCOMPARE(title, QString::fromStdString(request.Title));
        // Qt writes the filter for all files as *, so \"All Files (*.*)\" has to arrive as \"All
        // Files (*)\".
        QCOMPARE(filters, QStringList({"Dravik Configuration Files (*.dcf)", "All Files (*)"}));
        QCOMPARE(suffix, QStringLiteral("dcf"));
        QCOMPARE(mode, save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        QCOMPARE(accept, save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (save) QVERIFY(confirmOverwrite);
    }

    void saveDialogTellsTheSelectedFilterEntry() {
        QTemporaryDir folder;
        TFileDialog request;
        request.Title = "Export Drawing";
        // Two entries share the pattern *.png, so the chosen entry has to be told by its position;
        // the extension alone could not distinguish the first two.
        request.Filter = "PNG (*.png)|*.png|Twice (*.png)|*.png|SVG (*.svg)|*.svg";
        request.DefaultExt = "png";
        QString suffix;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            // Choosing an entry makes its extension the one added to a name typed without one.
            const QString svg = dialog->nameFilters().at(2);
            dialog->selectNameFilter(svg);
            // Selecting a filter from code does not send this signal, which Qt sends when a user
            // picks an entry. It is emitted by hand so that the default suffix changes from png to
            // svg.
            emit dialog->filterSelected(svg);
            suffix = dialog->defaultSuffix();
            dialog->selectFile(folder.filePath(QStringLiteral("picture")));
            // QFileDialog makes accept() protected while it is public in QDialog. The call is
            // virtual, so the file dialog's own version still runs and checks the name.
            static_cast<QDialog*>(dialog)->accept();
        });
        TQtUserInterface ui;
        const auto chosen = ui.SaveDialogWithFilter(request);
        QCOMPARE(suffix, QStringLiteral("svg"));
        QVERIFY(chosen.has_value());
        // Positions count from 0, so the SVG entry is number 2.
        QCOMPARE(chosen->Filter, 2);
        // The name was given as picture, without an extension; the suffix of the selected entry
        // completes it to picture.svg.
        QCOMPARE(QString::fromStdString(chosen->FileName), folder.filePath(QStringLiteral("picture.svg")));
    }

    void saveDialogTellsItsCheckBox() {
        QTemporaryDir folder;
        TFileDialog request;
        request.Title = "Export Drawing";
        request.Filter = "PNG (*.png)|*.png";
        request.DefaultExt = "png";
        request.Option = "Draw in the &Light theme";
        // Running both ways shows that the result follows the box: left alone it gives false, and
        // one click gives true.
        for (const bool check : {false, true}) {
            QString caption;
            QTimer::singleShot(0, this, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (dialog == nullptr) return;
                auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("DialogOption"));
                // Rejecting ends the blocked call, so a missing check box shows up as a missing
                // result and not as a test that hangs.
                if (box == nullptr) return dialog->reject();
                caption = box->text();
                if (check) box->click();
                dialog->selectFile(folder.filePath(QStringLiteral("picture.png")));
                static_cast<QDialog*>(dialog)->accept();
            });
            TQtUserInterface ui;
            const auto chosen = ui.SaveDialogWithFilter(request);
            QVERIFY(chosen.has_value());
            QCOMPARE(caption, QStringLiteral("Draw in the &Light theme"));
            QCOMPARE(chosen->Option, check);
        }
    }

    void clipboardIsPlainText() {
        TQtUserInterface ui;
        // The tab and the CR LF pair must pass unchanged in both directions. Qt's clipboard is
        // read directly as well, because a matching pair of conversions in the two methods would
        // cancel out.
        ui.SetClipboardText("1\t2\r\n");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1\t2\r\n"));
        QCOMPARE(ui.ClipboardText(), std::string("1\t2\r\n"));
    }
};

QTEST_MAIN(QtUserInterfaceTest)
#include "QtUserInterfaceTest.moc"
