#pragma once
// The breakpoint window ("Breakpoints"): two groups of five rows, "Organisational Registers" (enabled,
// register chosen from a list, value) and "Register File Registers" (enabled, register number, value),
// bound to the breakpoint slots. The slots are not owned. Every field commits when it is left; Enter
// moves the focus to the first group so that the field being edited is left.
//
// Closing the window, like Hide Form, only hides it and reports Hidden.
#include <QMainWindow>

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;

namespace dravik {

class TBreakpoints;
class TEditInteger;
class TUserInterface;

class TBreakForm : public QMainWindow {
    Q_OBJECT

public:
    static constexpr const char* Caption = "Breakpoints";

    TBreakForm(TBreakpoints& breakpoints, TUserInterface& userInterface, QWidget* parent = nullptr);
    ~TBreakForm() override;

    // Every control from the slots (the kernel reads the value texts again before a run).
    void Refresh();

    QGroupBox* OrganisationalGroup() const { return groups_[0]; }
    QGroupBox* RegisterFileGroup() const { return groups_[1]; }
    // Slot 0 to 9.
    QCheckBox* EnabledBox(int slot) const { return enabled_[static_cast<std::size_t>(slot)]; }
    QLineEdit* ValueField(int slot) const { return values_[static_cast<std::size_t>(slot)]; }
    // Slots 0 to 4.
    QComboBox* RegisterList(int slot) const { return lists_[static_cast<std::size_t>(slot)]; }
    // Slots 5 to 9.
    TEditInteger* RegisterField(int slot) const { return numbers_[static_cast<std::size_t>(slot - 5)]; }
    QAction* BaseAction(int base) const { return base_[static_cast<std::size_t>(base)]; }
    QAction* HideAction() const { return hide_; }
    QAction* AboutAction() const { return about_; }
    QMenu* PopupMenu() const { return popup_; }

signals:
    void Hidden();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    QLineEdit* MakeValueField(int slot, QWidget* parent);
    void ShowValues();
    void HideForm();

    TBreakpoints& breakpoints_;
    TUserInterface& userInterface_;
    std::array<QGroupBox*, 2> groups_{};
    std::array<QCheckBox*, 10> enabled_{};
    std::array<QLineEdit*, 10> values_{};
    std::array<QComboBox*, 5> lists_{};
    std::array<TEditInteger*, 5> numbers_{};
    std::array<QAction*, 3> base_{};
    QAction* hide_ = nullptr;
    QAction* about_ = nullptr;
    QMenu* popup_ = nullptr;
};

} // namespace dravik
