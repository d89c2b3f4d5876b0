/*
 * Puts the configuration held by the program behind text cells, captions and file commands.
 * Nothing of the configuration is cached: each display is computed from it on request, and edits
 * go straight to its setters, which do the cutting and range checks. The file commands that
 * replace the configuration first go through ConfirmDiscard, which in turn relies on the modified
 * flag that saving clears. Read and write errors end in a message box here, so the flag tells
 * whether a save worked. Close is the point where the edits are applied to the rest of the
 * program.
 */
#include "isa/ConfigWindowModel.h"

#include "common/Errors.h"
#include "common/UserInterface.h"
#include "isa/Configuration.h"
#include "isa/Program.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace dravik {

namespace {

constexpr const char* DialogFilter = "Dravik Configuration Files (*.dcf)|*.dcf|All Files (*.*)|*.*";
constexpr const char* DialogExtension = "dcf";

// Appends a box of bits to a row whose boxes so far cover bit positions up to bitsBefore.
void AddBox(TEncodingRow& row, const std::string& caption, int bits, int& bitsBefore) {
    TEncodingBox box;
    box.Caption = caption;
    box.Bits = bits;
    // With 7 pixels per bit, a 6-bit opcode box has Left 0 and Width 43, and the next box starts
    // at 42. The extra pixel in the width is the shared border.
    box.Left = bitsBefore * TConfigWindowModel::PixelsPerBit;
    box.Width = bits * TConfigWindowModel::PixelsPerBit + 1;
    row.Boxes.push_back(box);
    bitsBefore += bits;
}

// Only widens: a box that already reaches past rightEdge keeps its width. The empty check is
// needed because back() on an empty vector is undefined.
void StretchLast(TEncodingRow& row, int rightEdge) {
    if (row.Boxes.empty()) return;
    TEncodingBox& last = row.Boxes.back();
    last.Width = std::max(last.Width, rightEdge - last.Left);
}

} // namespace

TConfigWindowModel::TConfigWindowModel(TProgram& program) : program_(program) {}

TConfiguration& TConfigWindowModel::Configuration() {
    return program_.Configuration();
}
const TConfiguration& TConfigWindowModel::Configuration() const {
    return program_.Configuration();
}

bool TConfigWindowModel::Startup(const std::string& folder, const std::function<void()>& showWindow) {
    return program_.LoadStartupConfiguration(folder, showWindow);
}

std::string TConfigWindowModel::ShortFileName() const {
    return std::filesystem::path(Configuration().FileName()).filename().string();
}

std::string TConfigWindowModel::Title() const {
    return "Configuration - " + ShortFileName();
}

bool TConfigWindowModel::SaveEnabled() const {
    return Configuration().Modified();
}

void TConfigWindowModel::ShowError(const std::string& text) {
    program_.UserInterface().ShowMessageBox(text, "Error", TMsgIcon::Error, TMsgButtons::Ok);
}

// SaveFile returns nothing, so after Yes the modified flag decides: a cancelled save dialog or a
// write error leaves it set and the answer is false. Cancel, or any answer other than Yes and No,
// also stops the caller.
bool TConfigWindowModel::ConfirmDiscard() {
    if (!Configuration().Modified()) return true;
    const TMsgResult answer = program_.UserInterface().ShowMessageBox(
        "Save changes to " + ShortFileName() + "?", "Confirm", TMsgIcon::Question, TMsgButtons::YesNoCancel);
    switch (answer) {
    case TMsgResult::Yes:
        SaveFile();
        return !Configuration().Modified();
    case TMsgResult::No:
        return true;
    default:
        return false;
    }
}

void TConfigWindowModel::NewFile() {
    if (!ConfirmDiscard()) return;
    Configuration().SetDefaults();
}

