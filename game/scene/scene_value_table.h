// Every value of SceneValues by its name in the values document ("walker.hp"), with the range it
// may take and the reason it has the default it has. The one list the document is printed from,
// read against and checked by, so a value cannot be added to one and forgotten in another.
#pragma once

#include <string_view>

#include "game/enemies/enemy_generator.h"
#include "game/scene/scene_values.h"
#include "platform/time/clock.h"

// One value's place in the document and what it may be.
struct SceneValueInfo {
    std::string_view group;
    std::string_view name;
    // Inclusive bounds of the value, or of each component of a point or size.
    float min = 0;
    float max = 0;
    std::string_view reason;
};

// Calls visit(info, value) for every value of `v` in document order; `value` is a float&, an int&
// or a ck::Vec3& into `v`.
template <class Visit>
void visitSceneValues(SceneValues& v, Visit&& visit) {
    auto enemy = [&](std::string_view group, EnemyTemplateValues& e, std::string_view hp,
                     std::string_view damage, std::string_view rate, std::string_view speed,
                     std::string_view spread, std::string_view scale) {
        visit(SceneValueInfo{group, "hp", 0.01f, 1e6f, hp}, e.hp);
        visit(SceneValueInfo{group, "damage", 0, 1e6f, damage}, e.damage);
        // Attacks are timed in physics steps and strike when the timer reaches the interval
        // exactly once: an interval shorter than a step would be passed over and never strike.
        visit(SceneValueInfo{group, "damageRate", ck::Clock::kFixedStep, 3600, rate}, e.damageRate);
        visit(SceneValueInfo{group, "speed", 0, 1, speed}, e.speed);
        visit(SceneValueInfo{group, "speedRange", 0, 1, spread}, e.speedRange);
        visit(SceneValueInfo{group, "scale", 0.1f, 10, scale}, e.scale);
    };
    enemy("walker", v.walker, "two shots of the gun (1 each) kill one",
          "ten attacks bring down an unupgraded castle (100 hit points)",
          "seconds between attacks: one a second",
          "world units a physics step (0.02 s): 4 a second cross the 41 units to the castle in "
          "about 10 s, the time the player has to read the colour and shoot",
          "each life's speed is this much faster or slower (25 %), so a group strings out",
          "the size every other figure is measured against");
    enemy("brute", v.brute,
          "five shots: a slower, tougher walker of either colour, so a group is worth reading "
          "before it is shot at",
          "twice a walker's blow", "a blow every 1.5 s", "3 units a second, slower than a walker",
          "a little spread, so brutes of a group keep together", "a head taller than a walker");
    enemy("boss", v.boss,
          "25 shots of its own colour (it heals on the other); it comes at three quarters of the "
          "level, when the generator stops",
          "25 a blow", "a blow every 1.5 s",
          "half a walker's speed, so the field is clear when it arrives",
          "no spread: it arrives as the last of the level", "half as tall again as a walker");

    scene_values::GeneratorValues& g = v.generator;
    // The generator's rules keep the interval between these, so a value beyond them would not be
    // the value played.
    visit(SceneValueInfo{"generator", "enemyGenRate", EnemyGenerator::kMinGenRate,
                         EnemyGenerator::kMaxGenRate,
                         "the starting group interval, seconds: level 1 is the gentlest it can be, "
                         "and each even level brings the next step down (1.9 at level 2, 1.5 at "
                         "level 10, 0.8 from level 24)"},
          g.enemyGenRate);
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
    auto shooter = [&](std::string_view group, scene_values::ShooterValues& s,
                       std::string_view damage, std::string_view speed, std::string_view radius,
                       std::string_view interval) {
        visit(SceneValueInfo{group, "damage", 0, 1e6f, damage}, s.damage);
        // A projectile must travel less than its arrival sphere's 6 units in a 0.02 s step.
        visit(SceneValueInfo{group, "speed", 1, 299, speed}, s.speed);
        visit(SceneValueInfo{group, "radius", 0.05f, 50, radius}, s.radius);
        visit(SceneValueInfo{group, "interval", 0.01f, 10, interval}, s.interval);
    };
    shooter("gun", w.gun, "a shot is one enemy hit",
            "units a second: 2 a physics step, so a shot stops within a walker's reach of its "
            "point, 0.4 s up the field so few shots are still in the air at a dead target",
            "a small hit sphere, so one shot means one target",
            "seconds between shots at fire-rate level 0: ten a second");
    visit(SceneValueInfo{"beam", "damage", 0, 1e6f, "a tick is one enemy hit"}, w.beam.damage);
    visit(SceneValueInfo{"beam", "interval", 0.01f, 10,
                         "a tick every tenth of a second on the first enemy near the beam's end"},
          w.beam.interval);
    shooter("bomb", w.bomb, "more damage per enemy, since it fires a fifth as often",
            "a slow lob: the blast forgives the lead", "a blast of 4 units lands among a group",
            "two shots a second");
    shooter("twin", w.twin,
            "half the gun's damage at twice its rate: the same damage a second, smoother against "
            "many weak enemies",
            "the gun's shot speed, so the two aim alike", "the gun's hit sphere",
            "twenty shots a second");
}
