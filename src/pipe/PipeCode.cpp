/*
 * Keeps the table that gives, per opcode, the formals, operand sources, extension and unit
 * functions the pipeline uses, and handles its files and cell editing. A cell is a number: the
 * position of its text in the column's value list. Single edits go through SetCell and whole
 * tables through SetCells; both run UpdateRow, which keeps the derived control rows in step with
 * the cells. A file is read into separate cells first and then put in place as a whole. The
 * editing state (current cell, edit text, row range, open list) reaches the table through SetCell,
 * and a listener hears of changes.
 */
#include "pipe/PipeCode.h"

#include "common/FileIO.h"
#include "common/UserInterface.h"
#include "isa/Configuration.h"
#include "isa/Encoding.h"

#include <algorithm>

namespace dravik {

namespace {

constexpr const char* SectionHeader = "[Pipeline Functionality]";
constexpr const char* CommentLine =
    ";Opcode|A Formal|B Formal|C Formal|IR ext  |S1      |S2      |ALU     |Comp    |Mem";
constexpr const char* ColumnTitles[TPipeCode::NumberOfColumns] = {
    "Opcode", "A Formal", "B Formal", "C Formal", "S1", "S2", "IR extend", "ALU", "Comp", "Mem"};

// ColumnValues returns a reference, so the empty list needs an object that outlives the call.
const std::vector<std::string> NoValues;

// Cuts after the last slash of either kind, so "dir/a.pfu" gives "a.pfu"; a name without one comes
// back whole.
std::string FileNameOnly(const std::string& name) {
    const auto slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Fills up with spaces but does not cut: a text longer than the width stays whole and shifts the
// rest of its line.
std::string Padded(const std::string& text, std::size_t width) {
    std::string out = text;
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out;
}

// True for an empty line too. The cast keeps characters above 127 from turning negative where char
// is signed, which would make them count as blank.
bool AllBlank(const std::string& line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

} // namespace

// The configuration's restrictions are fixed here and decide which values each column offers. The
// closing ClearTable already uses the opcode count, the restriction flags and the encoding's
// opcode names, so these must be ready before it.
TPipeCode::TPipeCode(const TConfiguration& configuration, const TEncoding& encoding, TFileIO& io,
                     TUserInterface& ui)
    : encoding_(encoding), io_(io), ui_(ui),
      opcodes_(std::clamp(configuration.NumberOfOpcodes(), 0, MaxOpcodes)),
      blind_(configuration.BlindRegisterFileReading()),
      signExtendWordOnly_(!configuration.CompleteSignExtend()),
      minimalComparators_(!configuration.CompleteComparatorSet()),
      memoryWordOnly_(!configuration.CompleteMemoryOperations()) {
    // The order of each list matters: positions are stored in the cells, and UpdateRow calculates
    // with them. Position 0 is the blank value in every list.
    const std::vector<std::string> formals{"", "1", "2", "3"};
    lists_[PipeColAFormal] = formals;
    lists_[PipeColBFormal] = formals;
    lists_[PipeColCFormal] = formals;
    lists_[PipeColS1] = {"", "A", "PC1"};
    lists_[PipeColS2] = {"", "B", "IR"};
    if (signExtendWordOnly_)
        lists_[PipeColExtend] = {"", "Word"};
    else
        lists_[PipeColExtend] = {"", "Byte", "Half", "Word"};
    lists_[PipeColAlu] = {"",    "ADD", "SUB", "RSUB", "AND", "OR",  "XOR",
                          "SLL", "SRL", "SRA", "S1",   "S2",  "S2S1"};
    // Appended at the end (positions 13 and 14), so the numbers of the other ALU functions are the
    // same with and without them.
    if (configuration.AluDivAndMult()) {
        lists_[PipeColAlu].push_back("MUL");
        lists_[PipeColAlu].push_back("DIV");
    }
    if (minimalComparators_)
        lists_[PipeColComp] = {"", "True", "EQ", "LT"};
    else
        lists_[PipeColComp] = {"", "True", "EQ", "NE", "LT", "GT", "LE", "GE"};
    if (memoryWordOnly_)
        lists_[PipeColMem] = {"", "RW", "WW"};
    else
        lists_[PipeColMem] = {"", "RB", "RH", "RW", "WB", "WH", "WW"};
    ClearTable();
}

// ---------------------------------------------------------------------------------------------------
// The table

const char* TPipeCode::ColumnTitle(int column) {
    return column >= 0 && column < NumberOfColumns ? ColumnTitles[column] : "";
}

const std::vector<std::string>& TPipeCode::ColumnValues(int column) const {
    // The opcode column has no list, so Lookup finds nothing in it and ChooseValue refuses every
    // index.
    if (column <= PipeColOpcode || column >= NumberOfColumns) return NoValues;
    return lists_[static_cast<std::size_t>(column)];
}

int TPipeCode::Cell(int opcode, int column) const {
    // Outside the table or in the opcode column the answer is 0, the number of a blank cell.
    if (!InTable(opcode) || column <= PipeColOpcode || column >= NumberOfColumns) return 0;
    return cells_[static_cast<std::size_t>(opcode)][static_cast<std::size_t>(column)];
}

std::string TPipeCode::CellText(int opcode, int column) const {
    if (!InTable(opcode)) return {};
    if (column == PipeColOpcode) return encoding_.OpcodeName(opcode);
    const auto& values = ColumnValues(column);
    const auto index = static_cast<std::size_t>(Cell(opcode, column));
    return index < values.size() ? values[index] : std::string();
}

bool TPipeCode::IsEditable(int column) const {
    if (column <= PipeColOpcode || column >= NumberOfColumns) return false;
    // With blind register reading the A and B formals follow from the opcode (see BlindValue) and
    // cannot be edited.
    return !(blind_ && (column == PipeColAFormal || column == PipeColBFormal));
}

bool TPipeCode::SetCell(int opcode, int column, int index) {
    if (!InTable(opcode) || !IsEditable(column)) return false;
    if (index < 0 || static_cast<std::size_t>(index) >= ColumnValues(column).size()) return false;
    // Storing the value a cell already has succeeds without marking the table modified or calling
    // the listener.
    if (Cell(opcode, column) == index) return true;
    Store(opcode, column, index);
    UpdateRow(opcode);
    MarkModified();
    return true;
}

bool TPipeCode::SetCellFromText(int opcode, int column, const std::string& text) {
    if (!InTable(opcode) || !IsEditable(column)) return false;
    // Text that matches no value of the column gives -1 and leaves the cell unchanged.
    const int index = Lookup(column, text);
    return index >= 0 && SetCell(opcode, column, index);
}

int TPipeCode::Lookup(int column, const std::string& text) const {
    const std::string name = LeadingName(text);
    const auto& values = ColumnValues(column);
    for (std::size_t i = 0; i < values.size(); ++i)
        if (SameName(values[i], name)) return static_cast<int>(i);
    return -1;
}

// The fixed formals of blind reading: A takes formal 1 and B formal 2, while an opcode number
// without a name gets blanks.
int TPipeCode::BlindValue(int opcode, int column) const {
    if (encoding_.OpcodeName(opcode).empty()) return 0;
    return column == PipeColAFormal ? 1 : 2;
}

// Writes the bare cell without checks; the caller must have checked the ranges and must run
// UpdateRow afterwards, or the derived row keeps the old value.
void TPipeCode::Store(int opcode, int column, int index) {
    cells_[static_cast<std::size_t>(opcode)][static_cast<std::size_t>(column)] =
        static_cast<std::uint8_t>(index);
}

// Derives everything in the opcode's control row from its cells. The restricted configurations
// have shorter lists, so their positions are first mapped to those of the complete lists; the
// resulting codes then mean the same in every configuration.
void TPipeCode::UpdateRow(int opcode) {
    const auto& cells = cells_[static_cast<std::size_t>(opcode)];
    TRowControl& row = rows_[static_cast<std::size_t>(opcode)];
    row.Formal[FormalA] = cells[PipeColAFormal];
    row.Formal[FormalB] = cells[PipeColBFormal];
    row.Formal[FormalC] = cells[PipeColCFormal];
    // A blank source (0) counts as the register, just like "A" or "B" (1); only position 2, "PC1"
    // or "IR", turns the register off.
    row.Register[OperandS1] = cells[PipeColS1] <= 1;
    row.Register[OperandS2] = cells[PipeColS2] <= 1;

    const int extend = cells[PipeColExtend];
    // The complete list gives 4 << 1 = 8 for "Byte", 16 for "Half" and 32 for "Word". In the short
    // list "Word" is position 1 and would give 8, hence the special case. A blank cell gives 4.
    row.ExtendBits = static_cast<std::uint8_t>(signExtendWordOnly_ && extend == 1 ? 32 : 4 << extend);

    row.Function[UnitAlu] = cells[PipeColAlu];
    const int comp = cells[PipeColComp];
    // "LT" is position 3 in the short list but 4 in the complete one, where "NE" comes before it.
    row.Function[UnitComparator] = static_cast<std::uint8_t>(minimalComparators_ && comp == 3 ? 4 : comp);
    int mem = cells[PipeColMem];
    // Short list to complete list: "RW" goes from 1 to 3 and "WW" from 2 to 6. The two steps below
    // then give the reads RB, RH, RW the codes 4, 5, 6 and the writes WB, WH, WW the codes 8, 9,
    // 10; for example WW is 6, then 9, then 10. Code 7 is left out and blank stays 0.
    if (memoryWordOnly_) mem *= 3;
    if (mem > 0) mem += 3;
    if (mem > 6) mem += 1;
    row.Function[UnitMemory] = static_cast<std::uint8_t>(mem);

    using namespace operand_word;
    // Valid is set for every row, even one with only blank cells.
    std::uint32_t flags = Valid;
    if (row.Formal[FormalC] > 0) flags |= WritesReg;
    if (row.Register[OperandS1]) flags |= S1FromA;
    if (row.Register[OperandS2]) flags |= S2FromB;
    if (row.Formal[FormalA] > 0) flags |= ReadsA;
    if (row.Formal[FormalB] > 0) flags |= ReadsB;
    row.OperandFlags = flags;
    // One byte per field, from the lowest: extension bits, ALU, comparator, memory. Each field is
    // a byte wide, so none spills into the next.
    row.FunctionWord = static_cast<std::uint32_t>(row.ExtendBits) |
                       static_cast<std::uint32_t>(row.Function[UnitAlu]) << 8 |
                       static_cast<std::uint32_t>(row.Function[UnitComparator]) << 16 |
                       static_cast<std::uint32_t>(row.Function[UnitMemory]) << 24;
}

// Blank cells are not quite an empty table: with blind reading the fixed A and B formals must be
// filled in again, since no edit can set them.
void TPipeCode::ClearCells(TCells& cells) const {
    for (auto& row : cells)
        row.fill(0);
    if (!blind_) return;
    for (int opcode = 0; opcode < opcodes_; ++opcode) {
        auto& row = cells[static_cast<std::size_t>(opcode)];
        row[PipeColAFormal] = static_cast<std::uint8_t>(BlindValue(opcode, PipeColAFormal));
        row[PipeColBFormal] = static_cast<std::uint8_t>(BlindValue(opcode, PipeColBFormal));
    }
}

void TPipeCode::SetCells(const TCells& cells) {
    cells_ = cells;
    // Runs over all MaxOpcodes rows, not just the configured ones, so that no control row is left
    // over from the previous table.
    for (int opcode = 0; opcode < MaxOpcodes; ++opcode)
        UpdateRow(opcode);
}

void TPipeCode::ClearTable() {
    TCells cells;
    ClearCells(cells);
    SetCells(cells);
}

// ---------------------------------------------------------------------------------------------------
// File and modified state

std::string TPipeCode::Title() const {
    return std::string(Caption) + " - " + FileNameOnly(fileName_);
}

void TPipeCode::MarkModified() {
    modified_ = true;
    if (listener_ != nullptr) listener_->FunctionalityModified();
}

// To be called once the new cells are in place. The edit text is fetched again because
// CheckCurrentCell would otherwise write the old table's text into the new one.
void TPipeCode::Replaced() {
    listOpen_ = false;
    fillPending_ = false;
    if (currentOpcode_ >= 0) editText_ = CellText(currentOpcode_, currentColumn_);
    if (listener_ != nullptr) listener_->FunctionalityReplaced();
}

void TPipeCode::NewFunctionality() {
    ClearTable();
    fileName_ = DefaultFileName;
    modified_ = false;
    Replaced();
}

// Leaves the current table alone and returns the cells with the file's name, so the caller decides
// when they take effect. Lines missing from the file keep the values of ClearCells.
TPipeCode::TFunctionalityFile TPipeCode::ReadFunctionalityFile(const std::string& fileName) const {
    io_.SetFileName(fileName);
    io_.OpenRead(TFileKind::Functionality); // a file that cannot be read leaves the table as it was
    TFunctionalityFile file;
    file.FileName = fileName;
    ClearCells(file.Cells);
    file.Corrupt = ReadFile(file.Cells);
    io_.Close();
    return file;
}

void TPipeCode::UseFunctionalityFile(const TFunctionalityFile& file) {
    SetCells(file.Cells);
    fileName_ = file.FileName;
    modified_ = false;
    Replaced();
    // A corrupt file is still used, as far as it could be read. The warning comes last, when
    // table, name and listener already agree.
    if (file.Corrupt)
        ui_.ShowMessageBox(FunctionalityCorruptText, "Warning", TMsgIcon::Information, TMsgButtons::Ok);
}

void TPipeCode::LoadFunctionality(const std::string& fileName) {
    UseFunctionalityFile(ReadFunctionalityFile(fileName));
}

// Returns whether the file is corrupt. A missing section or an opcode outside the table ends the
// reading at once, and rows read before that stay in cells. The section ends at the first blank
// line or the end of the file; if an opcode occurs twice, its later line wins.
bool TPipeCode::ReadFile(TCells& cells) const {
    std::string line;
    if (!io_.FindLine(SectionHeader, line)) return true;
    bool corrupt = false;
    while (io_.ReadLine(line) && !AllBlank(line)) {
        std::size_t cursor = 0;
        SkipSpaces(line, cursor);
        if (!AtEnd(line, cursor) && line[cursor] == ';') continue;
        const int opcode = encoding_.FindOpcode(ReadWord(line, cursor));
        if (!InTable(opcode)) return true;
        ReadLineCells(cells[static_cast<std::size_t>(opcode)], opcode, line, cursor, corrupt);
    }
    return corrupt;
}

void TPipeCode::ReadLineCells(std::array<std::uint8_t, NumberOfColumns>& row, int opcode,
                              const std::string& line, std::size_t cursor, bool& corrupt) const {
    for (int column = PipeColAFormal; column < NumberOfColumns; ++column) {
        SkipField(line, cursor);
        int index = 0;
        if (!IsEditable(column)) {
            // The file's text for a fixed formal is ignored, so a file saved without blind reading
            // cannot override it.
            index = BlindValue(opcode, column);
        } else {
            index = Lookup(column, ReadField(line, cursor));
            if (index < 0) corrupt = true;
        }
        // An unknown value becomes blank (-1 is raised to 0) and the remaining columns are still
        // read.
        row[static_cast<std::size_t>(column)] = static_cast<std::uint8_t>(std::max(index, 0));
    }
}

void TPipeCode::WriteFile(const std::string& fileName) {
    io_.SetFileName(fileName);
    io_.OpenWrite();
    io_.WriteLine(SectionHeader);
    io_.WriteLine(CommentLine);
    for (int opcode = 0; opcode < opcodes_; ++opcode) {
        const std::string& name = encoding_.OpcodeName(opcode);
        // Opcode numbers without a name have nothing to be found by when the file is read back.
        if (name.empty()) continue;
        std::string line = Padded(name, 7);
        for (int column = PipeColAFormal; column < NumberOfColumns; ++column)
            line += "|" + Padded(CellText(opcode, column), 8);
        io_.WriteLine(line);
    }
    // The blank line ends the section for ReadFile.
    io_.WriteLine("");
    io_.Close(); // raises EInOutError on failure: name and modified state stay
    fileName_ = fileName;
    modified_ = false;
    // Only the listener is called, not Replaced: the table is the same, so an open list and the
    // edit text can stay.
    if (listener_ != nullptr) listener_->FunctionalityReplaced();
}

bool TPipeCode::SaveFunctionality() {
    const auto name = SaveName();
    // No name means the dialog was cancelled. That counts as failure only if there are unsaved
    // changes, which lets ConfirmSave stop the command that asked.
    if (!name) return !modified_;
    WriteFile(*name);
    return true;
}

std::optional<std::string> TPipeCode::SaveName() {
    // The default name marks a table that has no file of its own yet, so the user is asked for
    // one.
    if (fileName_ != DefaultFileName) return fileName_;
    return AskSaveName();
}

std::optional<std::string> TPipeCode::AskSaveName() {
    TFileDialog dialog;
    dialog.Title = "Save Pipeline Functionality";
    dialog.Filter = FileFilter;
    dialog.DefaultExt = "pfu";
    dialog.FileName = fileName_;
    dialog.OverwritePrompt = true;
    return ui_.SaveDialog(dialog);
}

bool TPipeCode::SaveFunctionalityAs() {
    const auto name = AskSaveName();
    if (!name) return false;
    WriteFile(*name);
    return true;
}

// True when the caller may discard the table: nothing was modified, the save succeeded, or the
// user declined it. Cancelling either the question or the save dialog gives false.
bool TPipeCode::ConfirmSave() {
    if (!modified_) return true;
    switch (ui_.ShowMessageBox("Save changes to " + FileNameOnly(fileName_) + "?",
                               std::string(Caption) + " - Confirm", TMsgIcon::Question,
                               TMsgButtons::YesNoCancel)) {
    case TMsgResult::Yes:
        return SaveFunctionality();
    case TMsgResult::No:
        return true;
    default:
        return false;
    }
}

bool TPipeCode::NewFileCommand() {
    if (!ConfirmSave()) return false;
    NewFunctionality();
    return true;
}

bool TPipeCode::OpenFileCommand() {
    if (!ConfirmSave()) return false;
    TFileDialog dialog;
    dialog.Title = "Load Pipeline Functionality";
    dialog.Filter = FileFilter;
    dialog.DefaultExt = "pfu";
    dialog.MustExist = true;
    const auto name = ui_.OpenDialog(dialog);
    if (!name) return false;
    LoadFunctionality(*name);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Editing behaviour of the window

void TPipeCode::ToggleDropdownMode() {
    dropdown_ = !dropdown_;
    // An open list or a pending fill belongs to the old mode and is dropped.
    listOpen_ = false;
    fillPending_ = false;
}

bool TPipeCode::SelectCell(int opcode, int column) {
    if (!InTable(opcode) || !IsEditable(column)) return false;
    listOpen_ = false;
    fillPending_ = false;
    // Takes over the text typed in the previous cell, so it must run before the current position
    // changes. Invalid text is dropped with a status message and does not prevent the move.
    CheckCurrentCell();
    currentOpcode_ = opcode;
    currentColumn_ = column;
    editText_ = CellText(opcode, column);
    firstRow_ = lastRow_ = opcode;
    // The list highlights the value of the current cell, which must be set by now.
    if (dropdown_) OpenList(column);
    return true;
}

void TPipeCode::SelectRows(int first, int last) {
    if (currentOpcode_ < 0) return;
    first = std::clamp(first, 0, opcodes_ - 1);
    last = std::clamp(last, 0, opcodes_ - 1);
    // The range may be given in either direction: 7 to 3 is kept as 3 to 7.
    firstRow_ = std::min(first, last);
    lastRow_ = std::max(first, last);
}

// Keeps the text without checking it; the cell and its control row change when CheckCurrentCell
// accepts it.
bool TPipeCode::TypeText(const std::string& text) {
    if (dropdown_ || currentOpcode_ < 0) return false;
    editText_ = text;
    MarkModified();
    return true;
}

bool TPipeCode::CheckCurrentCell() {
    if (currentOpcode_ < 0) return true;
    const bool accepted = SetCellFromText(currentOpcode_, currentColumn_, editText_);
    status_ = accepted ? "" : InvalidValueText;
    // Shows the stored value again: the accepted value as spelled in the list, or the old one
    // after a rejection.
    editText_ = CellText(currentOpcode_, currentColumn_);
    return accepted;
}

void TPipeCode::OpenList(int column) {
    listOpen_ = true;
    listColumn_ = column;
    listHighlight_ = Cell(currentOpcode_, column);
}

bool TPipeCode::Fill() {
    if (currentOpcode_ < 0 || currentColumn_ == PipeColOpcode) return false;
    OpenList(currentColumn_);
    // Makes ChooseValue write to the selected rows even in dropdown mode; set after the list opens
    // and cleared by the choice.
    fillPending_ = true;
    MarkModified();
    return true;
}

bool TPipeCode::ChooseValue(int index) {
    if (!listOpen_ || index < 0 || static_cast<std::size_t>(index) >= ColumnValues(listColumn_).size())
        return false;
    // A plain dropdown choice sets the current cell. With several rows selected, a pending fill,
    // or outside dropdown mode, the value goes into the list's column of every row in the range.
    if (dropdown_ && firstRow_ == lastRow_ && !fillPending_) {
        SetCell(currentOpcode_, currentColumn_, index);
    } else {
        for (int row = firstRow_; row <= lastRow_; ++row)
            SetCell(row, listColumn_, index);
    }
    listOpen_ = false;
    fillPending_ = false;
    editText_ = CellText(currentOpcode_, currentColumn_);
    MarkModified();
    return true;
}

} // namespace dravik
