// Camera picking and projection. Camera space: +x right, +y up, +z forward (the object's axes).
// A screen point maps to normalized device coordinates with y flipped (screen y grows downward),
// and a point d in front of the camera lands at ndc = (x / (d·tan·aspect), y / (d·tan)), which is
// what screenPointToRay and worldToScreen invert and apply.

#include "platform/input/camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace ck {
namespace {

Camera* findMain(const Object& o) {
    if (!o.activeInHierarchy()) return nullptr;
    if (o.tag() == Camera::kMainTag) {
        for (auto& c : o.components())
            if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->enabled()) return cam;
    }
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (Camera* cam = findMain(o.child(i))) return cam;
    return nullptr;
}

Vec2 usableSize(Vec2 s) {
    auto fix = [](float v) { return std::isfinite(v) && v >= 1.0f ? v : 1.0f; };
    return {fix(s.x), fix(s.y)};
}

}  // namespace

Camera* Camera::main(Scene& scene) {
    for (auto& root : scene.roots())
        if (Camera* cam = findMain(*root)) return cam;
    return nullptr;
}

float Camera::tanHalfFov() const {
    float fov = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 0.01f, 179.0f) : 60.0f;
    return std::tan(fov * std::numbers::pi_v<float> / 360.0f);
}

float Camera::nearPlane() const {
    return std::isfinite(nearClip) && nearClip > 1e-4f ? nearClip : 1e-4f;
}

float Camera::farPlane() const {
    float n = nearPlane();
    return std::isfinite(farClip) && farClip > n * 1.001f ? farClip : n * 1.001f + 1.0f;
}

Vec3 Camera::position() const {
    return object().position();
}

Vec3 Camera::forward() const {
    return object().forward();
}

Ray Camera::screenPointToRay(Vec2 px, Vec2 screenSize) const {
    Vec2 size = usableSize(screenSize);
    float t = tanHalfFov();
    float aspect = size.x / size.y;
    float ndcX = 2.0f * px.x / size.x - 1.0f;
    float ndcY = 1.0f - 2.0f * px.y / size.y;
    // The point on the plane one unit in front of the camera, in camera space.
    Vec3 local{ndcX * t * aspect, ndcY * t, 1.0f};
    Quat q = object().rotation();
    Vec3 through = rotate(q, local);
    return {object().position() + through * nearPlane(), normalize(through)};
}

std::optional<Vec2> Camera::worldToScreen(Vec3 world, Vec2 screenSize) const {
    Vec2 size = usableSize(screenSize);
    Vec3 local = rotate(conjugate(object().rotation()), world - object().position());
    if (!(local.z > 1e-6f)) return std::nullopt;
    float t = tanHalfFov();
    float aspect = size.x / size.y;
    float ndcX = local.x / (local.z * t * aspect);
    float ndcY = local.y / (local.z * t);
    return Vec2{(ndcX + 1.0f) * 0.5f * size.x, (1.0f - ndcY) * 0.5f * size.y};
}

void Camera::viewMatrix(float out[16]) const {
    Quat q = object().rotation();
    Vec3 p = object().position();
    Vec3 r = rotate(q, {1, 0, 0}), u = rotate(q, {0, 1, 0}), f = rotate(q, {0, 0, 1});
    // Rows: right, up and -forward (eye space looks down -z); column-major storage.
    const Vec3 rows[3] = {r, u, -f};
    for (int row = 0; row < 3; ++row) {
        out[0 * 4 + row] = rows[row].x;
        out[1 * 4 + row] = rows[row].y;
        out[2 * 4 + row] = rows[row].z;
        out[3 * 4 + row] = -dot(rows[row], p);
    }
    out[3] = out[7] = out[11] = 0.0f;
    out[15] = 1.0f;
}

void Camera::projectionMatrix(Vec2 screenSize, float out[16]) const {
    Vec2 size = usableSize(screenSize);
    float aspect = size.x / size.y;
    float f = 1.0f / tanHalfFov();
    float n = nearPlane(), fa = farPlane();
    std::fill(out, out + 16, 0.0f);
    out[0] = f / aspect;
    out[5] = f;
    out[10] = (fa + n) / (n - fa);
    out[11] = -1.0f;
    out[14] = 2.0f * fa * n / (n - fa);
}

}  // namespace ck
