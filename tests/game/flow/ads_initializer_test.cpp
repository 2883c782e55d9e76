// Interstitial ads: initialisation on the first frame, the event log lines, and the alternating
// offer at level ends from level 3 on, on the simulated network.
#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/flow/ads_initializer.h"
#include "platform/ads/ad_system.h"
#include "platform/ads/simulated_ad_network.h"
#include "tests/game/castle/economy_scene.h"

namespace {

using economy_test::EconomyScene;

// A key of the valid form, made at run time so that no key is written in the code.
std::string testKey() {
    // The bad key in the last group of tests also has 48 characters (10 + 38), so length alone
    // does not tell the two apart.
    return std::string(48, 'a');
}

// The simulated network, counting the questions the game asks it.
class CountingNetwork : public ck::AdNetwork {
public:
    // The options are taken by value and moved into the inner network, which does the real
    // simulation; this class only adds to its counters and passes each call on.
    explicit CountingNetwork(ck::SimulatedAdOptions o) : inner(std::move(o)) {}

    void setInitCallback(ck::AdInitCallback c) override { inner.setInitCallback(std::move(c)); }
    void initialize(std::string_view key, ck::AdType t) override {
        ++initializeCalls;
        inner.initialize(key, t);
    }
    void setInterstitialCallbacks(ck::InterstitialCallbacks c) override {
        ++callbackSets;
        inner.setInterstitialCallbacks(std::move(c));
    }
    void cache(ck::AdType t) override {
        ++cacheCalls;
        inner.cache(t);
    }
    // This counter is how the tests see an attempt: the game puts this question to the network at
    // a level end whose turn it is, whether or not anything is ready.
    bool isLoaded(ck::AdType t) const override {
        ++isLoadedCalls;
        return inner.isLoaded(t);
    }
    bool canShow(ck::AdType t, std::string_view p) const override { return inner.canShow(t, p); }
    bool isPrecache(ck::AdType t) const override { return inner.isPrecache(t); }
    bool show(ck::AdType t, std::string_view p) override {
        ++showCalls;
        return inner.show(t, p);
    }
    bool isAutoCacheEnabled(ck::AdType t) const override { return inner.isAutoCacheEnabled(t); }
    void setAutoCache(ck::AdType t, bool on) override { inner.setAutoCache(t, on); }
    void advanceFrame() override { inner.advanceFrame(); }

    // Public so that a test can ask the inner network directly, for example whether an
    // interstitial is loaded, without raising the counters it is about to compare.
    ck::SimulatedAdNetwork inner;
    int initializeCalls = 0, callbackSets = 0, cacheCalls = 0, showCalls = 0;
    // Mutable because isLoaded is const in the interface and still has to count.
    mutable int isLoadedCalls = 0;
};

// An aggregate, so tests name just the fields they change, as in {.level = 3}. A key of nullopt
// stands for a game started without a key.
struct AdOptions {
    std::int32_t level = 1;
    std::optional<std::string> key = testKey();
    ck::SimulatedAdOptions network = fastNetwork();

    // Short times keep the tests to a few frames: 2 frames to load and 3 on screen, so the usual
    // s.frames(3) after construction leaves an interstitial ready.
    static ck::SimulatedAdOptions fastNetwork() {
        ck::SimulatedAdOptions o;
        o.framesToLoad = 2;
        o.framesShown = 3;
        return o;
    }
};

class AdScene {
public:
    // The order matters: the ad system and the ads object must both be in the scene before the
    // frame at the end, because that frame starts initialisation. The member s is built first,
    // with the level already in its record.
    explicit AdScene(const AdOptions& o = {}) : s(levelOptions(o.level)) {
        network = std::make_shared<CountingNetwork>(o.network);
        // The scene's ad system shares this network with the test, so the counters stay readable
        // while the game uses it.
        s.scene.addSystem<ck::AdSystem>(network, o.key);
        ads = buildAdsObject(s.scene, s.gm());
        s.frame();  // the first frame starts initialisation
    }

    static economy_test::Options levelOptions(std::int32_t level) {
        economy_test::Options opt;
        opt.record.Lvl = level;
        return opt;
    }
    // Reads the record back and changes the level alone, so coins already earned by earlier level
    // ends are kept.
    void setLevel(std::int32_t level) {
        GameData d = s.record();
        d.Lvl = level;
        s.setRecord(d);
    }
    // Whether this level end asked the network for an interstitial.
    bool levelEndAttempts() {
        // Compares the isLoaded count and not the show count, because an attempt with nothing
        // ready asks but shows nothing. Calling this has effects: it plays out a win with its
        // reward and moves the alternation on, so callers that need an attempt call it twice.
        const int before = network->isLoadedCalls;
        s.gm().GameOver(LevelState::Win);
        return network->isLoadedCalls > before;
    }

