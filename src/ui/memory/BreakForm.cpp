/*
 * Edits a fixed set of breakpoint slots that belong to the core object, not to the window. The
 * controls are indexed by slot: the lower slots pick a register from a list, the upper ones take a
 * register number, and each has a check box and a value. User input goes to the slots through
 * tool::Guarded, and a text field that is left is rewritten from its slot. Refresh carries the
 * whole state the other way. Hiding and closing first take the focus from the field in use,
 * because leaving a field is what commits it.
 */
#include "ui/memory/BreakForm.h"

#include "machine/Breakpoints.h"
#include "ui/app/AboutForm.h"
#include "ui/memory/ToolSupport.h"
#include "ui/widgets/EditInteger.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

namespace dravik {

using tool::Q;

namespace {

constexpr int ValueCharacters = 11;
constexpr int NumberCharacters = 3;

// Measures a run of zeros in the widget's own font and adds 12 pixels of room, so field widths
// follow the font.
int TextWidth(const QWidget* widget, int characters) {
    return QFontMetrics(widget->font()).horizontalAdvance(QString(characters, QLatin1Char('0'))) + 12;
}

} // namespace

TBreakForm::TBreakForm(TBreakpoints& breakpoints, TUserInterface& userInterface, QWidget* parent)
    : QMainWindow(parent, Qt::Window), breakpoints_(breakpoints), userInterface_(userInterface) {
    setObjectName(QStringLiteral("BreakForm"));
    setWindowTitle(QString::fromLatin1(Caption));
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    groups_[0] = new QGroupBox(QStringLiteral("Organisational Registers"), central);
    groups_[1] = new QGroupBox(QStringLiteral("Register File Registers"), central);
    for (QGroupBox* group : groups_) {
        // Enter moves the focus here, so the group must be able to take it.
        group->setFocusPolicy(Qt::ClickFocus);
        layout->addWidget(group);
    }

    auto* org = new QGridLayout(groups_[0]);
    for (int slot = 0; slot < TBreakpoints::OrganisationalSlots; ++slot) {
        const auto at = static_cast<std::size_t>(slot);
        enabled_[at] = new QCheckBox(groups_[0]);
        lists_[at] = new QComboBox(groups_[0]);
        lists_[at]->setEditable(false);
        lists_[at]->setObjectName(QStringLiteral("Register%1").arg(slot));
        org->addWidget(enabled_[at], slot, 0);
        org->addWidget(lists_[at], slot, 1);
        org->addWidget(new QLabel(QStringLiteral("="), groups_[0]), slot, 2);
        org->addWidget(MakeValueField(slot, groups_[0]), slot, 3);
        // QComboBox emits activated only for a choice by the user, not for setCurrentIndex. The
        // index is handed on as it is, so the list must keep the order of Choices.
        connect(lists_[at], &QComboBox::activated, this, [this, slot](int index) {
            tool::Guarded(userInterface_, [&] { breakpoints_.SelectChoice(slot, index); });
        });
    }

    auto* file = new QGridLayout(groups_[1]);
    for (int slot = TBreakpoints::OrganisationalSlots; slot < TBreakpoints::Slots; ++slot) {
        const auto at = static_cast<std::size_t>(slot);
        // Slots count on from the first group while grid rows and numbers_ start at 0: with five
        // slots in the first group, slot 7 is row 2. RegisterField in the header subtracts a
        // literal 5, which has to agree with OrganisationalSlots.
        const int row = slot - TBreakpoints::OrganisationalSlots;
        enabled_[at] = new QCheckBox(groups_[1]);
        auto* number = new TEditInteger(userInterface_, groups_[1]);
        number->setObjectName(QStringLiteral("Register%1").arg(slot));
        number->setFixedWidth(TextWidth(number, NumberCharacters));
        number->installEventFilter(this);
        numbers_[static_cast<std::size_t>(row)] = number;
        file->addWidget(enabled_[at], row, 0);
        file->addWidget(new QLabel(QStringLiteral("R"), groups_[1]), row, 1);
        file->addWidget(number, row, 2);
        file->addWidget(new QLabel(QStringLiteral("="), groups_[1]), row, 3);
        file->addWidget(MakeValueField(slot, groups_[1]), row, 4);
        connect(number, &TEditInteger::Exited, this, [this, slot, number] {
            tool::Guarded(userInterface_,
                          [&] { breakpoints_.LeaveRegisterNumber(slot, number->text().toStdString()); });
            // Shows the slot's own text after the commit, so the field does not keep typed text
            // that the slot holds differently.
            number->setText(Q(breakpoints_.RegisterNumberText(slot)));
        });
    }
    // Runs after both groups are built, because it needs the check boxes of all slots.
    for (int slot = 0; slot < TBreakpoints::Slots; ++slot) {
        QCheckBox* box = enabled_[static_cast<std::size_t>(slot)];
        box->setObjectName(QStringLiteral("Enabled%1").arg(slot));
        connect(box, &QCheckBox::toggled, this, [this, slot](bool on) {
            tool::Guarded(userInterface_, [&] { breakpoints_.SetEnabled(slot, on); });
        });
    }
    setCentralWidget(central);
    // The menus come first: Refresh sets the check marks of the base actions, which are null until
    // BuildMenus has run.
    BuildMenus();
    Refresh();
}

TBreakForm::~TBreakForm() {
    // The child widgets are destroyed later, by the base class, when this class's members are
    // already gone. Their signals must not reach the handlers by then.
    tool::DisconnectChildren(this);
}

// Builds the value field for a slot of either group and stores it in values_. The slot sees the
// text twice: each keystroke goes to SetValueText, and leaving the field calls LeaveValue, after
// which the field shows the slot's text again.
QLineEdit* TBreakForm::MakeValueField(int slot, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("Value%1").arg(slot));
    field->setFixedWidth(TextWidth(field, ValueCharacters));
    field->installEventFilter(this);
    values_[static_cast<std::size_t>(slot)] = field;
    connect(field, &QLineEdit::textEdited, this, [this, slot](const QString& text) {
        tool::Guarded(userInterface_, [&] { breakpoints_.SetValueText(slot, text.toStdString()); });
    });
    connect(field, &QLineEdit::editingFinished, this, [this, slot, field] {
        tool::Guarded(userInterface_, [&] { breakpoints_.LeaveValue(slot); });
        field->setText(Q(breakpoints_.ValueText(slot)));
    });
    return field;
}

