/*
 * Keeps an editable listing of the code memory, one row per four-byte word, together with the
 * commands that save and load memory files. Memory and the label table hold the code itself;
 * texts_ holds instruction texts, which ShowRow disassembles from memory and AssembleRow assembles
 * back into it. Typed text stays pending until CommitCurrent, which the file commands and moves to
 * another cell call before they act. Inserting, deleting, pasting and loading change texts and
 * labels first and then run AssembleAll, which writes the words. Memory changes return through the
 * observer methods, which refresh the rows, while TBatch merges the row notifications of a larger
 * step.
 */
#include "machine/ImemModel.h"

#include "common/Conversions.h"
#include "common/FileIO.h"
#include "isa/Configuration.h"
#include "isa/Labels.h"
#include "isa/Program.h"

#include <algorithm>
#include <climits>

namespace dravik {

namespace {

// A plain comparison, so the result does not depend on the locale and a negative char is simply no
// digit.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A start at or past the end gives an empty string, as happens when a bar is the last character of
// a line.
std::string SkipLeadingBlanks(const std::string& text, std::size_t from = 0) {
    std::size_t i = from;
    SkipSpaces(text, i);
    return i < text.size() ? text.substr(i) : std::string();
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The file side shared by the memory windows

std::string FileNameWithoutFolder(const std::string& name) {
    // Either separator counts, whichever comes last: "a\b/c.cod" gives "c.cod". A name that ends
    // in a separator gives an empty string.
    const auto slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Returns true only when the flag really changed, so that callers can notify the view on a
// transition and stay silent otherwise.
bool TMemoryFile::SetModified(bool modified) {
    if (modified_ == modified) return false;
    modified_ = modified;
    return true;
}

std::string TMemoryFile::Title() const {
    return prefix_ + " - " + FileNameWithoutFolder(name_);
}

TMsgResult TMemoryFile::AskSaveChanges() const {
    return ui_.ShowMessageBox("Save changes to " + FileNameWithoutFolder(name_) + "?", kind_.ConfirmTitle,
                              TMsgIcon::Question, TMsgButtons::YesNoCancel);
}

std::optional<std::string> TMemoryFile::AskOpenName() const {
    TFileDialog dialog;
    dialog.Title = kind_.OpenTitle;
    dialog.Filter = kind_.Filter;
    dialog.DefaultExt = kind_.DefaultExt;
    dialog.MustExist = true;
    return ui_.OpenDialog(dialog);
}

std::optional<std::string> TMemoryFile::AskSaveName() const {
    TFileDialog dialog;
    dialog.Title = kind_.SaveTitle;
    dialog.Filter = kind_.Filter;
    dialog.DefaultExt = kind_.DefaultExt;
    dialog.FileName = name_;
    dialog.OverwritePrompt = true;
    return ui_.SaveDialog(dialog);
}

void TMemoryFile::WarnCorrupt() const {
    ui_.ShowMessageBox(kind_.CorruptText, "Warning", TMsgIcon::Information, TMsgButtons::Ok);
}

// The pending edit is committed before the dialog appears, so it stays committed even when the
// user cancels. The name and the modified flag are left to WriteContent.
bool TMemoryFile::SaveAs() {
    content_.CommitCurrent();
    const auto name = AskSaveName();
    if (!name) return false;
    content_.WriteContent(*name);
    return true;
}

// Empty only when the content is untitled and the user cancels the dialog; a titled file gives its
// current name without asking.
std::optional<std::string> TMemoryFile::SaveName() {
    content_.CommitCurrent();
    if (Untitled()) return AskSaveName();
    return name_;
}

// The result reports the modified flag, not whether a file was written: cancelling the name dialog
// with unmodified content still returns true.
bool TMemoryFile::Save() {
    if (const auto name = SaveName()) WriteTo(*name);
    return !modified_;
}

// Returns true when the caller may discard the content. The commit has to come first, because a
// text still being typed may be what makes the content modified.
bool TMemoryFile::ConfirmSave() {
    content_.CommitCurrent();
    if (!modified_) return true;
    switch (AskSaveChanges()) {
    case TMsgResult::Yes:
        // A cancelled name dialog leaves the content modified, so Save returns false and the
        // command that asked is stopped too.
        return Save();
    case TMsgResult::No:
        return true;
    default:
        return false;
    }
}

bool TMemoryFile::NewFile() {
    if (!ConfirmSave()) return false;
    content_.NewContent();
    return true;
}

// Nothing is replaced until both questions are answered: cancelling the open dialog after
// answering No keeps the modified content.
bool TMemoryFile::OpenFile() {
    if (!ConfirmSave()) return false;
    const auto name = AskOpenName();
    if (!name) return false;
    content_.LoadContent(*name);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The code range dialog

TCodeRangeModel::TCodeRangeModel(std::int32_t begin, std::int32_t end, std::int32_t codeMemorySize)
    : last_(std::max<std::int32_t>(0, (codeMemorySize - 4) & ~3)) {
    // The end is settled first because it is the upper limit for the beginning. With 1024 bytes
    // last_ is 0x3FC, so an end of 0x3FF becomes 0x3FC and a beginning of 0x500 is then pulled
    // down to 0x3FC as well.
    end_ = std::clamp<std::int32_t>(end & ~3, 0, last_);
    begin_ = std::clamp<std::int32_t>(begin & ~3, 0, end_);
}

void TCodeRangeModel::LeaveBegin(std::int32_t value) {
    // The mask clears the two low bits, rounding down to a word address (0x12 becomes 0x10), and
    // keeps no bit above bit 15.
    begin_ = std::clamp(value, BeginMin(), BeginMax()) & 0xFFFC;
}

void TCodeRangeModel::LeaveEnd(std::int32_t value) {
    end_ = std::clamp(value, EndMin(), EndMax()) & 0xFFFC;
}

// ---------------------------------------------------------------------------------------------------
// Notification helpers

// Merges the row notifications of a larger operation into one.
class TImemModel::TBatch {
public:
    // Batches nest through the counter: an inner one, such as that of AssembleAll inside Paste,
    // only lowers the count, and the outermost reports.
    explicit TBatch(TImemModel& model) : model_(model) { ++model_.batch_; }
    ~TBatch() {
        // A first row greater than the last means that nothing is pending, so a batch without
        // changes stays silent.
        if (--model_.batch_ == 0 && model_.pendingFirst_ <= model_.pendingLast_) {
            const int first = model_.pendingFirst_, last = model_.pendingLast_;
            // The pending range is emptied before the view is called, so a change made from within
            // RowsChanged does not meet the old range again.
            model_.pendingFirst_ = 0;
            model_.pendingLast_ = -1;
            if (model_.view_ != nullptr) model_.view_->RowsChanged(first, last);
        }
    }
    TBatch(const TBatch&) = delete;
    TBatch& operator=(const TBatch&) = delete;

private:
    TImemModel& model_;
};

// Hands ownChange_ to the shared guard. WordChanged and RangeChanged read that flag to tell this
// model's own writes from changes made elsewhere, which mark the code modified.
class TImemModel::TOwnChange : public TOwnMemoryChange {
public:
    explicit TOwnChange(TImemModel& model) : TOwnMemoryChange(model.ownChange_) {}
};

// An empty range is ignored. Inside a batch the ranges are merged into one enclosing range: rows 3
// to 3 and then 7 to 9 are reported as 3 to 9, the untouched rows between them included.
void TImemModel::NotifyRows(int first, int last) {
    if (first > last) return;
    if (batch_ > 0) {
        if (pendingFirst_ > pendingLast_) {
            pendingFirst_ = first;
            pendingLast_ = last;
        } else {
            pendingFirst_ = std::min(pendingFirst_, first);
            pendingLast_ = std::max(pendingLast_, last);
        }
        return;
    }
    if (view_ != nullptr) view_->RowsChanged(first, last);
}

// A batch records only rows, so there a single cell widens to its whole row.
void TImemModel::NotifyCell(int row, int column) {
    if (batch_ > 0)
        NotifyRows(row, row);
    else if (view_ != nullptr)
        view_->CellTextChanged(row, column);
}

// This one is not held back by a batch, so callers close their batch first; otherwise the view
// would hear of the rows after the general change.
void TImemModel::NotifyAll() {
    if (view_ != nullptr) view_->AllChanged();
}

void TImemModel::NotifyStatus() {
    if (view_ != nullptr) view_->StatusChanged();
}

void TImemModel::NotifySelection() {
    if (view_ != nullptr) view_->SelectionChanged();
}

// ---------------------------------------------------------------------------------------------------
// Creation

const TMemoryFileKind TImemModel::FileKind = {
    "Instruction Memory - Confirm",
    DefaultFileName,
    "Load Instruction Memory ",
    "Save Instruction Memory",
    "Code Memory (*.cod)|*.cod|All Files (*.*)|*.*",
    "cod",
    CorruptText,
};

TImemModel::TImemModel(TProgram& program, TMemoryInterface& memory, std::string titlePrefix)
    : configuration_(program.Configuration()), assembler_(program.Assembler()), labels_(program.Labels()),
      io_(program.FileIO()), ui_(program.UserInterface()), memory_(memory),
      file_(FileKind, *this, program.UserInterface(), std::move(titlePrefix)) {
    // The address of the last whole word: 1024 bytes give 1020, and a size below 4 gives 0 instead
    // of a negative address.
    end_ = std::max<std::int32_t>(0, (configuration_.CodeMemorySize() - 4) & ~3);
    // The texts need their full size before ShowAll below, since ShowRow stores into them by
    // index.
    texts_.resize(static_cast<std::size_t>((end_ - begin_) / 4 + 1));
    memory_.AddObserver(this);
    assembler_.SetCodeView(this);
    ClearMemory();
    ShowAll();
}

TImemModel::~TImemModel() {
    memory_.RemoveObserver(this);
    // Another view may have been set in the assembler since construction; only this model's own
    // registration is withdrawn.
    if (assembler_.CodeView() == this) assembler_.SetCodeView(nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Code range and cell texts

void TImemModel::SetCodeRange(std::int32_t begin, std::int32_t end) {
    // The range model aligns and limits both addresses, so begin_ <= end_ holds and there is at
    // least one row.
    const TCodeRangeModel range(begin, end, configuration_.CodeMemorySize());
    begin_ = range.Begin();
    end_ = range.End();
    // Texts and pending edits belong to the old rows and are dropped without a commit; ShowAll
    // then rebuilds the texts from memory.
    texts_.assign(static_cast<std::size_t>((end_ - begin_) / 4 + 1), std::string());
    labelEdit_.reset();
    instructionEdited_ = false;
    // A shorter range may have removed the current row. The column stays valid, as the columns do
    // not change.
    row_ = std::min(row_, LastRow());
    selection_ = {row_, column_, row_, column_};
    {
        TBatch batch(*this);
        ShowAll();
    }
    NotifyAll();
    NotifyStatus();
    NotifySelection();
}

TCodeRangeModel TImemModel::RangeDialog() const {
    return TCodeRangeModel(begin_, end_, configuration_.CodeMemorySize());
}

// end_ is the address of the last word, so its three further bytes still belong to the range. With
// begin_ at 0x100, address 0x107 is in row 1; outside the range the result is -1.
int TImemModel::RowOf(std::int32_t address) const {
    if (address < begin_ || address > end_ + 3) return -1;
    return (address - begin_) / 4;
}

std::uint32_t TImemModel::MemoryWord(std::int32_t address) const {
    const std::int32_t index = address / 4;
    // An address past the last word reads as 0, so a code range larger than the memory can still
    // be shown.
    if (index < 0 || index >= TMemoryInterface::Words) return 0;
    return static_cast<std::uint32_t>(memory_.Word(index));
}

std::string TImemModel::WordText(int row) const {
    const std::int32_t address = RowAddress(row);
    return HexText(static_cast<std::uint32_t>(address), 4) + ": " + HexText(MemoryWord(address), 8);
}

std::string TImemModel::CellText(int row, int column) const {
    if (row < 0 || row > LastRow()) return {};
    switch (column) {
    case AddressColumn:
        return WordText(row);
    case LabelColumn:
        // A label being typed is kept apart from the label table and shown in its place until it
        // is committed or dropped. A typed instruction needs no such case, since it is stored
        // directly in texts_.
        if (labelEdit_ && row == row_ && column_ == LabelColumn) return *labelEdit_;
        return labels_.NameAt(RowAddress(row));
    case InstructionColumn:
        return texts_[static_cast<std::size_t>(row)];
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------------------
// Display settings and status

void TImemModel::SetBase(int base) {
    if (base < BaseHex || base > BaseSDec || base == base_) return;
    base_ = base;
    {
        TBatch batch(*this);
        ShowAll();
    }
    NotifyAll();
}

void TImemModel::SetInsertMode(bool insert) {
    if (insert == insert_) return;
    insert_ = insert;
    NotifyStatus();
}

std::string TImemModel::RangeText() const {
    return "Range: " + HexText(static_cast<std::uint32_t>(begin_), 4) + "-" +
           HexText(static_cast<std::uint32_t>(end_), 4);
}

void TImemModel::SetMessage(std::string message) {
    if (message == message_) return;
    message_ = std::move(message);
    NotifyStatus();
}

void TImemModel::MarkModified() {
    // The view hears only of the change from unmodified to modified, but the project is told on
    // each call.
    if (file_.SetModified(true) && view_ != nullptr) view_->ModifiedChanged();
    if (project_ != nullptr) project_->ProjectModified();
}

// ---------------------------------------------------------------------------------------------------
// Current cell and cell commit

bool TImemModel::SelectCell(int row, int column) {
    if (row < 0 || row > LastRow() || (column != LabelColumn && column != InstructionColumn)) return false;
    // Selecting the current cell again keeps its pending edit uncommitted and only reduces a
    // larger selection to that cell.
    if (row == row_ && column == column_) {
        if (selection_ != TGridRect{row, column, row, column}) {
            selection_ = {row, column, row, column};
            NotifySelection();
        }
        return true;
    }
    // The commit must precede the move, because CommitCurrent finds the edited cell through row_
    // and column_.
    CommitCurrent();
    MoveCurrent(row, column);
    return true;
}

// Discards any pending edit, so callers that want it kept have to commit first. The selection
// shrinks to the new cell.
void TImemModel::MoveCurrent(int row, int column) {
    row_ = std::clamp(row, 0, LastRow());
    column_ = column;
    labelEdit_.reset();
    instructionEdited_ = false;
    selection_ = {row_, column_, row_, column_};
    NotifySelection();
}

// Corners may come in any order: rows 5 to 2 become 2 to 5. The address column is excluded by the
// clamp, and the current cell does not move.
void TImemModel::SetSelection(const TGridRect& selection) {
    TGridRect s = selection;
    if (s.Top > s.Bottom) std::swap(s.Top, s.Bottom);
    if (s.Left > s.Right) std::swap(s.Left, s.Right);
    s.Top = std::clamp(s.Top, 0, LastRow());
    s.Bottom = std::clamp(s.Bottom, 0, LastRow());
    s.Left = std::clamp(s.Left, static_cast<int>(LabelColumn), static_cast<int>(InstructionColumn));
    s.Right = std::clamp(s.Right, static_cast<int>(LabelColumn), static_cast<int>(InstructionColumn));
    if (s == selection_) return;
    selection_ = s;
    NotifySelection();
}

void TImemModel::SetCellText(int row, int column, const std::string& text) {
    // Moving to another cell commits the old one first. A refused cell leaves everything unchanged
    // and also keeps the index into texts_ below valid.
    if ((row != row_ || column != column_) && !SelectCell(row, column)) return;
    if (column == LabelColumn) {
        labelEdit_ = text;
    } else {
        texts_[static_cast<std::size_t>(row)] = text;
        instructionEdited_ = true;
    }
    NotifyCell(row, column);
}

void TImemModel::CommitEdit() {
    CommitCurrent();
}

void TImemModel::CommitCurrent() {
    // The old message goes first, because the commit below may set a new one that must remain
    // visible.
    SetMessage({});
    if (column_ == LabelColumn) {
        if (labelEdit_) {
            // The pending text is taken out before CommitLabel runs; while labelEdit_ is set,
            // CellText would go on showing the typed text instead of the label from the table.
            const std::string text = std::move(*labelEdit_);
            labelEdit_.reset();
            instructionEdited_ = false;
            CommitLabel(row_, text);
        }
    } else if (instructionEdited_) {
        // Only a text the user typed is assembled: leaving or clocking past an untouched row never
        // rewrites its word (data in the code area of a shared memory need not survive disassembly).
        instructionEdited_ = false;
        AssembleRow(row_);
    }
}

// Only the leading name of the text counts. A name starting with a digit is refused, an empty one
// removes the label, and a name already in use produces a message.
void TImemModel::CommitLabel(int row, const std::string& text) {
    const std::string name = LeadingName(text);
    const std::int32_t address = RowAddress(row);
    if (!name.empty() && IsDigit(name[0])) {
        SetMessage(NumericLabelText);
        NotifyCell(row, LabelColumn); // the cell gets back the label it had
        return;
    }
    if (name == labels_.NameAt(address)) {
        // The table is unchanged, but the cell may still display what was typed, such as surplus
        // text after the name, so it is redrawn.
        NotifyCell(row, LabelColumn);
        return;
    }
    if (name.empty()) {
        labels_.Remove(address);
    } else if (labels_.SetLabel(address, name)) {
        SetMessage(DuplicateLabelText(name));
    }
    NotifyCell(row, LabelColumn);
    // Instructions in other rows may refer to this label by name, so a new, renamed or removed
    // label can change their words or make them fail.
    AssembleAll();
}

std::string TImemModel::DuplicateLabelText(const std::string& name) {
    return "Label \"" + name + "\" already exists";
}

std::vector<std::string> TImemModel::LongMessages() {
    // The label message is built with a name of LabelCharacters letters W, a wide letter in
    // proportional fonts.
    return {NumericLabelText, DuplicateLabelText(std::string(LabelCharacters, 'W')),
            InvalidMnemonicText(0xFFFC)};
}

// CommitLabel without messages and without reassembly, for Paste and UseCodeFile, which enter many
// labels and then assemble once. False means the name was refused or unchanged; a name already in
// use is not reported.
bool TImemModel::EnterLabel(int row, const std::string& text) {
    const std::string name = LeadingName(text);
    const std::int32_t address = RowAddress(row);
    if ((!name.empty() && IsDigit(name[0])) || name == labels_.NameAt(address)) return false;
    if (name.empty())
        labels_.Remove(address);
    else
        labels_.SetLabel(address, name);
    NotifyCell(row, LabelColumn);
    return true;
}

void TImemModel::AssembleRow(int row) {
    const std::int32_t address = RowAddress(row);
    std::string& text = texts_[static_cast<std::size_t>(row)];
    const TAssembly result = assembler_.Assemble(text, address);
    if (result.Ok) {
        // When the word is already in memory, nothing is written and no observer is notified.
        // ShowRow still replaces the typed text with the normal disassembly.
        if (result.Word == MemoryWord(address)) {
            ShowRow(row);
        } else {
            // The text is not refreshed here: the notification comes back to this model's
            // WordChanged, which disassembles the new word. The guard keeps that from counting as
            // a change from elsewhere.
            TOwnChange own(*this);
            memory_.Write(static_cast<std::uint32_t>(address), static_cast<TValue>(result.Word), SizeWord);
            memory_.WordChanged(static_cast<std::uint32_t>(address));
        }
    } else if (text.find(FailureMark) == std::string::npos) {
        // A failed row keeps its old word in memory. The test for FailureMark stops a later
        // AssembleAll from marking the same text twice or replacing a newer message with this one.
        text = MarkFailure(text, result.Position);
        NotifyRows(row, row);
        SetMessage(InvalidMnemonicText(address));
    }
}

// Works from texts_, not from memory, so each row must hold a text belonging to it before this is
// called.
void TImemModel::AssembleAll() {
    TBatch batch(*this);
    for (int row = 0; row <= LastRow(); ++row)
        AssembleRow(row);
}

// ---------------------------------------------------------------------------------------------------
// Keys

void TImemModel::KeyEnter() {
    CommitCurrent();
    // There is no row below the last one to insert into, so there Enter only commits, even in
    // insert mode.
    if (insert_ && row_ < LastRow()) {
        TBatch batch(*this);
        InsertRows(row_ + 1, 1);
        // InsertRows leaves the former text in the row it opened, so it is replaced here before
        // AssembleAll writes the shifted rows to their new addresses.
        texts_[static_cast<std::size_t>(row_ + 1)] = NewRowText;
        NotifyRows(row_ + 1, row_ + 1);
        AssembleAll();
    }
    MoveCurrent(std::min(row_ + 1, LastRow()), column_);
    if (view_ != nullptr) view_->EditCell(row_, column_);
}

void TImemModel::KeyUp() {
    // In row 0 the target is the current cell itself, so SelectCell neither commits nor moves.
    SelectCell(std::max(row_ - 1, 0), column_);
    if (view_ != nullptr) view_->EditCell(row_, column_);
}

void TImemModel::KeyDown() {
    SelectCell(std::min(row_ + 1, LastRow()), column_);
    if (view_ != nullptr) view_->EditCell(row_, column_);
}

bool TImemModel::KeyDelete() {
    // With a single cell the key is not handled here and false leaves it to the caller.
    if (selection_.Rows() * selection_.Columns() <= 1) return false;
    Delete();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Row moves

void TImemModel::MoveRow(int from, int to) {
    // Moves only the label and the text; the memory words stay where they are until AssembleAll
    // rewrites them. The source row keeps its text, which the caller has to overwrite or replace.
    const std::int32_t source = RowAddress(from), target = RowAddress(to);
    const std::string label = labels_.NameAt(source);
    // The label leaves the source before it is set at the target, since the name would otherwise
    // still be in use.
    labels_.Remove(source);
    if (label.empty())
        labels_.Remove(target);
    else
        labels_.SetLabel(target, label);
    texts_[static_cast<std::size_t>(to)] = texts_[static_cast<std::size_t>(from)];
}

void TImemModel::InsertRows(int row, int count) {
    const int last = LastRow();
    if (row < 0 || row > last || count <= 0) return;
    // At most the rows from here to the end can be inserted: with last row 9, asking for 5 rows at
    // row 7 gives 3.
    count = std::min(count, last - row + 1);
    // Rows move from the bottom up so that none is overwritten before it has been moved. With last
    // row 9, 2 rows inserted at row 4 move rows 7 to 4 into 9 to 6, and the former rows 8 and 9
    // are lost.
    if (row + count <= last)
        for (int i = last - count; i >= row; --i)
            MoveRow(i, i + count);
    // The new rows start without labels.
    for (int i = row; i < row + count; ++i)
        labels_.Remove(RowAddress(i));
    NotifyRows(row, last);
}

void TImemModel::DeleteRows(int row, int count) {
    const int last = LastRow();
    if (row < 0 || row > last || count <= 0) return;
    count = std::min(count, last - row + 1);
    // Here the order is top down, for the same reason. With last row 9, deleting 2 rows at row 4
    // moves rows 6 to 9 into 4 to 7, and rows 8 and 9 then start afresh.
    for (int i = row + count; i <= last; ++i)
        MoveRow(i, i - count);
    for (int i = last - count + 1; i <= last; ++i) {
        labels_.Remove(RowAddress(i));
        texts_[static_cast<std::size_t>(i)] = NewRowText;
    }
    NotifyRows(row, last);
}

// ---------------------------------------------------------------------------------------------------
// Edit commands

void TImemModel::Delete() {
    CommitCurrent();
    // Only the rows of the selection matter: complete rows are deleted even if one column is
    // selected. The copy is still needed after the deletion, to place the current cell.
    const TGridRect rows = selection_;
    {
        TBatch batch(*this);
        DeleteRows(rows.Top, rows.Rows());
        AssembleAll();
    }
    MoveCurrent(rows.Top, column_);
    MarkModified();
}

void TImemModel::Copy() {
    CommitCurrent();
    std::vector<std::string> lines;
    {
        // Formatting a line can generate labels and so change label cells; the batch gathers those
        // notifications.
        TBatch batch(*this);
        for (int row = selection_.Top; row <= selection_.Bottom; ++row)
            lines.push_back(FileLine(row));
    }
    clipboard_.Clear();
    for (const std::string& line : lines)
        clipboard_.AddLine(line);
    clipboard_.CopyToClipboard(ui_);
    // This shrinks the selection to the current cell, which is why Cut saves it beforehand.
    MoveCurrent(row_, column_);
}

void TImemModel::Cut() {
    // Copy ends by shrinking the selection, so the rows are remembered and put back for Delete to
    // work on the same ones.
    const TGridRect rows = selection_;
    Copy();
    selection_ = rows;
    Delete();
}

void TImemModel::Paste() {
    CommitCurrent();
    clipboard_.PasteFromClipboard(ui_);
    const int first = row_, last = LastRow();
    int row = first;
    {
        TBatch batch(*this);
        // Insert mode first opens as many rows as there are lines, limited to the rows from here
        // to the end; otherwise the lines overwrite existing rows.
        if (insert_) InsertRows(first, clipboard_.CountLines(last - first + 1));
        std::string line, label, text;
        // The row limit is tested before reading, so surplus clipboard lines are left unread.
        while (row <= last && clipboard_.ReadLine(line)) {
            SplitLine(line, label, text);
            // The label column is replaced along with the text: a pasted line without a label
            // removes the one the row had.
            EnterLabel(row, label);
            texts_[static_cast<std::size_t>(row)] = std::move(text);
            NotifyRows(row, row);
            ++row;
        }
        // Assembly waits until the last line is in, so that an instruction can refer to a label
        // pasted further down.
        AssembleAll();
    }
    MoveCurrent(std::min(row, last), column_);
    MarkModified();
}

void TImemModel::SelectAll() {
    SetSelection({0, LabelColumn, LastRow(), InstructionColumn});
}

// ---------------------------------------------------------------------------------------------------
// Display

void TImemModel::ShowRow(int row) {
    const std::int32_t address = RowAddress(row);
    texts_[static_cast<std::size_t>(row)] = assembler_.Disassemble(MemoryWord(address), address, base_, true);
    NotifyRows(row, row);
}

void TImemModel::ShowWord(std::int32_t address) {
    const int row = RowOf(address);
    if (row >= 0) ShowRow(row);
}

void TImemModel::ShowFrom(std::int32_t address) {
    ShowRange(address, end_);
}

void TImemModel::ShowRange(std::int32_t from, std::int32_t to) {
    // After this test the range overlaps the rows, and the limits below keep RowOf from returning
    // -1. With begin_ 0x100 and end_ 0x1FC, a change from 0xF0 to 0x106 shows rows 0 and 1.
    if (to < begin_ || from > end_ + 3 || from > to) return;
    const int first = RowOf(std::max(from, begin_));
    const int last = RowOf(std::min(to, end_));
    TBatch batch(*this);
    for (int row = first; row <= last; ++row)
        ShowRow(row);
}

void TImemModel::ShowAll() {
    TBatch batch(*this);
    for (int row = 0; row <= LastRow(); ++row)
        ShowRow(row);
}

void TImemModel::ShowGeneratedLabel(std::int32_t address, const std::string& /*name*/) {
    const int row = RowOf(address);
    // Only the display needs telling, since CellText reads the name from the label table.
    if (row >= 0) NotifyCell(row, LabelColumn);
}

// ---------------------------------------------------------------------------------------------------
// Memory notifications: a change made elsewhere (the machine, the other view of a shared memory) is
// shown and marks the code modified.

void TImemModel::WordChanged(std::uint32_t address) {
    // A larger address would turn negative in the signed conversion below.
    if (address > static_cast<std::uint32_t>(INT32_MAX)) return;
    const bool inRange = RowOf(static_cast<std::int32_t>(address)) >= 0;
    ShowWord(static_cast<std::int32_t>(address));
    if (!ownChange_ && inRange) MarkModified();
}

void TImemModel::RangeChanged(std::uint32_t from, std::uint32_t to) {
    if (from > static_cast<std::uint32_t>(INT32_MAX) || from > to) return;
    // A range may reach past the signed limit, for example up to 0xFFFFFFFF; its end is cut to
    // INT32_MAX, while one that starts beyond it was ignored above.
    const auto last = static_cast<std::int32_t>(std::min<std::uint32_t>(to, INT32_MAX));
    const auto first = static_cast<std::int32_t>(from);
    // Overlap is enough, and the three bytes after end_ count as part of the last word.
    const bool inRange = last >= begin_ && first <= end_ + 3;
    ShowRange(first, last);
    if (!ownChange_ && inRange) MarkModified();
}

// Unlike the two notifications above, this one refreshes the rows without marking the code
// modified.
void TImemModel::AllChanged() {
    ShowAll();
}

// ---------------------------------------------------------------------------------------------------
// Code files

std::string TImemModel::FileLine(int row) {
    const std::int32_t address = RowAddress(row);
    // Disassembly first: it may generate labels, and the label column shows the table afterwards.
    const std::string instruction = assembler_.Disassemble(MemoryWord(address), address, base_, true);
    std::string label = labels_.NameAt(address);
    // Shorter labels are padded so that the second bar lines up; a longer one is written whole.
    // SplitLine reads this form back.
    if (label.size() < LabelCharacters) label.append(LabelCharacters - label.size(), ' ');
    return WordText(row) + " | " + label + " | " + instruction;
}

void TImemModel::ClearMemory() {
    // Covers the whole code memory, not just the displayed range, but no more words than the
    // memory interface has. Callers refresh the rows afterwards, through ShowAll or
    // memory_.AllChanged.
    const std::int32_t words =
        std::min<std::int32_t>(configuration_.CodeMemorySize() / 4, TMemoryInterface::Words);
    for (std::int32_t i = 0; i < words; ++i)
        memory_.SetWord(i, 0);
    labels_.Clear();
}

void TImemModel::NewCode() {
    {
        TBatch batch(*this);
        ClearMemory();
        labelEdit_.reset();
        instructionEdited_ = false;
        SetMessage({});
        // Declared after the batch and therefore destroyed before it: the merged row notification
        // goes out once the guard has ended.
        TOwnChange own(*this);
        memory_.AllChanged();
    }
    file_.SetName(DefaultFileName);
    if (file_.SetModified(false) && view_ != nullptr) view_->ModifiedChanged();
    if (view_ != nullptr) view_->TitleChanged();
    if (project_ != nullptr) project_->ComponentFileChanged();
}

// Accepts three forms. "0000: 00000000 | loop | text" takes the label between the bars, "loop |
// text" takes it from before the single bar, and a line without bars is all instruction. Address
// and word are ignored, and further bars stay in the text.
void TImemModel::SplitLine(const std::string& line, std::string& label, std::string& text) const {
    const auto bar = line.find('|');
    if (bar == std::string::npos) {
        label.clear();
        text = SkipLeadingBlanks(line);
        return;
    }
    const auto second = line.find('|', bar + 1);
    if (second == std::string::npos) {
        label = LeadingName(line);
        text = SkipLeadingBlanks(line, bar + 1);
    } else {
        label = LeadingName(line.substr(bar + 1, second - bar - 1));
        text = SkipLeadingBlanks(line, second + 1);
    }
}

void TImemModel::ReadLines(TFileIO& io, TCodeFile& file) const {
    std::string line;
    if (!io.FindLine(Section, line)) {
        // Without the section heading no row is read, and the file is only flagged; the warning
        // comes later, in UseCodeFile.
        file.Corrupt = true;
        return;
    }
    std::string label, text;
    // Reading stops at a full range, at the end of the file or at the first blank line. A line
    // starting with ";" is skipped without using up a row, so rows follow the order of lines and
    // not the addresses written in them.
    while (static_cast<int>(file.Rows.size()) < RowCount() && io.ReadLine(line)) {
        std::size_t cursor = 0;
        SkipSpaces(line, cursor);
        if (AtEnd(line, cursor)) break;
        if (line[cursor] == ';') continue;
        SplitLine(line, label, text);
        file.Rows.emplace_back(std::move(label), std::move(text));
    }
}

// Fills only the returned structure. Texts, labels and memory stay as they are, so an exception
// while reading leaves the current code in place.
TImemModel::TCodeFile TImemModel::ReadCodeFile(const std::string& fileName) const {
    io_.SetFileName(fileName);
    io_.OpenRead(TFileKind::Code);
    TCodeFile file;
    file.FileName = fileName;
    ReadLines(io_, file);
    io_.Close();
    return file;
}

void TImemModel::UseCodeFile(const TCodeFile& file) {
    {
        TBatch batch(*this);
        ClearMemory();
        labelEdit_.reset();
        instructionEdited_ = false;
        // Gives every row the text of its cleared word. Rows the file does not reach would
        // otherwise keep their old texts, and AssembleAll would write those back into memory.
        ShowAll();
        // The code range may have become smaller since the file was read, so the row count is
        // limited again.
        const int rows = std::min(RowCount(), static_cast<int>(file.Rows.size()));
        for (int row = 0; row < rows; ++row) {
            const auto& [label, text] = file.Rows[static_cast<std::size_t>(row)];
            EnterLabel(row, label);
            texts_[static_cast<std::size_t>(row)] = text;
            NotifyRows(row, row);
        }
        AssembleAll();
        TOwnChange own(*this);
        // AssembleRow announces only the words it writes; this also tells the observers about
        // words that were merely cleared.
        memory_.AllChanged();
    }
    file_.SetName(file.FileName);
    if (view_ != nullptr) view_->TitleChanged();
    if (project_ != nullptr) project_->ComponentFileChanged();
    // The flag is cleared after the memory notifications, so that nothing they set remains.
    if (file_.SetModified(false) && view_ != nullptr) view_->ModifiedChanged();
    if (file.Corrupt) file_.WarnCorrupt();
}

void TImemModel::LoadCode(const std::string& fileName) {
    // Reading finishes before anything is replaced; if it throws, UseCodeFile does not run.
    UseCodeFile(ReadCodeFile(fileName));
}

void TImemModel::WriteContent(const std::string& fileName) {
    // The lines come from memory, not from texts_: a row whose text failed to assemble is saved as
    // the word it still has. All lines are ready before the file is opened for writing.
    std::vector<std::string> lines;
    {
        TBatch batch(*this);
        // Every target label is generated before the first line is formatted, so a label generated
        // for an earlier row by a later one still reaches the file.
        for (int row = 0; row <= LastRow(); ++row)
            assembler_.Disassemble(MemoryWord(RowAddress(row)), RowAddress(row), base_, true);
        lines.reserve(texts_.size());
        for (int row = 0; row <= LastRow(); ++row)
            lines.push_back(FileLine(row));
    }
    io_.SetFileName(fileName);
    io_.OpenWrite();
    io_.WriteLine(Section);
    for (const std::string& line : lines)
        io_.WriteLine(line);
    io_.Close();
    // Name and modified flag change only after the file is closed, so a write that throws leaves
    // the code modified under its former name.
    file_.SetName(fileName);
    if (file_.SetModified(false) && view_ != nullptr) view_->ModifiedChanged();
    if (view_ != nullptr) view_->TitleChanged();
    if (project_ != nullptr) project_->ComponentFileChanged();
}

} // namespace dravik
