// The whole game scene through a headless GameSession: the scene contract's names, the menu of a
// fresh game, a level started by tapping Play, the loss of a player who does nothing, the win of
// a player who aims at the right colour, and a damaged save.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/castle/tower.h"
#include "game/core/game_data.h"
#include "game/core/update_structor.h"
#include "game/enemies/boss.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_generator.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/scene/game_session.h"
#include "game/weapons/bullet.h"
#include "game/weapons/flame_thrower_controller.h"
#include "game/weapons/gun_manager.h"
#include "game/weapons/laser.h"
#include "game/weapons/tir_bar.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/input/camera.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/particle_effect.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_input.h"
#include "tests/game/scene/session_player.h"

namespace {

namespace fs = std::filesystem;
using session_test::quietSession;
using session_test::shown;

// Drives a complete game without a window: a test builds a GameSession, lets it settle, taps
// buttons by name, advances it in fixed frames and reads the outcome from labels, managers and the
// stored record. A tap is followed by at least one frame before its effect is checked. Longer
// stretches go through runUntil, which stops on a condition or a limit of game time, so the tests
// check afterwards which of the two it was. Most sessions come from quietSession; the StoreFile
// tests use a real file to carry data from one session to the next.
constexpr float kFrame = 1.0f / 60;

// Every object of the scene, inactive ones included, depth first.
void collect(ck::Object& o, std::vector<ck::Object*>& out) {
    // The parent goes in before its children, and no active check is made, so hidden panels are
    // collected too.
    out.push_back(&o);
    for (std::size_t i = 0; i < o.childCount(); ++i) collect(o.child(i), out);
}

// The pointers are borrowed from the scene and hold as long as the session and its objects do.
std::vector<ck::Object*> allObjects(ck::Scene& scene) {
    std::vector<ck::Object*> out;
    for (const auto& r : scene.roots()) collect(*r, out);
    return out;
}

std::string text(GameSession& s, const char* label) {
    ck::Object* o = s.scene().findByName(label);
    // A missing object or label gives a text naming it instead of a null access, so the comparison
    // fails with a readable message.
    ck::TextLabel* t = o ? o->get<ck::TextLabel>() : nullptr;
    return t ? t->text : "<no label " + std::string(label) + ">";
}

// Frames until `done` holds or `maxSeconds` of game time have passed; the game time taken.
template <class Done, class EachFrame>
double runUntil(GameSession& s, double maxSeconds, Done done, EachFrame eachFrame) {
    // Measured on the scene's clock, so the limits are game seconds, however fast the machine runs
    // the frames.
    const double start = s.scene().clock().time;
    // The condition is tested before every frame, so nothing runs if it already holds. Some
    // callers tap a button inside it: the tap is repeated each frame until it returns an empty
    // text, which means it was accepted.
    while (!done() && s.scene().clock().time - start < maxSeconds) {
        // Runs before the frame, so input given here is seen by the advance that follows.
        eachFrame();
        s.advance(kFrame);
    }
    return s.scene().clock().time - start;
}

// Called after a session is built and before its labels are read or its buttons tapped.
void settle(GameSession& s) {
    for (int i = 0; i < 3; ++i) s.advance(kFrame);
}

// The contract test tells these apart by component: a button has Button, a label has TextLabel
// without Button, and a panel has Image without Button.
enum class Kind { Button, Label, Panel };

struct ContractName {
    const char* name;
    Kind kind;
};

// Tests find and tap objects by these names, so the spelling has to match the scene exactly, odd
// forms such as "Wepons" and "extraBouns" included.
std::vector<ContractName> contract() {
    std::vector<ContractName> names;
    for (const char* n :
         {"Play", "Continue", "Pause", "Resume", "MessageOk", "UpgradeFireRate", "UpgradeCastle",
          "UpgradeRage", "Shop", "ShopBack", "Wepons", "Guns", "ShopWeapon0", "ShopWeapon1",
          "ShopWeapon2", "ShopWeapon3", "ShopCastle0", "ShopCastle1", "ShopCastle2", "Settings",
          "SettingsBack", "SoundToggle", "VolumeDown", "VolumeUp", "ColourCueToggle",
          "DamageNumbersToggle", "VibrationToggle"})
        names.push_back({n, Kind::Button});
    for (const char* n :
         {"coinTXT", "lvlTXT", "levelStateInResultMenu", "coinCollectableBTN", "textBox", "percent",
          "unlockStaffName", "UnitCount", "UpgradeFireRateLevel", "UpgradeFireRatePrice",
          "UpgradeCastleLevel", "UpgradeCastlePrice", "UpgradeRageLevel", "UpgradeRagePrice",
          "ShopWeapon1Price", "ShopWeapon2Price", "ShopWeapon3Price", "ShopCastle1Price",
          "ShopCastle2Price"})
        names.push_back({n, Kind::Label});
    for (const char* n : {"menu", "play", "result", "shop", "message", "extraBouns", "settings"})
        names.push_back({n, Kind::Panel});
    return names;
}

TEST(GameScene, EveryContractNameIsOneObjectOfItsKind) {
    GameSession s(quietSession());
    std::map<std::string, std::vector<ck::Object*>> byName;
    // Grouped by name rather than looked up one at a time, so that duplicates show.
    for (ck::Object* o : allObjects(s.scene())) byName[o->name()].push_back(o);
    for (const ContractName& c : contract()) {
        SCOPED_TRACE(c.name);
        // An unknown name gets an empty list from the map's operator[], so a missing object fails
        // here with size 0 and a duplicate with 2 or more. It has to be an ASSERT, because the
        // next line reads the first entry.
        ASSERT_EQ(byName[c.name].size(), 1u);
        ck::Object& o = *byName[c.name].front();
        switch (c.kind) {
            case Kind::Button:
                EXPECT_NE(o.get<ck::Button>(), nullptr);
                break;
            case Kind::Label:
                EXPECT_NE(o.get<ck::TextLabel>(), nullptr);
                EXPECT_EQ(o.get<ck::Button>(), nullptr);
                break;
            case Kind::Panel:
                EXPECT_NE(o.get<ck::Image>(), nullptr);
                EXPECT_EQ(o.get<ck::Button>(), nullptr);
                break;
        }
    }
}

TEST(GameScene, FreshGameShowsTheMenuWithDefaultsAndStoresNoRecord) {
    GameSession s(quietSession());
    settle(s);
    EXPECT_TRUE(shown(s, "menu"));
    EXPECT_FALSE(shown(s, "play"));
    EXPECT_FALSE(shown(s, "result"));
    EXPECT_FALSE(shown(s, "shop"));
    EXPECT_FALSE(shown(s, "message"));
    EXPECT_EQ(text(s, "coinTXT"), "10");
    // The menu of a new session uses this long form; the result screen leaves "LVL1" in the same
    // label.
    EXPECT_EQ(text(s, "lvlTXT"), "Level1");
    EXPECT_EQ(text(s, "UpgradeFireRatePrice"), "25");
    EXPECT_EQ(text(s, "UpgradeCastlePrice"), "20");
    EXPECT_EQ(text(s, "UpgradeRagePrice"), "20");
    for (const char* level : {"UpgradeFireRateLevel", "UpgradeCastleLevel", "UpgradeRageLevel"})
        EXPECT_EQ(text(s, level), "Lvl1") << level;
    EXPECT_FALSE(s.store().has(kGameDataKey));
    // Stricter than the line above: nothing at all was written, under any key.
    EXPECT_EQ(s.store().writeCount(), 0u);
}

TEST(GameScene, ProvidesEveryShopItemTemplatesOfBothColoursAndABoss) {
    GameSession s(quietSession());
    const GameSceneObjects& o = s.objects();

    // Stops the test if the count is wrong, since the loop below indexes four entries.
    ASSERT_EQ(s.gunManager()->_weapons.size(), 4u);
    for (int id = 0; id < 4; ++id) EXPECT_TRUE(s.gunManager()->_weapons[id]) << "weapon " << id;
    EXPECT_NE(dynamic_cast<TirBar*>(o.weapons[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<Laser*>(o.weapons[2].get()), nullptr);
    auto* bombs = dynamic_cast<TirBar*>(o.weapons[1].get());
    ASSERT_NE(bombs, nullptr);
    // Weapons 0 and 1 are both TirBar, so the type doesn't tell them apart; the isBomb mark on
    // their bullet templates does.
    for (const auto& t : bombs->bullet) EXPECT_TRUE(t->get<Bullet>()->isBomb);
    auto* gun = dynamic_cast<TirBar*>(o.weapons[0].get());
    for (const auto& t : gun->bullet) EXPECT_FALSE(t->get<Bullet>()->isBomb);
    EXPECT_NE(dynamic_cast<TirBar*>(o.weapons[3].get()), nullptr);

    // Three entries in each list, matching the three buttons ShopCastle0 to ShopCastle2.
    EXPECT_EQ(s.tower()->towers.size(), 3u);
    EXPECT_EQ(s.tower()->redTowers.size(), 3u);
    EXPECT_EQ(s.tower()->blueTowers.size(), 3u);

    bool red = false, blue = false;
    for (const auto& t : s.generator()->enemies) {
        // The template's root is a holder; the Enemy component sits on its first child, and so
        // does Boss on the boss templates.
        Enemy* e = t->child(0).get<Enemy>();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->object().get<Boss>(), nullptr);
        red |= e->type == bulletType::Red;
        blue |= e->type == bulletType::Blue;
    }
    // One template of each colour is enough; the flags gather over the whole list.
    EXPECT_TRUE(red && blue);
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(s.generator()->bosses.empty());
    for (const auto& t : s.generator()->bosses) EXPECT_NE(t->child(0).get<Boss>(), nullptr);
}

// The camera shows the field: the castle, the spawn box and the destination are on screen, and
// the ray under the middle of the field meets the ground.
TEST(GameScene, MainCameraShowsTheCastleAndTheSpawnBox) {
    GameSession s(quietSession());
    settle(s);
    ck::Camera* cam = s.camera();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->object().tag(), ck::Camera::kMainTag);
    const ck::Vec3 spawn = s.generator()->object().position();
    const ck::Vec3 box = s.generator()->size;
    const ck::Vec3 castle = s.tower()->object().position();
    // The spawn offsets are the full size on either side of the centre, not half of it, so the two
    // corners span twice the size in x and z and leave a margin around the box.
    for (ck::Vec3 p : {castle, castle + ck::Vec3{0, 7, 0}, spawn + ck::Vec3{-box.x, 0, -box.z},
                       spawn + ck::Vec3{box.x, 2, box.z}, s.generator()->destination->position()}) {
        // The projection can come back empty, so it's asserted before the pixel is read.
        std::optional<ck::Vec2> px = s.worldToScreen(p);
        ASSERT_TRUE(px.has_value());
        EXPECT_GT(px->x, 0);
        EXPECT_LT(px->x, 1080);
        // Below the HUD at the top, above the health bar at the bottom.
        EXPECT_GT(px->y, 300);
        EXPECT_LT(px->y, 1800);
    }
    ASSERT_NE(s.scene().findByName("Ground"), nullptr);
    // Aiming finds its ground point by hitting this collider.
    EXPECT_NE(s.scene().findByName("Ground")->get<ck::Collider>(), nullptr);
}

// The session keeps the main camera it found only while it stays the main camera: switched off,
// untagged or replaced, the next look finds what is main now.
TEST(GameScene, TheKeptMainCameraFollowsWhatIsMain) {
    GameSession s(quietSession());
    settle(s);
    ck::Camera* cam = s.camera();
    ASSERT_NE(cam, nullptr);
    ck::Object& first = cam->object();
    first.deactivate();
    // With its object inactive the kept camera no longer counts, and there is no other to fall
    // back on.
    EXPECT_EQ(s.camera(), nullptr) << "switched off";
    first.activate();
    EXPECT_EQ(s.camera(), cam);
    ck::Object& other = s.scene().createObject("OtherCamera");
    // Two cameras now carry the main tag. The session must not switch while the one it kept is
    // still usable.
    other.setTag(ck::Camera::kMainTag);
    ck::Camera& second = other.add<ck::Camera>();
    EXPECT_EQ(s.camera(), cam) << "the first found stays while usable";
    first.setTag("Untagged");
    // Losing the tag is enough to drop the first camera, though it is still active.
    EXPECT_EQ(s.camera(), &second);
    second.setEnabled(false);
    // The second is disabled and the first is still untagged, so no main camera is left.
    EXPECT_EQ(s.camera(), nullptr);
}

// Every full screen is the whole layout (1080 x 1920, or 1920 x 1080 on a screen on its side); it
// shows whole down to the smallest screen the game states, either way up, and is cut a pixel below.
TEST(GameScene, TheWholeLayoutShowsDownToTheSmallestScreenAndNoFurther) {
    const ck::Vec2 least = smallestWholeLayoutScreen();
    // 225 x 400 has the same shape as the 1080 x 1920 layout: both sides are smaller by the same
    // factor, 4.8.
    EXPECT_EQ(least, (ck::Vec2{225, 400}));
    struct Case {
        ck::Vec2 screen;
        bool whole;
    };
    // Each limit is tried with the other side tight and with room to spare, upright and on its
    // side. One pixel less on the limiting side must be enough to cut the layout, however long the
    // other side is.
    const Case cases[] = {
        {least, true},
        {{least.x, 1920}, true},
        {{least.y, least.x}, true},
        {{1920, least.x}, true},
        {{least.x - 1, least.y}, false},
        {{least.x, least.y - 1}, false},
        {{least.x - 1, 1920}, false},
        {{least.y - 1, least.x}, false},
        {{least.y, least.x - 1}, false},
        {{1920, least.x - 1}, false},
        {{least.y - 1, least.y - 1}, false},  // square: the portrait layout, too short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.x) + " x " + std::to_string(c.screen.y));
        SessionOptions options = quietSession();
        options.screen = c.screen;
        GameSession s(options);
        settle(s);
        const ck::Object* menu = s.scene().findByName("menu");
        ASSERT_NE(menu, nullptr);
        // The menu panel fills the layout, so its rectangle on screen stands for the layout as a
        // whole.
        const std::optional<ck::Rect> r = s.ui().rectOnScreen(*menu);
        ASSERT_TRUE(r.has_value());
        constexpr float kSlack = 0.01f;  // float rounding of the scale
        const bool inside = r->x >= -kSlack && r->y >= -kSlack &&
                            r->x + r->width <= c.screen.x + kSlack &&
                            r->y + r->height <= c.screen.y + kSlack;
        // The rule and the real layout are checked against the same expectation, so the two can't
        // drift apart unnoticed.
        EXPECT_EQ(holdsWholeLayout(c.screen), c.whole);
        EXPECT_EQ(inside, c.whole) << r->x << ", " << r->y << ", " << r->width << ", " << r->height;
    }
}

TEST(GameScene, TappingPlayStartsALevel) {
    GameSession s(quietSession());
    settle(s);
    ASSERT_EQ(s.tap("Play"), "");
    s.advance(kFrame);
    EXPECT_FALSE(shown(s, "menu"));
    EXPECT_TRUE(shown(s, "play"));
    EXPECT_TRUE(s.gameManager()->PlayTime());
    EXPECT_EQ(s.levelManager()->levelTarget, 30.0f);
    // The first group arrives after the generator's interval.
    runUntil(
        s, 5, [&] { return !session_test::liveEnemies(s).empty(); }, [] {});
    // runUntil gives up silently after 5 seconds, so this line decides whether a group really
    // came.
    EXPECT_FALSE(session_test::liveEnemies(s).empty());
}

TEST(GameScene, APlayerWhoDoesNothingLosesLevelOneInUnderAMinute) {
    GameSession s(quietSession());
    settle(s);
    ASSERT_EQ(s.tap("Play"), "");
    const double took = runUntil(
        s, 120, [&] { return shown(s, "result"); }, [] {});
    ASSERT_TRUE(shown(s, "result"));
    // The run was allowed 120 seconds, so a loss that comes too late fails here with its time
    // rather than as a missing result.
    EXPECT_LT(took, 60);
    EXPECT_EQ(text(s, "levelStateInResultMenu"), "Lose!");
    EXPECT_EQ(text(s, "coinCollectableBTN"), "0");
    EXPECT_EQ(s.gameManager()->enemyKilled, 0);
    // After a loss the same level is played again.
    runUntil(
        s, 10, [&] { return s.tap("Continue").empty(); }, [] {});
    s.advance(kFrame);
    EXPECT_TRUE(shown(s, "menu"));
    // The level in the record stays at 1, as a loss doesn't move the player on.
    EXPECT_EQ(loadGameData(s.store(), s.log()).Lvl, 1);
    // Leaving the result screen writes the level in its short form while the text is shown.
    EXPECT_EQ(text(s, "lvlTXT"), "LVL1");
}

TEST(GameScene, APlayerWhoAimsAtTheRightColourWinsTheFirstLevels) {
    GameSession s(quietSession());
    // Declared after the session it plays, so it is destroyed first.
    session_test::AimingPlayer player(s);
    settle(s);
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        // The stored level is the link between the rounds: winning level 1 must have saved 2
        // before the second round starts. In the first round the default record supplies the 1.
        ASSERT_EQ(loadGameData(s.store(), s.log()).Lvl, level);
        ASSERT_EQ(s.tap("Play"), "");
        float lowestHp = s.tower()->currentHp;
        runUntil(
            s, 120, [&] { return shown(s, "result"); },
            [&] {
                player.beforeFrame();
                // Sampled every frame, because the final health alone could hide a dip earlier in
                // the level.
                lowestHp = std::min(lowestHp, s.tower()->currentHp);
            });
        ASSERT_TRUE(shown(s, "result"));
        EXPECT_EQ(text(s, "levelStateInResultMenu"), "Win!");
        // Comfortably: the castle never came close to falling.
        EXPECT_GT(lowestHp, 0.5f * towerMaxHp(s.tower()->baseHP, s.gameManager()->towerUpdateInfo));
        EXPECT_GT(s.gameManager()->enemyKilled, 10);
        player.beforeFrame();
        runUntil(
            s, 10, [&] { return s.tap("Continue").empty(); }, [] {});
        s.advance(kFrame);
    }
    EXPECT_EQ(loadGameData(s.store(), s.log()).Lvl, 4);
    EXPECT_EQ(text(s, "lvlTXT"), "LVL4");
    // 10 is the starting amount, so the three wins together must have brought in more than 60
    // coins.
    EXPECT_GT(loadGameData(s.store(), s.log()).Coin, 10 + 3 * 20);
}

