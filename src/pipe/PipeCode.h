#pragma once
// The pipeline functionality table: for every opcode, which instruction fields name the source and
// destination registers, where the ALU operands come from, how the immediate is extended and which ALU,
// comparator and memory functions the instruction uses; with its file (".pfu") and the behaviour of the
// "Pipeline Functionality" window as operations a Qt window binds its widgets to.
//
// Every cell holds the index of its value in its column's list, index 0 being the empty value. The lists
// are built once, from the configuration in force when the table is created. The decoder reads the four
// queries in every cycle, so they are array lookups, refreshed whenever a cell changes.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pipe/StatusWords.h"

namespace dravik {

class TConfiguration;
class TEncoding;
class TFileIO;
class TUserInterface;

// Grid columns; column 0 shows the opcode mnemonics.
enum TPipeColumn : int {
    PipeColOpcode = 0,
    PipeColAFormal = 1,
    PipeColBFormal = 2,
    PipeColCFormal = 3,
    PipeColS1 = 4,
    PipeColS2 = 5,
    PipeColExtend = 6,
    PipeColAlu = 7,
    PipeColComp = 8,
    PipeColMem = 9,
};

enum TFormal : int { FormalA = 0, FormalB = 1, FormalC = 2 };
enum TAluOperand : int { OperandS1 = 0, OperandS2 = 1 };
// The function units of the datapath; the numbering is also the unit setting of TResourceFunc.
enum TFunctionUnit : int { UnitComparator = 0, UnitAlu = 1, UnitMemory = 2 };

inline constexpr const char* FunctionalityCorruptText = "File Format Corrupt; functionality may be incorrect";
inline constexpr const char* InvalidValueText = "Invalid value for this field";

// What the project and the window learn from the table.
class TPipeCodeListener {
public:
    virtual ~TPipeCodeListener() = default;
    // A cell changed or the user started changing the table: the project is modified too.
    virtual void FunctionalityModified() {}
    // The file name, the title, the modified state or the table's contents changed as a whole (new,
    // load, save): views refresh.
    virtual void FunctionalityReplaced() {}
};

class TPipeCode {
public:
    static constexpr int NumberOfColumns = 10; // including the opcode column
    static constexpr int MaxOpcodes = 256;
    static constexpr const char* DefaultFileName = "Untitled.pfu";
    static constexpr const char* Caption = "Pipeline Functionality";
    static constexpr const char* FileFilter = "Pipeline Functionality (*.pfu)|*.pfu|All Files (*.*)|*.*";

    // The lists and the blind-reading rule are taken from the configuration now; the table starts new.
    // The references must outlive the table.
    TPipeCode(const TConfiguration& configuration, const TEncoding& encoding, TFileIO& io,
              TUserInterface& ui);
    TPipeCode(const TPipeCode&) = delete;
    TPipeCode& operator=(const TPipeCode&) = delete;

    void SetListener(TPipeCodeListener* listener) { listener_ = listener; }

    // ----- the table -----
    int NumberOfOpcodes() const { return opcodes_; }
    bool BlindReading() const { return blind_; }
    static const char* ColumnTitle(int column); // "" outside 0 to 9
    // The value texts of a column, index 0 being the empty text; empty for column 0 and outside.
    const std::vector<std::string>& ColumnValues(int column) const;
    // The stored index; 0 outside the table.
    int Cell(int opcode, int column) const;
    // Column 0: the mnemonic; other columns: the text of the stored value.
    std::string CellText(int opcode, int column) const;
    // Column 0 and, under blind reading, the two source formal columns belong to nobody.
    bool IsEditable(int column) const;
    // Stores an index of the column's list; false (nothing changes) outside the table, for a column
    // that is not editable or for an index outside the list.
    bool SetCell(int opcode, int column, int index);
    // The text's leading run of letters and digits, after blanks, looked up in the column's list without
    // regard to case. False when not found: the cell keeps its value.
    bool SetCellFromText(int opcode, int column, const std::string& text);

