/*
 * Builds a fixed-size modal box from top to bottom: picture, title line, read-only credits and an
 * OK button. The widgets are children of the dialog, so they are destroyed with it.
 */
#include "ui/app/AboutForm.h"

#include "ui/app/DravikPicture.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace dravik {

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("About Dravik..."));
    setObjectName(QStringLiteral("AboutForm"));
    auto* layout = new QVBoxLayout(this);
    // Ties the dialog to the layout's size hint, so the user cannot resize it and it still fits
    // its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new TDravikPicture(this), 0, Qt::AlignHCenter);

    versionLabel_ = new QLabel(QString::fromLatin1(ApplicationTitle), this);
    QFont bold = versionLabel_->font();
    bold.setBold(true);
    // A 10 point font becomes 13 points.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    versionLabel_->setFont(bold);
    versionLabel_->setAlignment(Qt::AlignCenter);
    layout->addWidget(versionLabel_);

    auto* credits = new QPlainTextEdit(this);
    credits->setReadOnly(true);
    credits->setPlainText(QStringLiteral(
        "Dravik simulates a microprogrammed and a five-stage pipelined processor that share one "
        "instruction set of your own design, clock cycle by clock cycle, forward and backward.\n\n"
        "Written by the Dravik developers for teaching computer architecture.\n"
        "Built with Qt " QT_VERSION_STR "."));
    // As wide as the picture above it; text that needs more than 110 pixels of height scrolls.
    credits->setFixedSize(TDravikPicture::PictureWidth, 110);
    layout->addWidget(credits, 0, Qt::AlignHCenter);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void TAboutForm::Execute(QWidget* parent) {
    // The box lives on the stack: exec returns only after it has closed, and leaving the function
    // destroys it.
    TAboutForm about(parent);
    about.exec();
}

} // namespace dravik
