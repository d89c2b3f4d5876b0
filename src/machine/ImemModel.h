#pragma once
// The logic of the instruction memory window: one row per word of the code range, each showing the
// address and word, the label at the address and the instruction as text. Text typed into a row is
// assembled and stored when the row is left; every word shown is disassembled from memory. The model
// also reads and writes code files (".cod").
//
// The Qt window binds a grid to it: it asks CellText for what to draw, hands typed text to
// SetCellText, reports cell moves with SelectCell and forwards keys and commands. The model answers
// through TImemView notifications that name the rows that changed. Texts of the address and label
// columns are computed on demand from memory and the label table; the instruction column is the grid's
// own text (it may hold a line that did not assemble), refreshed from memory whenever a row is
// re-displayed.
//
// Also declared here: the project-modified hook, the grid rectangle and the file side shared by the
// instruction and the data memory windows.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/ClipBoardBuffer.h"
#include "common/UserInterface.h"
#include "engine/Memory.h"
#include "isa/Assembler.h"

namespace dravik {

class TConfiguration;
class TFileIO;
class TLabels;
class TProgram;

// Told every time a memory window marks unsaved changes, so that the open project marks itself
// modified, and every time its file changed (new, loaded, saved). The project models implement it.
class TProjectModifiedListener {
public:
    virtual ~TProjectModifiedListener() = default;
    virtual void ProjectModified() = 0;
    virtual void ComponentFileChanged() {}
};

// A memory window's own change: while one lives, the memory notifications the window sends are its
// own, not changes made elsewhere (the flag is set).
class TOwnMemoryChange {
public:
    explicit TOwnMemoryChange(bool& ownChange) : ownChange_(ownChange), old_(ownChange) { ownChange_ = true; }
    ~TOwnMemoryChange() { ownChange_ = old_; }
    TOwnMemoryChange(const TOwnMemoryChange&) = delete;
    TOwnMemoryChange& operator=(const TOwnMemoryChange&) = delete;

private:
    bool& ownChange_;
    bool old_;
};

// A rectangle of grid cells, both corners included.
struct TGridRect {
    int Top = 0, Left = 1, Bottom = 0, Right = 1;
    int Rows() const { return Bottom - Top + 1; }
    int Columns() const { return Right - Left + 1; }
    bool operator==(const TGridRect&) const = default;
};

// The name of a file without its folder ("/" and "\" both separate folders).
std::string FileNameWithoutFolder(const std::string& name);

// What distinguishes the files of one memory window.
struct TMemoryFileKind {
    const char* ConfirmTitle; // "Instruction Memory - Confirm"
    const char* DefaultName;  // "Untitled.cod"
    const char* OpenTitle;
    const char* SaveTitle;
    const char* Filter;
    const char* DefaultExt;
    const char* CorruptText; // the warning after a file that did not read cleanly
};

// What the file commands of a memory window do to the window's content; its model implements it.
class TMemoryContent {
public:
    virtual ~TMemoryContent() = default;
    // Finishes the edit of the current cell.
    virtual void CommitCurrent() = 0;
    // Clears the content under the default name, not modified.
    virtual void NewContent() = 0;
    // Reads a file without asking (see LoadData and LoadCode).
    virtual void LoadContent(const std::string& fileName) = 0;
    // Writes the content to a file, which becomes the current one, not modified.
    virtual void WriteContent(const std::string& fileName) = 0;
};

// The file side shared by the memory windows: the current file name, the modified flag, the title,
// the questions asked of the user and the file commands over the window's content (not owned).
class TMemoryFile {
public:
    TMemoryFile(const TMemoryFileKind& kind, TMemoryContent& content, TUserInterface& ui,
                std::string titlePrefix)
        : kind_(kind), content_(content), ui_(ui), prefix_(std::move(titlePrefix)), name_(kind.DefaultName) {}

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    bool Untitled() const { return name_ == kind_.DefaultName; }
    bool Modified() const { return modified_; }
    // Returns whether the flag changed.
    bool SetModified(bool modified);
    // The prefix, " - " and the file name without its folder.
    std::string Title() const;

