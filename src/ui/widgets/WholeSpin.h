#pragma once
// A whole-number spin field that rejects nothing: any integer typed is clamped into the range when the
// field is left, and a text that is no integer gives back the previous value.
#include <QSpinBox>

namespace dravik {

class TWholeSpin : public QSpinBox {
    Q_OBJECT

public:
    explicit TWholeSpin(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
};

} // namespace dravik
