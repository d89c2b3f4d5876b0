#pragma once
// A decimal integer field with an optional range (the clock field, breakpoint register numbers). Its
// text is the only storage of the value: every read parses the text. Refused keys beep.
#include <QLineEdit>

#include <cstdint>

namespace dravik {

class TUserInterface;

class TEditInteger : public QLineEdit {
    Q_OBJECT

public:
    explicit TEditInteger(TUserInterface& userInterface, QWidget* parent = nullptr);

    // Equal bounds (the default 0 and 0) mean no range.
    std::int32_t MinValue() const { return minValue_; }
    std::int32_t MaxValue() const { return maxValue_; }
    void SetMinValue(std::int32_t value) { minValue_ = value; }
    void SetMaxValue(std::int32_t value) { maxValue_ = value; }

    // The text as a decimal integer, clamped; a text that is not an integer gives MinValue and is
    // replaced by it.
    std::int32_t Value();
    void SetValue(std::int32_t value);

signals:
    // The owner's exit handling when the field is left, before the text shows the clamped value.
    void Exited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TUserInterface& userInterface_;
    std::int32_t minValue_ = 0;
    std::int32_t maxValue_ = 0;
};

} // namespace dravik
