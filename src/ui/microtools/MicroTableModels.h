#pragma once
// The two grids of the microcode editor as item models over the editor's core model: the microcode
// grid (column 0 the row number, columns 1 to 13 the fields) and the jump-table grid (column 0 the
// opcode mnemonic, then one column per jump table). Texts are asked of the editor when drawn, the text
// being typed included; the window names the cells that changed after every command.
#include "micro/MicroAssembler.h"
#include "ui/widgets/GridTableModel.h"

namespace dravik {

class TMicroEditorModel;

class TMicroTableModel : public TGridTableModel {
    Q_OBJECT

public:
    TMicroTableModel(TMicroEditorModel& editor, TMicroPage page, QObject* parent = nullptr);

    TMicroPage Page() const { return page_; }

    // Column 0 is a fixed column; on the microcode page the cell of a row selected whole (the uAR row)
    // is highlighted with it.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The text of the current cell's editor; other cells refuse.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void AllChanged() { EveryCellChanged(); }

private:
    bool Highlighted(int row) const;

    TMicroEditorModel& editor_;
    TMicroPage page_;
};

} // namespace dravik
