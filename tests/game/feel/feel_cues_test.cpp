// The game's cues as observers: hits, the castle's losses, rage mode, the boss, the feel sounds and
// the interstitial card, driven through a headless GameSession. Each cue shows what the rules did
// and nothing the rules read changes because of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/castle/tower.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_generator.h"
#include "game/feel/boss_cues.h"
#include "game/feel/castle_cues.h"
#include "game/feel/hit_cues.h"
#include "game/feel/interstitial_card.h"
#include "game/feel/rage_cues.h"
#include "game/flow/game_manager.h"
#include "game/scene/game_session.h"
#include "game/weapons/rage_system.h"
#include "platform/ads/ad_system.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/input/camera.h"
#include "platform/render/view_shake.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "tests/game/scene/session_player.h"

namespace {

using session_test::quietSession;
using session_test::shown;

// Runs the game without drawing it and checks what a player would see or hear after a rule event.
// Most tests build a fresh session, bring it to a state, call a rule directly (a hit, castle
// damage, rage points, a boss) and then advance time in steps of a sixtieth of a second. The order
// matters: the rule call changes the game at once, while the cue is read after at least one
// further frame. Widgets are inspected through the session's object tables, sounds through the
// mixer's start counts, and ads through the simulated network and the log.
constexpr float kFrame = 1.0f / 60;

// A mixer a player would hear: the feel sounds play on it (and are counted).
class HeardMixer final : public ck::AudioMixer {
protected:
    // The output hooks are empty, so no audio device is needed; the start counts the tests read
    // are kept by the base class, not here.
    void outputStart(ck::AudioSource&) override {}
    void outputPause(ck::AudioSource&) override {}
    void outputResume(ck::AudioSource&) override {}
    void outputStop(ck::AudioSource&) override {}
    void outputVolume(ck::AudioSource&) override {}
};

using session_test::frames;
using session_test::startLevel;

// A level under way, with one walker of `colour` placed in front of the castle.
Enemy& levelWithWalker(GameSession& s, bulletType colour) {
    startLevel(s);
    return *session_test::spawnWalker(s, colour, {0, 0, 20});
}

TEST(HitCues, EachKindOfHitShowsAndFades) {
    struct Case {
        const char* name;
        bulletType shot;
        float damage;
        bool flashWhite;
    };
    // The walker is red in each case, so the shot's colour decides between counted and deflected.
    // The 1000 damage is there to exceed the walker's health in one blow, while 0.5 leaves it
    // standing.
    for (const Case& c : {Case{"counted", bulletType::Red, 0.5f, true},
                          Case{"deflected", bulletType::Blue, 0.5f, false},
                          Case{"kill", bulletType::Red, 1000, true}}) {
        SCOPED_TRACE(c.name);
        // A new session per case starts with no cue showing, which is why the hit can be looked up
        // in the front slot.
        GameSession s(quietSession());
        Enemy& walker = levelWithWalker(s, bulletType::Red);
        HitCues& cues = *s.objects().feel.hits;
        EXPECT_EQ(cues.showing(), 0);
        walker.Hit(c.shot, c.damage);
        s.advance(kFrame);
        ASSERT_EQ(cues.showing(), 1);
        const HitCues::Slot& slot = cues.slots.front();
        ASSERT_TRUE(slot.flash->enabled());
        // Copied, because the live colour changes as the flash fades. Red and green are the
        // channels compared below, since a blue tint can be as strong in blue as white is.
        const ck::Color flash = slot.flash->color;
        // White for a counted hit or a kill, the blue shot's colour for the deflected one.
        EXPECT_EQ(flash.r > 0.9f && flash.g > 0.9f, c.flashWhite);
        EXPECT_EQ(slot.flash->sprite == cues.spark, !c.flashWhite);
        EXPECT_FALSE(slot.number->enabled());  // damage numbers are off by default
        // One second outlasts the fade. The slot reference is kept across these frames, so the
        // same widgets that were lit are the ones checked for being off.
        frames(s, 60);
        EXPECT_EQ(cues.showing(), 0);
        EXPECT_FALSE(slot.flash->enabled());
        EXPECT_FALSE(slot.ring->enabled());
    }
}

TEST(HitCues, ALevelEndClearsThemSoNoneShowsThroughTheResultScreen) {
    GameSession s(quietSession());
    Enemy& walker = levelWithWalker(s, bulletType::Red);
    // The kill and the loss both happen before any frame runs, so the hit cue is still pending
    // when the level ends. This is the case where a late cue could appear over the result screen.
    walker.Hit(bulletType::Red, 1000);
    s.tower()->GetDamage(1000);  // lost within the same frame
    s.advance(kFrame);
    ASSERT_TRUE(shown(s, "result"));
    EXPECT_EQ(s.objects().feel.hits->showing(), 0);
    // A count of zero alone would not prove that nothing is drawn, so the widgets of every slot
    // are checked too.
    for (const HitCues::Slot& slot : s.objects().feel.hits->slots) {
        EXPECT_FALSE(slot.flash->enabled());
        EXPECT_FALSE(slot.ring->enabled());
    }
    // The fatal blow is also a castle hit, so its edge flash has to be cleared along with the hit
    // cues.
    EXPECT_FALSE(s.objects().feel.castle->edge->enabled());
}

TEST(HitCues, DamageNumbersShowOnlyWhenTheSettingIsOn) {
    GameSession s(quietSession());
    Enemy& walker = levelWithWalker(s, bulletType::Blue);
    // The setting is switched on through the menus, as a player would do it, with the walker
    // already placed. The game must be resumed before the hits, which is why both come after the
    // last tap.
    ASSERT_EQ(s.tap("Pause"), "");
    s.advance(kFrame);
    ASSERT_EQ(s.tap("Settings"), "");
    ASSERT_EQ(s.tap("DamageNumbersToggle"), "");
    ASSERT_EQ(s.tap("SettingsBack"), "");
    ASSERT_EQ(s.tap("Resume"), "");
    s.advance(kFrame);
    walker.Hit(bulletType::Blue, 0.5f);
    walker.Hit(bulletType::Red, 0.5f);  // deflected: no number
    s.advance(kFrame);
    // Hits take slots in the order they land: the matching blue shot is in slot 0 and the
    // deflected red one in slot 1.
    const auto& slots = s.objects().feel.hits->slots;
    EXPECT_TRUE(slots[0].number->enabled());
    EXPECT_EQ(slots[0].number->text, "-0.5");
    EXPECT_FALSE(slots[1].number->enabled());
}

TEST(HitCues, DamageTextReadsAsAPlayerExpects) {
    EXPECT_EQ(HitCues::damageText(1), "-1");
    EXPECT_EQ(HitCues::damageText(2.5f), "-2.5");
    // Rounded to one decimal, 10.02 is 10.0, and the idle ".0" is dropped; 2.5 above keeps its
    // decimal.
    EXPECT_EQ(HitCues::damageText(10.02f), "-10");
    EXPECT_EQ(HitCues::damageText(1e30f), "-1e+30");
    EXPECT_EQ(HitCues::damageText(std::numeric_limits<float>::infinity()), "");
    EXPECT_EQ(HitCues::damageText(std::numeric_limits<float>::quiet_NaN()), "");
}

TEST(CastleCues, AHitShakesThePictureAndFlashesTheEdgeButNotTheCamera) {
    GameSession s(quietSession());
    startLevel(s);
    const CastleCues& cues = *s.objects().feel.castle;
    const ck::ViewShake& shake = *s.scene().system<ck::ViewShake>();
    // A copy taken before the hit. Shaking is done by a separate view system, so the camera's own
    // position has to compare equal afterwards.
    const ck::Vec3 eye = s.camera()->position();
    EXPECT_FALSE(shake.active());
    EXPECT_FALSE(cues.edge->enabled());

    const float hp = s.tower()->currentHp;
    s.tower()->GetDamage(10);
    s.advance(kFrame);
    EXPECT_EQ(s.tower()->currentHp, hp - 10);  // the rule's own result, nothing more
    EXPECT_TRUE(shake.active());
    EXPECT_TRUE(cues.edge->enabled());
    EXPECT_GT(cues.edge->color.a, 0.5f);
    EXPECT_EQ(s.camera()->position(), eye);
    // Forty frames are about two thirds of a second, by which time both the shake and the flash
    // must have ended.
    frames(s, 40);
    EXPECT_FALSE(shake.active());
    EXPECT_FALSE(cues.edge->enabled());
}

TEST(CastleCues, TheHealthBarPulsesBelowAQuarterAndGetsItsColourBack) {
    GameSession s(quietSession());
    startLevel(s);
    // The bar and its glow are two images: the glow does the pulsing, and the bar's colour and
    // fill stay with the rules.
    const ck::Image& bar = *s.objects().flow.castleHealth;
    const ck::Image& glow = *s.objects().feel.castle->warningGlow;
    const ck::Color own = bar.color;
    // Losing 70 of 100 leaves 30 %, still above the quarter where the warning starts; the next 10
    // cross it.
    s.tower()->GetDamage(70);
    frames(s, 30);
    EXPECT_FALSE(s.objects().feel.castle->warning());
    EXPECT_FALSE(glow.enabled());
    s.tower()->GetDamage(10);  // 20 % left
    // One reading could not tell a pulse from a steady glow, so the opacity is sampled for a third
    // of a second and its highest and lowest values are compared.
    std::vector<float> alphas;
    for (int i = 0; i < 20; ++i) {
        s.advance(kFrame);
        alphas.push_back(glow.color.a);
    }
    EXPECT_TRUE(s.objects().feel.castle->warning());
    EXPECT_TRUE(glow.enabled());
    // The glow is cut to the same length as the bar, so it lights just the health that remains.
    EXPECT_FLOAT_EQ(glow.fillAmount(), 0.2f);
    EXPECT_GT(*std::max_element(alphas.begin(), alphas.end()) -
                  *std::min_element(alphas.begin(), alphas.end()),
              0.4f);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.2f);  // the bar is the rule's, untouched
    EXPECT_EQ(bar.color, own);
    s.tower()->GetDamage(100);  // the level is lost; the castle is whole again
    s.advance(kFrame);
    EXPECT_FALSE(s.objects().feel.castle->warning());
    EXPECT_FALSE(glow.enabled());
}

