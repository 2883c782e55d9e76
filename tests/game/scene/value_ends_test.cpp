// Every value of the scene's values document at both ends of its range plays five seconds of a
// level and does what its reason says: an attack interval strikes at its interval, a speed moves
// at its speed, hit points take the hits they promise, a weapon's interval fires at its pace, and
// so on. A range that reaches past where the game's rules work fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/castle/result_manager.h"
#include "game/castle/tower.h"
#include "game/core/rule_values.h"
#include "game/core/update_structor.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_generator.h"
#include "game/enemies/pool_manager.h"
#include "game/flow/audio_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/scene/game_session.h"
#include "game/scene/scene_value_table.h"
#include "game/weapons/bullet.h"
#include "game/weapons/gun_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/clock.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/ui/text_label.h"
#include "tests/game/scene/session_player.h"

namespace {

using session_test::AimingPlayer;
using session_test::frames;
using session_test::liveEnemies;
using session_test::quietSession;
using session_test::screenPoint;
using session_test::startLevel;

constexpr int kFiveSeconds = 300;  // frames of 1/60 s

// One end of one value: "walker.damageRate" at its lower bound.
struct End {
    std::string group, name;
    float at = 0;
    bool top = false;
};

std::vector<End> everyEnd() {
    std::vector<End> out;
    SceneValues v;
    visitSceneValues(v, [&](const SceneValueInfo& info, auto&) {
        out.push_back({std::string(info.group), std::string(info.name), info.min, false});
        out.push_back({std::string(info.group), std::string(info.name), info.max, true});
    });
    return out;
}

void put(float& value, float at) {
    value = at;
}
void put(int& value, float at) {
    value = static_cast<int>(at);
}
void put(ck::Vec3& value, float at) {
    value = {at, at, at};
}

// The values a document may hold together with one end: the partner of a pair that must stay in
// order, and a track's step or maximum, give way to the end.
void holdTogether(SceneValues& v, const End& e) {
    RuleValues& r = v.rules;
    auto order = [&](auto& lo, auto& hi, bool endIsLow) {
        if (lo <= hi) return;
        if (endIsLow)
            hi = lo;
        else
            lo = hi;
    };
    const std::string& n = e.name;
    float& start = v.generator.enemyGenRate;
    if (n == "enemyGenRate") {
        r.generator.minGenRate = std::min(r.generator.minGenRate, start);
        r.generator.maxGenRate = std::max(r.generator.maxGenRate, start);
    } else if (n == "minGenRate" || n == "maxGenRate") {
        order(r.generator.minGenRate, r.generator.maxGenRate, n == "minGenRate");
        start = std::clamp(start, r.generator.minGenRate, r.generator.maxGenRate);
    }
    if (n == "minGroup" || n == "maxGroup")
        order(r.generator.minGroup, r.generator.maxGroup, n == "minGroup");
    if (n == "minSeconds" || n == "maxSeconds")
        order(r.level.minSeconds, r.level.maxSeconds, n == "minSeconds");
    if (n == "winGainMin" || n == "winGainMax")
        order(r.unlock.winGainMin, r.unlock.winGainMax, n == "winGainMin");
    if (n == "loseGainMin" || n == "loseGainMax")
        order(r.unlock.loseGainMin, r.unlock.loseGainMax, n == "loseGainMin");
    for (int id = 0; id < kTrackCount; ++id) {
        rule_values::TrackValues& t = r.tracks[static_cast<std::size_t>(id)];
        if (n == "step")
            while (!trackEffectFits(id, t.step, t.maxLevel)) --t.maxLevel;
        else
            while (!trackEffectFits(id, t.step, t.maxLevel)) t.step /= 2;
    }
}

SceneValues withEnd(const End& e) {
    SceneValues v;
    visitSceneValues(v, [&](const SceneValueInfo& info, auto& value) {
        if (info.group == e.group && info.name == e.name) put(value, e.at);
    });
    holdTogether(v, e);
    return v;
}

// A level of the game with one value at one end, under way.
class Level {
public:
    explicit Level(const SceneValues& values) : s(options(values)) { startLevel(s); }

