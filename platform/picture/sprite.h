// Sprite: a picture as the game refers to it (a shared texture plus a name).
#pragma once

#include <string>

#include "platform/picture/texture.h"

namespace ck {

// A picture as the game refers to it: a shared texture plus a name. Cheap to copy. `border` is the
// width in texture pixels of the edge that a renderer keeps unscaled when it stretches the sprite
// over a larger rectangle (rounded buttons keep their corners); 0 stretches the whole picture.
struct Sprite {
    TexturePtr texture;
    std::string name;
    int border = 0;

    Sprite() = default;
    // The sprite takes the texture's name unless given one.
    explicit Sprite(TexturePtr tex, std::string spriteName = {}, int borderPx = 0)
        : texture(std::move(tex)), name(std::move(spriteName)), border(borderPx) {
        if (name.empty() && texture) name = texture->name();
    }
    explicit operator bool() const { return texture != nullptr; }
    // Same picture and name.
    friend bool operator==(const Sprite& a, const Sprite& b) {
        return a.texture == b.texture && a.name == b.name;
    }
};

}  // namespace ck
