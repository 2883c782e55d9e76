// Mesh renderers: a shape drawn with a material at an object's pose.
//
// The game has no model files: each renderer carries a shape hint (box, sphere, capsule, cylinder
// or plane with a size and a centre offset in the object's local space) that the OpenGL renderer
// turns into geometry. A SkinnedMeshRenderer draws a figure: with bones, one shape per bone at the
// bone object's pose (so the figure follows its limbs when they collapse as a ragdoll); without
// bones, its own shape like a MeshRenderer.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/render/material_renderer.h"

namespace ck {

class Object;

enum class MeshShape { Box, Sphere, Capsule, Cylinder, Plane };

// Sizes are full extents along x, y, z in local units (a capsule or cylinder stands along y with
// diameter size.x; a sphere uses size.x as its diameter; a plane lies in x-z).
struct MeshShapeHint {
    MeshShape shape = MeshShape::Box;
    Vec3 size{1, 1, 1};
    Vec3 center{};
};

class MeshRenderer : public Cloneable<MeshRenderer, MaterialRenderer> {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(MeshShapeHint hint, MaterialPtr m = nullptr) : mesh(hint) {
        setMaterial(std::move(m));
    }

    MeshShapeHint mesh;
};

class SkinnedMeshRenderer : public Cloneable<SkinnedMeshRenderer, MeshRenderer> {
public:
    struct Bone {
        Ref<Object> object;
        MeshShapeHint shape;
    };
    SkinnedMeshRenderer() = default;
    explicit SkinnedMeshRenderer(MeshShapeHint hint, MaterialPtr m = nullptr) {
        mesh = hint;
        setMaterial(std::move(m));
    }

    std::vector<Bone> bones;

    void remapRefs(const RefRemap& r) override {
        for (auto& b : bones) r(b.object);
    }
};

}  // namespace ck