// What a run that nothing draws leaves out (particles, hit cues, colour marks, the fall of the
// limbs) only shows: the same player meets the same game, frame by frame, drawn or not.
TEST(GameScene, AnUndrawnGamePlaysFrameForFrameAsADrawnOne) {
    // The player is built on the session, so the session lives on the heap: its address stays the
    // same when a Run is returned or moved. Members are destroyed in reverse, so the player goes
    // before the session.
    struct Run {
        std::unique_ptr<GameSession> session;
        std::unique_ptr<session_test::AimingPlayer> player;
        int framesWithAFlyingLimb = 0;
    };
    auto start = [](bool drawn) {
        SessionOptions o = quietSession();
        // Set before the session is built, as the options are handed to its constructor.
        o.drawn = drawn;
        Run r{std::make_unique<GameSession>(o), nullptr};
        r.player = std::make_unique<session_test::AimingPlayer>(*r.session);
        settle(*r.session);
        EXPECT_EQ(r.session->tap("Play"), "");
        return r;
    };
    // Writes what the rules depend on in this frame as one text: kills, enemy count, castle
    // health, current bullet, coins, result, and every live enemy's position and health in list
    // order. Limbs are counted separately, because the two runs are meant to differ there.
    auto snapshot = [](Run& r) {
        GameSession& s = *r.session;
        std::ostringstream out;
        // Nine significant digits tell any two different floats apart, so equal texts mean equal
        // values and not just close ones.
        out.precision(9);
        out << s.gameManager()->enemyKilled << ' ' << s.gameManager()->enemyCount << ' '
            << s.tower()->currentHp << ' ' << static_cast<int>(s.uiManager()->currentBullet) << ' '
            << text(s, "coinTXT") << ' ' << shown(s, "result") << ';';
        for (Enemy* e : session_test::liveEnemies(s)) {
            const ck::Vec3 p = e->object().position();
            out << ' ' << p.x << ',' << p.y << ',' << p.z << ':' << e->myHealth;
        }
        // A kicked limb flies far above any standing figure.
        bool flying = false;
        for (const auto& root : s.scene().roots()) {
            // The childless roots are skipped because the next line reads child 0.
            if (!root->activeInHierarchy() || root->childCount() == 0) continue;
            ck::Object* armature = root->child(0).findChild("Armature");
            if (!armature || !armature->activeInHierarchy()) continue;
            for (std::size_t i = 0; i < armature->childCount(); ++i)
                flying = flying || armature->child(i).position().y > 10;
        }
        r.framesWithAFlyingLimb += flying ? 1 : 0;
        return out.str();
    };
    // One session at a time: the game's singletons belong to the newest one.
    auto play = [&](bool drawn, int& flyingFrames) {
        // Local to this call, so the session is gone before the next run builds its own.
        Run r = start(drawn);
        // Confirms that the drawn option reached the physics world; otherwise both runs could be
        // the same and the comparison would prove nothing.
        EXPECT_EQ(r.session->scene().system<ck::PhysicsWorld>()->propsSimulated(), drawn);
        std::vector<std::string> frames;
        // At most 5400 frames, which is 90 seconds of game time at 60 frames a second.
        while (frames.size() < 60 * 90 && !shown(*r.session, "result")) {
            r.player->beforeFrame();
            r.session->advance(kFrame);
            frames.push_back(snapshot(r));
        }
        EXPECT_TRUE(shown(*r.session, "result"));
        EXPECT_GT(r.session->gameManager()->enemyKilled, 10);
        flyingFrames = r.framesWithAFlyingLimb;
        return frames;
    };
    int flyingDrawn = 0, flyingUndrawn = 0;
    const std::vector<std::string> drawn = play(true, flyingDrawn);
    const std::vector<std::string> undrawn = play(false, flyingUndrawn);
    // Has to stop the test when it fails, since the loop below uses one index for both lists.
    ASSERT_EQ(drawn.size(), undrawn.size());
    // Stops at the first frame that differs; the later ones would mostly differ as a consequence.
    for (std::size_t i = 0; i < drawn.size(); ++i) ASSERT_EQ(drawn[i], undrawn[i]) << "frame " << i;
    EXPECT_GT(flyingDrawn, 0) << "the drawn game simulates the fall";
    EXPECT_EQ(flyingUndrawn, 0) << "the undrawn one holds the limbs";
}

