// RageSystem: the rage meter. Counted hits fill it by rageStep, mismatched hits drain it; a full
// meter starts rage mode for ragePeriod seconds, during which every hit counts and the meter drains
// visibly from full to empty. It is the only writer of GameManager::isRageActive.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ck {
class AudioClip;
class Image;
}  // namespace ck

class RageSystem : public ck::Cloneable<RageSystem> {
public:
    // The rage system of the scene (the last one created); cleared when it is destroyed.
    static thread_local RageSystem* instance;

    // The meter: its fill amount, clamped to 0..1 by the image, is the meter's only value.
    ck::Ref<ck::Image> rageSlider;
    // Base duration of rage mode at upgrade level 0, and the effective one used by the timer.
    float RagePeriod = 2;
    float ragePeriod = 2;
    // Fraction of a full meter that one hit adds or removes.
    float rageStep = 0;
    std::shared_ptr<const ck::AudioClip> rageEffect;

    // Moves the meter one step in the direction of `sign` (+1 counted hit, -1 mismatched hit);
    // ignored during rage mode. A full meter starts rage mode within this call.
    void ChangeRageValue(int sign);

    // Time elapsed in the current rage mode, and whether one is being timed (kept by this
    // component; public so that the screens and scripts can report them).
    float timer = 0;
    bool isCounting = false;

    void onCreate() override;
    void onActivate() override;
    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;
    ~RageSystem() override;

private:
    void ActiveRage();
    float meter() const;
    void setMeter(float value);
};
