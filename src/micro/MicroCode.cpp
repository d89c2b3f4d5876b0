/*
 * Holds the microprogram in three parallel forms: cell texts, stored field values and decoded
 * values. A committed text is parsed into a stored value, Store derives the decoded one from it,
 * and ShowField writes the cell again from what was stored, so a cell shows what was understood.
 * Labels and jump targets stay plain text until the assembler resolves them into row numbers.
 * Changes to the store raise revision_, by which a reader of the decoded rows can tell that they
 * changed. A file is read into a separate copy, which UseFile then takes over.
 */
#include "micro/MicroCode.h"

#include "common/Conversions.h"
#include "common/Errors.h"
#include "common/FileIO.h"
#include "common/UserInterface.h"
#include "isa/Configuration.h"
#include "isa/Encoding.h"
#include "isa/Unravel.h"

#include <algorithm>
#include <utility>

namespace dravik {

namespace {

// The two tables are inverses and must be changed together: column 2 (ALU) is field 4, and field 4
// is column 2. Column 0, the row number, has no field.
constexpr int ColToFieldTable[TMicroCode::ColumnCount] = {-1, 0, 4, 5, 6, 7, 10, 2, 11, 1, 12, 8, 9, 3};
constexpr int FieldToColTable[TMicroCode::FieldCount] = {1, 9, 7, 13, 2, 3, 4, 5, 11, 12, 6, 8, 10};
constexpr const char* Headings[TMicroCode::ColumnCount] = {"uAR",  "Label", "ALU",   "S1",    "S2",
                                                           "Dest", "ExtIR", "Const", "JCond", "Adr",
                                                           "Mem",  "MAdr",  "MDest", "Regs"};

constexpr const char* MicrocodeSection = "[Microcode]";
constexpr const char* JumpTableSection = "[Jump Tables]";
constexpr const char* MicrocodeTitles =
    ";uAR |Label |ALU   |S1    |S2    |Dest  |ExtIR |Const |JCond |Adr   |Mem   |MAdr  |MDest |Regs";
constexpr std::size_t RowCellWidth = 6;
constexpr std::size_t OpcodeWidth = 9;
constexpr std::size_t JumpCellWidth = 13;

// Longer text is not cut, so a long label widens its line instead of losing characters.
std::string PadRight(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string UpperText(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// 2^width - 1 for a width of 0 to 32.
constexpr std::uint32_t LowBits(int width) {
    // Width 32 is handled apart because shifting a 32-bit value by 32 is undefined.
    return width <= 0 ? 0u : width >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << width) - 1u;
}

} // namespace

TMicroCode::TMicroCode(const TConfiguration& configuration, const TEncoding& encoding,
                       const TUnravel& unravel, TFileIO& fileIO, TUserInterface& userInterface)
    : encoding_(encoding), fileIO_(fileIO), userInterface_(userInterface) {
    // The sizes index the fixed store and jump tables, so they are clamped to what those can hold,
    // whatever the configuration says.
    microCodeSize_ =
        std::clamp<int>(configuration.MicroCodeSize(), TConfiguration::MinMicroCodeSize, StoreRows);
    numberOfOpcodes_ = std::clamp<int>(configuration.NumberOfOpcodes(), 1, JumpTableSize);
    numberOfJumpTables_ = std::clamp<int>(configuration.NumberOfJumpTables(), 1, JumpTableCount);
    constantSize_ = std::clamp<int>(configuration.ConstantSize(), 0, 32);
    numberOfRegisters_ = configuration.NumberOfRegisters();
    completeSignExtend_ = configuration.CompleteSignExtend();
    completeComparatorSet_ = configuration.CompleteComparatorSet();
    completeMemoryOperations_ = configuration.CompleteMemoryOperations();
    // RR sets the A and B slots together, each to the formal the configuration names for it, and
    // is kept ready for CommitRegs.
    rrValue_ =
        regs::RRBit |
        regs::Slot(regs::SlotA, regs::ModeFormal, static_cast<std::uint32_t>(configuration.RRFormalA())) |
        regs::Slot(regs::SlotB, regs::ModeFormal, static_cast<std::uint32_t>(configuration.RRFormalB()));
    for (int k = 1; k <= TConfiguration::MaxFormals; ++k) {
        raf_[static_cast<std::size_t>(k)] = configuration.RAF(k);
        rbf_[static_cast<std::size_t>(k)] = configuration.RBF(k);
        wf_[static_cast<std::size_t>(k)] = configuration.WF(k);
    }
    raa_ = configuration.RAA();
    rba_ = configuration.RBA();
    wa_ = configuration.WA();
    // Kept within 0 to 31, the shift counts defined for a 32-bit word.
    opcodeShift_ = std::clamp(unravel.OperandWidth(), 0, 31);

    // The value lists.
    auto& alu = lists_[FieldAlu];
    // For the fields committed through CommitListWord, the position in the list is the stored
    // value, so the order is part of the encoding: "ADD" is 1 and "S2S1" is 12. Optional entries
    // go at the end (MUL 13, DIV 14) so that the others keep their numbers.
    alu = {"", "ADD", "SUB", "RSUB", "AND", "OR", "XOR", "SLL", "SRL", "SRA", "S1", "S2", "S2S1"};
    if (configuration.AluDivAndMult()) alu.insert(alu.end(), {"MUL", "DIV"});
    lists_[FieldS1] = {"", "A", "Const", "PC", "MAR", "MDR", "IR"};
    lists_[FieldS2] = {"", "B", "Const", "PC", "MAR", "MDR", "IR"};
    lists_[FieldDest] = {"", "C", "PC", "MAR", "MDR"};
    // Extra registers follow the fixed names, in the same order in all three lists: the first one
    // is position 7 on S1 and S2 and position 5 on Dest.
    for (int i = 0; i < configuration.NumberOfExtraRegisters(); ++i) {
        const std::string& name = configuration.ExtraRegister(i);
        lists_[FieldS1].push_back(name);
        lists_[FieldS2].push_back(name);
        lists_[FieldDest].push_back(name);
    }
    lists_[FieldExtIR] = completeSignExtend_ ? std::vector<std::string>{"", "Byte", "Half", "Word"}
                                             : std::vector<std::string>{"", "Word"};
    lists_[FieldJCond] = completeComparatorSet_ ? std::vector<std::string>{"",   "True", "EQ", "NE",   "LT",
                                                                           "GT", "LE",   "GE", "Mbusy"}
                                                : std::vector<std::string>{"", "True", "EQ", "LT", "Mbusy"};
    // Jump1 lands at position 9 with the full comparator set and at 5 with the short one; Decode
    // brings both to 9.
    for (int t = 1; t <= numberOfJumpTables_; ++t)
        lists_[FieldJCond].push_back("Jump" + std::to_string(t));
    lists_[FieldMem] = completeMemoryOperations_
                           ? std::vector<std::string>{"", "RB", "RH", "RW", "WB", "WH", "WW"}
                           : std::vector<std::string>{"", "RW", "WW"};
    lists_[FieldMAdr] = {"", "MAR", "PC"};
    lists_[FieldMDest] = {"", "MDR", "IR"};
    auto& regsList = lists_[FieldRegs];
    // Regs is the exception: its value is built from slots by CommitRegs, not from the list
    // position, and an entry such as "RAA" still needs a register number typed after it.
    regsList = {"", "RR"};
    for (int k = 1; k <= TConfiguration::MaxFormals; ++k)
        if (configuration.RAF(k)) regsList.push_back("RAF" + std::to_string(k));
    for (int k = 1; k <= TConfiguration::MaxFormals; ++k)
        if (configuration.RBF(k)) regsList.push_back("RBF" + std::to_string(k));
    for (int k = 1; k <= TConfiguration::MaxFormals; ++k)
        if (configuration.WF(k)) regsList.push_back("WF" + std::to_string(k));
    if (raa_) regsList.push_back("RAA");
    if (rba_) regsList.push_back("RBA");
    if (wa_) regsList.push_back("WA");

    // The store, every row empty.
    TFields empty{};
    // An empty row does not decode to all zeros: MAdr gives 1 and ExtIR gives 4. The decoded form
    // is therefore computed once and kept in the additional last row of decoded_, from which
    // ClearRow copies it.
    for (int field = 0; field < FieldCount; ++field)
        empty[static_cast<std::size_t>(field)] = Decode(field, 0);
    stored_.assign(StoreRows, TFields{});
    decoded_.assign(StoreRows + 1, empty);
    ++revision_;
    cells_.assign(static_cast<std::size_t>(microCodeSize_), TCells{});
    jumpCells_.assign(static_cast<std::size_t>(numberOfOpcodes_), {});

    // With every cell empty the assembly in Clear finds nothing to reject, so a new microcode
    // starts out assembled and unchanged.
    Clear();
}

// ---------------------------------------------------------------------------------------------------
// Layout

int TMicroCode::ColToField(int col) {
    // Column 0 is refused as well, so the -1 in the table is never returned.
    if (col < 1 || col >= ColumnCount) throw EDravikError("Invalid Col in ColToField");
    return ColToFieldTable[col];
}

int TMicroCode::FieldToCol(int field) {
    if (field < 0 || field >= FieldCount)
        throw EDravikError("Field can not be decoded (call to TMicroCode.FieldToCol)");
    return FieldToColTable[field];
}

std::string TMicroCode::ColumnHeading(int col) {
    return col >= 0 && col < ColumnCount ? Headings[col] : "";
}

std::string TMicroCode::JumpHeading(int col) const {
    if (col == 0) return "Opcode";
    if (col >= 1 && col <= numberOfJumpTables_) return "Jump Table " + std::to_string(col);
    return {};
}

const std::vector<std::string>& TMicroCode::ValueList(int field) const {
    static const std::vector<std::string> none;
    return field >= 0 && field < FieldCount ? lists_[static_cast<std::size_t>(field)] : none;
}

bool TMicroCode::HasValueList(int col) {
    return col >= ColAlu && col <= ColRegs && col != ColConst && col != ColAdr;
}

// ---------------------------------------------------------------------------------------------------
// Fields

std::uint32_t TMicroCode::ConstantBits(std::int32_t value) const {
    return static_cast<std::uint32_t>(value) & LowBits(constantSize_);
}

std::int32_t TMicroCode::SignExtendConstant(std::int32_t value) const {
    const std::uint32_t bits = ConstantBits(value);
    // With 16 bits, 40000 has its top bit set and becomes -25536, while 65535 becomes -1. Sizes 0
    // and 32 leave here because the shift for the sign bit would be negative in one case and there
    // is nothing to extend in the other.
    if (constantSize_ <= 0 || constantSize_ >= 32) return static_cast<std::int32_t>(bits);
    const std::uint32_t sign = std::uint32_t{1} << (constantSize_ - 1);
    return static_cast<std::int32_t>((bits & sign) != 0 ? bits | ~LowBits(constantSize_) : bits);
}

std::int32_t TMicroCode::Decode(int field, std::int32_t value) const {
    const auto v = static_cast<std::uint32_t>(value);
    switch (field) {
    // MAR (1) and an empty cell both give 1, PC (2) gives 0. The empty cell needs its own case,
    // since its low bit alone would select PC.
    case FieldMAdr:
        return v == 0 ? 1 : static_cast<std::int32_t>(v & 1u);
    case FieldMDest:
        return static_cast<std::int32_t>(v & 1u);
    // Gives a width in bits: Byte 8, Half 16, Word 32. In the short list Word is position 1, so it
    // is moved to 3 first. An empty cell gives 4, which the simulator takes as no extension
    // because it is below 8.
    case FieldExtIR: {
        const std::uint32_t position = !completeSignExtend_ && v == 1 ? 3 : v;
        return position <= 3 ? static_cast<std::int32_t>(4u << position) : 4;
    }
    // Maps the short list onto the numbers of the full one: LT goes from 3 to 4, Mbusy from 4 to 8
    // and Jump1 from 5 to 9. True and EQ are the same in both.
    case FieldJCond:
        if (completeComparatorSet_) return value;
        if (v == 3) return 4;
        return static_cast<std::int32_t>(v > 3 ? v + 4u : v);
    // The short list is scaled by 3 to meet the full one, so RW becomes 3 and WW becomes 6. Reads
    // then take codes 4 to 6 and writes 8 to 10: RW ends as 6 and WW as 10 with either list.
    case FieldMem: {
        std::uint32_t code = completeMemoryOperations_ ? v : v * 3u;
        if (code != 0) code += 3;
        if (code > 6) code += 1;
        return static_cast<std::int32_t>(code);
    }
    default:
        return value;
    }
}

// Keeps the stored and decoded values in step, so single fields are to be changed through here.
// The indices are not checked; callers have to do that first.
void TMicroCode::Store(int row, int field, std::int32_t value) {
    const auto r = static_cast<std::size_t>(row);
    const auto f = static_cast<std::size_t>(field);
    stored_[r][f] = value;
    decoded_[r][f] = Decode(field, value);
    ++revision_;
}

std::int32_t TMicroCode::StoredValue(int row, int field) const {
    if (row < 0 || row >= StoreRows || field < 0 || field >= FieldCount) return 0;
    return stored_[static_cast<std::size_t>(row)][static_cast<std::size_t>(field)];
}

std::string TMicroCode::Cell(int row, int col) const {
    if (!InGrid(row) || col < 0 || col >= ColumnCount) return {};
    if (col == ColUAR) return HexText(static_cast<std::uint32_t>(row), 4);
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

// Returns true when the text was not fully understood. Text left over after a valid value is an
// error too, yet the value is kept: "ADD x" stores ADD. A word that is not recognised stores
// nothing, and ShowField then brings back the text of the previous value.
bool TMicroCode::CommitField(int row, int field, const std::string& text) {
    if (!InGrid(row) || field < 0 || field >= FieldCount) return false;
    auto& cells = cells_[static_cast<std::size_t>(row)];
    std::size_t cursor = 0;
    SkipSpaces(text, cursor);
    bool error = false;
    switch (field) {
    // The field number does double duty: its cell is the label text, but its stored value says
    // whether the row has a constant. Typing a label must therefore not store anything.
    case FieldConstFlag: // the Label column
        cells[ColLabel] = ReadWord(text, cursor);
        break;
    case FieldAdr:
        cells[ColAdr] = ReadWord(text, cursor);
        break;
    case FieldConst:
        // The flag separates an empty cell from a typed 0, since both store the constant 0.
        if (AtEnd(text, cursor)) {
            Store(row, FieldConst, 0);
            Store(row, FieldConstFlag, 0);
        } else {
            Store(row, FieldConst, SignExtendConstant(ReadNumber(text, cursor)));
            Store(row, FieldConstFlag, 1);
        }
        break;
    case FieldRegs:
        error = CommitRegs(row, text, cursor);
        break;
    default:
        error = CommitListWord(row, field, text, cursor);
        break;
    }
    SkipSpaces(text, cursor);
    if (!AtEnd(text, cursor)) error = true;
    ShowField(row, field);
    return error;
}

bool TMicroCode::CommitListWord(int row, int field, const std::string& text, std::size_t& cursor) {
    const std::string word = ReadWord(text, cursor);
    const auto& list = lists_[static_cast<std::size_t>(field)];
    // An empty word matches the empty entry at position 0, which is how clearing a cell resets its
    // field.
    for (std::size_t position = 0; position < list.size(); ++position) {
        if (SameName(list[position], word)) {
            Store(row, field, static_cast<std::int32_t>(position));
            return false;
        }
    }
    return true;
}

bool TMicroCode::CommitRegs(int row, const std::string& text, std::size_t& cursor) {
    const std::string rest = UpperText(text.substr(std::min(cursor, text.size())));
    const std::size_t start = cursor;
    const auto store = [&](std::uint32_t value, std::size_t consumed) {
        Store(row, FieldRegs, static_cast<std::int32_t>(value));
        cursor = start + std::min(consumed, rest.size());
        return false;
    };
    if (rest.empty()) return store(0, 0);
    if (StartsWith(rest, "RR")) return store(rrValue_, 2);

    // The number starts after two letters in "WF3" and after three in "RAF2", so both readings are
    // taken before the name is known; each test below uses the one that fits its name.
    std::size_t afterM = 2, afterN = 3;
    const std::int32_t m = ReadNumber(rest, afterM);
    const std::int32_t n = ReadNumber(rest, afterN);
    // Formal numbers start at 1 and must be enabled one by one, whereas actual register numbers
    // start at 0. So "RAF0" is refused, but "RAA0" is accepted where RAA is enabled.
    const auto formal = [](const std::array<bool, 7>& set, std::int32_t k) {
        return k >= 1 && k <= TConfiguration::MaxFormals && set[static_cast<std::size_t>(k)];
    };
    const auto actual = [this](std::int32_t k) { return k >= 0 && k < numberOfRegisters_; };
    const auto slot = [](int s, std::uint32_t mode, std::int32_t k) {
        return regs::Slot(s, mode, static_cast<std::uint32_t>(k));
    };
    if (StartsWith(rest, "RAF") && formal(raf_, n))
        return store(slot(regs::SlotA, regs::ModeFormal, n), afterN);
    if (StartsWith(rest, "RBF") && formal(rbf_, n))
        return store(slot(regs::SlotB, regs::ModeFormal, n), afterN);
    if (StartsWith(rest, "WF") && formal(wf_, m))
        return store(slot(regs::SlotW, regs::ModeFormal, m), afterM);
    if (StartsWith(rest, "RAA") && raa_ && actual(n))
        return store(slot(regs::SlotA, regs::ModeActual, n), afterN);
    if (StartsWith(rest, "RBA") && rba_ && actual(n))
        return store(slot(regs::SlotB, regs::ModeActual, n), afterN);
    if (StartsWith(rest, "WA") && wa_ && actual(m))
        return store(slot(regs::SlotW, regs::ModeActual, m), afterM);
    // The whole text counts as consumed, and the old register selection stays stored.
    cursor = text.size();
    return true;
}

bool TMicroCode::SetFieldPosition(int row, int field, int position) {
    // Fields below FieldAlu (label, Adr, Const and Regs) are refused because their values are not
    // list positions.
    if (!InGrid(row) || field < FieldAlu || field >= FieldCount) return false;
    const auto& list = lists_[static_cast<std::size_t>(field)];
    if (position < 0 || static_cast<std::size_t>(position) >= list.size()) return false;
    Store(row, field, position);
    ShowField(row, field);
    return true;
}

std::string TMicroCode::FieldText(int row, int field) const {
    const auto& stored = stored_[static_cast<std::size_t>(row)];
    const std::int32_t value = stored[static_cast<std::size_t>(field)];
    if (field == FieldConst) {
        if (stored[FieldConstFlag] == 0) return {};
        switch (base_) {
        case BaseSDec:
            return ValueToText(value, 0, BaseSDec);
        case BaseUDec:
            return ValueToText(static_cast<std::int32_t>(ConstantBits(value)), 0, BaseUDec);
        default:
            // Masking removes the sign extension before printing: with 16 bits a stored -1 shows
            // as 0xFFFF. The digit count is rounded up, so 10 bits take 3 digits.
            return "0x" + HexText(ConstantBits(value), (constantSize_ + 3) / 4);
        }
    }
    if (field == FieldRegs) {
        if (value == 0) return {};
        // Tested before the slots because rrValue_ fills both A and B, and the code below would
        // name only the first slot in use.
        if (value < 0) return "RR";
        const auto v = static_cast<std::uint32_t>(value);
        // Each slot takes 10 bits, an 8-bit number below a 2-bit mode: slot 1 has its number in
        // bits 10 to 17 and its mode in bits 18 and 19. Mode 0 means the slot is unused.
        const auto mode = [v](int s) { return (v >> (10 * s + 8)) & 3u; };
        // The text is built once from its parts: g++ 12 at -O3 takes a reassigned short string for one
        // with an unset character and warns.
        const int slot = mode(regs::SlotA) != 0   ? regs::SlotA
                         : mode(regs::SlotB) != 0 ? regs::SlotB
                                                  : regs::SlotW;
        const char* port = slot == regs::SlotA ? "RA" : slot == regs::SlotB ? "RB" : "W";
        return port + std::string(mode(slot) == regs::ModeFormal ? "F" : "A") +
               std::to_string((v >> (10 * slot)) & 0xFFu);
    }
    const auto& list = lists_[static_cast<std::size_t>(field)];
    return value >= 0 && static_cast<std::size_t>(value) < list.size() ? list[static_cast<std::size_t>(value)]
                                                                       : std::string();
}

void TMicroCode::ShowField(int row, int field) {
    if (!InGrid(row) || field < 0 || field >= FieldCount) return;
    if (field == FieldConstFlag || field == FieldAdr) return; // text cells
    cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(FieldToCol(field))] =
        FieldText(row, field);
}

void TMicroCode::SetBase(int base) {
    // Only the texts are rebuilt; the stored constants stay as they are, so switching bases loses
    // nothing.
    base_ = std::clamp(base, 0, 2);
    for (int row = 0; row < microCodeSize_; ++row)
        ShowField(row, FieldConst);
}

// ---------------------------------------------------------------------------------------------------
// Rows

void TMicroCode::InsertRows(int row, int count) {
    if (!InGrid(row) || count <= 0) return;
    count = std::min(count, microCodeSize_ - row);
    // Runs from the bottom up so that no row is overwritten before it is copied. With 10 rows,
    // inserting 3 at row 2 moves row 6 to 9 and finally row 2 to 5; old rows 7 to 9 drop off. Rows
    // 2 to 4 keep their contents here, and resolved addresses are not adjusted until the next
    // assembly.
    for (int r = microCodeSize_ - 1; r >= row + count; --r) {
        const auto to = static_cast<std::size_t>(r), from = static_cast<std::size_t>(r - count);
        cells_[to] = cells_[from];
        stored_[to] = stored_[from];
        decoded_[to] = decoded_[from];
    }
    ++revision_;
}

void TMicroCode::DeleteRows(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, microCodeSize_ - 1);
    if (first > last) return;
    const int count = last - first + 1;
    // Runs from the top down, the opposite of InsertRows. Deleting rows 2 to 4 of 10 moves row 5
    // to 2 and row 9 to 6; rows 7 to 9 are then cleared, which also disposes of the moved-from
    // cells.
    for (int r = first; r + count < microCodeSize_; ++r) {
        const auto to = static_cast<std::size_t>(r), from = static_cast<std::size_t>(r + count);
        cells_[to] = std::move(cells_[from]);
        stored_[to] = stored_[from];
        decoded_[to] = decoded_[from];
    }
    ++revision_;
    for (int r = microCodeSize_ - count; r < microCodeSize_; ++r)
        ClearRow(r);
}

void TMicroCode::ClearRow(int row) {
    if (!InGrid(row)) return;
    const auto r = static_cast<std::size_t>(row);
    cells_[r] = TCells{};
    stored_[r] = TFields{};
    decoded_[r] = decoded_[StoreRows];
    ++revision_;
}

bool TMicroCode::RowEmpty(int row) const {
    if (!InGrid(row)) return true;
    const auto& cells = cells_[static_cast<std::size_t>(row)];
    // Cell 0 is left out because the row number is computed by Cell and is not content.
    return std::all_of(cells.begin() + 1, cells.end(), [](const std::string& cell) { return cell.empty(); });
}

std::string TMicroCode::RowLine(int row) const {
    std::string line = HexText(static_cast<std::uint32_t>(std::max(row, 0)), 4) + " ";
    for (int col = 1; col < ColumnCount; ++col)
        line += "|" + PadRight(Cell(row, col), RowCellWidth);
    return line;
}

bool TMicroCode::ReadRowLine(int row, const std::string& line) {
    bool error = false;
    std::size_t cursor = 0;
    for (int col = 1; col < ColumnCount && !AtEnd(line, cursor); ++col) {
        SkipField(line, cursor);
        const std::string text = ReadField(line, cursor);
        // The commit stands first so that it runs even after an earlier error; with the operands
        // swapped, one bad cell would skip the rest of the row.
        error = CommitCell(row, col, text) || error;
    }
    return error;
}

// ---------------------------------------------------------------------------------------------------
// Jump tables

std::string TMicroCode::JumpCell(int opcode, int col) const {
    if (opcode < 0 || opcode >= numberOfOpcodes_ || col < 0 || col > numberOfJumpTables_) return {};
    if (col == 0) return encoding_.OpcodeName(opcode);
    return jumpCells_[static_cast<std::size_t>(opcode)][static_cast<std::size_t>(col)];
}

void TMicroCode::SetJumpCell(int opcode, int col, const std::string& text) {
    if (opcode < 0 || opcode >= numberOfOpcodes_ || col < 1 || col > numberOfJumpTables_) return;
    jumpCells_[static_cast<std::size_t>(opcode)][static_cast<std::size_t>(col)] = text;
}

std::int32_t TMicroCode::JumpEntry(int table, int opcode) const {
    // Bounded by the full tables, not by the configured counts. Entries are indexed from table 1
    // at 0, while jumpCells_ uses the column number itself.
    if (table < 1 || table > JumpTableCount || opcode < 0 || opcode >= JumpTableSize) return 0;
    return jumpEntries_[static_cast<std::size_t>(table - 1)][static_cast<std::size_t>(opcode)];
}

// ---------------------------------------------------------------------------------------------------
// The document

void TMicroCode::ClearContent() {
    for (int row = 0; row < microCodeSize_; ++row)
        ClearRow(row);
    for (auto& cells : jumpCells_)
        cells = {};
    for (auto& table : jumpEntries_)
        table.fill(0);
    // Drops the labels and the last error, which belonged to the content just removed.
    assembler_ = TMicroAssembler{};
    assembled_ = false;
}

void TMicroCode::Clear() {
    ClearContent();
    fileName_ = MicroCodeDefaultFileName;
    changed_ = false;
    Assemble();
}

void TMicroCode::MarkChanged() {
    changed_ = true;
    assembled_ = false;
    // Called last, so the handler already sees the microcode as changed and not assembled.
    if (changeHandler_) changeHandler_();
}

bool TMicroCode::Assemble(const std::string& message) {
    return assembler_.Assemble(*this, userInterface_, message);
}

void TMicroCode::SaveToFile(const std::string& fileName) {
    fileIO_.SetFileName(fileName);
    fileIO_.OpenWrite();
    fileIO_.WriteLine(MicrocodeSection);
    fileIO_.WriteLine(MicrocodeTitles);
    for (int row = 0; row < microCodeSize_; ++row)
        if (!RowEmpty(row)) fileIO_.WriteLine(RowLine(row));
    fileIO_.WriteLine("");

    fileIO_.WriteLine(JumpTableSection);
    std::string titles = PadRight(";Opcode", OpcodeWidth);
    for (int t = 1; t <= numberOfJumpTables_; ++t)
        titles += "|" + PadRight(JumpHeading(t), JumpCellWidth);
    fileIO_.WriteLine(titles);
    for (int opcode = 0; opcode < numberOfOpcodes_; ++opcode) {
        const std::string& name = encoding_.OpcodeName(opcode);
        if (name.empty()) continue;
        std::string line = PadRight(name, OpcodeWidth);
        for (int t = 1; t <= numberOfJumpTables_; ++t)
            line += "|" + PadRight(JumpCell(opcode, t), JumpCellWidth);
        fileIO_.WriteLine(line);
    }
    fileIO_.WriteLine("");
    fileIO_.Close();
    // Name and changed state are updated only after the file has been written and closed.
    fileName_ = fileName;
    changed_ = false;
}

// Ends at an empty or blank line; comment lines are skipped; rows are filled in file order.
void TMicroCode::ReadMicrocodeSection(bool& corrupt) {
    std::string line;
    if (!fileIO_.FindLine(MicrocodeSection, line)) {
        corrupt = true;
        return;
    }
    int row = 0;
    // The row number at the start of a line is not used: lines saved from rows 0 and 5 come back
    // as rows 0 and 1, and the labels are resolved again afterwards. Comment lines take up no row,
    // and reading stops once the grid is full.
    while (row < microCodeSize_ && fileIO_.ReadLine(line)) {
        std::size_t cursor = 0;
        SkipSpaces(line, cursor);
        if (AtEnd(line, cursor)) break;
        if (line[cursor] == ';') continue;
        if (ReadRowLine(row, line)) corrupt = true;
        ++row;
    }
}

// A line whose first word names no opcode ends the section as corrupt.
void TMicroCode::ReadJumpTableSection(bool& corrupt) {
    std::string line;
    if (!fileIO_.FindLine(JumpTableSection, line)) {
        corrupt = true;
        return;
    }
    while (fileIO_.ReadLine(line)) {
        std::size_t cursor = 0;
        SkipSpaces(line, cursor);
        if (AtEnd(line, cursor)) break;
        if (line[cursor] == ';') continue;
        const std::string word = ReadWord(line, cursor);
        const int opcode = word.empty() ? -1 : encoding_.FindOpcode(word);
        if (opcode < 0 || opcode >= numberOfOpcodes_) {
            corrupt = true;
            break;
        }
        for (int t = 1; t <= numberOfJumpTables_; ++t) {
            SkipField(line, cursor);
            SetJumpCell(opcode, t, ReadWord(line, cursor));
        }
    }
}

TMicroCode::TFile TMicroCode::ReadFile(const std::string& fileName) const {
    fileIO_.SetFileName(fileName);
    fileIO_.OpenRead(TFileKind::Microcode);
    // The copy brings along the configuration and value lists needed for parsing, and this object
    // stays untouched until UseFile. The handler is removed so that filling the copy cannot notify
    // the owner of the original.
    std::shared_ptr<TMicroCode> content(new TMicroCode(*this));
    content->changeHandler_ = nullptr;
    content->ClearContent();
    TFile file;
    file.FileName = fileName;
    content->ReadMicrocodeSection(file.Corrupt);
    content->ReadJumpTableSection(file.Corrupt);
    fileIO_.Close();
    file.Content = std::move(content);
    return file;
}

// Takes over the content but not the sizes or value lists, so the file must have been read by a
// microcode of the same configuration. Returns true only for a corrupt file; label errors are
// shown by Assemble and still give false.
bool TMicroCode::UseFile(const TFile& file) {
    const TMicroCode& content = *file.Content;
    stored_ = content.stored_;
    decoded_ = content.decoded_;
    cells_ = content.cells_;
    jumpCells_ = content.jumpCells_;
    jumpEntries_ = content.jumpEntries_;
    // Counts on from this object's own revision instead of taking the copy's, so a reader cannot
    // mistake the new content for rows it already knows.
    ++revision_;
    assembler_ = TMicroAssembler{};
    assembled_ = false;
    fileName_ = file.FileName;
    changed_ = false;
    // What could be read is kept, but it is left unassembled.
    if (file.Corrupt) {
        userInterface_.ShowMessageBox(MicroCodeCorruptText, "Warning", TMsgIcon::Information,
                                      TMsgButtons::Ok);
        return true;
    }
    Assemble();
    return false;
}

bool TMicroCode::LoadFromFile(const std::string& fileName) {
    return UseFile(ReadFile(fileName));
}

} // namespace dravik
