// The colour-blind cue's marks, headless: which symbol each mark shows and when, on enemies, shots,
// the castle and the ammunition indicator, and the one switch in the settings that turns them all
// off (kept in the "Settings" record).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/core/game_data.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_generator.h"
#include "game/feel/colour_marks.h"
#include "game/feel/settings.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/ui_manager.h"
#include "game/scene/game_session.h"
#include "game/weapons/weapons_name.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/render/sprite_display.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/image.h"
#include "tests/game/scene/session_player.h"

namespace {

// Plays short stretches of a real game session without a window and compares the sprite on each
// colour mark with the symbol expected for a bullet colour. The fixture owns the session; its
// start() presses Play and spawns a walker of each colour, so the tests that use it call it before
// they look for marks. From there a test changes something through taps, the pointer or a direct
// call, advances some frames so that the scene can catch up, and only then reads the marks. The
// stored-setting test builds its own session instead, because its record must be there before the
// session is constructed.
constexpr float kFrame = 1.0f / 60;

using session_test::quietSession;

// What a mark shows: nothing, the crest or the shield.
enum class Shows { Nothing, Crest, Shield, Other };

// Serves both ck::SpriteDisplay and ck::Image, since it needs only enabled(), object() and sprite.
// Visibility is tested before the sprite, so a mark that is disabled or sits under an inactive
// parent reads as Nothing whichever symbol it still holds. A null display also reads as Nothing.
template <typename Drawing>
Shows shows(const Drawing* d) {
    const ColourMarks* marks = ColourMarks::instance;
    if (!d || !marks || !d->enabled() || !d->object().activeInHierarchy()) return Shows::Nothing;
    if (d->sprite == marks->crest) return Shows::Crest;
    if (d->sprite == marks->shield) return Shows::Shield;
    return Shows::Other;
}

Shows symbolOf(bulletType c) {
    return c == bulletType::Blue ? Shows::Shield : Shows::Crest;
}

class ColourMarksTest : public ::testing::Test {
protected:
    // The options come in as a parameter so that a derived fixture can put saved records into them
    // before the session is built.
    explicit ColourMarksTest(SessionOptions o = quietSession()) : s(std::move(o)) {}

    void frames(int n) {
        for (int i = 0; i < n; ++i) s.advance(kFrame);
    }
    // Returns void because ASSERT_EQ can only be used in a function that does.
    void start() {
        frames(1);
        ASSERT_EQ(s.tap("Play"), "");
        frames(2);
        const auto& t = s.objects().enemyTemplates;
        s.generator()->Spawn(t.red, {-3, 0, 20});
        s.generator()->Spawn(t.blue, {3, 0, 20});
        frames(2);
    }
    // The marks on the castle and in the indicator.
    Shows castle() {
        // Searches by name, so the mark's place among the castle's children does not matter. With
        // no castle the loop never runs and the result is Other.
        ck::Object* o = s.objects().flow.castle.get();
        for (std::size_t i = 0; o && i < o->childCount(); ++i)
            if (o->child(i).name() == "ColourMark")
                return shows(o->child(i).get<ck::SpriteDisplay>());
        return Shows::Other;
    }
    Shows indicator() {
        ck::Object& o = s.objects().flow.nextBullet->object();
        return o.childCount() > 0 ? shows(o.child(0).get<ck::Image>()) : Shows::Other;
    }
    Shows enemyMark(const Enemy& e) {
        // Child 2 exists only if there are at least three children. A missing one gives Other, not
        // Nothing, so it also fails the tests that expect an enemy without a mark.
        return e.object().childCount() > 2 ? shows(e.object().child(2).get<ck::SpriteDisplay>())
                                           : Shows::Other;
    }
    // Goes through the pause menu, so a level must be running. It presses the switch once: a
    // second call puts the setting back.
    void toggleInSettings() {
        ASSERT_EQ(s.tap("Pause"), "");
        frames(1);
        ASSERT_EQ(s.tap("Settings"), "");
        ASSERT_EQ(s.tap("ColourCueToggle"), "");
        ASSERT_EQ(s.tap("SettingsBack"), "");
        ASSERT_EQ(s.tap("Resume"), "");
        frames(2);
    }

