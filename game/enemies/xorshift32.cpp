// Xorshift32 draws that need more than the step itself.

#include "game/enemies/xorshift32.h"

#include <bit>
#include <cassert>

float Xorshift32::NextFloat() {
    std::uint32_t bits = 0x3F800000u | (Next() >> 9);
    return std::bit_cast<float>(bits) - 1.0f;
}

int Xorshift32::Index(int n) {
    assert(n >= 1 && "index draw below an empty range");
    std::uint32_t t = Next();
    if (n < 1) return 0;
    return static_cast<int>((static_cast<std::uint64_t>(t) * static_cast<std::uint64_t>(n)) >> 32);
}
