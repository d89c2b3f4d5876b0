/*
 * Exercises reading, key lookup and saving of line-based text files on real files in a temporary
 * folder. The fixture writes bytes to disk and opens them through one reader; a lookup starts
 * where the previous call stopped, so the order of calls within a test is part of what it checks.
 * A plain reference search runs beside the real one on random files. The saving tests look at the
 * written file and also at what else is left in the folder. The closing tests cover the cursor
 * helpers for table lines and the conversion of file names.
 */
#include "TempDir.h"

#include "common/Errors.h"
#include "common/FileIO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dravik {
namespace {

namespace fs = std::filesystem;
using test::TTempDir;

// GoogleTest builds a new fixture for each test, so folder and reader start fresh. Within a test
// the reader is shared, and its position and file name carry over from one call to the next.
class FileIOTest : public ::testing::Test {
protected:
    // Loads the bytes into the reader.
    void Open(const std::string& bytes) {
        io.SetFileName(dir.Write("in.dcf", bytes));
        io.OpenRead();
    }
    // Collects from the current position, not from the start, and leaves the reader at the end of
    // the file.
    std::vector<std::string> AllLines() {
        std::vector<std::string> lines;
        std::string line;
        while (io.ReadLine(line))
            lines.push_back(line);
        return lines;
    }

    // The folder is declared before the reader, so it is destroyed after it.
    TTempDir dir;
    TFileIO io;
};

// CR LF is one line end, but LF CR is two, so "a\n\rb" has an empty line in the middle. A line end
// after the last line adds no further line. Ctrl-Z ends the text wherever it stands, even inside a
// line, while a NUL byte is ordinary content.
TEST_F(FileIOTest, LineEndsCtrlZAndNulBytes) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // The Ctrl-Z literal is closed before the "a" because a hex escape swallows every hex digit
    // that follows. The s suffix keeps the bytes behind the NUL, where a plain literal would end
    // the string early.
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
    // This lookup leaves the position behind the last line, so the next one can succeed only by
    // starting over at the top.
    EXPECT_EQ(io.ReadInteger("DataMemorySize", corrupt), 1024);
    EXPECT_EQ(io.ReadInteger("datamemorysize", corrupt), 1024); // found again after the wrap-around
    EXPECT_FALSE(corrupt);
    EXPECT_EQ(io.ReadInteger("Missing", corrupt), 0);
    EXPECT_TRUE(corrupt);
    EXPECT_TRUE(io.AtEof());
    // The flag is cleared so that the next check passes only if the call itself sets it.
    corrupt = false;
    EXPECT_EQ(io.ReadInteger("[General", corrupt), 0); // a line without "="
    EXPECT_TRUE(corrupt);
}

// A key matches anywhere in a line, so "Size" also hits "DataMemorySize". Whoever reads both has
// to ask for them in file order: the first call stops behind Size=1, the second takes
// DataMemorySize=2, and the third finds nothing further down and returns to Size=1.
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

// Lines are compared one at a time, so a key with a line break in it can't match even though the
// file holds those very bytes. The old content of the line shows that a failed search clears it.
// The search also leaves the position at the end, and the next one still finds "b" by wrapping
// round.
TEST_F(FileIOTest, FindLineFailsOnKeysThatCannotBeInALine) {
    Open("a\r\nb\r\n\r\n   \r\n");
    std::string line = "stale";
    EXPECT_FALSE(io.FindLine("a\r\nb", line));
    EXPECT_EQ(line, "");
    EXPECT_TRUE(io.AtEof());
    EXPECT_TRUE(io.FindLine("B", line));
    EXPECT_EQ(line, "b");
}

// A number ends at the first character that doesn't belong to it, and a value without digits is 0.
// Neither case raises the flag, which only reports a missing key or a missing "=". Large values
// keep their low 32 bits: 4294967297 is 2^32 + 1 and gives 1.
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

