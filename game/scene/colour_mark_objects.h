// Builders of the colour-blind cue (see game/feel/colour_marks.h): the keeper with the two
// symbols, and the marks on the castle and the ammunition indicator. The enemy, shot and beam
// builders add their own marks with addColourMark.
//
// Layout:
//   ColourMarks              ColourMarks (follows the settings panel's colour-blind cue)
//   Castle/ColourMark        over the castle's keep, in the ammunition colour
//   nextBullet/ColourMark    inside the ammunition indicator, in the ammunition colour
//   <enemy body>/ColourMark  over the head, while the enemy lives (child 2 of the body)
//   <shot flight>/ColourMark on the flight effect of every projectile
//   BeamHit/ColourMark       over where the beam strikes, in the ammunition colour
#pragma once

#include "game/core/bullet_type.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ck {
class Object;
class Scene;
}  // namespace ck

class ColourMarks;
class Enemy;
class SettingsPanel;
struct FlowObjects;

// A mark in the scene: a sprite `size` world units wide at `at` in `parent`, turned to the camera.
// With `enemy` it shows only while that enemy lives.
ck::Object& addColourMark(ck::Scene& scene, ck::Object& parent, bulletType colour, ck::Vec3 at,
                          float size, const ck::Ref<Enemy>& enemy = {});

// The keeper, and the marks on the castle and the ammunition indicator.
ck::Ref<ColourMarks> buildColourMarks(ck::Scene& scene, const FlowObjects& flow,
                                      const ck::Ref<SettingsPanel>& settings);
