// Feeds arbitrary bytes to the sectioned file reader, the line cursor helpers, the number conversions
// and the row clipboard. Lines read back after writing them must be the lines that were read.
#include "common/ClipBoardBuffer.h"
#include "common/Conversions.h"
#include "common/Errors.h"
#include "common/FileIO.h"
#include "common/UserInterface.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace dravik;

// The random number keeps fuzzing processes that share the temporary directory from overwriting
// each other's files.
std::string TempName(const char* what) {
    return (std::filesystem::temp_directory_path() /
            ("dravik-fuzz-fileio-" + std::to_string(std::random_device{}()) + what))
        .string();
}

// Leaves io open after the last line; the caller goes on searching the same file and closes it
// itself.
std::vector<std::string> ReadAll(TFileIO& io) {
    std::vector<std::string> lines;
    std::string line;
    io.OpenRead();
    while (io.ReadLine(line))
        lines.push_back(line);
    return lines;
}

void ParseTableLine(const std::string& line) {
    std::size_t cursor = 0;
    SkipSpaces(line, cursor);
    // A blank line or one starting with ';' returns here, so it skips the TextToValue conversions
    // below as well.
    if (AtEnd(line, cursor) || line[cursor] == ';') return;
    while (!AtEnd(line, cursor)) {
        // ReadWord, ReadField and ReadNumber each start at this same position on a cursor of their
        // own; only the word's cursor carries on into SkipField and moves the loop.
        const std::size_t before = cursor;
        (void)ReadWord(line, cursor);
        std::size_t fieldCursor = before;
        (void)ReadField(line, fieldCursor);
        std::size_t numberCursor = before;
        const std::int32_t value = ReadNumber(line, numberCursor);
        (void)ValueToText(value, 8, BaseHex);
        (void)ValueToText(value, 12, BaseUDec);
        (void)ValueToText(value, 12, BaseSDec);
        SkipField(line, cursor);
        // The cursor must grow in every round, or this loop would never end on such a line.
        if (cursor <= before || cursor > line.size()) __builtin_trap(); // no progress or out of range
    }
    for (int base = 0; base < 3; ++base) {
        for (int size = 0; size < 3; ++size) {
            // EConvertError is the accepted answer to text that is no number; any other exception
            // escapes and ends the run as a finding.
            try {
                (void)TextToValue(line, base, size);
            } catch (const EConvertError&) {
            }
        }
    }
}

// Pastes the text, takes it apart into lines, then rebuilds the buffer from them and copies it
// back. Only the sizes are checked, both strictly below Capacity; the text itself is not compared.
void Clipboard(const std::string& text) {
    TScriptedUserInterface ui;
    ui.Clipboard = text;
    TClipBoardBuffer buffer;
    buffer.PasteFromClipboard(ui);
    if (buffer.Text().size() >= TClipBoardBuffer::Capacity) __builtin_trap();
    (void)buffer.CountLines(1 << 20);
    std::vector<std::string> lines;
    std::string line;
    while (buffer.ReadLine(line))
        lines.push_back(line);
    (void)buffer.CountLines(3);
    buffer.Clear();
    for (const auto& l : lines)
        buffer.AddLine(l);
    buffer.CopyToClipboard(ui);
    if (ui.Clipboard.size() >= TClipBoardBuffer::Capacity) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string in = TempName(".dcf");
    const std::string out = TempName(".out");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before io opens it. Binary mode keeps the line endings as they came.
    std::ofstream(in, std::ios::binary) << bytes;

    TFileIO io;
    io.SetFileName(in);
    const std::vector<std::string> lines = ReadAll(io);
    for (const auto& line : lines)
        ParseTableLine(line);

    // Keys in the order a configuration reader asks for them, plus one taken from the input.
    bool corrupt = false;
    std::string line;
    (void)io.FindLine("[General Options]", line);
    (void)io.ReadInteger("NumberOfOpcodes", corrupt);
    (void)io.ReadBoolean("AluDivAndMult", corrupt);
    (void)io.ReadString("Name", corrupt);
    (void)io.ReadInteger("=", corrupt);
    (void)io.ReadString("", corrupt);
    (void)io.ReadBoolean(bytes.substr(0, 4), corrupt);
    (void)io.FindLine("[Instructions]", line);
    // Reads on from wherever the search for the section left the file, so these lines may be a
    // part of those parsed above, or none.
    while (io.ReadLine(line))
        ParseTableLine(line);
    io.Close();

    // Writing the lines and reading them again gives the same lines.
    io.SetFileName(out);
    io.OpenWrite();
    for (const auto& l : lines)
        io.WriteLine(l);
    io.Close();
    // Compares number, order and content of the lines, so one that is split, joined or dropped on
    // the way out traps.
    if (ReadAll(io) != lines) __builtin_trap();
    io.Close();

    Clipboard(bytes);

    // With an error code, a failed removal does not throw and so is not taken for a finding.
    std::error_code ec;
    std::filesystem::remove(in, ec);
    std::filesystem::remove(out, ec);
    return 0;
}
