// FrameSignature: hashing a frame's vertex and instance data a 32-bit word at a time.
#include <cstring>

#include "platform/render/gl/gl_backend.h"

namespace ck::gl {

void FrameSignature::addBytes(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 4 <= bytes; i += 4) {
        std::uint32_t w;
        std::memcpy(&w, p + i, 4);  // vertex data is float-aligned, but memcpy is always safe
        word(w);
    }
    for (; i < bytes; ++i) word(p[i]);
}

}  // namespace ck::gl
