/*
 * Checks the logic behind the configuration window without showing a window. The model reads and
 * changes the configuration owned by the program, and its dialogs and messages go to a scripted
 * user interface that gives prepared answers and records what was asked. Answers must therefore be
 * queued before the model call that needs them. Edits reach the configuration at once, while the
 * decoding data of the program follows when the window is closed. The remaining tests cover the
 * grid cells, the picture of the instruction encoding and the loading of the default file.
 */
#include "isa/ConfigWindowModel.h"

#include "common/TempDir.h"
#include "isa/Program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace dravik {
namespace {

using test::TTempDir;

class ConfigWindowModelTest : public ::testing::Test {
protected:
    // The tests change the configuration directly, behind the model's back, so the model has to
    // read the current state whenever it is asked.
    TConfiguration& Config() { return program.Configuration(); }

    // Reduces a row of the picture to its captions, which show the order and number of the boxes
    // without their sizes.
    std::vector<std::string> Captions(const TEncodingRow& row) {
        std::vector<std::string> out;
        for (const auto& box : row.Boxes)
            out.push_back(box.Caption);
        return out;
    }

    TTempDir folder;
    // The program is built on ui and the model on the program, so this order of the members must
    // stay; they are destroyed in reverse.
    TScriptedUserInterface ui;
    TProgram program{ui};
    TConfigWindowModel model{program};
};

TEST_F(ConfigWindowModelTest, TitleAndSaveStateFollowTheConfiguration) {
    EXPECT_EQ(model.Title(), "Configuration - Untitled.dcf");
    EXPECT_FALSE(model.SaveEnabled());
    Config().SetAluDivAndMult(true);
    EXPECT_TRUE(model.SaveEnabled());

    // Saving an untitled configuration asks for a name.
    ui.DialogAnswers.push_back(folder.File("mine.dcf"));
    model.SaveFile();
    ASSERT_EQ(ui.Dialogs.size(), 1u);
    EXPECT_EQ(ui.Dialogs[0].Title, "Save Configuration");
    EXPECT_EQ(ui.Dialogs[0].Filter, "Dravik Configuration Files (*.dcf)|*.dcf|All Files (*.*)|*.*");
    EXPECT_EQ(ui.Dialogs[0].DefaultExt, "dcf");
    EXPECT_TRUE(ui.Dialogs[0].OverwritePrompt);
    EXPECT_TRUE(std::filesystem::exists(folder.File("mine.dcf")));
    // The title shows the bare file name although the dialog returned a full path.
    EXPECT_EQ(model.Title(), "Configuration - mine.dcf");
    EXPECT_FALSE(model.SaveEnabled());

    // A named configuration is saved under its name without a dialog.
    Config().SetWA(true);
    model.SaveFile();
    // Still the one dialog of the first save.
    EXPECT_EQ(ui.Dialogs.size(), 1u);
    EXPECT_FALSE(model.SaveEnabled());
}

// Runs the question about unsaved changes through its answers. No goes on without saving, Cancel
// stops, and Yes goes on only if the save succeeds, which for an untitled configuration depends on
// the Save As dialog.
TEST_F(ConfigWindowModelTest, ConfirmationAnswers) {
    struct TCase {
        TMsgResult answer;
        std::optional<std::string> saveName; // answer of the Save As dialog after Yes
        bool goesOn;
    };
    const TCase cases[] = {
        {TMsgResult::No, std::nullopt, true},
        {TMsgResult::Cancel, std::nullopt, false},
        {TMsgResult::Yes, std::nullopt, false}, // a cancelled Save As stops
        {TMsgResult::Yes, std::string("saved.dcf"), true},
    };
    for (const TCase& c : cases) {
        Config().SetDefaults();
        // Any change will do here: without one, ConfirmDiscard would not ask.
        Config().SetNumberOfJumpTables(1);
        ui.Messages.clear();
        ui.MessageAnswers = {c.answer};
        // With no answer queued the scripted dialog counts as cancelled, so one left from an
        // earlier case must not remain.
        ui.DialogAnswers.clear();
        if (c.saveName) ui.DialogAnswers.push_back(folder.File(*c.saveName));
        EXPECT_EQ(model.ConfirmDiscard(), c.goesOn);
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0].Text, "Save changes to Untitled.dcf?");
        EXPECT_EQ(ui.Messages[0].Title, "Confirm");
        EXPECT_EQ(ui.Messages[0].Icon, TMsgIcon::Question);
        EXPECT_EQ(ui.Messages[0].Buttons, TMsgButtons::YesNoCancel);
    }
    // Nothing to save: no question.
    ui.Messages.clear();
    // The last case saved the configuration, which cleared the flag.
    EXPECT_FALSE(Config().Modified());
    EXPECT_TRUE(model.ConfirmDiscard());
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(ConfigWindowModelTest, NewFileAfterConfirmationAndWithoutApplying) {
    Config().SetNumberOfOpcodes(128);
    ui.MessageAnswers = {TMsgResult::Cancel};
    model.NewFile();
    // Cancel keeps the edit; the No below throws it away and brings back the default of 64.
    EXPECT_EQ(Config().NumberOfOpcodes(), 128);
    ui.MessageAnswers = {TMsgResult::No};
    model.NewFile();
    EXPECT_EQ(Config().NumberOfOpcodes(), 64);
    EXPECT_FALSE(Config().Modified());
}