    EconomyScene s;
    std::shared_ptr<CountingNetwork> network;
    ck::Ref<AdsInitializer> ads;
};

TEST(Ads, InitialiseOnTheFirstFrameThenRegisterAndAskForAnInterstitial) {
    AdScene a;
    EXPECT_EQ(a.network->initializeCalls, 1);
    // The network reports the end of initialisation from its frame; the handlers and the first
    // request follow.
    EXPECT_EQ(a.network->callbackSets, 1);
    EXPECT_EQ(a.network->cacheCalls, 1);
    // One frame more than the 2 the network needs to load.
    a.s.frames(3);
    EXPECT_TRUE(a.s.log->contains("Interstitial loaded"));
    EXPECT_TRUE(a.network->inner.isLoaded(ck::AdType::Interstitial));
    EXPECT_FALSE(a.s.log->contains(testKey()));
}

// Three level ends in a row at each level would catch an attempt on either turn of the
// alternation.
TEST(Ads, LevelsOneAndTwoNeverAskForAnInterstitial) {
    AdScene a;
    a.s.frames(3);
    for (std::int32_t level : {1, 2}) {
        a.setLevel(level);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(a.levelEndAttempts()) << level;
    }
    EXPECT_EQ(a.network->isLoadedCalls, 0);
    EXPECT_EQ(a.network->showCalls, 0);
}

// Levels 3, 5 and 7 attempt, which gives the 3 shows. Level 3 attempts at once here, after level
// ends at 1 and 2, while a scene that starts at level 3 attempts at its second level end; the
// early levels therefore affect whose turn it is.
TEST(Ads, FromLevelThreeEveryOtherLevelEndMakesAnAttempt) {
    AdScene a;
    a.s.frames(3);
    std::vector<bool> attempts;
    for (std::int32_t level = 1; level <= 7; ++level) {
        a.setLevel(level);
        attempts.push_back(a.levelEndAttempts());
        // Ten frames cover the 3 on screen and the 2 for loading, so the next attempt finds an
        // interstitial ready.
        a.s.frames(10);  // the shown interstitial closes and the next one loads
    }
    EXPECT_EQ(attempts, (std::vector<bool>{false, false, true, false, true, false, true}));
    EXPECT_EQ(a.network->showCalls, 3);
    EXPECT_TRUE(a.s.log->contains("Interstitial shown"));
    EXPECT_TRUE(a.s.log->contains("Interstitial closed"));
}

// Odd and even levels are both tried, so the alternation is shown to follow the level ends and not
// the level number. The test accepts either order within the pair.
TEST(Ads, TwoLevelEndsAtLevelThreeOrMoreMakeExactlyOneAttempt) {
    for (std::int32_t level : {3, 4, 12}) {
        AdScene a({.level = level});
        a.s.frames(3);
        const bool first = a.levelEndAttempts();
        const bool second = a.levelEndAttempts();
        EXPECT_NE(first, second) << level;
        EXPECT_EQ(a.network->isLoadedCalls, 1) << level;
    }
}

TEST(Ads, ALossTakesItsTurnLikeAWin) {
    AdScene a({.level = 3});
    a.s.frames(3);
    const int before = a.network->isLoadedCalls;
    // Two lost level ends as the screens run them.
    a.s.flow.uiManager->GameOver(LevelState::Lose);
    a.s.flow.uiManager->GameOver(LevelState::Lose);
    EXPECT_EQ(a.network->isLoadedCalls - before, 1);
    // The interstitial had loaded in the 3 frames before, so the single attempt also leads to a
    // show.
    EXPECT_EQ(a.network->showCalls, 1);
}

TEST(Ads, WithAutoCacheOnAnAttemptWithoutAReadyInterstitialRequestsNothing) {
    AdOptions o{.level = 3};
    o.network.noFill = true;
    AdScene a(o);
    a.s.frames(3);
    EXPECT_TRUE(a.s.log->contains("Interstitial failed to load"));
    // Taken after the failed load, so any rise from here on comes from the level ends.
    const int caches = a.network->cacheCalls;
    // The first level end has no turn in a scene that starts at level 3; the second must attempt,
    // or the counts below would prove nothing.
    a.levelEndAttempts();
    ASSERT_TRUE(a.levelEndAttempts());
    EXPECT_EQ(a.network->cacheCalls, caches);
    EXPECT_EQ(a.network->showCalls, 0);
}

// The counterpart of the test above: with the network not reloading by itself, the attempt has to
// make the request, and exactly one.
TEST(Ads, WithAutoCacheOffAnAttemptWithoutAReadyInterstitialRequestsOne) {
    AdOptions o{.level = 3};
    o.network.autoCache = false;
    o.network.noFill = true;
    AdScene a(o);
    a.s.frames(3);
    const int caches = a.network->cacheCalls;
    a.levelEndAttempts();
    ASSERT_TRUE(a.levelEndAttempts());
    EXPECT_EQ(a.network->cacheCalls, caches + 1);
}

// The attempt is made and uses its turn, but a precache interstitial counts as not good enough to
// show.
TEST(Ads, APrecacheInterstitialIsNotShown) {
    AdOptions o{.level = 3};
    o.network.precache = true;
    AdScene a(o);
    a.s.frames(3);
    a.levelEndAttempts();
    ASSERT_TRUE(a.levelEndAttempts());
    EXPECT_EQ(a.network->showCalls, 0);
}

TEST(Ads, AnAttemptBeforeInitialisationFinishesStillAsksAndUsesItsTurn) {
    AdOptions o{.level = 3};
    // Only the constructor's single frame has run, far short of 50, so the handlers are not yet
    // registered when the level ends come.
    o.network.framesToInitialize = 50;
    AdScene a(o);
    a.levelEndAttempts();
    EXPECT_TRUE(a.levelEndAttempts());
    EXPECT_EQ(a.network->callbackSets, 0);
    // The third level end makes no attempt, which shows that the second used up its turn although
    // nothing could be shown.
    EXPECT_FALSE(a.levelEndAttempts());
}

struct EventCase {
    const char* line;
    ck::SimulatedAdOptions network;
};

// GoogleTest finds this by argument-dependent lookup and prints the log line as the parameter;
// without it the struct would appear as raw bytes.
void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.line;
}

