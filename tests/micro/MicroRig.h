#pragma once
// A configuration, its views, the file reader and writer and a scripted user interface, with the
// control store built from them once the test has adjusted the configuration.
#include <optional>
#include <string>
#include <vector>

#include "common/FileIO.h"
#include "common/UserInterface.h"
#include "isa/Configuration.h"
#include "isa/Encoding.h"
#include "isa/Unravel.h"
#include "micro/MicroCode.h"

namespace dravik::test {

// Also records the captions of input boxes.
class TRecordingUserInterface : public TScriptedUserInterface {
public:
    std::vector<std::string> Captions;
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& value) override {
        Captions.push_back(caption);
        return TScriptedUserInterface::InputBox(caption, prompt, value);
    }
};

class TMicroRig {
public:
    TConfiguration Config;
    TEncoding Encoding{Config};
    TUnravel Unravel;
    TFileIO FileIO;
    TRecordingUserInterface UI;

    // 64 opcodes of which 0 to 2 are named add, lw and j.
    TMicroRig() {
        Config.SetOpcodeName(0, "add");
        Config.SetOpcodeName(1, "lw");
        Config.SetOpcodeName(2, "j");
    }

    // Applies the configuration and builds the control store (again).
    TMicroCode& Build() {
        Config.Apply(Encoding, Unravel);
        code_.reset();
        code_.emplace(Config, Encoding, Unravel, FileIO, UI);
        return *code_;
    }
    TMicroCode& Code() { return *code_; }

    // Fills rows from lines in the file form, starting at row 0.
    void Rows(const std::vector<std::string>& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            code_->ReadRowLine(static_cast<int>(i), lines[i]);
    }

private:
    std::optional<TMicroCode> code_;
};

} // namespace dravik::test
