#pragma once
// A check file: the project to grade, the files it comes with, the run options and the checks, each a
// run from reset with the results it must give. The file is JSON:
//
//   {"config": "Dravik.dcf", "project": "sum.ppr", "options": {"forwarding": "on", "access-time": 1},
//    "checks": [{"name": "sum", "cycles": 5000, "until": {"PC": "0x34"}, "drain": 6,
//                "expect": {"registers": {"R3": "0x16A"}, "memory": {"0x280": "0x16A"},
//                           "messages": [], "max_cycles": 400, "retired": {"min": 10}, "cpi":
//                           {"max": 1.5}}}]}
//
// Reading it checks everything that can be checked without a machine; every fault raises
// ECheckFileError naming the file, the place in it ("checks[1].expect.registers.R3") and what is wrong.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/DataSource.h"

namespace dravik {

class ECheckFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TMachineKind { Pipelined, Microprogrammed };

// The options of `dravik-cli run` a check file may set; each one left out keeps the project's own.
struct TCheckOptions {
    std::optional<bool> Forwarding;
    std::optional<int> DelaySlots;
    std::optional<std::int32_t> AccessTime;
    std::optional<bool> Rewind;

    // Every option the other one sets replaces this one's.
    TCheckOptions Over(const TCheckOptions& base) const;
};

// A tolerance: the value must lie from Min to Max, both included; a bound left out does not count.
struct TBounds {
    std::optional<double> Min, Max;
    bool Holds(double value) const { return (!Min || value >= *Min) && (!Max || value <= *Max); }
    // "12", ">= 10", "<= 1.5", "1.2 to 1.5".
    std::string Text() const;
};

// A memory word: the address as the file writes it ("0x280"), the address, the value.
struct TWordExpectation {
    std::string Key;
    std::uint32_t Address = 0;
    TValue Value = 0;
    bool operator==(const TWordExpectation&) const = default;
};

struct TExpectation {
    std::vector<std::pair<std::string, TValue>> Registers; // in the order of the file
    std::vector<TWordExpectation> Memory;                  // in the order of the file
    std::optional<std::vector<std::string>> Messages;
    std::optional<std::int32_t> MaxCycles;
    std::optional<TBounds> Retired, Cpi;
};

struct TCheck {
    static constexpr std::int32_t DefaultCycles = 1000; // as `dravik-cli run`
    std::string Name;
    std::int32_t Cycles = DefaultCycles;
    std::vector<std::pair<std::string, TValue>> Until; // every register must hold its value
    std::int32_t Drain = 0;
    TCheckOptions Options;
    TExpectation Expect;
};

struct TCheckFile {
    std::string FileName;
    std::string Folder; // the check file's folder, where files missing from a graded folder are found
    std::optional<std::string> Config;
    std::string Project;
    TMachineKind Kind = TMachineKind::Pipelined;
    TCheckOptions Options;
    std::vector<TCheck> Checks;
};

// Reads and checks the file; a file that cannot be read raises ECheckFileError too.
TCheckFile ReadCheckFile(const std::string& fileName);
// The same from the text of a file of that name.
TCheckFile ParseCheckFile(const std::string& text, const std::string& fileName);

// A number as reports show it: whole ones without a fraction, others as the shortest text that reads
// back to the same value ("1.3333333333333333").
std::string RealText(double value);

} // namespace dravik
