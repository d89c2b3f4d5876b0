#include "TempDir.h"

#include "common/Errors.h"
#include "common/FileIO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace dravik {
namespace {

namespace fs = std::filesystem;
using test::TTempDir;

class FileIOTest : public ::testing::Test {
protected:
    // Loads the bytes into the reader.
    void Open(const std::string& bytes) {
        io.SetFileName(dir.Write("in.dcf", bytes));
        io.OpenRead();
    }
    std::vector<std::string> AllLines() {
        std::vector<std::string> lines;
        std::string line;
        while (io.ReadLine(line))
            lines.push_back(line);
        return lines;
    }

    TTempDir dir;
    TFileIO io;
};

TEST_F(FileIOTest, LineEndsCtrlZAndNulBytes) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\nb\x1A\r\nc\r\n", {"a", "b"}},
        {"\x1A"
         "a\r\n",
         {}},
        {"x\0y\r\n"s, {"x\0y"s}},
    };
    for (const auto& c : cases) {
        Open(c.bytes);
        EXPECT_EQ(AllLines(), c.lines) << testing::PrintToString(c.bytes);
        EXPECT_TRUE(io.AtEof());
        io.Close();
    }
}

TEST_F(FileIOTest, ReadIntegerFindsKeysWithWrapAroundAndFlagsMissingOnes) {
    Open("[General Options]\r\nAluDivAndMult=no\r\nDataMemorySize=1024\r\n");
    bool corrupt = false;
    EXPECT_EQ(io.ReadInteger("DataMemorySize", corrupt), 1024);
    EXPECT_EQ(io.ReadInteger("datamemorysize", corrupt), 1024); // found again after the wrap-around
    EXPECT_FALSE(corrupt);
    EXPECT_EQ(io.ReadInteger("Missing", corrupt), 0);
    EXPECT_TRUE(corrupt);
    EXPECT_TRUE(io.AtEof());
    corrupt = false;
    EXPECT_EQ(io.ReadInteger("[General", corrupt), 0); // a line without "="
    EXPECT_TRUE(corrupt);
}

TEST_F(FileIOTest, FindLineMatchesSubstringsFromTheCurrentPosition) {
    Open("[Memory]\r\nSize=1\r\nDataMemorySize=2\r\n[Table]\r\nrow1\r\nrow2\r\n");
    bool corrupt = false;
    EXPECT_EQ(io.ReadInteger("Size", corrupt), 1);
    EXPECT_EQ(io.ReadInteger("Size", corrupt), 2); // the longer key comes next
    EXPECT_EQ(io.ReadInteger("Size", corrupt), 1); // wraps to the start
    std::string line;
    ASSERT_TRUE(io.FindLine("[table]", line));
    EXPECT_EQ(line, "[Table]");
    ASSERT_TRUE(io.ReadLine(line));
    EXPECT_EQ(line, "row1"); // the section's first line follows the header
    EXPECT_FALSE(corrupt);
}

TEST_F(FileIOTest, FindLineFailsOnKeysThatCannotBeInALine) {
    Open("a\r\nb\r\n\r\n   \r\n");
    std::string line = "stale";
    EXPECT_FALSE(io.FindLine("a\r\nb", line));
    EXPECT_EQ(line, "");
    EXPECT_TRUE(io.AtEof());
    EXPECT_TRUE(io.FindLine("B", line));
    EXPECT_EQ(line, "b");
}

TEST_F(FileIOTest, IntegerValues) {
    Open("A=0x10\r\nB= -5\r\nC=0X10\r\nD=+7 rest\r\nE=\r\nF=4294967297\r\nG=0xFFFFFFFF\r\nH=0xAbCz\r\n");
    bool corrupt = false;
    EXPECT_EQ(io.ReadInteger("A=", corrupt), 16);
    EXPECT_EQ(io.ReadInteger("B=", corrupt), -5);
    EXPECT_EQ(io.ReadInteger("C=", corrupt), 0); // only a lower-case x starts a hexadecimal number
    EXPECT_EQ(io.ReadInteger("D=", corrupt), 7);
    EXPECT_EQ(io.ReadInteger("E=", corrupt), 0);
    EXPECT_EQ(io.ReadInteger("F=", corrupt), 1); // wraps modulo 2^32
    EXPECT_EQ(io.ReadInteger("G=", corrupt), -1);
    EXPECT_EQ(io.ReadInteger("H=", corrupt), 0xABC);
    EXPECT_FALSE(corrupt);
}

