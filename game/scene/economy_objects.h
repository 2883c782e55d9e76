// Builders of the smaller economy and play pieces: the ad component, the colour queue on the play
// screen and the flame-thrower effect. The shop and the result screen have their own builders
// (shop_objects.h, result_objects.h); the values are in economy_values.h.
//
//   Ads                      AdsInitializer (set as the game manager's adsInitializer)
//   play / Magazine          KheshabController; MagazineSlot0..4, the five colour icons
//   FlameThrower             ParticleEffect, AnimationController, FlameThrowerController
#pragma once

#include "game/scene/economy_values.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ck {
class Object;
class Scene;
}  // namespace ck

class AdsInitializer;
class FlameThrowerController;
class GameManager;
class KheshabController;

// The ad component on an object of its own, handed to the game manager. The scene's ck::AdSystem
// (added by whoever owns the key: the executable, a test) supplies the network.
ck::Ref<AdsInitializer> buildAdsObject(ck::Scene& scene, GameManager& gameManager);

// The colour queue as a column of five icons at the play panel's left edge. Build it while the
// panel is inactive: each activation (each level's play screen) draws five fresh colours.
ck::Ref<KheshabController> buildColourQueue(ck::Scene& scene, ck::Object& playPanel);

// The flame-thrower effect at `position`, its flame pointing along `direction`, resting until a
// control of the scene starts an attack.
ck::Ref<FlameThrowerController> buildFlameThrower(ck::Scene& scene, ck::Vec3 position,
                                                  ck::Vec3 direction = {0, 0, 1},
                                                  const EconomyValues& values = {});