    // "Save changes to <name>?" with Yes, No and Cancel.
    TMsgResult AskSaveChanges() const;
    std::optional<std::string> AskOpenName() const;
    std::optional<std::string> AskSaveName() const;
    void WarnCorrupt() const;

    // ----- file commands; each commits the current cell first -----
    // New and Open ask to save changes first; false when the user stopped (or the save failed).
    bool NewFile();
    bool OpenFile();
    // Writes under the current name, or asks for one first when untitled. False only when the content
    // is still marked modified afterwards.
    bool Save();
    // Asks for a name and writes under it; false when the user cancelled.
    bool SaveAs();
    // The two halves of Save for a project that writes nothing until every name is known: the name to
    // write under (the current one, or the one asked for while untitled; nullopt when the dialog was
    // cancelled), then the write.
    std::optional<std::string> SaveName();
    void WriteTo(const std::string& fileName) { content_.WriteContent(fileName); }

private:
    // With unsaved changes: "Save changes?"; false for Cancel or a save that did not happen.
    bool ConfirmSave();

    const TMemoryFileKind& kind_;
    TMemoryContent& content_;
    TUserInterface& ui_;
    std::string prefix_;
    std::string name_;
    bool modified_ = false;
};

// What the instruction memory model tells its window. Every notification is optional.
class TImemView {
public:
    virtual ~TImemView() = default;
    // The texts of rows first to last changed.
    virtual void RowsChanged(int /*first*/, int /*last*/) {}
    // One cell changed (a generated label, a refused label entry).
    virtual void CellTextChanged(int /*row*/, int /*column*/) {}
    // The number of rows, the base or every text changed: draw everything again.
    virtual void AllChanged() {}
    // One of the three status texts (range, mode, message) changed.
    virtual void StatusChanged() {}
    virtual void TitleChanged() {}
    // The modified flag changed (the enabled state of Save File).
    virtual void ModifiedChanged() {}
    // The current cell or the selection moved.
    virtual void SelectionChanged() {}
    // Open the current cell for editing with the caret at the start of its text.
    virtual void EditCell(int /*row*/, int /*column*/) {}
};

// The model of the "Set Code Range" dialog: two hexadecimal fields of four digits that step by 4, each
// limited by the other. Leaving a field rounds it down to a multiple of 4 and makes it the limit of
// the other field.
class TCodeRangeModel {
public:
    static constexpr const char* Caption = "Set Code Range";
    static constexpr std::int32_t Step = 4;
    static constexpr int Digits = 4;

    TCodeRangeModel(std::int32_t begin, std::int32_t end, std::int32_t codeMemorySize);

    std::int32_t Begin() const { return begin_; }
    std::int32_t End() const { return end_; }
    std::int32_t BeginMin() const { return 0; }
    std::int32_t BeginMax() const { return end_; }
    std::int32_t EndMin() const { return begin_; }
    std::int32_t EndMax() const { return last_; }

    // The value typed into a field, kept within its limits and rounded down to a multiple of 4.
    void LeaveBegin(std::int32_t value);
    void LeaveEnd(std::int32_t value);

private:
    std::int32_t begin_, end_, last_;
};

class TImemModel final : public TCodeView, public TMemoryObserver, private TMemoryContent {
public:
    static constexpr const char* PipelinedTitle = "Instruction Memory";
    static constexpr const char* MicroprogrammedTitle = "Memory (Instruction View)";
    static constexpr const char* DefaultFileName = "Untitled.cod";
    static constexpr const char* Section = "[Code Memory Content]";
    static constexpr const char* CorruptText = "File Format Corrupt; code may be incorrect";
    static constexpr const char* NumericLabelText = "Labels cannot start with a numeric character";
    static constexpr const char* NewRowText = "NOP";
    // The label field of a code file line, and the label column of the window, in characters.
    static constexpr std::size_t LabelCharacters = 10;
    // The message of a label entered at a second address: Label "loop" already exists.
    static std::string DuplicateLabelText(const std::string& name);
    // The longest messages of the window in its usual use (labels as long as the label column), so
    // that the window can open wide enough to show them whole.
    static std::vector<std::string> LongMessages();
    static constexpr int AddressColumn = 0, LabelColumn = 1, InstructionColumn = 2, ColumnCount = 3;

