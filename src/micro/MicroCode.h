#pragma once
// The control store of the microprogrammed processor, held in two forms at once: the texts of the
// microcode grid and of the jump-table grid (what the user edits and what the ".mco" file stores), and
// the numeric fields the datapath reads on every cycle.
//
// Microcode rows hold 13 fields, numbered by their storage position (TMicroField). Every field but the
// Label, Adr and jump-table texts is stored as a number as soon as its cell is committed; the
// assembler (TMicroAssembler) resolves the Adr texts into field 1 and the jump-table texts into the
// jump-table entries. The decoded value of every field is computed when the field is stored, so
// FieldValue and JumpTarget are plain array look-ups.
//
// The configuration is read once, at construction, and is taken as fixed for the object's life.
//
// Changes: the editing operations below never mark the microcode changed themselves; the editor
// calls MarkChanged for every change the user makes (typing, choosing from a value list, row
// operations, pasting, Fill, Copy Opcodes), which also makes the microcode unassembled.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "micro/MicroAssembler.h"

namespace dravik {

class TConfiguration;
class TEncoding;
class TFileIO;
class TUnravel;
class TUserInterface;

// Field numbers of a microinstruction (storage positions).
enum TMicroField : int {
    FieldConstFlag = 0, // 1 when the Const cell holds a number; the Label column maps here
    FieldAdr = 1,       // row of the label named in the Adr cell, set by the assembler
    FieldConst = 2,     // the constant, sign-extended from ConstantSize bits
    FieldRegs = 3,      // packed register-file operation
    FieldAlu = 4,
    FieldS1 = 5,
    FieldS2 = 6,
    FieldDest = 7,
    FieldMAdr = 8,
    FieldMDest = 9,
    FieldExtIR = 10,
    FieldJCond = 11,
    FieldMem = 12,
};

// Columns of the microcode grid; column 0 shows the row number.
enum TMicroColumn : int {
    ColUAR = 0,
    ColLabel = 1,
    ColAlu = 2,
    ColS1 = 3,
    ColS2 = 4,
    ColDest = 5,
    ColExtIR = 6,
    ColConst = 7,
    ColJCond = 8,
    ColAdr = 9,
    ColMem = 10,
    ColMAdr = 11,
    ColMDest = 12,
    ColRegs = 13,
};

// The packed Regs field: three 10-bit slots (read port A at bit 0, read port B at bit 10, write port
// at bit 20), each a mode in bits 8-9 and a number in bits 0-7; bit 31 marks "RR".
namespace regs {
inline constexpr std::uint32_t ModeNone = 0, ModeFormal = 2, ModeActual = 3;
inline constexpr int SlotA = 0, SlotB = 1, SlotW = 2;
inline constexpr std::uint32_t RRBit = 0x80000000u;
constexpr std::uint32_t Slot(int slot, std::uint32_t mode, std::uint32_t number) {
    return ((mode << 8) | (number & 0xFFu)) << (10 * slot);
}
} // namespace regs

inline constexpr const char* MicroCodeCorruptText = "File Format Corrupt; microcode may be incorrect";
inline constexpr const char* MicroCodeDefaultFileName = "Untitled.mco";

class TMicroCode {
public:
    static constexpr int StoreRows = 1024;    // rows of the numeric store
    static constexpr int FieldCount = 13;     // fields of a microinstruction
    static constexpr int ColumnCount = 14;    // columns of the microcode grid, column 0 included
    static constexpr int JumpTableCount = 4;  // jump tables of the numeric store
    static constexpr int JumpTableSize = 256; // entries of a jump table (one per opcode)
    using TFields = std::array<std::int32_t, FieldCount>;

    TMicroCode(const TConfiguration& configuration, const TEncoding& encoding, const TUnravel& unravel,
               TFileIO& fileIO, TUserInterface& userInterface);
    TMicroCode& operator=(const TMicroCode&) = delete;

    // ------------------------------------------------------------------------------------------------
    // What the datapath reads on every cycle.

