#pragma once
// The functionality table as an item model: one row per opcode (its mnemonic is the row title) and one
// column per value column of the table (grid column c shows table column c + 1). Texts are asked of
// the table when drawn; the cell being typed shows its editor text.
#include "ui/widgets/GridTableModel.h"

namespace dravik {

class TPipeCode;

class TPipeCodeTableModel : public TGridTableModel {
    Q_OBJECT

public:
    explicit TPipeCodeTableModel(TPipeCode& code, QObject* parent = nullptr);

    // The table column of a grid column, and back.
    static int TableColumn(int column) { return column + 1; }
    static int GridColumn(int tableColumn) { return tableColumn - 1; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Edit Mode: the text of the current cell's editor.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void AllChanged();

private:
    TPipeCode& code_;
};

} // namespace dravik