// A value is true when it contains a "y" in either case. That is why "yellow" counts as true,
// while "true" and "1" do not.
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
    // In A the "y" is character 1001 of the value and is not seen; in B it is character 1000, the
    // last one looked at.
    Open("A=" + std::string(1000, 'n') + "y\r\nB=" + std::string(999, 'n') + "Y\r\n");
    bool corrupt = false;
    EXPECT_FALSE(io.ReadBoolean("A=", corrupt));
    EXPECT_TRUE(io.ReadBoolean("B=", corrupt));
}

// The value starts after the first "=", so "a=b" survives whole. Leading blanks are dropped,
// trailing ones kept, and anything past 1000 characters is cut. "NoEquals" contains "eq" too, so
// the lookup of "Eq" relies on its line coming first.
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
    // The blanks are written as given, but ReadString drops leading ones, so this title would come
    // back as "a b ".
    io.WriteString("Title", " a b ");
    io.WriteLine("");
    io.Close();
    EXPECT_EQ(TTempDir::Read(file), "[General Options]\r\nDataMemorySize=1024\r\nOffset=-5\r\n"
                                    "AluDivAndMult=yes\r\nForwarding=no\r\nTitle= a b \r\n\r\n");

    // Writing again replaces the file and leaves nothing else in the folder.
    io.OpenWrite();
    // The smallest 32-bit value has no positive counterpart, so a writer that negates before
    // printing would go wrong on it.
    io.WriteInteger("Offset", -2147483647 - 1);
    io.Close();
    EXPECT_EQ(TTempDir::Read(file), "Offset=-2147483648\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    io.OpenRead();
    bool corrupt = false;
    EXPECT_EQ(io.ReadInteger("Offset", corrupt), -2147483647 - 1);
    io.Close();
}

// Opening for writing and adding lines succeed even where the folder doesn't exist; the error
// comes from Close. A caller therefore has to be ready for an exception there and can't take a
// successful OpenWrite as proof that the file can be saved.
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
        // rfind with position 0 tests only the beginning of the text, which leaves the system's
        // own reason open.
        EXPECT_EQ(std::string(e.what()).rfind("Cannot write file " + target + ": ", 0), 0u) << e.what();
    }
    EXPECT_EQ(TTempDir::Read(target + "/keep.txt"), "old");
    // The one entry is the folder busy.dcf, so the failed save left no temporary file beside it.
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
    // Opening a pipe for reading normally blocks until a writer appears, so without the refusal
    // this test would hang instead of failing.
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
    // A reader without an open file throws, whereas one at the end of its file returns false, so a
    // failed open can't pass for an empty file.
    std::string line;
    EXPECT_THROW(io.ReadLine(line), EInOutError); // nothing open
    EXPECT_THROW(io.WriteLine("x"), EInOutError);
}

// The key sits behind 8 MiB of text in the same line, so both the search and the reading of the
// value have to cope with a match far from the line's start. The second lookup finds nothing and
// has to go through the whole line to know it.
TEST_F(FileIOTest, HugeSingleLine) {
    std::string bytes(8 << 20, 'a');
    bytes += "Key=5";
    Open(bytes);
    bool corrupt = false;
    EXPECT_EQ(io.ReadInteger("KEY", corrupt), 5);
    EXPECT_EQ(io.ReadInteger("b", corrupt), 0);
    EXPECT_TRUE(corrupt);
}

