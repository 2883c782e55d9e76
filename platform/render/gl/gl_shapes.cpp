// Unit meshes for the shape hints of mesh renderers, built once and scaled in the vertex shader.
//
// Each vertex has a position, a normal, texture coordinates and a "cap" sign: the capsule is a
// sphere of diameter 1 cut at its equator, whose halves the shader pushes apart by the length of
// the straight part (a_cap = ±1), so one mesh serves every capsule proportion without stretching
// its round ends. Other shapes have a_cap = 0.
#include "platform/render/gl/gl_api.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/render/gl/gl_backend.h"

namespace ck::gl {
namespace {

// The builders fill this by position and upload() describes it to GL as 3, 3, 2 and 1 floats, so
// the field order must change in all of these places together.
struct Vertex {
    float px, py, pz, nx, ny, nz, u, v, cap;
};

// Indices are 16 bits wide, which limits a mesh to 65536 vertices. The largest here, the capsule,
// has 18 rings of 25, or 450. Every builder winds its triangles counter-clockwise seen from
// outside.
struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
    std::uint16_t add(Vertex v) {
        vertices.push_back(v);
        return static_cast<std::uint16_t>(vertices.size() - 1);
    }
    void tri(int a, int b, int c) {
        indices.push_back(static_cast<std::uint16_t>(a));
        indices.push_back(static_cast<std::uint16_t>(b));
        indices.push_back(static_cast<std::uint16_t>(c));
    }
};

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kSlices = 24;
constexpr int kStacks = 16;

// Each face has its own four corners, 24 in all, because a corner shared between faces could carry
// only one normal.
MeshData box() {
    MeshData m;
    // Faces: normal, then the two in-face axes.
    const float faces[6][9] = {{1, 0, 0, 0, 0, -1, 0, 1, 0}, {-1, 0, 0, 0, 0, 1, 0, 1, 0},
                               {0, 1, 0, 1, 0, 0, 0, 0, -1}, {0, -1, 0, 1, 0, 0, 0, 0, 1},
                               {0, 0, 1, 1, 0, 0, 0, 1, 0},  {0, 0, -1, -1, 0, 0, 0, 1, 0}};
    for (auto& f : faces) {
        int base = static_cast<int>(m.vertices.size());
        for (int i = 0; i < 4; ++i) {
            // The corners run around the face: (-,-), (+,-), (+,+), (-,+). In each table row the
            // first axis crossed with the second gives the normal, and that makes both triangles
            // face outwards.
            float su = (i == 1 || i == 2) ? 0.5f : -0.5f;
            float sv = (i >= 2) ? 0.5f : -0.5f;
            m.add({f[0] * 0.5f + f[3] * su + f[6] * sv, f[1] * 0.5f + f[4] * su + f[7] * sv,
                   f[2] * 0.5f + f[5] * su + f[8] * sv, f[0], f[1], f[2], su + 0.5f, 0.5f - sv, 0});
        }
        m.tri(base, base + 1, base + 2);
        m.tri(base, base + 2, base + 3);
    }
    return m;
}

// Latitude rings from the north pole down; `capsule` duplicates the equator so the halves part.
MeshData sphere(bool capsule) {
    MeshData m;
    std::vector<std::pair<float, float>> rings;  // (polar angle, cap sign)
    for (int i = 0; i <= kStacks; ++i) {
        float theta = kPi * static_cast<float>(i) / kStacks;
        // Both rings lie at the same place but carry opposite cap signs. The triangles between
        // them have no area until the shader parts the halves; then they form the straight wall.
        if (capsule && i == kStacks / 2) {
            rings.push_back({theta, 1});
            rings.push_back({theta, -1});
        } else {
            rings.push_back({theta, capsule ? (i < kStacks / 2 ? 1.0f : -1.0f) : 0.0f});
        }
    }
    for (std::size_t r = 0; r < rings.size(); ++r) {
        auto [theta, cap] = rings[r];
        // One vertex more than there are slices: the last repeats the first position with u = 1,
        // so the texture does not run backwards across the seam.
        for (int s = 0; s <= kSlices; ++s) {
            float phi = 2 * kPi * static_cast<float>(s) / kSlices;
            float nx = std::sin(theta) * std::cos(phi), ny = std::cos(theta),
                  nz = std::sin(theta) * std::sin(phi);
            m.add({nx * 0.5f, ny * 0.5f, nz * 0.5f, nx, ny, nz, static_cast<float>(s) / kSlices,
                   static_cast<float>(r) / static_cast<float>(rings.size() - 1), cap});
        }
    }
    const int row = kSlices + 1;
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        for (int s = 0; s < kSlices; ++s) {
            // `b` is the vertex directly below `a` in the next ring. At the poles one triangle of
            // each pair collapses to zero area.
            int a = static_cast<int>(r) * row + s, b = a + row;
            m.tri(a, a + 1, b);
            m.tri(a + 1, b + 1, b);
        }
    }
    return m;
}

