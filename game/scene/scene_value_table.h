// Every value of SceneValues by its name in the values document ("walker.hp"), with the range it
// may take and the reason it has the default it has. The one list the document is printed from,
// read against and checked by, so a value cannot be added to one and forgotten in another.
#pragma once

#include <cassert>
#include <cstddef>
#include <string_view>

#include "game/enemies/enemy_generator.h"
#include "game/scene/enemy_kinds.h"
#include "game/scene/scene_values.h"
#include "game/scene/weapon_table.h"
#include "platform/core/clock.h"

// One value's place in the document and what it may be.
struct SceneValueInfo {
    std::string_view group;
    std::string_view name;
    // Inclusive bounds of the value, or of each component of a point or size.
    float min = 0;
    float max = 0;
    std::string_view reason;
};

// The shop's castle prices by item, in the document (the weapons' are in the weapon table).
inline constexpr std::string_view kShopCastleNames[] = {"castle1", "castle2"};

// Calls visit(info, value) for every value of `v` in document order; `value` is a float&, an int&
// or a ck::Vec3& into `v`.
template <class Visit>
void visitSceneValues(SceneValues& v, Visit&& visit) {
    // Each enemy kind under its group, in the kind table's order (enemy_kinds.h).
    for (const EnemyKindRow& kind : enemyKinds()) {
        const std::string_view group = kind.group;
        EnemyTemplateValues& e = v.*kind.values;
        visit(SceneValueInfo{group, "hp", 0.01f, 1e6f, kind.hpReason}, e.hp);
        visit(SceneValueInfo{group, "damage", 0, 1e6f, kind.damageReason}, e.damage);
        // Attacks are timed in physics steps and strike when the timer reaches the interval
        // exactly once: an interval shorter than a step would be passed over and never strike.
        visit(SceneValueInfo{group, "damageRate", ck::Clock::kFixedStep, 3600, kind.rateReason},
              e.damageRate);
        visit(SceneValueInfo{group, "speed", 0, 1, kind.speedReason}, e.speed);
        visit(SceneValueInfo{group, "speedRange", 0, 1, kind.spreadReason}, e.speedRange);
        visit(SceneValueInfo{group, "scale", 0.1f, 10, kind.scaleReason}, e.scale);
    }

    scene_values::GeneratorValues& g = v.generator;
    // The generator's rules keep the interval between these, so a value beyond them would not be
    // the value played.
    // The level start holds the interval to [minGenRate, maxGenRate], so the document keeps the
    // start between them; at most four seconds, so a level's first group comes in its first five.
    visit(SceneValueInfo{"generator", "enemyGenRate", 0.1f, 4,
                         "the starting group interval, seconds: level 1 is the gentlest it can be, "
                         "and each even level brings the next step down (1.9 at level 2, 1.5 at "
                         "level 10, 0.8 from level 24)"},
          g.enemyGenRate);
    RuleValues& r = v.rules;
    visit(SceneValueInfo{"generator", "minGenRate", 0.1f, 4,
                         "the shortest interval between groups, seconds: from level 24 on a group "
                         "every 0.8 s, as fast as the gun at full fire rate clears a pair"},
          r.generator.minGenRate);
    visit(SceneValueInfo{"generator", "maxGenRate", 0.1f, 10,
                         "the longest interval between groups, seconds: two seconds, so level 1's "
                         "pairs come slowly enough to learn the colours on"},
          r.generator.maxGenRate);
    visit(SceneValueInfo{"generator", "genRateStep", 0, 2,
                         "seconds each even level start takes off the interval: 0.1, so the "
                         "pressure grows every other level and the floor is reached at level 24"},
          r.generator.genRateStep);
    visit(SceneValueInfo{"generator", "groupDivisor", 1, 100,
                         "levels per extra enemy in a group: 2, one more walker every other level"},
          r.generator.groupDivisor);
    visit(SceneValueInfo{"generator", "minGroup", 1, 100,
                         "the smallest group: a pair, so the first levels teach both colours"},
          r.generator.minGroup);
    visit(SceneValueInfo{"generator", "maxGroup", 1, 100,
                         "the largest group: 7 from level 14 on, as many as the spawn box spreads "
                         "across the castle's width"},
          r.generator.maxGroup);

    visit(SceneValueInfo{"level", "secondsPerLevel", 0, 60,
                         "seconds each level number adds to a level's length: 4, so a level is a "
                         "little longer than the last until the longest"},
          r.level.secondsPerLevel);
    visit(SceneValueInfo{"level", "baseSeconds", 0, 600,
                         "the length's constant: 4 x 1 + 26 makes level 1 the shortest, 30 s"},
          r.level.baseSeconds);
    visit(SceneValueInfo{"level", "minSeconds", 1, 3600,
                         "the shortest level, seconds: 30, long enough for a dozen groups"},
          r.level.minSeconds);
    visit(SceneValueInfo{"level", "maxSeconds", 1, 3600,
                         "the longest level, seconds: 80 from level 14 on, a level a phone player "
                         "finishes in under two minutes"},
          r.level.maxSeconds);
    visit(SceneValueInfo{"level", "bossBar", 0.01f, 1,
                         "the level bar's fill at which the boss comes and groups stop: three "
                         "quarters, so the last quarter is the boss's"},
          r.level.bossBar);

    visit(SceneValueInfo{"pay", "coinsPerKill", 0, 1000,
                         "coins for each enemy killed, won or lost: 4, so a lost level still pays "
                         "for what was done"},
          r.pay.coinsPerKill);
    visit(SceneValueInfo{"pay", "coinsPerLevel", 0, 100000,
                         "coins per level number on a win: 20 x L, so later wins pay for the "
                         "dearer upgrades"},
          r.pay.coinsPerLevel);

    auto track = [&](std::string_view group, rule_values::TrackValues& t, std::string_view perLevel,
                     std::string_view base, std::string_view step) {
        visit(SceneValueInfo{group, "pricePerLevel", 0, 1e6f, perLevel}, t.pricePerLevel);
        visit(SceneValueInfo{group, "basePrice", 0, 1e6f, base}, t.basePrice);
        visit(SceneValueInfo{group, "step", 0, 10, step}, t.step);
        visit(SceneValueInfo{group, "maxLevel", 0, 1000,
                             "the track's top level: 10 levels of a new track, or as many as its "
                             "step can drive (a stored track keeps the step and top it was stored "
                             "with)"},
              t.maxLevel);
    };
    track("fireRateTrack", r.tracks[0],
          "coins each level adds to the next one's price: 220, the dearest track since it helps "
          "with every weapon",
          "the first level's price: 25, affordable after the first win",
          "the interval falls by this fraction of the base per level: 5 %, half the base at "
          "level 10");
    track("castleTrack", r.tracks[1], "coins each level adds to the next one's price: 180",
          "the first level's price: 20",
          "hit points gained per level as a fraction of the base: 20 %, three times the base at "
          "level 10");
    track("rageTrack", r.tracks[2],
          "coins each level adds to the next one's price: 40, the cheapest track since rage "
          "comes only now and then",
          "the first level's price: 20",
          "rage lasts this fraction of its base longer per level: 5 %");

    visit(SceneValueInfo{"unlock", "winGainMin", 0, 1,
                         "the least a win fills of the result bar: a tenth, so an item unlocks in "
                         "at most ten wins"},
          r.unlock.winGainMin);
    visit(SceneValueInfo{"unlock", "winGainMax", 0, 1,
                         "the most a win fills: a fifth, so an item unlocks in at least five"},
          r.unlock.winGainMax);
    visit(SceneValueInfo{"unlock", "loseGainMin", 0, 1,
                         "the least a loss fills: half a win's, so trying again still moves on"},
          r.unlock.loseGainMin);
    visit(SceneValueInfo{"unlock", "loseGainMax", 0, 1, "the most a loss fills: a tenth"},
          r.unlock.loseGainMax);

    // Sold weapons' prices by id, from 1: their names and reasons are the weapon table's.
    for (std::size_t i = 0; i < r.shop.weaponPrices.size(); ++i) {
        const WeaponRow* weapon = weaponRow(static_cast<int>(i) + 1);
        assert(weapon && "every sold weapon has a row in the weapon table");
        if (!weapon) continue;
        visit(SceneValueInfo{"shop", weapon->priceName, 0, 1e6f, weapon->priceReason},
              r.shop.weaponPrices[i]);
    }
    const char* const castleReasons[] = {
        "the first shop castle's price: a short save that competes with the upgrades",
        "the second shop castle's price"};
    for (std::size_t i = 0; i < r.shop.castlePrices.size(); ++i)
        visit(SceneValueInfo{"shop", kShopCastleNames[i], 0, 1e6f, castleReasons[i]},
              r.shop.castlePrices[i]);
    visit(SceneValueInfo{"generator", "position", -1000, 1000,
                         "the spawn box's centre, far enough up the field that a walker takes "
                         "about ten seconds to the castle"},
          g.position);
    visit(SceneValueInfo{"generator", "size", 0, 1000,
                         "the spawn box's half extents: 14 wide and 6 deep, so a group spreads "
                         "across the castle's width, never beyond its trigger (16 wide)"},
          g.size);
    visit(SceneValueInfo{"generator", "destination", -1000, 1000,
                         "the point the enemies walk to: just inside the castle's trigger, so each "
                         "one stops on touching it"},
          g.destination);

    FlowValues& f = v.flow;
    visit(SceneValueInfo{"castle", "baseHP", 1, 1e6f,
                         "ten attacks of a walker bring an unupgraded castle down; at the top "
                         "castle level it takes thirty"},
          f.castleBaseHP);
    visit(SceneValueInfo{"castle", "position", -1000, 1000,
                         "in front of the weapons (z -1.5) on the enemies' side"},
          f.castlePosition);
    visit(SceneValueInfo{"castle", "triggerSize", 0.01f, 1000,
                         "as wide as the spawn lanes so every walker reaches it, and deep enough "
                         "that a walker's step never skips it"},
          f.castleTriggerSize);
    visit(SceneValueInfo{"audio", "children", 2, 64,
                         "the audio manager's children: child 0 is not a channel and the first "
                         "channel is never chosen, so n children play n - 2 sounds at once: five "
                         "play three (a few deaths and the rage sound overlap) and drop a fourth, "
                         "two play none"},
          f.audioChildren);

    scene_values::WeaponSetValues& w = v.weapons;
    visit(SceneValueInfo{"weapons", "position", -1000, 1000,
                         "low behind the castle's wall: a shot stops about three units short of "
                         "its aim point, so from 2.5 units up shots arrive at body height at the "
                         "wall and at knee height far up the field"},
          w.position);
    // Each weapon under its group, in the weapon table's order (weapon_table.h).
    for (const WeaponRow& weapon : weaponTable()) {
        const auto id = static_cast<std::size_t>(weapon.id);
        assert(id < w.byId.size() && "the scene holds values for every weapon of the table");
        if (id >= w.byId.size()) continue;
        WeaponValues& own = w.byId[id];
        visit(SceneValueInfo{weapon.group, "damage", 0, 1e6f, weapon.damageReason}, own.damage);
        if (weapon.projectiles) {
            // A projectile must travel less than its arrival sphere's 6 units in a 0.02 s step.
            visit(SceneValueInfo{weapon.group, "speed", 1, 299, weapon.speedReason}, own.speed);
            visit(SceneValueInfo{weapon.group, "radius", 0.05f, 50, weapon.radiusReason},
                  own.radius);
        }
        visit(SceneValueInfo{weapon.group, "interval", 0.01f, 10, weapon.intervalReason},
              own.interval);
    }
}
