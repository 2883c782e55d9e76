// EnemyGenerator: puts enemies on the field. During a level it releases a group from the pool each
// time its timer reaches enemyGenRate (all of one random template, scattered in a box around the
// generator), and places one boss when the level manager calls GenBoss at three quarters of the
// level bar. Every enemy is turned to face the destination, the point they all walk to.
#pragma once

#include <vector>

#include "game/enemies/xorshift32.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ck {
class Object;
}

class EnemyGenerator : public ck::Cloneable<EnemyGenerator> {
public:
    // The generator of the scene; set on creation, cleared when it is destroyed.
    static thread_local EnemyGenerator* Instance;

    // Seconds between groups; lowered by 0.1 at every even level start, kept in [0.8, 2.0].
    float enemyGenRate = 1.5f;
    std::vector<ck::Ref<ck::Object>> enemies;
    std::vector<ck::Ref<ck::Object>> bosses;
    // Half-extents of the spawn box around the generator's position.
    ck::Vec3 size{1, 0, 1};
    // The point enemies face when placed and walk toward; may be unset.
    ck::Ref<ck::Object> destination;
    // Size of the current or last group.
    int groupCount = 0;
    // True from the placing of this level's boss until the level manager clears it.
    bool bossGenerated = false;

    // Places this level's boss once, at the generator's own position.
    void GenBoss();
    // Takes an object made from `obj` from the pool, puts it at `pos`, turns it toward the
    // destination and activates it.
    void Spawn(const ck::Ref<ck::Object>& obj, ck::Vec3 pos);

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;
    ~EnemyGenerator() override;

private:
    void OnStart();
    void Gen();

    float _timer = 0;
    Xorshift32 _mRandom{Xorshift32::kDefaultSeed};
    Xorshift32 _iRandom{Xorshift32::kDefaultSeed};
};
