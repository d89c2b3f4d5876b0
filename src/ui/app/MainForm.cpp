/*
 * Builds the fixed-size welcome window and controls how it appears and closes. The constructor
 * stacks the picture, title, text and three buttons in one column and passes each click straight
 * on as a signal, so the receiver decides what opens. A close request must first get past the
 * configuration model, and Closed goes out only after that.
 */
#include "ui/app/MainForm.h"

#include "isa/ConfigWindowModel.h"
#include "ui/app/AboutForm.h"
#include "ui/app/DravikPicture.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace dravik {

TMainForm::TMainForm(TConfigWindowModel& configModel, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      configModel_(configModel) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Welcome to Dravik !"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new TDravikPicture(this), 0, Qt::AlignHCenter);

    auto* version = new QLabel(QString::fromLatin1(ApplicationTitle), this);
    QFont bold = version->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    version->setFont(bold);
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);

    auto* text = new QPlainTextEdit(this);
    text->setReadOnly(true);
    text->setPlainText(QStringLiteral("Define an instruction set, then run it on a microprogrammed or a "
                                      "pipelined processor, clock cycle by clock cycle."));
    text->setFixedSize(TDravikPicture::PictureWidth, 52);
    text->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(text, 0, Qt::AlignHCenter);

    configureButton_ = new QPushButton(QStringLiteral("Configure "), this);
    microButton_ = new QPushButton(QStringLiteral("Microprogrammed Architecture"), this);
    pipeButton_ = new QPushButton(QStringLiteral("Pipelined Architecture"), this);
    for (QPushButton* button : {configureButton_, microButton_, pipeButton_})
        layout->addWidget(button);
    configureButton_->setDefault(true);

    connect(configureButton_, &QPushButton::clicked, this, &TMainForm::ConfigureRequested);
    connect(microButton_, &QPushButton::clicked, this, &TMainForm::MicroRequested);
    connect(pipeButton_, &QPushButton::clicked, this, &TMainForm::PipeRequested);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Asked before anything else: a refusal leaves the window open and Closed unsent, so the
    // receiver never sees a close that did not happen.
    if (!configModel_.ConfirmDiscard()) {
        event->ignore();
        return;
    }
    event->accept();
    emit Closed();
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing the window again after it was hidden must not undo a move by the user, so only the
    // first showing centres it.
    if (centred_) return;
    centred_ = true;
    // For a 1920 x 1040 area at the origin and a 340 x 420 window, (959, 519) less (169, 209) puts
    // it at (790, 310).
    if (const QScreen* display = screen()) move(display->availableGeometry().center() - rect().center());
}

} // namespace dravik
