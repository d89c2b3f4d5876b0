#pragma once
// The microcode assembler: resolves the label texts of the microcode (Adr cells and jump-table cells)
// into row numbers, in three passes (labels, addresses, jump tables). The first error stops the
// assembly; what was resolved before it stays stored, rows and entries after it keep their numbers.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace dravik {

class TMicroCode;
class TUserInterface;

// The questions appended to an error report when the caller may go on anyway.
inline constexpr const char* ProceedAnywayText = "Proceed anyway?"; // before clocking
inline constexpr const char* SaveAnywayText = "Save anyway?";       // before saving the microcode file

// One labelled microcode row.
struct TuLabel {
    std::int32_t Row = 0;
};

// The label table of the microcode, built afresh by every assembly: sorted by label text, compared
// without regard to letter case.
class TuLabels {
public:
    void Clear() { labels_.clear(); }
    // Adds the label unless it is already present (in any letter case); returns whether it did.
    bool Add(const std::string& name, std::int32_t row) { return labels_.emplace(name, TuLabel{row}).second; }
    const TuLabel* Find(const std::string& name) const {
        const auto it = labels_.find(name);
        return it != labels_.end() ? &it->second : nullptr;
    }
    std::size_t Count() const { return labels_.size(); }

private:
    struct TCaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::map<std::string, TuLabel, TCaseLess> labels_;
};

// The two pages of the microcode editor.
enum class TMicroPage { Microcode, JumpTables };

// Where an assembly stopped: the page and cell the editor shows, and the error text.
struct TMicroError {
    TMicroPage Page = TMicroPage::Microcode;
    int Row = 0; // microcode row, or opcode on the jump-table page
    int Col = 0; // grid column (Label 1, Adr 9; jump table t in column t)
    std::string Text;
};

class TMicroAssembler {
public:
    // The three passes; fills the Adr fields and jump-table entries and sets the microcode's Assembled
    // state. Returns the first error, if any.
    std::optional<TMicroError> Run(TMicroCode& code);
    // Run, then report an error: with an empty message in an "Error" box (error icon), and true is
    // returned; with a message, the error, CR LF and the message in an "Error" box with a warning icon
    // and OK/Cancel, and true is returned for Cancel, false for OK. No error returns false.
    bool Assemble(TMicroCode& code, TUserInterface& userInterface, const std::string& message);

    const TuLabels& Labels() const { return labels_; }
    // The error of the last assembly (empty after one that succeeded).
    const std::optional<TMicroError>& LastError() const { return lastError_; }

private:
    TuLabels labels_;
    std::optional<TMicroError> lastError_;
};

} // namespace dravik