void TBreakForm::BuildMenus() {
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    base_ = tool::AddChoiceItems(view->addMenu(QStringLiteral("Base")), tool::BaseCaptions);
    view->addSeparator();
    hide_ = tool::AddAction(view, QStringLiteral("&Hide Form"), QKeySequence(Qt::Key_F4));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    about_ = tool::AddAction(help, QStringLiteral("&About..."));

    for (int i = 0; i < 3; ++i)
        connect(base_[static_cast<std::size_t>(i)], &QAction::triggered, this, [this, i] {
            // Refresh follows because the value texts depend on the base and the check marks of
            // all three actions have to match the slots' base.
            tool::Guarded(userInterface_, [&] {
                // A value being typed counts before the base changes.
                breakpoints_.ReadValues();
                breakpoints_.SetBase(i);
            });
            Refresh();
        });
    connect(hide_, &QAction::triggered, this, &TBreakForm::HideForm);
    connect(about_, &QAction::triggered, this, [this] { TAboutForm::Execute(this); });

    popup_ = new QMenu(this);
    // The pop-up menu holds the same action objects as the menu bar, so connections and check
    // marks are shared and need no second update.
    for (QAction* item : base_)
        popup_->addAction(item);
    popup_->addSeparator();
    popup_->addAction(hide_);
    for (QGroupBox* group : groups_) {
        group->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(group, &QWidget::customContextMenuRequested, this,
                [this, group](const QPoint& at) { popup_->popup(group->mapToGlobal(at)); });
    }
}

// Copies the slots into the controls. The check boxes and lists are blocked meanwhile, as
// setChecked would otherwise emit toggled and write back to the slot being read. The lists are
// emptied and refilled each time, so the choices may change between calls.
void TBreakForm::Refresh() {
    for (int slot = 0; slot < TBreakpoints::Slots; ++slot) {
        QCheckBox* box = enabled_[static_cast<std::size_t>(slot)];
        const QSignalBlocker blocker(box);
        box->setChecked(breakpoints_.Enabled(slot));
    }
    for (int slot = 0; slot < TBreakpoints::OrganisationalSlots; ++slot) {
        QComboBox* list = lists_[static_cast<std::size_t>(slot)];
        const QSignalBlocker blocker(list);
        list->clear();
        for (const TBreakpoints::TChoice& choice : breakpoints_.Choices(slot))
            list->addItem(Q(choice.Name));
        list->setCurrentIndex(breakpoints_.SelectedChoice(slot));
    }
    for (int slot = TBreakpoints::OrganisationalSlots; slot < TBreakpoints::Slots; ++slot)
        RegisterField(slot)->setText(Q(breakpoints_.RegisterNumberText(slot)));
    ShowValues();
    for (int i = 0; i < 3; ++i)
        base_[static_cast<std::size_t>(i)]->setChecked(i == breakpoints_.Base());
}

// setText does not emit textEdited, so showing the values does not feed them back through
// SetValueText.
void TBreakForm::ShowValues() {
    for (int slot = 0; slot < TBreakpoints::Slots; ++slot)
        values_[static_cast<std::size_t>(slot)]->setText(Q(breakpoints_.ValueText(slot)));
}

void TBreakForm::HideForm() {
    // The field being edited is left first.
    groups_[0]->setFocus();
    hide();
    emit Hidden();
}

// The focus moves while the window is still open, so a pending edit reaches its slot before Hidden
// is emitted.
void TBreakForm::closeEvent(QCloseEvent* event) {
    groups_[0]->setFocus();
    event->accept();
    emit Hidden();
}

// Installed on the value and register number fields. Enter is swallowed after the focus has moved,
// so a value field commits through its focus loss and not a second time through its own handling
// of the key. Other keys pass on unchanged.
bool TBreakForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            groups_[0]->setFocus();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace dravik
