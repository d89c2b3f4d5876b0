#pragma once
// The pipelined project: the ".ppr" file that names the pipeline functionality, instruction memory and
// data memory files and holds the data memory access time, the forwarding switch and the number of
// delay slots, with the commands of the pipelined window (the shared flows of TProjectBase, the two
// pipeline settings and the pipeline diagrams). The functionality table is the project's control
// component; every change to it, to a setting or to either memory marks the project modified.
#include <cstdint>
#include <string>

#include "machine/ProjectBase.h"
#include "pipe/PipeCode.h"

namespace dravik {

class TPSimulator;

inline constexpr const char* PipeProjectCorruptText =
    "File Format Corrupt; memory modules and pipeline functionality not loaded";

class TPipeProject final : public TProjectBase, private TPipeCodeListener {
public:
    static constexpr const char* Caption = "Pipelined Architecture";

    // The simulator and the functionality table outlive the project. The project becomes the table's
    // listener (see SetFunctionalityListener). The window runs NewProject next.
    TPipeProject(TPSimulator& simulator, TPipeCode& code);
    ~TPipeProject() override;

    TPSimulator& PSimulator() { return psim_; }
    TPipeCode& Functionality() { return code_; }
    // The functionality window's own listener: the project passes on what the table tells it.
    void SetFunctionalityListener(TPipeCodeListener* listener) { codeListener_ = listener; }

    // "Enable &Forwarding" and "&Delayed Branching": a change marks the project modified.
    bool Forwarding() const;
    void SetForwarding(bool on);
    void ToggleForwarding() { SetForwarding(!Forwarding()); }
    int DelaySlots() const;
    void SetDelaySlots(int slots); // limited to 0 to 2

    // "Enable Pipeline Diagrams": the check mark and the enabled state of the two diagram commands.
    bool DiagramsEnabled() const;
    void ToggleDiagrams();

    // Checks the cell being edited in the functionality window, then the kernel's reset command.
    void Reset() override;
    // Closing the window: asks to save changes; false when the window stays open.
    bool CanClose() { return ConfirmAndSave(); }

protected:
    std::string ControlFileName() const override { return code_.FunctionalityFileName(); }
    std::string ControlExtension() const override { return "pfu"; }
    void NewControl() override { code_.NewFunctionality(); }
    std::function<void()> ReadControl(const std::string& fileName) override;
    bool ControlModified() override { return code_.Modified(); }
    std::optional<std::string> ControlSaveName() override { return code_.SaveName(); }
    void WriteControl(const std::string& fileName) override { code_.WriteFunctionality(fileName); }
    void WriteExtraKeys(TFileIO& io) override;
    std::function<void()> ReadExtraKeys(TFileIO& io, bool& corrupt) override;
    void ApplyAccessTime(std::int32_t cycles) override;

private:
    void FunctionalityModified() override;
    void FunctionalityReplaced() override;

    TPSimulator& psim_;
    TPipeCode& code_;
    TPipeCodeListener* codeListener_ = nullptr;
};

} // namespace dravik