TEST_F(FileIOTest, KeysFarFromThePositionAreFoundAsTheLineByLineSearchFindsThem) {
    std::string bytes = "[A]\r\nAlpha=1\r\n";
    for (int i = 0; i < 40; ++i)
        bytes += "filler  " + std::to_string(i) + "\r\n";
    // The fillers have two blanks in a row, so the only line with three is the one after the last
    // content. The search for three blanks further down must therefore fail, although the file
    // contains them.
    bytes += "Note=see Beta\r\nBeta=2\r\nGamma=3\r\n\r\n   \r\n";
    Open(bytes);
    bool corrupt = false;
    std::string line;
    // The note has an "=" but no number behind it, so the result is 0 and the flag stays down.
    EXPECT_EQ(io.ReadInteger("Beta", corrupt), 0); // the first line holding the key is the note
    EXPECT_EQ(io.ReadInteger("Beta", corrupt), 2);
    EXPECT_EQ(io.ReadInteger("Alpha", corrupt), 1); // behind the position: found on the second pass
    EXPECT_EQ(io.ReadInteger("gamma", corrupt), 3);
    EXPECT_EQ(io.ReadInteger("Alpha", corrupt), 1);
    ASSERT_TRUE(io.FindLine("FILLER  39", line));
    EXPECT_EQ(line, "filler  39");
    ASSERT_TRUE(io.ReadLine(line));
    EXPECT_EQ(line, "Note=see Beta");
    ASSERT_TRUE(io.FindLine("filler  3", line)); // the next line holding it, past the end and round
    EXPECT_EQ(line, "filler  3");
    ASSERT_TRUE(io.FindLine("filler  3", line));
    EXPECT_EQ(line, "filler  30");
    EXPECT_FALSE(corrupt);
    // The blank lines after the last content are not searched.
    EXPECT_FALSE(io.FindLine("   ", line));
    EXPECT_TRUE(io.AtEof());
    ASSERT_TRUE(io.FindLine("", line)); // an empty key matches the first line looked at
    EXPECT_EQ(line, "[A]");
    EXPECT_EQ(io.ReadInteger("Delta", corrupt), 0);
    EXPECT_TRUE(corrupt);
    io.Close();

    // The next file brings its own index; long lines between keys are no different.
    Open("Beta=7\r\n" + std::string(20000, 'x') + "\r\n" + std::string(20000, 'y') + "\r\nGamma=8\r\n");
    corrupt = false;
    EXPECT_EQ(io.ReadInteger("Gamma", corrupt), 8);
    EXPECT_EQ(io.ReadInteger("Beta", corrupt), 7);
    // Alpha stood in the previous file. A hit here would mean that its text or its index outlived
    // Close.
    EXPECT_FALSE(io.FindLine("Alpha", line));
    EXPECT_FALSE(corrupt);
}

// The key search as it reads on paper: line by line from the position, a second pass from the start;
// a pass ends after the line that leaves only blanks and control characters before the end.
class TPlainSearch {
public:
    // Without a Ctrl-Z, find returns npos and substr keeps the whole text. last_ ends up just
    // behind the last character above a blank: for "a\r\n  " it is 1, and for blank text 0. The
    // cast matters where char is signed, since bytes from 0x80 up would be negative and count as
    // blanks.
    explicit TPlainSearch(std::string text) : text_(std::move(text)) {
        text_ = text_.substr(0, text_.find('\x1A'));
        last_ = text_.size();
        while (last_ > 0 && static_cast<unsigned char>(text_[last_ - 1]) <= 0x20)
            --last_;
    }
    bool ReadLine(std::string& line) {
        line.clear();
        if (pos_ >= text_.size()) return false;
        line = Next();
        return true;
    }
    // Returns the line in its original case and leaves the position behind it, so repeated calls
    // walk through the matches. The second pass starts at 0 and may go over lines that the first
    // has already tried.
    bool FindLine(const std::string& key, std::string& line) {
        const std::string upperKey = Upper(key);
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) pos_ = 0;
            while (pos_ < text_.size()) {
                line = Next();
                if (Upper(line).find(upperKey) != std::string::npos) return true;
                // The test follows the comparison, so a pass that has text left tries at least one
                // line, even from a position behind last_. Moved before it, a blank line directly
                // ahead would never match a blank or empty key.
                if (pos_ >= last_) break;
            }
        }
        // After a failure ReadLine reports the end, and the next search finds its first pass empty
        // and begins at the top.
        pos_ = text_.size();
        line.clear();
        return false;
    }

