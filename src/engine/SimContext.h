#pragma once
// Simulated time and the kernel's flags: one object, owned by the simulator and reached by every
// component of its netlist through an explicit reference.
#include <cstdint>

namespace dravik {

class TTrackBuffer;

// Status flag bits, collected during a run and reported at its end.
enum TStatusBit : std::uint8_t {
    StatusUnstableFunction = 1,
    StatusUnstableAddress = 2,
    StatusUnstableData = 4,
    StatusNotAligned = 8,
    StatusOutOfRange = 16,
    StatusBreakpoint = 32,
};

struct TSimContext {
    explicit TSimContext(TTrackBuffer& history) : History(&history) {}

    std::int32_t Cycle = 0;      // the cycle counter, also the stamp of every combinational cache
    bool Display = true;         // views are updated only while on
    bool Recording = true;       // sequential sources add rewind records only while on
    std::uint8_t Status = 0;     // TStatusBit set
    bool StabilityCheck = false; // memory ports check their inputs during multi-cycle accesses
    std::uint32_t FaultAddress = 0;
    TTrackBuffer* History; // the program's rewind history (not owned)
};

} // namespace dravik