// Each upgrade button buys its track's next level; without the coins it says so in the message box.
TEST(GameScene, UpgradeButtonsBuyTheirTracks) {
    // The next price is the track's price at level 1, for example 25 + 220 = 245 for fire rate.
    struct Case {
        const char* button;
        int track;
        const char* nextPrice;
    };
    for (const Case& c :
         {Case{"UpgradeFireRate", kFireRateTrack, "245"},
          Case{"UpgradeCastle", kTowerHPTrack, "200"}, Case{"UpgradeRage", kRageTrack, "60"}}) {
        SCOPED_TRACE(c.button);
        GameSession s(quietSession());
        settle(s);
        const std::string name(c.button);
        GameData record;
        // Less than the cheapest first upgrade, which costs 20, so all three buttons must refuse.
        record.Coin = 5;
        saveGameData(s.store(), record);
        ASSERT_EQ(s.tap(c.button), "");
        s.advance(kFrame);
        EXPECT_TRUE(shown(s, "message"));
        EXPECT_EQ(text(s, "textBox"), "Not Enough Money!");
        ASSERT_EQ(s.tap("MessageOk"), "");
        s.advance(kFrame);
        EXPECT_FALSE(shown(s, "message"));

        record.Coin = 300;
        // Written while the session is running, so the purchase has to work from the stored record
        // and not from the coins known at the start.
        saveGameData(s.store(), record);
        ASSERT_EQ(s.tap(c.button), "");
        s.advance(kFrame);
        EXPECT_EQ(text(s, (name + "Price").c_str()), c.nextPrice);
        // All three tracks are now at level 1, but fire rate shows Lvl1 for both level 0 and level
        // 1, while the others show the level plus one.
        EXPECT_EQ(text(s, (name + "Level").c_str()), c.track == kFireRateTrack ? "Lvl1" : "Lvl2");
        EXPECT_EQ(loadTrack(s.store(), s.log(), c.track).currentLevel, 1);
        EXPECT_LT(loadGameData(s.store(), s.log()).Coin, 300);
    }
}

