/*
 * Turns the label texts of a TMicroCode into row numbers and reports the first text that does not
 * resolve. Run collects the labels of all rows before it looks up a single target, so an Adr cell
 * may name a label further down. Assemble wraps Run and puts its error to the user.
 */
#include "micro/MicroAssembler.h"

#include "common/Conversions.h"
#include "common/UserInterface.h"
#include "micro/MicroCode.h"

#include <algorithm>

namespace dravik {

namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string RowText(int row) {
    return HexText(static_cast<std::uint32_t>(row), 4);
}

} // namespace

// Both sides are folded to upper case, A to Z only, so "Loop" and "LOOP" are one key: the second
// is a duplicate, and either spelling finds the row.
bool TuLabels::TCaseLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Upper(x) < Upper(y); });
}

std::optional<TMicroError> TMicroAssembler::Run(TMicroCode& code) {
    labels_.Clear();
    lastError_.reset();
    // Cleared before the first pass, so that a return through fail leaves the microcode
    // unassembled.
    code.assembled_ = false;
    const auto fail = [this](TMicroPage page, int row, int col, std::string text) {
        lastError_ = TMicroError{page, row, col, std::move(text)};
        return lastError_;
    };

    // Label pass.
    for (int row = 0; row < code.MicroCodeSize(); ++row) {
        const std::string label = code.Cell(row, ColLabel);
        if (label.empty()) continue;
        if (!labels_.Add(label, row))
            return fail(TMicroPage::Microcode, row, ColLabel,
                        "Duplicate labels are not allowed (" + RowText(row) + ": " + label + ")");
    }

    // Address pass.
    for (int row = 0; row < code.MicroCodeSize(); ++row) {
        const std::string target = code.Cell(row, ColAdr);
        if (target.empty()) {
            // An empty Adr cell resets the address to row 0, so no number from an earlier assembly
            // stays behind.
            code.SetAddress(row, 0);
            continue;
        }
        const TuLabel* label = labels_.Find(target);
        if (label == nullptr)
            return fail(TMicroPage::Microcode, row, ColAdr,
                        "Undefined label (" + RowText(row) + ": " + target + ")");
        code.SetAddress(row, label->Row);
    }

    // Jump-table pass.
    for (int table = 1; table <= code.NumberOfJumpTables(); ++table) {
        for (int opcode = 0; opcode < code.NumberOfOpcodes(); ++opcode) {
            // The row is an opcode here, and column 0 gives its name for the error text.
            const std::string target = code.JumpCell(opcode, table);
            if (target.empty()) {
                code.SetJumpEntry(table, opcode, 0);
                continue;
            }
            const TuLabel* label = labels_.Find(target);
            if (label == nullptr)
                return fail(TMicroPage::JumpTables, opcode, table,
                            "Undefined label (" + code.JumpCell(opcode, 0) + ": " + target + ")");
            code.SetJumpEntry(table, opcode, label->Row);
        }
    }

    code.assembled_ = true;
    return std::nullopt;
}

bool TMicroAssembler::Assemble(TMicroCode& code, TUserInterface& userInterface, const std::string& message) {
    const auto error = Run(code);
    if (!error) return false;
    if (message.empty()) {
        userInterface.ShowMessageBox(error->Text, "Error", TMsgIcon::Error, TMsgButtons::Ok);
        return true;
    }
    // Only Cancel stops the caller. After OK the microcode keeps the addresses resolved so far and
    // still counts as not assembled.
    return userInterface.ShowMessageBox(error->Text + "\r\n" + message, "Error", TMsgIcon::Warning,
                                        TMsgButtons::OkCancel) == TMsgResult::Cancel;
}

} // namespace dravik