// A corrupt file is still loaded as far as it can be read, with a warning, while a file that
// cannot be opened gives an error and leaves the configuration alone.
TEST_F(ConfigWindowModelTest, OpenFileReportsCorruptFilesAndErrorsAndAppliesOnlyOnClose) {
    const std::string corrupt = folder.Write("bad.dcf", "[Instruction Encoding]\r\nNumberOfOpcodes=128\r\n");
    ui.DialogAnswers = {corrupt};
    model.OpenFile();
    ASSERT_EQ(ui.Dialogs.size(), 1u);
    EXPECT_EQ(ui.Dialogs[0].Title, "Load Configuration");
    EXPECT_TRUE(ui.Dialogs[0].MustExist);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Title, "Warning");
    EXPECT_EQ(ui.Messages[0].Text, "File Format Corrupt; configuration may be incorrect");
    EXPECT_EQ(ui.Messages[0].Icon, TMsgIcon::Information);
    EXPECT_EQ(Config().NumberOfOpcodes(), 128);
    EXPECT_EQ(model.Title(), "Configuration - bad.dcf");
    // The configuration already has 128 opcodes, but the decoder still works with the 6 bits for
    // 64. Close applies the change and gives 7 bits, as 2 to the power 7 is 128.
    EXPECT_EQ(program.Unravel().OpcodeWidth(), 6);
    model.Close();
    EXPECT_EQ(program.Unravel().OpcodeWidth(), 7);

    ui.DialogAnswers = {folder.File("missing.dcf")};
    model.OpenFile();
    // The list was not cleared, so the earlier warning is still entry 0.
    ASSERT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(ui.Messages[1].Title, "Error");
    EXPECT_EQ(Config().NumberOfOpcodes(), 128);
}

// With 64 opcodes, 26 bits of the word remain after the opcode. 32 registers need 5 bits each,
// which leaves room for 5 formals; 256 registers need 8 bits each, so 3 fit. Settings that refer
// to formals 4 and 5 must then be lowered or cleared.
TEST_F(ConfigWindowModelTest, MoreRegistersLowerTheFormalsAndReshapeThePicture) {
    Config().SetRRFormalB(5);
    Config().SetRAF(4, true);
    Config().SetWF(5, true);
    EXPECT_EQ(Captions(model.EncodingPicture(0)[0]),
              (std::vector<std::string>{"Opc", "r1", "r2", "r3", "r4", "r5", "imm"}));
    Config().SetNumberOfRegisters(256);
    EXPECT_EQ(model.FormalsText(), "3");
    // Immediate 1 follows two register fields: 26 - 2 * 8 = 10 bits. Immediate 2 follows the
    // opcode directly and keeps all 26.
    EXPECT_EQ(model.Immediate1Text(), "10");
    EXPECT_EQ(model.Immediate2Text(), "26");
    EXPECT_EQ(Config().RRFormalA(), 1);
    // Lowered from 5 to the highest formal left, while formal A was already in range.
    EXPECT_EQ(Config().RRFormalB(), 3);
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(model.FormalEnabled(k), k <= 3) << k;
    EXPECT_FALSE(Config().RAF(4));
    EXPECT_FALSE(Config().WF(5));
    const auto rows = model.EncodingPicture(0);
    EXPECT_EQ(Captions(rows[0]), (std::vector<std::string>{"Opc", "r1", "r2", "r3", "imm"}));
    EXPECT_EQ(Captions(rows[1]), (std::vector<std::string>{"Opc", "r1", "r2", "imm1"}));
    EXPECT_EQ(Captions(rows[2]), (std::vector<std::string>{"Opc", "imm2"}));
    EXPECT_EQ(rows[0].Title, "R-type");
    EXPECT_EQ(rows[2].Title, "J-type");
}

