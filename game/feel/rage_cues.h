// RageCues: rage mode at a glance. For its whole length the field takes a warm tint under a
// bright amber border all round the screen, pulsing, and a light pulses over the rage meter's
// fill as it drains (with reduced motion they hold still). Its start and end sounds are the rage
// system's roar and FeelSounds' fall.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ck {
class Image;
class Object;
}  // namespace ck

class SettingsPanel;

class RageCues : public ck::Cloneable<RageCues> {
public:
    ck::Ref<ck::Image> tint;
    ck::Ref<ck::Image> border;
    ck::Ref<ck::Image> meter;
    ck::Ref<ck::Image> meterGlow;
    // The tint shows only over the play screen, and not while the pause screen is up.
    ck::Ref<ck::Object> play;
    ck::Ref<ck::Object> pauseShade;
    ck::Ref<SettingsPanel> settings;

    bool raging() const { return raging_; }

    void onActivate() override;
    void onDeactivate() override;
    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    void Rage(bool active);

    bool raging_ = false;
    float time_ = 0;
    bool subscribed_ = false;
};