// The shop through taps: an unlocked castle and weapon are bought, then selected, and take effect.
TEST(GameScene, TheShopSellsAndSelectsUnlockedItems) {
    GameSession s(quietSession());
    // Stored before the first frame, so the session starts with these coins and unlocks.
    GameData record;
    record.Coin = 1000;
    record.TowerUnlock = 1;
    record.WeaponUnlock = 1;
    saveGameData(s.store(), record);
    settle(s);
    ASSERT_EQ(s.tap("Shop"), "");
    s.advance(kFrame);
    ASSERT_TRUE(shown(s, "shop"));
    EXPECT_FALSE(shown(s, "menu"));

    // The castle items are tapped after "Wepons" and the weapon items after "Guns", whatever the
    // first name suggests.
    ASSERT_EQ(s.tap("Wepons"), "");
    s.advance(kFrame);
    ASSERT_EQ(s.tap("ShopCastle1"), "");  // buys
    s.advance(kFrame);
    // 1000 less 300 for castle 1. The same button selects on the next tap, once the item is owned.
    EXPECT_EQ(text(s, "coinTXT"), "700");
    ASSERT_EQ(s.tap("ShopCastle1"), "");  // selects
    s.advance(kFrame);
    EXPECT_EQ(s.tower()->currentTower, 1);
    // TowerUnlock is 1, so castle 2 stays locked and the tap returns a reason instead of an empty
    // text.
    EXPECT_NE(s.tap("ShopCastle2"), "");  // still locked

    ASSERT_EQ(s.tap("Guns"), "");
    s.advance(kFrame);
    ASSERT_EQ(s.tap("ShopWeapon1"), "");
    s.advance(kFrame);
    // 700 less 600 for weapon 1.
    EXPECT_EQ(text(s, "coinTXT"), "100");
    ASSERT_EQ(s.tap("ShopWeapon1"), "");
    s.advance(kFrame);
    EXPECT_EQ(s.gunManager()->currentGun, 1);
    // The selections must be in the record as well as in the running managers, or the next session
    // would lose them.
    const GameData after = loadGameData(s.store(), s.log());
    EXPECT_EQ(after.selectedTower, 1);
    EXPECT_EQ(after.selectedWeapon, 1);

    ASSERT_EQ(s.tap("ShopBack"), "");
    s.advance(kFrame);
    EXPECT_TRUE(shown(s, "menu"));
    EXPECT_FALSE(shown(s, "shop"));
}

