#pragma once
// The side shared by the spin fields whose text is the only storage of the value (THexSpin,
// TPowerSpin): every typed character is accepted, reading the value rewrites the text, the arrows step
// the value (on a read-only field they only beep), and Enter or leaving the field commits the text.
#include <QAbstractSpinBox>

class QFontMetrics;

namespace dravik {

class TUserInterface;

class TTextSpin : public QAbstractSpinBox {
    Q_OBJECT

public:
    // Reads the value (rewriting the text) and reports it with ValueEdited, as leaving the field does.
    void Commit();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void stepBy(int steps) override;

signals:
    // After an arrow step, and when the field is left.
    void ValueEdited();

protected:
    TTextSpin(TUserInterface& userInterface, QWidget* parent);

    // Reads the value from the text, rewriting the text normalised.
    virtual void ReadText() = 0;
    // Shows the value the given number of arrow steps from the one read from the text.
    virtual void StepText(int steps) = 0;
    // The width of the field's widest text, its margin included.
    virtual int TextWidth(const QFontMetrics& metrics) const = 0;

    // Sets the text where it differs.
    void ShowText(const QString& text);

    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TUserInterface& userInterface_;
};

} // namespace dravik