    static SessionOptions options(const SceneValues& values) {
        SessionOptions o = quietSession();
        o.values = values;
        o.jobThreads = 1;
        return o;
    }

    // The template of an enemy group's kind: a red walker, a red brute, a red boss.
    ck::Ref<ck::Object> templateOf(const std::string& kind) {
        const GameSceneObjects& o = s.objects();
        if (kind == "brute") return o.enemyTemplateList.at(4);
        if (kind == "boss") return o.enemyTemplates.boss;
        return o.enemyTemplates.red;
    }

    // An enemy of `kind` placed by the generator at `at`.
    ck::Ref<Enemy> place(const std::string& kind, ck::Vec3 at) {
        std::vector<Enemy*> before = liveEnemies(s);
        s.generator()->Spawn(templateOf(kind), at);
        for (Enemy* e : liveEnemies(s))
            if (std::find(before.begin(), before.end(), e) == before.end()) return ck::ref(*e);
        ADD_FAILURE() << "no " << kind << " placed";
        return {};
    }

    void run(int n, const std::function<void()>& eachFrame = {}) {
        for (int i = 0; i < n && s.gameManager()->PlayTime(); ++i) {
            if (eachFrame) eachFrame();
            s.advance(1.0f / 60);
            ++played_;
        }
    }

    // The rest of the five seconds, with the game's numbers whole all along: the castle's hit
    // points and every enemy's place stay finite.
    void playOn() {
        run(kFiveSeconds - played_, [&] {
            ASSERT_TRUE(std::isfinite(castleHp()));
            for (Enemy* enemy : liveEnemies(s)) {
                const ck::Vec3 p = enemy->object().position();
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
                ASSERT_TRUE(std::isfinite(enemy->myHealth));
            }
        });
    }

    bool lost() const {
        return !s.gameManager()->PlayTime() && s.gameManager()->lastLevelState == LevelState::Lose;
    }
    float castleHp() const { return s.tower()->currentHp; }

    // Projectiles in flight.
    std::vector<ck::Object*> shots() {
        std::vector<ck::Object*> out;
        for (const auto& root : s.scene().roots())
            if (root->activeInHierarchy() && root->get<Bullet>()) out.push_back(root.get());
        return out;
    }