TEST(RageCues, TintAndBorderLastExactlyAsLongAsRageMode) {
    GameSession s(quietSession());
    startLevel(s);
    const RageCues& cues = *s.objects().feel.rage;
    const ck::Image& meter = *s.objects().rageSlider;
    const ck::Image& glow = *cues.meterGlow;
    const ck::Color own = meter.color;
    RageSystem& rage = *s.rageSystem();
    // One point short of the 20 that start rage mode, to show that a nearly full meter brings up
    // no tint.
    for (int i = 0; i < 19; ++i) rage.ChangeRageValue(+1);
    s.advance(kFrame);
    EXPECT_FALSE(cues.tint->enabled());
    rage.ChangeRageValue(+1);
    // No frame has run since the twentieth point: rage mode starts inside the call itself.
    ASSERT_TRUE(s.gameManager()->isRageActive);
    std::vector<float> beats;
    while (s.gameManager()->isRageActive) {
        s.advance(kFrame);
        // Rage mode can end within the frame just advanced. The cues are not judged on that frame,
        // and the checks after the loop allow them one more to go out.
        if (!s.gameManager()->isRageActive) break;
        EXPECT_TRUE(cues.tint->enabled());
        EXPECT_TRUE(cues.border->enabled());
        EXPECT_FLOAT_EQ(glow.fillAmount(), meter.fillAmount());
        beats.push_back(glow.color.a);
    }
    // Guards against a loop that ends too early to prove anything: 100 frames are about 1.7 s,
    // well inside the 180 or so that three seconds give.
    EXPECT_GT(beats.size(), 100u);  // three seconds of rage
    EXPECT_GT(*std::max_element(beats.begin(), beats.end()) -
                  *std::min_element(beats.begin(), beats.end()),
              0.2f);
    s.advance(kFrame);
    EXPECT_FALSE(cues.tint->enabled());
    EXPECT_FALSE(cues.border->enabled());
    EXPECT_FALSE(glow.enabled());
    EXPECT_EQ(meter.color, own);
}

