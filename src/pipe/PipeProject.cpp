/*
 * Ties a pipeline project to its simulator and functionality table. The forwarding, delay slot and
 * diagram settings are kept in the simulator and read back from it, so the project holds no copy
 * that could differ. Loading has two steps: the values are read first, then applied by functions
 * handed back to the caller. What the table reports passes through here to the window's listener,
 * if one is set.
 */
#include "pipe/PipeProject.h"

#include <memory>

#include "common/FileIO.h"
#include "pipe/PSimulator.h"

namespace dravik {

namespace {

TProjectBase::TKind PipeKind() {
    return {TPipeProject::Caption,
            "ppr",
            "[Pipelined Architecture Project]",
            "PipelineFunctionality",
            "Load Pipeline Project",
            "Save Pipeline Project",
            "Pipeline Project (*.ppr)|*.ppr|All Files (*.*)|*.*",
            PipeProjectCorruptText,
            TPSimulator::NewDataAccessTime};
}

} // namespace

TPipeProject::TPipeProject(TPSimulator& simulator, TPipeCode& code)
    : TProjectBase(simulator, PipeKind()), psim_(simulator), code_(code) {
    code_.SetListener(this);
    ApplyAccessTime(MemoryAccessTime());
}

TPipeProject::~TPipeProject() {
    // The table outlives the project, so it must not keep a pointer to it.
    code_.SetListener(nullptr);
}

bool TPipeProject::Forwarding() const {
    return psim_.Forwarding();
}

void TPipeProject::SetForwarding(bool on) {
    if (on == psim_.Forwarding()) return;
    psim_.SetForwarding(on);
    MarkModified();
    Changed(); // the check mark
}

int TPipeProject::DelaySlots() const {
    return psim_.DelaySlots();
}

void TPipeProject::SetDelaySlots(int slots) {
    // The simulator may limit the value, so the result is compared, not the argument: with 2 slots
    // set, a request for 5 leaves 2 and the project stays unmodified.
    const int before = psim_.DelaySlots();
    psim_.SetDelaySlots(slots);
    if (psim_.DelaySlots() == before) return;
    MarkModified();
    Changed();
}

bool TPipeProject::DiagramsEnabled() const {
    return psim_.DiagramsEnabled();
}

void TPipeProject::ToggleDiagrams() {
    // Unlike the two settings above, this is not written to the project file, so it does not mark
    // the project modified.
    psim_.EnableDiagrams(!psim_.DiagramsEnabled());
    Changed();
}

void TPipeProject::Reset() {
    code_.CheckCurrentCell();
    TProjectBase::Reset();
}

void TPipeProject::WriteExtraKeys(TFileIO& io) {
    io.WriteBoolean("Forwarding", psim_.Forwarding());
    io.WriteInteger("DelaySlot", psim_.DelaySlots());
}

std::function<void()> TPipeProject::ReadExtraKeys(TFileIO& io, bool& corrupt) {
    // Applied once the whole project has been read; the caller clears the modified state afterwards.
    const bool forwarding = io.ReadBoolean("Forwarding", corrupt);
    const std::int32_t slots = io.ReadInteger("DelaySlot", corrupt);
    // The values are captured by copy, so the function does not depend on io when it runs later.
    return [this, forwarding, slots] {
        SetForwarding(forwarding);
        SetDelaySlots(slots);
    };
}

std::function<void()> TPipeProject::ReadControl(const std::string& fileName) {
    // The file is read now, but the table stays as it is until the returned function runs. Shared
    // ownership keeps that function copyable, as std::function requires, without copying the
    // file's contents.
    auto file = std::make_shared<const TPipeCode::TFunctionalityFile>(code_.ReadFunctionalityFile(fileName));
    return [this, file] { code_.UseFunctionalityFile(*file); };
}

void TPipeProject::ApplyAccessTime(std::int32_t cycles) {
    psim_.SetMemoryAccessTime(cycles);
}

void TPipeProject::FunctionalityModified() {
    MarkModified();
    if (codeListener_ != nullptr) codeListener_->FunctionalityModified();
}

void TPipeProject::FunctionalityReplaced() {
    Changed(); // a new, loaded or saved table may end the first-use hint
    if (codeListener_ != nullptr) codeListener_->FunctionalityReplaced();
}

} // namespace dravik
