#pragma once
// The two status words of an instruction in the pipeline, as the decoder builds them from the
// functionality table and every control component reads them.
#include <cstdint>

#include "engine/DataSource.h"

namespace dravik {

// Operand word: bits 0-7 register A, 8-15 register B, 16-23 register C, then the flags below; bit 31
// clear marks a bubble.
namespace operand_word {
inline constexpr std::uint32_t WritesReg = 1u << 24;
inline constexpr std::uint32_t S1FromA = 1u << 25;
inline constexpr std::uint32_t S2FromB = 1u << 26;
inline constexpr std::uint32_t ReadsA = 1u << 27;
inline constexpr std::uint32_t ReadsB = 1u << 28;
inline constexpr std::uint32_t Valid = 1u << 31;

inline std::uint32_t Bits(TValue x) {
    return static_cast<std::uint32_t>(x);
}
inline bool IsNull(TValue x) {
    return x >= 0;
}
inline bool Has(TValue x, std::uint32_t flag) {
    return (Bits(x) & flag) != 0;
}
// A valid instruction that writes register C: both bits tested at once.
inline bool WritesRegister(TValue x) {
    return (Bits(x) & (Valid | WritesReg)) == (Valid | WritesReg);
}
inline int RegA(TValue x) {
    return Has(x, ReadsA) ? static_cast<int>(Bits(x) & 0xFFu) : -1;
}
inline int RegB(TValue x) {
    return Has(x, ReadsB) ? static_cast<int>((Bits(x) >> 8) & 0xFFu) : -1;
}
inline int RegC(TValue x) {
    return static_cast<int>((Bits(x) >> 16) & 0xFFu);
}
} // namespace operand_word

// Function word: bits 0-7 extend size, 8-15 ALU function, 16-23 comparator function, 24-31 memory
// function.
namespace function_word {
inline int ExtendSize(TValue y) {
    return static_cast<int>(static_cast<std::uint32_t>(y) & 0xFFu);
}
inline int AluFunction(TValue y) {
    return static_cast<int>((static_cast<std::uint32_t>(y) >> 8) & 0xFFu);
}
inline int CompFunction(TValue y) {
    return static_cast<int>((static_cast<std::uint32_t>(y) >> 16) & 0xFFu);
}
inline int MemFunction(TValue y) {
    return static_cast<int>(static_cast<std::uint32_t>(y) >> 24);
}
inline bool IsLoad(int memFunction) {
    return memFunction >= 4 && memFunction <= 6;
}
} // namespace function_word

} // namespace dravik
