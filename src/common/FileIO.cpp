#include "common/FileIO.h"

#include "common/Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dravik {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MaxValueText = 1000; // longest text value returned by ReadString and ReadBoolean

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperText(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), Upper);
    return text;
}

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetterOrDigit(char c) {
    return IsDecimalDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
int HexValue(char c) {
    if (IsDecimalDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Blanks, line ends and the other control characters.
bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

std::string Reason(int error) {
    return error != 0 ? std::generic_category().message(error) : std::string("input/output error");
}

} // namespace

void TFileIO::SetFileName(const std::string& name) {
    fileName_ = name;
}

// ---------------------------------------------------------------------------------------------------
// Reading

namespace {

constexpr std::size_t KiB = 1024;
// Room for the headers, key lines and comment lines any file may hold besides its rows.
constexpr std::size_t Slack = 64 * KiB;

// A file descriptor closed when it goes out of scope.
struct TDescriptor {
    int fd;
    explicit TDescriptor(int descriptor) : fd(descriptor) {}
    ~TDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
};

EInOutError TooLarge(const std::string& fileName, TFileKind kind) {
    return EInOutError("Cannot read file " + fileName + ": file too large (a " + TFileIO::KindName(kind) +
                       " holds at most " + std::to_string(TFileIO::MaxFileSize(kind) / KiB) + " KiB)");
}

// A key search first looks at this many lines (and bytes, beyond the first line) from the current
// position the plain way: readers read their keys in the order they were written, so the key is
// nearly always found there.
constexpr std::size_t NearLines = 8, NearBytes = 16 * KiB;

} // namespace

// The largest legitimate file of each kind, from the limits of the configuration:
// - configuration: 256 instruction lines and 10 extra register lines of at most 2 KiB each (a name and
//   a representation of up to 1000 characters), plus its 30-odd key and header lines: 596 KiB;
// - code: one line per word of the largest code memory (32768 bytes: 8192 lines) of at most 2 KiB each
//   (address and word, a label and the instruction text, which follows a representation of up to 1000
//   characters; a typical line holds 40): 16448 KiB;
// - data: one line per eight elements of the largest data memory (32768 bytes shown as bytes: 4096
//   lines) of at most 256 bytes each (an address and eight elements of up to 11 characters take 110):
//   1088 KiB;
// - functionality: one line per opcode (256) of at most 1 KiB each (a mnemonic and nine cells of about
//   nine characters take 90): 320 KiB;
// - microcode: one line per microinstruction (1024) and per opcode of the jump tables (256) of at most
//   1 KiB each (a row number and 13 cells of 7 characters, or a mnemonic and four cells of 14): 1344 KiB;
// - project: a header and at most 8 key lines of at most 4 KiB each (a file name up to the system's
//   longest path): 96 KiB.
std::size_t TFileIO::MaxFileSize(TFileKind kind) {
    switch (kind) {
    case TFileKind::Configuration:
        return (256 + 10) * 2 * KiB + Slack;
    case TFileKind::Code:
        return 8192 * 2 * KiB + Slack;
    case TFileKind::Data:
        return 4096 * 256 + Slack;
    case TFileKind::Functionality:
        return 256 * KiB + Slack;
    case TFileKind::Microcode:
        return (1024 + 256) * KiB + Slack;
    case TFileKind::Project:
        return 8 * 4 * KiB + Slack;
    case TFileKind::Other:
        break;
    }
    return MaxFileSize(TFileKind::Code);
}

const char* TFileIO::KindName(TFileKind kind) {
    switch (kind) {
    case TFileKind::Configuration:
        return "configuration file";
    case TFileKind::Code:
        return "code file";
    case TFileKind::Data:
        return "data file";
    case TFileKind::Functionality:
        return "functionality file";
    case TFileKind::Microcode:
        return "microcode file";
    case TFileKind::Project:
        return "project file";
    case TFileKind::Other:
        break;
    }
    return "text file";
}

std::string TFileIO::ReadWholeFile(const std::string& fileName, TFileKind kind) {
    const auto notRegular = [&fileName] {
        return EInOutError("Cannot open file " + fileName + ": not a regular file");
    };
    // A folder, device or pipe named where a text file belongs is refused before it is opened: opening
    // or reading one could block, never end or act on a device.
    struct stat info {};
    if (::stat(fileName.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) throw notRegular();
    int fd;
    do {
        fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw EInOutError("Cannot open file " + fileName + ": " + Reason(errno));
    const TDescriptor file(fd);
    // Checked again on what was opened, which may no longer be what the name showed a moment ago.
    if (::fstat(fd, &info) != 0) throw EInOutError("Cannot read file " + fileName + ": " + Reason(errno));
    if (!S_ISREG(info.st_mode)) throw notRegular();
    if (static_cast<std::uintmax_t>(info.st_size) > MaxFileSize(kind)) throw TooLarge(fileName, kind);
    return ReadAvailable(fd, fileName, kind);
}

std::string TFileIO::ReadAvailable(int fd, const std::string& fileName, TFileKind kind) {
    const std::size_t limit = MaxFileSize(kind);
    std::string text;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0 && static_cast<std::uintmax_t>(info.st_size) <= limit)
        text.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[1 << 16];
    for (;;) {
        const ::ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            if (text.size() + static_cast<std::size_t>(n) > limit) throw TooLarge(fileName, kind);
            text.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0) {
            return text;
        } else if (errno != EINTR) {
            // A file that has no data yet but may get some (a pipe, a terminal, a kernel log that claims
            // to be a regular file) would make the program wait for ever.
            const int error = errno;
            if (error == EAGAIN || error == EWOULDBLOCK)
                throw EInOutError("Cannot read file " + fileName + ": reading it would wait for data");
            throw EInOutError("Cannot read file " + fileName + ": " + Reason(error));
        }
    }
}

void TFileIO::OpenRead(TFileKind kind) {
    writing_ = false;
    out_.clear();
    reading_ = false;
    text_.clear();
    upperText_.clear();
    keyLines_.clear();
    pos_ = lastContent_ = lastLine_ = 0;

    text_ = ReadWholeFile(fileName_, kind);
    // A Ctrl-Z ends the file.
    const auto eof = text_.find('\x1A');
    if (eof != std::string::npos) text_.resize(eof);
    lastContent_ = text_.size();
    while (lastContent_ > 0 && IsBlankOrControl(text_[lastContent_ - 1]))
        --lastContent_;
    if (lastContent_ > 0) {
        const auto previousEnd = text_.find_last_of("\r\n", lastContent_ - 1);
        lastLine_ = previousEnd == std::string::npos ? 0 : previousEnd + 1;
    }
    reading_ = true;
}

void TFileIO::RequireReading() const {
    if (!reading_) throw EInOutError("Cannot read file " + fileName_ + ": file not open for reading");
}

bool TFileIO::AtEof() const {
    return !reading_ || pos_ >= text_.size();
}

bool TFileIO::ReadLine(std::string& line) {
    RequireReading();
    line.clear();
    if (pos_ >= text_.size()) return false;
    const auto [start, end] = NextLine();
    line.assign(text_, start, end - start);
    return true;
}

std::pair<std::size_t, std::size_t> TFileIO::NextLine() {
    const std::size_t start = pos_;
    auto end = text_.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text_.size();
    pos_ = end;
    if (pos_ < text_.size()) {
        // CR LF, a lone CR or a lone LF ends the line.
        if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
        ++pos_;
    }
    return {start, end};
}

// Looks at up to `lines` lines from the current position, and no further once NearBytes are behind:
// stops at the first line holding the key, or after the line that leaves only blanks and control
// characters before the end of the file, where the pass ends (passEnded).
bool TFileIO::FindNear(const std::string& upperKey, std::size_t lines, bool& passEnded, std::string& line) {
    const auto matches = [](char a, char b) { return Upper(a) == b; };
    const std::size_t from = pos_;
    passEnded = true;
    while (pos_ < text_.size()) {
        if (lines-- == 0 || pos_ - from > NearBytes) {
            passEnded = false;
            return false;
        }
        const auto [start, end] = NextLine();
        const auto first = text_.begin() + static_cast<std::ptrdiff_t>(start);
        const auto last = text_.begin() + static_cast<std::ptrdiff_t>(end);
        if (upperKey.empty() || std::search(first, last, upperKey.begin(), upperKey.end(), matches) != last) {
            line.assign(first, last);
            return true;
        }
        if (pos_ >= lastContent_) return false;
    }
    return false;
}

const std::vector<std::size_t>& TFileIO::LinesHolding(const std::string& upperKey) {
    const auto known = keyLines_.find(upperKey);
    if (known != keyLines_.end()) return known->second;
    if (upperText_.size() != text_.size()) upperText_ = UpperText(text_);
    std::vector<std::size_t> starts;
    const std::string_view text(upperText_);
    const std::boyer_moore_horspool_searcher searcher(upperKey.begin(), upperKey.end());
    // The key holds no line end (FindLine sees to it), so every match lies inside one line.
    for (auto from = text.begin();;) {
        const auto match = std::search(from, text.end(), searcher);
        if (match == text.end()) break;
        const auto at = static_cast<std::size_t>(match - text.begin());
        const auto previousEnd = text.find_last_of("\r\n", at);
        starts.push_back(previousEnd == std::string_view::npos ? 0 : previousEnd + 1);
        const auto end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) break;
        from = text.begin() + static_cast<std::ptrdiff_t>(end) + 1;
    }
    return keyLines_.emplace(upperKey, std::move(starts)).first->second;
}

void TFileIO::TakeLineAt(std::size_t start, std::string& line) {
    pos_ = start;
    const auto [first, end] = NextLine();
    line.assign(text_, first, end - first);
}

// One pass from the current position: the lines near it the plain way, the rest of the pass through
// the key's index.
bool TFileIO::FindIndexed(const std::string& upperKey, std::string& line) {
    bool passEnded = false;
    if (FindNear(upperKey, NearLines, passEnded, line)) return true;
    if (passEnded) return false;
    // pos_ now starts a line at or before lastLine_, the last line of the pass.
    const auto& starts = LinesHolding(upperKey);
    const auto next = std::lower_bound(starts.begin(), starts.end(), pos_);
    if (next == starts.end() || *next > lastLine_) return false;
    TakeLineAt(*next, line);
    return true;
}

bool TFileIO::FindLine(const std::string& key, std::string& line) {
    RequireReading();
    const std::string upperKey = UpperText(key);
    // No line holds a line end.
    if (upperKey.find_first_of("\r\n") == std::string::npos) {
        if (FindIndexed(upperKey, line)) return true;
        pos_ = 0; // one more search through the whole file
        if (FindIndexed(upperKey, line)) return true;
    }
    pos_ = text_.size();
    line.clear();
    return false;
}

std::int32_t TFileIO::ReadInteger(const std::string& key, bool& corrupt) {
    std::string line;
    if (FindLine(key, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) {
            std::size_t cursor = eq + 1;
            return ReadNumber(line, cursor);
        }
    }
    corrupt = true;
    return 0;
}

std::string TFileIO::ReadString(const std::string& key, bool& corrupt) {
    std::string line;
    if (FindLine(key, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) {
            std::size_t cursor = eq + 1;
            SkipSpaces(line, cursor);
            return line.substr(cursor, MaxValueText);
        }
    }
    corrupt = true;
    return {};
}

bool TFileIO::ReadBoolean(const std::string& key, bool& corrupt) {
    std::string line;
    if (FindLine(key, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) {
            const std::string value = line.substr(eq + 1, MaxValueText);
            return value.find_first_of("Yy") != std::string::npos;
        }
    }
    corrupt = true;
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Writing

void TFileIO::OpenWrite() {
    reading_ = false;
    text_.clear();
    upperText_.clear();
    keyLines_.clear();
    pos_ = lastContent_ = lastLine_ = 0;
    out_.clear();
    writing_ = true;
}

void TFileIO::WriteLine(const std::string& line) {
    if (!writing_) throw EInOutError("Cannot write file " + fileName_ + ": file not open for writing");
    out_ += line;
    out_ += "\r\n";
}

void TFileIO::WriteInteger(const std::string& key, std::int32_t value) {
    WriteLine(key + "=" + std::to_string(value));
}

void TFileIO::WriteString(const std::string& key, const std::string& text) {
    WriteLine(key + "=" + text);
}

void TFileIO::WriteBoolean(const std::string& key, bool value) {
    WriteLine(key + (value ? "=yes" : "=no"));
}

void TFileIO::Close() {
    if (reading_) {
        reading_ = false;
        std::string().swap(text_);
        std::string().swap(upperText_);
        keyLines_.clear();
        pos_ = lastContent_ = lastLine_ = 0;
    }
    if (writing_) {
        writing_ = false;
        const std::string text = std::move(out_);
        out_.clear();
        WriteWholeFile(fileName_, text);
    }
}

namespace {

// Follows a chain of symbolic links to the name it ends at (which need not exist yet).
fs::path FollowLinks(fs::path path) {
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(path, ec); ++hops) {
        const fs::path next = fs::read_symlink(path, ec);
        if (ec) break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

// Eight hexadecimal digits, ".tmp": the end of every temporary name after its prefix.
constexpr std::size_t UniqueDigits = 8;
constexpr const char* TemporarySuffix = ".tmp";

// Whether a name in the folder is a temporary file of a save of the target with this prefix (also one
// of the shorter decimal names of earlier versions).
bool IsTemporaryOf(const std::string& name, const std::string& prefix) {
    const std::string_view suffix(TemporarySuffix);
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string_view middle =
        std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return middle.size() <= 16 && std::all_of(middle.begin(), middle.end(), [](char c) {
               return IsDecimalDigit(c) || (c >= 'a' && c <= 'f');
           });
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ::ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string TFileIO::TemporaryPrefix(const std::string& leafName, std::size_t nameMax) {
    constexpr std::size_t Tail = 2 + UniqueDigits + 4; // ".~", the digits, ".tmp"
    if (leafName.size() + Tail <= nameMax) return leafName + ".~";
    // A long name is cut and a hash of all of it (64-bit FNV-1a) keeps names with the same start apart.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : leafName) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    constexpr std::size_t HashPart = 1 + 16; // "~" and the hash
    std::size_t keep = nameMax > Tail + HashPart ? std::min(nameMax - Tail - HashPart, leafName.size()) : 0;
    while (keep > 0 &&
           (static_cast<unsigned char>(leafName[keep]) & 0xC0) == 0x80) // not inside a UTF-8 character
        --keep;
    return leafName.substr(0, keep) + "~" + digits + ".~";
}

// Writes the text next to the target and renames it over the target, so the old file survives any
// failure; both the file and the folder reach the disk before the save counts as done.
void TFileIO::WriteWholeFile(const std::string& fileName, const std::string& text) {
    const auto fail = [&fileName](const std::string& reason) {
        throw EInOutError("Cannot write file " + fileName + ": " + reason);
    };
    const fs::path target = FollowLinks(fs::path(fileName));
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // A device, pipe or socket is never replaced by a file of the same name (a folder refuses by itself).
    if (exists && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) fail("not a regular file");
    const bool replacing = exists && S_ISREG(old.st_mode);
    // A write-protected file is not replaced behind the user's back although the folder would allow
    // it; a file no one may write is refused to the administrator too.
    if (replacing) {
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) fail(Reason(errno));
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) fail(Reason(EACCES));
    }

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::string prefix =
        TemporaryPrefix(target.filename().string(), nameMax > 0 ? static_cast<std::size_t>(nameMax) : 255);
    char unique[UniqueDigits + 1];
    std::snprintf(unique, sizeof unique, "%08x", static_cast<unsigned>(std::random_device{}()));
    const fs::path temp = folder / (prefix + unique + TemporarySuffix);

    int fd;
    do {
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    replacing ? 0600 : 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) fail(Reason(errno));
    {
        TDescriptor file(fd);
        const auto discard = [&](int error) {
            ::close(file.fd);
            file.fd = -1;
            ::unlink(temp.c_str());
            fail(Reason(error));
        };
        if (replacing) {
            // The owner and group stay where the system allows it; the permission bits always do.
            [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
            if (::fchmod(fd, old.st_mode & 07777) != 0) discard(errno);
        }
        errno = 0;
        if (!WriteAll(fd, text)) discard(errno != 0 ? errno : EIO);
        if (::fsync(fd) != 0) discard(errno);
        file.fd = -1;
        if (::close(fd) != 0) {
            const int error = errno;
            ::unlink(temp.c_str());
            fail(Reason(error));
        }
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        fail(Reason(error));
    }

    // The rename reaches the disk with the folder. A folder that cannot be opened or flushed (some
    // file systems do not flush folders) leaves that to the system.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        const TDescriptor folderFile(dir);
        if (::fsync(dir) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS) fail(Reason(errno));
    }

    // What earlier saves of this file left behind when they were killed.
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), last; !ec && it != last; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code ignored;
        if (IsTemporaryOf(name, prefix) && it->symlink_status(ignored).type() == fs::file_type::regular)
            fs::remove(it->path(), ignored);
    }
}

// ---------------------------------------------------------------------------------------------------
// File names in project files

std::string TFileIO::RelativeFileName(const std::string& name, const std::string& baseDir) {
    std::error_code ec;
    fs::path full = fs::absolute(fs::path(name), ec).lexically_normal();
    if (ec) return name;
    fs::path base = baseDir.empty() ? fs::current_path(ec) : fs::absolute(fs::path(baseDir), ec);
    if (ec) return full.string();
    base = base.lexically_normal();
    if (!base.has_filename() && base.has_relative_path()) base = base.parent_path();
    const fs::path relative = full.lexically_relative(base);
    if (relative.empty()) return full.string(); // another drive
    std::string stored = relative.generic_string();
    std::replace(stored.begin(), stored.end(), '/', '\\');
    return stored;
}

std::string TFileIO::ResolveFileName(const std::string& stored, const std::string& baseDir) {
    if (stored.empty()) return stored;
    std::string name = stored;
    std::replace(name.begin(), name.end(), '\\', '/');
    const bool driveForm = name.size() >= 2 && name[1] == ':' &&
                           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    if (name[0] == '/' || driveForm || baseDir.empty()) return name;
    return (fs::path(baseDir) / fs::path(name)).lexically_normal().string();
}

// ---------------------------------------------------------------------------------------------------
// Line cursor helpers

void SkipSpaces(const std::string& line, std::size_t& cursor) {
    while (cursor < line.size() && line[cursor] == ' ')
        ++cursor;
}

bool AtEnd(const std::string& line, std::size_t cursor) {
    return cursor >= line.size();
}

std::string ReadWord(const std::string& line, std::size_t& cursor) {
    SkipSpaces(line, cursor);
    if (cursor >= line.size()) return {};
    const std::size_t start = cursor;
    while (cursor < line.size() && IsLetterOrDigit(line[cursor]))
        ++cursor;
    return line.substr(start, cursor - start);
}

std::string ReadField(const std::string& line, std::size_t& cursor) {
    SkipSpaces(line, cursor);
    if (cursor >= line.size()) return {};
    const std::size_t start = cursor;
    const auto bar = line.find('|', start);
    cursor = bar == std::string::npos ? line.size() : bar;
    return line.substr(start, cursor - start);
}

void SkipField(const std::string& line, std::size_t& cursor) {
    if (cursor >= line.size()) return;
    const auto bar = line.find('|', cursor);
    cursor = bar == std::string::npos ? line.size() : bar + 1;
}

std::int32_t ReadNumber(const std::string& line, std::size_t& cursor) {
    SkipSpaces(line, cursor);
    std::uint32_t value = 0;
    if (cursor + 1 < line.size() && line[cursor] == '0' && line[cursor + 1] == 'x') {
        cursor += 2;
        int digit;
        while (cursor < line.size() && (digit = HexValue(line[cursor])) >= 0) {
            value = value * 16u + static_cast<std::uint32_t>(digit);
            ++cursor;
        }
        return static_cast<std::int32_t>(value);
    }
    bool negative = false;
    if (cursor < line.size() && (line[cursor] == '-' || line[cursor] == '+'))
        negative = line[cursor++] == '-';
    while (cursor < line.size() && IsDecimalDigit(line[cursor])) {
        value = value * 10u + static_cast<std::uint32_t>(line[cursor] - '0');
        ++cursor;
    }
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::int32_t ReadNumber(const std::string& text) {
    std::size_t cursor = 0;
    return ReadNumber(text, cursor);
}

} // namespace dravik
