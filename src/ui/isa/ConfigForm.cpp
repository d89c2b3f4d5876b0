/*
 * Builds the window's pages and menus and keeps controls and configuration in step in both
 * directions. A bound control gets a handler that writes its setting and a closure in refreshers_
 * that reads it back. An edit goes through Edited to Refresh, which runs the closures in the order
 * of the list, syncs the two table models and ends in UpdateState. The refreshing_ flag and the
 * signal blockers keep values written by a refresh from coming back as edits. Menu commands for
 * files first commit what is still being typed, then act on the core model, then refresh. The list
 * of instruction types floats over the instruction grid and follows its current cell.
 */
#include "ui/isa/ConfigForm.h"

#include "isa/ConfigWindowModel.h"
#include "isa/Configuration.h"
#include "ui/app/AboutForm.h"
#include "ui/app/ScreenFit.h"
#include "ui/isa/ConfigTableModels.h"
#include "ui/isa/EncodingPicture.h"
#include "ui/widgets/NewStringGrid.h"
#include "ui/widgets/PowerSpin.h"
#include "ui/widgets/WholeSpin.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace dravik {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A read-only field of a derived value.
QLineEdit* ReadOnlyField(const QString& name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    // Keeps the field out of the Tab order and away from mouse clicks, so the focus moves only
    // among controls that can be changed.
    field->setFocusPolicy(Qt::NoFocus);
    field->setMaximumWidth(60);
    return field;
}

} // namespace

// The order matters: BuildMenus attaches the pop-up menu to pages_, and Refresh needs every page
// built and ends in UpdateState, which uses saveAction_. RestCursor comes last, once the
// instruction table has its rows.
TConfigForm::TConfigForm(TConfigWindowModel& model, TUserInterface& userInterface, QWidget* parent)
    : QMainWindow(parent), model_(model), userInterface_(userInterface) {
    setObjectName(QStringLiteral("ConfigForm"));
    pages_ = new QTabWidget(this);
    pages_->setTabPosition(QTabWidget::South);
    pages_->addTab(BuildGeneralPage(), QStringLiteral("General Options"));
    pages_->addTab(BuildEncodingPage(), QStringLiteral("Instruction Encoding"));
    pages_->addTab(BuildMicroPage(), QStringLiteral("Microprogrammed Architecture"));
    pages_->addTab(BuildPipePage(), QStringLiteral("Pipelined Architecture"));
    pages_->setCurrentIndex(0);
    setCentralWidget(pages_);
    BuildMenus();
    // expandedTo takes the larger value in each direction: a hint of 700 x 600 asks for 760 x 600.
    ResizeToScreen(*this, sizeHint().expandedTo(QSize(760, 560)));
    // Installed on the application because ShortcutOverride goes to the widget with the focus,
    // which can accept it before the window sees it. Qt drops the filter by itself when the window
    // is destroyed.
    qApp->installEventFilter(this);
    Refresh();
    RestCursor();
}

