// CastleCues: the castle under attack. Each loss of hit points shakes the drawn view a little
// (the camera the game aims with stays still) and flashes a dark red glow up the screen's sides
// and along its foot, where the castle stands (rage mode's border runs all round and pulses, so
// the two differ in shape and motion, not only in hue); below a quarter of its hit points a red
// glow pulses over the castle's health bar (the bar itself, the rule's, is left as it is). With
// reduced motion there is no shake and the glows hold still. The sound of the hit is FeelSounds'.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ck {
class Image;
class Object;
}  // namespace ck

class SettingsPanel;

class CastleCues : public ck::Cloneable<CastleCues> {
public:
    static constexpr float kFlashSeconds = 0.4f;
    static constexpr float kShakeSeconds = 0.25f;
    static constexpr float kShakeAmplitude = 0.18f;
    // The bar pulses while its fill is above 0 and below this.
    static constexpr float kWarningFill = 0.25f;
    // With reduced motion the edge holds this long at one strength instead of flashing.
    static constexpr float kSteadySeconds = 0.8f;
    static constexpr float kSteadyAlpha = 0.7f;

    // The red glow round the edge, the castle's health bar and the glow drawn over its fill.
    ck::Ref<ck::Image> edge;
    ck::Ref<ck::Image> healthBar;
    ck::Ref<ck::Image> warningGlow;
    // The edge flashes only over the play screen.
    ck::Ref<ck::Object> play;
    ck::Ref<SettingsPanel> settings;

    // Seconds of edge flash left.
    float flashLeft() const { return flash_; }
    bool warning() const { return warning_; }

    void onActivate() override;
    void onDeactivate() override;
    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    void CastleHit(float hit, float left);

    float flash_ = 0;
    float time_ = 0;
    bool warning_ = false;
    bool subscribed_ = false;
};
