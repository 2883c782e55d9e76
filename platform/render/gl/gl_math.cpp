// Matrix helpers of the OpenGL renderer, on GLM, exposed to the other files as plain floats.
#include <cmath>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/object.h"
#include "platform/render/gl/gl_backend.h"

namespace ck::gl {
namespace {

glm::mat4 toGlm(const Mat4& m) {
    return glm::make_mat4(m.m);
}
Mat4 fromGlm(const glm::mat4& g) {
    Mat4 m;
    std::memcpy(m.m, glm::value_ptr(g), sizeof m.m);
    return m;
}

}  // namespace

Mat4 multiply(const Mat4& a, const Mat4& b) {
    return fromGlm(toGlm(a) * toGlm(b));
}

Mat4 trs(Vec3 t, Quat r, Vec3 s) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(t.x, t.y, t.z));
    m *= glm::mat4_cast(glm::quat(r.w, r.x, r.y, r.z));
    m = glm::scale(m, glm::vec3(s.x, s.y, s.z));
    return fromGlm(m);
}

void normalMatrix(const Mat4& m, float out[9]) {
    glm::mat3 upper(toGlm(m));
    // A zero scale has no inverse; fall back to the plain upper matrix rather than NaNs.
    glm::mat3 n =
        std::fabs(glm::determinant(upper)) > 1e-12f ? glm::inverseTranspose(upper) : upper;
    std::memcpy(out, glm::value_ptr(n), 9 * sizeof(float));
}

Mat4 ortho(float left, float right, float bottom, float top) {
    return fromGlm(glm::ortho(left, right, bottom, top, -1.0f, 1.0f));
}

Mat4 translation(Vec3 t) {
    return fromGlm(glm::translate(glm::mat4(1.0f), glm::vec3(t.x, t.y, t.z)));
}

Vec3 lossyScale(const Object& o) {
    Vec3 s = o.localScale();
    for (const Object* p = o.parent(); p; p = p->parent())
        s = {s.x * p->localScale().x, s.y * p->localScale().y, s.z * p->localScale().z};
    return s;
}

}  // namespace ck::gl
