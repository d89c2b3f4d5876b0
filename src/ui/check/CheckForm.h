#pragma once
// The results of Tools > "Run Checks..." (TCheckWindowModel): a line of summary, the table of checks
// (check, pass, cycle, failures) and Copy, which puts the runner's text report on the clipboard. The
// window only shows its model; closing it only hides it.
#include <QAbstractTableModel>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace dravik {

class TCheckWindowModel;

class TCheckTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TCheckTableModel(const TCheckWindowModel& model, QObject* parent = nullptr)
        : QAbstractTableModel(parent), model_(model) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The model ran its checks again.
    void Reset();

private:
    const TCheckWindowModel& model_;
};

class TCheckForm final : public QWidget {
    Q_OBJECT

public:
    TCheckForm(TCheckWindowModel& model, QWidget* parent);

    QTableView* Table() const { return table_; }
    QLabel* SummaryLabel() const { return summary_; }
    QPushButton* CopyButton() const { return copy_; }
    // Shows the model's latest results.
    void Refresh();

private:
    TCheckWindowModel& model_;
    TCheckTableModel* tableModel_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* copy_ = nullptr;
};

} // namespace dravik
