/*
 * Checks the text of trace lines and the writer that appends them to a file. TraceLineText reads a
 * word from instruction memory, has it disassembled and formats both with cycle and address, while
 * the writer adds the line to the file picked by Choose. Choose must come before any line is
 * written to a file, and it empties an existing one. The file tests use a temporary directory and
 * real FIFOs, and compare the whole error text or its fixed beginning.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/Conversions.h"
#include "common/Errors.h"
#include "common/TempDir.h"
#include "engine/IsaHooks.h"
#include "engine/Memory.h"
#include "engine/Simulator.h"
#include "engine/TraceFile.h"
#include "engine/TrackBuffer.h"

using namespace dravik;

namespace {

// Echoes its two arguments, word in hexadecimal and address in decimal, so an expected line proves
// that both were passed on correctly.
class TFakeDisassembler final : public TDisassembler {
public:
    std::string DisassembleWord(std::int32_t word, std::int32_t address) const override {
        return "op " + HexText(static_cast<std::uint32_t>(word)) + " at " + std::to_string(address);
    }
};

// Counts the status reports, which lets a test show that tracing a bad address raises none.
struct TCountingReporter final : TStatusReporter {
    int Reports = 0;
    bool ReportStatus(std::uint8_t flags) override {
        ++Reports;
        return flags != 0;
    }
};

struct TraceFile : ::testing::Test {
    TTrackBuffer history;
    TSimContext ctx{history};
    TCountingReporter reporter;
    TMemoryInterface imem{ctx, reporter, TMemoryInterface::InstructionMemory, 1024};
    TFakeDisassembler dis;
    test::TTempDir dir;
    TTraceWriter writer;

    void SetUp() override {
        // SetWord takes a word index while the trace takes byte addresses: index 4 is address 16.
        imem.SetWord(0, 0x20010005);
        imem.SetWord(4, static_cast<TValue>(0x8C220010u));
    }
    // Gives an empty string when nothing was thrown; an exception of another type passes through
    // and fails the test.
    static std::string ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const EInOutError& e) {
            return e.what();
        }
        return "";
    }
};

// The cycle is padded to six places but never cut, so 1234567 widens the line. Alignment is
// checked before the range: 1026 lies past the 1024 bytes and is not a multiple of 4, and it is
// reported as not aligned.
TEST_F(TraceFile, LineText) {
    struct TCase {
        std::int32_t Cycle;
        std::uint32_t Address;
        const char* Line;
    };
    const TCase cases[] = {
        {0, 0, "     0  00000000: 20010005  op 20010005 at 0"},
        {5, 16, "     5  00000010: 8C220010  op 8C220010 at 16"},
        {123456, 16, "123456  00000010: 8C220010  op 8C220010 at 16"},
        {1234567, 16, "1234567  00000010: 8C220010  op 8C220010 at 16"},
        {7, 1024, "     7  00000400: out of range"},
        {8, 2, "     8  00000002: not aligned"},
        {9, 1026, "     9  00000402: not aligned"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TraceLineText(c.Cycle, c.Address, imem, dis), c.Line);
    // Bad addresses end up in the text alone and leave the simulator's status untouched.
    EXPECT_EQ(ctx.Status, 0);
    EXPECT_EQ(reporter.Reports, 0);
}

TEST_F(TraceFile, ChooseTruncatesAndEachLineIsAppendedWithCrLf) {
    EXPECT_EQ(writer.FileName(), "Untitled.tra");
    EXPECT_FALSE(writer.Enabled());
    const std::string file = dir.Write("run.tra", "old contents\r\n");
    writer.Choose(file);
    EXPECT_TRUE(writer.Enabled());
    EXPECT_EQ(writer.FileName(), file);
    EXPECT_EQ(test::TTempDir::Read(file), "");

    writer.WriteTraceLine(0, 0, imem, dis);
    // The writer is still in use, so a line must have reached the file by the time WriteTraceLine
    // returns.
    EXPECT_EQ(test::TTempDir::Read(file), "     0  00000000: 20010005  op 20010005 at 0\r\n");
    writer.WriteTraceLine(1234567, 1024, imem, dis);
    EXPECT_EQ(test::TTempDir::Read(file), "     0  00000000: 20010005  op 20010005 at 0\r\n"
                                          "1234567  00000400: out of range\r\n");

    writer.SetEnabled(false);
    writer.WriteTraceLine(2, 16, imem, dis);
    // Still the 46 and 33 bytes of the first two lines, line ends included: a disabled writer adds
    // nothing.
    EXPECT_EQ(test::TTempDir::Read(file).size(), 79u);
}

TEST_F(TraceFile, UnwritableFileRaisesAnInputOutputError) {
    const std::string missing = dir.File("missing/run.tra");
    // A result of 0 from rfind with start 0 means the message begins with this text; the system's
    // reason after it is left open.
    EXPECT_EQ(ErrorOf([&] { writer.Choose(missing); }).rfind("Cannot create trace file " + missing + ": ", 0),
              0u);
    // A failed Choose leaves the name and the enabled state as they were.
    EXPECT_EQ(writer.FileName(), "Untitled.tra");
    EXPECT_FALSE(writer.Enabled());

    std::filesystem::create_directories(dir.Path() / "sub");
    const std::string file = dir.File("sub/run.tra");
    writer.Choose(file);
    // Removing the directory makes the next line fail because the file is opened by name for each
    // write; a descriptor kept from Choose would still accept it.
    std::filesystem::remove_all(dir.Path() / "sub");
    EXPECT_EQ(ErrorOf([&] {
                  writer.WriteTraceLine(0, 0, imem, dis);
              }).rfind("Cannot write trace file " + file + ": ", 0),
              0u);
}

TEST_F(TraceFile, AFifoOrADeviceIsRefusedWithoutWaiting) {
    const std::string fifo = dir.File("run.tra");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // With a reader an open for writing succeeds, without one it waits: both are refused, the first
    // asserted so that a writer that opens it fails the test instead of hanging it.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(ErrorOf([&] { writer.Choose(fifo); }),
              "Cannot create trace file " + fifo + ": not a regular file");
    // Without a reader a blocking open for writing would now hang, so the refusal has to come
    // before such an open.
    close(reader);
    EXPECT_EQ(ErrorOf([&] { writer.Choose(fifo); }),
              "Cannot create trace file " + fifo + ": not a regular file");
    EXPECT_EQ(ErrorOf([&] { writer.Choose("/dev/null"); }),
              "Cannot create trace file /dev/null: not a regular file");
    EXPECT_EQ(writer.FileName(), "Untitled.tra");
    EXPECT_FALSE(writer.Enabled());
    // The refused FIFO must also not have been replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(TraceFile, ATraceFileThatBecameAFifoIsRefusedWithoutWaiting) {
    const std::string file = dir.File("run.tra");
    writer.Choose(file);
    // The path changes its kind after Choose accepted it, so the check must be repeated at each
    // write.
    std::filesystem::remove(file);
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    // A reader, so that a writer that opens it the blocking way fails the test instead of hanging it.
    const int reader = open(file.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(ErrorOf([&] { writer.WriteTraceLine(0, 0, imem, dis); }),
              "Cannot write trace file " + file + ": not a regular file");
    char byte = 0;
    // A read of 0 bytes means the FIFO is empty and no writer holds it open; a writer still
    // holding it would give -1 here.
    EXPECT_EQ(read(reader, &byte, 1), 0); // nothing was written into it
    close(reader);
    // Now there is no reader, and a non-blocking open for writing would fail with a system error
    // of its own; the message must stay the same.
    EXPECT_EQ(ErrorOf([&] { writer.WriteTraceLine(0, 0, imem, dis); }),
              "Cannot write trace file " + file + ": not a regular file");
}

} // namespace