// Counted hits fill the meter on the play screen; a full one starts rage mode, and with it the
// flame thrower's attack at the castle.
TEST(GameScene, RageModeStartsTheFlameThrower) {
    GameSession s(quietSession());
    session_test::AimingPlayer player(s);
    settle(s);
    ASSERT_EQ(s.tap("Play"), "");
    const ck::ParticleEffect* flame = s.objects().flameThrower->object().get<ck::ParticleEffect>();
    ASSERT_NE(flame, nullptr);
    // Kept from before the rage so that the last check can show the attack speed is a change and
    // not the usual value.
    const float resting = flame->startSpeed;
    runUntil(
        s, 60, [&] { return s.gameManager()->isRageActive || shown(s, "result"); },
        [&] { player.beforeFrame(); });
    // The run above also stops when the level ends or time is up, so a level that finished without
    // filling the meter fails here.
    ASSERT_TRUE(s.gameManager()->isRageActive);
    s.advance(kFrame);
    EXPECT_EQ(flame->startSpeed, FlameThrowerController::kAttackSpeed);
    EXPECT_NE(resting, FlameThrowerController::kAttackSpeed);
}

// A store file for one test, removed afterwards.
class StoreFile : public ::testing::Test {
protected:
    // Makes a directory of its own for each test. mkdtemp replaces the trailing X characters in
    // place, so it needs the string's writable buffer, and dir_ takes the name after the call has
    // succeeded.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ck-scene-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code doesn't throw, so a failed cleanup can't bring down the
        // test run.
        fs::remove_all(dir_, ec);
    }
    // The helper below and the session's options both take the path from here, so they meet in the
    // same file.
    fs::path file() const { return ck::KeyValueStore::defaultFile(dir_); }
    // Puts a value into the file before a session opens it. The store is closed again on return,
    // and the log is declared first so that it outlives the store.
    void store(const std::string& key, const std::string& value) {
        ck::Log log;
        log.setEcho(false);
        auto kv = ck::KeyValueStore::openFile(file(), log);
        ASSERT_TRUE(kv->set(key, value));
    }
    SessionOptions options() const {
        SessionOptions o;
        o.storeFile = file();
        o.echoLog = false;
        return o;
    }
    fs::path dir_;
};

