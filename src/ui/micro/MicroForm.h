#pragma once
// The microprogrammed architecture window ("Microprogrammed Architecture - " and the project's file
// name): the live drawing of the bus datapath with the clock panel beside it, and the commands of the
// microprogrammed project. The window owns the control store, its editor model, the simulator (whose
// components write into the drawing) and the project; every command is an operation of the project
// or the simulator. Clock assembles the microcode first through the project.
#include "ui/widgets/DatapathForm.h"

#include <memory>

class QScrollArea;

namespace dravik {

class TMicroCode;
class TMicroCodeForm;
class TMicroDrawing;
class TMicroEditorModel;
class TMicroProject;
class TMSimulator;

class TMicroForm final : public TArchitectureForm {
    Q_OBJECT

public:
    TMicroForm(TProgram& program, TUserInterface& userInterface, TViewSettings& view,
               QWidget* parent = nullptr);
    ~TMicroForm() override;

    TMSimulator& Simulator() { return *sim_; }
    TMicroProject& Project() { return *project_; }
    TMicroCode& Code() { return *code_; }
    TMicroEditorModel& Editor() { return *editor_; }
    TMicroDrawing* Drawing() const { return drawing_; }
    QScrollArea* ScrollArea() const { return scroll_; }
    QAction* MicrocodeAction() const { return microcode_; }
    TMicroCodeForm* MicrocodeForm() const { return codeForm_.get(); }

protected:
    void Clock() override;
    void CommitEdits() override;
    void AfterRun() override;
    TMachineKind MachineKind() const override;
    std::unique_ptr<TRunMachine> CopyMachine(TProgram& program) override;

private:
    void BuildMenus();

    QScrollArea* scroll_ = nullptr;
    TMicroDrawing* drawing_ = nullptr;
    std::unique_ptr<TMicroCode> code_;
    std::unique_ptr<TMicroEditorModel> editor_;
    std::unique_ptr<TMSimulator> sim_;
    std::unique_ptr<TMicroProject> project_;
    std::unique_ptr<TMicroCodeForm> codeForm_; // destroyed before the editor it shows
    QAction* microcode_ = nullptr;
};

} // namespace dravik
