/*
 * Carries out the program's user interface requests with Qt's modal dialogs and the system
 * clipboard. Strings are converted between std::string and QString at this boundary, so callers
 * see no Qt types. The three file dialog methods share RunFileDialog and differ in the save flag
 * and in how much of its result they return. A cancelled input box or file dialog comes back as an
 * empty optional, which keeps it apart from an empty text.
 */
#include "ui/app/QtUserInterface.h"

#include "common/InputRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>

#include <algorithm>

namespace dravik {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QMessageBox::Icon BoxIcon(TMsgIcon icon) {
    switch (icon) {
    case TMsgIcon::Warning:
        return QMessageBox::Warning;
    case TMsgIcon::Error:
        return QMessageBox::Critical;
    case TMsgIcon::Information:
        return QMessageBox::Information;
    case TMsgIcon::Question:
        return QMessageBox::Question;
    }
    // A value outside the four cases gets a box without an icon.
    return QMessageBox::NoIcon;
}

// The dialog of a request. A save dialog appends the extension of the selected filter entry (the
// request's default extension for an entry such as "All Files") to a name typed without one. A check box
// of the request takes a row of its own under the file type (in Qt's own dialog, which has room for
// one).
std::optional<TFileChoice> RunFileDialog(const TFileDialog& request, bool save) {
    QFileDialog dialog(QApplication::activeWindow(), Q(request.Title));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Only an open request with MustExist insists on an existing file; any other request also
    // accepts a name that is not there yet.
    dialog.setFileMode(save || !request.MustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt's option is the negative of the request's flag, hence the inversion.
    if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.OverwritePrompt);
    QStringList filters;
    for (const std::string& entry : DialogFilterEntries(request.Filter))
        filters << Q(entry);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    // Maps a filter's text back to its position, since the request's filter string is looked up by
    // index. An entry without an extension of its own falls back to the request's default.
    const auto extensionOf = [&request, &filters](const QString& filter) {
        const std::string extension =
            FilterExtension(request.Filter, static_cast<int>(filters.indexOf(filter)));
        return extension.empty() ? request.DefaultExt : extension;
    };
    dialog.setDefaultSuffix(Q(request.DefaultExt));
    // Keeps the suffix in step when the user picks another file type while the dialog is open. The
    // captured locals outlive exec(), during which the signal arrives.
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, &extensionOf](const QString& filter) { dialog.setDefaultSuffix(Q(extensionOf(filter))); });
    if (!request.Folder.empty()) dialog.setDirectory(Q(request.Folder));
    // Comes after setDirectory, so that a bare file name is taken relative to the requested
    // folder.
    if (!request.FileName.empty()) dialog.selectFile(Q(request.FileName));
    QCheckBox* option = nullptr;
    if (save && !request.Option.empty()) {
        // The platform's native dialog has no Qt layout to extend, so the option is set before the
        // layout is asked for. If the layout is not a grid, no check box is added and option stays
        // null.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            option = new QCheckBox(Q(request.Option), &dialog);
            option->setObjectName(QStringLiteral("DialogOption"));
            option->setChecked(request.OptionChecked);
            grid->addWidget(option, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString selectedFilter = dialog.selectedNameFilter();
    std::string name = dialog.selectedFiles().first().toStdString();
    // Settled again from the filter selected at the end, so the returned name does not depend on
    // the suffix handling inside the dialog.
    if (save) name = WithDefaultExtension(name, extensionOf(selectedFilter));
    // indexOf gives -1 for a filter that is not in the list, and max turns that into 0, the first
    // entry.
    const int selected = std::max(0, static_cast<int>(filters.indexOf(selectedFilter)));
    // Without a check box, the caller gets back the state it passed in.
    return TFileChoice{name, FilterOfFileName(request.Filter, name, selected),
                       option != nullptr ? option->isChecked() : request.OptionChecked};
}

std::optional<std::string> FileNameOf(const std::optional<TFileChoice>& choice) {
    if (!choice) return std::nullopt;
    return choice->FileName;
}

} // namespace

TMsgResult TQtUserInterface::ShowMessageBox(const std::string& text, const std::string& title, TMsgIcon icon,
                                            TMsgButtons buttons) {
    // These values already serve the plain Ok box. OkCancel only adds a button and keeps Ok as the
    // default, while YesNoCancel replaces both.
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    QMessageBox::StandardButton initial = QMessageBox::Ok;
    if (buttons == TMsgButtons::OkCancel) {
        set = QMessageBox::Ok | QMessageBox::Cancel;
    } else if (buttons == TMsgButtons::YesNoCancel) {
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        initial = QMessageBox::Yes;
    }
    QMessageBox box(BoxIcon(icon), Q(title), Q(text), set, QApplication::activeWindow());
    box.setDefaultButton(initial);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TMsgResult::Yes;
    case QMessageBox::No:
        return TMsgResult::No;
    case QMessageBox::Cancel:
        return TMsgResult::Cancel;
    case QMessageBox::Ok:
        return TMsgResult::Ok;
    default:
        // Closed with the title bar or Escape.
        return buttons == TMsgButtons::Ok ? TMsgResult::Ok : TMsgResult::Cancel;
    }
}

std::optional<std::string> TQtUserInterface::InputBox(const std::string& caption, const std::string& prompt,
                                                      const std::string& value) {
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), Q(caption), Q(prompt),
                                               QLineEdit::Normal, Q(value), &ok);
    // The flag, not the text, tells a cancel from an accepted empty entry.
    if (!ok) return std::nullopt;
    return text.toStdString();
}

std::optional<std::string> TQtUserInterface::OpenDialog(const TFileDialog& dialog) {
    return FileNameOf(RunFileDialog(dialog, false));
}

std::optional<std::string> TQtUserInterface::SaveDialog(const TFileDialog& dialog) {
    return FileNameOf(RunFileDialog(dialog, true));
}

std::optional<TFileChoice> TQtUserInterface::SaveDialogWithFilter(const TFileDialog& dialog) {
    return RunFileDialog(dialog, true);
}

std::string TQtUserInterface::ClipboardText() {
    return QGuiApplication::clipboard()->text().toStdString();
}

void TQtUserInterface::SetClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(Q(text));
}

void TQtUserInterface::Beep() {
    QApplication::beep();
}

} // namespace dravik
