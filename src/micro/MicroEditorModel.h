#pragma once
// The logic of the microcode editor window: the two pages (microcode grid and jump-table grid) with
// their current cells and selections, cell entry and commit, the value lists of Dropdown Mode, the row
// operations and the row clipboard, Fill and Copy Opcodes, the file commands with their dialogs and
// save prompts, command enabling, the status panels and the title. A Qt window binds its widgets to
// this model and refreshes itself from it after every call.
//
// Grid coordinates are data rows (0 is the first microinstruction or opcode; the header row belongs to
// the view) and grid columns (column 0 holds row numbers or mnemonics and is never current).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/ClipBoardBuffer.h"
#include "micro/MicroAssembler.h"

namespace dravik {

class TMicroCode;
class TUserInterface;

enum class TEntryMode { Dropdown, Edit };
enum class TRowMode { Overwrite, Insert };

struct TGridCell {
    int Col = 1;
    int Row = 0;
    bool operator==(const TGridCell&) const = default;
};

// A rectangle of cells, bounds included.
struct TGridRange {
    int Left = 1, Top = 0, Right = 1, Bottom = 0;
    bool operator==(const TGridRange&) const = default;
    bool SingleCell() const { return Left == Right && Top == Bottom; }
};

// The window's commands, for enabling and check marks.
enum class TMicroCommand {
    NewFile,
    OpenFile,
    SaveFile,
    SaveFileAs,
    HideForm,
    Cut,
    Copy,
    Paste,
    Delete,
    SelectAll,
    CopyOpcodes,
    Fill,
    DropdownMode,
    ViewMicrocode,
    ViewJumpTables,
    BaseHex,
    BaseUnsignedDecimal,
    BaseSignedDecimal,
    Assemble,               // main menu and microcode pop-up
    AssembleJumpTablePopup, // jump-table pop-up
    About,
};

inline constexpr const char* MicroCodeFilter = "Microcode (*.mco)|*.mco|All Files (*.*)|*.*";
inline constexpr const char* MicroCodeOpenTitle = "Load Microcode";
inline constexpr const char* MicroCodeSaveTitle = "Save Microcode";
inline constexpr const char* MicroCodeConfirmTitle = "Microcode - Confirm";

class TMicroEditorModel {
public:
    TMicroEditorModel(TMicroCode& code, TUserInterface& userInterface);

    TMicroCode& Code() { return code_; }
    const TMicroCode& Code() const { return code_; }

    // "Microcode - " and the file name without its folder.
    std::string Title() const;
    // Panel 0 "Dropdown Mode" or "Edit Mode", panel 1 "Overwrite" or "Insert", panel 2 empty.
    std::string StatusText(int panel) const;
    bool StatusBarVisible() const { return page_ == TMicroPage::Microcode; }
    bool Enabled(TMicroCommand command) const;
    bool Checked(TMicroCommand command) const;

    // Pages. Switching commits the current cell of the page left and hides the value list.
    TMicroPage Page() const { return page_; }
    void ShowPage(TMicroPage page);

    // Grids.
    int RowCount(TMicroPage page) const;
    int ColCount(TMicroPage page) const;
    // What the grid shows, the text being typed in the current cell included.
    std::string CellText(TMicroPage page, int col, int row) const;
    TGridCell CurrentCell() const { return CurrentCell(page_); }
    TGridCell CurrentCell(TMicroPage page) const { return current_[Index(page)]; }
    TGridRange Selection() const { return Selection(page_); }
    TGridRange Selection(TMicroPage page) const { return selection_[Index(page)]; }

    // Makes a cell of the current page current (its text committed first: see CommitCurrentCell) and
    // selects it alone; in Dropdown Mode a value-list cell shows its list. Column 0 and cells outside
    // the grid are refused (false).
    bool SelectCell(int col, int row);
    // A dragged range: the first corner becomes current, the range is selected.
    bool SelectRange(int col1, int row1, int col2, int row2);
    // Columns 1 to 13 of every row of the microcode grid.
    void SelectAll();

