#pragma once
// The two pipeline diagram windows, "Pipeline Activity Diagram" (TActivityForm) and "Pipeline Usage
// Diagram" (TUsageForm), each drawing its core model. A window listens to the pipeline history after
// its model (it adds itself in its constructor and removes itself in its destructor), so the diagram
// models, like the history, must outlive it: destroy the windows before the diagrams are switched off.
//
// Hide Form and closing only hide a window and report Hidden.
#include <QMainWindow>

#include "pipe/PipeHistory.h"

class QAction;
class QMenu;
class QTableView;

namespace dravik {

class TActivityDiagram;
class TActivityTableModel;
class TUsageDiagram;
class TUsageTableModel;

class TActivityForm : public QMainWindow, private TPipeHistoryListener {
    Q_OBJECT

public:
    TActivityForm(TActivityDiagram& diagram, TPipeHistory& history, QWidget* parent = nullptr);
    ~TActivityForm() override;

    QTableView* Grid() const { return grid_; }
    TActivityTableModel* TableModel() const { return table_; }
    QAction* HideAction() const { return hide_; }
    QMenu* PopupMenu() const { return popup_; }

signals:
    void Hidden();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void HistoryCleared(const TPipeHistory& history) override;
    void HistoryUpdated(const TPipeHistory& history) override;

    TActivityDiagram& diagram_;
    TPipeHistory& history_;
    QTableView* grid_ = nullptr;
    TActivityTableModel* table_ = nullptr;
    QAction* hide_ = nullptr;
    QMenu* popup_ = nullptr;
};

class TUsageForm : public QMainWindow, private TPipeHistoryListener {
    Q_OBJECT

public:
    TUsageForm(TUsageDiagram& diagram, TPipeHistory& history, QWidget* parent = nullptr);
    ~TUsageForm() override;

    QTableView* Grid() const { return grid_; }
    TUsageTableModel* TableModel() const { return table_; }
    QAction* HideAction() const { return hide_; }
    QMenu* PopupMenu() const { return popup_; }

signals:
    void Hidden();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void HistoryCleared(const TPipeHistory& history) override;
    void HistoryUpdated(const TPipeHistory& history) override;
    // The first visible row decides the origin of the time lines.
    void FirstVisibleRowChanged();

    TUsageDiagram& diagram_;
    TPipeHistory& history_;
    QTableView* grid_ = nullptr;
    TUsageTableModel* table_ = nullptr;
    QAction* hide_ = nullptr;
    QMenu* popup_ = nullptr;
};

} // namespace dravik
