#pragma once
// The sectioned text file reader and writer shared by every file kind (configuration, code, data,
// functionality, microcode and the project files). One instance for the whole program.
//
// Reading: OpenRead loads the file; lines end at CR LF, a lone CR or a lone LF; a Ctrl-Z (0x1A) ends the
// file. Writing: OpenWrite starts a new text; WriteLine adds CR LF; Close writes it to a temporary file
// in the same folder and renames it over the old one, so a failed save leaves the old file intact.
// Every failure to open, read, write or rename raises EInOutError naming the file and the reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dravik {

// The kinds of file the system reads; each has its own size limit (TFileIO::MaxFileSize).
enum class TFileKind { Configuration, Code, Data, Functionality, Microcode, Project, Other };

class TFileIO {
public:
    void SetFileName(const std::string& name);
    const std::string& FileName() const { return fileName_; }

    // The largest file of a kind that is read: what the largest legitimate file of that kind can
    // reach, with room to spare. Other is the largest of them all.
    static std::size_t MaxFileSize(TFileKind kind);
    // The words naming a kind in messages ("configuration file").
    static const char* KindName(TFileKind kind);

    // Reading. OpenRead loads the whole file (ReadWholeFile) and positions at the first line. Reading
    // while no file is open for reading raises EInOutError.
    void OpenRead(TFileKind kind = TFileKind::Other);
    bool AtEof() const;               // no line left to read
    bool ReadLine(std::string& line); // the next line; false at the end of the file
    // Search from the current position for a line containing key (case-insensitive substring); a pass
    // ends after the line that leaves only blanks and control characters before the end of the file.
    // Without a match, one more pass from the first line. The position ends just after the matched
    // line, or at the end of the file (line is then empty). The few lines after the position are looked
    // at one by one (readers ask for keys in the order they were written); the rest of a pass goes
    // through an index of the lines holding the key, built once per key and file.
    bool FindLine(const std::string& key, std::string& line);
    // The key readers take the value after the first "=" of the key's line. A missing key or a line
    // without "=" sets corrupt and gives 0, "" or false; nothing clears corrupt.
    std::int32_t ReadInteger(const std::string& key, bool& corrupt); // ReadNumber format
    std::string ReadString(const std::string& key, bool& corrupt);   // spaces after "=" skipped, <= 1000
    bool ReadBoolean(const std::string& key, bool& corrupt);         // a "Y" or "y" in the first 1000

    // Writing: key lines are key=value with decimal integers and "yes"/"no". Writing while no file is
    // open for writing raises EInOutError.
    void OpenWrite();
    void WriteLine(const std::string& line);
    void WriteInteger(const std::string& key, std::int32_t value);
    void WriteString(const std::string& key, const std::string& text);
    void WriteBoolean(const std::string& key, bool value);

    // Ends reading, or commits the written text (temporary file, then rename). Throws EInOutError.
    void Close();

    // Reads a whole file without ever waiting for it: only a regular file is opened (without
    // blocking, O_NONBLOCK) and read; a folder, device or pipe, a file larger than the kind's limit,
    // and a file whose reading would have to wait (as some special files that claim to be regular do)
    // raise EInOutError naming the file.
    static std::string ReadWholeFile(const std::string& fileName, TFileKind kind);
    // The reading loop of ReadWholeFile over a descriptor opened without blocking: reads to the end,
    // refusing to wait for data and to go beyond the kind's limit.
    static std::string ReadAvailable(int fd, const std::string& fileName, TFileKind kind);

    // Writes the bytes as the whole file the way Close commits a text: into a temporary file in the
    // same folder, flushed to the disk and renamed over the old file, whose permission bits it keeps;
    // then the folder is flushed too. A write-protected file is refused ("Permission denied"), as an
    // editor refuses it, and so is a pipe, device or socket; a symbolic link is followed and its
    // target written, the link kept. The temporary name fits the file system's name limit and follows
    // one pattern per target (TemporaryPrefix, hexadecimal digits, ".tmp"), so a successful save also
    // removes what a save killed before it left behind. A failure leaves the old file intact and
    // raises EInOutError ("Cannot write file " + name + ": " + reason).
    static void WriteWholeFile(const std::string& fileName, const std::string& bytes);
    // The start of the temporary names of saves of a file named leafName in a folder whose names
    // hold at most nameMax bytes: leafName and ".~", or, when that leaves too little room, a shortened
    // leafName with a hash of the whole name.
    static std::string TemporaryPrefix(const std::string& leafName, std::size_t nameMax);

    // Names stored in project files: relative to baseDir (the project file's folder; empty means the
    // current folder), with "\" as separator as in files written on other systems: a file in baseDir
    // gives its bare name, one in a sibling folder "..\data\a.cod". A relative name is first expanded
    // against the current folder. ResolveFileName accepts "\" and "/" alike and resolves a relative
    // name against baseDir (unchanged when baseDir is empty); names starting with "/" or a drive letter
    // and ":" are kept, with "/" separators.
    static std::string RelativeFileName(const std::string& name, const std::string& baseDir);
    static std::string ResolveFileName(const std::string& stored, const std::string& baseDir);

private:
    std::pair<std::size_t, std::size_t> NextLine(); // [start, end) of the next line; moves past it
    bool FindNear(const std::string& upperKey, std::size_t lines, bool& passEnded, std::string& line);
    bool FindIndexed(const std::string& upperKey, std::string& line);
    const std::vector<std::size_t>& LinesHolding(const std::string& upperKey);
    void TakeLineAt(std::size_t start, std::string& line);
    void RequireReading() const;

    std::string fileName_;
    std::string text_;            // content of the file being read, up to a Ctrl-Z
    std::size_t pos_ = 0;         // start of the next line in text_
    std::size_t lastContent_ = 0; // one past the last character that is not blank or control
    std::size_t lastLine_ = 0;    // start of the last line a search pass looks at (the one holding
                                  // the character before lastContent_)
    // The key index: for each upper-case key looked up far from the current position, the starts of
    // the lines holding it, in file order; built once per key and file, from upperText_.
    std::unordered_map<std::string, std::vector<std::size_t>> keyLines_;
    std::string upperText_; // text_ in upper case, made for the first indexed key
    std::string out_;       // text being written
    bool reading_ = false, writing_ = false;
};

// Line cursor helpers for table sections. The cursor is a 0-based index into the line; every operation
// stops at the end of the line.
void SkipSpaces(const std::string& line, std::size_t& cursor);
bool AtEnd(const std::string& line, std::size_t cursor);
std::string ReadWord(const std::string& line, std::size_t& cursor);  // letters and digits only
std::string ReadField(const std::string& line, std::size_t& cursor); // up to "|" (cursor stays on it)
void SkipField(const std::string& line, std::size_t& cursor);        // past the next "|"
// The integer reader of the files: spaces skipped, then "0x" and hexadecimal digits, or an optional
// sign and decimal digits; stops at the first character that does not fit; no digits gives 0; wraps.
std::int32_t ReadNumber(const std::string& line, std::size_t& cursor);
// ReadNumber over a whole text from its start (the number reader used for command-line values).
std::int32_t ReadNumber(const std::string& text);

} // namespace dravik
