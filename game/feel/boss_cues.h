// BossCues: the boss's warning. When the boss is placed a banner ("The boss is coming!") pulses
// over the field for a few seconds; the marker at three quarters of the level bar, where the boss
// comes, is a plain picture on the bar. FeelSounds plays the horn.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ck {
class Object;
class TextLabel;
}  // namespace ck

class BossCues : public ck::Cloneable<BossCues> {
public:
    static constexpr float kWarningSeconds = 2.5f;
    ck::Ref<ck::TextLabel> warning;
    // The banner shows only over the play screen.
    ck::Ref<ck::Object> play;

    float warningLeft() const { return left_; }

    void onActivate() override;
    void onDeactivate() override;
    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    void Boss();

    float left_ = 0;
    bool subscribed_ = false;
};
