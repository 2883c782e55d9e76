// EnemyGenerator: puts enemies on the field. During a level it releases a group from the pool each
// time its timer reaches enemyGenRate (all of one random template, scattered in a box around the
// generator), and places one boss when the level manager calls GenBoss at three quarters of the
// level bar. Every enemy is turned to face the destination, the point they all walk to.
#pragma once

#include <cstdint>
#include <vector>

#include "game/core/rule_values.h"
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

    // Seconds between groups. The value the scene gives is the first level's; each level start
    // sets it to genRateForLevel of that value and the level number, so a level is as hard on
    // every attempt and after the game is started again.
    float enemyGenRate = 1.5f;
    // The interval's floor and ceiling of the game's own rules (the scene plays its rule values).
    static constexpr float kMinGenRate = kStandardRules.generator.minGenRate;
    static constexpr float kMaxGenRate = kStandardRules.generator.maxGenRate;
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

    // The interval at the start of `level` for a scene value of `sceneGenRate`: clamped to
    // [minGenRate, maxGenRate], then genRateStep less for every even level from 2 up to `level`,
    // clamped after each step, in single precision (by default [0.8, 2.0] and 0.1 s, so 1.5 gives
    // 1.5, 1.4, 1.4, 1.3 for levels 1 to 4).
    static float genRateForLevel(
        float sceneGenRate, std::int32_t level,
        const rule_values::GeneratorValues& rules = kStandardRules.generator);
    // clamp(level / groupDivisor, minGroup, maxGroup): by default 2 up to level 5, then one more
    // every two levels, up to 7 from level 14 on.
    static int groupSizeForLevel(
        std::int32_t level, const rule_values::GeneratorValues& rules = kStandardRules.generator);

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;
    ~EnemyGenerator() override;

private:
    void OnStart();
    void Gen();

    float _timer = 0;
    // enemyGenRate as the scene left it, taken at the first level start.
    float _sceneGenRate = 0;
    bool _hasSceneGenRate = false;
    Xorshift32 _mRandom{Xorshift32::kDefaultSeed};
    Xorshift32 _iRandom{Xorshift32::kDefaultSeed};
};