// Lambdas connected with this as their context count as connections to the window, so
// disconnect(this) removes them along with the plain slots. findChildren searches the whole tree,
// down to the controls inside group boxes.
TConfigForm::~TConfigForm() {
    // The controls outlive the bindings while the base class destroys them (a field losing the focus
    // reports an edit): cut them off first.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

// ---------------------------------------------------------------------------------------------- binding

void TConfigForm::BindCheck(QCheckBox* box, std::function<bool()> get, std::function<void(bool)> set) {
    // toggled is emitted for setChecked as well as for a click, which is why the refresher below
    // blocks the box while it writes the value. Without the blocker each refresh would call set
    // again.
    connect(box, &QCheckBox::toggled, this, [this, set](bool on) {
        set(on);
        Edited();
    });
    refreshers_.push_back([box, get] {
        const QSignalBlocker blocker(box);
        box->setChecked(get());
    });
}

void TConfigForm::BindPower(TPowerSpin* spin, std::function<std::int32_t()> get,
                            std::function<void(std::int32_t)> set) {
    connect(spin, &TPowerSpin::ValueEdited, this, [this, spin, set] {
        // The same test in Edited would come too late here: set would already have written the
        // field's value over the setting that is being shown.
        if (refreshing_) return;
        set(spin->Value());
        Edited();
    });
    refreshers_.push_back([spin, get] {
        const QSignalBlocker blocker(spin);
        spin->SetValue(get());
    });
}

// Shows a yes/no setting as two radio buttons; secondIsYes tells which of them means true. With
// "Minimal Set", "Complete Set" and true, choosing the second calls set(true), and going back to
// the first unchecks the second and calls set(false). The group box has no parent yet: the layout
// that the caller adds it to gives it one.
QGroupBox* TConfigForm::RadioPair(const QString& title, const QString& first, const QString& second,
                                  bool secondIsYes, std::function<bool()> get,
                                  std::function<void(bool)> set) {
    auto* group = new QGroupBox(title);
    auto* layout = new QVBoxLayout(group);
    auto* a = new QRadioButton(first, group);
    auto* b = new QRadioButton(second, group);
    layout->addWidget(a);
    layout->addWidget(b);
    // The group is exclusive by default, so checking one button unchecks the other.
    auto* buttons = new QButtonGroup(group);
    buttons->addButton(a);
    buttons->addButton(b);
    QRadioButton* yes = secondIsYes ? b : a;
    QRadioButton* no = secondIsYes ? a : b;
    // Only the button for true is connected. Both buttons toggle on a change, so connecting the
    // other too would write the setting and refresh twice.
    connect(yes, &QRadioButton::toggled, this, [this, set](bool on) {
        set(on);
        Edited();
    });
    refreshers_.push_back([yes, no, get] {
        // Both buttons are blocked because checking one also toggles the other, and either way
        // round the button for true would report an edit.
        const QSignalBlocker blockYes(yes), blockNo(no);
        (get() ? yes : no)->setChecked(true);
    });
    return group;
}

// ---------------------------------------------------------------------------------------------- pages

QWidget* TConfigForm::BuildGeneralPage() {
    // The getters and setters built below keep a reference to this object and run long after this
    // method has returned. The core model must therefore keep the same TConfiguration object for
    // as long as the window lives, and change its contents instead of replacing it.
    TConfiguration& c = model_.Configuration();
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);

    auto* alu = new QGroupBox(QStringLiteral("ALU Operations"), page);
    auto* aluLayout = new QVBoxLayout(alu);
    auto* multDiv = new QCheckBox(QStringLiteral("Enable MULT and DIV"), alu);
    multDiv->setObjectName(QStringLiteral("AluDivAndMult"));
    aluLayout->addWidget(multDiv);
    BindCheck(
        multDiv, [&c] { return c.AluDivAndMult(); }, [&c](bool on) { c.SetAluDivAndMult(on); });
    grid->addWidget(alu, 0, 0);

    grid->addWidget(RadioPair(
                        QStringLiteral("Comparator Operations"), QStringLiteral("Minimal Set"),
                        QStringLiteral("Complete Set"), true, [&c] { return c.CompleteComparatorSet(); },
                        [&c](bool on) { c.SetCompleteComparatorSet(on); }),
                    1, 0);
    grid->addWidget(RadioPair(
                        QStringLiteral("Sign Extend"), QStringLiteral("Word only"),
                        QStringLiteral("Byte, Half or Word"), true, [&c] { return c.CompleteSignExtend(); },
                        [&c](bool on) { c.SetCompleteSignExtend(on); }),
                    0, 1);
    grid->addWidget(RadioPair(
                        QStringLiteral("Memory Operations"), QStringLiteral("Word only"),
                        QStringLiteral("Byte, Half or Word"), true,
                        [&c] { return c.CompleteMemoryOperations(); },
                        [&c](bool on) { c.SetCompleteMemoryOperations(on); }),
                    1, 1);

    auto* sizes = new QGroupBox(QStringLiteral("Memory Size"), page);
    auto* form = new QFormLayout(sizes);
    // Builds one row of the form: the limits are set first, then the spin is bound, so the value
    // arrives with the first Refresh. Both memories share the exponents 6 to 15.
    auto addSize = [&](const QString& name, const QString& caption, auto get, auto set) {
        auto* spin = new TPowerSpin(userInterface_, sizes);
        spin->setObjectName(name);
        spin->SetMinExponent(6);
        spin->SetMaxExponent(15);
        form->addRow(caption, spin);
        BindPower(spin, get, set);
    };
    addSize(
        QStringLiteral("DataMemorySize"), QStringLiteral("Data Memory Size"),
        [&c] { return c.DataMemorySize(); }, [&c](std::int32_t v) { c.SetDataMemorySize(v); });
    addSize(
        QStringLiteral("CodeMemorySize"), QStringLiteral("Code Memory Size\nDefault Code Range"),
        [&c] { return c.CodeMemorySize(); }, [&c](std::int32_t v) { c.SetCodeMemorySize(v); });
    grid->addWidget(sizes, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

QWidget* TConfigForm::BuildEncodingPage() {
    TConfiguration& c = model_.Configuration();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    auto* fields = new QFormLayout;
    top->addLayout(fields);
    // Like addSize on the general page, but the limits differ for each row and the spin is set to
    // arrows only.
    auto addCount = [&](const QString& name, const QString& caption, int minExponent, int maxExponent,
                        auto get, auto set) {
        auto* spin = new TPowerSpin(userInterface_, page);
        spin->setObjectName(name);
        spin->SetMinExponent(minExponent);
        spin->SetMaxExponent(maxExponent);
        spin->SetArrowsOnly(true);
        fields->addRow(caption, spin);
        BindPower(spin, get, set);
    };
    addCount(
        QStringLiteral("NumberOfOpcodes"), QStringLiteral("Number of Opcodes"), 4, 8,
        [&c] { return c.NumberOfOpcodes(); }, [&c](std::int32_t v) { c.SetNumberOfOpcodes(v); });
    addCount(
        QStringLiteral("NumberOfRegisters"), QStringLiteral("Number of Registers"), 2, 8,
        [&c] { return c.NumberOfRegisters(); }, [&c](std::int32_t v) { c.SetNumberOfRegisters(v); });

    QLineEdit* imm1 = ReadOnlyField(QStringLiteral("Immediate1Size"), page);
    QLineEdit* imm2 = ReadOnlyField(QStringLiteral("Immediate2Size"), page);
    QLineEdit* formals = ReadOnlyField(QStringLiteral("NumberOfFormals"), page);
    fields->addRow(QStringLiteral("Immediate 1 Size"), imm1);
    fields->addRow(QStringLiteral("Immediate 2 Size"), imm2);
    fields->addRow(QStringLiteral("Number of Formals"), formals);
    // These fields have no setter to bind. They depend on other settings, so they are read again
    // on each refresh, whichever control caused it.
    refreshers_.push_back([this, imm1, imm2, formals] {
        imm1->setText(Q(model_.Immediate1Text()));
        imm2->setText(Q(model_.Immediate2Text()));
        formals->setText(Q(model_.FormalsText()));
    });

    picture_ = new TEncodingPicture(model_, page);
    picture_->setObjectName(QStringLiteral("EncodingPicture"));
    top->addWidget(picture_, 1, Qt::AlignTop);

    // The window owns the table model, since a view does not take ownership of the model it is
    // given.
    instructionModel_ = new TInstructionTableModel(model_, this);
    instructionGrid_ = new TNewStringGrid(page);
    instructionGrid_->setObjectName(QStringLiteral("InstructionTable"));
    instructionGrid_->setModel(instructionModel_);
    instructionGrid_->horizontalHeader()->setStretchLastSection(true);
    instructionGrid_->setColumnWidth(TConfigWindowModel::NameColumn, 90);
    instructionGrid_->setColumnWidth(TConfigWindowModel::TypeColumn, 70);
    instructionGrid_->verticalHeader()->setDefaultSectionSize(instructionGrid_->fontMetrics().height() + 6);
    instructionGrid_->setMinimumHeight(220);
    layout->addWidget(instructionGrid_, 1);
    // A cell edit leads to UpdateState and not to a full Refresh: the table model has already
    // announced its changed cells to the grid.
    connect(instructionModel_, &TInstructionTableModel::Edited, this, &TConfigForm::UpdateState);
    // Typing is passed to the core model separately from a finished edit, and the title and Save
    // File are read again right after it.
    connect(instructionGrid_, &TNewStringGrid::KeyTyped, this, [this] {
        model_.KeyTyped();
        UpdateState();
    });
    // Moving the cursor to a type cell shows the list but leaves the focus in the grid, so the
    // arrow keys still move between cells. Activating the cell moves the focus into the list,
    // where the keys then pick a type.
    connect(instructionGrid_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (index.column() == TConfigWindowModel::TypeColumn) {
            ShowTypeList(index);
            typeList_->setFocus();
        }
    });
    // Must come after setModel, which creates the selection model. Another setModel later would
    // install a new one, and this connection would no longer follow the cursor.
    connect(instructionGrid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { CurrentCellChanged(current); });
    // A reset clears the current cell without emitting currentChanged, so CurrentCellChanged does
    // not run and the list has to be hidden here.
    connect(instructionModel_, &QAbstractItemModel::modelReset, this, [this] {
        HideTypeList();
        // The selection model stays; its current cell is gone after a reset.
    });
    // The list is a child of the grid, not of the scrolled viewport, so it would stay in place
    // while its cell moves away.
    connect(instructionGrid_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { PlaceTypeList(); });

    typeList_ = new QListWidget(instructionGrid_);
    typeList_->setObjectName(QStringLiteral("TypeList"));
    // The order is part of the contract: ShowTypeList uses an instruction's type as the row to
    // select, and TypeChosen passes the row back as the type. Sorting or filtering this list would
    // assign wrong types.
    for (const std::string& type : TConfigWindowModel::TypeList())
        typeList_->addItem(Q(type));
    typeList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    typeList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    typeList_->installEventFilter(this);
    typeList_->hide();
    connect(typeList_, &QListWidget::itemClicked, this, &TConfigForm::TypeChosen);
    connect(typeList_, &QListWidget::itemActivated, this, &TConfigForm::TypeChosen);
    return page;
}

QWidget* TConfigForm::BuildMicroPage() {
    TConfiguration& c = model_.Configuration();
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);

    // Does for a whole number what BindPower does for a power spin. It returns the spin so that
    // the caller can add further refreshers for it.
    auto addWhole = [&](QFormLayout* form, const QString& name, const QString& caption, int min, int max,
                        auto get, auto set) {
        auto* spin = new TWholeSpin(page);
        spin->setObjectName(name);
        // Set before valueChanged is connected: a new spin box holds 0, so a minimum of 1 raises
        // it to 1, and that change would otherwise be written to the configuration as an edit.
        spin->setRange(min, max);
        form->addRow(caption, spin);
        connect(spin, &QSpinBox::valueChanged, this, [this, set](int v) {
            if (refreshing_) return;
            set(v);
            Edited();
        });
        refreshers_.push_back([spin, get] {
            const QSignalBlocker blocker(spin);
            spin->setValue(get());
        });
        return spin;
    };

    auto* memory = new QGroupBox(QStringLiteral("Microcode Memory"), page);
    auto* memoryForm = new QFormLayout(memory);
    addWhole(
        memoryForm, QStringLiteral("MicroCodeSize"), QStringLiteral("Microcode Size"),
        TConfiguration::MinMicroCodeSize, TConfiguration::MaxMicroCodeSize,
        [&c] { return c.MicroCodeSize(); }, [&c](int v) { c.SetMicroCodeSize(v); });
    addWhole(
        memoryForm, QStringLiteral("ConstantSize"), QStringLiteral("Constant Size (bits)"),
        TConfiguration::MinConstantSize, TConfiguration::MaxConstantSize, [&c] { return c.ConstantSize(); },
        [&c](int v) { c.SetConstantSize(v); });
    grid->addWidget(memory, 0, 0);

    auto* tables = new QGroupBox(QStringLiteral("Jump Tables"), page);
    auto* tablesForm = new QFormLayout(tables);
    addWhole(
        tablesForm, QStringLiteral("NumberOfJumpTables"), QStringLiteral("Number of Tables"),
        TConfiguration::MinJumpTables, TConfiguration::MaxJumpTables, [&c] { return c.NumberOfJumpTables(); },
        [&c](int v) { c.SetNumberOfJumpTables(v); });
    grid->addWidget(tables, 1, 0);

    auto* registers = new QGroupBox(QStringLiteral("Register File Operations"), page);
    auto* registersLayout = new QVBoxLayout(registers);
    auto* rrForm = new QFormLayout;
    registersLayout->addLayout(rrForm);
    // One pass for each of the two formals. The lambdas capture a by value, as it is gone by the
    // time they run. MaxFormals is only the first upper limit, until a refresh narrows it.
    for (int which = 0; which < 2; ++which) {
        const bool a = which == 0;
        TWholeSpin* spin = addWhole(
            rrForm, a ? QStringLiteral("RRFormalA") : QStringLiteral("RRFormalB"),
            a ? QStringLiteral("RR    Formal A") : QStringLiteral("Formal B"), 1, TConfiguration::MaxFormals,
            [&c, a] { return a ? c.RRFormalA() : c.RRFormalB(); },
            [&c, a](int v) { a ? c.SetRRFormalA(v) : c.SetRRFormalB(v); });
        // The limits follow the number of formals; the refresher above then shows the lowered value.
        refreshers_.insert(refreshers_.end() - 1, [this, spin] {
            // Inserting at end() - 1 puts this just before the value refresher that addWhole added
            // last. The range has to come first because setValue clamps to it: if the formals grow
            // from 2 to 4 and the setting is 4, the old range would cut the shown value to 2.
            const QSignalBlocker blocker(spin);
            spin->setRange(1, model_.NumberOfFormals());
        });
    }
    auto* sets = new QGridLayout;
    registersLayout->addLayout(sets);
    using TGet = bool (TConfiguration::*)(int) const;
    using TSet = void (TConfiguration::*)(int, bool);
    // Each caption is paired with pointers to its getter and setter, so one loop can build and
    // bind all the boxes.
    const std::array<std::pair<const char*, std::pair<TGet, TSet>>, 3> kinds = {{
        {"RAF", {&TConfiguration::RAF, &TConfiguration::SetRAF}},
        {"RBF", {&TConfiguration::RBF, &TConfiguration::SetRBF}},
        {"WF", {&TConfiguration::WF, &TConfiguration::SetWF}},
    }};
    for (int column = 0; column < 3; ++column) {
        const auto& kind = kinds[static_cast<std::size_t>(column)];
        for (int k = 1; k <= TConfiguration::MaxFormals; ++k) {
            // Formals count from 1 and grid rows from 0: for RAF and k = 2 the box is RAF2, in row
            // 1 of column 0. The caption is also the object name.
            const QString caption = QString::fromLatin1(kind.first) + QString::number(k);
            auto* box = new QCheckBox(caption, registers);
            box->setObjectName(caption);
            sets->addWidget(box, k - 1, column);
            // Copied out of the table because the handlers outlive it: kinds is a local that is
            // gone once the page is built.
            const TGet get = kind.second.first;
            const TSet set = kind.second.second;
            BindCheck(
                box, [&c, get, k] { return (c.*get)(k); }, [&c, set, k](bool on) { (c.*set)(k, on); });
            // A refresher of its own beside the one from BindCheck, so a disabled box still shows
            // its stored setting.
            refreshers_.push_back([this, box, k] { box->setEnabled(model_.FormalEnabled(k)); });
        }
    }
    // These three settings take no formal number, so their getters and setters have another
    // signature and need a table of their own.
    auto* absolute = new QHBoxLayout;
    registersLayout->addLayout(absolute);
    const std::array<
        std::pair<const char*, std::pair<bool (TConfiguration::*)() const, void (TConfiguration::*)(bool)>>,
        3>
        flags = {{{"RAA", {&TConfiguration::RAA, &TConfiguration::SetRAA}},
                  {"RBA", {&TConfiguration::RBA, &TConfiguration::SetRBA}},
                  {"WA", {&TConfiguration::WA, &TConfiguration::SetWA}}}};
    for (const auto& flag : flags) {
        auto* box = new QCheckBox(QString::fromLatin1(flag.first), registers);
        box->setObjectName(QString::fromLatin1(flag.first));
        absolute->addWidget(box);
        const auto get = flag.second.first;
        const auto set = flag.second.second;
        BindCheck(
            box, [&c, get] { return (c.*get)(); }, [&c, set](bool on) { (c.*set)(on); });
    }
    registersLayout->addStretch(1);
    grid->addWidget(registers, 0, 1, 3, 1);

    auto* extra = new QGroupBox(QStringLiteral("Extra Registers"), page);
    auto* extraLayout = new QVBoxLayout(extra);
    extraModel_ = new TExtraRegistersModel(model_, this);
    extraGrid_ = new TNewStringGrid(extra);
    extraGrid_->setObjectName(QStringLiteral("ExtraRegisters"));
    extraGrid_->setModel(extraModel_);
    extraGrid_->horizontalHeader()->hide();
    extraGrid_->horizontalHeader()->setStretchLastSection(true);
    extraGrid_->verticalHeader()->setDefaultSectionSize(extraGrid_->fontMetrics().height() + 6);
    extraGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    extraLayout->addWidget(extraGrid_);
    connect(extraModel_, &TExtraRegistersModel::Edited, this, &TConfigForm::UpdateState);
    connect(extraGrid_, &TNewStringGrid::KeyTyped, this, [this] {
        model_.KeyTyped();
        UpdateState();
    });
    grid->addWidget(extra, 0, 2, 3, 1);
    // The boxes for memory and jump tables use rows 0 and 1, while the two taller boxes span rows
    // 0 to 2. Giving the spare height to row 2 keeps the small boxes at the top.
    grid->setRowStretch(2, 1);
    return page;
}

