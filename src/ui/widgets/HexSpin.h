#pragma once
// A spin field in hexadecimal with a step (the code range dialog). The text is the only storage of the
// value; every typed character is accepted, and reading the value rewrites the text in upper case with
// at least Digits digits. The arrows add or subtract Increment; on a read-only field they only beep.
#include "ui/widgets/TextSpin.h"

#include <cstdint>

namespace dravik {

class THexSpin : public TTextSpin {
    Q_OBJECT

public:
    explicit THexSpin(TUserInterface& userInterface, QWidget* parent = nullptr);

    std::int32_t Increment() const { return increment_; }
    void SetIncrement(std::int32_t increment) { increment_ = increment; }
    int Digits() const { return digits_; }
    void SetDigits(int digits) { digits_ = digits; }
    // Equal bounds (the default 0 and 0) mean no range.
    std::int32_t MinValue() const { return minValue_; }
    std::int32_t MaxValue() const { return maxValue_; }
    void SetMinValue(std::int32_t value) { minValue_ = value; }
    void SetMaxValue(std::int32_t value) { maxValue_ = value; }

    std::int32_t Value();
    void SetValue(std::int32_t value);

protected:
    void ReadText() override { Value(); }
    void StepText(int steps) override;
    int TextWidth(const QFontMetrics& metrics) const override;

private:
    std::int32_t increment_ = 1;
    int digits_ = 8;
    std::int32_t minValue_ = 0;
    std::int32_t maxValue_ = 0;
};

} // namespace dravik
