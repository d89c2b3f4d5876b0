#pragma once
// The "Set Code Range" dialog of the instruction memory window: two hexadecimal fields of four digits
// that step by 4, each limited by the other, bound to the dialog's core model.
#include <QDialog>

#include <cstdint>

#include "machine/ImemModel.h"

namespace dravik {

class THexSpin;
class TUserInterface;

class TRangeForm : public QDialog {
    Q_OBJECT

public:
    TRangeForm(const TCodeRangeModel& range, TUserInterface& userInterface, QWidget* parent = nullptr);

    // The range as the fields hold it, both fields read as if they had been left.
    std::int32_t Begin();
    std::int32_t End();

    THexSpin* BeginField() const { return begin_; }
    THexSpin* EndField() const { return end_; }

    void accept() override;

private:
    void BeginLeft();
    void EndLeft();
    void ShowLimits();

    TCodeRangeModel range_;
    THexSpin* begin_ = nullptr;
    THexSpin* end_ = nullptr;
};

} // namespace dravik
