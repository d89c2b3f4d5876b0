/*
 * Holds the settings of the simulated processor, keeps them in range and reads and writes them as
 * a text file. Setters round or clamp a value first and raise the modified flag only if the stored
 * value then differs. Field widths and the number of formals are not stored but derived from the
 * opcode and register counts, so a change of either count must be followed by LimitFormals.
 * Loading fills a separate object and takes it over at the end, while saving clears the flag only
 * once the file is closed. Apply closes gaps in the extra registers and then passes the settings
 * on to the unraveller and the encoding.
 */
#include "isa/Configuration.h"

#include "common/FileIO.h"
#include "isa/Encoding.h"
#include "isa/Unravel.h"

#include <algorithm>
#include <utility>

namespace dravik {

namespace {

// ASCII letters and digits only, independent of the locale; an underscore or an accented letter
// ends a name.
bool IsNameChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// floor(log2(value)) for a value of at least 1.
int FloorLog2(std::uint32_t value) {
    // 64 and 100 both give 6. A value of 0 would give 0, since the loop does not run.
    int exponent = 0;
    while (value > 1) {
        value >>= 1;
        ++exponent;
    }
    return exponent;
}

// The power of two of a setting: exponent floor(log2(max(value, 1))) clamped to the setting's exponents.
std::int32_t PowerOfTwo(std::int32_t value, int minExponent, int maxExponent) {
    // The max comes before the cast because a negative number cast to unsigned would be huge and
    // end at the upper limit instead of the lower. For opcodes, 100 becomes 64, 5 is raised to 16
    // and 1000 is lowered to 256.
    const int exponent =
        std::clamp(FloorLog2(static_cast<std::uint32_t>(std::max(value, 1))), minExponent, maxExponent);
    return std::int32_t{1} << exponent;
}

// Memory sizes thus run from 64 to 32768, opcodes from 16 to 256 and registers from 4 to 256. The
// derived widths rely on these limits: an opcode and a register field take at most 8 bits each,
// which leaves at least 24 operand bits, and a register field is never 0 bits wide.
constexpr int MinMemoryExponent = 6, MaxMemoryExponent = 15;
constexpr int MinOpcodeExponent = 4, MaxOpcodeExponent = 8;
constexpr int MinRegisterExponent = 2, MaxRegisterExponent = 8;

// Indexed by the type number, so the order must match RType, IType and JType.
const char* const TypeLetters[] = {"R", "I", "J"};

// Bit k stands for formal k and bit 0 is not used: the bits 1 and 3, value 10, give "[1,3]", and
// an empty set gives "[]". ReadFormalSet reads this form back.
std::string FormalSetText(std::uint8_t set) {
    std::string text = "[";
    for (int k = 1; k <= TConfiguration::MaxFormals; ++k) {
        if (((set >> k) & 1u) == 0) continue;
        if (text.size() > 1) text += ',';
        text += std::to_string(k);
    }
    return text + "]";
}

} // namespace

// Only blanks are skipped in front: "  add, x" gives "add", while "_x" or a leading tab gives an
// empty name.
std::string LeadingName(const std::string& text) {
    std::size_t begin = 0;
    while (begin < text.size() && text[begin] == ' ')
        ++begin;
    std::size_t end = begin;
    while (end < text.size() && IsNameChar(text[end]))
        ++end;
    return text.substr(begin, end - begin);
}

// The length test comes first so that the index is valid in both strings.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

// Two names are equal under SameName exactly when their keys are equal, so the key can serve in a
// map or set.
std::string NameKey(std::string name) {
    for (char& c : name)
        c = Upper(c);
    return name;
}

void TConfiguration::SetDefaults() {
    *this = TConfiguration();
}

// ----- derived values -----

int TConfiguration::OpcodeWidth() const {
    // Exact, not rounded, because the setters and the file reader store only powers of two: 64
    // opcodes need 6 bits.
    return FloorLog2(static_cast<std::uint32_t>(numberOfOpcodes_));
}
int TConfiguration::RegisterWidth() const {
    return FloorLog2(static_cast<std::uint32_t>(numberOfRegisters_));
}
int TConfiguration::OperandWidth() const {
    return 32 - OpcodeWidth();
}
// With 64 opcodes and 32 registers, 26 / 5 = 5 register fields fit, and MaxFormals caps the
// result. The narrowest case, 256 of each, still fits 24 / 8 = 3.
int TConfiguration::NumberOfFormals() const {
    return std::min(MaxFormals, OperandWidth() / RegisterWidth());
}
// What two register fields leave of the operand bits: 26 - 2 * 5 = 16 for 64 opcodes and 32
// registers, and 24 - 16 = 8 at the least.
int TConfiguration::Immediate1Width() const {
    return OperandWidth() - 2 * RegisterWidth();
}
int TConfiguration::Immediate2Width() const {
    return OperandWidth();
}

// ----- setters -----

void TConfiguration::SetFlag(bool& flag, bool value) {
    if (flag == value) return;
    flag = value;
    modified_ = true;
}

// Callers pass the value already rounded or clamped. Entering 70 for a memory size of 64 therefore
// arrives as 64 and does not mark the configuration as modified.
void TConfiguration::SetInt(std::int32_t& setting, std::int32_t value) {
    if (setting == value) return;
    setting = value;
    modified_ = true;
}

// A formal outside 1 to the current number of formals is ignored, for removal as well as for
// adding, so the sets hold only bits that have a register field.
void TConfiguration::SetMember(TFormalSet& set, int k, bool member) {
    if (k < 1 || k > NumberOfFormals()) return;
    const auto bit = static_cast<TFormalSet>(1u << k);
    const auto next = static_cast<TFormalSet>(member ? (set | bit) : (set & ~bit));
    if (next == set) return;
    set = next;
    modified_ = true;
}

void TConfiguration::LimitFormals() {
    // Must run after the new count is stored, since NumberOfFormals is derived from it. What is
    // cut off here does not come back when the count is changed back.
    const int formals = NumberOfFormals();
    rrFormalA_ = std::min(rrFormalA_, formals);
    rrFormalB_ = std::min(rrFormalB_, formals);
    // For three formals this is (1 << 4) - 2 = 14, the bits 1, 2 and 3.
    const auto keep = static_cast<TFormalSet>((1u << (formals + 1)) - 2u); // bits 1 to formals
    raf_ &= keep;
    rbf_ &= keep;
    wf_ &= keep;
}

void TConfiguration::SetAluDivAndMult(bool value) {
    SetFlag(aluDivAndMult_, value);
}
void TConfiguration::SetCompleteComparatorSet(bool value) {
    SetFlag(completeComparatorSet_, value);
}
void TConfiguration::SetCompleteSignExtend(bool value) {
    SetFlag(completeSignExtend_, value);
}
void TConfiguration::SetCompleteMemoryOperations(bool value) {
    SetFlag(completeMemoryOperations_, value);
}

void TConfiguration::SetDataMemorySize(std::int32_t value) {
    SetInt(dataMemorySize_, PowerOfTwo(value, MinMemoryExponent, MaxMemoryExponent));
}

void TConfiguration::SetCodeMemorySize(std::int32_t value) {
    SetInt(codeMemorySize_, PowerOfTwo(value, MinMemoryExponent, MaxMemoryExponent));
}

void TConfiguration::SetNumberOfOpcodes(std::int32_t value) {
    // Kept to tell a real change from a request that rounds to the same count. The notification
    // comes after LimitFormals, so listeners find the formals already limited.
    const std::int32_t before = numberOfOpcodes_;
    SetInt(numberOfOpcodes_, PowerOfTwo(value, MinOpcodeExponent, MaxOpcodeExponent));
    LimitFormals();
    if (numberOfOpcodes_ != before) formatsChanged_.Notify();
}

void TConfiguration::SetNumberOfRegisters(std::int32_t value) {
    SetInt(numberOfRegisters_, PowerOfTwo(value, MinRegisterExponent, MaxRegisterExponent));
    LimitFormals();
}

// Returns a reference, so an opcode out of range gets a shared empty row instead of a dangling
// one. Rows at or above the current number of opcodes stay in the table unseen and show up again
// when the number is raised.
const TInstruction& TConfiguration::Instruction(int opcode) const {
    static const TInstruction none;
    if (opcode < 0 || opcode >= numberOfOpcodes_) return none;
    return table_[static_cast<std::size_t>(opcode)];
}

void TConfiguration::SetOpcodeName(int opcode, const std::string& name) {
    if (opcode < 0 || opcode >= numberOfOpcodes_) return;
    std::string& stored = table_[static_cast<std::size_t>(opcode)].Name;
    // The name is cut before the comparison, so typing "add " over "add" counts as no change.
    std::string cut = LeadingName(name);
    if (stored == cut) return;
    stored = std::move(cut);
    modified_ = true;
}

// Invalid types are refused, not clamped. Listeners are called after the new type is stored and
// only when it differs from the old one.
void TConfiguration::SetOpcodeType(int opcode, int type) {
    if (opcode < 0 || opcode >= numberOfOpcodes_ || type < RType || type > JType) return;
    int& stored = table_[static_cast<std::size_t>(opcode)].Type;
    if (stored == type) return;
    stored = type;
    modified_ = true;
    formatsChanged_.Notify();
}

void TConfiguration::SetOpcodeRepresentation(int opcode, const std::string& text) {
    if (opcode < 0 || opcode >= numberOfOpcodes_) return;
    std::string& stored = table_[static_cast<std::size_t>(opcode)].Representation;
    // Longer text is cut without notice; blanks and all other characters are kept.
    std::string kept = text.substr(0, MaxRepresentationLength);
    if (stored == kept) return;
    stored = std::move(kept);
    modified_ = true;
}

// This size and the two settings below are clamped but not rounded to a power of two.
void TConfiguration::SetMicroCodeSize(std::int32_t value) {
    SetInt(microCodeSize_, std::clamp(value, MinMicroCodeSize, MaxMicroCodeSize));
}

void TConfiguration::SetConstantSize(std::int32_t value) {
    SetInt(constantSize_, std::clamp(value, MinConstantSize, MaxConstantSize));
}

void TConfiguration::SetNumberOfJumpTables(std::int32_t value) {
    SetInt(numberOfJumpTables_, std::clamp(value, MinJumpTables, MaxJumpTables));
}

// The upper limit depends on the counts at the time of the call; LimitFormals lowers the value
// later if the limit shrinks.
void TConfiguration::SetRRFormalA(std::int32_t value) {
    SetInt(rrFormalA_, std::clamp(value, 1, NumberOfFormals()));
}
void TConfiguration::SetRRFormalB(std::int32_t value) {
    SetInt(rrFormalB_, std::clamp(value, 1, NumberOfFormals()));
}
void TConfiguration::SetRAF(int k, bool member) {
    SetMember(raf_, k, member);
}
void TConfiguration::SetRBF(int k, bool member) {
    SetMember(rbf_, k, member);
}
void TConfiguration::SetWF(int k, bool member) {
    SetMember(wf_, k, member);
}
void TConfiguration::SetRAA(bool value) {
    SetFlag(raa_, value);
}
void TConfiguration::SetRBA(bool value) {
    SetFlag(rba_, value);
}
void TConfiguration::SetWA(bool value) {
    SetFlag(wa_, value);
}

// Counts the names wherever they stand, so before Apply has closed the gaps the result is not the
// index of the first free entry.
int TConfiguration::NumberOfExtraRegisters() const {
    return static_cast<int>(std::count_if(extraRegisters_.begin(), extraRegisters_.end(),
                                          [](const std::string& name) { return !name.empty(); }));
}

const std::string& TConfiguration::ExtraRegister(int index) const {
    static const std::string none;
    if (index < 0 || index >= MaxExtraRegisters) return none;
    return extraRegisters_[static_cast<std::size_t>(index)];
}

// An empty name clears the entry and leaves a gap, which stays until Apply.
void TConfiguration::SetExtraRegister(int index, const std::string& name) {
    if (index < 0 || index >= MaxExtraRegisters) return;
    std::string& stored = extraRegisters_[static_cast<std::size_t>(index)];
    std::string cut = LeadingName(name);
    if (stored == cut) return;
    stored = std::move(cut);
    modified_ = true;
}

void TConfiguration::SetBlindRegisterFileReading(bool value) {
    SetFlag(blindRegisterFileReading_, value);
}
void TConfiguration::SetOnlyStallWhenNecessary(bool value) {
    SetFlag(onlyStallWhenNecessary_, value);
}

// ----- applying -----

void TConfiguration::Apply(TEncoding& encoding, TUnravel& unravel) {
    // Moves the names to the front in their order: "A", "", "B" becomes "A", "B", "". This must
    // precede Update, which receives the configuration and so finds the names without gaps. The
    // modified flag is not touched.
    std::array<std::string, MaxExtraRegisters> dense;
    std::size_t count = 0;
    for (const std::string& entry : extraRegisters_) {
        std::string name = LeadingName(entry);
        if (!name.empty()) dense[count++] = std::move(name);
    }
    extraRegisters_ = std::move(dense);
    unravel.Update(*this);
    encoding.UpdateNameWidth();
}

// ----- the configuration file -----

void TConfiguration::SaveToFile(TFileIO& io, const std::string& fileName) {
    // The name and the flag of the configuration change only after Close, so an exception on the
    // way leaves it modified and under its old name.
    io.SetFileName(fileName);
    io.OpenWrite();

    io.WriteLine("[General Options]");
    io.WriteBoolean("AluDivAndMult", aluDivAndMult_);
    io.WriteBoolean("CompleteComparatorSet", completeComparatorSet_);
    io.WriteBoolean("CompleteSignExtend", completeSignExtend_);
    io.WriteBoolean("CompleteMemoryOperations", completeMemoryOperations_);
    io.WriteInteger("DataMemorySize", dataMemorySize_);
    io.WriteInteger("CodeMemorySize", codeMemorySize_);
    io.WriteLine("");

    io.WriteLine("[Instruction Encoding]");
    io.WriteInteger("NumberOfOpcodes", numberOfOpcodes_);
    io.WriteInteger("NumberOfRegisters", numberOfRegisters_);
    io.WriteLine("");

    io.WriteLine("[Instructions]");
    io.WriteLine(";Opcode  |Type|Mnemonic Representation");
    for (int opcode = 0; opcode < numberOfOpcodes_; ++opcode) {
        const TInstruction& row = table_[static_cast<std::size_t>(opcode)];
        // Rows without a name are not written. As the reader numbers rows by their position, the
        // rows after such a gap move up when the file is loaded.
        if (row.Name.empty()) continue;
        std::string line = row.Name;
        // Pads to nine characters so that the bar stands under the one in the heading: "ADD" gives
        // "ADD      | R  |" and the representation. A longer name is written whole and pushes the
        // bar to the right.
        if (line.size() < 9) line.append(9 - line.size(), ' ');
        line += "| ";
        // The clamp keeps the index inside the three letters.
        line += TypeLetters[std::clamp(row.Type, 0, 2)];
        line += "  |";
        line += row.Representation;
        io.WriteLine(line);
    }
    io.WriteLine("");

    io.WriteLine("[Microprogrammed Architecture]");
    io.WriteInteger("MicroCodeSize", microCodeSize_);
    io.WriteInteger("ConstantSize", constantSize_);
    io.WriteInteger("NumberOfJumpTables", numberOfJumpTables_);
    io.WriteInteger("RRFormalA", rrFormalA_);
    io.WriteInteger("RRFormalB", rrFormalB_);
    io.WriteString("RAF", FormalSetText(raf_));
    io.WriteString("RBF", FormalSetText(rbf_));
    io.WriteString("WF", FormalSetText(wf_));
    io.WriteBoolean("RAA", raa_);
    io.WriteBoolean("RBA", rba_);
    io.WriteBoolean("WA", wa_);
    io.WriteLine("");

    // Only the names: an empty line would end the list when it is read back.
    io.WriteLine("[Extra Registers]");
    for (const std::string& entry : extraRegisters_) {
        const std::string name = LeadingName(entry);
        if (!name.empty()) io.WriteLine(name);
    }
    io.WriteLine("");

    io.WriteLine("[Pipelined Architecture]");
    io.WriteBoolean("BlindRegisterFileReading", blindRegisterFileReading_);
    io.WriteBoolean("OnlyStallWhenNecessary", onlyStallWhenNecessary_);

    io.Close();
    fileName_ = fileName;
    modified_ = false;
}

bool TConfiguration::LoadFromFile(TFileIO& io, const std::string& fileName) {
    io.SetFileName(fileName);
    io.OpenRead(TFileKind::Configuration);
    bool corrupt = false;
    // Everything is read into a fresh object, so an exception while reading leaves the current
    // settings, file name and flag as they were. A corrupt file does not stop the takeover; the
    // result only reports it.
    TConfiguration read;
    read.ReadFrom(io, corrupt);
    io.Close();
    read.fileName_ = fileName;
    read.modified_ = false;
    *this = std::move(read);
    return corrupt;
}

void TConfiguration::ReadFrom(TFileIO& io, bool& corrupt) {
    // The fields are set directly, not through the setters, so each one needs its own rounding or
    // clamping here. The two counts must be read before the instructions, the formals and the
    // formal sets, which are bounded by them.
    aluDivAndMult_ = io.ReadBoolean("AluDivAndMult", corrupt);
    completeComparatorSet_ = io.ReadBoolean("CompleteComparatorSet", corrupt);
    completeSignExtend_ = io.ReadBoolean("CompleteSignExtend", corrupt);
    completeMemoryOperations_ = io.ReadBoolean("CompleteMemoryOperations", corrupt);
    dataMemorySize_ =
        PowerOfTwo(io.ReadInteger("DataMemorySize", corrupt), MinMemoryExponent, MaxMemoryExponent);
    codeMemorySize_ =
        PowerOfTwo(io.ReadInteger("CodeMemorySize", corrupt), MinMemoryExponent, MaxMemoryExponent);
    numberOfOpcodes_ =
        PowerOfTwo(io.ReadInteger("NumberOfOpcodes", corrupt), MinOpcodeExponent, MaxOpcodeExponent);
    numberOfRegisters_ =
        PowerOfTwo(io.ReadInteger("NumberOfRegisters", corrupt), MinRegisterExponent, MaxRegisterExponent);

    // The derived values now follow the new counts and bound the formals read below.
    const int formals = NumberOfFormals();

    ReadInstructions(io, corrupt);

    microCodeSize_ = std::clamp(io.ReadInteger("MicroCodeSize", corrupt), MinMicroCodeSize, MaxMicroCodeSize);
    constantSize_ = std::clamp(io.ReadInteger("ConstantSize", corrupt), MinConstantSize, MaxConstantSize);
    numberOfJumpTables_ =
        std::clamp(io.ReadInteger("NumberOfJumpTables", corrupt), MinJumpTables, MaxJumpTables);
    rrFormalA_ = std::clamp(io.ReadInteger("RRFormalA", corrupt), 1, formals);
    rrFormalB_ = std::clamp(io.ReadInteger("RRFormalB", corrupt), 1, formals);

    ReadFormalSet(io, "RAF", raf_, corrupt);
    ReadFormalSet(io, "RBF", rbf_, corrupt);
    ReadFormalSet(io, "WF", wf_, corrupt);

    raa_ = io.ReadBoolean("RAA", corrupt);
    rba_ = io.ReadBoolean("RBA", corrupt);
    wa_ = io.ReadBoolean("WA", corrupt);

    ReadExtraRegisters(io, corrupt);

    blindRegisterFileReading_ = io.ReadBoolean("BlindRegisterFileReading", corrupt);
    onlyStallWhenNecessary_ = io.ReadBoolean("OnlyStallWhenNecessary", corrupt);
    formatsChanged_.Notify(); // the number of opcodes and the instruction table were read
}

// Lines carry no opcode numbers: the n-th accepted line defines opcode n.
void TConfiguration::ReadInstructions(TFileIO& io, bool& corrupt) {
    for (TInstruction& row : table_)
        row = TInstruction{};
    std::string line;
    if (!io.FindLine("[Instructions]", line)) {
        corrupt = true;
        return;
    }
    std::size_t row = 0;
    // The row count is tested first, so a full table reads no further line. An empty line or the
    // end of input ends the section.
    while (row < static_cast<std::size_t>(numberOfOpcodes_) && io.ReadLine(line) && !line.empty()) {
        std::size_t cursor = 0;
        SkipSpaces(line, cursor);
        // Comment lines, such as the heading that SaveToFile writes, take no opcode number.
        if (!AtEnd(line, cursor) && line[cursor] == ';') continue;
        TInstruction instruction;
        instruction.Name = ReadWord(line, cursor);
        SkipField(line, cursor);
        SkipSpaces(line, cursor);
        // A line that ends before its type marks the file corrupt and takes no row, so the next
        // good line gets that opcode.
        if (AtEnd(line, cursor)) {
            corrupt = true;
            continue;
        }
        switch (line[cursor]) {
        case 'R':
            instruction.Type = RType;
            break;
        case 'I':
            instruction.Type = IType;
            break;
        case 'J':
            instruction.Type = JType;
            break;
        // An unknown letter keeps the type of a fresh TInstruction and does not count as
        // corruption.
        default:
            break;
        }
        SkipField(line, cursor);
        // substr throws when its start lies beyond the end of the string, hence the test; without
        // a third field the representation stays empty.
        if (cursor < line.size()) instruction.Representation = line.substr(cursor, MaxRepresentationLength);
        table_[row++] = std::move(instruction);
    }
}

// A line "key=[k,k,...]". Members outside 1 to the number of formals are ignored; a fault ends the list
// with the members read so far.
void TConfiguration::ReadFormalSet(TFileIO& io, const char* key, TFormalSet& set, bool& corrupt) const {
    // Emptied first, so a missing key or a malformed line leaves no members from before.
    set = 0;
    std::string line;
    if (!io.FindLine(key, line)) {
        corrupt = true;
        return;
    }
    const std::size_t equals = line.find('=');
    const std::size_t open = line.find('[');
    if (equals == std::string::npos || open == std::string::npos || equals > open) {
        corrupt = true;
        return;
    }
    const int formals = NumberOfFormals();
    std::size_t cursor = open + 1;
    for (;;) {
        SkipSpaces(line, cursor);
        // One comma is skipped per pass and none is required, so "[,1]" and "[1,]" are accepted. A
        // second comma in a row is a fault: "[1,,3]" keeps only formal 1.
        if (!AtEnd(line, cursor) && line[cursor] == ',') {
            ++cursor;
            SkipSpaces(line, cursor);
        }
        if (AtEnd(line, cursor)) {
            corrupt = true;
            return;
        }
        const char c = line[cursor];
        if (c == ']') return;
        // Signs are let through so that a number such as -2 is read and then ignored by the range
        // test, instead of ending the list as a fault.
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+')) {
            corrupt = true;
            return;
        }
        const std::size_t start = cursor;
        const std::int32_t k = ReadNumber(line, cursor);
        if (cursor <= start) { // nothing consumed: never loop on the same place
            corrupt = true;
            return;
        }
        // The range test also bounds the shift. With three formals "[1,4,2]" gives the bits 1 and
        // 2, value 6; a repeated member changes nothing.
        if (k >= 1 && k <= formals) set = static_cast<TFormalSet>(set | (1u << k));
    }
}

void TConfiguration::ReadExtraRegisters(TFileIO& io, bool& corrupt) {
    for (std::string& entry : extraRegisters_)
        entry.clear();
    std::string line;
    if (!io.FindLine("[Extra Registers]", line)) {
        corrupt = true;
        return;
    }
    // Reads at most one line per entry, so further names in the file are left out. A line without
    // a leading name leaves its entry empty but does not end the list; only an empty line or the
    // end of input does.
    for (std::string& entry : extraRegisters_) {
        if (!io.ReadLine(line) || line.empty()) break;
        entry = LeadingName(line);
    }
}

} // namespace dravik
