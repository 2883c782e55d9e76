// LineRenderer: a textured strip between two points (the laser's beam).
//
// Points are in world space by default, else in the object's local space. The material's
// "_MainTex" is stretched along the strip from point 0 to point 1.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>

#include "platform/core/math.h"
#include "platform/render/material_renderer.h"

namespace ck {

class LineRenderer : public Cloneable<LineRenderer, MaterialRenderer> {
public:
    static constexpr std::size_t kPointCount = 2;

    LineRenderer() = default;
    explicit LineRenderer(MaterialPtr m) { setMaterial(std::move(m)); }

    Vec3 point(std::size_t index) const {
        assert(index < kPointCount && "a line renderer has two points");
        return points_[index < kPointCount ? index : kPointCount - 1];
    }
    void setPoint(std::size_t index, Vec3 p) {
        assert(index < kPointCount && "a line renderer has two points");
        if (index < kPointCount) points_[index] = p;
    }
    // The point in world space (worldSpace lines return it unchanged).
    Vec3 worldPoint(std::size_t index) const;

    float width = 0.1f;
    bool worldSpace = true;
    // Multiplied with the material's colour.
    Color color{};

private:
    std::array<Vec3, kPointCount> points_{};
};

}  // namespace ck