    // What the decoder needs of one opcode, computed from its cells whenever one of them changes: the
    // answers of the queries below, and the flag bits of the operand word and the whole function word
    // they make.
    struct TRowControl {
        std::uint8_t Formal[3] = {0, 0, 0};
        bool Register[2] = {true, true};
        std::uint8_t ExtendBits = 4;
        std::uint8_t Function[3] = {0, 0, 0};
        std::uint32_t OperandFlags = operand_word::Valid | operand_word::S1FromA | operand_word::S2FromB;
        std::uint32_t FunctionWord = 4; // no extension, no functions
    };

    // ----- the decoder's queries (opcodes outside the table read as an empty row) -----
    const TRowControl& RowControl(int opcode) const { return rows_[Index(opcode)]; }
    int FormalOf(int opcode, TFormal formal) const { return rows_[Index(opcode)].Formal[formal]; }
    bool OperandIsRegister(int opcode, TAluOperand operand) const {
        return rows_[Index(opcode)].Register[operand];
    }
    int ExtendBitsOf(int opcode) const { return rows_[Index(opcode)].ExtendBits; }
    int FunctionOf(int opcode, TFunctionUnit unit) const { return rows_[Index(opcode)].Function[unit]; }

    // ----- file and modified state -----
    const std::string& FunctionalityFileName() const { return fileName_; }
    bool Modified() const { return modified_; }
    // "Pipeline Functionality - " and the file name without its folder.
    std::string Title() const;

    // Every cell empty, then the blind-reading values; file "Untitled.pfu", not modified.
    void NewFunctionality();
    // The stored indexes of every cell, by opcode and column.
    using TCells = std::array<std::array<std::uint8_t, NumberOfColumns>, MaxOpcodes>;
    // A functionality file read in full but not yet in use.
    struct TFunctionalityFile {
        std::string FileName;
        TCells Cells{};
        bool Corrupt = false;
    };
    // Reads a functionality file without asking and without changing the table; a file that cannot be
    // read raises EInOutError. UseFunctionalityFile then makes it the table and the current file, which
    // cannot fail; a corrupt one is reported once. A project reads every file before it uses any.
    TFunctionalityFile ReadFunctionalityFile(const std::string& fileName) const;
    void UseFunctionalityFile(const TFunctionalityFile& file);
    // Both at once. A file that cannot be read raises EInOutError and leaves the table as it was; a
    // file that does not read cleanly is used as far as it was read and reported once.
    void LoadFunctionality(const std::string& fileName);
    // Saves under the current name, or through Save As while the table is untitled. False only when the
    // table is still modified afterwards. A failed write raises EInOutError.
    bool SaveFunctionality();
    // Asks for a name ("Save Pipeline Functionality") and saves; false when the dialog was cancelled.
    bool SaveFunctionalityAs();
    // SaveFunctionality in two halves, for a project that writes nothing until every name is known:
    // the name to write under (the current one, or the one asked for while untitled; nullopt when the
    // dialog was cancelled), then the write, after which the table is not modified.
    std::optional<std::string> SaveName();
    void WriteFunctionality(const std::string& fileName) { WriteFile(fileName); }
    // When modified, asks "Save changes to <name>?" with Yes, No and Cancel. True when the action that
    // asked may go on: Yes and saved, No, or not modified.
    bool ConfirmSave();
    // "New File" and "Open File...": confirm-and-save first; false when the action stopped.
    bool NewFileCommand();
    bool OpenFileCommand();

    // ----- the window's editing behaviour -----
    bool DropdownMode() const { return dropdown_; }
    void ToggleDropdownMode(); // also hides the value list
    const char* ModeText() const { return dropdown_ ? "Dropdown Mode" : "Edit Mode"; }
    // The third status panel: "Invalid value for this field" after a rejected edit, else empty.
    const std::string& StatusText() const { return status_; }

