#pragma once
// The configuration window: four pages (tabs along the bottom) whose controls are bound to the
// configuration through the window's core model, the File and Help menus and the pop-up menu. Closing
// the window (Hide Form or the close button) applies the configuration and reports Closed.
#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QModelIndex;
class QTabWidget;

namespace dravik {

class TConfigWindowModel;
class TEncodingPicture;
class TExtraRegistersModel;
class TInstructionTableModel;
class TNewStringGrid;
class TPowerSpin;
class TUserInterface;

class TConfigForm : public QMainWindow {
    Q_OBJECT

public:
    TConfigForm(TConfigWindowModel& model, TUserInterface& userInterface, QWidget* parent = nullptr);
    ~TConfigForm() override;

    // Every control, the title and the Save File command from the configuration.
    void Refresh();

    QTabWidget* Pages() const { return pages_; }
    TNewStringGrid* InstructionGrid() const { return instructionGrid_; }
    TNewStringGrid* ExtraRegistersGrid() const { return extraGrid_; }
    QListWidget* TypeListBox() const { return typeList_; }
    TEncodingPicture* Picture() const { return picture_; }
    QAction* NewAction() const { return newAction_; }
    QAction* OpenAction() const { return openAction_; }
    QAction* SaveAction() const { return saveAction_; }
    QAction* SaveAsAction() const { return saveAsAction_; }
    QAction* HideAction() const { return hideAction_; }
    QAction* AboutAction() const { return aboutAction_; }
    QMenu* PopupMenu() const { return popupMenu_; }

signals:
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildGeneralPage();
    QWidget* BuildEncodingPage();
    QWidget* BuildMicroPage();
    QWidget* BuildPipePage();
    void BuildMenus();

    // Binding helpers: each connects a control to a setting and registers how it is refreshed.
    void BindCheck(QCheckBox* box, std::function<bool()> get, std::function<void(bool)> set);
    void BindPower(TPowerSpin* spin, std::function<std::int32_t()> get,
                   std::function<void(std::int32_t)> set);
    QGroupBox* RadioPair(const QString& title, const QString& first, const QString& second, bool secondIsYes,
                         std::function<bool()> get, std::function<void(bool)> set);

    void Edited();      // a control changed a setting
    void UpdateState(); // title and Save File
    void CommitEdits(); // fields and cells still being edited
    void RunCommand(void (TConfigWindowModel::*command)());
    void RestCursor();

    void CurrentCellChanged(const QModelIndex& current);
    void ShowTypeList(const QModelIndex& index);
    void PlaceTypeList();
    void HideTypeList();
    void TypeChosen(QListWidgetItem* item);

    TConfigWindowModel& model_;
    TUserInterface& userInterface_;
    std::vector<std::function<void()>> refreshers_;

    QTabWidget* pages_ = nullptr;
    TNewStringGrid* instructionGrid_ = nullptr;
    TNewStringGrid* extraGrid_ = nullptr;
    TInstructionTableModel* instructionModel_ = nullptr;
    TExtraRegistersModel* extraModel_ = nullptr;
    QListWidget* typeList_ = nullptr;
    TEncodingPicture* picture_ = nullptr;

    QAction* newAction_ = nullptr;
    QAction* openAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* saveAsAction_ = nullptr;
    QAction* hideAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QMenu* popupMenu_ = nullptr;
    bool refreshing_ = false;
};

} // namespace dravik
