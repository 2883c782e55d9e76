// Material texture properties.
#include "platform/render/material.h"

#include <algorithm>

namespace ck {

// Replacing a texture keeps the property's place in the list, while removing it and setting it
// again moves it to the end. Removing a property that has no texture does nothing.
void Material::setTexture(std::string_view property, TexturePtr tex) {
    auto it = std::find_if(textures_.begin(), textures_.end(),
                           [&](const auto& p) { return p.first == property; });
    if (!tex) {
        if (it != textures_.end()) textures_.erase(it);
        return;
    }
    if (it != textures_.end())
        it->second = std::move(tex);
    else
        textures_.emplace_back(std::string(property), std::move(tex));
}

TexturePtr Material::texture(std::string_view property) const {
    for (auto& [name, tex] : textures_)
        if (name == property) return tex;
    return nullptr;
}

}  // namespace ck
