#pragma once
// The program's pseudo-random generator: a linear congruential generator whose 32-bit state starts at 0
// when the program starts, so the sequence repeats from one program start to the next and continues
// across machine resets. One instance is owned by the application object and passed by reference to the
// register files (initial register contents) and the data memory window (random fill).
#include <cstdint>

namespace dravik {

class TRandomWord {
public:
    static constexpr std::uint32_t Multiplier = 134775813u;

    // A number in 0 .. n - 1 (0 when n is 0): advances the state, then scales it by n.
    std::uint32_t Below(std::uint32_t n) {
        state_ = state_ * Multiplier + 1u;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(n) * state_) >> 32);
    }

    // A word built from three draws, in this order: the top 12 bits, 12 bits overlapping from bit 8, and
    // the low 8 bits. The parts never carry past bit 31.
    std::uint32_t Word() {
        const std::uint32_t a = Below(4096);
        const std::uint32_t b = Below(4096);
        const std::uint32_t c = Below(256);
        return (a << 20) + (b << 8) + c;
    }

    std::uint32_t State() const { return state_; }

private:
    std::uint32_t state_ = 0;
};

} // namespace dravik
