#pragma once
// A status field that shows its text whole when it fits, and otherwise elided in the middle with the
// whole text as its tooltip. text() is always the whole text; the field can shrink below it.
#include <QLabel>

namespace dravik {

class TElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit TElidedLabel(QWidget* parent = nullptr);

    void SetText(const QString& text);
    // What the field shows at its present width.
    QString ShownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateToolTip();
};

} // namespace dravik
