#pragma once
// The logic of the data memory window: the whole data memory as a table of elements (bytes, halves or
// words) in one of three display bases, edited in place, filled by region commands, and read from and
// written to data files (".dat").
//
// The Qt window binds a grid to it: it supplies the number of element columns from its width (see
// ColumnsForWidth), asks CellText for what to draw, hands typed text to SetCellText and reports cell
// moves with SelectCell. Every text is computed on demand from memory; notifications name the rows
// that changed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Memory.h"
#include "machine/ImemModel.h"

namespace dravik {

class TConfiguration;
class TFileIO;
class TProgram;
class TRandomWord;

// What the data memory model tells its window. Every notification is optional.
class TDmemView {
public:
    virtual ~TDmemView() = default;
    // The element texts of rows first to last changed.
    virtual void RowsChanged(int /*first*/, int /*last*/) {}
    // Element size, base or number of element columns changed: rows, columns, widths and every text.
    virtual void LayoutChanged() {}
    virtual void TitleChanged() {}
    // The modified flag changed (the enabled state of Save File).
    virtual void ModifiedChanged() {}
    // The current cell or the selection moved.
    virtual void SelectionChanged() {}
};

class TDmemModel final : public TMemoryObserver, private TMemoryContent {
public:
    static constexpr const char* PipelinedTitle = "Data Memory";
    static constexpr const char* MicroprogrammedTitle = "Memory (Data View)";
    static constexpr const char* DefaultFileName = "Untitled.dat";
    static constexpr const char* HeaderSection = "[Data Memory]";
    static constexpr const char* ContentSection = "[Data Memory Content]";
    static constexpr const char* CorruptText = "File Format Corrupt; memory content may be incorrect";
    static constexpr const char* FillCaption = "Fill Region";
    static constexpr const char* FillPrompt = "Enter fill value:";
    static constexpr const char* FillInitial = "00000000";
    static constexpr int ElementsPerFileLine = 8;

    // Registers with the memory as an observer; the memory's first DataMemorySize bytes are cleared.
    // The random generator is the program's (program.RandomWord()). The title prefix is PipelinedTitle
    // or MicroprogrammedTitle.
    TDmemModel(TProgram& program, TMemoryInterface& memory, std::string titlePrefix);
    ~TDmemModel() override;
    TDmemModel(const TDmemModel&) = delete;
    TDmemModel& operator=(const TDmemModel&) = delete;

    void SetView(TDmemView* view) { view_ = view; }
    void SetProjectListener(TProjectModifiedListener* listener) { project_ = listener; }

    // ----- layout -----
    int Size() const { return size_; } // 0 byte, 1 half, 2 word
    int Base() const { return base_; } // 0 hexadecimal, 1 unsigned decimal, 2 signed decimal
    void SetSize(int size);            // 0 to 2, others ignored; a new layout
    void SetBase(int base);            // 0 to 2, others ignored; a new layout
    int Unit() const { return 1 << size_; }
    std::int32_t MemorySize() const; // DataMemorySize
    int ElementColumns() const { return columns_; }
    // Kept within 1 and the number of elements; a new layout.
    void SetElementColumns(int columns);
    // The element columns that fit a width in characters after the address column (at least 1).
    int ColumnsForWidth(int characters) const;
    // The whole number of element columns nearest to what a width holds after the address column (at
    // least 1), and no more than fit into the widest width allowed. All widths in one unit (pixels).
    static int ColumnsNearest(int width, int addressColumn, int elementColumn, int widestWidth);
    // Characters of an element, its separating blank included.
    int ElementWidth() const;
    // Characters of the address column: the address text and a blank.
    int AddressWidth() const;
    // The longest texts of the current layout: an element (ElementWidth() - 1 characters, a sign
    // included) and an address with its ":".
    int ElementTextLength() const { return ElementWidth() - 1; }
    int AddressTextLength() const { return AddressWidth() - 1; }
    int RowCount() const;
    int ColumnCount() const { return columns_ + 1; }

    // The address of the element in a cell; -1 for column 0 and cells outside the grid (the cells of
    // the last row may lie beyond the end of memory).
    std::int32_t CellAddress(int row, int column) const;
    // Column 0: the address text; element columns: the element text, empty beyond memory.
    std::string CellText(int row, int column) const;
    // "3E0:" in hexadecimal or " 992:" in decimal (1024 bytes).
    std::string AddressText(std::int32_t address) const;
    // The element at the address in the current size and base, width ElementWidth() - 1.
    std::string ElementText(std::int32_t address) const;
    // The element at the address, zero-extended; 0 outside memory.
    std::uint32_t ElementValue(std::int32_t address) const;