TEST(BossCues, TheWarningShowsWhenTheBossIsPlaced) {
    GameSession s(quietSession());
    startLevel(s);
    const BossCues& cues = *s.objects().feel.boss;
    EXPECT_FALSE(cues.warning->enabled());
    s.generator()->GenBoss();
    s.advance(kFrame);
    EXPECT_TRUE(cues.warning->enabled());
    EXPECT_EQ(cues.warning->text, "The boss is coming!");
    // 200 frames are about 3.3 s, longer than the warning stays up.
    frames(s, 200);
    EXPECT_FALSE(cues.warning->enabled());
    // The marker sits at three quarters of the level bar.
    const ck::Object* marker = s.scene().findByName("BossMarker");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->parent(), &s.objects().flow.levelBar->object());
}

TEST(FeelSounds, HeadlessRunsPlayOnlyTheRulesOwnSounds) {
    GameSession s(quietSession());
    s.advance(kFrame);
    // With an audible mixer this refused purchase starts both clips, as the next test shows, so
    // zero here is down to the mixer and not to a missing event.
    ASSERT_EQ(s.tap("UpgradeFireRate"), "");  // refused: 10 coins
    s.advance(kFrame);
    for (const char* clip : {"Tap", "PurchaseRefused"}) EXPECT_EQ(s.mixer().startedCount(clip), 0);
    EXPECT_EQ(s.mixer().startedTotal(), 0);
}

