// An enemy that records the hits it receives instead of applying the colour rule, so a weapon test
// can see exactly which enemy a shot or a beam tick reached, with which colour and damage.
#pragma once

#include <vector>

#include "game/enemies/enemy.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"

struct RecordedHit {
    bulletType type;
    float damage;
};

class RecordingEnemy : public ck::Cloneable<RecordingEnemy, Enemy> {
public:
    std::vector<RecordedHit> hits;
    void Hit(bulletType _type, float damage) override { hits.push_back({_type, damage}); }
};

// A standing enemy with a sphere collider of radius 0.5 at `at`. Colliders join the physics world
// when they activate, and queries list them in that order, so the order of calls is the order of
// the query results.
inline RecordingEnemy& placeRecordingEnemy(ck::Scene& scene, ck::Vec3 at, bulletType colour) {
    ck::Object& o = scene.createObject("RecordingEnemy", nullptr, false);
    o.setLocalPosition(at);
    o.add<ck::SphereCollider>(0.5f);
    auto& e = o.add<RecordingEnemy>();
    e.type = colour;
    o.activate();
    return e;
}
