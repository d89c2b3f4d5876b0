/*
 * Presents data memory as a grid of bytes, halves or words in a chosen base, edits it and
 * exchanges it with data files. The grid keeps no copy of the values: cell texts are computed from
 * the memory array on request, and only the cell being edited has its own text, in edit_. Changes
 * are written to the array and then announced through it; the announcement returns to WordChanged
 * or RangeChanged, which pass the affected rows to the view. A TOwnChange marks such announcements
 * as the model's own, so that they do not set the modified flag.
 */
#include "machine/DmemModel.h"

#include "common/Conversions.h"
#include "common/Errors.h"
#include "common/FileIO.h"
#include "common/RandomWord.h"
#include "isa/Configuration.h"
#include "isa/Program.h"

#include <algorithm>
#include <climits>

namespace dravik {

namespace {

// Element width in characters (separating blank included) by base and size.
constexpr int ElementWidths[3][3] = {{3, 5, 9}, {4, 6, 11}, {5, 7, 12}};

// Rounded down: 4096 and 5000 both give 12, and a value of 1 or less gives 0.
int Log2(std::int32_t value) {
    int n = 0;
    while (n < 31 && (std::int32_t{1} << (n + 1)) <= value)
        ++n;
    return n;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The lane of an element inside its word (big-endian): shift and mask.
struct TLane {
    unsigned Shift;
    std::uint32_t Mask;
};

// A byte at address 5 is byte 1 of its word and needs a shift of (3 - 1) * 8 = 16; a half at
// address 4 needs 16, one at address 6 needs 0. Address bits below the element size are ignored,
// so callers must pass aligned addresses.
TLane LaneOf(std::uint32_t address, int size) {
    switch (size) {
    case SizeByte:
        return {(3u - (address & 3u)) * 8u, 0xFFu};
    case SizeHalf:
        return {(address & 2u) != 0 ? 0u : 16u, 0xFFFFu};
    default:
        return {0u, 0xFFFFFFFFu};
    }
}

// Stores an element into the words of a data file being read (the address lies inside them).
void StoreElement(std::vector<std::uint32_t>& words, std::uint32_t address, std::uint32_t value, int size) {
    std::uint32_t& word = words[address / 4u];
    const TLane lane = LaneOf(address, size);
    // The lane is emptied before the new bits go in, and the value is masked so that a negative
    // byte cannot spill into its neighbours. Storing byte 0xAB at address 1 turns 0x11223344 into
    // 0x11AB3344.
    word = (word & ~(lane.Mask << lane.Shift)) | ((value & lane.Mask) << lane.Shift);
}

// Only blanks are removed, not tabs; a text of nothing but blanks becomes empty.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

// Lives for the duration of an announcement. Nested in the model so that it can reach the private
// ownChange_.
class TDmemModel::TOwnChange : public TOwnMemoryChange {
public:
    explicit TOwnChange(TDmemModel& model) : TOwnMemoryChange(model.ownChange_) {}
};

const TMemoryFileKind TDmemModel::FileKind = {
    "Data Memory - Confirm",
    DefaultFileName,
    "Load Data Memory",
    "Save Data Memory",
    "Data Memory (*.dat)|*.dat|All Files (*.*)|*.*",
    "dat",
    CorruptText,
};

TDmemModel::TDmemModel(TProgram& program, TMemoryInterface& memory, std::string titlePrefix)
    : configuration_(program.Configuration()), io_(program.FileIO()), ui_(program.UserInterface()),
      random_(program.RandomWord()), memory_(memory),
      file_(FileKind, *this, program.UserInterface(), std::move(titlePrefix)) {
    memory_.AddObserver(this);
    ClearMemory();
    // A small memory may hold fewer elements than the initial column count. The memory must hold
    // at least one element, or the upper limit would fall below the lower one.
    columns_ = std::clamp(columns_, 1, static_cast<int>(MemorySize() / Unit()));
}

TDmemModel::~TDmemModel() {
    // The memory must outlive the model, and would otherwise go on calling an observer that no
    // longer exists.
    memory_.RemoveObserver(this);
}

// ---------------------------------------------------------------------------------------------------
// Layout

std::int32_t TDmemModel::MemorySize() const {
    // The configured size may exceed what the array can hold; the smaller one bounds every address
    // used here.
    return std::min<std::int32_t>(configuration_.DataMemorySize(), TMemoryInterface::Bytes);
}

// Fits the grid to a new size, base or column count. Columns come first because RowCount divides
// by them, and the row and column limits depend on both. An uncommitted edit is dropped, not
// written, since its text belongs to the old layout. The current cell keeps its row and column
// numbers where they still exist, not its address, and the selection shrinks to that cell.
void TDmemModel::Layout() {
    columns_ = std::clamp(columns_, 1, static_cast<int>(MemorySize() / Unit()));
    edit_.reset();
    row_ = std::clamp(row_, 0, RowCount() - 1);
    column_ = std::clamp(column_, 1, columns_);
    selection_ = {row_, column_, row_, column_};
    if (view_ != nullptr) view_->LayoutChanged();
    NotifySelection();
}

void TDmemModel::SetSize(int size) {
    // size_ selects an entry of ElementWidths, so a value outside the table must not get in.
    // Returning on an unchanged size also keeps the edit and selection that Layout would reset.
    if (size < SizeByte || size > SizeWord || size == size_) return;
    size_ = size;
    Layout();
}

void TDmemModel::SetBase(int base) {
    if (base < BaseHex || base > BaseSDec || base == base_) return;
    base_ = base;
    Layout();
}

void TDmemModel::SetElementColumns(int columns) {
    const int clamped = std::clamp(columns, 1, static_cast<int>(MemorySize() / Unit()));
    if (clamped == columns_) return;
    columns_ = clamped;
    Layout();
}

int TDmemModel::ElementWidth() const {
    return ElementWidths[base_][size_];
}

// For 4096 bytes there are 12 address bits: (12 + 3) / 4 = 3 hexadecimal digits, or (12 + 6) / 4 =
// 4 decimal digits, as the last address 4095 needs.
int TDmemModel::AddressDigits() const {
    const int bits = Log2(MemorySize());
    return base_ == BaseHex ? (bits + 3) / 4 : (bits + 6) / 4;
}

int TDmemModel::AddressWidth() const {
    // The colon takes one of the two extra characters.
    return AddressDigits() + 2;
}

int TDmemModel::ColumnsForWidth(int characters) const {
    // With 4096 bytes shown as hexadecimal bytes, 53 characters give (53 - 5) / 3 = 16 columns. A
    // width too small for the address still gives one column.
    return std::max(1, (characters - AddressWidth()) / ElementWidth());
}

// Adding half a column rounds to the nearest count, while the widest count is rounded down so that
// the grid never passes widestWidth, except for the one column it always keeps. With an address
// column of 40 and elements of 30, a width of 210 gives (170 + 15) / 30 = 6, but a widest width of
// 215 allows only 175 / 30 = 5.
int TDmemModel::ColumnsNearest(int width, int addressColumn, int elementColumn, int widestWidth) {
    if (elementColumn <= 0) return 1;
    const int nearest = (width - addressColumn + elementColumn / 2) / elementColumn;
    const int widest = (widestWidth - addressColumn) / elementColumn;
    return std::max(1, std::min(nearest, widest));
}

int TDmemModel::RowCount() const {
    // Rounded up, so the last row may be partly filled: 4096 bytes in rows of 10 make 4095 / 10 +
    // 1 = 410 rows, the last with 6 bytes.
    return static_cast<int>((MemorySize() - 1) / (columns_ * Unit()) + 1);
}

// Column 0 holds the address, so elements count from 1: with 4 columns of words, row 2 and column
// 3 give 4 * (2 * 4 + 3 - 1) = 40. The result is -1 outside the grid, but a cell at the end of a
// partly filled last row gives an address beyond memory, which callers must test.
std::int32_t TDmemModel::CellAddress(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 1 || column > columns_) return -1;
    return Unit() * (row * columns_ + column - 1);
}

// ---------------------------------------------------------------------------------------------------
// Texts

std::string TDmemModel::AddressText(std::int32_t address) const {
    if (base_ == BaseHex) return HexText(static_cast<std::uint32_t>(address), AddressDigits()) + ":";
    return ValueToText(address, AddressDigits(), BaseUDec) + ":";
}

// The element's bits without sign extension, and 0 for an address outside memory. With the word
// 0x11223344 at address 0, the byte at address 2 is shifted by 8 and gives 0x33.
std::uint32_t TDmemModel::ElementValue(std::int32_t address) const {
    if (address < 0 || address >= MemorySize()) return 0;
    const auto a = static_cast<std::uint32_t>(address);
    const TLane lane = LaneOf(a, size_);
    return (static_cast<std::uint32_t>(memory_.Word(static_cast<int>(a / 4u))) >> lane.Shift) & lane.Mask;
}

// ElementValue leaves the upper bits 0, so a signed byte 0xFE is widened to 0xFFFFFFFE to read as
// -2. A word already fills 32 bits and needs no widening.
std::string TDmemModel::ElementText(std::int32_t address) const {
    std::uint32_t value = ElementValue(address);
    // Signed display: the element's top bit is its sign.
    if (base_ == BaseSDec && size_ == SizeByte && (value & 0x80u) != 0) value |= 0xFFFFFF00u;
    if (base_ == BaseSDec && size_ == SizeHalf && (value & 0x8000u) != 0) value |= 0xFFFF0000u;
    return ValueToText(static_cast<std::int32_t>(value), ElementWidth() - 1, base_);
}

std::string TDmemModel::CellText(int row, int column) const {
    if (row < 0 || row >= RowCount()) return {};
    if (column == 0) return AddressText(Unit() * row * columns_);
    const std::int32_t address = CellAddress(row, column);
    if (address < 0 || address >= MemorySize()) return {};
    // The typed text hides the memory's value until it is committed or dropped, even if the
    // machine writes the same word meanwhile.
    if (edit_ && row == row_ && column == column_) return *edit_;
    return ElementText(address);
}

// ---------------------------------------------------------------------------------------------------
// Notifications

void TDmemModel::NotifyRows(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, RowCount() - 1);
    // A range wholly outside the grid ends up with first above last and is not passed on.
    if (first <= last && view_ != nullptr) view_->RowsChanged(first, last);
}

void TDmemModel::NotifySelection() {
    if (view_ != nullptr) view_->SelectionChanged();
}

void TDmemModel::MarkModified() {
    if (file_.SetModified(true) && view_ != nullptr) view_->ModifiedChanged();
    // The project is told on every call, also when the flag was already set and the view hears
    // nothing.
    if (project_ != nullptr) project_->ProjectModified();
}

void TDmemModel::SetModifiedOff() {
    if (file_.SetModified(false) && view_ != nullptr) view_->ModifiedChanged();
}

// Covers every element of the word, whichever of its bytes changed. In rows of 6 bytes, the word
// at 4 holds bytes 4 to 7 and so touches rows 0 and 1.
void TDmemModel::ShowWord(std::int32_t address) {
    const std::int32_t word = address & ~3;
    if (word < 0 || word >= MemorySize()) return;
    const std::int32_t rowBytes = columns_ * Unit();
    const std::int32_t last = std::min<std::int32_t>(word + 4 - Unit(), MemorySize() - 1);
    NotifyRows(static_cast<int>(word / rowBytes), static_cast<int>(last / rowBytes));
}

void TDmemModel::ShowRange(std::int32_t first, std::int32_t last) {
    first = std::max<std::int32_t>(first, 0);
    last = std::min<std::int32_t>(last, MemorySize() - 1);
    if (first > last) return;
    const std::int32_t rowBytes = columns_ * Unit();
    NotifyRows(static_cast<int>(first / rowBytes), static_cast<int>(last / rowBytes));
}

void TDmemModel::ShowAll() {
    NotifyRows(0, RowCount() - 1);
}

// A change made elsewhere (the machine, the other view of a shared memory) is shown and marks the data
// modified.
void TDmemModel::WordChanged(std::uint32_t address) {
    // A shared array can be longer than the data memory; a change past its end is neither shown
    // nor counted as a change of the data.
    if (address >= static_cast<std::uint32_t>(MemorySize())) return;
    ShowWord(static_cast<std::int32_t>(address));
    if (!ownChange_) MarkModified();
}

void TDmemModel::RangeChanged(std::uint32_t from, std::uint32_t to) {
    if (from > to || from >= static_cast<std::uint32_t>(MemorySize())) return;
    // Capped before the cast: an end of 0xFFFFFFFF would become -1 and the range would be dropped,
    // whereas ShowRange cuts the capped end to the last address.
    ShowRange(static_cast<std::int32_t>(from),
              static_cast<std::int32_t>(std::min<std::uint32_t>(to, INT32_MAX)));
    if (!ownChange_) MarkModified();
}

// ---------------------------------------------------------------------------------------------------
// Current cell and cell commit

bool TDmemModel::SelectCell(int row, int column) {
    if (row < 0 || row >= RowCount() || column < 1 || column > columns_) return false;
    if (row != row_ || column != column_) {
        // Must run before row_ and column_ move, because the pending text is written to the cell
        // they name.
        CommitCurrent();
        row_ = row;
        column_ = column;
    }
    selection_ = {row, column, row, column};
    NotifySelection();
    return true;
}

// Takes corners in either order and limits them to the element cells. The current cell and its
// edit stay as they are; only the region for the commands changes.
void TDmemModel::SetSelection(const TGridRect& selection) {
    TGridRect s = selection;
    if (s.Top > s.Bottom) std::swap(s.Top, s.Bottom);
    if (s.Left > s.Right) std::swap(s.Left, s.Right);
    s.Top = std::clamp(s.Top, 0, RowCount() - 1);
    s.Bottom = std::clamp(s.Bottom, 0, RowCount() - 1);
    s.Left = std::clamp(s.Left, 1, columns_);
    s.Right = std::clamp(s.Right, 1, columns_);
    if (s == selection_) return;
    selection_ = s;
    NotifySelection();
}

void TDmemModel::SetCellText(int row, int column, const std::string& text) {
    // Making the cell current first commits an edit pending elsewhere. The new text stays in edit_
    // and reaches memory only on a commit; for a cell that does not exist it is discarded.
    if ((row != row_ || column != column_) && !SelectCell(row, column)) return;
    edit_ = text;
    NotifyRows(row, row);
}

void TDmemModel::CommitEdit() {
    CommitCurrent();
}

std::int32_t TDmemModel::ConvertText(const std::string& text) const {
    // The grid right-aligns decimal texts with blanks; they carry no meaning when read back.
    try {
        return TextToValue(Trimmed(text), base_, size_);
    } catch (const EConvertError&) {
        return 0; // text that does not convert gives 0, without a message
    }
}

void TDmemModel::CommitCurrent() {
    if (!edit_) return;
    const std::string text = std::move(*edit_);
    // Emptied before rows are announced, or CellText would go on answering with the typed text.
    edit_.reset();
    const std::int32_t address = CellAddress(row_, column_);
    if (address < 0 || address >= MemorySize()) {
        NotifyRows(row_, row_); // beyond memory the cell stays empty
        return;
    }
    if (text == ElementText(address)) {
        NotifyRows(row_, row_);
        return;
    }
    const auto value = static_cast<std::uint32_t>(ConvertText(text));
    // A different text can still stand for the same value; then nothing is written or announced.
    if (value == ElementValue(address)) {
        NotifyRows(row_, row_);
        return;
    }
    TOwnChange own(*this);
    memory_.Write(static_cast<std::uint32_t>(address), static_cast<TValue>(value), size_);
    memory_.WordChanged(static_cast<std::uint32_t>(address));
}

bool TDmemModel::KeyDelete() {
    // False means that nothing was done, which leaves the key to the caller when only one cell is
    // selected.
    if (selection_.Rows() * selection_.Columns() <= 1) return false;
    Clear();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Region commands

void TDmemModel::SelectAll() {
    SetSelection({0, 1, RowCount() - 1, columns_});
}

// Writes valueOf() into every selected element, top to bottom and left to right, then announces the
// changed addresses: one range when the selection spans every element column, else one per row.
template <typename TValueOf> void TDmemModel::WriteRegion(TValueOf valueOf) {
    // A pending edit has to go in first; committed later, it would overwrite one of the elements
    // written here.
    CommitCurrent();
    const TGridRect s = selection_;
    const std::int32_t unit = Unit(), size = MemorySize();
    for (int row = s.Top; row <= s.Bottom; ++row)
        for (int column = s.Left; column <= s.Right; ++column) {
            const std::int32_t address = CellAddress(row, column);
            // Addresses grow along a row, so once one is past the end the rest of the row is too.
            if (address < 0 || address >= size) break;
            memory_.Write(static_cast<std::uint32_t>(address), static_cast<TValue>(valueOf()), size_);
        }
    TOwnChange own(*this);
    const auto announce = [&](std::int32_t first, std::int32_t last) {
        // A partly filled last row is cut at the last element: for 4096 bytes in rows of 10, the
        // end 4099 becomes 4095. If the selected columns there begin at 4097, nothing remains to
        // announce.
        last = std::min(last, size - unit);
        if (first <= last)
            memory_.RangeChanged(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last));
    };
    if (s.Left == 1 && s.Right == columns_) {
        announce(CellAddress(s.Top, 1), CellAddress(s.Bottom, columns_));
    } else {
        // One range per row keeps the unselected elements between the rows out of the
        // announcement.
        for (int row = s.Top; row <= s.Bottom; ++row)
            announce(CellAddress(row, s.Left), CellAddress(row, s.Right));
    }
}

void TDmemModel::Clear() {
    WriteRegion([] { return std::uint32_t{0}; });
    // WriteRegion announces its writes as the model's own, which leaves the flag alone, so it is
    // set here.
    MarkModified();
}

void TDmemModel::Random() {
    // Called once per element, so each one gets its own random word.
    WriteRegion([this] { return random_.Word(); });
    MarkModified();
}

void TDmemModel::Fill() {
    CommitCurrent();
    const auto text = ui_.InputBox(FillCaption, FillPrompt, FillInitial);
    if (text) {
        // Read once, in the display base, and used for every element; a text that does not convert
        // fills the region with 0.
        const auto value = static_cast<std::uint32_t>(ConvertText(*text));
        WriteRegion([value] { return value; });
    }
    MarkModified();
}

// ---------------------------------------------------------------------------------------------------
// Data files

void TDmemModel::ClearMemory() {
    // Words of the array beyond the data memory keep their values. Nothing is announced here;
    // NewData does that afterwards.
    const std::int32_t words = MemorySize() / 4;
    for (std::int32_t i = 0; i < words; ++i)
        memory_.SetWord(i, 0);
}

void TDmemModel::NewData() {
    // Dropped so that a later commit cannot put the old text into the emptied memory.
    edit_.reset();
    ClearMemory();
    file_.SetName(DefaultFileName);
    if (view_ != nullptr) view_->TitleChanged();
    if (project_ != nullptr) project_->ComponentFileChanged();
    SetModifiedOff();
    // The flag has just been cleared, and announcing without this guard would set it again.
    TOwnChange own(*this);
    memory_.AllChanged();
}

void TDmemModel::WriteContent(const std::string& fileName) {
    io_.SetFileName(fileName);
    io_.OpenWrite();
    io_.WriteLine(HeaderSection);
    // Size and base come first because the reader needs them to interpret the addresses and
    // elements below.
    io_.WriteInteger("Size", size_);
    io_.WriteInteger("Base", base_);
    io_.WriteLine("");
    io_.WriteLine(ContentSection);
    const std::int32_t unit = Unit(), size = MemorySize();
    for (std::int32_t address = 0; address < size;) {
        std::string line = AddressText(address) + " ";
        // The texts come from memory, so an edit not yet committed is not in the file. Blanks on
        // both sides keep neighbouring elements apart for the reader.
        for (int k = 0; k < ElementsPerFileLine && address < size; ++k, address += unit)
            line += " " + ElementText(address) + " ";
        io_.WriteLine(line);
    }
    io_.Close();
    // Name and flag change only after the file is closed, so an exception while writing leaves
    // both as they were.
    file_.SetName(fileName);
    SetModifiedOff();
    if (view_ != nullptr) view_->TitleChanged();
    if (project_ != nullptr) project_->ComponentFileChanged();
}

// The content lines: an address, ":" and elements, each written at the address, which then advances by
// the element size. A bad address, a missing ":" or a character that cannot begin an element marks the
// file corrupt and ends reading; the lines before stand.
void TDmemModel::ReadContent(TFileIO& io, TDataFile& file) const {
    std::string line;
    if (!io.FindLine(ContentSection, line)) {
        file.Corrupt = true;
        return;
    }
    // Taken from the file's own size, since the model still has its old one while the file is
    // read.
    const auto unit = 1u << static_cast<unsigned>(file.Size);
    const auto size = static_cast<std::uint32_t>(MemorySize());
    while (io.ReadLine(line)) {
        std::size_t cursor = 0;
        SkipSpaces(line, cursor);
        // A blank line ends the content, while a line starting with a semicolon is skipped.
        if (AtEnd(line, cursor)) return;
        if (line[cursor] == ';') continue;

        std::uint32_t address = 0;
        try {
            address = static_cast<std::uint32_t>(TextToValue(ReadWord(line, cursor), file.Base, SizeWord));
        } catch (const EConvertError&) {
            file.Corrupt = true;
            return;
        }
        SkipSpaces(line, cursor);
        // The address must be a multiple of the element size: in a file of halves, address 3 fails
        // because 3 & 1 is 1. A negative address has become a large unsigned number and fails the
        // size test.
        if (address >= size || (address & (unit - 1u)) != 0 || AtEnd(line, cursor) || line[cursor] != ':') {
            file.Corrupt = true;
            return;
        }
        ++cursor;
        // Elements that would lie past the end of memory are ignored without marking the file
        // corrupt.
        while (address < size) {
            SkipSpaces(line, cursor);
            if (AtEnd(line, cursor)) break;
            std::uint32_t value = 0;
            const char c = line[cursor];
            if (file.Base == BaseHex) {
                const std::string element = ReadWord(line, cursor);
                if (element.empty()) {
                    file.Corrupt = true;
                    return;
                }
                value = static_cast<std::uint32_t>(TextToValue(element, BaseHex, file.Size));
            } else {
                // A sign counts only with a digit right behind it: "-5" begins an element, "- 5"
                // does not.
                const bool signedDigit =
                    (c == '-' || c == '+') && cursor + 1 < line.size() && IsDigit(line[cursor + 1]);
                if (!IsDigit(c) && !signedDigit) {
                    file.Corrupt = true;
                    return;
                }
                value = static_cast<std::uint32_t>(ReadNumber(line, cursor));
            }
            StoreElement(file.Words, address, value, file.Size);
            address += unit;
        }
    }
}

// Collects the whole file in a TDataFile without touching memory, size or base, so a failure while
// reading leaves the data on display unchanged.
TDmemModel::TDataFile TDmemModel::ReadDataFile(const std::string& fileName) const {
    io_.SetFileName(fileName);
    io_.OpenRead(TFileKind::Data);
    TDataFile file;
    file.FileName = fileName;
    const auto setting = [&](const char* key) {
        const std::int32_t value = io_.ReadInteger(key, file.Corrupt);
        if (value < 0 || value > 2) file.Corrupt = true;
        // A setting out of range marks the file corrupt but is still brought to a usable one, such
        // as 7 to 2, so that the content can be read and shown.
        return static_cast<int>(std::clamp<std::int32_t>(value, 0, 2));
    };
    file.Size = setting("Size");
    file.Base = setting("Base");
    // Words that the file does not mention become 0 rather than keeping their old contents.
    file.Words.assign(static_cast<std::size_t>(MemorySize() / 4), 0);
    ReadContent(io_, file);
    io_.Close();
    return file;
}

void TDmemModel::UseDataFile(const TDataFile& file) {
    const std::int32_t words =
        std::min<std::int32_t>(MemorySize() / 4, static_cast<std::int32_t>(file.Words.size()));
    for (std::int32_t i = 0; i < words; ++i)
        memory_.SetWord(i, static_cast<TValue>(file.Words[static_cast<std::size_t>(i)]));
    size_ = file.Size;
    base_ = file.Base;
    // Needs the new size and base already in place, as the numbers of rows and columns follow from
    // them; it also drops a pending edit that belonged to the old data.
    Layout();
    {
        TOwnChange own(*this);
        memory_.AllChanged();
    }
    file_.SetName(file.FileName);
    if (view_ != nullptr) view_->TitleChanged();
    if (project_ != nullptr) project_->ComponentFileChanged();
    SetModifiedOff();
    // Last, so that the message comes when the data read before the bad place is already loaded
    // and shown.
    if (file.Corrupt) file_.WarnCorrupt();
}

void TDmemModel::LoadData(const std::string& fileName) {
    UseDataFile(ReadDataFile(fileName));
}

} // namespace dravik