private:
    // Folds only the ASCII letters, so other bytes stay unchanged whatever the locale.
    static std::string Upper(std::string text) {
        for (char& c : text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return text;
    }
    // Takes one line and steps over its line end. At the last character compare sees a single
    // byte, which can't equal CR LF, so the step is 1 and the position never passes the end. Both
    // callers check first that text is left.
    std::string Next() {
        std::size_t end = pos_;
        while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n')
            ++end;
        std::string line = text_.substr(pos_, end - pos_);
        pos_ = end;
        if (pos_ < text_.size()) pos_ += text_.compare(pos_, 2, "\r\n") == 0 ? 2 : 1;
        return line;
    }
    std::string text_;
    // pos_ is at the start of a line or at the end of the text between calls; last_ is fixed once
    // the constructor is done.
    std::size_t pos_ = 0, last_ = 0;
};

TEST_F(FileIOTest, KeySearchesFindWhatTheLineByLineSearchFinds) {
    // The pieces overlap on purpose: "size" is also in "DataSize", and "key" occurs with and
    // without "=". Ctrl-Z cuts off the rest of a file, and blank or control-character pieces may
    // end up behind the last content, where a pass stops early.
    const std::vector<std::string> pieces = {"Key=1", "key",  "Size=2", "DataSize=3", "ab",
                                             "",      "  ",   ";Key",   "[Sec]",      "x\x01",
                                             "Key",   "SIZE", "\x1A",   "b=Key"};
    const std::vector<std::string> ends = {"\r\n", "\r", "\n", "\n\r"};
    const std::vector<std::string> keys = {"KEY",  "size",  "ab",      "b",    "",         " ",   "=",
                                           "key=", "[sec]", "Missing", "a\nb", "datasize", "\x01"};
    // The fixed seed makes a failing file come up again on the next run with the same standard
    // library.
    std::mt19937 random(18);
    // The list must not be empty, since size() - 1 would wrap to a huge upper bound.
    const auto pick = [&random](const auto& list) {
        return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random)];
    };
    for (int file = 0; file < 200; ++file) {
        std::string bytes;
        const int lines = std::uniform_int_distribution<int>(0, 40)(random);
        for (int i = 0; i < lines; ++i) {
            // About one line in forty is 17000 characters long, so matches also lie far apart.
            bytes += random() % 40 == 0 ? std::string(17000, 'z') : pick(pieces);
            // The last line gets a line end only about half the time, so files that stop in the
            // middle of a line occur as well.
            if (i + 1 < lines || random() % 2 == 0) bytes += pick(ends);
        }
        io.SetFileName(dir.Write("in" + std::to_string(file), bytes)); // a new file is written faster
        io.OpenRead();
        TPlainSearch plain(bytes);
        for (int step = 0; step < 30; ++step) {
            std::string got, expected;
            // A plain read now and then checks the position that a search left behind, which the
            // search result alone doesn't show. Both readers keep their position over the steps,
            // so the test stops at the first difference.
            if (random() % 4 == 0) {
                ASSERT_EQ(io.ReadLine(got), plain.ReadLine(expected));
            } else {
                const std::string key = pick(keys);
                ASSERT_EQ(io.FindLine(key, got), plain.FindLine(key, expected))
                    << testing::PrintToString(bytes) << " " << key;
            }
            ASSERT_EQ(got, expected) << testing::PrintToString(bytes);
        }
        io.Close();
    }
}

