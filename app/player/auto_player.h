// AutoPlayer: the built-in player. Once per frame it looks at the game as a player would (which
// screen is shown, the enemies on the field, the labels) and acts only through a player's input:
// pointer presses and moves at screen points, releases, and taps on buttons.
//
// On the field it shoots the threat nearest the castle that its current colour can hurt, leading
// the target by the shot's flight, and releases (which flips the colour) when the nearest threat
// is of the other colour. Projectiles already on their way are counted against their target, so it
// moves on to the next enemy instead of pouring shots into one that is about to fall. Between
// levels it spends by its strategy (auto_player_strategy.h; by default the cheapest upgrade it can
// afford until it can afford none), visits the shop when an item it buys might be in reach, and
// starts the next level.
//
// A player with less than perfect skill (skill.h) acts on each decision a reaction time after it
// took it, presses about its point rather than on it, and now and then fires the wrong colour
// instead of flipping (auto_player_skill.cpp).
#pragma once

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/player/auto_player_strategy.h"
#include "app/player/field_index.h"
#include "app/player/skill.h"
#include "app/script/game_state.h"
#include "game/core/bullet_type.h"
#include "game/enemies/xorshift32.h"
#include "platform/core/math.h"
#include "platform/ui/ui_input.h"

class Bullet;
class GameSession;

namespace app {

class AutoPlayer {
public:
    // How the weapon in hand delivers its damage.
    struct ShotModel {
        ck::Vec3 muzzle{};
        float speed = 0;    // projectile speed; infinite for the beam, which strikes at once
        float arrival = 0;  // a projectile lands once it is this close to its aim point
        float ahead = 0;    // the aim point lies this far beyond the ground point (world z)
    };

    explicit AutoPlayer(Strategy strategy = Strategy::Cheapest, Skill skill = {})
        : strategy_(strategy), skill_(skill), noise_(skill.noiseSeed) {}

    // Acts once; call it between frames.
    void act(GameSession& session);

    // Taps on buttons so far.
    std::uint64_t taps() const { return taps_; }

private:
    // One enemy as a target.
    struct Target {
        int id = 0;
        bulletType colour = bulletType::Red;
        float distance = 0;  // to the point the enemies walk to
        float hp = 0;        // hit points left once the shots on their way have landed
        ck::Vec2 screen{};   // where to hold the pointer to hit it (once aimAt found it)
        ck::Vec3 position{};  // on the ground, now
        ck::Vec3 velocity{};  // walking, per second
    };
    // A projectile in flight and the enemy it was fired at.
    struct Shot {
        int enemy = 0;
        ck::Vec3 aim{};
        float damage = 0;
    };

    static std::optional<ShotModel> shotModel(GameSession& session);
    void playField(GameSession& session);
    // The target to hold on among the nearest threat and the nearest of the current colour (or
    // in rage, of any colour); null: flip the colour first.
    const Target* chooseAim(GameSession& session, const Target* nearest,
                            const Target* sameColour) const;
    void menu(GameSession& session);
    void shop(GameSession& session);
    bool tap(GameSession& session, const char* button);
    // Takes in the field: the enemies, and the projectiles fired since the last look.
    void look(GameSession& session);
    // The live enemies into targets_ (scene order), and byDistance_ made a heap of them that
    // gives the nearest the castle first.
    void targets(GameSession& session);
    // Where to hold the pointer to hit `t`; false when that is off the screen.
    static bool aimAt(GameSession& session, const ShotModel& model, Target& t);
    // A point where a shot hurts nobody, to flip the colour with a tap.
    std::optional<ck::Vec2> harmlessPoint(GameSession& session);
    // Whether a press at the point would land on a control, against the screen's layout taken at
    // most once per decision (laying out walks the whole scene).
    bool onControl(GameSession& session, ck::Vec2 at);
    void hold(GameSession& session, ck::Vec2 at);
    void release(GameSession& session);
    // A flip of the colour: letting go when held, else a tap where the shot hurts nobody.
    void flip(GameSession& session);

    // --- a player of less than perfect skill (auto_player_skill.cpp) ---
    // What a person decided to do: hold on a target (and fire at it, whatever the colour) or
    // flip the colour; neither: let go.
    struct Plan {
        int target = 0;
        bool flip = false;
        ck::Vec2 offset{};  // the press's error about the target's point, pixels
    };
    // Takes the decision the perfect player would (`aim`, or a flip when the nearest threat
    // `nearest` is of the other colour), carries it out a reaction time later, and meanwhile
    // carries out the decision before.
    void playAsPerson(GameSession& session, const ShotModel& model, const Target* nearest,
                      const Target* aim);
    // Where a press meant for `exact` lands with the plan's error: the erred point when it is on
    // the screen, on the ground and (for a new press) clear of the controls, else `exact`.
    ck::Vec2 pressPoint(GameSession& session, ck::Vec2 exact, ck::Vec2 offset);
    static bool onGround(GameSession& session, ck::Vec2 at);
    float gaussian();
    void forgetPlans();
    std::optional<Plan> pending_;
    double pendingAt_ = 0;
    Plan committed_;

    std::vector<ck::UiElement> layout_;
    bool layoutTaken_ = false;
    bool held_ = false;
    double heldSince_ = 0;
    // The enemy the pointer was last held over (0: none).
    int aimedAt_ = 0;
    FieldIndex index_;
    std::vector<EnemyView> living_;  // the enemies alive on the field, each look
    std::vector<EnemyView> field_;   // all of them, dead or alive, when a decision needs them
    std::vector<std::pair<const ck::Object*, const Bullet*>> inFlight_;
    std::vector<Target> targets_;
    std::vector<std::pair<int, std::size_t>> byId_;  // targets_ by enemy id, for the shots
    // targets_ by distance, ties in scene order: (distance, index in targets_), a min-heap.
    std::vector<std::pair<float, std::uint32_t>> byDistance_;
    // Projectiles in flight, by instance id. The map is made afresh each look, as its order
    // (the order the shots' damage is taken off their targets) is a fresh map's; its nodes and
    // buckets come from a pool kept across frames instead of the heap.
    std::pmr::unsynchronized_pool_resource shotStorage_;
    std::pmr::unordered_map<int, Shot> shots_{&shotStorage_};
    // Shop pages looked at during this visit of the menu.
    bool shopVisited_ = false;
    bool weaponPageSeen_ = false;
    bool castlePageSeen_ = false;
    // A write the store refused since the last level: purchases are not made then, and trying
    // them again would keep the player in the menu for ever.
    bool purchasesRefused(GameSession& session);
    std::uint64_t failedWritesSeen_ = 0;
    bool buyingStopped_ = false;
    std::uint64_t taps_ = 0;
    Strategy strategy_;
    Skill skill_;
    Xorshift32 noise_;
};

}  // namespace app