TEST_F(FileIOTest, BooleanValues) {
    Open("A=YES\r\nB=y\r\nC=yellow\r\nD=no\r\nE=1\r\nF=true\r\nG=\r\n");
    bool corrupt = false;
    const std::vector<std::pair<std::string, bool>> cases = {
        {"A=", true}, {"B=", true}, {"C=", true}, {"D=", false}, {"E=", false}, {"F=", false}, {"G=", false}};
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(io.ReadBoolean(key, corrupt), expected) << key;
    EXPECT_FALSE(corrupt);
    EXPECT_FALSE(io.ReadBoolean("Missing", corrupt));
    EXPECT_TRUE(corrupt);
}

TEST_F(FileIOTest, BooleanLooksAtTheFirstThousandCharactersOnly) {
    Open("A=" + std::string(1000, 'n') + "y\r\nB=" + std::string(999, 'n') + "Y\r\n");
    bool corrupt = false;
    EXPECT_FALSE(io.ReadBoolean("A=", corrupt));
    EXPECT_TRUE(io.ReadBoolean("B=", corrupt));
}

TEST_F(FileIOTest, StringValues) {
    const std::string longText(1200, 'x');
    Open("Name=   two words  \r\nEmpty=\r\nLong=" + longText + "\r\nEq=a=b\r\nNoEquals\r\n");
    bool corrupt = false;
    EXPECT_EQ(io.ReadString("Name", corrupt), "two words  ");
    EXPECT_EQ(io.ReadString("Empty", corrupt), "");
    EXPECT_EQ(io.ReadString("Long", corrupt), longText.substr(0, 1000));
    EXPECT_EQ(io.ReadString("Eq", corrupt), "a=b");
    EXPECT_FALSE(corrupt);
    EXPECT_EQ(io.ReadString("NoEquals", corrupt), "");
    EXPECT_TRUE(corrupt);
}

TEST_F(FileIOTest, WritesLinesWithCrLf) {
    const std::string file = dir.File("out.dcf");
    io.SetFileName(file);
    io.OpenWrite();
    io.WriteLine("[General Options]");
    io.WriteInteger("DataMemorySize", 1024);
    io.WriteInteger("Offset", -5);
    io.WriteBoolean("AluDivAndMult", true);
    io.WriteBoolean("Forwarding", false);
    io.WriteString("Title", " a b ");
    io.WriteLine("");
    io.Close();
    EXPECT_EQ(TTempDir::Read(file), "[General Options]\r\nDataMemorySize=1024\r\nOffset=-5\r\n"
                                    "AluDivAndMult=yes\r\nForwarding=no\r\nTitle= a b \r\n\r\n");

    // Writing again replaces the file and leaves nothing else in the folder.
    io.OpenWrite();
    io.WriteInteger("Offset", -2147483647 - 1);
    io.Close();
    EXPECT_EQ(TTempDir::Read(file), "Offset=-2147483648\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    io.OpenRead();
    bool corrupt = false;
    EXPECT_EQ(io.ReadInteger("Offset", corrupt), -2147483647 - 1);
    io.Close();
}

TEST_F(FileIOTest, FailedSaveNamesTheFileAndLeavesTheOldContentIntact) {
    const std::string missing = (dir.Path() / "nowhere" / "y.dcf").string();
    io.SetFileName(missing);
    io.OpenWrite();
    io.WriteLine("x");
    try {
        io.Close();
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write file " + missing + ": No such file or directory");
    }

    // A target that is a folder cannot be replaced; the folder, its content and the rest stay as they were.
    const std::string target = dir.File("busy.dcf");
    fs::create_directory(target);
    dir.Write("busy.dcf/keep.txt", "old");
    io.SetFileName(target);
    io.OpenWrite();
    io.WriteLine("new");
    try {
        io.Close();
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot write file " + target + ": ", 0), 0u) << e.what();
    }
    EXPECT_EQ(TTempDir::Read(target + "/keep.txt"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    // The writer is usable again after a failure.
    const std::string good = dir.File("good.dcf");
    io.SetFileName(good);
    io.OpenWrite();
    io.WriteLine("ok");
    io.Close();
    EXPECT_EQ(TTempDir::Read(good), "ok\r\n");
}

TEST_F(FileIOTest, OpenErrorsNameTheFile) {
    const std::string missing = dir.File("missing.cod");
    io.SetFileName(missing);
    try {
        io.OpenRead();
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing + ": No such file or directory");
    }
    // A folder or a pipe where a file belongs is refused at once: reading it could block or never end.
    const std::string fifo = dir.File("pipe.dat");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {dir.Path().string(), fifo}) {
        io.SetFileName(name);
        try {
            io.OpenRead();
            FAIL() << "no error for " << name;
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + name + ": not a regular file");
        }
    }
    std::string line;
    EXPECT_THROW(io.ReadLine(line), EInOutError); // nothing open
    EXPECT_THROW(io.WriteLine("x"), EInOutError);
}