QWidget* TConfigForm::BuildPipePage() {
    TConfiguration& c = model_.Configuration();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // With secondIsYes false the first button means true: "Instruction Independent (Blind)" sets
    // blind reading, and "Instruction Dependent" clears it. The stall group works the same way.
    layout->addWidget(RadioPair(
        QStringLiteral("Register File Reading"), QStringLiteral("Instruction Independent (Blind)"),
        QStringLiteral("Instruction Dependent"), false, [&c] { return c.BlindRegisterFileReading(); },
        [&c](bool on) { c.SetBlindRegisterFileReading(on); }));
    layout->addWidget(RadioPair(
        QStringLiteral("Stall Control"), QStringLiteral("Only Stall when Necessary"),
        QStringLiteral("Unconditionally Stall Upstream"), false, [&c] { return c.OnlyStallWhenNecessary(); },
        [&c](bool on) { c.SetOnlyStallWhenNecessary(on); }));
    layout->addStretch(1);
    return page;
}

void TConfigForm::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    newAction_ = file->addAction(QStringLiteral("New &File"));
    newAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    openAction_ = file->addAction(QStringLiteral("&Open File..."));
    openAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    saveAction_ = file->addAction(QStringLiteral("&Save File"));
    saveAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveAsAction_ = file->addAction(QStringLiteral("Save F&ile As..."));
    saveAsAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    file->addSeparator();
    hideAction_ = file->addAction(QStringLiteral("&Hide Form"));
    hideAction_->setShortcut(QKeySequence(Qt::Key_F4));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    aboutAction_ = help->addAction(QStringLiteral("&About..."));

    // New and Open move the cursor to the first cell afterwards. The two save commands leave it
    // where it was, as far as Refresh can keep it.
    connect(newAction_, &QAction::triggered, this, [this] {
        RunCommand(&TConfigWindowModel::NewFile);
        RestCursor();
    });
    connect(openAction_, &QAction::triggered, this, [this] {
        RunCommand(&TConfigWindowModel::OpenFile);
        RestCursor();
    });
    connect(saveAction_, &QAction::triggered, this, [this] { RunCommand(&TConfigWindowModel::SaveFile); });
    connect(saveAsAction_, &QAction::triggered, this,
            [this] { RunCommand(&TConfigWindowModel::SaveFileAs); });
    // Goes through close so that closeEvent runs; a plain hide would skip applying the
    // configuration and would not report Closed.
    connect(hideAction_, &QAction::triggered, this, &QWidget::close);
    connect(aboutAction_, &QAction::triggered, this, [this] { TAboutForm::Execute(this); });

    popupMenu_ = new QMenu(this);
    // The same action object as in the File menu, so both entries share one handler, shortcut and
    // enabled state.
    popupMenu_->addAction(hideAction_);
    pages_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pages_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popupMenu_->popup(pages_->mapToGlobal(at)); });
}

