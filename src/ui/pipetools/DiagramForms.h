#pragma once
// The two pipeline diagram windows, "Pipeline Activity Diagram" (TActivityForm) and "Pipeline Usage
// Diagram" (TUsageForm), each drawing its core model. A window listens to the pipeline history after
// its model (it adds itself in its constructor and removes itself in its destructor), so the diagram
// models, like the history, must outlive it: destroy the windows before the diagrams are switched off.
//
// Hide Form and closing only hide a window and report Hidden. A window opens scrolled to its newest
// row, as after a clock. "Export Diagram..." writes the grid as it is shown (PNG or SVG, painted by
// the grid's own painting code) or the whole diagram as CSV.
#include <QMainWindow>

#include "pipe/PipeHistory.h"

#include <string>

class QAction;
class QMenu;
class QTableView;

namespace dravik {

class TActivityDiagram;
class TActivityTableModel;
class TUsageDiagram;
class TTimeLineDelegate;
class TUsageTableModel;
class TUserInterface;

// What both diagram windows share: the grid, Hide Form in the main menu and in the grid's pop-up
// menu, hiding on close and listening to the pipeline history.
class TDiagramForm : public QMainWindow, private TPipeHistoryListener {
    Q_OBJECT

public:
    ~TDiagramForm() override;

    QTableView* Grid() const { return grid_; }
    QAction* HideAction() const { return hide_; }
    QAction* ExportAction() const { return export_; }
    QMenu* PopupMenu() const { return popup_; }
    // The diagram's own fonts and drawing follow the zoom in per cent (the window's fonts and the
    // grid's rows and columns follow it by themselves).
    virtual void SetZoom(int percent) = 0;

signals:
    void Hidden();

protected:
    // The window and its grid, named; the grid gets its model from the window.
    TDiagramForm(TPipeHistory& history, TUserInterface& userInterface, const char* caption,
                 const QString& name, QWidget* parent);

    // Starts listening to the history; the window calls it last in its constructor.
    void Listen();
    // Brings the newest row into view.
    virtual void ScrollToNewest() = 0;
    // The whole diagram as CSV, and the file name the export dialog proposes.
    virtual std::string Csv() const = 0;
    virtual std::string ExportName() const = 0;

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Export();

    TPipeHistory& history_;
    TUserInterface& ui_;
    QTableView* grid_ = nullptr;
    QAction* export_ = nullptr;
    QAction* hide_ = nullptr;
    QMenu* popup_ = nullptr;
};

class TActivityForm : public TDiagramForm {
    Q_OBJECT

public:
    TActivityForm(TActivityDiagram& diagram, TPipeHistory& history, TUserInterface& userInterface,
                  QWidget* parent = nullptr);

    TActivityTableModel* TableModel() const { return table_; }
    void SetZoom(int percent) override;

protected:
    void ScrollToNewest() override;
    std::string Csv() const override;
    std::string ExportName() const override { return "activity.png"; }

private:
    void HistoryCleared(const TPipeHistory& history) override;
    void HistoryUpdated(const TPipeHistory& history) override;

    TActivityDiagram& diagram_;
    TActivityTableModel* table_ = nullptr;
};

class TUsageForm : public TDiagramForm {
    Q_OBJECT

public:
    TUsageForm(TUsageDiagram& diagram, TPipeHistory& history, TUserInterface& userInterface,
               QWidget* parent = nullptr);

    TUsageTableModel* TableModel() const { return table_; }
    void SetZoom(int percent) override;

protected:
    void ScrollToNewest() override;
    std::string Csv() const override;
    std::string ExportName() const override { return "usage.png"; }

private:
    void HistoryCleared(const TPipeHistory& history) override;
    void HistoryUpdated(const TPipeHistory& history) override;
    // The first visible row decides the origin of the time lines.
    void FirstVisibleRowChanged();
    void FitInstructionColumn();

    TUsageDiagram& diagram_;
    TUsageTableModel* table_ = nullptr;
    TTimeLineDelegate* timeLine_ = nullptr;
    // The instruction column's width as fitted to the rows measured so far.
    int fittedWidth_ = 0;
    int measuredRows_ = 0;
};

} // namespace dravik