TEST_F(FileIOTest, HugeSingleLine) {
    std::string bytes(8 << 20, 'a');
    bytes += "Key=5";
    Open(bytes);
    bool corrupt = false;
    EXPECT_EQ(io.ReadInteger("KEY", corrupt), 5);
    EXPECT_EQ(io.ReadInteger("b", corrupt), 0);
    EXPECT_TRUE(corrupt);
}

TEST(LineCursorTest, ReadWordStopsAtTheFirstCharacterThatIsNotALetterOrDigit) {
    const std::string line = "  ADD42_x|";
    std::size_t cursor = 0;
    EXPECT_EQ(ReadWord(line, cursor), "ADD42");
    EXPECT_EQ(cursor, 7u);
    EXPECT_EQ(ReadWord(line, cursor), "");
    EXPECT_EQ(cursor, 7u);
}

TEST(LineCursorTest, FieldsOfATableLine) {
    const std::string line = " R | add  r1 |  0x1F|-3";
    std::size_t cursor = 0;
    SkipSpaces(line, cursor);
    EXPECT_EQ(ReadWord(line, cursor), "R");
    SkipField(line, cursor);
    EXPECT_EQ(ReadField(line, cursor), "add  r1 "); // trailing spaces kept, cursor on the "|"
    EXPECT_EQ(line[cursor], '|');
    SkipField(line, cursor);
    EXPECT_EQ(ReadNumber(line, cursor), 31);
    SkipField(line, cursor);
    EXPECT_EQ(ReadNumber(line, cursor), -3);
    EXPECT_TRUE(AtEnd(line, cursor));
    // Every operation stops at the end of the line.
    EXPECT_EQ(ReadField(line, cursor), "");
    SkipField(line, cursor);
    EXPECT_EQ(ReadNumber(line, cursor), 0);
    EXPECT_EQ(cursor, line.size());
    std::size_t beyond = line.size() + 5;
    EXPECT_EQ(ReadWord(line, beyond), "");
    EXPECT_TRUE(AtEnd(line, beyond));
}

TEST(LineCursorTest, BlankAndCommentLines) {
    std::size_t cursor = 0;
    SkipSpaces("    ", cursor);
    EXPECT_TRUE(AtEnd("    ", cursor));
    const std::string comment = "  ;Opcode  |Type";
    cursor = 0;
    SkipSpaces(comment, cursor);
    EXPECT_EQ(comment[cursor], ';');
}

TEST(LineCursorTest, ReadNumberOverAWholeText) {
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"0x10", 16},
        {"  -5", -5},
        {"0X10", 0},
        {"+12abc", 12},
        {"", 0},
        {"-", 0},
        {"0x", 0},
        {"4294967295", -1},
        {"x1", 0},
        {"0xffffffff1", -15},
        {"007", 7},
        {"-2147483648", -2147483647 - 1},
        {"99999999999", 1215752191},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ReadNumber(text), value) << text;
}

TEST(FileNameTest, RelativeFileName) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"/work/proj/a.cod", "/work/proj", "a.cod"},
        {"/work/proj/a.cod", "/work/proj/", "a.cod"},
        {"/work/data/a.cod", "/work/proj", "..\\data\\a.cod"},
        {"/work/proj/sub/a.cod", "/work/proj", "sub\\a.cod"},
        {"/work/proj/./sub/../a.cod", "/work/proj", "a.cod"},
        {"/x/a.cod", "/work/proj", "..\\..\\x\\a.cod"},
    };
    for (const auto& [name, base, stored] : cases)
        EXPECT_EQ(TFileIO::RelativeFileName(name, base), stored) << name << " " << base;
    // A relative name is taken relative to the current folder.
    EXPECT_EQ(TFileIO::RelativeFileName("a.cod", fs::current_path().string()), "a.cod");
}

TEST(FileNameTest, ResolveFileName) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"a.cod", "/work/proj", "/work/proj/a.cod"},
        {"..\\data\\a.cod", "/work/proj", "/work/data/a.cod"},
        {"sub/a.cod", "/work/proj/", "/work/proj/sub/a.cod"},
        {"/abs/a.cod", "/work/proj", "/abs/a.cod"},
        {"D:\\x\\a.cod", "/work/proj", "D:/x/a.cod"},
        {"a.cod", "", "a.cod"},
        {"", "/work/proj", ""},
    };
    for (const auto& [stored, base, name] : cases)
        EXPECT_EQ(TFileIO::ResolveFileName(stored, base), name) << stored << " " << base;
    EXPECT_EQ(TFileIO::ResolveFileName(TFileIO::RelativeFileName("/w/data/m.dat", "/w/p"), "/w/p"),
              "/w/data/m.dat");
}

} // namespace
} // namespace dravik
