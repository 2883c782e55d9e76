// The ad object, the colour queue and the flame-thrower effect.
#include "game/scene/economy_objects.h"

#include <string>

#include "game/flow/ads_initializer.h"
#include "game/flow/game_manager.h"
#include "game/scene/economy_ui.h"
#include "game/weapons/flame_thrower_controller.h"
#include "game/weapons/kheshab_controller.h"
#include "platform/picture/paint.h"
#include "platform/render/particle_effect.h"
#include "platform/ui/animation_controller.h"

ck::Ref<AdsInitializer> buildAdsObject(ck::Scene& scene, GameManager& gameManager) {
    ck::Object& o = scene.createObject("Ads");
    AdsInitializer& ads = o.add<AdsInitializer>();
    gameManager.adsInitializer = ck::ref(ads);
    return ck::ref(ads);
}

ck::Ref<KheshabController> buildColourQueue(ck::Scene& scene, ck::Object& playPanel) {
    constexpr float kSlot = 90;
    constexpr float kGap = 10;
    const float height = KheshabController::kQueueLength * (kSlot + kGap);
    ck::Object& column = economy_ui::object(
        scene, "Magazine", playPanel, ck::UiRect({0, 0.5f}, {30, 0}, {kSlot, height}, {0, 0.5f}));
    // The icons are drawn in the blue shots' colour: a Blue entry's white tint shows them so and a
    // Red entry's black tint leaves a dark silhouette.
    const ck::TexturePtr icon = ck::paint::icon(ck::paint::Icon::Bullet, 64, {0.25f, 0.45f, 1, 1});
    KheshabController& queue = column.add<KheshabController>();
    for (std::size_t i = 0; i < KheshabController::kQueueLength; ++i) {
        const float y = static_cast<float>(i) * (kSlot + kGap);
        queue.bullets.push_back(ck::ref(
            economy_ui::picture(scene, "MagazineSlot" + std::to_string(i), column,
                                ck::UiRect({0.5f, 0}, {0, y}, {kSlot, kSlot}, {0.5f, 0}), icon)));
    }
    return ck::ref(queue);
}

ck::Ref<FlameThrowerController> buildFlameThrower(ck::Scene& scene, ck::Vec3 position,
                                                  ck::Vec3 direction, const EconomyValues& values) {
    // Built inactive so the controller takes the resting values set here when it is created.
    ck::Object& o = scene.createObject("FlameThrower", nullptr, false);
    o.setLocalPosition(position);
    o.setLocalRotation(ck::lookRotation(direction));
    ck::ParticleEffect& flame = o.add<ck::ParticleEffect>();
    flame.startLifetime = values.flameRestLifetime;
    flame.startSpeed = values.flameRestSpeed;
    flame.gravityModifier = values.flameRestGravity;
    flame.emissionRateOverTime = values.flameRestRate;
    flame.color = {1, 0.55f, 0.15f, 1};
    // Big enough puffs that the rage jet reads as one sheet of fire over the field, not as sparks.
    flame.startSize = 0.8f;
    flame.coneAngle = 12;
    flame.looping = true;
    o.add<ck::AnimationController>();
    FlameThrowerController& controller = o.add<FlameThrowerController>();
    controller.flameTime = values.flameTime;
    o.activate();
    return ck::ref(controller);
}
