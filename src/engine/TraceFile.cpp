/*
 * Formats one line of the trace log and puts it on disk with POSIX calls. Choosing a file opens
 * it, checks that it is regular and empties it; each later line opens it again by name, repeats
 * the check, appends and closes, so no descriptor is held between calls. Both paths close the
 * descriptor before they raise, and turn the saved errno into the text of an EInOutError.
 */
#include "engine/TraceFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "common/Conversions.h"
#include "common/Errors.h"
#include "engine/IsaHooks.h"
#include "engine/Memory.h"

namespace dravik {

namespace {

// Callers set errno to 0 before the calls they test, so 0 here means that the system gave no code,
// and a general text stands in.
std::string Reason(int error) {
    return error != 0 ? std::generic_category().message(error) : std::string("input/output error");
}

} // namespace

std::string TraceLineText(std::int32_t cycle, std::uint32_t address, const TMemoryInterface& imem,
                          const TDisassembler& dis) {
    std::string line = std::to_string(cycle);
    // Cycle 42 gets four blanks in front; a cycle of seven digits or more is not cut and shifts
    // the rest of the line.
    if (line.size() < 6) line.insert(0, 6 - line.size(), ' ');
    line += "  ";
    line += HexText(address, 8);
    line += ": ";
    const std::uint8_t status = imem.CheckAccess(address, SizeWord);
    // An address with both flags set is reported as not aligned; the word is read only when
    // neither is set.
    if ((status & StatusNotAligned) != 0) {
        line += "not aligned";
    } else if ((status & StatusOutOfRange) != 0) {
        line += "out of range";
    } else {
        // Word takes a word index, not a byte address: address 0x10 reads word 4.
        const TValue word = imem.Word(static_cast<int>(address >> 2));
        line += HexText(static_cast<std::uint32_t>(word), 8);
        line += "  ";
        line += dis.DisassembleWord(word, static_cast<std::int32_t>(address));
    }
    return line;
}

void TTraceWriter::Choose(const std::string& fileName) {
    // Opened without blocking (a FIFO without a reader would hold the open forever) and only then
    // emptied, once it is known to be a regular file: a FIFO or a device is refused untouched.
    const auto fail = [&](const std::string& reason) {
        throw EInOutError("Cannot create trace file " + fileName + ": " + reason);
    };
    errno = 0;
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    // Opening a FIFO without a reader for writing fails with ENXIO under O_NONBLOCK, so that case
    // gets the same text as the file type test below.
    if (fd < 0) fail(errno == ENXIO ? std::string("not a regular file") : Reason(errno));
    struct stat info {};
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    errno = 0;
    const bool emptied = regular && ftruncate(fd, 0) == 0;
    // Saved before close, which may overwrite errno.
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    if (!regular) fail("not a regular file");
    if (!emptied || !closed) fail(Reason(emptied ? errno : error));
    fileName_ = fileName;
    enabled_ = true;
}

void TTraceWriter::WriteTraceLine(std::int32_t cycle, std::uint32_t lastTracedAddress,
                                  const TMemoryInterface& imem, const TDisassembler& dis) const {
    if (!enabled_) return;
    const std::string line = TraceLineText(cycle, lastTracedAddress, imem, dis) + "\r\n";
    // Opened without blocking, as when it was chosen: the name may since have become a FIFO.
    const auto fail = [this](const std::string& reason) {
        throw EInOutError("Cannot write trace file " + fileName_ + ": " + reason);
    };
    errno = 0;
    // O_CREAT makes the file again if it was removed since the last line, and O_APPEND puts each
    // write at the current end.
    const int fd = ::open(fileName_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) fail(errno == ENXIO ? std::string("not a regular file") : Reason(errno));
    struct stat info {};
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    std::size_t done = 0;
    int error = 0;
    // A write may take only part of the line: after 20 of 50 bytes the next call offers the other
    // 30. An interrupted call is repeated, and a result of 0 counts as an input/output error so
    // that the loop ends.
    while (regular && done < line.size()) {
        const ::ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    errno = 0;
    const bool closed = ::close(fd) == 0;
    if (!regular) fail("not a regular file");
    // A write error goes before a failed close, whose errno counts only when the whole line was
    // written.
    if (error != 0 || !closed) fail(Reason(error != 0 ? error : errno));
}

} // namespace dravik