// ---------------------------------------------------------------------------------------------- state

void TConfigForm::Refresh() {
    refreshing_ = true;
    // After Sync has reset the table this index no longer points to a valid cell. Only its row and
    // column numbers are used from then on.
    const QModelIndex current = instructionGrid_->currentIndex();
    for (const auto& refresh : refreshers_)
        refresh();
    instructionModel_->Sync();
    extraModel_->Sync();
    // Puts the cursor back if the reset took it away, on the last row if the table became shorter:
    // from row 9 in a table that now has 6 rows it goes to min(9, 5) = 5. This emits
    // currentChanged, so the type list appears again if the cell is in its column.
    if (!instructionGrid_->currentIndex().isValid() && current.isValid()) {
        const int row = std::min(current.row(), instructionModel_->rowCount() - 1);
        instructionGrid_->setCurrentIndex(instructionModel_->index(row, current.column()));
    }
    picture_->update();
    refreshing_ = false;
    UpdateState();
}

// Refreshes the whole window and not just the control that changed, because settings depend on
// each other: the number of formals, for one, limits RRFormalA and RRFormalB. Calls that come from
// a refresh are dropped, which stops the recursion.
void TConfigForm::Edited() {
    if (refreshing_) return;
    Refresh();
}

void TConfigForm::UpdateState() {
    setWindowTitle(Q(model_.Title()));
    saveAction_->setEnabled(model_.SaveEnabled());
}

