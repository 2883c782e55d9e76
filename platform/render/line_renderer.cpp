// LineRenderer points in world space.
#include "platform/render/line_renderer.h"

#include "platform/core/object.h"

namespace ck {

Vec3 LineRenderer::worldPoint(std::size_t index) const {
    Vec3 p = point(index);
    return worldSpace ? p : object().toWorld(p);
}

}  // namespace ck