    GameSession s;
};

TEST_F(ColourMarksTest, EveryEnemyTheCastleAndTheIndicatorCarryTheirColoursSymbol) {
    start();
    std::vector<Enemy*> live = session_test::liveEnemies(s);
    // Without this, an empty list would let the loop below pass without checking anything.
    ASSERT_GE(live.size(), 2u);
    for (Enemy* e : live) EXPECT_EQ(enemyMark(*e), symbolOf(e->type)) << e->object().name();

    // The castle and the indicator follow the ammunition, flip after flip.
    UIManager& ui = *s.uiManager();
    // Each pass checks first and changes afterwards: pass 0 sees the starting ammunition, pass 1
    // the ammunition after one change.
    for (int flip = 0; flip < 2; ++flip) {
        SCOPED_TRACE(flip);
        EXPECT_EQ(castle(), symbolOf(ui.currentBullet));
        EXPECT_EQ(indicator(), symbolOf(ui.currentBullet));
        ui.ChangeCurrentBullet();
        frames(1);
    }
}

TEST_F(ColourMarksTest, AShotInFlightCarriesItsColoursSymbol) {
    start();
    const std::optional<ck::Vec2> aim = s.worldToScreen({0, 0, 15});
    ASSERT_TRUE(aim.has_value());
    // Read before the press, so every shot seen during the hold is compared with the colour loaded
    // when it began.
    const bulletType ammo = s.uiManager()->currentBullet;
    s.pointerDown(*aim);
    int marked = 0, other = 0;
    // Twenty frames are a third of a second. The tallies count sightings, not shots: one mark
    // visible for five frames adds five.
    for (int i = 0; i < 20; ++i) {
        frames(1);
        // Gathered afresh every frame, so no pointer is kept while shots come and go.
        std::vector<ck::SpriteDisplay*> displays;
        for (const auto& root : s.scene().roots())
            for (ck::SpriteDisplay* d : root->inChildren<ck::SpriteDisplay>())
                displays.push_back(d);
        for (ck::SpriteDisplay* d : displays) {
            // Keeps only marks whose parent's name contains "Flight". The test for a parent must
            // come before its name is read, as a root has none.
            if (d->object().name() != "ColourMark" || !d->object().parent() ||
                d->object().parent()->name().find("Flight") == std::string::npos)
                continue;
            const Shows what = shows(d);
            // A hidden mark counts in neither tally; a visible one with any other sprite counts
            // against the test.
            if (what == symbolOf(ammo))
                ++marked;
            else if (what != Shows::Nothing)
                ++other;
        }
    }
    s.pointerUp();
    EXPECT_GT(marked, 0) << "no shot in flight showed its mark";
    EXPECT_EQ(other, 0) << "a shot showed the other colour's mark";
}

class ColourMarksWithTheBeam : public ColourMarksTest {
protected:
    ColourMarksWithTheBeam() : ColourMarksTest(withTheBeam()) {}
    // Static because it runs while the base class's constructor argument is being made, before any
    // part of the fixture exists.
    static SessionOptions withTheBeam() {
        SessionOptions o = quietSession();
        GameData d;
        d.selectedWeapon = static_cast<std::int32_t>(WeaponsName::Laser);
        // Weapon 0 and the selected weapon, written one after the other, so the selection is also
        // among the purchases.
        d.WeaponPurchased = "0" + std::to_string(d.selectedWeapon);
        o.records = {{std::string(kGameDataKey), toJson(d)}};
        return o;
    }
};

TEST_F(ColourMarksWithTheBeam, TheBeamMarksWhereItStrikesInTheColourItDeals) {
    start();
    ck::Object* hit = s.scene().findByName("BeamHit");
    ASSERT_NE(hit, nullptr);
    ASSERT_GT(hit->childCount(), 0u);
    const ck::SpriteDisplay* mark = hit->child(0).get<ck::SpriteDisplay>();
    EXPECT_EQ(shows(mark), Shows::Nothing) << "no beam, no mark";
    const std::optional<ck::Vec2> aim = s.worldToScreen({0, 0, 15});
    ASSERT_TRUE(aim.has_value());
    s.pointerDown(*aim);
    frames(5);
    const bulletType ammo = s.uiManager()->currentBullet;
    EXPECT_EQ(shows(mark), symbolOf(ammo));
    s.pointerUp();  // the release flips the ammunition
    frames(1);
    s.pointerDown(*aim);
    frames(5);
    // If the ammunition had stayed the same, the next check would only repeat the first colour.
    EXPECT_NE(s.uiManager()->currentBullet, ammo);
    EXPECT_EQ(shows(mark), symbolOf(s.uiManager()->currentBullet));
    s.pointerUp();
}

TEST_F(ColourMarksTest, ADeadEnemyLiesUnmarked) {
    start();
    Enemy* red = nullptr;
    for (Enemy* e : session_test::liveEnemies(s))
        if (e->type == bulletType::Red) red = e;
    ASSERT_NE(red, nullptr);
    // The hit has the enemy's own colour and enormous damage, so one is enough. The enemy is read
    // again two frames later, so its object must still exist then.
    red->Hit(bulletType::Red, 1e6f);
    frames(2);
    ASSERT_FALSE(red->isDie);
    EXPECT_EQ(enemyMark(*red), Shows::Nothing);
}

TEST_F(ColourMarksTest, TheSettingsSwitchTurnsEveryMarkOffAndOnAgain) {
    start();
    toggleInSettings();
    // Compares the whole record as text, so a new field, another order or a changed default breaks
    // this check as well.
    EXPECT_EQ(s.store().find(kSettingsKey),
              R"({"sound":1,"volume":80,"colourCue":0,"damageNumbers":0,"hints":1,"hintStep":0,)"
              R"("reducedMotion":0,"vibration":1,"difficulty":0})");
    for (Enemy* e : session_test::liveEnemies(s)) EXPECT_EQ(enemyMark(*e), Shows::Nothing);
    EXPECT_EQ(castle(), Shows::Nothing);
    EXPECT_EQ(indicator(), Shows::Nothing);

    // The enemies are listed again after the second toggle, since the level has moved on in
    // between.
    toggleInSettings();
    for (Enemy* e : session_test::liveEnemies(s)) EXPECT_EQ(enemyMark(*e), symbolOf(e->type));
    EXPECT_EQ(castle(), symbolOf(s.uiManager()->currentBullet));
}

TEST(ColourMarksStored, ACueSwitchedOffStaysOffInTheNextGame) {
    SessionOptions o = quietSession();
    o.records = {{std::string(kSettingsKey), R"({"colourCue":0})"}};
    GameSession s(o);
    s.advance(kFrame);
    ASSERT_EQ(s.tap("Play"), "");
    for (int i = 0; i < 3; ++i) s.advance(kFrame);
    ck::Object& indicator = s.objects().flow.nextBullet->object();
    // Makes sure the mark's object exists, so that Nothing below cannot come from an indicator
    // without children.
    ASSERT_GT(indicator.childCount(), 0u);
    EXPECT_EQ(shows(indicator.child(0).get<ck::Image>()), Shows::Nothing);
}

}  // namespace