TEST_F(StoreFile, ACorruptedRecordStartsTheGameOnDefaults) {
    // Broken in two ways: Coin is a text instead of a number, and the record is cut off after a
    // member name.
    store(std::string(kGameDataKey), "{\"Coin\":\"lots\",\"Lvl\":");
    GameSession s(options());
    settle(s);
    EXPECT_EQ(text(s, "coinTXT"), "10");
    EXPECT_EQ(text(s, "lvlTXT"), "Level1");
    EXPECT_TRUE(s.log().contains(ck::LogLevel::Warning, "GameData"));
    ASSERT_EQ(s.tap("Play"), "");
    runUntil(
        s, 120, [&] { return shown(s, "result"); }, [] {});
    // The game has to be playable to its end on the defaults, not just able to show its menu.
    EXPECT_EQ(text(s, "levelStateInResultMenu"), "Lose!");
}

TEST_F(StoreFile, ProgressIsKeptForTheNextSession) {
    GameData d;
    d.Coin = 345;
    d.Lvl = 4;
    // Written with the game's own serializer, so the session reads it as a normal save.
    store(std::string(kGameDataKey), toJson(d));
    {
        // The inner block ends this session, so the second one has to get everything from the
        // file.
        GameSession s(options());
        settle(s);
        EXPECT_EQ(text(s, "coinTXT"), "345");
        EXPECT_EQ(text(s, "lvlTXT"), "Level4");
        ASSERT_EQ(s.tap("UpgradeCastle"), "");
        s.advance(kFrame);
        // The first castle upgrade costs 20, so 345 becomes 325.
        EXPECT_EQ(text(s, "coinTXT"), "325");
    }
    GameSession again(options());
    settle(again);
    EXPECT_EQ(text(again, "coinTXT"), "325");
    // The track is kept under its own key, apart from the record. Level 1 of the castle track
    // reads as Lvl2.
    EXPECT_EQ(text(again, "UpgradeCastleLevel"), "Lvl2");
}