    // The decoded control value of a field of the microinstruction at row. A row outside the store
    // (negative, or 1024 and up) reads as an empty microinstruction; a field outside 0 to 12 reads 0.
    std::int32_t FieldValue(std::int32_t row, int field) const noexcept {
        const auto f = static_cast<std::uint32_t>(field);
        if (f >= static_cast<std::uint32_t>(FieldCount)) return 0;
        return DecodedRow(row)[f];
    }
    // Every decoded field of the microinstruction at row, with the row rule of FieldValue.
    const TFields& DecodedRow(std::int32_t row) const noexcept {
        const auto r = static_cast<std::uint32_t>(row);
        return decoded_[r < static_cast<std::uint32_t>(StoreRows) ? r : StoreRows];
    }
    // Counts the changes of the decoded store: whoever keeps something computed from the decoded
    // fields knows by it when to compute it again.
    std::uint64_t Revision() const noexcept { return revision_; }
    // The entry of jump table `table` (1 to 4) for the opcode of the instruction word; 0 for a table
    // number outside 1 to 4.
    std::int32_t JumpTarget(std::int32_t word, std::int32_t table) const noexcept {
        const auto t = static_cast<std::uint32_t>(table) - 1u;
        if (t >= static_cast<std::uint32_t>(JumpTableCount)) return 0;
        return jumpEntries_[t][(static_cast<std::uint32_t>(word) >> opcodeShift_) & 0xFFu];
    }

    // ------------------------------------------------------------------------------------------------
    // Layout, from the configuration.

    int MicroCodeSize() const { return microCodeSize_; }
    int NumberOfOpcodes() const { return numberOfOpcodes_; }
    int NumberOfJumpTables() const { return numberOfJumpTables_; }
    int ConstantSize() const { return constantSize_; }

    // Column and field numbers. Other columns raise "Invalid Col in ColToField"; other fields raise
    // "Field can not be decoded (call to TMicroCode.FieldToCol)".
    static int ColToField(int col);
    static int FieldToCol(int field);
    // The headings of the two grids ("uAR", "Label", ... ; "Opcode", "Jump Table 1", ...); empty
    // outside the grid.
    static std::string ColumnHeading(int col);
    std::string JumpHeading(int col) const;
    // The value list of a field as built for the configuration; empty for Label, Adr and Const.
    const std::vector<std::string>& ValueList(int field) const;
    // Whether a column's cells are chosen from a value list (ALU to MDest and Regs, not Label, Const
    // and Adr).
    static bool HasValueList(int col);

    // ------------------------------------------------------------------------------------------------
    // The microcode grid (rows 0 to MicroCodeSize - 1).

    // Column 0 gives the row number in 4 hexadecimal digits; columns 1 to 13 the cell texts. Empty
    // outside the grid.
    std::string Cell(int row, int col) const;
    // The stored (not decoded) value of a field; 0 outside the store.
    std::int32_t StoredValue(int row, int field) const;
    // Commits a cell's text to its field and shows the cell again; returns true when the text was in
    // error (the field then keeps what the rules stored). Rows outside the grid are ignored (no error).
    bool CommitField(int row, int field, const std::string& text);
    bool CommitCell(int row, int col, const std::string& text) {
        return CommitField(row, ColToField(col), text);
    }
    // Stores the list position of a value-list field (not Regs) and shows the cell again; a position
    // outside the list is ignored and false returned.
    bool SetFieldPosition(int row, int field, int position);
    // Rewrites the cell of a field from its stored value (Label and Adr cells are never rewritten).
    void ShowField(int row, int field);

    // The display base of the Const column (0 hexadecimal, 1 unsigned decimal, 2 signed decimal, the
    // default); setting it shows every Const cell again.
    int Base() const { return base_; }
    void SetBase(int base);

    // Whole rows: cells and stored fields move together. InsertRows moves rows r and below down by n
    // (the last n rows are lost; rows r to r + n - 1 keep their old content); DeleteRows moves the rows
    // below `last` up and empties as many rows at the end; ClearRow empties one row.
    void InsertRows(int row, int count);
    void DeleteRows(int first, int last);
    void ClearRow(int row);
    bool RowEmpty(int row) const; // cells 1 to 13 all empty
    // A row in the file form: the row number in 4 hexadecimal digits, a blank, then for every column
    // "|" and the cell text padded to 6 characters.
    std::string RowLine(int row) const;
    // Fills a row from a line in the file form: the text before the first "|" is ignored, then the
    // fields in column order up to the end of the line. Returns true when any field was in error.
    bool ReadRowLine(int row, const std::string& line);

    // ------------------------------------------------------------------------------------------------
    // The jump-table grid (rows are opcodes 0 to NumberOfOpcodes - 1, columns 1 to NumberOfJumpTables).

    // Column 0 gives the opcode's mnemonic, columns 1 to NumberOfJumpTables the cell texts.
    std::string JumpCell(int opcode, int col) const;
    // Sets a cell's text as it is (typing); outside the grid ignored.
    void SetJumpCell(int opcode, int col, const std::string& text);
    // The resolved entry of a jump table (1 to 4) for an opcode; 0 outside.
    std::int32_t JumpEntry(int table, int opcode) const;

    // ------------------------------------------------------------------------------------------------
    // The document.

