// SpriteDisplay: a sprite drawn in the 3D scene (the castle skins and the crown).
//
// The sprite is a flat quad in the object's local x-y plane, centred on the object, `size` world
// units wide and high (before the object's scale), facing the object's -z, tinted by `color`.
// It is drawn while the component is enabled and its object is active in the hierarchy.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/picture/sprite.h"

namespace ck {

class SpriteDisplay final : public Cloneable<SpriteDisplay> {
public:
    SpriteDisplay() = default;
    explicit SpriteDisplay(Sprite s, Vec2 worldSize = {1, 1})
        : sprite(std::move(s)), size(worldSize) {}

    Sprite sprite;
    Color color{};
    Vec2 size{1, 1};
    // Turned toward the camera instead of following the object's rotation.
    bool faceCamera = false;
    // Among overlapping transparent sprites, higher orders are drawn later (on top).
    int sortingOrder = 0;
};

}  // namespace ck
