#pragma once
// The logic of the configuration window: its file commands with the save confirmation, its title and
// enabling rules, the derived displays of the encoding page (read-only fields, formal limits, the
// encoding picture), the instruction table and the extra registers grid as cells of text, and the
// apply-on-close rule. The window only binds its controls to this model and redraws after a command.
//
// The configuration is edited in place; nothing is applied while the window stays open.
#include <functional>
#include <string>
#include <vector>

namespace dravik {

class TConfiguration;
class TProgram;
class TUserInterface;

// One box of the encoding picture: caption and horizontal extent in pixels from the left edge of the
// row of boxes. Adjacent boxes share their border pixel.
struct TEncodingBox {
    std::string Caption;
    int Left = 0;
    int Width = 0;
    int Bits = 0;
};

struct TEncodingRow {
    std::string Title; // "R-type", "I-type", "J-type"
    std::vector<TEncodingBox> Boxes;
};

class TConfigWindowModel {
public:
    // Columns of the instruction table.
    enum TColumn : int { NameColumn = 0, TypeColumn = 1, RepresentationColumn = 2, ColumnCount = 3 };
    static constexpr int PixelsPerBit = 7;

    explicit TConfigWindowModel(TProgram& program);
    TConfigWindowModel(const TConfigWindowModel&) = delete;
    TConfigWindowModel& operator=(const TConfigWindowModel&) = delete;

    TConfiguration& Configuration();
    const TConfiguration& Configuration() const;

    // Start-up: the defaults, then the default configuration file of the folder loaded and applied.
    // True when that file was corrupt (it has been reported); showWindow then runs first, before the
    // warning, so that the window is on the screen when the warning comes.
    bool Startup(const std::string& folder, const std::function<void()>& showWindow = {});

    // "Configuration - " and the file name without its folder.
    std::string Title() const;
    // The enabled state of "&Save File": the configuration's modified flag.
    bool SaveEnabled() const;

    // File commands. Errors of reading and writing are shown in an "Error" box.
    // Asks "Save changes to <name>?" when modified; true when the caller may go on (Yes and the save
    // left the configuration unmodified, or No, or nothing to save).
    bool ConfirmDiscard();
    void NewFile();
    void OpenFile();
    void SaveFile();
    void SaveFileAs();
    // The window closes: the configuration is applied.
    void Close();

    // Derived displays.
    std::string Immediate1Text() const;
    std::string Immediate2Text() const;
    std::string FormalsText() const;
    int NumberOfFormals() const;
    // The check boxes RAFk, RBFk and WFk of formal k are enabled while k is at most the number of
    // formals.
    bool FormalEnabled(int k) const;
    // The three rows of the encoding picture, with the last box of every row stretched to rightEdge
    // (never narrower than its bits).
    std::vector<TEncodingRow> EncodingPicture(int rightEdge) const;
    // The natural right edge: every bit of the word drawn.
    static int NaturalWidth() { return 32 * PixelsPerBit + 1; }

    // Instruction table: one row per opcode.
    int InstructionRows() const;
    static const char* ColumnTitle(int column);
    std::string InstructionCell(int row, int column) const;
    // Typing into a cell: names are cut to their leading run of letters and digits, representations
    // are kept as typed; the type column takes no typing. False when nothing was stored.
    bool SetInstructionCell(int row, int column, const std::string& text);
    // The type list over a type cell.
    static const std::vector<std::string>& TypeList(); // "R-type", "I-type", "J-type"
    static std::string TypeText(int type);
    // A choice from the type list: the type of row, or of every selected row when several are selected.
    void ChooseType(int row, const std::vector<int>& selectedRows, int type);
    // The top of the type list in grid coordinates: at the row, kept inside the grid and below the
    // title row.
    static int TypeListTop(int cellTop, int titleBottom, int gridHeight, int listHeight);

    // Extra registers grid: ten one-line cells.
    static int ExtraRegisterRows();
    std::string ExtraRegisterCell(int row) const;
    void SetExtraRegisterCell(int row, const std::string& text);

    // A key typed in one of the two grids.
    void KeyTyped();

private:
    std::string ShortFileName() const;
    void ShowError(const std::string& text);

    TProgram& program_;
};

} // namespace dravik
