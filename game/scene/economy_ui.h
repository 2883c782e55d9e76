// Small helpers the economy builders share to make UI objects: an object with its rectangle, a
// picture, a label and a button. Internal to game/scene.
#pragma once

#include <string>

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/picture/sprite.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_rect.h"

namespace economy_ui {

inline constexpr ck::Color kText{1, 1, 1, 1};
// The layouts are drawn on the 1080 x 1920 reference canvas.
inline constexpr float kReferenceHeight = 1920;

// A centred rectangle whose top edge sits at `top` on the reference canvas, anchored to that
// fraction of the parent's height, so a shorter screen squeezes the column instead of cutting
// off its bottom.
inline ck::UiRect column(float top, ck::Vec2 size) {
    return ck::UiRect({0.5f, top / kReferenceHeight}, {0, 0}, size, {0.5f, 0});
}

inline ck::Object& object(ck::Scene& scene, const std::string& name, ck::Object& parent,
                          const ck::UiRect& rect, bool active = true) {
    ck::Object& o = scene.createObject(name, &parent, active);
    o.add<ck::UiRect>(rect);
    return o;
}

// A picture that does not take taps (icons and marks inside buttons count as the button anyway).
inline ck::Image& picture(ck::Scene& scene, const std::string& name, ck::Object& parent,
                          const ck::UiRect& rect, ck::TexturePtr texture, bool active = true) {
    ck::Image& image =
        object(scene, name, parent, rect, active).add<ck::Image>(ck::Sprite(std::move(texture)));
    image.raycastTarget = false;
    return image;
}

inline ck::TextLabel& label(ck::Scene& scene, const std::string& name, ck::Object& parent,
                            const ck::UiRect& rect, std::string text = {}, float size = 48,
                            bool active = true) {
    return object(scene, name, parent, rect, active)
        .add<ck::TextLabel>(std::move(text), size, kText);
}

inline ck::Button& button(ck::Scene& scene, const std::string& name, ck::Object& parent,
                          const ck::UiRect& rect, ck::TexturePtr face, bool active = true) {
    ck::Object& o = object(scene, name, parent, rect, active);
    o.add<ck::Image>(ck::Sprite(std::move(face)));
    return o.add<ck::Button>();
}

}  // namespace economy_ui
