// What the tests that compare two runs frame by frame share: a digest of a frame's numbers
// (FNV-1a over their 32-bit words, a float by its bits) and whether this is a sanitizer build,
// where a run costs many times more and the tests play less of it.
#pragma once

#include <bit>
#include <cstdint>

namespace ck::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

struct Digest {
    std::uint64_t h = 14695981039346656037ull;
    void add(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    void add(float v) { add(std::bit_cast<std::uint32_t>(v)); }
    void add(int v) { add(static_cast<std::uint32_t>(v)); }
};

}  // namespace ck::test
