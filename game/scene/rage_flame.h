// RageFlame: starts the flame thrower's attack each time rage mode begins, so the castle breathes
// fire while every hit counts. Purely a look: the flame does no damage.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

class FlameThrowerController;

class RageFlame : public ck::Cloneable<RageFlame> {
public:
    ck::Ref<FlameThrowerController> flame;

    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override { r(flame); }

private:
    bool _wasRaging = false;
};
