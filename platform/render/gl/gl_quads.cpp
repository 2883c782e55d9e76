// QuadBuffer: the frame's textured quads, merged into batches that share texture and blending.
#include "platform/render/gl/gl_backend.h"

namespace ck::gl {

// Collects quads and triangles as plain triangle vertices and records which runs of them can be
// drawn in one call. Every add goes through batchFor(), which extends the last batch or opens a
// new one when texture, alpha mode or blending differs or a split was requested. It must run
// before the vertices are pushed, since first is the current vertex count, and the caller must
// then push exactly vertexCount of them.
QuadBatch& QuadBuffer::batchFor(unsigned texture, bool alphaOnly, Blend blend, int vertexCount) {
    if (split_ || batches.empty() || batches.back().texture != texture ||
        batches.back().alphaOnly != alphaOnly || batches.back().blend != blend) {
        QuadBatch b;
        b.texture = texture;
        b.alphaOnly = alphaOnly;
        b.blend = blend;
        b.first = static_cast<int>(vertices.size());
        batches.push_back(b);
        split_ = false;
    }
    QuadBatch& b = batches.back();
    b.count += vertexCount;
    return b;
}

void QuadBuffer::quad(unsigned texture, bool alphaOnly, Blend blend, const QuadVertex& a,
                      const QuadVertex& b, const QuadVertex& c, const QuadVertex& d) {
    // Corners go round the edge: a, b, c and a, c, d share the diagonal from a to c.
    batchFor(texture, alphaOnly, blend, 6);
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    vertices.push_back(a);
    vertices.push_back(c);
    vertices.push_back(d);
}

void QuadBuffer::append(const QuadBuffer& from, const QuadBatch& b) {
    batchFor(b.texture, b.alphaOnly, b.blend, b.count);
    // The source must be another buffer, as a vector cannot insert a range of itself.
    const auto start = from.vertices.begin() + b.first;
    vertices.insert(vertices.end(), start, start + b.count);
}

void QuadBuffer::triangle(unsigned texture, bool alphaOnly, Blend blend, const QuadVertex& a,
                          const QuadVertex& b, const QuadVertex& c) {
    batchFor(texture, alphaOnly, blend, 3);
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
}

}  // namespace ck::gl
