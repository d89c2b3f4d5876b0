/*
 * Keeps the editing state behind two grids, microcode and jump tables, and turns commands on them
 * into calls on the TMicroCode it refers to. Typed text waits in pending_ until CommitCurrentCell
 * writes it to the current cell of the current page, so that call has to come before either
 * changes. MoveTo then sets the cell, collapses the selection to it and decides whether the value
 * list shows. SaveFile and SaveFileAs assemble first and stop when Assemble returns true. Each
 * page has its own current cell and selection, while pending_ and listVisible_ are shared.
 */
#include "micro/MicroEditorModel.h"

#include "common/FileIO.h"
#include "common/UserInterface.h"
#include "micro/MicroCode.h"

#include <algorithm>

namespace dravik {

namespace {

std::string FirstWord(const std::string& text) {
    std::size_t cursor = 0;
    return ReadWord(text, cursor);
}

// Accepts both separators, so "a/b\c.mco" gives "c.mco"; a name without a separator comes back
// whole.
std::string WithoutFolder(const std::string& name) {
    const auto separator = name.find_last_of("/\\");
    return separator == std::string::npos ? name : name.substr(separator + 1);
}

} // namespace

TMicroEditorModel::TMicroEditorModel(TMicroCode& code, TUserInterface& userInterface)
    : code_(code), userInterface_(userInterface) {}

std::string TMicroEditorModel::Title() const {
    return "Microcode - " + WithoutFolder(code_.FileName());
}

std::string TMicroEditorModel::StatusText(int panel) const {
    switch (panel) {
    case 0:
        return entryMode_ == TEntryMode::Dropdown ? "Dropdown Mode" : "Edit Mode";
    case 1:
        return rowMode_ == TRowMode::Overwrite ? "Overwrite" : "Insert";
    default:
        return {};
    }
}

// Row commands need the microcode page, Fill and CopyOpcodes the jump-table page.
// AssembleJumpTablePopup falls to the default and stays enabled even when the microcode is already
// assembled, unlike Assemble.
bool TMicroEditorModel::Enabled(TMicroCommand command) const {
    switch (command) {
    case TMicroCommand::SaveFile:
        return code_.Changed();
    case TMicroCommand::Cut:
    case TMicroCommand::Copy:
    case TMicroCommand::Paste:
    case TMicroCommand::Delete:
    case TMicroCommand::SelectAll:
        return page_ == TMicroPage::Microcode;
    case TMicroCommand::CopyOpcodes:
    case TMicroCommand::Fill:
        return page_ == TMicroPage::JumpTables;
    case TMicroCommand::Assemble:
        return !code_.Assembled();
    default:
        return true;
    }
}

bool TMicroEditorModel::Checked(TMicroCommand command) const {
    switch (command) {
    case TMicroCommand::DropdownMode:
        return entryMode_ == TEntryMode::Dropdown;
    case TMicroCommand::BaseHex:
        return code_.Base() == 0;
    case TMicroCommand::BaseUnsignedDecimal:
        return code_.Base() == 1;
    case TMicroCommand::BaseSignedDecimal:
        return code_.Base() == 2;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------
// Pages and cells

int TMicroEditorModel::RowCount(TMicroPage page) const {
    return page == TMicroPage::Microcode ? code_.MicroCodeSize() : code_.NumberOfOpcodes();
}

// The extra jump-table column is column 0 with the mnemonics, so table columns run from 1 to
// NumberOfJumpTables().
int TMicroEditorModel::ColCount(TMicroPage page) const {
    return page == TMicroPage::Microcode ? TMicroCode::ColumnCount : code_.NumberOfJumpTables() + 1;
}

bool TMicroEditorModel::ValidCell(TMicroPage page, int col, int row) const {
    return col >= 1 && col < ColCount(page) && row >= 0 && row < RowCount(page);
}

std::string TMicroEditorModel::CellText(TMicroPage page, int col, int row) const {
    // pending_ belongs to one cell only, the current cell of the current page; without this test
    // the grid would show the stored value while the user types.
    if (pending_ && page == page_ && CurrentCell() == TGridCell{col, row}) return *pending_;
    return page == TMicroPage::Microcode ? code_.Cell(row, col) : code_.JumpCell(row, col);
}

void TMicroEditorModel::ShowPage(TMicroPage page) {
    if (page == page_) return;
    // Has to precede the change of page_, because the commit uses page_ to choose both the cell
    // and the way to store it.
    CommitCurrentCell();
    listVisible_ = false;
    page_ = page;
}

// Neither commits nor checks the cell; callers do both beforehand. A move on a page that is not
// current hides the list, since the list belongs to the current page.
void TMicroEditorModel::MoveTo(TMicroPage page, int col, int row) {
    const int i = Index(page);
    current_[i] = {col, row};
    selection_[i] = {col, row, col, row};
    listVisible_ = page == page_ && page == TMicroPage::Microcode && entryMode_ == TEntryMode::Dropdown &&
                   TMicroCode::HasValueList(col);
}

bool TMicroEditorModel::SelectCell(int col, int row) {
    if (!ValidCell(page_, col, row)) return false;
    CommitCurrentCell();
    MoveTo(page_, col, row);
    return true;
}

bool TMicroEditorModel::SelectRange(int col1, int row1, int col2, int row2) {
    // Both corners are checked before anything changes, so a refused range leaves the typed text,
    // the cell and the selection as they were.
    if (!ValidCell(page_, col1, row1) || !ValidCell(page_, col2, row2)) return false;
    CommitCurrentCell();
    MoveTo(page_, col1, row1);
    // The drag may run in any direction, so the corners are sorted: from column 5, row 7 to column
    // 2, row 3 selects columns 2 to 5 and rows 3 to 7, while column 5, row 7 stays current. MoveTo
    // has just selected the single cell, so this must follow it.
    selection_[Index(page_)] = {std::min(col1, col2), std::min(row1, row2), std::max(col1, col2),
                                std::max(row1, row2)};
    if (!selection_[Index(page_)].SingleCell()) listVisible_ = false;
    return true;
}

void TMicroEditorModel::SelectAll() {
    if (page_ != TMicroPage::Microcode) return;
    listVisible_ = false;
    // Only the selection grows; the current cell and any text being typed in it stay.
    selection_[0] = {1, 0, TMicroCode::ColumnCount - 1, code_.MicroCodeSize() - 1};
}

void TMicroEditorModel::EditCell(const std::string& text) {
    pending_ = text;
    // Marked on typing, not on commit, so that AskToSave and the SaveFile command already count
    // text that is still pending.
    code_.MarkChanged();
}

void TMicroEditorModel::CommitCurrentCell() {
    const TGridCell cell = CurrentCell();
    if (page_ == TMicroPage::Microcode) {
        if (pending_) code_.CommitCell(cell.Row, cell.Col, *pending_);
    } else {
        // Runs even with nothing typed: the stored label is then read, cut to its first word and
        // written back.
        code_.SetJumpCell(cell.Row, cell.Col,
                          FirstWord(pending_ ? *pending_ : code_.JumpCell(cell.Row, cell.Col)));
    }
    pending_.reset();
}

void TMicroEditorModel::Enter() {
    CommitCurrentCell();
    if (page_ != TMicroPage::Microcode || rowMode_ != TRowMode::Insert) return;
    const int below = CurrentCell().Row + 1;
    // On the last row Enter only commits, as there is no row below to insert at.
    if (below >= code_.MicroCodeSize()) return;
    code_.InsertRows(below, 1);
    code_.ClearRow(below);
    code_.MarkChanged();
}

// ---------------------------------------------------------------------------------------------------
// Modes

void TMicroEditorModel::ToggleEntryMode() {
    entryMode_ = entryMode_ == TEntryMode::Dropdown ? TEntryMode::Edit : TEntryMode::Dropdown;
    // Going back to Dropdown Mode does not open a list at once; that happens when MoveTo next
    // reaches a cell that has one.
    if (entryMode_ == TEntryMode::Edit) listVisible_ = false;
}

void TMicroEditorModel::ToggleRowMode() {
    rowMode_ = rowMode_ == TRowMode::Overwrite ? TRowMode::Insert : TRowMode::Overwrite;
}

int TMicroEditorModel::Base() const {
    return code_.Base();
}

void TMicroEditorModel::SetBase(int base) {
    code_.SetBase(base);
}

// ---------------------------------------------------------------------------------------------------
// Value lists

int TMicroEditorModel::ListField() const {
    if (page_ != TMicroPage::Microcode || !TMicroCode::HasValueList(CurrentCell().Col)) return -1;
    return TMicroCode::ColToField(CurrentCell().Col);
}

const std::vector<std::string>& TMicroEditorModel::ValueListEntries() const {
    // The function returns a reference, so the empty result must outlive the call.
    static const std::vector<std::string> none;
    const int field = ListField();
    return field >= 0 ? code_.ValueList(field) : none;
}

int TMicroEditorModel::ValueListIndex() const {
    const int field = ListField();
    if (field < 0) return -1;
    const auto& entries = code_.ValueList(field);
    const TGridCell cell = CurrentCell();
    // Regs is matched by the cell's text, the other fields by stored value, which is itself the
    // position in the list. A stored value outside the list gives -1: with 8 entries, 7 is found
    // and 8 is not.
    if (field == FieldRegs) {
        const auto it = std::find(entries.begin(), entries.end(), code_.Cell(cell.Row, cell.Col));
        return it != entries.end() ? static_cast<int>(it - entries.begin()) : -1;
    }
    const std::int32_t position = code_.StoredValue(cell.Row, field);
    return position >= 0 && static_cast<std::size_t>(position) < entries.size() ? position : -1;
}

void TMicroEditorModel::ChooseValue(int index) {
    const int field = ListField();
    const auto& entries = ValueListEntries();
    if (!listVisible_ || field < 0 || index < 0 || static_cast<std::size_t>(index) >= entries.size()) return;
    const TGridCell cell = CurrentCell();
    // The chosen entry replaces whatever was being typed; left pending, that text would hide the
    // new value and overwrite it at the next commit.
    pending_.reset();
    if (field == FieldRegs) {
        std::string text = entries[static_cast<std::size_t>(index)];
        if (text == "RAA" || text == "RBA" || text == "WA") {
            const auto number = userInterface_.InputBox("Read or Write Actual Register",
                                                        "Enter actual register number:", "0");
            // The number is appended to the entry, so "RAA" and "5" give "RAA5"; cancelling the
            // question stores "void" instead of leaving the field alone.
            text = number ? text + *number : "void";
        }
        code_.CommitField(cell.Row, field, text);
    } else {
        code_.SetFieldPosition(cell.Row, field, index);
    }
    code_.MarkChanged();
    listVisible_ = false;
}

// ---------------------------------------------------------------------------------------------------
// Rows

void TMicroEditorModel::CopyRows() {
    if (page_ != TMicroPage::Microcode) return;
    // Committed first so that the copied lines contain the text just typed.
    CommitCurrentCell();
    const TGridRange range = Selection();
    clipboard_.Clear();
    for (int row = std::max(range.Top, 0); row <= std::min(range.Bottom, code_.MicroCodeSize() - 1); ++row)
        clipboard_.AddLine(code_.RowLine(row));
    clipboard_.CopyToClipboard(userInterface_);
    MoveTo(page_, 1, CurrentCell().Row);
}

void TMicroEditorModel::DeleteRows() {
    if (page_ != TMicroPage::Microcode) return;
    CommitCurrentCell();
    const TGridRange range = Selection();
    code_.DeleteRows(range.Top, range.Bottom);
    code_.MarkChanged();
    // The rows below have moved up, so the cursor stays at the top of the deleted range, held
    // within the grid.
    MoveTo(page_, 1, std::clamp(range.Top, 0, code_.MicroCodeSize() - 1));
}

void TMicroEditorModel::CutRows() {
    if (page_ != TMicroPage::Microcode) return;
    // Saved because CopyRows ends with MoveTo, which shrinks the selection to one cell; DeleteRows
    // would then remove just the current row.
    const TGridRange range = Selection();
    CopyRows();
    selection_[0] = range;
    DeleteRows();
}

bool TMicroEditorModel::DeleteKey() {
    if (page_ != TMicroPage::Microcode || Selection().SingleCell()) return false;
    DeleteRows();
    return true;
}

void TMicroEditorModel::PasteRows() {
    if (page_ != TMicroPage::Microcode) return;
    CommitCurrentCell();
    clipboard_.PasteFromClipboard(userInterface_);
    // The size is read before inserting and bounds the paste: with 10 rows and the cursor on row
    // 8, at most rows 8 and 9 are filled and further lines are dropped.
    const int size = code_.MicroCodeSize();
    const int first = CurrentCell().Row;
    if (rowMode_ == TRowMode::Insert) code_.InsertRows(first, clipboard_.CountLines(size - first));
    int row = first;
    std::string line;
    while (row < size && clipboard_.ReadLine(line))
        code_.ReadRowLine(row++, line);
    code_.MarkChanged();
    // The cursor lands on the row after the last one pasted: three lines pasted at row 2 end on
    // row 5, or on the last row when the grid is full.
    MoveTo(page_, 1, std::min(row, size - 1));
}

// ---------------------------------------------------------------------------------------------------
// Jump tables

void TMicroEditorModel::Fill() {
    if (page_ != TMicroPage::JumpTables) return;
    CommitCurrentCell();
    const auto answer = userInterface_.InputBox("Fill Selection", "Enter label", "");
    if (!answer) return;
    const std::string label = FirstWord(*answer);
    const TGridRange range = Selection();
    for (int row = range.Top; row <= range.Bottom; ++row)
        for (int col = range.Left; col <= range.Right; ++col)
            code_.SetJumpCell(row, col, label);
    code_.MarkChanged();
}

void TMicroEditorModel::CopyOpcodes() {
    if (page_ != TMicroPage::JumpTables) return;
    CommitCurrentCell();
    const int col = CurrentCell().Col;
    // Column 0 supplies the mnemonics. The whole current column is overwritten, whatever is
    // selected.
    for (int opcode = 0; opcode < code_.NumberOfOpcodes(); ++opcode)
        code_.SetJumpCell(opcode, col, code_.JumpCell(opcode, 0));
    code_.MarkChanged();
}

// ---------------------------------------------------------------------------------------------------
// uAR

void TMicroEditorModel::ShowUARRow(std::int32_t row) {
    if (row < 0 || row >= code_.MicroCodeSize()) return;
    // Pending text belongs to the current page, so it is committed only if the microcode cell is
    // the one about to move; typing on the jump-table page goes on undisturbed.
    if (page_ == TMicroPage::Microcode) {
        CommitCurrentCell();
        listVisible_ = false;
    }
    current_[0] = {1, row};
    selection_[0] = {0, row, TMicroCode::ColumnCount - 1, row};
    shownUARRow_ = row;
}

// ---------------------------------------------------------------------------------------------------
// Files

bool TMicroEditorModel::AskToSave() {
    if (!code_.Changed()) return true;
    switch (userInterface_.ShowMessageBox("Save changes to " + WithoutFolder(code_.FileName()) + "?",
                                          MicroCodeConfirmTitle, TMsgIcon::Question,
                                          TMsgButtons::YesNoCancel)) {
    case TMsgResult::Yes:
        return SaveFile();
    case TMsgResult::No:
        return true;
    // Cancel, and any answer other than Yes or No, stops the caller.
    default:
        return false;
    }
}

void TMicroEditorModel::NewFile() {
    if (!AskToSave()) return;
    // After the answer No, typed text may still be pending; it is dropped so that it cannot be
    // committed into the new microcode.
    pending_.reset();
    listVisible_ = false;
    code_.Clear();
    FileChanged();
}

void TMicroEditorModel::OpenFile() {
    if (!AskToSave()) return;
    TFileDialog dialog;
    dialog.Title = MicroCodeOpenTitle;
    dialog.Filter = MicroCodeFilter;
    dialog.DefaultExt = "mco";
    dialog.MustExist = true;
    const auto name = userInterface_.OpenDialog(dialog);
    // Cancelling the dialog leaves the microcode and the text being typed untouched, since the
    // discarding starts below.
    if (!name) return;
    pending_.reset();
    listVisible_ = false;
    const bool corrupt = code_.LoadFromFile(*name);
    FileChanged();
    if (!corrupt) MoveToError();
}

void TMicroEditorModel::FileChanged() {
    if (fileHandler_) fileHandler_();
}

bool TMicroEditorModel::SaveFile() {
    const auto name = SaveName();
    return name && SaveAfterAssembly(*name);
}

std::optional<std::string> TMicroEditorModel::SaveName() {
    CommitCurrentCell();
    // True means stop, so no name is asked for and nothing is written.
    if (Assemble(SaveAnywayText)) return std::nullopt;
    if (code_.FileName() == MicroCodeDefaultFileName) return AskSaveName();
    return code_.FileName();
}

bool TMicroEditorModel::SaveFileAs() {
    if (Assemble(SaveAnywayText)) return false;
    const auto name = AskSaveName();
    return name && SaveAfterAssembly(*name);
}

std::optional<std::string> TMicroEditorModel::AskSaveName() {
    TFileDialog dialog;
    dialog.Title = MicroCodeSaveTitle;
    dialog.Filter = MicroCodeFilter;
    dialog.DefaultExt = "mco";
    dialog.FileName = code_.FileName();
    dialog.OverwritePrompt = true;
    return userInterface_.SaveDialog(dialog);
}

bool TMicroEditorModel::SaveAfterAssembly(const std::string& fileName) {
    code_.SaveToFile(fileName);
    FileChanged();
    return !code_.Changed();
}

// ---------------------------------------------------------------------------------------------------
// Assembly

bool TMicroEditorModel::Assemble(const std::string& message) {
    CommitCurrentCell();
    const bool stop = code_.Assemble(message);
    MoveToError();
    return stop;
}

void TMicroEditorModel::MoveToError() {
    const auto& error = code_.Assembler().LastError();
    if (!error) return;
    if (error->Page != page_) {
        // The page being left is committed while page_ still names it.
        CommitCurrentCell();
        page_ = error->Page;
    }
    // Otherwise leftover text would appear in the error's cell and be committed there.
    pending_.reset();
    MoveTo(page_, error->Col, error->Row);
}

} // namespace dravik