    // Every field and cell emptied, the file name "Untitled.mco", no unsaved changes, then assembled
    // (which succeeds on empty microcode and sets every Adr field and jump-table entry to 0).
    void Clear();
    // Writes the ".mco" file; the name becomes the file name and no unsaved changes remain. A failed
    // write raises EInOutError and leaves both as they were.
    void SaveToFile(const std::string& fileName);
    // A ".mco" file read in full but not yet in use: its rows and jump-table cells, read under this
    // microcode's configuration.
    struct TFile {
        std::string FileName;
        bool Corrupt = false;
        std::shared_ptr<const TMicroCode> Content;
    };
    // Reads a ".mco" file without changing this microcode; a file that cannot be read raises
    // EInOutError. UseFile then makes it the microcode and the current file, which cannot fail: a
    // corrupt file is used as far as it was read, reported in a "Warning" box and left unassembled
    // (true returned); a sound one is assembled, and its label errors reported. A project reads every
    // file before it uses any.
    TFile ReadFile(const std::string& fileName) const;
    bool UseFile(const TFile& file);
    // Both at once: a file that cannot be read raises EInOutError before anything changes.
    bool LoadFromFile(const std::string& fileName);

    const std::string& FileName() const { return fileName_; }
    bool Changed() const { return changed_; }
    // Marks an edit: unsaved changes, not assembled, and the change handler (the project) is told.
    void MarkChanged();
    void SetChangeHandler(std::function<void()> handler) { changeHandler_ = std::move(handler); }

    // Resolves the labels (see TMicroAssembler::Assemble): returns true when the caller should stop.
    // message is empty, "Proceed anyway?" or "Save anyway?".
    bool Assemble(const std::string& message = {});
    bool Assembled() const { return assembled_; }
    const TMicroAssembler& Assembler() const { return assembler_; }

private:
    friend class TMicroAssembler;

    // The copy that a file is read into: the same configuration, nothing shared.
    TMicroCode(const TMicroCode&) = default;

    using TCells = std::array<std::string, ColumnCount>; // index 0 unused

    bool InGrid(int row) const { return row >= 0 && row < microCodeSize_; }
    void Store(int row, int field, std::int32_t value); // stored and decoded value
    std::int32_t Decode(int field, std::int32_t value) const;
    std::int32_t SignExtendConstant(std::int32_t value) const;
    std::uint32_t ConstantBits(std::int32_t value) const; // the low ConstantSize bits
    std::string FieldText(int row, int field) const;
    bool CommitRegs(int row, const std::string& text, std::size_t& cursor);
    bool CommitListWord(int row, int field, const std::string& text, std::size_t& cursor);
    void SetAddress(int row, std::int32_t value) { Store(row, FieldAdr, value); }
    void SetJumpEntry(int table, int opcode, std::int32_t row) {
        jumpEntries_[static_cast<std::size_t>(table - 1)][static_cast<std::size_t>(opcode)] = row;
    }
    void ClearContent(); // every row, cell and entry emptied; not assembled
    void ReadMicrocodeSection(bool& corrupt);
    void ReadJumpTableSection(bool& corrupt);

    const TEncoding& encoding_;
    TFileIO& fileIO_;
    TUserInterface& userInterface_;

    // The configuration as it was at construction.
    int microCodeSize_ = 0;
    int numberOfOpcodes_ = 0;
    int numberOfJumpTables_ = 0;
    int constantSize_ = 0;
    int numberOfRegisters_ = 0;
    bool completeSignExtend_ = true;
    bool completeComparatorSet_ = true;
    bool completeMemoryOperations_ = true;
    std::uint32_t rrValue_ = 0;                // the packed "RR" operation
    std::array<bool, 7> raf_{}, rbf_{}, wf_{}; // enabled formals 1 to 6
    bool raa_ = false, rba_ = false, wa_ = false;
    int opcodeShift_ = 26;
    std::array<std::vector<std::string>, FieldCount> lists_;

    std::vector<TFields> stored_;  // StoreRows rows
    std::vector<TFields> decoded_; // StoreRows + 1 rows; the last is the empty microinstruction
    std::uint64_t revision_ = 0;
    std::array<std::array<std::int32_t, JumpTableSize>, JumpTableCount> jumpEntries_{};
    std::vector<TCells> cells_; // MicroCodeSize rows
    std::vector<std::array<std::string, JumpTableCount + 1>>
        jumpCells_; // NumberOfOpcodes rows; index 0 unused

    int base_ = 2;
    std::string fileName_ = MicroCodeDefaultFileName;
    bool changed_ = false;
    bool assembled_ = false;
    std::function<void()> changeHandler_;
    TMicroAssembler assembler_;
};

} // namespace dravik