// The limit itself is allowed and one byte more is refused: a configuration file may have 596 *
// 1024 = 610304 bytes, but not 610305. A new kind of file needs its row here and a name, since the
// message is built from both.
TEST_F(FileIOTest, EachKindOfFileHasItsSizeLimit) {
    const std::vector<std::pair<TFileKind, std::size_t>> limits = {
        {TFileKind::Configuration, 596}, {TFileKind::Code, 16448},     {TFileKind::Data, 1088},
        {TFileKind::Functionality, 320}, {TFileKind::Microcode, 1344}, {TFileKind::Project, 96},
    };
    EXPECT_EQ(TFileIO::MaxFileSize(TFileKind::Other), TFileIO::MaxFileSize(TFileKind::Code)); // the largest
    for (const auto& [kind, kib] : limits) {
        ASSERT_EQ(TFileIO::MaxFileSize(kind), kib * 1024) << TFileIO::KindName(kind);
        std::string bytes = "Key=5\r\n";
        // Padding with ";" makes one long second line, so the key in the first line stays readable
        // at full size.
        bytes.resize(kib * 1024, ';');
        io.SetFileName(dir.Write("limit", bytes));
        io.OpenRead(kind);
        bool corrupt = false;
        EXPECT_EQ(io.ReadInteger("Key", corrupt), 5);
        io.Close();

        const std::string name = dir.Write("over", bytes + ";");
        io.SetFileName(name);
        try {
            io.OpenRead(kind);
            FAIL() << "no error for " << TFileIO::KindName(kind);
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot read file " + name + ": file too large (a " +
                                                 TFileIO::KindName(kind) + " holds at most " +
                                                 std::to_string(kib) + " KiB)");
        }
        EXPECT_THROW(io.ReadLine(bytes), EInOutError); // nothing left open
    }
    EXPECT_STREQ(TFileIO::KindName(TFileKind::Configuration), "configuration file");
}

TEST(FileReadTest, AReadThatWouldWaitIsRefusedAtOnce) {
    int ends[2];
    // With O_NONBLOCK, reading an empty pipe whose writer is still open fails at once instead of
    // waiting. The data come from the descriptor; the path passed along is the name that the error
    // shows.
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    // A writer that keeps the pipe open and writes nothing, as a kernel log with no new message.
    try {
        TFileIO::ReadAvailable(ends[0], "/proc/kmsg", TFileKind::Project);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read file /proc/kmsg: reading it would wait for data");
    }
    // The writer is closed before the next read, since only then does an empty pipe mean the end
    // of the data rather than a wait for more.
    ASSERT_EQ(::write(ends[1], "abc", 3), 3);
    ::close(ends[1]);
    EXPECT_EQ(TFileIO::ReadAvailable(ends[0], "p", TFileKind::Project), "abc");
    ::close(ends[0]);
}

TEST_F(FileIOTest, AWriteProtectedFileOrAPipeIsNotReplaced) {
    const std::string file = dir.Write("locked.dcf", "old");
    // Renaming a new file over this one would need write permission for the folder only, so mode
    // 0444 has to be checked on the file itself.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    const std::string fifo = dir.File("pipe.dcf"); // or a device, named where the file belongs
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& [target, reason] :
         {std::pair{file, "Permission denied"}, std::pair{fifo, "not a regular file"}}) {
        try {
            TFileIO::WriteWholeFile(target, "new");
            ADD_FAILURE() << "no error for " << target;
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot write file " + target + ": " + reason);
        }
    }
    EXPECT_EQ(TTempDir::Read(file), "old");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0444));
    EXPECT_TRUE(fs::is_fifo(fifo));
    // The two entries are the locked file and the pipe; a refused save leaves no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

TEST_F(FileIOTest, ASaveKeepsThePermissionBits) {
    // Mode 0200 may be written but not read, so a save can't depend on reading the old content. A
    // file that is simply created gets its mode cut by the umask, so the bits have to be carried
    // over from the old file.
    for (const unsigned mode : {0600u, 0640u, 0604u, 0755u, 0200u}) {
        const std::string file = dir.Write("kept.dcf", "old");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        TFileIO::WriteWholeFile(file, "new");
        EXPECT_EQ(fs::status(file).permissions(), fs::perms(mode)) << std::oct << mode;
        // Makes the file readable again for the check below, which mode 0200 would prevent.
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
        EXPECT_EQ(TTempDir::Read(file), "new");
    }
}

