// Material: how a mesh or a line is drawn: a colour, a blend mode and textures by property name.
//
// A Material is a plain value. Renderers hold it through std::shared_ptr<Material> so that one
// material can be shared by many renderers (every clone of an enemy template starts with the
// template's material) and swapped whole (an enemy's death material). Textures are looked up by
// property name; "_MainTex" is the main picture, which the laser animates frame by frame.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/picture/texture.h"

namespace ck {

enum class BlendMode { Opaque, Alpha, Additive };

class Material {
public:
    static constexpr std::string_view kMainTexture = "_MainTex";

    Material() = default;
    explicit Material(std::string materialName, Color c = {}, BlendMode mode = BlendMode::Opaque)
        : name(std::move(materialName)), color(c), blend(mode) {}

    std::string name;
    Color color{};
    BlendMode blend = BlendMode::Opaque;
    // Unlit materials ignore the scene light (beams, effects).
    bool lit = true;

    // Sets the texture of a property; a null texture removes the property.
    void setTexture(std::string_view property, TexturePtr texture);
    // The texture of a property, or null when it has none.
    TexturePtr texture(std::string_view property) const;
    bool hasTexture(std::string_view property) const { return texture(property) != nullptr; }
    TexturePtr mainTexture() const { return texture(kMainTexture); }
    // Every property that has a texture, in the order first set.
    const std::vector<std::pair<std::string, TexturePtr>>& textures() const { return textures_; }

private:
    std::vector<std::pair<std::string, TexturePtr>> textures_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace ck