TEST(GameSession, WithoutAKeyAdsAreOffInOneLine) {
    GameSession s(quietSession());
    settle(s);
    int lines = 0;
    for (const ck::LogLine& l : s.log().lines())
        lines += l.text.find("Ads are off") != std::string::npos;
    // Exactly one line: the notice must appear, and must not be repeated in later frames.
    EXPECT_EQ(lines, 1);
}

TEST(GameSession, ARefusedKeyLeavesTheGameRunningWithoutAds) {
    SessionOptions o = quietSession();
    o.adKey = "not-a-key";
    GameSession s(o);
    settle(s);
    EXPECT_TRUE(s.log().contains(ck::LogLevel::Error, "without ads"));
    ASSERT_EQ(s.tap("Play"), "");
    // Played through to the result, so a missing ad service can't block the end of a level either.
    runUntil(
        s, 120, [&] { return shown(s, "result"); }, [] {});
    EXPECT_TRUE(shown(s, "result"));
}

// The same seed and the same input give the same game.
TEST(GameSession, ARunIsRepeatable) {
    auto play = [] {
        GameSession s(quietSession());
        session_test::AimingPlayer player(s);
        settle(s);
        EXPECT_EQ(s.tap("Play"), "");
        // The time is compared exactly. It matches when both runs take the same number of equal
        // frames, so a result that comes one frame later already fails.
        const double took = runUntil(
            s, 120, [&] { return shown(s, "result"); }, [&] { player.beforeFrame(); });
        return std::make_pair(took, s.gameManager()->enemyKilled);
    };
    EXPECT_EQ(play(), play());
}

}  // namespace