MeshData cylinder() {
    MeshData m;
    for (int end = 0; end < 2; ++end) {
        float y = end ? -0.5f : 0.5f;
        for (int s = 0; s <= kSlices; ++s) {
            float phi = 2 * kPi * static_cast<float>(s) / kSlices;
            float x = std::cos(phi), z = std::sin(phi);
            m.add({x * 0.5f, y, z * 0.5f, x, 0, z, static_cast<float>(s) / kSlices,
                   static_cast<float>(end), 0});
        }
    }
    const int row = kSlices + 1;
    for (int s = 0; s < kSlices; ++s) {
        m.tri(s, s + 1, s + row);
        m.tri(s + 1, s + 1 + row, s + row);
    }
    // The ends get their own rim vertices, since the side's normals point outwards and the ends'
    // point along the axis.
    for (int end = 0; end < 2; ++end) {
        float y = end ? -0.5f : 0.5f, ny = end ? -1.0f : 1.0f;
        int centre = m.add({0, y, 0, 0, ny, 0, 0.5f, 0.5f, 0});
        int first = static_cast<int>(m.vertices.size());
        for (int s = 0; s <= kSlices; ++s) {
            float phi = 2 * kPi * static_cast<float>(s) / kSlices;
            float x = std::cos(phi), z = std::sin(phi);
            m.add({x * 0.5f, y, z * 0.5f, 0, ny, 0, 0.5f + x * 0.5f, 0.5f + z * 0.5f, 0});
        }
        for (int s = 0; s < kSlices; ++s) {
            // Seen from below the rim runs the other way round, so the bottom swaps two corners to
            // keep facing outwards.
            if (end)
                m.tri(centre, first + s, first + s + 1);
            else
                m.tri(centre, first + s + 1, first + s);
        }
    }
    return m;
}

// One-sided: both triangles and the normal face up.
MeshData plane() {
    MeshData m;
    m.add({-0.5f, 0, -0.5f, 0, 1, 0, 0, 1, 0});
    m.add({0.5f, 0, -0.5f, 0, 1, 0, 1, 1, 0});
    m.add({0.5f, 0, 0.5f, 0, 1, 0, 1, 0, 0});
    m.add({-0.5f, 0, 0.5f, 0, 1, 0, 0, 0, 0});
    m.tri(0, 2, 1);
    m.tri(0, 3, 2);
    return m;
}

// Needs a current GL context. The vertex array must be bound first because it records the index
// buffer binding and the attribute pointers, and each pointer call captures the buffer then bound
// to GL_ARRAY_BUFFER.
ShapeMesh upload(const MeshData& d) {
    ShapeMesh s;
    glGenVertexArrays(1, &s.vao);
    glGenBuffers(1, &s.vbo);
    glGenBuffers(1, &s.ibo);
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(Vertex)),
                 d.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(d.indices.size() * sizeof(std::uint16_t)),
                 d.indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, px)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, cap)));
    // Unbound so that later index buffer bindings do not change this mesh.
    glBindVertexArray(0);
    s.indexCount = static_cast<int>(d.indices.size());
    return s;
}

