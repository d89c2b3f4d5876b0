/*
 * Checks how a name on the command line or disk becomes something the program can open: the kind
 * of a project from its extension, the start project with its folder, and the folder of the
 * examples. The kind is found from the name alone, so those names need not exist. The other two
 * functions look at the disk, and their tests build a tree in a temporary folder first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../common/TempDir.h"
#include "common/Errors.h"
#include "machine/ProgramFiles.h"

using namespace dravik;
namespace fs = std::filesystem;

TEST(ProgramFiles, ProjectKindByExtension) {
    // The last extension decides, whatever its letter case: "a.b.mpr" counts as mpr, while
    // "sum.ppr.bak" has the extension bak and gives no kind. "ppr" without a dot is a bare name
    // with no extension.
    const struct {
        const char* Name;
        std::optional<TProjectKind> Kind;
    } cases[] = {
        {"sum.ppr", TProjectKind::Pipelined},
        {"dir/SUM.PPR", TProjectKind::Pipelined},
        {"a.b.mpr", TProjectKind::Microprogrammed},
        {"sum.Mpr", TProjectKind::Microprogrammed},
        {"sum.dcf", std::nullopt},
        {"ppr", std::nullopt},
        {"sum.ppr.bak", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectKindOf(c.Name), c.Kind) << c.Name;
}

TEST(ProgramFiles, StartProjectIsAbsoluteAndRunsTheRuleInItsFolder) {
    test::TTempDir dir;
    fs::create_directories(dir.Path() / "class");
    const std::string file = dir.Write("class/strcpy.mpr", "[Microprogrammed Architecture Project]\r\n");
    const TStartProject project = StartProject((dir.Path() / "class" / "." / "strcpy.mpr").string());
    // Path equality compares element by element and doesn't normalise, so a result that kept the
    // "." of "class/./strcpy.mpr" would differ here.
    EXPECT_EQ(fs::path(project.FileName), fs::path(file));
    EXPECT_EQ(fs::path(project.Folder), dir.Path() / "class");
    EXPECT_EQ(project.Kind, TProjectKind::Microprogrammed);
}

TEST(ProgramFiles, StartProjectRefusesOtherFilesAndMissingOnes) {
    test::TTempDir dir;
    // This file exists, so it is refused for its extension and not because it is missing.
    const std::string config = dir.Write("Dravik.dcf", "");
    EXPECT_THROW(StartProject(config), EDravikError);
    try {
        StartProject(dir.File("missing.ppr"));
        FAIL() << "a missing project was accepted";
    } catch (const EInOutError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot open file " + dir.File("missing.ppr") + ": No such file or directory");
    }
    // A folder can carry a project extension, so neither the name nor the existence of the path is
    // enough to accept it.
    fs::create_directories(dir.Path() / "folder.ppr");
    EXPECT_THROW(StartProject(dir.File("folder.ppr")), EInOutError);
    // A name the system cannot even look up says why, not that the file is missing.
    const std::string tooLong = dir.File(std::string(300, 'a') + ".ppr");
    // The name has 304 characters, above the 255 that common file systems allow, so the lookup
    // itself fails.
    try {
        StartProject(tooLong);
        FAIL() << "a name too long was accepted";
    } catch (const EInOutError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + tooLong + ": File name too long");
    }
}

TEST(ProgramFiles, ExamplesFolderInstalledFirstThenSourceTree) {
    test::TTempDir dir;
    const fs::path bin = dir.Path() / "prefix" / "bin";
    const fs::path installed = dir.Path() / "prefix" / "share" / "dravik" / "examples";
    const fs::path source = dir.Path() / "source" / "examples";
    fs::create_directories(bin);
    fs::create_directories(source);
    // The relative path starts at bin, so it means prefix/share/dravik/examples. That folder
    // doesn't exist yet, and the source tree is taken.
    EXPECT_EQ(fs::path(FindExamplesFolder(bin.string(), "../share/dravik/examples", source.string())),
              source);
    fs::create_directories(installed);
    EXPECT_EQ(fs::path(FindExamplesFolder(bin.string(), "../share/dravik/examples", source.string())),
              installed);
    // With no program folder and no source folder on the disk the answer is an empty string, not
    // an exception.
    EXPECT_EQ(FindExamplesFolder("", "../share/dravik/examples", (dir.Path() / "none").string()), "");
}
