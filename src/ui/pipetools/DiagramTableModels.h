#pragma once
// The two pipeline diagrams as item models over their core models: the activity diagram (one row per
// recorded cycle: the time and the five stage cells) and the usage diagram (one row per fetched
// instruction: its text and its time line). Rows are only ever added at the end or all cleared.
#include "ui/widgets/GridTableModel.h"

namespace dravik {

class TActivityDiagram;
class TUsageDiagram;

// Roles of the stage cells beyond the text: the fill colour (the background) and the hatching, and
// the colour number (NoColour for an empty cell), which the view paints in its own theme.
inline constexpr int StalledRole = Qt::UserRole + 1;
inline constexpr int ColourNumberRole = Qt::UserRole + 2;

class TActivityTableModel : public TGridTableModel {
    Q_OBJECT

public:
    explicit TActivityTableModel(const TActivityDiagram& diagram, QObject* parent = nullptr);

    // Column 0 the time, columns 1 to 5 the stages IF to WB: text, fill colour (white when empty)
    // and StalledRole.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The font of the time column, at a zoom in per cent.
    static QFont TimeFont(int zoom = 100);
    // The cells' and titles' fonts follow the zoom in per cent.
    void SetZoom(int percent);

    // Follows the diagram: the rows it added, or everything after it was cleared.
    void Cleared();
    void Updated();

private:
    const TActivityDiagram& diagram_;
    int zoom_ = 100;
};

class TUsageTableModel : public TGridTableModel {
    Q_OBJECT

public:
    explicit TUsageTableModel(const TUsageDiagram& diagram, QObject* parent = nullptr);

    // Column 0 the instruction's address and text; column 1 is drawn from the diagram's time line.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The time-line title carries the origin time and a small arrow pointing right.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void Cleared();
    void Updated();
    // The origin time changed: the title and every time line.
    void OriginChanged();

private:
    const TUsageDiagram& diagram_;
};

} // namespace dravik
