#pragma once
// The project of an architecture window: the file that ties the machine's component files (data
// memory, instruction memory, and the control: pipeline functionality or microcode) together with the
// memory access time and the machine's own settings. The flows both machines share live here (new,
// open, save, save as, confirm-and-save, trace file, access time, title); each machine supplies its
// control component and its own keys.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/UserInterface.h"
#include "machine/ImemModel.h"

namespace dravik {

class TArchSimulator;
class TFileIO;

// The window learns here that the title, the modified state or the trace commands changed.
class TProjectListener {
public:
    virtual ~TProjectListener() = default;
    virtual void ProjectChanged() {}
};

class TProjectBase : public TProjectModifiedListener {
public:
    struct TKind {
        std::string WindowKind; // "Pipelined Architecture"
        std::string Extension;  // "ppr"
        std::string Section;    // "[Pipelined Architecture Project]"
        std::string ControlKey; // "PipelineFunctionality"
        std::string OpenTitle;  // "Load Pipeline Project"
        std::string SaveTitle;  // "Save Pipeline Project"
        std::string Filter;     // "Pipeline Project (*.ppr)|*.ppr|All Files (*.*)|*.*"
        std::string
            CorruptText; // "File Format Corrupt; memory modules and pipeline functionality not loaded"
        std::int32_t NewAccessTime; // 3
    };

    TProjectBase(TArchSimulator& simulator, TKind kind);
    ~TProjectBase() override;
    TProjectBase(const TProjectBase&) = delete;
    TProjectBase& operator=(const TProjectBase&) = delete;

    static constexpr const char* FirstUseHintText = "Open a project with File > Open Project... (Ctrl+O); "
                                                    "the bundled examples are in the examples folder";

    const std::string& FileName() const { return fileName_; }
    bool Modified() const { return modified_; }
    void MarkModified();
    void ProjectModified() override { MarkModified(); }
    void ComponentFileChanged() override { Changed(); }
    // The hint for a first use, shown while the window holds an untitled project in which nothing was
    // loaded or edited: the project and each of its component files untitled and unmodified. Empty
    // otherwise. The listener hears of every change that may end or bring it back.
    bool ShowsFirstUseHint() const;
    std::string FirstUseHint() const { return ShowsFirstUseHint() ? FirstUseHintText : std::string(); }
    std::string Title() const; // window kind, " - ", the file name without folder
    void SetListener(TProjectListener* listener) { listener_ = listener; }

    // Asks to save a modified project ("Confirm", Yes/No/Cancel); false when the caller must stop.
    bool ConfirmAndSave();
    void NewProject();
    // Confirm-and-save, the open dialog, then Open. False when stopped or cancelled.
    bool OpenProjectCommand();
    // File > Open Example...: the same, with the dialog titled "Open Example" in the examples folder
    // (the dialog's own choice when the folder is empty).
    bool OpenExampleCommand(const std::string& examplesFolder);
    // Reads a project file; component files are resolved against the project file's folder. All or
    // nothing: the project file and every component file it names are read in full before anything
    // changes, so a file that cannot be read raises EInOutError and leaves the project as it was
    // (name, settings, files, contents and modified states).
    void Open(const std::string& fileName);
    // Folders in which Open looks for each component file first, in order, before the project file's
    // own folder (a graded folder, then the check file's). None by default.
    void SetSearchFolders(std::vector<std::string> folders) { searchFolders_ = std::move(folders); }
    bool SaveProject();
    bool SaveProjectAs();
    // Saves the project under a name without asking (the headless runner, tests).
    void WriteProject(const std::string& fileName);

    std::int32_t MemoryAccessTime() const { return accessTime_; }
    // Limited to 1 to 9 and given to the data memory port; the project becomes modified.
    void SetMemoryAccessTime(std::int32_t cycles);
    // The "Memory Access Time" input box; on OK the time is set and the machine reset.
    void AskMemoryAccessTime();

    // The trace file: Set Trace File enables Generate Trace File once a file was chosen.
    void SetTraceFileCommand();
    bool TraceAllowed() const { return traceAllowed_; }
    bool TraceOn() const;
    void ToggleTrace();

    // Reset as the window's Reset button does it (pending edits committed first).
    virtual void Reset();

    TArchSimulator& Simulator() { return sim_; }

protected:
    // The control component: its file name, new, load, and its part of a project save: the name to
    // write under (its current one, or the one its Save As dialog gives while it is untitled; nullopt
    // when the user stopped), then the write under that name.
    virtual std::string ControlFileName() const = 0;
    virtual std::string ControlExtension() const = 0; // "pfu" or "mco"

    virtual void NewControl() = 0;
    // Reads the control file in full without using it (a file that cannot be read raises
    // EInOutError); the action returned puts it in use and cannot fail.
    virtual std::function<void()> ReadControl(const std::string& fileName) = 0;
    // Whether the control has unsaved changes, the cell being edited committed first.
    virtual bool ControlModified() = 0;
    virtual std::optional<std::string> ControlSaveName() = 0;
    virtual void WriteControl(const std::string& fileName) = 0;
    // The machine's own keys after MemoryAccessTime, and the settings they carry: read, then applied
    // by the action returned once the whole project was read.
    virtual void WriteExtraKeys(TFileIO& /*io*/) {}
    virtual std::function<void()> ReadExtraKeys(TFileIO& /*io*/, bool& /*corrupt*/) { return {}; }
    virtual void ApplyAccessTime(std::int32_t cycles) = 0;

    TUserInterface& UI();
    void Changed();

private:
    bool OpenWithDialog(const std::string& title, const std::string& folder);
    // The names a project save writes under, every one chosen before anything is written; no name for a
    // component file that is already saved.
    struct TSaveNames {
        std::optional<std::string> Data, Code, Control;
        std::string Project;
    };
    // The data memory, the instruction memory and the control in this order: nothing for one whose file
    // is there and that has no unsaved changes (the file stays as it is), else its current name or the
    // one its Save As dialog gives while it is untitled; then the project's own name when asked for.
    // Nullopt as soon as one dialog is cancelled.
    std::optional<TSaveNames> ChooseSaveNames(bool askProjectName);
    bool SaveUnder(bool askProjectName);
    void SetFileName(const std::string& name);
    std::string StoredName(const std::string& component) const;
    std::string ResolvedName(const std::string& stored, const std::string& untitled,
                             const std::string& folder) const;

    TArchSimulator& sim_;
    TKind kind_;
    TProjectListener* listener_ = nullptr;
    std::string fileName_;
    bool modified_ = false;
    std::int32_t accessTime_;
    bool traceAllowed_ = false;
    std::vector<std::string> searchFolders_;
};

} // namespace dravik