    // Registers with the memory as an observer and with the program's assembler as its code view.
    // The memory's first CodeMemorySize bytes and the label table are cleared. The title prefix is
    // PipelinedTitle or MicroprogrammedTitle.
    TImemModel(TProgram& program, TMemoryInterface& memory, std::string titlePrefix);
    ~TImemModel() override;
    TImemModel(const TImemModel&) = delete;
    TImemModel& operator=(const TImemModel&) = delete;

    void SetView(TImemView* view) { view_ = view; }
    void SetProjectListener(TProjectModifiedListener* listener) { project_ = listener; }

    // ----- code range and rows -----
    std::int32_t CodeBegin() const override { return begin_; }
    std::int32_t CodeEnd() const override { return end_; }
    // Both ends rounded down to multiples of 4 and kept within 0 <= begin <= end <= CodeMemorySize - 4;
    // every row is shown again from memory (row texts are not kept, labels stay with their addresses).
    void SetCodeRange(std::int32_t begin, std::int32_t end);
    // The dialog model, opened on the current range.
    TCodeRangeModel RangeDialog() const;
    int RowCount() const { return static_cast<int>(texts_.size()); }
    int LastRow() const { return RowCount() - 1; }
    std::int32_t RowAddress(int row) const { return begin_ + 4 * row; }
    // The row of the word holding the address, or -1 outside the code range.
    int RowOf(std::int32_t address) const;

    // Column 0: "0010: 8C83FFFC"; column 1: the label; column 2: the instruction text. Empty outside.
    std::string CellText(int row, int column) const;

    // ----- display settings and status -----
    int Base() const { return base_; }
    void SetBase(int base); // 0 to 2, others ignored
    bool InsertMode() const { return insert_; }
    void SetInsertMode(bool insert);
    std::string RangeText() const; // "Range: 0000-01FC"
    std::string ModeText() const { return insert_ ? "Insert" : "Overwrite"; }
    const std::string& Message() const { return message_; }

    // ----- current cell and selection -----
    int CurrentRow() const { return row_; }
    int CurrentColumn() const { return column_; }
    const TGridRect& Selection() const { return selection_; }
    // Commits the current cell and makes this one current (and the selection). Column 0 and cells
    // outside the grid are refused (false). Selecting the current cell again commits nothing.
    bool SelectCell(int row, int column);
    // The selected cells; kept within the label and instruction columns and the rows.
    void SetSelection(const TGridRect& selection);
    // The text the grid holds for a cell while it is edited; the cell becomes current first.
    void SetCellText(int row, int column, const std::string& text);
    // Processes the current cell as if another cell had been selected.
    void CommitEdit();

    // ----- keys -----
    void KeyEnter();
    void KeyUp();
    void KeyDown();
    void KeyInsert() { SetInsertMode(!insert_); }
    // With more than one cell selected: the Delete command (true). Otherwise false: the cell editor
    // deletes characters.
    bool KeyDelete();
    // Every key typed into the grid.
    void KeyTyped() { MarkModified(); }

    // ----- edit commands -----
    void Cut();
    void Copy();
    void Paste();
    void Delete();
    void SelectAll();

    // ----- rows -----
    // Moves rows with their labels to make room for count rows at row, or to close count rows there.
    // Memory is not touched: the words follow when the rows are assembled again.
    void InsertRows(int row, int count);
    void DeleteRows(int row, int count);
    // Assembles the instruction text of every row; the message shows the last new failure.
    void AssembleAll();

    // ----- display -----
    void ShowWord(std::int32_t address);
    void ShowFrom(std::int32_t address);
    // The rows of the words from one address to the other, both included.
    void ShowRange(std::int32_t from, std::int32_t to);
    void ShowAll();

    // ----- file commands (ask to save first where the window does; false when stopped) -----
    bool NewFile() { return file_.NewFile(); }
    bool OpenFile() { return file_.OpenFile(); }
    bool SaveFile() { return SaveCode(); }
    bool SaveFileAs() { return file_.SaveAs(); }