    // The current cell (-1, -1 before any selection) and the text of its in-place editor.
    int CurrentOpcode() const { return currentOpcode_; }
    int CurrentColumn() const { return currentColumn_; }
    const std::string& EditText() const { return editText_; }
    // Selected rows, first <= last; -1 before any selection.
    int FirstSelectedRow() const { return firstRow_; }
    int LastSelectedRow() const { return lastRow_; }

    // Selecting a cell: false when the cell cannot be selected (nothing happens). Otherwise the value
    // list is hidden, the previous cell is checked, the selection becomes the cell's row and, in dropdown
    // mode, the value list opens under the cell with its value highlighted.
    bool SelectCell(int opcode, int column);
    // Extends the selection to the rows from first to last (in any order); the current cell stays.
    void SelectRows(int first, int last);
    // Edit mode: the in-place editor of the current cell now holds this text; marks the table modified.
    // Ignored (false) in dropdown mode or without a current cell.
    bool TypeText(const std::string& text);
    // Enter in edit mode, or the pipelined window's Reset: checks the current cell's text. False when
    // the text was rejected (the cell keeps its value).
    bool CheckCurrentCell();
    // "Fill...": opens the current column's value list for every selected row and marks the table
    // modified; false without a current cell.
    bool Fill();
    // The value list.
    bool ListOpen() const { return listOpen_; }
    int ListColumn() const { return listColumn_; }
    int ListHighlight() const { return listHighlight_; }
    // Stores the chosen index of the open list: into the current cell in dropdown mode with one row
    // selected, else into the list's column of every selected row; closes the list and marks the table
    // modified. False when no list is open or the index is not in the list.
    bool ChooseValue(int index);
    void CloseList() { listOpen_ = false; }

private:
    // Row MaxOpcodes stays empty: it answers for every opcode outside 0 to 255.
    static std::size_t Index(int opcode) {
        return std::min(static_cast<std::size_t>(static_cast<unsigned>(opcode)), std::size_t{MaxOpcodes});
    }
    bool InTable(int opcode) const { return opcode >= 0 && opcode < opcodes_; }
    // The blind-reading value of a source formal column for an opcode.
    int BlindValue(int opcode, int column) const;
    void Store(int opcode, int column, int index); // no checks, no notification
    void UpdateRow(int opcode);
    int Lookup(int column, const std::string& text) const; // -1 when not in the list
    void ClearCells(TCells& cells) const;                  // every cell empty, then the blind-reading values
    void SetCells(const TCells& cells);
    void ClearTable();
    void MarkModified();
    void Replaced();
    void WriteFile(const std::string& fileName);
    std::optional<std::string> AskSaveName(); // "Save Pipeline Functionality"
    bool ReadFile(TCells& cells) const;             // returns the corrupt flag
    void ReadLineCells(std::array<std::uint8_t, NumberOfColumns>& row, int opcode, const std::string& line,
                       std::size_t cursor, bool& corrupt) const;
    void OpenList(int column);

    const TEncoding& encoding_;
    TFileIO& io_;
    TUserInterface& ui_;
    TPipeCodeListener* listener_ = nullptr;

    int opcodes_;
    bool blind_;
    bool signExtendWordOnly_;
    bool minimalComparators_;
    bool memoryWordOnly_;
    std::array<std::vector<std::string>, NumberOfColumns> lists_;

    TCells cells_{};
    std::array<TRowControl, MaxOpcodes + 1> rows_{};

    std::string fileName_ = DefaultFileName;
    bool modified_ = false;

    bool dropdown_ = true;
    std::string status_;
    int currentOpcode_ = -1, currentColumn_ = -1;
    std::string editText_;
    int firstRow_ = -1, lastRow_ = -1;
    bool listOpen_ = false, fillPending_ = false;
    int listColumn_ = -1, listHighlight_ = 0;
};

} // namespace dravik