// A box is one pixel wider than its bits need, so neighbours share a border line: a 6-bit opcode
// is 43 wide and the next box starts at 42. The last box of each row is stretched to the right
// edge asked for, and an edge of 0 stands for the natural width.
TEST_F(ConfigWindowModelTest, PictureBoxesAreSevenPixelsABitWithACommonRightEdge) {
    struct TCase {
        int opcodes, registers, rightEdge, expectedEdge;
    };
    const TCase cases[] = {
        {64, 32, 0, TConfigWindowModel::NaturalWidth()},
        {64, 32, 400, 400},
        {256, 256, 300, 300}, // the R-type immediate has no bits left but still gets a box
        {16, 4, 0, TConfigWindowModel::NaturalWidth()},
    };
    for (const TCase& c : cases) {
        Config().SetNumberOfOpcodes(c.opcodes);
        Config().SetNumberOfRegisters(c.registers);
        // With 256 opcodes and 256 registers the R-type fields take 4 * 8 = 32 bits, so the
        // immediate starts at 224 with no bits and is 76 wide to reach 300.
        const auto rows = model.EncodingPicture(c.rightEdge);
        for (const auto& row : rows) {
            const auto& opc = row.Boxes.front();
            EXPECT_EQ(opc.Left, 0);
            EXPECT_EQ(opc.Width, Config().OpcodeWidth() * 7 + 1);
            for (std::size_t i = 1; i < row.Boxes.size(); ++i) {
                EXPECT_EQ(row.Boxes[i].Left, row.Boxes[i - 1].Left + row.Boxes[i - 1].Bits * 7);
                // The last box is left out because its width depends on the right edge, not on its
                // bits.
                if (i + 1 < row.Boxes.size()) {
                    EXPECT_EQ(row.Boxes[i].Width, row.Boxes[i].Bits * 7 + 1);
                }
            }
            EXPECT_EQ(row.Boxes.back().Left + row.Boxes.back().Width, c.expectedEdge) << row.Title;
        }
    }
}

TEST_F(ConfigWindowModelTest, InstructionCells) {
    using M = TConfigWindowModel;
    EXPECT_EQ(model.InstructionRows(), 64);
    EXPECT_TRUE(model.SetInstructionCell(0, M::NameColumn, "add.w"));
    // The name is cut at the first character that cannot belong to it, here the dot, and the edit
    // still counts as accepted.
    EXPECT_EQ(model.InstructionCell(0, M::NameColumn), "add");
    EXPECT_TRUE(model.SetInstructionCell(0, M::RepresentationColumn, "r1, r2,  r3"));
    EXPECT_EQ(model.InstructionCell(0, M::RepresentationColumn), "r1, r2,  r3");
    // The type cannot be typed in as text; ChooseType below is the way to change it.
    EXPECT_FALSE(model.SetInstructionCell(0, M::TypeColumn, "J-type"));
    EXPECT_EQ(model.InstructionCell(0, M::TypeColumn), "R-type");
    // Rows run from 0 to 63, so 64 is the first one refused; reading outside the range gives an
    // empty text.
    EXPECT_FALSE(model.SetInstructionCell(64, M::NameColumn, "x"));
    EXPECT_EQ(model.InstructionCell(-1, M::NameColumn), "");
    EXPECT_STREQ(M::ColumnTitle(M::RepresentationColumn), "Mnemonic Representation");

    // The type goes to all the selected rows, and a row listed twice does no harm.
    model.ChooseType(7, {3, 4, 5, 6, 7, 7}, JType);
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(model.InstructionCell(row, M::TypeColumn), row >= 3 && row <= 7 ? "J-type" : "R-type")
            << row;
    model.ChooseType(9, {9}, IType);
    EXPECT_EQ(Config().Instruction(9).Type, IType);
    EXPECT_EQ(Config().Instruction(8).Type, RType);

    // Leading blanks are dropped and the rest is cut at the "#".
    model.SetExtraRegisterCell(2, "  tmp#1");
    EXPECT_EQ(model.ExtraRegisterCell(2), "tmp");
    EXPECT_EQ(M::ExtraRegisterRows(), 10);
}

// Save becomes available on a key press or a type choice, even when no value in the configuration
// has changed.
TEST_F(ConfigWindowModelTest, KeysAndTypeChoicesSetTheModifiedFlag) {
    model.KeyTyped();
    EXPECT_TRUE(model.SaveEnabled());
    Config().SetDefaults();
    model.ChooseType(0, {}, RType); // the same type chosen again
    EXPECT_TRUE(model.SaveEnabled());
}

// The list opens at the top of the cell but is kept between the title row and the lowest place
// where it fits, 200 - 60 = 140. So -40 becomes 20 and 170 becomes 140.
TEST_F(ConfigWindowModelTest, TypeListStaysInsideTheGridBelowTheTitle) {
    struct TCase {
        int cellTop, expected;
    };
    // Title row ends at 20, grid 200 high, list 60 high.
    const TCase cases[] = {{50, 50}, {-40, 20}, {10, 20}, {170, 140}, {400, 140}};
    for (const TCase& c : cases)
        EXPECT_EQ(TConfigWindowModel::TypeListTop(c.cellTop, 20, 200, 60), c.expected);
}

// Startup looks for Dravik.dcf in the folder it is given. An incomplete file is still taken, as
// the title shows, and the user gets the same kind of warning as when opening one by hand.
TEST_F(ConfigWindowModelTest, StartupReportsACorruptDefaultFile) {
    folder.Write("Dravik.dcf", "[General Options]\r\n");
    EXPECT_TRUE(model.Startup(folder.Path().string()));
    EXPECT_EQ(model.Title(), "Configuration - Dravik.dcf");
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Title, "Warning");
}

} // namespace
} // namespace dravik