    // ----- operations for the kernel and the projects -----
    void NewCode();
    // A code file read in full but not yet in use: the label and the instruction text of each row of
    // the code range, from the first row on.
    struct TCodeFile {
        std::string FileName;
        std::vector<std::pair<std::string, std::string>> Rows;
        bool Corrupt = false;
    };
    // Reads a code file without asking and without changing the window or memory; a file that cannot
    // be read raises EInOutError. UseCodeFile then assembles it into memory as the current file, which
    // cannot fail; a corrupt one is reported once. A project reads every file before it uses any.
    TCodeFile ReadCodeFile(const std::string& fileName) const;
    void UseCodeFile(const TCodeFile& file);
    // Both at once. A file that cannot be read raises EInOutError and changes nothing; a corrupt one is
    // reported once and what was read stands.
    void LoadCode(const std::string& fileName);
    // Writes under the current name, or asks for one first when untitled. False only when the code is
    // still marked modified afterwards. A failed write raises EInOutError and leaves the old file.
    bool SaveCode() { return file_.Save(); }
    // Save in two halves (see TMemoryFile::SaveName): the name, then the write under it.
    std::optional<std::string> SaveCodeName() { return file_.SaveName(); }
    void WriteCode(const std::string& fileName) { file_.WriteTo(fileName); }
    const std::string& CodeFileName() const { return file_.Name(); }
    bool Modified() const { return file_.Modified(); }
    void MarkModified();
    std::string Title() const { return file_.Title(); }

    // The line of a row in a code file and on the clipboard.
    std::string FileLine(int row);

    // ----- memory notifications -----
    void WordChanged(std::uint32_t address) override;
    void RangeChanged(std::uint32_t from, std::uint32_t to) override;
    void AllChanged() override;
    void ContentsModified() override { MarkModified(); }

    // ----- generated labels -----
    void ShowGeneratedLabel(std::int32_t address, const std::string& name) override;

private:
    class TBatch;
    class TOwnChange;

    std::uint32_t MemoryWord(std::int32_t address) const;
    std::string WordText(int row) const;
    void ShowRow(int row);
    void AssembleRow(int row);
    void CommitLabel(int row, const std::string& text);
    // The label-column rule without messages; returns whether the label table changed.
    bool EnterLabel(int row, const std::string& text);
    // TMemoryContent
    void CommitCurrent() override;
    void NewContent() override { NewCode(); }
    void LoadContent(const std::string& fileName) override { LoadCode(fileName); }
    void WriteContent(const std::string& fileName) override;

    void MoveRow(int from, int to);
    void MoveCurrent(int row, int column);
    void SetMessage(std::string message);
    void ClearMemory();
    void ReadLines(TFileIO& io, TCodeFile& file) const;
    void SplitLine(const std::string& line, std::string& label, std::string& text) const;

    void NotifyRows(int first, int last);
    void NotifyCell(int row, int column);
    void NotifyAll();
    void NotifyStatus();
    void NotifySelection();

    static const TMemoryFileKind FileKind;

    const TConfiguration& configuration_;
    TAssembler& assembler_;
    TLabels& labels_;
    TFileIO& io_;
    TUserInterface& ui_;
    TMemoryInterface& memory_;
    TImemView* view_ = nullptr;
    TProjectModifiedListener* project_ = nullptr;
    TMemoryFile file_;
    TClipBoardBuffer clipboard_;

    std::int32_t begin_ = 0, end_ = 0;
    std::vector<std::string> texts_; // the instruction column
    int base_ = 0;
    bool insert_ = false;
    std::string message_;

    int row_ = 0, column_ = LabelColumn;
    TGridRect selection_;
    std::optional<std::string> labelEdit_; // typed into the current label cell, not yet committed
    bool instructionEdited_ = false;       // the current instruction cell was typed into

    int batch_ = 0; // notifications of rows are merged while above 0
    int pendingFirst_ = 0, pendingLast_ = -1;
    bool ownChange_ = false; // the memory notification under way comes from this window
};

} // namespace dravik