    // ----- current cell and selection -----
    int CurrentRow() const { return row_; }
    int CurrentColumn() const { return column_; }
    const TGridRect& Selection() const { return selection_; }
    // Commits the current cell and makes this one current (and the selection); column 0 and cells
    // outside the grid are refused (false).
    bool SelectCell(int row, int column);
    void SetSelection(const TGridRect& selection);
    // The text the grid holds for a cell while it is edited; the cell becomes current first.
    void SetCellText(int row, int column, const std::string& text);
    void CommitEdit();

    // ----- keys -----
    void KeyEnter() { CommitEdit(); }
    // With more than one cell selected: the Clear command (true); otherwise false.
    bool KeyDelete();
    void KeyTyped() { MarkModified(); }

    // ----- edit commands -----
    void SelectAll();
    void Clear();
    void Random();
    void Fill();

    // ----- display -----
    void ShowWord(std::int32_t address);
    void ShowRange(std::int32_t first, std::int32_t last);
    void ShowAll();

    // ----- file commands (ask to save first where the window does; false when stopped) -----
    bool NewFile() { return file_.NewFile(); }
    bool OpenFile() { return file_.OpenFile(); }
    bool SaveFile() { return SaveData(); }
    bool SaveFileAs() { return file_.SaveAs(); }

    // ----- operations for the projects -----
    void NewData();
    // A data file read in full but not yet in memory: the element size and base of its header and the
    // words of the whole data memory (zero where the file gives nothing).
    struct TDataFile {
        std::string FileName;
        int Size = 0, Base = 0;
        std::vector<std::uint32_t> Words;
        bool Corrupt = false;
    };
    // Reads a data file without asking and without changing the window or memory; a file that cannot be
    // read raises EInOutError. UseDataFile then puts it in memory as the current file, which cannot
    // fail; a corrupt one is reported once. A project reads every file before it uses any.
    TDataFile ReadDataFile(const std::string& fileName) const;
    void UseDataFile(const TDataFile& file);
    // Both at once. A file that cannot be read raises EInOutError and changes nothing; a corrupt one is
    // reported once, what was read stands and the rest of memory is zero.
    void LoadData(const std::string& fileName);
    // Writes under the current name, or asks for one first when untitled. False only when the data is
    // still marked modified afterwards. A failed write raises EInOutError and leaves the old file.
    bool SaveData() { return file_.Save(); }
    // Save in two halves (see TMemoryFile::SaveName): the name, then the write under it.
    std::optional<std::string> SaveDataName() { return file_.SaveName(); }
    void WriteData(const std::string& fileName) { file_.WriteTo(fileName); }
    const std::string& DataFileName() const { return file_.Name(); }
    bool Modified() const { return file_.Modified(); }
    void MarkModified();
    std::string Title() const { return file_.Title(); }

    // ----- memory notifications -----
    void WordChanged(std::uint32_t address) override;
    void RangeChanged(std::uint32_t from, std::uint32_t to) override;
    void AllChanged() override { ShowAll(); }
    void ContentsModified() override { MarkModified(); }

private:
    class TOwnChange;
    template <typename TValueOf> void WriteRegion(TValueOf valueOf);

    int AddressDigits() const;
    std::int32_t ConvertText(const std::string& text) const;
    // TMemoryContent
    void CommitCurrent() override;
    void NewContent() override { NewData(); }
    void LoadContent(const std::string& fileName) override { LoadData(fileName); }
    void WriteContent(const std::string& fileName) override;

    void Layout();
    void ClearMemory();
    void ReadContent(TFileIO& io, TDataFile& file) const;
    void NotifyRows(int first, int last);
    void NotifySelection();
    void SetModifiedOff();

    static const TMemoryFileKind FileKind;

    const TConfiguration& configuration_;
    TFileIO& io_;
    TUserInterface& ui_;
    TRandomWord& random_;
    TMemoryInterface& memory_;
    TDmemView* view_ = nullptr;
    TProjectModifiedListener* project_ = nullptr;
    TMemoryFile file_;

    int size_ = 2;
    int base_ = 0;
    int columns_ = 8;
    int row_ = 0, column_ = 1;
    TGridRect selection_;
    std::optional<std::string> edit_; // typed into the current cell, not yet committed
    bool ownChange_ = false;          // the memory notification under way comes from this window
};

} // namespace dravik
