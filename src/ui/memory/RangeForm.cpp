/*
 * Lets the user choose the begin and end of a code range, passing what is typed through a private
 * copy of the range model. That copy decides the value a field keeps and the limit it sets for the
 * other. The same step runs when a field is left, on OK, and when the result is read.
 */
#include "ui/memory/RangeForm.h"

#include "ui/widgets/HexSpin.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace dravik {

TRangeForm::TRangeForm(const TCodeRangeModel& range, TUserInterface& userInterface, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      range_(range) {
    setObjectName(QStringLiteral("RangeForm"));
    setWindowTitle(QString::fromLatin1(TCodeRangeModel::Caption));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    layout->addLayout(fields);
    auto makeField = [&](const QString& name) {
        auto* field = new THexSpin(userInterface, this);
        field->setObjectName(name);
        field->SetDigits(TCodeRangeModel::Digits);
        field->SetIncrement(TCodeRangeModel::Step);
        fields->addRow(name, field);
        return field;
    };
    begin_ = makeField(QStringLiteral("Begin"));
    end_ = makeField(QStringLiteral("End"));
    ShowLimits();
    // Connected after the fields are filled, so that filling them cannot count as an edit by the
    // user.
    connect(begin_, &THexSpin::ValueEdited, this, &TRangeForm::BeginLeft);
    connect(end_, &THexSpin::ValueEdited, this, &TRangeForm::EndLeft);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TRangeForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TRangeForm::ShowLimits() {
    // Limits go in before the values, so that the values meet the bounds that belong to them.
    begin_->SetMinValue(range_.BeginMin());
    begin_->SetMaxValue(range_.BeginMax());
    end_->SetMinValue(range_.EndMin());
    end_->SetMaxValue(range_.EndMax());
    begin_->SetValue(range_.Begin());
    end_->SetValue(range_.End());
}

// Leaving a field rewrites its text and moves the other field's limit; the other field's text stays
// as typed until that field is left.
void TRangeForm::BeginLeft() {
    // The model takes the value first; only then are its kept value and the new minimum of End
    // read back.
    range_.LeaveBegin(begin_->Value());
    begin_->SetValue(range_.Begin());
    end_->SetMinValue(range_.EndMin());
}

void TRangeForm::EndLeft() {
    range_.LeaveEnd(end_->Value());
    end_->SetValue(range_.End());
    begin_->SetMaxValue(range_.BeginMax());
}

std::int32_t TRangeForm::Begin() {
    BeginLeft();
    return range_.Begin();
}

std::int32_t TRangeForm::End() {
    EndLeft();
    return range_.End();
}

void TRangeForm::accept() {
    // A field still holding the focus has not been left yet.
    BeginLeft();
    // Begin is settled first, so End already has its new minimum when it is read.
    EndLeft();
    QDialog::accept();
}

} // namespace dravik