// Replacing the name that was passed in would turn the link into an ordinary file and leave its
// target old. The links are relative and so count from the folder they are in: chain.dcf leads
// over link.dcf to real/a.dcf. The dangling link has no target yet, and the save creates it.
TEST_F(FileIOTest, ASaveThroughASymbolicLinkWritesItsTargetAndKeepsTheLink) {
    fs::create_directory(dir.Path() / "real");
    const std::string target = dir.Write("real/a.dcf", "old");
    fs::create_symlink("real/a.dcf", dir.Path() / "link.dcf");
    fs::create_symlink("link.dcf", dir.Path() / "chain.dcf");
    fs::create_symlink("real/new.dcf", dir.Path() / "dangling.dcf");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"link.dcf", "real/a.dcf"}, {"chain.dcf", "real/a.dcf"}, {"dangling.dcf", "real/new.dcf"}};
    for (const auto& [link, written] : cases) {
        TFileIO::WriteWholeFile(dir.File(link), "through " + link);
        EXPECT_TRUE(fs::is_symlink(dir.Path() / link)) << link;
        EXPECT_EQ(TTempDir::Read(dir.File(written)), "through " + link);
    }
    EXPECT_EQ(fs::read_symlink(dir.Path() / "chain.dcf"), fs::path("link.dcf"));
    // The folder of the targets holds a.dcf and new.dcf and no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "real"), fs::directory_iterator()), 2);
}

TEST_F(FileIOTest, ASaveRemovesWhatAKilledSaveOfTheSameFileLeft) {
    // A leftover is the file's own name, ".~", a run of hex digits and ".tmp". The other names
    // each miss one part of that: "notes" isn't hex, ".~.tmp" has no digits, and y.dcf and ax.dcf
    // are other files, whose leftovers are not this save's to remove.
    const std::vector<std::string> leftovers = {"x.dcf.~0badf00d.tmp", "x.dcf.~1234567890.tmp"};
    const std::vector<std::string> others = {"x.dcf.~notes.tmp", "y.dcf.~0badf00d.tmp", "x.dcf.bak",
                                             "x.dcf.~.tmp", "ax.dcf.~0badf00d.tmp"};
    for (const auto& name : leftovers)
        dir.Write(name, "half a save");
    for (const auto& name : others)
        dir.Write(name, "keep");
    const std::string file = dir.File("x.dcf");
    TFileIO::WriteWholeFile(file, "whole");
    EXPECT_EQ(TTempDir::Read(file), "whole");
    for (const auto& name : leftovers)
        EXPECT_FALSE(fs::exists(dir.Path() / name)) << name;
    for (const auto& name : others)
        EXPECT_EQ(TTempDir::Read(dir.File(name)), "keep") << name;
}

TEST_F(FileIOTest, AFileWithALongNameThatOpensAlsoSaves) {
    // A temporary name adds ".~", eight digits and ".tmp", 14 bytes in all. So 241 is the longest
    // name that fits the limit of 255 unshortened, and 242 is the first that has to be cut.
    for (const std::size_t length : {200u, 241u, 242u, 250u, 255u}) {
        const std::string leaf = std::string(length - 4, 'n') + ".dcf";
        const std::string file = dir.Write(leaf, "Key=1\r\n");
        io.SetFileName(file);
        io.OpenRead(TFileKind::Configuration);
        io.Close();
        // The leftover is built with the prefix of the save itself, so this also checks that the
        // cleanup recognises shortened names.
        const std::string leftover = TFileIO::TemporaryPrefix(leaf, 255) + "0badf00d.tmp";
        ASSERT_LE(leftover.size(), 255u);
        dir.Write(leftover, "half a save");
        io.OpenWrite();
        io.WriteInteger("Key", 2);
        io.Close();
        EXPECT_EQ(TTempDir::Read(file), "Key=2\r\n") << length;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1) << length;
        // Clears the folder, so that the count in the next round starts from nothing.
        fs::remove(file);
    }
}

