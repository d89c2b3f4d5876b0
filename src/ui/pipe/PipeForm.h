#pragma once
// The pipelined architecture window ("Pipelined Architecture - " and the project's file name): the
// live drawing of the pipelined datapath, the clock panel below it and the commands of the pipelined
// project. The window owns the functionality table, the simulator (whose components write into the
// drawing) and the project; every command is an operation of the project or the simulator.
#include "ui/widgets/DatapathForm.h"

#include <array>
#include <memory>

namespace dravik {

class TActivityForm;
class TPipeCode;
class TPipeCodeForm;
class TPipeDrawing;
class TPipeProject;
class TPSimulator;
class TUsageForm;

class TPipeForm final : public TArchitectureForm {
    Q_OBJECT

public:
    TPipeForm(TProgram& program, TUserInterface& userInterface, TViewSettings& view,
              QWidget* parent = nullptr);
    ~TPipeForm() override;

    TPSimulator& Simulator() { return *sim_; }
    TPipeProject& Project() { return *project_; }
    TPipeCode& Functionality() { return *code_; }
    TPipeDrawing* Drawing() const { return drawing_; }
    TPipeCodeForm* FunctionalityForm() const { return codeForm_.get(); }
    // Null while the pipeline diagrams are disabled.
    TActivityForm* ActivityForm() const { return activityForm_.get(); }
    TUsageForm* UsageForm() const { return usageForm_.get(); }

    QAction* FunctionalityAction() const { return functionality_; }
    QAction* EnableDiagramsAction() const { return diagrams_; }
    QAction* ActivityDiagramAction() const { return activity_; }
    QAction* UsageDiagramAction() const { return usage_; }
    QAction* ForwardingAction() const { return forwarding_; }
    // The item for 0, 1 or 2 delay slots.
    QAction* DelaySlotAction(int delay) const { return delaySlots_.at(static_cast<std::size_t>(delay)); }

    void RefreshCommands() override;

protected:
    void CommitEdits() override;
    TMachineKind MachineKind() const override;
    std::unique_ptr<TRunMachine> CopyMachine(TProgram& program) override;

private:
    void BuildMenus();
    void ToggleDiagrams();
    static void ShowTool(QWidget& window);

    TPipeDrawing* drawing_ = nullptr;
    std::unique_ptr<TPipeCode> code_;
    std::unique_ptr<TPSimulator> sim_;
    std::unique_ptr<TPipeProject> project_;
    // Destroyed before the models they show.
    std::unique_ptr<TPipeCodeForm> codeForm_;
    std::unique_ptr<TActivityForm> activityForm_;
    std::unique_ptr<TUsageForm> usageForm_;
    QAction* functionality_ = nullptr;
    QAction* popupFunctionality_ = nullptr;
    QAction* diagrams_ = nullptr;
    QAction* activity_ = nullptr;
    QAction* usage_ = nullptr;
    QAction* forwarding_ = nullptr;
    std::array<QAction*, 3> delaySlots_{};
};

} // namespace dravik
