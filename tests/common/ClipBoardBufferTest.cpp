/*
 * Checks the text buffer in both directions: lines added and copied to the clipboard, and
 * clipboard text pasted and read back line by line. A scripted user interface takes the place of
 * the real clipboard. Inside the buffer every line ends with CR LF, and the text with its closing
 * zero must fit into the capacity. Reading uses lines up, so a test counts before it reads.
 */
#include "common/ClipBoardBuffer.h"
#include "common/UserInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dravik {
namespace {

// ReadLine returns false once no ended line is left, so an unfinished last line isn't in the
// result.
std::vector<std::string> ReadAll(TClipBoardBuffer& buffer) {
    std::vector<std::string> lines;
    std::string line;
    while (buffer.ReadLine(line))
        lines.push_back(line);
    return lines;
}

TEST(ClipBoardBufferTest, CopiedLinesEndWithCrLf) {
    TClipBoardBuffer buffer;
    TScriptedUserInterface ui;
    buffer.AddLine("stale");
    buffer.Clear();
    buffer.AddLine("ab");
    buffer.AddLine("cd");
    buffer.CopyToClipboard(ui);
    EXPECT_EQ(ui.Clipboard, "ab\r\ncd\r\n");
}

TEST(ClipBoardBufferTest, PasteSplitsEveryKindOfLineEnd) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        int count;
    };
    const std::vector<Case> cases = {
        {"a\r\nb\r\n", {"a", "b"}, 2},
        {"a\nb\n", {"a", "b"}, 2},
        {"a\rb\r", {"a", "b"}, 2},
        {"a\n\nb\r\n", {"a", "", "b"}, 3},
        {"a\r\nlast", {"a"}, 1}, // a last line without a line end is not returned
        {"", {}, 0},
    };
    TClipBoardBuffer buffer;
    TScriptedUserInterface ui;
    for (const auto& c : cases) {
        ui.Clipboard = c.text;
        // Each paste replaces the old text and starts reading from the top, which lets one buffer
        // serve all cases.
        buffer.PasteFromClipboard(ui);
        EXPECT_EQ(buffer.CountLines(100), c.count) << testing::PrintToString(c.text);
        EXPECT_EQ(ReadAll(buffer), c.lines) << testing::PrintToString(c.text);
    }
}

TEST(ClipBoardBufferTest, CountLinesStopsAtTheLimitAndAtConsumedLines) {
    TClipBoardBuffer buffer;
    TScriptedUserInterface ui;
    ui.Clipboard = "1\r\n2\r\n3\r\n4\r\n5\r\n";
    buffer.PasteFromClipboard(ui);
    EXPECT_EQ(buffer.CountLines(2), 2);
    EXPECT_EQ(buffer.CountLines(0), 0);
    EXPECT_EQ(buffer.CountLines(-1), 0);
    std::string line;
    ASSERT_TRUE(buffer.ReadLine(line));
    ASSERT_TRUE(buffer.ReadLine(line));
    EXPECT_EQ(line, "2");
    EXPECT_EQ(buffer.CountLines(10), 0); // the first consumed CR has become the end of the text
    EXPECT_EQ(buffer.Text(), "1");
}

TEST(ClipBoardBufferTest, LinesThatDoNotFitAreDropped) {
    TClipBoardBuffer buffer;
    const std::string row(1000, 'r');
    for (int i = 0; i < 40; ++i)
        buffer.AddLine(row); // 32 rows of 1002 bytes fit in 32760 with the zero
    EXPECT_EQ(buffer.CountLines(100), 32);
    // The 32 rows take 32064 bytes. 693 characters with CR LF add 695, which makes 32759 and
    // leaves one byte for the zero.
    buffer.AddLine(std::string(32760 - 32 * 1002 - 3, 'x')); // exactly fills the buffer
    EXPECT_EQ(buffer.CountLines(100), 33);
    // Even an empty line needs two bytes for its CR LF.
    buffer.AddLine("");
    EXPECT_EQ(buffer.CountLines(100), 33);
    EXPECT_EQ(buffer.Text().size(), TClipBoardBuffer::Capacity - 1);

    buffer.Clear();
    // 32758 characters, CR LF and the zero make 32761. The line is dropped whole, not shortened.
    buffer.AddLine(std::string(TClipBoardBuffer::Capacity - 2, 'y')); // one byte too long
    EXPECT_EQ(buffer.Text(), "");
}

TEST(ClipBoardBufferTest, PasteKeepsAtMost32759Characters) {
    TClipBoardBuffer buffer;
    TScriptedUserInterface ui;
    // The cut falls between the CR and LF that replace the last lone LF.
    ui.Clipboard = std::string(TClipBoardBuffer::Capacity - 2, 'z') + "\nnext\n";
    buffer.PasteFromClipboard(ui);
    EXPECT_EQ(buffer.Text(), std::string(TClipBoardBuffer::Capacity - 2, 'z') + "\r");
    std::string line;
    // The CR alone is enough to end a line.
    ASSERT_TRUE(buffer.ReadLine(line));
    EXPECT_EQ(line.size(), TClipBoardBuffer::Capacity - 2);
    EXPECT_FALSE(buffer.ReadLine(line));

    ui.Clipboard = std::string(100000, 'q') + "\n";
    buffer.PasteFromClipboard(ui);
    EXPECT_EQ(buffer.Text(), std::string(TClipBoardBuffer::Capacity - 1, 'q'));
    // The cut removed the only line end, so there is no line to read.
    EXPECT_FALSE(buffer.ReadLine(line));
}

} // namespace
} // namespace dravik