    // Typing into the current cell (the whole text of its in-place editor); marks the microcode changed.
    void EditCell(const std::string& text);
    bool Editing() const { return pending_.has_value(); }
    // Commits the text being typed: on the microcode page to its field (the cell then shows the stored
    // value again), on the jump-table page reduced to its first word. The cell stays current.
    void CommitCurrentCell();
    // Enter: commit; on the microcode page in Insert mode, then an empty row below the current row
    // (none below the last row). The cursor stays on the committed cell.
    void Enter();

    // Modes and the display base of the Const column.
    TEntryMode EntryMode() const { return entryMode_; }
    void ToggleEntryMode();
    TRowMode RowMode() const { return rowMode_; }
    void ToggleRowMode();
    int Base() const;
    void SetBase(int base);

    // The value list of the current cell (Dropdown Mode, microcode page).
    bool ValueListVisible() const { return listVisible_; }
    const std::vector<std::string>& ValueListEntries() const;
    // The entry of the stored value (for Regs, the entry equal to the cell's text); -1 when none.
    int ValueListIndex() const;
    // Chooses an entry: stored, the cell shown again, the microcode marked changed, the list hidden.
    // "RAA", "RBA" and "WA" first ask for the register number.
    void ChooseValue(int index);
    void HideValueList() { listVisible_ = false; }

    // Row operations on the microcode grid (whole rows, from the first to the last selected row).
    void CopyRows();
    void CutRows();
    void PasteRows();
    void DeleteRows();
    // The Delete key on the microcode page: deletes rows when more than one cell is selected and
    // returns true; otherwise returns false and the key edits the cell's text.
    bool DeleteKey();

    // Jump-table page: the first word of the answer into every selected cell; every opcode's mnemonic
    // into its cell of the current column.
    void Fill();
    void CopyOpcodes();

    // The row uAR addresses, after every run and rewind: when within the microcode, that row is
    // scrolled into view and selected whole (columns 0 to 13).
    void ShowUARRow(std::int32_t row);
    // The row last shown that way, -1 when none.
    int ShownUARRow() const { return shownUARRow_; }

    // File commands. AskToSave returns whether the caller may go on; SaveFile and SaveFileAs return
    // whether no unsaved changes remain. File errors raise EInOutError.
    void NewFile();
    void OpenFile();
    bool SaveFile();
    bool SaveFileAs();
    bool AskToSave();
    // SaveFile in two halves, for a project that writes nothing until every name is known: the cell
    // being typed committed and the assembly check ("Save anyway?"), then the name to write under (the
    // current one, or the one asked for while untitled); nullopt when the user stopped. Then the write,
    // true when no unsaved changes remain.
    std::optional<std::string> SaveName();
    // Told when the microcode got another file: cleared, opened or saved (the project's first-use hint).
    void SetFileHandler(std::function<void()> handler) { fileHandler_ = std::move(handler); }
    bool WriteFile(const std::string& fileName) { return SaveAfterAssembly(fileName); }

    // Commit the cell being typed, then assemble (see TMicroAssembler::Assemble); on an error the page
    // and cell of the error become current. Returns true when the caller should stop.
    bool Assemble(const std::string& message = {});

private:
    static int Index(TMicroPage page) { return page == TMicroPage::Microcode ? 0 : 1; }
    bool ValidCell(TMicroPage page, int col, int row) const;
    void MoveTo(TMicroPage page, int col, int row); // current and selected; list shown when due
    void MoveToError();
    bool SaveAfterAssembly(const std::string& fileName);
    std::optional<std::string> AskSaveName(); // "Save Microcode"
    void FileChanged();
    int ListField() const; // the field of the current cell's value list, -1 when it has none

    TMicroCode& code_;
    std::function<void()> fileHandler_;
    TUserInterface& userInterface_;
    TClipBoardBuffer clipboard_;

    TMicroPage page_ = TMicroPage::Microcode;
    TGridCell current_[2];
    TGridRange selection_[2];
    std::optional<std::string> pending_; // the text typed into the current cell of the current page
    TEntryMode entryMode_ = TEntryMode::Dropdown;
    TRowMode rowMode_ = TRowMode::Overwrite;
    bool listVisible_ = false;
    int shownUARRow_ = -1;
};

} // namespace dravik
