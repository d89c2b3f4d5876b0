#pragma once
// A spin field that holds only powers of two (memory sizes, the opcode and register counts). The text
// is the only storage of the value; reading the value rewrites the text normalised. The arrows double
// and halve the value; on a read-only field they only beep.
#include "ui/widgets/TextSpin.h"

#include <cstdint>

namespace dravik {

class TPowerSpin : public TTextSpin {
    Q_OBJECT

public:
    explicit TPowerSpin(TUserInterface& userInterface, QWidget* parent = nullptr);

    // Equal exponents (the default 0 and 0) mean no range.
    int MinExponent() const { return minExponent_; }
    int MaxExponent() const { return maxExponent_; }
    void SetMinExponent(int e) { minExponent_ = e; }
    void SetMaxExponent(int e) { maxExponent_ = e; }
    std::int32_t MinValue() const;
    std::int32_t MaxValue() const;
    void SetMinValue(std::int32_t value); // sets the exponent of the value
    void SetMaxValue(std::int32_t value);

    std::int32_t Value();
    void SetValue(std::int32_t value);
    int Exponent();
    void SetExponent(int e);

    // Typing is blocked and only the arrows change the value.
    void SetArrowsOnly(bool arrowsOnly);

protected:
    void ReadText() override { Value(); }
    void StepText(int steps) override;
    int TextWidth(const QFontMetrics& metrics) const override;

private:
    void ShowNumber(std::int32_t value);

    int minExponent_ = 0;
    int maxExponent_ = 0;
};

} // namespace dravik