    GameSession s;

private:
    int played_ = 0;
};

// A walker of the ammunition's colour up the field, shot at for five seconds by a player who
// aims; the generator's own groups come too. Returns the kills.
int aimedFire(Level& level, int weapon) {
    level.s.gunManager()->ChangeGun(weapon);
    level.place("walker", {0, 0, 16});
    AimingPlayer player(level.s);
    level.run(kFiveSeconds, [&] { player.beforeFrame(); });
    return level.s.gameManager()->enemyKilled;
}

// The pointer held on the ground far up the field for `n` frames.
void holdFar(Level& level, int weapon, int n, const std::function<void()>& eachFrame = {}) {
    level.s.gunManager()->ChangeGun(weapon);
    level.s.pointerDown(screenPoint(level.s, {0, 0, 40}));
    level.run(n, eachFrame);
}

EnemyTemplateValues kindOf(const SceneValues& v, const std::string& kind) {
    return kind == "brute" ? v.brute : kind == "boss" ? v.boss : v.walker;
}

void checkEnemy(Level& level, const End& e) {
    const std::string& kind = e.group;
    const float full = level.castleHp();
    if (e.name == "hp") {
        ck::Ref<Enemy> enemy = level.place(kind, {0, 0, 30});
        ASSERT_TRUE(enemy);
        enemy->Hit(enemy->type, 1);
        level.run(1);
        EXPECT_EQ(enemy->myHealth <= 0, !e.top) << "one hit of its colour kills only the weakest";
    } else if (e.name == "damage" || e.name == "damageRate") {
        ck::Ref<Enemy> enemy = level.place(kind, {0, 0, 4});
        ASSERT_TRUE(enemy);
        level.run(kFiveSeconds);
        // The blow that brings the castle down at once, or blows so fast that ten land in five
        // seconds; no blow at all, or one an hour away.
        const bool falls = e.name == "damage" ? e.top : !e.top;
        EXPECT_EQ(level.lost(), falls) << "castle hp " << level.castleHp();
        if (!falls) {
            EXPECT_EQ(level.castleHp(), full);
            EXPECT_FALSE(enemy->moving) << "it stands at the wall";
        }
    } else if (e.name == "speed") {
        const ck::Vec3 from{0, 0, 30};
        ck::Ref<Enemy> enemy = level.place(kind, from);
        ASSERT_TRUE(enemy);
        level.run(e.top ? 60 : kFiveSeconds);
        if (e.top) {
            EXPECT_FALSE(enemy->moving) << "a unit a step crosses the field within a second";
        } else {
            // Only its life's spread moves it, a step at a time.
            const float spread = kindOf(withEnd(e), kind).speedRange;
            EXPECT_LE(ck::length(enemy->object().position() - from), spread * 250 + 1e-3f);
            EXPECT_TRUE(enemy->moving) << "it never reaches the castle";
        }
    } else if (e.name == "speedRange") {
        std::vector<float> speeds;
        for (int i = 0; i < 8; ++i) {
            ck::Ref<Enemy> enemy = level.place(kind, {static_cast<float>(i) - 4, 0, 30});
            ASSERT_TRUE(enemy);
            speeds.push_back(enemy->speed);
        }
        const auto [low, high] = std::minmax_element(speeds.begin(), speeds.end());
        const float own = kindOf(SceneValues{}, kind).speed;
        if (e.top) {
            EXPECT_TRUE(*low != own || *high != own) << "a life's speed is drawn around its own";
            EXPECT_GE(*low, own - e.at);
            EXPECT_LE(*high, own + e.at);
        } else {
            EXPECT_EQ(*low, own);
            EXPECT_EQ(*high, own);
        }
    } else if (e.name == "scale") {
        ck::Ref<Enemy> enemy = level.place(kind, {0, 0, 7});
        ASSERT_TRUE(enemy);
        level.run(kFiveSeconds);
        EXPECT_LT(level.castleHp(), full) << "it reaches the wall and strikes at any size";
    }
}

void checkGenerator(Level& level, const End& e) {
    const scene_values::GeneratorValues g = withEnd(e).generator;
    PoolManager* pool = PoolManager::instance;
    ASSERT_NE(pool, nullptr);
    int groups = 0, last = pool->spawnedUnits;
    std::map<Enemy*, float> firstDistance;
    std::vector<ck::Vec3> spawnedAt;
    level.run(kFiveSeconds, [&] {
        if (pool->spawnedUnits != last) {
            ++groups;
            last = pool->spawnedUnits;
        }
        for (Enemy* enemy : liveEnemies(level.s))
            if (!firstDistance.contains(enemy)) {
                firstDistance[enemy] = ck::length(enemy->object().position() - g.destination);
                spawnedAt.push_back(enemy->object().position());
            }
    });
    ASSERT_FALSE(spawnedAt.empty()) << "groups come";
    if (e.name == "enemyGenRate") {
        // A group at every interval, rounded up to whole frames.
        EXPECT_LE(groups, static_cast<int>(5 / e.at));
        EXPECT_GE(groups, static_cast<int>(5 / (e.at + 1.0f / 60)));
    } else if (e.name == "position" || e.name == "size") {
        for (const ck::Vec3& p : spawnedAt) {
            EXPECT_LE(std::fabs(p.x - g.position.x), g.size.x + 1e-3f);
            EXPECT_LE(std::fabs(p.z - g.position.z), g.size.z + 1e-3f);
        }
        ASSERT_GE(spawnedAt.size(), 2u);
        if (e.name == "size") {
            if (e.top) {
                EXPECT_GT(ck::length(spawnedAt[0] - spawnedAt[1]), 1.0f) << "a group spreads";
            } else {
                EXPECT_EQ(spawnedAt[0], spawnedAt[1]) << "a group stands on one point";
            }
        }
    } else if (e.name == "destination") {
        for (Enemy* enemy : liveEnemies(level.s))
            EXPECT_LT(ck::length(enemy->object().position() - g.destination), firstDistance[enemy])
                << "they walk toward it";
    }
}

void checkCastle(Level& level, const End& e) {
    const SceneValues values = withEnd(e);
    if (e.name == "baseHP") {
        EXPECT_EQ(level.castleHp(), e.at);
        level.place("walker", {0, 0, 4});
        level.run(kFiveSeconds);
        EXPECT_EQ(level.lost(), !e.top) << "one blow fells a castle of 1";
    } else if (e.name == "position") {
        EXPECT_EQ(level.s.tower()->object().position(), values.flow.castlePosition);
        level.run(kFiveSeconds);
        EXPECT_TRUE(level.s.gameManager()->PlayTime());
    } else if (e.name == "triggerSize") {
        const float full = level.castleHp();
        ck::Ref<Enemy> enemy = level.place("walker", {0, 0, 8});
        ASSERT_TRUE(enemy);
        level.run(kFiveSeconds);
        EXPECT_FALSE(enemy->moving) << "it stops on touching the castle";
        EXPECT_LT(level.castleHp(), full) << "and strikes";
    }
}

void checkAudio(Level& level, const End& e) {
    for (int i = 0; i < 6; ++i) {
        ck::Ref<Enemy> enemy = level.place("walker", {static_cast<float>(3 * i) - 8, 0, 30});
        ASSERT_TRUE(enemy);
        enemy->Hit(enemy->type, 1000);
    }
    level.run(1);
    ck::Object& manager = AudioManager::instance->object();
    int playing = 0;
    for (std::size_t i = 1; i < manager.childCount(); ++i)
        if (ck::AudioSource* source = manager.child(i).get<ck::AudioSource>())
            playing += source->isPlaying() ? 1 : 0;
    EXPECT_EQ(playing, std::min(6, static_cast<int>(e.at) - 2)) << "n children play n - 2";
}

// The id of the weapon a group of values sets up, found by the weapon's name in the scene.
int weaponId(GameSession& s, const std::string& group) {
    const std::string name = group == "bomb"   ? "Bomb"
                             : group == "beam" ? "Laser"
                             : group == "twin" ? "TwinGun"
                                               : "TirBar";
    const auto& weapons = s.objects().weapons;
    for (std::size_t id = 0; id < weapons.size(); ++id)
        if (weapons[id] && weapons[id]->object().name() == name) return static_cast<int>(id);
    ADD_FAILURE() << "no weapon named " << name;
    return 0;
}

void checkWeapon(Level& level, const End& e) {
    const SceneValues values = withEnd(e);
    const int weapon = weaponId(level.s, e.group);
    const bool beam = e.group == "beam";
    if (e.group == "weapons") {
        // The first shot leaves from the weapons' place, wherever that is.
        float nearest = 1e9f;
        holdFar(level, 0, 2, [&] {
            for (ck::Object* shot : level.shots())
                nearest = std::min(nearest, ck::length(shot->position() - values.weapons.position));
        });
        EXPECT_LT(nearest, 5.0f);
    } else if (e.name == "damage") {
        const int kills = aimedFire(level, weapon);
        if (e.top)
            EXPECT_GE(kills, 1);
        else
            EXPECT_EQ(kills, 0) << "a harmless weapon kills nobody";
    } else if (e.name == "radius") {
        EXPECT_GE(aimedFire(level, weapon), 1) << "aimed shots hit at any hit sphere";
    } else if (e.name == "speed") {
        // A tenth of a second of a shot's flight, once it is under way; it moves in physics
        // steps, so to within a step's travel.
        const ck::Clock& clock = level.s.scene().clock();
        ck::Object* shot = nullptr;
        ck::Vec3 was{};
        double since = 0;
        float moved = -1, took = 0;
        holdFar(level, weapon, 10, [&] {
            if (shot && moved < 0 && clock.time - since >= 0.099) {
                moved = ck::length(shot->position() - was);
                took = static_cast<float>(clock.time - since);
            }
            std::vector<ck::Object*> now = level.shots();
            if (!shot && !now.empty()) {
                shot = now.front();
                was = shot->position();
                since = clock.time;
            }
        });
        ASSERT_GE(moved, 0) << "a shot flew";
        EXPECT_NEAR(moved, e.at * took, e.at * ck::Clock::kFixedStep + 1e-3f) << "units a second";
    } else if (e.name == "interval" && beam) {
        // A tick every interval on the walker at the beam's end: a walker of 2 hit points dies
        // within a second at the shortest, and lives through five at the longest.
        const int kills = aimedFire(level, weapon);
        if (e.top)
            EXPECT_EQ(kills, 0);
        else
            EXPECT_GE(kills, 1);
    } else if (e.name == "interval") {
        // Shots in the air after a quarter second of holding: a shot every interval.
        std::size_t most = 0;
        holdFar(level, weapon, 15, [&] { most = std::max(most, level.shots().size()); });
        if (e.top)
            EXPECT_LE(most, 1u) << "one shot, the next ten seconds away";
        else
            EXPECT_GE(most, 15u) << "a hundred shots a second";
    }
}

bool isRule(const End& e) {
    const std::string& g = e.group;
    if (g == "generator")
        return e.name != "enemyGenRate" && e.name != "position" && e.name != "size" &&
               e.name != "destination";
    return g == "level" || g == "pay" || g == "fireRateTrack" || g == "castleTrack" ||
           g == "rageTrack" || g == "unlock" || g == "shop";
}

std::string labelText(GameSession& s, const std::string& name) {
    const ck::Object* o = s.scene().findByName(name);
    const ck::TextLabel* l = o ? o->get<ck::TextLabel>() : nullptr;
    return l ? l->text : "<none>";
}

// The rules' numbers: five seconds of level 1, then (for what is paid at a level's end) the level
// ended as the castle or the win test ends it.
void checkRule(Level& level, const End& e) {
    const SceneValues values = withEnd(e);
    const RuleValues& r = values.rules;
    GameSession& s = level.s;
    EnemyGenerator& generator = *s.generator();
    const std::string& n = e.name;
    if (e.group == "generator") {
        PoolManager* pool = PoolManager::instance;
        int groups = 0, last = pool->spawnedUnits;
        level.run(kFiveSeconds, [&] {
            if (pool->spawnedUnits != last) ++groups;
            last = pool->spawnedUnits;
        });
        if (n == "minGenRate" || n == "maxGenRate") {
            // Level 1 plays the start, held between the two ends.
            EXPECT_EQ(generator.enemyGenRate,
                      std::clamp(values.generator.enemyGenRate, r.generator.minGenRate,
                                 r.generator.maxGenRate));
            EXPECT_LE(groups, static_cast<int>(5 / generator.enemyGenRate));
            EXPECT_GE(groups, static_cast<int>(5 / (generator.enemyGenRate + 1.0f / 60)));
        } else if (n == "genRateStep") {
            // Odd levels keep the interval; level 24 has taken twelve steps, down to the floor.
            EXPECT_EQ(generator.enemyGenRate, values.generator.enemyGenRate);
            const float at24 = EnemyGenerator::genRateForLevel(2.0f, 24, r.generator);
            EXPECT_NEAR(at24, std::max(r.generator.minGenRate, 2.0f - 12 * e.at), 1e-4f);
        } else {
            // Level 1's groups: clamp(1 / divisor, minGroup, maxGroup).
            EXPECT_GE(groups, 1);
            const int want = std::max(std::min(1 / r.generator.groupDivisor, r.generator.maxGroup),
                                      r.generator.minGroup);
            EXPECT_EQ(generator.groupCount, want);
        }
        return;
    }
    if (e.group == "level") {
        LevelManager& lm = *s.levelManager();
        level.run(kFiveSeconds);
        const int length =
            std::max(std::min(r.level.secondsPerLevel + r.level.baseSeconds, r.level.maxSeconds),
                     r.level.minSeconds);
        EXPECT_EQ(lm.levelTarget, static_cast<float>(length));
        if (n == "bossBar") {
            // The boss is called once the bar holds the value: at once at the floor, never in
            // five seconds at the top.
            EXPECT_EQ(lm.bossIsComing, !e.top);
            EXPECT_EQ(generator.bossGenerated, !e.top);
        }
        return;
    }
    if (e.group == "fireRateTrack" || e.group == "castleTrack" || e.group == "rageTrack") {
        const int id = e.group == "fireRateTrack" ? 0 : e.group == "castleTrack" ? 1 : 2;
        const char* button[] = {"UpgradeFireRate", "UpgradeCastle", "UpgradeRage"};
        const rule_values::TrackValues& t = r.tracks[static_cast<std::size_t>(id)];
        GameManager& gm = *s.gameManager();
        const UpdateStructor* tracks[] = {&gm.fireRateUpdateInfo, &gm.towerUpdateInfo,
                                          &gm.rageUpdateInfo};
        EXPECT_EQ(tracks[id]->step, t.step) << "a new track starts with the step";
        EXPECT_EQ(tracks[id]->maxLevel, t.maxLevel) << "and the top level";
        EXPECT_EQ(trackPrice(id, 1, rulesOf(s.scene())), t.pricePerLevel + t.basePrice);
        EXPECT_EQ(labelText(s, std::string(button[id]) + "Price"),
                  t.maxLevel > 0 ? std::to_string(t.basePrice) : "")
            << "the button offers the first level at its price, or none";
        level.run(kFiveSeconds);
        return;
    }
    if (e.group == "shop") {
        const bool weapon = n.starts_with("weapon");
        const std::size_t i = static_cast<std::size_t>(n.back() - '1');
        const int price = weapon ? r.shop.weaponPrices[i] : r.shop.castlePrices[i];
        EXPECT_EQ(
            labelText(s, (weapon ? "ShopWeapon" : "ShopCastle") + std::to_string(i + 1) + "Price"),
            std::to_string(price));
        level.run(kFiveSeconds);
        return;
    }
    // Pay and unlock gains: the level played for five seconds with the walkers shot, then won.
    AimingPlayer player(s);
    level.run(kFiveSeconds, [&] { player.beforeFrame(); });
    const int kills = s.gameManager()->enemyKilled;
    const int before = s.levelManager()->GetGameData().Coin;
    const bool win = n == "coinsPerLevel" || n.starts_with("win");
    s.gameManager()->PlayTime(false);
    s.levelManager()->OnEnd.invoke(win ? LevelState::Win : LevelState::Lose);
    const int paid = s.levelManager()->GetGameData().Coin - before;
    if (e.group == "pay") {
        const float reward =
            static_cast<float>(kills) * r.pay.coinsPerKill + (win ? r.pay.coinsPerLevel : 0.0f);
        EXPECT_EQ(paid, static_cast<int>(reward)) << kills << " kills";
        if (n == "coinsPerKill" && e.top) {
            EXPECT_GE(paid, 1000) << "a kill pays its price";
        }
    } else {
        const float gain = s.objects().result.resultManager->targetAmount;
        const float lo = win ? r.unlock.winGainMin : r.unlock.loseGainMin;
        const float hi = win ? r.unlock.winGainMax : r.unlock.loseGainMax;
        EXPECT_GE(gain, lo);
        EXPECT_LE(gain, hi);
    }
}

TEST(ValueEnds, EveryValueAtEitherEndOfItsRangePlaysAsItsReasonSays) {
    for (const End& e : everyEnd()) {
        SCOPED_TRACE(e.group + "." + e.name + (e.top ? " at its top, " : " at its floor, ") +
                     std::to_string(e.at));
        Level level(withEnd(e));
        if (e.group == "walker" || e.group == "brute" || e.group == "boss")
            checkEnemy(level, e);
        else if (isRule(e))
            checkRule(level, e);
        else if (e.group == "generator")
            checkGenerator(level, e);
        else if (e.group == "castle")
            checkCastle(level, e);
        else if (e.group == "audio")
            checkAudio(level, e);
        else
            checkWeapon(level, e);
        level.playOn();
    }
}

}  // namespace
