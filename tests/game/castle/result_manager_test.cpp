// The result screen: the outcome, the progress gain and its animation, the unlock order, the
// percentage texts, and the bonus bar's swing.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <string>

#include "game/castle/extra_gift.h"
#include "game/castle/result_manager.h"
#include "game/castle/unlock_progress.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "tests/game/castle/economy_scene.h"

namespace {

using economy_test::EconomyScene;
using economy_test::kFrame;
using economy_test::Options;

// Takes the record by value and moves it in, so a test that passes its own variable keeps an
// unchanged copy.
Options withRecord(GameData record) {
    Options o;
    o.record = std::move(record);
    return o;
}

// The result panel opens as the screens open it at a level end: the outcome is recorded first.
void openResult(EconomyScene& s, LevelState state) {
    // Closing first makes the activation below a fresh opening even when an earlier call left the
    // panel open; several tests call this repeatedly on one scene.
    s.flow.result->deactivate();
    s.gm().lastLevelState = state;
    s.flow.result->activate();
}

ResultManager& resultOf(const EconomyScene& s) {
    return *s.result.resultManager;
}
ck::Image& bar(const EconomyScene& s) {
    return *s.result.fillAmounting;
}
// A reference to the live label text, so each call reads what the latest frame wrote; it must not
// outlive the scene.
const std::string& percentText(const EconomyScene& s) {
    return s.result.percent->text;
}
const std::string& itemName(const EconomyScene& s) {
    return s.result.unlockStaffName->text;
}

TEST(Result, TheFirstResultEverAfterAWin) {
    EconomyScene s;
    // The real level end: the screens record the outcome and show the panel.
    s.flow.uiManager->GameOver(LevelState::Win);

    const ResultManager& result = resultOf(s);
    // The gain is only known as a range, so the test bounds it here and takes the later
    // expectations from targetAmount itself. The stored progress equals it because the record
    // started at 0.
    EXPECT_GE(result.targetAmount, 0.1f);
    EXPECT_LE(result.targetAmount, 0.2f);
    EXPECT_FLOAT_EQ(s.record().unlockAmount, result.targetAmount);
    // An empty bar has no percentage of its own, but the animation gives it one at once (its
    // first pass runs when it starts): shown, in the animation's format.
    EXPECT_TRUE(s.result.percent->object().activeSelf());
    EXPECT_EQ(percentText(s), "%" + formatTwoDigits(bar(s).fillAmount() * 100));
    EXPECT_EQ(itemName(s), "Stone Castle");
    EXPECT_EQ(bar(s).sprite, result.newTowers[0]);
    EXPECT_TRUE(s.result.extraBouns->activeSelf());
    EXPECT_FALSE(s.result.extraBounsBTN->activeSelf());
    EXPECT_EQ(s.result.gameResult->sprite, result.resultPngs[0]);

    // The bar fills at one bar per second: from empty to the gain in 0.1 to 0.2 seconds.
    int frames = 0;
    // The cap of 100 frames makes a bar that never reaches its target fail the checks below
    // instead of hanging the test.
    while (bar(s).fillAmount() < result.targetAmount && frames < 100) {
        s.frame();
        ++frames;
    }
    // With a gain of 0.1 and steps of 1/64, the seventh pass is the first to get there (7/64 =
    // 0.109): one pass at the start and six counted here. Without the + 1 this case would read
    // 0.094 and fail the lower bound.
    const float seconds = static_cast<float>(frames + 1) * kFrame;  // + the pass at the start
    EXPECT_GE(seconds, 0.1f);
    EXPECT_LE(seconds, 0.2f + 2 * kFrame);
    // The last pass may step over the target, so the bar is held to a small tolerance and not to
    // the exact gain.
    EXPECT_LT(bar(s).fillAmount(), result.targetAmount + 2 * kFrame);
    EXPECT_EQ(percentText(s), "%" + formatTwoDigits(bar(s).fillAmount() * 100));
    // Done: the fill stays where the animation left it.
    const float filled = bar(s).fillAmount();
    s.frames(5);
    EXPECT_FLOAT_EQ(bar(s).fillAmount(), filled);
    // Nothing unlocked yet.
    EXPECT_EQ(s.record().TowerUnlock, 0);
    EXPECT_EQ(s.record().UnlockTurn, "T");
}

TEST(Result, ALossGainsLessAndShowsTheLosePictureWithoutTheBonus) {
    EconomyScene s;
    openResult(s, LevelState::Lose);
    const ResultManager& result = resultOf(s);
    // A loss gains half of what a win does, 0.05 to 0.1 against 0.1 to 0.2.
    EXPECT_GE(result.targetAmount, 0.05f);
    EXPECT_LE(result.targetAmount, 0.1f);
    EXPECT_FALSE(s.result.extraBouns->activeSelf());
    EXPECT_FALSE(s.result.extraBounsBTN->activeSelf());
    EXPECT_EQ(s.result.gameResult->sprite, result.resultPngs[1]);
}

TEST(Result, LiftingTheProgressPastAFullBarUnlocksTheNamedItem) {
    GameData r;
    // Even the smallest win gain, 0.1, lifts 0.95 to 1.05, so the unlock happens whatever gain is
    // drawn.
    r.unlockAmount = 0.95f;
    EconomyScene s(withRecord(r));
    openResult(s, LevelState::Win);

    EXPECT_TRUE(s.result.percent->object().activeSelf());
    // The name and picture are still those of the item just unlocked, although the record below
    // has already moved on to the next turn.
    EXPECT_EQ(itemName(s), "Stone Castle");
    EXPECT_EQ(bar(s).sprite, resultOf(s).newTowers[0]);
    const GameData after = s.record();
    // The part above a full bar is dropped: 0.95 plus the gain ends at 0, not at 0.05 or more.
    EXPECT_EQ(after.unlockAmount, 0);
    EXPECT_EQ(after.TowerUnlock, 1);
    EXPECT_EQ(after.WeaponUnlock, 0);
    EXPECT_EQ(after.UnlockTurn, "W");

    // The bar is animated to full and stays there; a target past 1 is never reached.
    s.frames(30);
    EXPECT_FLOAT_EQ(bar(s).fillAmount(), 1);
    EXPECT_EQ(percentText(s), "%100");
    // Blanking the label is a probe: if the animation is still running, its next pass writes the
    // text again. The same probe after the panel closes must stay blank.
    s.result.percent->text = "";
    s.frame();
    EXPECT_EQ(percentText(s), "%100");  // still running each frame
    // Leaving the screen stops it.
    s.flow.result->deactivate();
    s.result.percent->text = "";
    s.frame();
    EXPECT_EQ(percentText(s), "");
}

TEST(Result, ThePercentageIsShownOnEveryResultAfterAnUnlockEmptiedTheBar) {
    GameData r;
    r.unlockAmount = 0.95f;
    EconomyScene s(withRecord(r));
    // Win, loss, win, loss. After the first result empties the bar, the other three add at most
    // 0.1 + 0.2 + 0.1 = 0.4, so no second unlock can fall into the loop.
    for (int result = 0; result < 4; ++result) {
        SCOPED_TRACE("result " + std::to_string(result));
        openResult(s, result % 2 == 0 ? LevelState::Win : LevelState::Lose);
        EXPECT_TRUE(s.result.percent->object().activeSelf()) << "as the screen opens";
        // 30 frames of 1/64 are about 0.47 seconds, more than the 0.2 that the largest gain needs
        // at one bar per second.
        s.frames(30);
        EXPECT_TRUE(s.result.percent->object().activeSelf()) << "when the bar stands still";
        EXPECT_EQ(percentText(s), "%" + formatTwoDigits(bar(s).fillAmount() * 100));
        if (result == 0) {
            ASSERT_EQ(s.record().TowerUnlock, 1) << "the first result unlocks";
        }
    }
    EXPECT_EQ(s.record().TowerUnlock, 1) << "one unlock only";
}

TEST(Result, AProgressThatReadsAsANumberIsShownAtOnceAfterItWasHidden) {
    GameData r;
    EconomyScene s(withRecord(r));
    // The label is hidden by hand, so finding it shown afterwards proves that opening the result
    // turned it on.
    s.result.percent->object().deactivate();
    GameData d = s.record();
    // Halfway plus a loss gain of at most 0.1 stays well below a full bar, which keeps the unlock
    // path out of this test.
    d.unlockAmount = 0.5f;
    s.setRecord(d);
    openResult(s, LevelState::Lose);
    EXPECT_TRUE(s.result.percent->object().activeSelf());
}

TEST(Result, EachWeaponUnlockedHasANameOfItsOwnEvenFromADamagedCount) {
    struct Case {
        const char* turn;
        std::int32_t unlocked;
        const char* name;
    };
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    // Weapon counts outside the list take the nearest end: 3 and the largest integer read as the
    // last name, -4 as the first. The turn "F" has no item and gives an empty name.
    for (const Case& c :
         {Case{"T", 0, "Stone Castle"}, Case{"T", 1, "Iron Castle"},
          Case{"W", 0, "Rocket Launcher"}, Case{"W", 1, "Tesla"}, Case{"W", 2, "Twin Gun"},
          Case{"W", 3, "Twin Gun"}, Case{"W", kMost, "Twin Gun"}, Case{"W", -4, "Rocket Launcher"},
          Case{"F", 0, ""}})
        EXPECT_EQ(unlockItemName(c.turn, c.unlocked), c.name) << c.turn << " " << c.unlocked;
}

// One row of the unlock sequence: the turn expected before a winning result opens, what the screen
// then shows, and the counters and turn saved afterwards. The picture is an index into newTowers
// when castle is true, otherwise into newWeapons.
struct Unlock {
    std::string turnBefore;
    std::string name;
    bool castle;
    int picture;
    std::int32_t towersAfter, weaponsAfter;
    std::string turnAfter;
};

TEST(Result, TheFiveUnlocksComeInTurnAndEndWithEverythingUnlocked) {
    // Turns run T, W, T, W, W and then F, so castles and weapons alternate until both castles are
    // out and the third weapon comes last. The label of that last unlock reads "--", as it does
    // once everything is unlocked.
    const Unlock order[] = {
        {"T", "Stone Castle", true, 0, 1, 0, "W"}, {"W", "Rocket Launcher", false, 0, 1, 1, "T"},
        {"T", "Iron Castle", true, 1, 2, 1, "W"},  {"W", "Tesla", false, 1, 2, 2, "W"},
        {"W", "--", false, 2, 2, 3, "F"},
    };
    EconomyScene s;
    for (const Unlock& u : order) {
        GameData r = s.record();
        // All rows share one scene, so each starts from the record the previous one saved. A wrong
        // turn stops the test here, because the later rows would mean nothing.
        ASSERT_EQ(r.UnlockTurn, u.turnBefore) << u.name;
        // Each unlock emptied the bar, so it has to be brought near full again before the next
        // win.
        r.unlockAmount = 0.95f;
        s.setRecord(r);
        openResult(s, LevelState::Win);
        const GameData after = s.record();
        EXPECT_EQ(itemName(s), u.name);
        const auto& pictures = u.castle ? resultOf(s).newTowers : resultOf(s).newWeapons;
        EXPECT_EQ(bar(s).sprite, pictures[static_cast<std::size_t>(u.picture)]) << u.name;
        EXPECT_EQ(after.TowerUnlock, u.towersAfter) << u.name;
        EXPECT_EQ(after.WeaponUnlock, u.weaponsAfter) << u.name;
        EXPECT_EQ(after.UnlockTurn, u.turnAfter) << u.name;
        EXPECT_EQ(after.unlockAmount, 0) << u.name;
    }

    // Everything unlocked: the bar keeps filling and emptying, the counters stay.
    openResult(s, LevelState::Win);
    GameData after = s.record();
    EXPECT_GT(after.unlockAmount, 0);
    EXPECT_EQ(after.UnlockTurn, "F");
    // 0.99 plus the smallest loss gain, 0.05, passes 1. The bar empties as on an unlock, but the
    // counters stay at 2 and 3.
    after.unlockAmount = 0.99f;
    s.setRecord(after);
    openResult(s, LevelState::Lose);
    after = s.record();
    EXPECT_EQ(after.unlockAmount, 0);
    EXPECT_EQ(after.TowerUnlock, 2);
    EXPECT_EQ(after.WeaponUnlock, 3);
    EXPECT_EQ(after.UnlockTurn, "F");
    EXPECT_EQ(itemName(s), "--");
}

TEST(Result, WeaponTurnPastItsPicturesHidesTheNameAndOnlyStoresTheProgress) {
    GameData r;
    r.UnlockTurn = "W";
    // The weapon pictures used by the unlock sequence are 0 to 2, so a count of 3 on a weapon turn
    // points past them.
    r.WeaponUnlock = 3;
    r.TowerUnlock = 1;
    r.unlockAmount = 0.95f;
    EconomyScene s(withRecord(r));
    openResult(s, LevelState::Win);
    // The label's object is switched off here, unlike the finished state, which shows "--".
    EXPECT_FALSE(s.result.unlockStaffName->object().activeSelf());
    const GameData after = s.record();
    EXPECT_GT(after.unlockAmount, 1);  // grows past a full bar without unlocking
    EXPECT_EQ(after.WeaponUnlock, 3);
    EXPECT_EQ(after.UnlockTurn, "W");
}

TEST(ResultFaults, ANegativeSavedCountIsNotUsedAsAnIndex) {
    GameData r;
    r.TowerUnlock = -2;
    r.unlockAmount = 0.95f;
    EconomyScene s(withRecord(r));
    openResult(s, LevelState::Win);
    EXPECT_TRUE(s.log->contains(ck::LogLevel::Warning, "TowerUnlock is negative"));
    const GameData after = s.record();
    EXPECT_EQ(after.TowerUnlock, -2);
    // The progress is still stored, 0.95 plus at least 0.1, while the negative counter is left as
    // it was and no castle is unlocked.
    EXPECT_GT(after.unlockAmount, 1);
}

TEST(Loader, WritesThePercentSignBeforeTheNumberWithTwoDigits) {
    GameData r;
    r.unlockAmount = 0.04f;
    EconomyScene s(withRecord(r));
    openResult(s, LevelState::Lose);
    // The first pass runs at once: 0.04 + one frame's time (1/64), shown as "%06".
    EXPECT_TRUE(s.result.percent->object().activeSelf());
    // 0.04 + 0.015625 = 0.055625, which is 5.56 percent and rounds to 6. The target is at least
    // 0.09, so this first pass cannot have reached it.
    EXPECT_EQ(percentText(s), "%06");
}

struct FormatCase {
    float value;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FormatCase.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.value << " reads " << c.text;
}

class TwoDigits : public testing::TestWithParam<FormatCase> {};

TEST_P(TwoDigits, RoundsToAWholeNumberOfAtLeastTwoDigits) {
    EXPECT_EQ(formatTwoDigits(GetParam().value), GetParam().text);
}

// Halves round away from zero: 2.5 gives "03", where rounding to even would give "02". The minus
// sign does not count towards the two digits, NaN and infinity read as "00", and 1e30 is held at
// the largest 32-bit integer.
INSTANTIATE_TEST_SUITE_P(Values, TwoDigits,
                         testing::Values(FormatCase{5.3f, "05"}, FormatCase{45.6f, "46"},
                                         FormatCase{100, "100"}, FormatCase{0, "00"},
                                         FormatCase{0.4f, "00"}, FormatCase{99.5f, "100"},
                                         FormatCase{2.5f, "03"}, FormatCase{-5, "-05"},
                                         FormatCase{std::numeric_limits<float>::quiet_NaN(), "00"},
                                         FormatCase{std::numeric_limits<float>::infinity(), "00"},
                                         FormatCase{1e30f, "2147483647"}));

// A scene with just a slider and the gift that drives it. The loop is built from the scene, so
// scene must stay declared before loop; the two pointers refer to components that live in the
// scene and do not own them.
class ExtraGiftScene {
public:
    explicit ExtraGiftScene(float speed) {
        ck::Object& o = scene.createObject("extraBouns");
        slider = &o.add<ck::Slider>(0.0f, 1.0f, 0.0f);
        gift = &o.add<ExtraGift>();
        gift->liner = ck::ref(*slider);
        gift->speedCounter = speed;
    }
    ck::Scene scene;
    ck::FrameLoop loop{scene};
    ck::Slider* slider = nullptr;
    ExtraGift* gift = nullptr;
};

TEST(ExtraGift, SwingsFromZeroToOneAndBackAtItsSpeed) {
    ExtraGiftScene g(2);
    constexpr float kStep = 1.0f / 32;  // 2 × 1/32 = 1/16 per frame: the ends are hit exactly
    for (int i = 0; i < 16; ++i) g.loop.advance(kStep);
    EXPECT_FLOAT_EQ(g.gift->value, 1);  // half a second up
    // Reaching the end does not turn the swing yet. The next frame flips pingPong first and then
    // moves, which is why it already reads 15/16.
    EXPECT_FALSE(g.gift->pingPong);
    EXPECT_FLOAT_EQ(g.slider->value(), 1);
    g.loop.advance(kStep);
    EXPECT_TRUE(g.gift->pingPong);
    EXPECT_FLOAT_EQ(g.gift->value, 1 - 1.0f / 16);
    // Fifteen more steps of 1/16 take 15/16 down to exactly 0; binary fractions leave no rounding
    // error.
    for (int i = 0; i < 15; ++i) g.loop.advance(kStep);
    EXPECT_FLOAT_EQ(g.gift->value, 0);  // and half a second down
    g.loop.advance(kStep);
    EXPECT_FALSE(g.gift->pingPong);
    EXPECT_FLOAT_EQ(g.gift->value, 1.0f / 16);
}

TEST(ExtraGift, OvershootsAnEndByAtMostOneFrameBeforeTurning) {
    // At speed 3 a step is 3/32, which does not divide 1: ten steps give 30/32 and the eleventh
    // gives 33/32, an overshoot of 1/32.
    ExtraGiftScene g(3);
    constexpr float kStep = 1.0f / 32;
    float highest = 0;
    float lowest = 1;
    for (int i = 0; i < 200; ++i) {
        g.loop.advance(kStep);
        highest = std::max(highest, g.gift->value);
        // The first way up is left out, so the lowest value comes from a swing back down and not
        // from the start near 0.
        if (i > 20) lowest = std::min(lowest, g.gift->value);
    }
    EXPECT_GE(highest, 1);
    EXPECT_LT(highest, 1 + 3 * kStep);
    EXPECT_LE(lowest, 0);
    EXPECT_GT(lowest, -3 * kStep);
    EXPECT_GE(g.slider->value(), 0);  // the slider itself clamps the overshoot
    EXPECT_LE(g.slider->value(), 1);
}

}  // namespace