TEST(FileNameTest, TemporaryNamesFitTheNameLimit) {
    EXPECT_EQ(TFileIO::TemporaryPrefix("a.dcf", 255), "a.dcf.~");
    EXPECT_EQ(TFileIO::TemporaryPrefix(std::string(241, 'n'), 255), std::string(241, 'n') + ".~");
    // Both names agree in their first 250 bytes, so their cut prefixes can differ only through
    // what follows the 224 bytes kept. Without that difference, saving one file could remove the
    // leftovers of the other.
    const std::string longA = std::string(250, 'n') + "a", longB = std::string(250, 'n') + "b";
    const std::string prefixA = TFileIO::TemporaryPrefix(longA, 255);
    EXPECT_EQ(prefixA.size() + 8 + 4, 255u); // the unique digits and ".tmp" follow
    EXPECT_EQ(prefixA.rfind(std::string(224, 'n') + "~", 0), 0u);
    EXPECT_NE(prefixA, TFileIO::TemporaryPrefix(longB, 255));
    // The same name must give the same prefix each time, or a later save couldn't find what an
    // earlier one left.
    EXPECT_EQ(prefixA, TFileIO::TemporaryPrefix(longA, 255));
    // A name is not cut inside a UTF-8 character.
    std::string accents = "a"; // the 224 bytes kept would end inside the 112th accent
    for (int i = 0; i < 125; ++i)
        accents += "\xC3\xA9";
    const std::string cut = TFileIO::TemporaryPrefix(accents, 255);
    // The leading "a" puts each accent at an odd offset: 1 + 2 * 111 = 223 bytes hold whole
    // characters, and byte 224 would be half of the next. The prefix is then one byte shorter than
    // the limit allows.
    EXPECT_EQ(cut.rfind(accents.substr(0, 223) + "~", 0), 0u);
    EXPECT_EQ(cut.size(), 223u + 17 + 2);
}

// Two blanks and five characters put the cursor at 7, on the underscore. The second call returns
// nothing and doesn't move, so a loop over words has to step over such a character itself or it
// never ends.
TEST(LineCursorTest, ReadWordStopsAtTheFirstCharacterThatIsNotALetterOrDigit) {
    const std::string line = "  ADD42_x|";
    std::size_t cursor = 0;
    EXPECT_EQ(ReadWord(line, cursor), "ADD42");
    EXPECT_EQ(cursor, 7u);
    EXPECT_EQ(ReadWord(line, cursor), "");
    EXPECT_EQ(cursor, 7u);
}

// SkipField goes past the next "|", while the reading functions stop in front of it. Each read is
// therefore followed by one SkipField to reach the next column, whether or not the read took the
// whole field.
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
    // A cursor beyond the end counts as the end too, so callers needn't clamp it before the next
    // call.
    std::size_t beyond = line.size() + 5;
    EXPECT_EQ(ReadWord(line, beyond), "");
    EXPECT_TRUE(AtEnd(line, beyond));
}

// After SkipSpaces, a blank line shows as AtEnd and a comment as ";" under the cursor. AtEnd has
// to be asked first, as there is no character to look at on a blank line.
TEST(LineCursorTest, BlankAndCommentLines) {
    std::size_t cursor = 0;
    SkipSpaces("    ", cursor);
    EXPECT_TRUE(AtEnd("    ", cursor));
    const std::string comment = "  ;Opcode  |Type";
    cursor = 0;
    SkipSpaces(comment, cursor);
    EXPECT_EQ(comment[cursor], ';');
}

// Text without a number gives 0, so a caller can't tell it from a real zero. Overflow keeps the
// low 32 bits: 99999999999 - 23 * 2^32 = 1215752191, and 0xffffffff1 leaves 0xfffffff1, which is
// -15. Leading zeros don't mean octal.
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

// The result is written with backslashes, whatever the input used. The path is tidied first, so
// "./sub/.." drops out, and a slash at the end of the base makes no difference.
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

// Turns a stored name back into a path with forward slashes. Names that are absolute, including
// those with a drive letter, ignore the base, and an empty name stays empty instead of becoming
// the base folder.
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
    // The round trip goes through "..\data\m.dat", so the two functions have to agree on
    // separators and on the base folder.
    EXPECT_EQ(TFileIO::ResolveFileName(TFileIO::RelativeFileName("/w/data/m.dat", "/w/p"), "/w/p"),
              "/w/data/m.dat");
}

} // namespace
} // namespace dravik