void TConfigWindowModel::OpenFile() {
    if (!ConfirmDiscard()) return;
    TFileDialog dialog;
    dialog.Title = "Load Configuration";
    dialog.Filter = DialogFilter;
    dialog.DefaultExt = DialogExtension;
    dialog.MustExist = true;
    const auto name = program_.UserInterface().OpenDialog(dialog);
    if (!name || name->empty()) return;
    bool corrupt = false;
    // LoadFromFile replaces the configuration only after reading to the end, so after an error the
    // one being edited is still there, with its old name.
    try {
        corrupt = Configuration().LoadFromFile(program_.FileIO(), *name);
    } catch (const EDravikError& error) {
        ShowError(error.what());
        return;
    }
    // A corrupt file is loaded all the same, with its values forced into range; the user is only
    // told.
    if (corrupt)
        program_.UserInterface().ShowMessageBox(ConfigurationCorruptText, "Warning", TMsgIcon::Information,
                                                TMsgButtons::Ok);
}

void TConfigWindowModel::SaveFile() {
    // The comparison ignores the folder, so a file with the default name is diverted to the save
    // dialog wherever it lies. A plain save therefore does not overwrite the start-up defaults
    // without asking.
    if (ShortFileName() == TConfiguration::DefaultFileName) {
        SaveFileAs();
        return;
    }
    // The modified flag is cleared as the last step of a successful save; a caught error leaves it
    // set, which ConfirmDiscard depends on.
    try {
        Configuration().SaveToFile(program_.FileIO(), Configuration().FileName());
    } catch (const EDravikError& error) {
        ShowError(error.what());
    }
}

void TConfigWindowModel::SaveFileAs() {
    TFileDialog dialog;
    dialog.Title = "Save Configuration";
    dialog.Filter = DialogFilter;
    dialog.DefaultExt = DialogExtension;
    dialog.FileName = Configuration().FileName();
    dialog.OverwritePrompt = true;
    const auto name = program_.UserInterface().SaveDialog(dialog);
    if (!name || name->empty()) return;
    try {
        Configuration().SaveToFile(program_.FileIO(), *name);
    } catch (const EDravikError& error) {
        ShowError(error.what());
    }
}

void TConfigWindowModel::Close() {
    program_.Apply();
}

// This text and the two below follow from the numbers of opcodes and registers, so they must be
// fetched again after either count changes.
std::string TConfigWindowModel::Immediate1Text() const {
    return std::to_string(Configuration().Immediate1Width());
}
std::string TConfigWindowModel::Immediate2Text() const {
    return std::to_string(Configuration().Immediate2Width());
}
std::string TConfigWindowModel::FormalsText() const {
    return std::to_string(NumberOfFormals());
}
int TConfigWindowModel::NumberOfFormals() const {
    return Configuration().NumberOfFormals();
}

bool TConfigWindowModel::FormalEnabled(int k) const {
    return k >= 1 && k <= NumberOfFormals();
}

// With 64 opcodes, 32 registers and three formals, the R-type row is 6 + 3 * 5 bits plus an 11-bit
// imm, the I-type row 6 + 5 + 5 + 16, and the J-type row 6 + 26. Each row adds up to 32 bits.
std::vector<TEncodingRow> TConfigWindowModel::EncodingPicture(int rightEdge) const {
    const TConfiguration& c = Configuration();
    const int opcodeBits = c.OpcodeWidth();
    const int registerBits = c.RegisterWidth();
    const int formals = c.NumberOfFormals();
    std::vector<TEncodingRow> rows(3);

    int bits = 0;
    rows[0].Title = "R-type";
    AddBox(rows[0], "Opc", opcodeBits, bits);
    for (int k = 1; k <= formals; ++k)
        AddBox(rows[0], "r" + std::to_string(k), registerBits, bits);
    // The immediate takes what the register fields leave. An 8-bit opcode and three 8-bit
    // registers leave 0 bits, and the box is then one pixel wide until it is stretched.
    AddBox(rows[0], "imm", std::max(0, 32 - bits), bits);

    bits = 0;
    rows[1].Title = "I-type";
    AddBox(rows[1], "Opc", opcodeBits, bits);
    AddBox(rows[1], "r1", registerBits, bits);
    AddBox(rows[1], "r2", registerBits, bits);
    AddBox(rows[1], "imm1", c.Immediate1Width(), bits);

    bits = 0;
    rows[2].Title = "J-type";
    AddBox(rows[2], "Opc", opcodeBits, bits);
    AddBox(rows[2], "imm2", c.Immediate2Width(), bits);

    // The widest row can push the edge beyond the requested one, so that all rows end flush. 32
    // bits end at 32 * 7 + 1 = 225; a rightEdge of 200 thus still gives 225. Every row has boxes
    // by now, so back() is valid.
    int edge = rightEdge;
    for (const TEncodingRow& row : rows)
        edge = std::max(edge, row.Boxes.back().Left + row.Boxes.back().Width);
    for (TEncodingRow& row : rows)
        StretchLast(row, edge);
    return rows;
}

