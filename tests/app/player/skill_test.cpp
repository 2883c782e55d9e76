// The built-in player's skill: each profile plays the same game drawn or not (its presses stay on
// the ground), the profiles rank as skills should, and players drawn from different seeds are
// different people while `perfect` draws nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/player/auto_player.h"
#include "app/player/field_index.h"
#include "app/player/skill.h"
#include "game/castle/tower.h"
#include "game/enemies/enemy.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"
#include "game/scene/game_session.h"
#include "platform/core/scene.h"
#include "platform/input/pointer_input.h"
#include "tests/game/scene/session_player.h"
#include "tests/support/frame_digest.h"

namespace {

using session_test::quietSession;

constexpr float kFrame = 1.0f / 60;

// The digest of what a frame leaves: the pointer, the castle, the ammunition, the counters and
// every live enemy's place and hit points (coins change only at a level's end, which the counters
// and the castle already tell).
std::uint64_t frameDigest(GameSession& s, app::FieldIndex& index,
                          std::vector<app::EnemyView>& living) {
    ck::test::Digest d;
    const ck::PointerInput& pointer = s.pointer();
    d.add(pointer.position().x);
    d.add(pointer.position().y);
    d.add(pointer.isHeld() ? 1 : 0);
    d.add(s.gameManager()->enemyKilled);
    d.add(s.gameManager()->enemyCount);
    d.add(s.tower()->currentHp);
    d.add(static_cast<int>(s.uiManager()->currentBullet));
    // The field as the player's own index holds it: a walk of every root each frame would cost
    // more than the game.
    index.refresh(s);
    index.livingEnemies(living);
    for (const app::EnemyView& e : living) {
        d.add(e.position.x);
        d.add(e.position.y);
        d.add(e.position.z);
        d.add(e.enemy->myHealth);
    }
    return d.h;
}

struct Played {
    std::vector<std::uint64_t> frames;
    int levelReached = 1;  // the level after the last one won
};

// `levels` level attempts by the player of `skillName` with seed `seed`, as autoplay plays them
// (it stops early when the player closes the game).
Played play(const std::string& skillName, std::uint32_t seed, bool drawn, int levels) {
    SessionOptions o = quietSession();
    o.seed = seed;
    o.drawn = drawn;
    GameSession s(o);
    const app::Skill skill = app::drawSkill(skillName, seed).value();
    app::AutoPlayer player(app::Strategy::Cheapest, skill);
    s.advance(kFrame);
    Played out;
    app::FieldIndex index;
    std::vector<app::EnemyView> living;
    int played = 0, lostInARow = 0;
    bool inLevel = false;
    while (played < levels && out.frames.size() < 60u * 60 * 30) {
        player.act(s);
        s.advance(kFrame);
        out.frames.push_back(frameDigest(s, index, living));
        const bool playing = s.gameManager()->PlayTime();
        if (inLevel && !playing) {
            ++played;
            const bool won = s.gameManager()->lastLevelState == LevelState::Win;
            lostInARow = won ? 0 : lostInARow + 1;
            out.levelReached += won ? 1 : 0;
            if (skill.givesUp(lostInARow)) break;
        }
        inLevel = playing;
    }
    EXPECT_TRUE(played == levels || skill.givesUp(lostInARow)) << "stuck after " << played;
    return out;
}

// A drawn game costs many times an undrawn one (the limbs fall, the particles fly), and far more
// under the sanitizers: there the comparison plays three levels of each profile, ten elsewhere.
constexpr int kDrawnLevels = ck::test::kSanitized ? 3 : 10;

TEST(Skill, EveryProfilePlaysFrameForFrameTheSameGameDrawnOrNot) {
    for (const char* name : {"novice", "casual", "skilled", "perfect"}) {
        SCOPED_TRACE(name);
        // One session at a time: the game's singletons belong to the newest one.
        const Played drawn = play(name, 4, true, kDrawnLevels);
        const Played undrawn = play(name, 4, false, kDrawnLevels);
        ASSERT_EQ(drawn.frames.size(), undrawn.frames.size());
        for (std::size_t i = 0; i < drawn.frames.size(); ++i)
            ASSERT_EQ(drawn.frames[i], undrawn.frames[i]) << "frame " << i;
    }
}

// On the same seed the profiles rank as skills do, and a novice falls well short.
TEST(Skill, ANoviceReachesFewerLevelsThanASkilledPlayer) {
    const int levels = 10;
    std::vector<int> reached;
    for (const char* name : {"novice", "casual", "skilled", "perfect"})
        reached.push_back(play(name, 4, false, levels).levelReached);
    EXPECT_LT(reached[0], reached[2]);
    EXPECT_LE(reached[0], reached[1]);
    EXPECT_LE(reached[1], reached[2]);
    EXPECT_LE(reached[2], reached[3]);
    EXPECT_EQ(reached[3], levels + 1) << "the perfect player wins its first ten levels";
}

// Where a person's first presses land on a screen of `screen`: the aim error scales with the
// screen's height, as the walkers are drawn, so on a half-size screen every press lands at half
// the full screen's point, the error included.
std::vector<ck::Vec2> firstPresses(const std::string& skillName, ck::Vec2 screen, int n) {
    SessionOptions o = quietSession(screen);
    o.seed = 6;
    GameSession s(o);
    app::AutoPlayer player(app::Strategy::Cheapest, app::drawSkill(skillName, 6).value());
    s.advance(kFrame);
    std::vector<ck::Vec2> out;
    bool held = false;
    for (int i = 0; i < 60 * 60 && static_cast<int>(out.size()) < n; ++i) {
        player.act(s);
        s.advance(kFrame);
        if (s.gameManager()->PlayTime() && s.pointer().isHeld() && !held)
            out.push_back(s.pointer().position());
        held = s.pointer().isHeld();
    }
    return out;
}

TEST(Skill, APersonsAimErrorIsInUnitsOfTheScreensSize) {
    for (const char* name : {"novice", "casual"}) {
        SCOPED_TRACE(name);
        const std::vector<ck::Vec2> full = firstPresses(name, {1080, 1920}, 4);
        const std::vector<ck::Vec2> half = firstPresses(name, {540, 960}, 4);
        ASSERT_EQ(full.size(), 4u);
        ASSERT_EQ(half.size(), full.size());
        for (std::size_t i = 0; i < full.size(); ++i) {
            EXPECT_NEAR(half[i].x, full[i].x / 2, 0.5f) << "press " << i;
            EXPECT_NEAR(half[i].y, full[i].y / 2, 0.5f) << "press " << i;
        }
    }
}

TEST(Skill, PlayersDrawnFromSeedsAreDifferentPeopleAndThePerfectOneDrawsNothing) {
    struct Case {
        const char* name;
        bool perfect;
    };
    for (const Case& c : {Case{"novice", false}, Case{"casual", false}, Case{"skilled", false},
                          Case{"mix", false}, Case{"perfect", true}}) {
        SCOPED_TRACE(c.name);
        std::set<std::tuple<float, float, float, int>> people;
        std::set<app::SkillProfile> profiles;
        for (std::uint32_t seed = 1; seed <= 40; ++seed) {
            const app::Skill k = app::drawSkill(c.name, seed).value();
            EXPECT_EQ(k.perfect(), c.perfect);
            people.insert({k.reactionSeconds, k.aimErrorPx, k.colourMistakeRate, k.patience});
            profiles.insert(k.profile);
            // The same seed, the same person.
            const app::Skill again = app::drawSkill(c.name, seed).value();
            EXPECT_EQ(again.reactionSeconds, k.reactionSeconds);
            EXPECT_EQ(again.noiseSeed, k.noiseSeed);
            if (c.perfect) {
                EXPECT_EQ(k.reactionSeconds, 0);
                EXPECT_EQ(k.aimErrorPx, 0);
                EXPECT_FALSE(k.givesUp(1000));
            } else {
                EXPECT_GT(k.reactionSeconds, 0);
                EXPECT_GT(k.patience, 0);
                EXPECT_TRUE(k.givesUp(k.patience));
                EXPECT_FALSE(k.givesUp(k.patience - 1));
            }
        }
        EXPECT_EQ(people.size(), c.perfect ? 1u : 40u);
        // A mix holds every person's profile; a named profile only its own.
        EXPECT_EQ(profiles.size(), std::string(c.name) == "mix" ? 3u : 1u);
    }
    EXPECT_FALSE(app::drawSkill("expert", 1));
}

}  // namespace
