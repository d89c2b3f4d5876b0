/*
 * Holds a project together: the simulator's data memory and instruction memory, a control
 * component reached through virtual-style hooks such as ReadControl and WriteControl, and the
 * memory access time. Opening runs in two phases, first reading the project file and its
 * components, then putting them to use and resetting the simulator. Saving likewise collects the
 * names first, then writes the components and last the project file that refers to them. The
 * modified flag and the listener behind Changed tie these paths to the display.
 */
#include "machine/ProjectBase.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "common/FileIO.h"
#include "isa/Program.h"
#include "machine/ArchSimulator.h"
#include "machine/DmemModel.h"

namespace dravik {

namespace {

namespace fs = std::filesystem;

bool HasFolder(const std::string& name) {
    return name.find_first_of("/\\") != std::string::npos;
}

std::string FolderOf(const std::string& fileName) {
    fs::path p(fileName);
    return p.has_parent_path() ? p.parent_path().string() : std::string();
}

// A decimal integer, blanks around it allowed; nullopt for any other text.
std::optional<long long> DecimalInteger(const std::string& text) {
    auto first = text.find_first_not_of(' ');
    auto last = text.find_last_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars accepts a leading minus but not a plus, so the plus is skipped by hand.
    if (*begin == '+') ++begin;
    long long value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec == std::errc::result_out_of_range && ptr == end) return *begin == '-' ? -1000 : 1000;
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

} // namespace

// The file name and access time are taken from kind_, not from the moved-from parameter, so kind_
// must be declared before both members in the class.
TProjectBase::TProjectBase(TArchSimulator& simulator, TKind kind)
    : sim_(simulator), kind_(std::move(kind)), fileName_("Untitled." + kind_.Extension),
      accessTime_(kind_.NewAccessTime) {
    sim_.ImemModel().SetProjectListener(this);
    sim_.DmemModel().SetProjectListener(this);
}

// The memory models keep plain pointers to this object, so they are cleared here; the simulator
// must therefore outlive the project.
TProjectBase::~TProjectBase() {
    sim_.ImemModel().SetProjectListener(nullptr);
    sim_.DmemModel().SetProjectListener(nullptr);
}

TUserInterface& TProjectBase::UI() {
    return sim_.UI();
}

void TProjectBase::Changed() {
    if (listener_) listener_->ProjectChanged();
}

// Only the change from unmodified to modified reaches the listener; repeated marks, as from each
// key typed into a grid, end at the first test.
void TProjectBase::MarkModified() {
    if (modified_) return;
    modified_ = true;
    Changed();
}

// Holds only while the project and its three components all carry their default names and neither
// the project nor a memory has unsaved changes. Saving one component under another name is enough
// to end it.
bool TProjectBase::ShowsFirstUseHint() const {
    const TDmemModel& data = sim_.DmemModel();
    const TImemModel& code = sim_.ImemModel();
    return !modified_ && fileName_ == "Untitled." + kind_.Extension && !data.Modified() &&
           data.DataFileName() == TDmemModel::DefaultFileName && !code.Modified() &&
           code.CodeFileName() == TImemModel::DefaultFileName &&
           ControlFileName() == "Untitled." + ControlExtension();
}

std::string TProjectBase::Title() const {
    return kind_.WindowKind + " - " + FileNameWithoutFolder(fileName_);
}

void TProjectBase::SetFileName(const std::string& name) {
    fileName_ = name;
}

// True means the caller may replace the project: nothing was unsaved, the user answered No, or the
// save went through. A Yes whose save is cancelled in a later dialog returns false, like Cancel.
bool TProjectBase::ConfirmAndSave() {
    if (!modified_) return true;
    switch (UI().ShowMessageBox("Save changes to " + FileNameWithoutFolder(fileName_) + "?", "Confirm",
                                TMsgIcon::Question, TMsgButtons::YesNoCancel)) {
    case TMsgResult::No:
        return true;
    case TMsgResult::Yes:
        return SaveProject() && !modified_;
    default:
        return false;
    }
}

// Asks nothing and drops unsaved work, so any confirmation has to come before the call. The flag
// is cleared after the components and the reset have run, which discards marks they set on the
// way.
void TProjectBase::NewProject() {
    sim_.DmemModel().NewData();
    sim_.ImemModel().NewCode();
    NewControl();
    accessTime_ = kind_.NewAccessTime;
    ApplyAccessTime(accessTime_);
    SetFileName("Untitled." + kind_.Extension);
    Reset();
    modified_ = false;
    Changed();
}

bool TProjectBase::OpenProjectCommand() {
    return OpenWithDialog(kind_.OpenTitle, std::string());
}

bool TProjectBase::OpenExampleCommand(const std::string& examplesFolder) {
    return OpenWithDialog("Open Example", examplesFolder);
}

// The question about unsaved changes must come first, because Open replaces the components without
// asking.
bool TProjectBase::OpenWithDialog(const std::string& title, const std::string& folder) {
    if (!ConfirmAndSave()) return false;
    TFileDialog dialog{title, kind_.Filter, kind_.Extension, "", true, false, folder};
    auto name = UI().OpenDialog(dialog);
    if (!name) return false;
    Open(*name);
    return true;
}

std::string TProjectBase::ResolvedName(const std::string& stored, const std::string& untitled,
                                       const std::string& folder) const {
    // The search folders take precedence over the project's own folder, in their order, and the
    // first one that holds the file wins.
    for (const std::string& first : searchFolders_)
        if (const std::string found = TFileIO::ResolveFileName(stored, first); fs::exists(found)) return found;
    const std::string full = TFileIO::ResolveFileName(stored, folder);
    // A component that was never named has no file: it starts empty.
    if (stored == untitled && !fs::exists(full)) return std::string();
    // A named file that is missing still yields its full path, so that reading it raises an error;
    // only an untitled, absent component gives the empty string that Open takes as "start empty".
    return full;
}

void TProjectBase::Open(const std::string& fileName) {
    TFileIO& io = sim_.Program().FileIO();
    bool corrupt = false;
    io.SetFileName(fileName);
    io.OpenRead(TFileKind::Project);
    const std::string control = io.ReadString(kind_.ControlKey, corrupt);
    const std::string code = io.ReadString("InstructionMemory", corrupt);
    const std::string data = io.ReadString("DataMemory", corrupt);
    const std::int32_t accessTime = io.ReadInteger("MemoryAccessTime", corrupt);
    // The extra keys are read now, but their effect is returned as a function, which runs only
    // after the component files have been read too.
    const std::function<void()> useExtraKeys = ReadExtraKeys(io, corrupt);
    io.Close();
    // A project file that does not read whole opens nothing, as a component file that cannot be read:
    // taking its name or settings over the open project's components would let Save Project write
    // those components, with edits the user declined to save, under this project's name.
    if (corrupt) {
        UI().ShowMessageBox(kind_.CorruptText, "Warning", TMsgIcon::Information, TMsgButtons::Ok);
        return;
    }

    // Every component file is read before anything changes: one that cannot be read raises its error
    // here and the open project stays exactly as it was.
    TDmemModel& dataModel = sim_.DmemModel();
    TImemModel& codeModel = sim_.ImemModel();
    // An optional left empty marks a component without a file, which is cleared further down
    // instead of loaded.
    std::optional<TDmemModel::TDataFile> dataFile;
    std::optional<TImemModel::TCodeFile> codeFile;
    std::function<void()> useControl;
    const std::string folder = FolderOf(fileName);
    const std::string dataName = ResolvedName(data, TDmemModel::DefaultFileName, folder);
    const std::string codeName = ResolvedName(code, TImemModel::DefaultFileName, folder);
    const std::string controlName = ResolvedName(control, "Untitled." + ControlExtension(), folder);
    if (!dataName.empty()) dataFile = dataModel.ReadDataFile(dataName);
    if (!codeName.empty()) codeFile = codeModel.ReadCodeFile(codeName);
    if (controlName.empty())
        useControl = [this] { NewControl(); };
    else
        useControl = ReadControl(controlName);

    // From here on the open project is being changed, so a step that can fail on its input belongs
    // above. The clamp accepts odd values in the file: 0 becomes 1 and 25 becomes 9.
    accessTime_ = std::clamp(accessTime, 1, 9);
    ApplyAccessTime(accessTime_);
    if (useExtraKeys) useExtraKeys();
    SetFileName(fileName);
    if (dataFile)
        dataModel.UseDataFile(*dataFile);
    else
        dataModel.NewData();
    if (codeFile)
        codeModel.UseCodeFile(*codeFile);
    else
        codeModel.NewCode();
    useControl();
    modified_ = false; // also when the reset below raises an error
    Reset();
    modified_ = false;
    Changed();
}

// Returns nullopt when a dialog was cancelled. Inside a returned set, an empty component name
// means that component needs no writing.
std::optional<TProjectBase::TSaveNames> TProjectBase::ChooseSaveNames(bool askProjectName) {
    TSaveNames names;
    // Cancelling any dialog stops the whole save before a file is written: a project never names a
    // component file that was not written with it. A component whose file is there and that has no
    // unsaved changes is not written again: its file may hold more than the window shows (comments,
    // lines that did not assemble, lines beyond the code range).
    const auto mustWrite = [](bool modified, const std::string& name, const std::string& untitled) {
        // A file whose existence cannot be determined counts as missing, so its component is
        // written again. An unmodified "loop.cod" is skipped while it is on disk but written if it
        // has been deleted.
        std::error_code error;
        return modified || name == untitled || !fs::exists(name, error);
    };
    TDmemModel& data = sim_.DmemModel();
    // Finishing the open cell may itself set the modified flag, so this must precede the test;
    // otherwise the last entry could be left out of the save. The same holds for the code below.
    data.CommitEdit();
    if (mustWrite(data.Modified(), data.DataFileName(), TDmemModel::DefaultFileName)) {
        names.Data = data.SaveDataName();
        if (!names.Data) return std::nullopt;
    }
    TImemModel& code = sim_.ImemModel();
    code.CommitEdit();
    if (mustWrite(code.Modified(), code.CodeFileName(), TImemModel::DefaultFileName)) {
        names.Code = code.SaveCodeName();
        if (!names.Code) return std::nullopt;
    }
    if (mustWrite(ControlModified(), ControlFileName(), "Untitled." + ControlExtension())) {
        names.Control = ControlSaveName();
        if (!names.Control) return std::nullopt;
    }
    names.Project = fileName_;
    if (askProjectName) {
        TFileDialog dialog{kind_.SaveTitle, kind_.Filter, kind_.Extension, fileName_, false, true};
        auto project = UI().SaveDialog(dialog);
        if (!project) return std::nullopt;
        names.Project = *project;
    }
    return names;
}

// The project file goes last because WriteProject stores the components' current names, which the
// writes before it have just set. If a component write throws, the project file is left untouched,
// though components already written stay written.
bool TProjectBase::SaveUnder(bool askProjectName) {
    const auto names = ChooseSaveNames(askProjectName);
    if (!names) return false;
    if (names->Data) sim_.DmemModel().WriteData(*names->Data);
    if (names->Code) sim_.ImemModel().WriteCode(*names->Code);
    if (names->Control) WriteControl(*names->Control);
    WriteProject(names->Project);
    return true;
}

bool TProjectBase::SaveProject() {
    // An untitled project asks for its name after the names of its untitled components.
    return SaveUnder(fileName_ == "Untitled." + kind_.Extension);
}

bool TProjectBase::SaveProjectAs() {
    return SaveUnder(true);
}

// Relative to the folder of fileName_, so that member must already hold the target project's name.
// ResolvedName does the reverse when the project is opened.
std::string TProjectBase::StoredName(const std::string& component) const {
    if (!HasFolder(component)) return component;
    return TFileIO::RelativeFileName(component, FolderOf(fileName_));
}

void TProjectBase::WriteProject(const std::string& fileName) {
    TFileIO& io = sim_.Program().FileIO();
    const std::string previous = fileName_;
    fileName_ = fileName; // names are stored relative to the new project file's folder
    try {
        io.SetFileName(fileName);
        io.OpenWrite();
        io.WriteLine(kind_.Section);
        io.WriteString(kind_.ControlKey, StoredName(ControlFileName()));
        io.WriteString("InstructionMemory", StoredName(sim_.ImemModel().CodeFileName()));
        io.WriteString("DataMemory", StoredName(sim_.DmemModel().DataFileName()));
        io.WriteInteger("MemoryAccessTime", accessTime_);
        WriteExtraKeys(io);
        io.Close();
    } catch (...) {
        // After a failed write the project keeps its former name and its modified flag, and the
        // caller receives the original error.
        fileName_ = previous;
        throw;
    }
    modified_ = false;
    Changed();
}

// Sets the flag and notifies even when the value stays the same, unlike MarkModified.
void TProjectBase::SetMemoryAccessTime(std::int32_t cycles) {
    accessTime_ = std::clamp(cycles, 1, 9);
    ApplyAccessTime(accessTime_);
    modified_ = true;
    Changed();
}

void TProjectBase::AskMemoryAccessTime() {
    auto text =
        UI().InputBox("Memory Access Time", "Enter Memory Access Time (1-9):", std::to_string(accessTime_));
    if (!text) return;
    auto value = DecimalInteger(*text);
    // Text that is not a number becomes 1. Clamping happens in long long before the narrowing:
    // 4294967301 gives 9, whereas narrowing first would wrap it to 5.
    SetMemoryAccessTime(static_cast<std::int32_t>(std::clamp<long long>(value.value_or(1), 1, 9)));
    Reset();
}

void TProjectBase::SetTraceFileCommand() {
    TFileDialog dialog{"Set Trace File",
                       "Trace Files (*.tra)|*.tra|All Files (*.*)|*.*",
                       "tra",
                       TTraceWriter::DefaultFileName,
                       false,
                       true};
    auto name = UI().SaveDialog(dialog);
    if (!name) {
        traceAllowed_ = false;
        Changed();
        return;
    }
    TTraceWriter& trace = sim_.Trace();
    // The state is noted before the new file is chosen and restored afterwards, so a running trace
    // continues in the new file and a stopped one stays off.
    const bool on = trace.Enabled();
    trace.Choose(*name);
    trace.SetEnabled(on);
    traceAllowed_ = true;
    Changed();
}

bool TProjectBase::TraceOn() const {
    return sim_.Trace().Enabled();
}

// Has no effect while traceAllowed_ is false; choosing a file in SetTraceFileCommand sets it and
// cancelling that dialog clears it.
void TProjectBase::ToggleTrace() {
    if (!traceAllowed_) return;
    sim_.Trace().SetEnabled(!sim_.Trace().Enabled());
    Changed();
}

void TProjectBase::Reset() {
    sim_.ResetCommand();
}

} // namespace dravik