int TConfigWindowModel::InstructionRows() const {
    return Configuration().NumberOfOpcodes();
}

const char* TConfigWindowModel::ColumnTitle(int column) {
    switch (column) {
    case NameColumn:
        return "Opcode";
    case TypeColumn:
        return "Type";
    case RepresentationColumn:
        return "Mnemonic Representation";
    default:
        return "";
    }
}

const std::vector<std::string>& TConfigWindowModel::TypeList() {
    static const std::vector<std::string> list = {"R-type", "I-type", "J-type"};
    return list;
}

// A type number outside the list is shown as "R-type".
std::string TConfigWindowModel::TypeText(int type) {
    const auto& list = TypeList();
    return type >= 0 && type < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(type)] : list[0];
}

std::string TConfigWindowModel::InstructionCell(int row, int column) const {
    if (row < 0 || row >= InstructionRows()) return {};
    const TInstruction& instruction = Configuration().Instruction(row);
    switch (column) {
    case NameColumn:
        return instruction.Name;
    case TypeColumn:
        return TypeText(instruction.Type);
    case RepresentationColumn:
        return instruction.Representation;
    default:
        return {};
    }
}

bool TConfigWindowModel::SetInstructionCell(int row, int column, const std::string& text) {
    if (row < 0 || row >= InstructionRows()) return false;
    switch (column) {
    case NameColumn:
        Configuration().SetOpcodeName(row, text);
        return true;
    case RepresentationColumn:
        Configuration().SetOpcodeRepresentation(row, text);
        return true;
    default:
        return false;
    }
}

// With at most one selected row the type goes to row, whatever selectedRows holds. Row numbers
// outside the table are ignored by SetOpcodeType.
void TConfigWindowModel::ChooseType(int row, const std::vector<int>& selectedRows, int type) {
    if (type < RType || type > JType) return;
    if (selectedRows.size() > 1) {
        // The set drops duplicates, so a row listed several times is handled once.
        for (int r : std::set<int>(selectedRows.begin(), selectedRows.end()))
            Configuration().SetOpcodeType(r, type);
    } else {
        Configuration().SetOpcodeType(row, type);
    }
    // Marks the configuration even when the chosen type was already stored, a case in which
    // SetOpcodeType leaves the flag alone.
    Configuration().MarkModified();
}

// A cell at 180 in a grid 200 high with a list 60 high gives min(180, 140) = 140. The title row
// wins over the lower edge: in a grid only 50 high the inner result is -10, and the list starts at
// titleBottom.
int TConfigWindowModel::TypeListTop(int cellTop, int titleBottom, int gridHeight, int listHeight) {
    return std::max(titleBottom, std::min(cellTop, gridHeight - listHeight));
}

int TConfigWindowModel::ExtraRegisterRows() {
    return TConfiguration::MaxExtraRegisters;
}

std::string TConfigWindowModel::ExtraRegisterCell(int row) const {
    return Configuration().ExtraRegister(row);
}

void TConfigWindowModel::SetExtraRegisterCell(int row, const std::string& text) {
    Configuration().SetExtraRegister(row, text);
}

// Sets the flag at the keystroke, before the text reaches a setter, so saving is enabled while a
// cell is still being edited.
void TConfigWindowModel::KeyTyped() {
    Configuration().MarkModified();
}

} // namespace dravik
