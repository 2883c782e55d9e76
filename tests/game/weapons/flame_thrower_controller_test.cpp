// The flame thrower's attack: the attack values for flameTime seconds, the restore of the values
// saved on creation, and a second attack started during the first.
#include <gtest/gtest.h>

#include "game/scene/economy_objects.h"
#include "game/weapons/flame_thrower_controller.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/render/particle_effect.h"
#include "platform/time/frame_loop.h"
#include "platform/ui/animation_controller.h"

namespace {

constexpr float kFrame = 1.0f / 64;

struct Settings {
    float lifetime, gravity, speed, rate;
    bool attacking;
};

class FlameScene {
public:
    FlameScene() {
        EconomyValues v;
        v.flameTime = 2;
        v.flameRestLifetime = 0.4f;
        v.flameRestGravity = -0.2f;
        v.flameRestSpeed = 3;
        v.flameRestRate = 15;
        flame = buildFlameThrower(scene, {0, 1, 0}, {0, 0, 1}, v).get();
        effect = flame->object().get<ck::ParticleEffect>();
        animator = flame->object().get<ck::AnimationController>();
    }
    Settings now() const {
        return {effect->startLifetime, effect->gravityModifier, effect->startSpeed,
                effect->emissionRateOverTime, animator->flag("Attacking")};
    }
    // Advances whole frames for `seconds` of game time.
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) loop.advance(kFrame);
    }

    ck::Scene scene;
    ck::FrameLoop loop{scene};
    FlameThrowerController* flame = nullptr;
    ck::ParticleEffect* effect = nullptr;
    ck::AnimationController* animator = nullptr;
};

void expectResting(const Settings& s) {
    EXPECT_FLOAT_EQ(s.lifetime, 0.4f);
    EXPECT_FLOAT_EQ(s.gravity, -0.2f);
    EXPECT_FLOAT_EQ(s.speed, 3);
    EXPECT_FLOAT_EQ(s.rate, 15);
    EXPECT_FALSE(s.attacking);
}

void expectAttacking(const Settings& s) {
    EXPECT_FLOAT_EQ(s.lifetime, 1);
    EXPECT_FLOAT_EQ(s.gravity, 1);
    EXPECT_FLOAT_EQ(s.speed, 25);
    EXPECT_FLOAT_EQ(s.rate, 80);
    EXPECT_TRUE(s.attacking);
}

TEST(FlameThrower, HoldsTheAttackForFlameTimeThenRestoresTheCreationValues) {
    FlameScene f;
    expectResting(f.now());
    f.flame->StartFireThrower();
    expectAttacking(f.now());  // at once
    f.run(2 - kFrame);
    expectAttacking(f.now());
    f.run(kFrame);
    expectResting(f.now());
}

TEST(FlameThrower, RestoresTheCreationValuesEvenAfterOthersChangedThem) {
    FlameScene f;
    f.effect->startSpeed = 9;  // changed after creation
    f.flame->StartFireThrower();
    f.run(2);
    EXPECT_FLOAT_EQ(f.effect->startSpeed, 3);
}

TEST(FlameThrower, ASecondAttackDuringTheFirstRunsBesideIt) {
    FlameScene f;
    f.flame->StartFireThrower();
    f.run(1);
    f.flame->StartFireThrower();
    f.run(1);
    // The first attack's end restores the resting look while the second is still waiting...
    expectResting(f.now());
    // ... and a change made meanwhile is undone once more by the second's end.
    f.effect->startSpeed = 25;
    f.animator->setFlag("Attacking", true);
    f.run(1 - kFrame);
    EXPECT_TRUE(f.animator->flag("Attacking"));
    f.run(kFrame);
    expectResting(f.now());
}

}  // namespace
