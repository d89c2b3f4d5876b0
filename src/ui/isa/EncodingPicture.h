#pragma once
// The encoding picture of the configuration window: the R-, I- and J-type rows of field boxes, 7 pixels
// per bit, each row's last box stretched to a common right edge.
#include <QWidget>

#include <vector>

namespace dravik {

class TConfigWindowModel;
struct TEncodingRow;

class TEncodingPicture : public QWidget {
    Q_OBJECT

public:
    explicit TEncodingPicture(const TConfigWindowModel& model, QWidget* parent = nullptr);

    // The rows as drawn at the current width.
    std::vector<TEncodingRow> Rows() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int TitleWidth() const;

    const TConfigWindowModel& model_;
};

} // namespace dravik