void TConfigForm::CommitEdits() {
    // The focus is often on an inner widget, such as the line edit of a spin box or the editor of
    // a cell, so the search climbs through the parents to the first control that can commit. It
    // does nothing if no widget has the focus.
    for (QWidget* w = focusWidget(); w != nullptr && w != this; w = w->parentWidget()) {
        if (auto* power = qobject_cast<TPowerSpin*>(w)) {
            power->Commit();
            return;
        }
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            // Parses the typed text at once; a changed value comes out through valueChanged and so
            // reaches the setting before this returns.
            spin->interpretText();
            return;
        }
        if (auto* grid = qobject_cast<TNewStringGrid*>(w)) {
            grid->FinishEdit();
            return;
        }
    }
}

// The commit has to come before the command: a save would otherwise miss the text of a field that
// still has the focus.
void TConfigForm::RunCommand(void (TConfigWindowModel::*command)()) {
    CommitEdits();
    HideTypeList();
    (model_.*command)();
    Refresh();
}

void TConfigForm::RestCursor() {
    if (instructionModel_->rowCount() > 0) instructionGrid_->setCurrentIndex(instructionModel_->index(0, 0));
}

void TConfigForm::closeEvent(QCloseEvent* event) {
    // The order matters: the last edit must be in the configuration before the core model closes.
    // Closed is emitted from inside the event, so its receivers run before Qt hides the window.
    CommitEdits();
    HideTypeList();
    model_.Close();
    event->accept();
    emit Closed();
}

