/*
 * Checks how a TProgram finds, reads and applies its configuration at startup. Each test fills a
 * temporary folder with files, lets the program load from it, and reads back the opcode count, the
 * field widths and the messages shown. LoadStartupConfiguration returns true only for a corrupt
 * file, which is used all the same and followed by a warning. A missing file is silent at startup
 * but raises an exception when it is loaded by name.
 */
#include "isa/Program.h"

#include "common/Errors.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace dravik {
namespace {

using test::TTempDir;

class ProgramTest : public ::testing::Test {
protected:
    // A clean configuration file whose opcode count tells which file was read.
    void WriteConfiguration(const std::string& name, int opcodes) {
        // Starts from the defaults, so the saved file is complete. The one named opcode, "load",
        // makes the name width 4 once the file has been applied.
        TConfiguration configuration;
        configuration.SetNumberOfOpcodes(opcodes);
        configuration.SetOpcodeName(0, "load");
        TFileIO io;
        configuration.SaveToFile(io, folder.File(name));
    }

    TTempDir folder;
    TScriptedUserInterface ui;
    // Declared after ui because it is constructed with a reference to it, and so also destroyed
    // before it.
    TProgram program{ui};
};

TEST_F(ProgramTest, StartsWithTheDefaultsApplied) {
    EXPECT_EQ(program.Configuration().NumberOfOpcodes(), 64);
    // 64 opcodes need 6 bits, as 2 to the power 6 is 64.
    EXPECT_EQ(program.Unravel().OpcodeWidth(), 6);
    EXPECT_EQ(program.Encoding().NameWidth(), 0);
    EXPECT_EQ(program.Labels().Count(), 0u);
    EXPECT_EQ(program.RandomWord().State(), 0u);
    EXPECT_EQ(&program.UserInterface(), &ui);
}

TEST_F(ProgramTest, PrefersDravikDcfOverAnyOtherConfigurationFile) {
    // "A.dcf" comes before "Dravik.dcf" by name, so a count of 16 would mean that the preferred
    // name was ignored.
    WriteConfiguration("A.dcf", 16);
    WriteConfiguration("Dravik.dcf", 128);
    EXPECT_FALSE(program.LoadStartupConfiguration(folder.Path().string()));
    EXPECT_EQ(program.Configuration().NumberOfOpcodes(), 128);
    EXPECT_EQ(program.Configuration().FileName(), folder.File("Dravik.dcf"));
    // Applied: the field extractor and the name width follow the file.
    EXPECT_EQ(program.Unravel().OpcodeWidth(), 7);
    EXPECT_EQ(program.Encoding().NameWidth(), 4);
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(ProgramTest, OtherwiseTakesTheFirstConfigurationFileByName) {
    WriteConfiguration("b.dcf", 32);
    WriteConfiguration("a.dcf", 16);
    folder.Write("0.txt", "not a configuration");
    std::filesystem::create_directory(folder.Path() / "0.dcf"); // a folder is not a file
    // "b.dcf" was written first, so the order of creation does not count. "0.txt" sorts earlier
    // still but has the wrong extension.
    EXPECT_EQ(TProgram::FindStartupConfiguration(folder.Path().string()), folder.File("a.dcf"));
    EXPECT_FALSE(program.LoadStartupConfiguration(folder.Path().string()));
    EXPECT_EQ(program.Configuration().NumberOfOpcodes(), 16);
    EXPECT_EQ(program.Unravel().OpcodeWidth(), 4);
}

TEST_F(ProgramTest, WithoutConfigurationFileTheDefaultsStandSilently) {
    // Moves the program away from the defaults and applies it, so that the return to 64 opcodes
    // and 6 bits below is a real change.
    program.Configuration().SetNumberOfOpcodes(16);
    program.Apply();
    folder.Write("notes.txt", "x");
    EXPECT_EQ(TProgram::FindStartupConfiguration(folder.Path().string()), "");
    // A folder that does not exist gives the same empty result as one without a configuration
    // file, not an exception.
    EXPECT_EQ(TProgram::FindStartupConfiguration(folder.File("missing")), "");
    EXPECT_FALSE(program.LoadStartupConfiguration(folder.Path().string()));
    EXPECT_EQ(program.Configuration().NumberOfOpcodes(), 64);
    EXPECT_EQ(program.Unravel().OpcodeWidth(), 6);
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(ProgramTest, ACorruptStartupFileRunsTheCallerFirstThenWarns) {
    folder.Write("Dravik.dcf", "[Instruction Encoding]\r\nNumberOfOpcodes=32\r\n");
    // Starts at a value the callback cannot record by chance, so the 0 expected below proves that
    // it ran.
    std::size_t messagesBefore = 99;
    int opcodesBefore = 0;
    // The callback runs between applying the file and showing the warning, which lets a caller
    // finish its own work before the message appears.
    EXPECT_TRUE(program.LoadStartupConfiguration(folder.Path().string(), [&] {
        messagesBefore = ui.Messages.size();
        opcodesBefore = program.Configuration().NumberOfOpcodes();
    }));
    EXPECT_EQ(messagesBefore, 0u);
    EXPECT_EQ(opcodesBefore, 32); // read and applied when the caller runs
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "File Format Corrupt; configuration may be incorrect");
    // A sound file never calls it.
    WriteConfiguration("Dravik.dcf", 64);
    bool called = false;
    // The file was overwritten with a complete one, so the result is false and the callback stays
    // unused.
    EXPECT_FALSE(program.LoadStartupConfiguration(folder.Path().string(), [&] { called = true; }));
    EXPECT_FALSE(called);
}

TEST_F(ProgramTest, ACorruptFileIsUsedAsReadAndReported) {
    folder.Write("Dravik.dcf", "[Instruction Encoding]\r\nNumberOfOpcodes=32\r\n");
    // Without a callback the corrupt file is handled the same way: its 32 opcodes take effect,
    // giving 5 opcode bits, and one warning follows.
    EXPECT_TRUE(program.LoadStartupConfiguration(folder.Path().string()));
    EXPECT_EQ(program.Configuration().NumberOfOpcodes(), 32);
    EXPECT_EQ(program.Unravel().OpcodeWidth(), 5);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "File Format Corrupt; configuration may be incorrect");
    EXPECT_EQ(ui.Messages[0].Title, "Warning");
    EXPECT_EQ(ui.Messages[0].Icon, TMsgIcon::Information);
    EXPECT_EQ(ui.Messages[0].Buttons, TMsgButtons::Ok);
}

TEST_F(ProgramTest, AnUnreadableFileRaisesOnLoadAndLeavesTheDefaults) {
    program.Configuration().SetNumberOfOpcodes(16);
    EXPECT_THROW(program.LoadConfiguration(folder.File("missing.dcf")), EInOutError);
    // The count is back at 64, not left at 16: a failed load replaces the earlier settings with
    // the defaults.
    EXPECT_EQ(program.Configuration().NumberOfOpcodes(), 64);
    EXPECT_EQ(program.Unravel().OpcodeWidth(), 6);
    // The exception is the only report; the program shows no message of its own.
    EXPECT_TRUE(ui.Messages.empty());
}

} // namespace
} // namespace dravik