// Scene data may hold zero or negative sizes; the shader divides normals by the scale.
float usable(float v) {
    // For example, -2 becomes 2, while 0, NaN and infinity become 0.0001.
    return std::isfinite(v) && std::fabs(v) > 1e-4f ? std::fabs(v) : 1e-4f;
}

}  // namespace

// Must run while the context that owns the meshes is still current. Ids of 0 are skipped.
Shapes::~Shapes() {
    for (auto& m : meshes_) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
    }
}

// Meant to run once: upload() always makes new objects, and storing them overwrites the ids
// already held. The enum's value is the slot.
void Shapes::build() {
    meshes_[static_cast<int>(MeshShape::Box)] = upload(box());
    meshes_[static_cast<int>(MeshShape::Sphere)] = upload(sphere(false));
    meshes_[static_cast<int>(MeshShape::Capsule)] = upload(sphere(true));
    meshes_[static_cast<int>(MeshShape::Cylinder)] = upload(cylinder());
    meshes_[static_cast<int>(MeshShape::Plane)] = upload(plane());
}

const ShapeMesh& Shapes::get(MeshShape s) const {
    int i = static_cast<int>(s);
    // An unknown shape value falls back to slot 0. The 5 has to grow with the list in build().
    return meshes_[i >= 0 && i < 5 ? i : 0];
}

// Points the bound vertex array at MeshInstance records in the buffer bound to GL_ARRAY_BUFFER,
// starting at `byteOffset`. This lets a draw begin in the middle of the buffer, as OpenGL 3.3 has
// no base-instance draw. The parts take 11 consecutive locations from kFirstInstanceAttribute, and
// the shader's inputs must follow the same order.
void pointInstances(std::size_t byteOffset) {
    const GLsizei stride = sizeof(MeshInstance);
    struct Part {
        int columns, rows;  // a matrix takes one location per column
        std::size_t offset;
    };
    const Part parts[] = {
        {4, 4, offsetof(MeshInstance, model)}, {3, 3, offsetof(MeshInstance, normal)},
        {1, 4, offsetof(MeshInstance, shape)}, {1, 3, offsetof(MeshInstance, center)},
        {1, 4, offsetof(MeshInstance, color)}, {1, 2, offsetof(MeshInstance, flags)}};
    GLuint location = kFirstInstanceAttribute;
    for (const Part& p : parts) {
        for (int c = 0; c < p.columns; ++c, ++location) {
            // Columns are tightly packed floats: the second column of `model` starts 16 bytes
            // after the first, that of `normal` 12 bytes.
            const std::size_t at = byteOffset + p.offset + sizeof(float) * p.rows * c;
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, p.rows, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(at));
            // Advances once per instance instead of once per vertex.
            glVertexAttribDivisor(location, 1);
        }
    }
}

ShapeParams shapeParams(const MeshShapeHint& h) {
    ShapeParams p;
    float finiteCx = std::isfinite(h.center.x) ? h.center.x : 0;
    float finiteCy = std::isfinite(h.center.y) ? h.center.y : 0;
    float finiteCz = std::isfinite(h.center.z) ? h.center.z : 0;
    p.center = {finiteCx, finiteCy, finiteCz};
    float x = usable(h.size.x), y = usable(h.size.y), z = usable(h.size.z);
    switch (h.shape) {
        case MeshShape::Box:
            p.scale = {x, y, z};
            break;
        case MeshShape::Sphere:
            p.scale = {x, x, x};
            break;
        // size.x is the diameter and size.y the full height, round ends included. Width 1 and
        // height 3 give a `capHalf` of 1; a height below the width gives 0, which leaves a sphere.
        case MeshShape::Capsule:
            p.scale = {x, x, x};
            p.capHalf = std::max(0.0f, (y - x) * 0.5f);
            break;
        case MeshShape::Cylinder:
            p.scale = {x, y, x};
            break;
        // The mesh is flat, so size.y has no effect; a y scale of 1 keeps the shader's division of
        // the normal harmless.
        case MeshShape::Plane:
            p.scale = {x, 1, z};
            break;
    }
    return p;
}

}  // namespace ck::gl
