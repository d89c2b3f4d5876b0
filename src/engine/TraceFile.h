#pragma once
// The trace file: a plain text log with one line each time the program counter takes a new value at a
// simulated time never reached before. One writer per architecture window; it appends while the
// Generate Trace File command is checked, opening and closing the file for every line so that the
// file is complete after every cycle.
#include <cstdint>
#include <string>

namespace dravik {

class TDisassembler;
class TMemoryInterface;

// The text of one trace line, without the line end: the cycle right-aligned in 6 characters, two
// spaces, the address as 8 hexadecimal digits, ": ", then "out of range", "not aligned" or the word at
// the address in hexadecimal, two spaces and its disassembly. The status flags are not touched.
std::string TraceLineText(std::int32_t cycle, std::uint32_t address, const TMemoryInterface& imem,
                          const TDisassembler& dis);

class TTraceWriter final {
public:
    static constexpr const char* DefaultFileName = "Untitled.tra";

    const std::string& FileName() const { return fileName_; }
    // The check state of Generate Trace File.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // Makes the file the trace file, creates it empty and switches the trace on. Raises EInOutError
    // naming the file, with nothing changed, when the file cannot be created or exists and is not a
    // regular file (a FIFO or a device: "not a regular file", never waiting for a reader).
    void Choose(const std::string& fileName);

    // Appends the line for this cycle and address, with a CR LF line end, while the trace is on. Raises
    // EInOutError naming the file when it cannot be opened or written.
    void WriteTraceLine(std::int32_t cycle, std::uint32_t lastTracedAddress, const TMemoryInterface& imem,
                        const TDisassembler& dis) const;

private:
    std::string fileName_ = DefaultFileName;
    bool enabled_ = false;
};

} // namespace dravik
