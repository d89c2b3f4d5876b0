#pragma once
// The microprogrammed project: the ".mpr" file that names the microcode, instruction memory and data
// memory files and holds the memory access time, with the commands of the microprogrammed window
// (the shared flows of TProjectBase, and Reset and Clock as this machine does them). The microcode is
// the project's control component; every change to it marks the project modified.
#include <cstdint>
#include <string>

#include "machine/ProjectBase.h"

namespace dravik {

class TMSimulator;
class TMicroCode;
class TMicroEditorModel;

inline constexpr const char* MicroProjectCorruptText =
    "File Format Corrupt; memory modules and microcode not loaded";

class TMicroProject final : public TProjectBase {
public:
    // The simulator and the editor outlive the project; the editor is attached to the simulator so
    // that it follows uAR after every run and rewind. The window runs NewProject next.
    TMicroProject(TMSimulator& simulator, TMicroEditorModel& editor);
    ~TMicroProject() override;

    TMSimulator& MSimulator() { return msim_; }
    TMicroEditorModel& Editor() { return editor_; }
    TMicroCode& Code();

    // Commits the cell being typed in the microcode editor, then the kernel's reset command.
    void Reset() override;
    // Assembles first when the microcode is not assembled ("Proceed anyway?"); then one cycle, or the
    // "Cycles:" count when "multiple cycles" is checked. False when the clock was given up.
    bool Clock();
    // Closing the window: asks to save changes; false when the window stays open.
    bool CanClose() { return ConfirmAndSave(); }

protected:
    std::string ControlFileName() const override;
    std::string ControlExtension() const override { return "mco"; }
    void NewControl() override;
    std::function<void()> ReadControl(const std::string& fileName) override;
    bool ControlModified() override;
    std::optional<std::string> ControlSaveName() override;
    void WriteControl(const std::string& fileName) override;
    void ApplyAccessTime(std::int32_t cycles) override;

private:
    TMSimulator& msim_;
    TMicroEditorModel& editor_;
};

} // namespace dravik