bool TConfigForm::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees events of the whole application: the type test makes the cast valid, and the
    // window test leaves the keys of other windows alone.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        // The window's menu shortcuts win over the editing keys of its fields (Ctrl+E is also "end of
        // line" in a line edit).
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QAction* action : {newAction_, openAction_, saveAction_, saveAsAction_, hideAction_}) {
            if (action->shortcut() == pressed) {
                // An ignored override leaves the key to Qt's shortcut handling. Returning true
                // keeps it from the field, which could accept it and use it as an editing key.
                event->ignore();
                return true;
            }
        }
    }
    // Escape leaves the list without choosing a type, and the cursor stays on its cell.
    if (watched == typeList_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        instructionGrid_->setFocus();
        HideTypeList();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------- type list

void TConfigForm::CurrentCellChanged(const QModelIndex& current) {
    if (current.isValid() && current.column() == TConfigWindowModel::TypeColumn)
        ShowTypeList(current);
    else
        HideTypeList();
}

// The index must be the grid's current cell: the selected row comes from index, but PlaceTypeList
// takes the position from the current cell.
void TConfigForm::ShowTypeList(const QModelIndex& index) {
    if (!index.isValid()) return;
    const QSignalBlocker blocker(typeList_);
    typeList_->setCurrentRow(model_.Configuration().Instruction(index.row()).Type);
    PlaceTypeList();
    typeList_->show();
    typeList_->raise();
}

void TConfigForm::PlaceTypeList() {
    const QModelIndex index = instructionGrid_->currentIndex();
    if (!index.isValid() || index.column() != TConfigWindowModel::TypeColumn) return;
    const QRect cell = instructionGrid_->visualRect(index);
    // visualRect counts from the viewport, but the list is placed in the grid's coordinates, so
    // the viewport's offset is added below. With the viewport at (40, 25) and the cell at (90, 60)
    // in it, the list starts at x = 130 and the cell's top is at 85.
    const QRect viewport = instructionGrid_->viewport()->geometry();
    const int rowHeight = std::max(typeList_->sizeHintForRow(0), cell.height());
    // Room for three rows and the frame on both sides: rows of 20 and a frame of 1 give 3 * 20 + 2
    // * 1 = 62.
    const int height = 3 * rowHeight + 2 * typeList_->frameWidth();
    const int width =
        std::max(cell.width(), typeList_->sizeHintForColumn(0) + 2 * typeList_->frameWidth() + 4);
    // QRect::bottom() is the last row of pixels inside the rectangle, hence the + 1: a viewport
    // with top 25 and height 200 has bottom 224, and its edge is at 225.
    const int top = TConfigWindowModel::TypeListTop(viewport.top() + cell.top(), viewport.top(),
                                                    viewport.bottom() + 1, height);
    typeList_->setGeometry(viewport.left() + cell.left(), top, width, height);
}

void TConfigForm::HideTypeList() {
    // The grid's signals are connected before BuildEncodingPage creates the list, so a handler can
    // get here without one.
    if (typeList_ == nullptr) return;
    if (typeList_->hasFocus()) instructionGrid_->setFocus();
    typeList_->hide();
}

void TConfigForm::TypeChosen(QListWidgetItem* item) {
    // One choice can arrive twice, as a click and as an activation. The first call hides the list,
    // so the second one stops here.
    if (item == nullptr || !typeList_->isVisible()) return;
    const QModelIndex current = instructionGrid_->currentIndex();
    if (!current.isValid()) return;
    std::vector<int> rows;
    // There is one index for each selected cell, so a row can occur more than once: two selected
    // cells in row 2 give 2, 2.
    for (const QModelIndex& selected : instructionGrid_->selectionModel()->selectedIndexes())
        rows.push_back(selected.row());
    instructionModel_->ChooseType(current.row(), rows, typeList_->row(item));
    // The grid takes the focus back before the list hides, which would otherwise pass the focus on
    // and move the grid's cursor.
    instructionGrid_->setFocus();
    HideTypeList();
}

} // namespace dravik
