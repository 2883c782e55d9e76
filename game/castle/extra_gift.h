// ExtraGift: the swinging bar of the result screen's bonus panel.
//
// Each frame the bar moves by speedCounter units per second, up until it reaches 1, then down until
// it reaches 0, overshooting either end by at most one frame's movement before it turns. Nothing
// reads where it stops; whatever the bonus pays is bound in the scene. It runs whenever its object
// is active: the play flag does not gate it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ck {
class Slider;
class TextLabel;
}  // namespace ck

class ExtraGift : public ck::Cloneable<ExtraGift> {
public:
    ck::Ref<ck::Slider> liner;
    // The bar's position.
    float value = 0;
    // Bar units per second (scene data).
    float speedCounter = 0;
    // True while the bar moves down.
    bool pingPong = false;
    // A text on the bonus panel for the scene's own use; no code reads or writes it.
    ck::Ref<ck::TextLabel> money;

    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;
};