// Takes a plain function pointer, which the captureless lambdas below convert to. Each case starts
// from the fast network and changes only what its event needs.
ck::SimulatedAdOptions with(void (*change)(ck::SimulatedAdOptions&)) {
    ck::SimulatedAdOptions o = AdOptions::fastNetwork();
    change(o);
    return o;
}

class AdEvents : public testing::TestWithParam<EventCase> {};

// One path serves all the cases: 3 frames to load, two level ends for one attempt, then 20 frames
// in which a shown interstitial can be clicked and closed.
TEST_P(AdEvents, EachInterstitialEventWritesItsLine) {
    AdOptions o{.level = 3};
    o.network = GetParam().network;
    AdScene a(o);
    a.s.frames(3);
    a.levelEndAttempts();
    a.levelEndAttempts();
    a.s.frames(20);
    EXPECT_TRUE(a.s.log->contains(ck::LogLevel::Info, GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AdEvents,
    testing::Values(EventCase{"Interstitial loaded", AdOptions::fastNetwork()},
                    EventCase{"Interstitial failed to load",
                              with([](ck::SimulatedAdOptions& o) { o.noFill = true; })},
                    EventCase{"Interstitial shown", AdOptions::fastNetwork()},
                    EventCase{"Interstitial show failed",
                              with([](ck::SimulatedAdOptions& o) { o.failShow = true; })},
                    EventCase{"Interstitial closed", AdOptions::fastNetwork()},
                    EventCase{"Interstitial clicked", with([](ck::SimulatedAdOptions& o) {
                                  // The click at frame 2 has to fall within the 5 frames on
                                  // screen.
                                  o.framesShown = 5;
                                  o.framesToClick = 2;
                              })},
                    EventCase{"Interstitial expired",
                              with([](ck::SimulatedAdOptions& o) { o.framesToExpire = 1; })}));

TEST(AdsOff, WithoutAKeyAdsAreOffWithOneLineAndLevelEndsGoOn) {
    AdScene a({.level = 3, .key = std::nullopt});
    a.s.frames(3);
    EXPECT_EQ(a.network->initializeCalls, 0);
    int lines = 0;
    // Counts matching lines instead of using contains, since the point is that the message appears
    // once and not at every frame or level end.
    for (const ck::LogLine& l : a.s.log->lines())
        lines += l.text.find("Ads are off") != std::string::npos;
    EXPECT_EQ(lines, 1);
    a.levelEndAttempts();
    a.levelEndAttempts();
    EXPECT_EQ(a.network->isLoadedCalls, 0);
    // Each win at level 3 without kills pays 60, so the rewards are still paid with ads off.
    EXPECT_EQ(a.s.record().Coin, GameData{}.Coin + 2 * 60);
}

TEST(AdsOff, ABadKeyFailsInitialisationWithAClearLineAndNeverLogsTheKey) {
    const std::string badKey = "not-a-key-" + std::string(38, 'Z');
    AdScene a({.level = 3, .key = badKey});
    a.s.frames(5);
    EXPECT_TRUE(a.s.log->contains(ck::LogLevel::Error, "initialisation failed"));
    EXPECT_TRUE(a.s.log->contains("invalid application key"));
    EXPECT_FALSE(a.s.log->contains(badKey));
    EXPECT_FALSE(a.s.log->contains("Interstitial loaded"));
    a.levelEndAttempts();
    // The attempt is still made after the failed initialisation; it finds nothing loaded, so
    // nothing is shown.
    EXPECT_TRUE(a.levelEndAttempts());
    EXPECT_EQ(a.network->showCalls, 0);
}

// Uses EconomyScene directly because AdScene always adds an ad system. Each win at level 1 without
// kills pays 20.
TEST(AdsOff, AGameWithoutAnAdSystemRunsAndKeepsTheAlternation) {
    EconomyScene s;
    buildAdsObject(s.scene, s.gm());
    s.frames(2);
    EXPECT_TRUE(s.log->contains("Ads are off"));
    s.gm().GameOver(LevelState::Win);
    s.gm().GameOver(LevelState::Win);
    EXPECT_EQ(s.record().Coin, GameData{}.Coin + 2 * 20);
}

}  // namespace