TEST(FeelSounds, EachEventHasItsSound) {
    SessionOptions o = quietSession();
    o.mixer = std::make_shared<HeardMixer>();
    GameSession s(o);
    ck::AudioMixer& mixer = s.mixer();
    s.advance(kFrame);
    ASSERT_EQ(s.tap("UpgradeFireRate"), "");
    s.advance(kFrame);
    EXPECT_EQ(mixer.startedCount("Tap"), 1);
    EXPECT_EQ(mixer.startedCount("PurchaseRefused"), 1);
    // The refusal opened a message, which is dismissed before the level is started.
    ASSERT_EQ(s.tap("MessageOk"), "");

    Enemy& walker = levelWithWalker(s, bulletType::Red);
    // Both hits are tiny so that the walker survives to take the second one, and the frames
    // between them keep the two events apart.
    walker.Hit(bulletType::Blue, 0.1f);
    frames(s, 10);
    walker.Hit(bulletType::Red, 0.1f);
    frames(s, 10);
    s.tower()->GetDamage(1);
    s.generator()->GenBoss();
    frames(s, 2);
    // Checked before the fatal blow, which would be another hit on the castle and could change the
    // count.
    for (const char* clip : {"Deflected", "Hit", "CastleHit", "BossHorn"}) {
        SCOPED_TRACE(clip);
        EXPECT_EQ(mixer.startedCount(clip), 1);
    }
    s.tower()->GetDamage(1000);  // lost
    frames(s, 2);
    EXPECT_EQ(mixer.startedCount("Lose"), 1);
    EXPECT_EQ(mixer.startedCount("Win"), 0);
}

TEST(FeelSounds, TheSoundSettingSilencesThemThroughTheMasterVolume) {
    SessionOptions o = quietSession();
    o.mixer = std::make_shared<HeardMixer>();
    GameSession s(o);
    s.advance(kFrame);
    ASSERT_EQ(s.tap("Settings"), "");
    ASSERT_EQ(s.tap("SoundToggle"), "");
    // Read with no frame in between: the toggle acts as soon as it is tapped.
    EXPECT_EQ(s.mixer().masterVolume(), 0.0f);
}

ck::SimulatedAdNetwork& networkOf(GameSession& s) {
    auto* net = dynamic_cast<ck::SimulatedAdNetwork*>(s.ads().network());
    EXPECT_NE(net, nullptr);
    return *net;
}

// A session with ads on and an interstitial on screen (shown directly, as the rules would).
void showAd(GameSession& s) {
    frames(s, 40);  // initialised and loaded
    ck::SimulatedAdNetwork& net = networkOf(s);
    // A failed ASSERT leaves this helper only, and the calling test carries on.
    ASSERT_TRUE(net.isLoaded(ck::AdType::Interstitial));
    ASSERT_TRUE(net.show(ck::AdType::Interstitial, "default"));
    frames(s, 2);
    ASSERT_TRUE(net.showingInterstitial());
}

// Searching takes the lines out of the log, so a message can be found once. The card tests empty
// the log beforehand, so that a match must come from what follows.
bool logged(GameSession& s, std::string_view text) {
    bool found = false;
    for (const ck::LogLine& l : s.log().takeLines()) found = found || l.text == text;
    return found;
}

TEST(InterstitialCard, InAWindowTheCardShowsACountdownAndClosingSendsTheClosedEvent) {
    SessionOptions o = quietSession();
    o.adKey = std::string(48, 'a');
    o.window = true;
    GameSession s(o);
    showAd(s);
    EXPECT_TRUE(shown(s, "interstitial"));
    const ck::TextLabel& countdown = *s.objects().feel.interstitial->countdown;
    EXPECT_EQ(countdown.text, "Closes in 3 s");
    (void)s.log().takeLines();
    ASSERT_EQ(s.tap("InterstitialClose"), "");
    EXPECT_TRUE(networkOf(s).showingInterstitial());  // the event comes from the next frame
    s.advance(kFrame);
    EXPECT_FALSE(networkOf(s).showingInterstitial());
    EXPECT_TRUE(logged(s, "Interstitial closed"));
    // The network ends the ad on one frame; the card is given the next to disappear.
    s.advance(kFrame);
    EXPECT_FALSE(shown(s, "interstitial"));
}

TEST(InterstitialCard, HeadlessNothingIsDrawnAndTheAdClosesByItself) {
    SessionOptions o = quietSession();
    o.adKey = std::string(48, 'a');
    GameSession s(o);
    showAd(s);
    EXPECT_FALSE(shown(s, "interstitial"));
    (void)s.log().takeLines();
    int framesShown = 0;
    // The frame limit, almost 17 s, keeps an ad that never closes from hanging the test.
    while (networkOf(s).showingInterstitial() && framesShown < 1000) {
        s.advance(kFrame);
        ++framesShown;
    }
    // 170 frames are about 2.8 s, just under the three seconds counted down in a window, as some
    // frames already ran in the helper.
    EXPECT_GT(framesShown, 170);
    EXPECT_TRUE(logged(s, "Interstitial closed"));
    EXPECT_FALSE(shown(s, "interstitial"));
}

}  // namespace
