#include "common/FileIO.h"

#include "common/Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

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

struct TFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

} // namespace

void TFileIO::SetFileName(const std::string& name) {
    fileName_ = name;
}

// ---------------------------------------------------------------------------------------------------
// Reading

namespace {
// Far beyond any file this system writes; a larger one is refused rather than held in memory.
constexpr std::uintmax_t MaxFileSize = 512u * 1024u * 1024u;
} // namespace

void TFileIO::OpenRead() {
    writing_ = false;
    out_.clear();
    reading_ = false;
    text_.clear();
    pos_ = lastContent_ = 0;

    // A folder, device or pipe named where a text file belongs is refused before it is opened: reading
    // one could block or never end.
    std::error_code ec;
    const fs::file_status status = fs::status(fileName_, ec);
    if (!ec && fs::exists(status) && !fs::is_regular_file(status))
        throw EInOutError("Cannot open file " + fileName_ + ": not a regular file");
    errno = 0;
    TFilePtr file(std::fopen(fileName_.c_str(), "rb"));
    if (!file) throw EInOutError("Cannot open file " + fileName_ + ": " + Reason(errno));
    const auto size = fs::file_size(fileName_, ec);
    if (!ec && size > MaxFileSize) throw EInOutError("Cannot read file " + fileName_ + ": file too large");
    if (!ec) text_.reserve(static_cast<std::size_t>(size));
    char chunk[1 << 16];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        if (text_.size() + n > MaxFileSize) {
            text_.clear();
            throw EInOutError("Cannot read file " + fileName_ + ": file too large");
        }
        text_.append(chunk, n);
    }
    if (std::ferror(file.get())) {
        const int error = errno;
        text_.clear();
        throw EInOutError("Cannot read file " + fileName_ + ": " + Reason(error));
    }

    // A Ctrl-Z ends the file.
    const auto eof = text_.find('\x1A');
    if (eof != std::string::npos) text_.resize(eof);
    lastContent_ = text_.size();
    while (lastContent_ > 0 && IsBlankOrControl(text_[lastContent_ - 1]))
        --lastContent_;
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

// One pass from the current position: stops at the first line holding the key, or after the line
// that leaves only blanks and control characters before the end of the file.
bool TFileIO::FindFrom(const std::string& upperKey, std::string& line) {
    const auto matches = [](char a, char b) { return Upper(a) == b; };
    while (pos_ < text_.size()) {
        const auto [start, end] = NextLine();
        const auto first = text_.begin() + static_cast<std::ptrdiff_t>(start);
        const auto last = text_.begin() + static_cast<std::ptrdiff_t>(end);
        if (upperKey.empty() || std::search(first, last, upperKey.begin(), upperKey.end(), matches) != last) {
            line.assign(first, last);
            return true;
        }
        if (pos_ >= lastContent_) break;
    }
    return false;
}

bool TFileIO::FindLine(const std::string& key, std::string& line) {
    RequireReading();
    const std::string upperKey = UpperText(key);
    if (FindFrom(upperKey, line)) return true;
    pos_ = 0; // one more search through the whole file
    if (FindFrom(upperKey, line)) return true;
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
    pos_ = lastContent_ = 0;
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
        pos_ = lastContent_ = 0;
    }
    if (writing_) {
        writing_ = false;
        const std::string text = std::move(out_);
        out_.clear();
        WriteWholeFile(fileName_, text);
    }
}

// Writes the text next to the target and renames it over the target, so the old file survives any
// failure.
void TFileIO::WriteWholeFile(const std::string& fileName, const std::string& text) {
    const auto fail = [&fileName](const std::string& reason) {
        throw EInOutError("Cannot write file " + fileName + ": " + reason);
    };
    fs::path target(fileName);
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        auto real = fs::canonical(target, ec);
        if (!ec) target = std::move(real);
    }
    fs::path temp = target;
    temp += ".~" + std::to_string(std::random_device{}()) + ".tmp";

    errno = 0;
    std::FILE* raw = std::fopen(temp.string().c_str(), "wb");
    if (raw == nullptr) fail(Reason(errno));
    TFilePtr file(raw);
    errno = 0;
    const bool written =
        std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() && std::fflush(file.get()) == 0;
    const int writeError = errno;
    const bool closed = std::fclose(file.release()) == 0;
    const int closeError = errno;
    if (!written || !closed) {
        fs::remove(temp, ec);
        fail(Reason(!written ? writeError : closeError));
    }

    // Keep the permissions of the file being replaced.
    const auto old = fs::status(target, ec);
    if (!ec && fs::is_regular_file(old)) fs::permissions(temp, old.permissions(), ec);

    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        fail(ec.message());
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
