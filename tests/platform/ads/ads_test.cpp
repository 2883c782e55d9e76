// The simulated ad network: which events come, in which frames and in which order; refusal of bad
// application keys without leaking them; and where the key is taken from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ad_key.h"
#include "platform/ads/simulated_ad_network.h"

namespace {

using ck::AdType;
constexpr AdType kInterstitial = AdType::Interstitial;

// A well-formed key made up for the tests.
std::string testKey() {
    // Three times 16 lower-case hexadecimal digits give the 48 characters a valid key needs.
    std::string key;
    for (int i = 0; i < 3; ++i) key += "0123456789abcdef";
    return key;
}

// Drives a network and writes down every event as "name@frame", and every log line.
struct Harness {
    // Each log line is copied into a string, because the view is only lent for the length of the
    // call.
    explicit Harness(ck::SimulatedAdOptions options)
        : network(std::move(options), [this](std::string_view line) { logs.emplace_back(line); }) {}

    // The frame is read from the network's own counter at the moment of the event, so "loaded@11"
    // means that the eleventh advanceFrame() raised it. The tests compare these strings and so
    // check order and timing together.
    void record(const std::string& name) {
        events.push_back(name + "@" + std::to_string(network.frame()));
    }

    // Subscribes the way the game does: interstitial callbacks only once initialisation is done.
    void start(std::string_view key, bool cacheWhenReady) {
        // The callback is set before initialize() is called, so the result can't be missed. After
        // a failure it returns before subscribing, and no interstitial event is recorded from then
        // on.
        network.setInitCallback([this, cacheWhenReady](const ck::AdInitResult& result) {
            record(result.succeeded() ? "initialized" : "init failed: " + result.errors.at(0));
            if (!result.succeeded()) return;
            network.setInterstitialCallbacks({
                .onLoaded = [this](bool precache) { record(precache ? "loaded(pre)" : "loaded"); },
                .onFailedToLoad = [this] { record("failed to load"); },
                .onShown = [this] { record("shown"); },
                .onShowFailed = [this] { record("show failed"); },
                .onClosed = [this] { record("closed"); },
                .onClicked = [this] { record("clicked"); },
                .onExpired = [this] { record("expired"); },
            });
            // Comes after the subscription, so the outcome of this load is recorded. The load
            // counts from the frame of initialisation: ready at 2 with 30 frames to load gives
            // "loaded@32".
            if (cacheWhenReady) network.cache(kInterstitial);
        });
        network.initialize(key, kInterstitial);
    }

    // The network moves only through these calls, so all times in the tests are whole frames and
    // don't depend on real time.
    void advance(int frames) {
        for (int i = 0; i < frames; ++i) network.advanceFrame();
    }

    ck::SimulatedAdNetwork network;
    std::vector<std::string> events;
    std::vector<std::string> logs;
};

using Events = std::vector<std::string>;

TEST(SimulatedAdNetwork, InitCacheLoadShowCloseInOrderAndOnTime) {
    Harness h({.framesToInitialize = 2, .framesToLoad = 30, .autoCache = false, .framesShown = 5});
    h.start(testKey(), /*cacheWhenReady=*/true);
    h.advance(1);
    EXPECT_TRUE(h.events.empty()) << "initialisation must take two frames";
    h.advance(1);
    EXPECT_EQ(h.events, Events{"initialized@2"});
    EXPECT_FALSE(h.network.isLoaded(kInterstitial));

    h.advance(30);
    EXPECT_EQ(h.events, (Events{"initialized@2", "loaded@32"}));
    EXPECT_TRUE(h.network.isLoaded(kInterstitial));
    EXPECT_TRUE(h.network.canShow(kInterstitial, "default"));
    EXPECT_FALSE(h.network.isPrecache(kInterstitial));

    // An accepted show() empties the slot at once, while its event waits for the next frame. Shown
    // at 33 and on screen for 5 frames, the ad closes at 38.
    ASSERT_TRUE(h.network.show(kInterstitial, "default"));
    EXPECT_FALSE(h.network.isLoaded(kInterstitial));
    EXPECT_FALSE(h.network.show(kInterstitial, "default")) << "nothing left to show";
    EXPECT_EQ(h.events.size(), 2u) << "shown is raised by the next frame, not by show()";
    // Far longer than the 30 frames a load takes, so an unwanted reload after the close would
    // appear in the list.
    h.advance(100);
    EXPECT_EQ(h.events, (Events{"initialized@2", "loaded@32", "shown@33", "closed@38"}))
        << "auto-cache is off: nothing reloads after the close";
    EXPECT_FALSE(h.network.isLoaded(kInterstitial));
}

// Each load counts from the event that started it: ready at 1 and 10 frames to load give 11. The
// show made there appears at 12, closes 3 frames later at 15, and the reload ends at 25.
TEST(SimulatedAdNetwork, AutoCacheLoadsAfterInitAndAfterEachClose) {
    Harness h({.framesToInitialize = 1, .framesToLoad = 10, .framesShown = 3});
    ASSERT_TRUE(h.network.isAutoCacheEnabled(kInterstitial));
    h.start(testKey(), /*cacheWhenReady=*/false);
    h.advance(11);
    EXPECT_EQ(h.events, (Events{"initialized@1", "loaded@11"}));

    ASSERT_TRUE(h.network.show(kInterstitial, "default"));
    h.advance(20);
    EXPECT_EQ(h.events,
              (Events{"initialized@1", "loaded@11", "shown@12", "closed@15", "loaded@25"}));
}

TEST(SimulatedAdNetwork, CacheWhileLoadingOrLoadedAddsNoSecondLoad) {
    Harness h({.framesToLoad = 10});
    h.start(testKey(), /*cacheWhenReady=*/true);  // auto-cache already started a load
    h.advance(5);
    // Frame 5, in the middle of the load begun at 1. If this call restarted the load, it would end
    // at 15 and not at 11.
    h.network.cache(kInterstitial);
    h.advance(10);
    // Frame 15, with an ad in the slot. The 50 frames after it leave room for a second load to
    // show itself.
    h.network.cache(kInterstitial);
    h.advance(50);
    EXPECT_EQ(h.events, (Events{"initialized@1", "loaded@11"}));
}

TEST(SimulatedAdNetwork, NoFillFailsEveryLoad) {
    Harness h({.framesToLoad = 10, .noFill = true});
    h.start(testKey(), /*cacheWhenReady=*/false);
    h.advance(11);
    EXPECT_EQ(h.events, (Events{"initialized@1", "failed to load@11"}));
    EXPECT_FALSE(h.network.isLoaded(kInterstitial));
    EXPECT_FALSE(h.network.show(kInterstitial, "default"));
    h.advance(50);
    EXPECT_EQ(h.events.size(), 2u) << "a failed load is not retried by itself";
    // Frame 61: an explicit cache() does try again after a failure, and that load fails 10 frames
    // later, at 71.
    h.network.cache(kInterstitial);
    h.advance(10);
    EXPECT_EQ(h.events.back(), "failed to load@71");
}

// A failed show uses up the ad as a close does: the failure comes at 12, one frame after show(),
// and auto-cache loads the next ad by 22.
TEST(SimulatedAdNetwork, FailShowRaisesShowFailedAndReloads) {
    Harness h({.framesToLoad = 10, .failShow = true});
    h.start(testKey(), /*cacheWhenReady=*/false);
    h.advance(11);
    ASSERT_TRUE(h.network.show(kInterstitial, "default"));
    h.advance(11);
    EXPECT_EQ(h.events, (Events{"initialized@1", "loaded@11", "show failed@12", "loaded@22"}));
}

TEST(SimulatedAdNetwork, ClickComesBeforeCloseAndExpiryEmptiesTheSlot) {
    Harness h({.framesToLoad = 10, .framesShown = 5, .framesToClick = 2, .framesToExpire = 4});
    h.start(testKey(), /*cacheWhenReady=*/false);
    h.advance(15);  // loads at 11, expires at 15 and reloads
    EXPECT_EQ(h.events, (Events{"initialized@1", "loaded@11", "expired@15"}));
    EXPECT_FALSE(h.network.isLoaded(kInterstitial));
    h.advance(10);
    // Frame 25, when the second ad has just loaded. It would expire at 29, but once shown it no
    // longer can: the click comes at 26 + 2 = 28 and the close at 26 + 5 = 31, with no expiry
    // between them.
    ASSERT_TRUE(h.network.show(kInterstitial, "default"));
    h.advance(6);
    EXPECT_EQ(h.events, (Events{"initialized@1", "loaded@11", "expired@15", "loaded@25", "shown@26",
                                "clicked@28", "closed@31"}));
}

TEST(SimulatedAdNetwork, PrecacheInterstitialsSaySo) {
    Harness h({.framesToLoad = 3, .precache = true});
    h.start(testKey(), /*cacheWhenReady=*/false);
    // One frame to initialise and three to load.
    h.advance(4);
    EXPECT_EQ(h.events.back(), "loaded(pre)@4");
    EXPECT_TRUE(h.network.isPrecache(kInterstitial));
}

TEST(SimulatedAdNetwork, UnknownPlacementAndOnScreenAdForbidShows) {
    Harness h({.framesToLoad = 3, .framesShown = 10});
    h.start(testKey(), /*cacheWhenReady=*/false);
    h.advance(4);
    EXPECT_FALSE(h.network.canShow(kInterstitial, "level-end"));
    EXPECT_FALSE(h.network.show(kInterstitial, "level-end"));
    EXPECT_TRUE(h.network.isLoaded(kInterstitial)) << "a refused show keeps the ad";
    ASSERT_TRUE(h.network.show(kInterstitial, "default"));
    // Still frame 4, before the shown event, and a further show is already ruled out.
    EXPECT_FALSE(h.network.canShow(kInterstitial, "default"));
}

TEST(SimulatedAdNetwork, CacheWhileShowingLoadsAfterTheClose) {
    Harness h({.framesToLoad = 3, .autoCache = false, .framesShown = 5});
    h.start(testKey(), /*cacheWhenReady=*/true);
    h.advance(4);
    ASSERT_TRUE(h.network.show(kInterstitial, "default"));
    h.advance(2);
    // Frame 6, while the ad is on screen from 5 to 10. The request is kept, not dropped, and the
    // load starts at the close: 10 + 3 = 13. Auto-cache is off, so only this call can have caused
    // it.
    h.network.cache(kInterstitial);
    h.advance(20);
    EXPECT_EQ(h.events, (Events{"initialized@1", "loaded@4", "shown@5", "closed@10", "loaded@13"}));
}

TEST(SimulatedAdNetwork, EnablingAutoCacheAfterInitStartsALoad) {
    Harness h({.framesToLoad = 3, .autoCache = false});
    h.start(testKey(), /*cacheWhenReady=*/false);
    h.advance(10);
    EXPECT_EQ(h.events, Events{"initialized@1"});
    // Frame 10. With auto-cache off nothing had loaded until now; switching it on starts a load by
    // itself, without a cache() call, and that ends at 13.
    h.network.setAutoCache(kInterstitial, true);
    EXPECT_TRUE(h.network.isAutoCacheEnabled(kInterstitial));
    h.advance(3);
    EXPECT_EQ(h.events.back(), "loaded@13");
}

TEST(SimulatedAdNetwork, NothingBeforeInitialisationAndSecondInitIgnored) {
    Harness h({.framesToInitialize = 5, .framesToLoad = 3, .autoCache = false});
    h.network.cache(kInterstitial);  // before initialize(): ignored, not queued
    h.start(testKey(), /*cacheWhenReady=*/false);
    h.network.cache(kInterstitial);  // still initialising: ignored as well
    // The repeated call neither restarts the wait nor yields a second result: the one event still
    // comes at 5.
    h.network.initialize(testKey(), kInterstitial);
    h.advance(20);
    // A queued cache would have loaded at 5 + 3 = 8, well within the 20 frames, so its absence
    // shows that both early calls were dropped.
    EXPECT_EQ(h.events, Events{"initialized@5"});
    EXPECT_EQ(h.logs.size(), 4u);  // two ignored caches, the repeated initialise, ready
}

class BadKey : public ::testing::TestWithParam<std::string> {};

// Runs for each malformed key below. The refusal must come through the callback in frame 1, like a
// success would, and later calls must not bring the network to life.
TEST_P(BadKey, InitialisationFailsAndTheNetworkStaysUnusable) {
    const std::string key = GetParam();
    Harness h({.framesToLoad = 3});
    h.start(key, /*cacheWhenReady=*/true);
    h.network.cache(kInterstitial);
    h.advance(50);
    EXPECT_EQ(h.events, Events{"init failed: invalid application key@1"});
    h.network.cache(kInterstitial);
    // On an initialised network this starts a load; after a failed initialisation it must not.
    h.network.setAutoCache(kInterstitial, true);
    h.advance(50);
    EXPECT_EQ(h.events.size(), 1u);
    // These checks are needed beside the event count: a failed start subscribes no interstitial
    // callbacks, so a load would leave no trace in the events.
    EXPECT_FALSE(h.network.isLoaded(kInterstitial));
    EXPECT_FALSE(h.network.canShow(kInterstitial, "default"));
    EXPECT_FALSE(h.network.show(kInterstitial, "default"));
    // Without a log line the loop below would check nothing and pass.
    ASSERT_FALSE(h.logs.empty());
    for (const std::string& line : h.logs) {
        // Shorter keys are skipped, since an empty search text is found in every line and would
        // fail the check.
        if (key.size() >= 8) {
            // Looking for the first eight characters also catches a line that prints only the
            // start of the key.
            EXPECT_EQ(line.find(key.substr(0, 8)), std::string::npos) << line;
        }
    }
}

// The first two keys break only the length rule. The next three are all 48 characters long, so
// only the check of the alphabet can refuse them.
INSTANTIATE_TEST_SUITE_P(Keys, BadKey,
                         ::testing::Values(testKey().substr(1),                // 47 characters
                                           testKey() + "0",                    // 49 characters
                                           "ABCDEF" + testKey().substr(6),     // upper case
                                           testKey().substr(0, 47) + "g",      // not hexadecimal
                                           "zzzzzzzz" + std::string(40, ' '),  // spaces
                                           std::string()));

TEST(AdKey, ValidatesLengthAndAlphabet) {
    EXPECT_TRUE(ck::isValidAdKey(testKey()));
    EXPECT_TRUE(ck::isValidAdKey(std::string(48, 'f')));
    EXPECT_FALSE(ck::isValidAdKey(std::string(48, 'F')));
    EXPECT_FALSE(ck::isValidAdKey(std::string(47, 'a')));
    EXPECT_FALSE(ck::isValidAdKey(std::string(49, 'a')));
    // The null character counts towards the length of a std::string, so this one has 48 characters
    // and must fail on its alphabet. Code that measured it as a C string would see 47.
    EXPECT_FALSE(ck::isValidAdKey(std::string(47, 'a') + '\0'));
    EXPECT_FALSE(ck::isValidAdKey(""));
}

TEST(AdKey, PicksCommandLineThenEnvironmentThenBuild) {
    // The environment value is a plain pointer, as std::getenv returns it, where null means that
    // the variable is unset.
    struct Case {
        std::optional<std::string> commandLine;
        const char* environment;
        std::string build;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"cli", "env", "build", "cli"},
        {std::nullopt, "env", "build", "env"},
        {"", "env", "build", "env"},  // an empty value counts as missing
        {std::nullopt, nullptr, "build", "build"},
        {std::nullopt, "", "build", "build"},
        {std::nullopt, nullptr, "", std::nullopt},
        {"cli", nullptr, "", "cli"},
    };
    for (const Case& c : cases) {
        // With no source left the result is nullopt, not an empty string. The message replaces a
        // null environment pointer, which must not be streamed.
        EXPECT_EQ(ck::pickAdKey(c.commandLine, c.environment, c.build), c.expected)
            << "cli=" << c.commandLine.value_or("<none>")
            << " env=" << (c.environment ? c.environment : "<unset>") << " build=" << c.build;
    }
}

// Changes the environment of the whole process, so the earlier value is saved first and put back
// at the end.
TEST(AdKey, ResolvesFromTheRealEnvironment) {
    const char* saved = std::getenv(ck::kAdKeyEnvironmentVariable);
    // Copied into a string, because the pointer from getenv may no longer be valid once setenv or
    // unsetenv has run.
    const std::optional<std::string> restore =
        saved ? std::optional<std::string>(saved) : std::nullopt;
    // The expectation follows the build the test runs in: with a built-in key that key is the last
    // resort, without one the result is nullopt.
    const std::optional<std::string> fromBuild =
        ck::builtInAdKey().empty() ? std::nullopt : std::optional<std::string>(ck::builtInAdKey());

    ::setenv(ck::kAdKeyEnvironmentVariable, "from-env", 1);
    // Neither "from-cli" nor "from-env" is a well-formed key: resolving only picks the source, and
    // the format is checked elsewhere, by isValidAdKey and at initialisation.
    EXPECT_EQ(ck::resolveAdKey("from-cli"), "from-cli");
    EXPECT_EQ(ck::resolveAdKey(std::nullopt), "from-env");
    ::unsetenv(ck::kAdKeyEnvironmentVariable);
    EXPECT_EQ(ck::resolveAdKey(std::nullopt), fromBuild);
    EXPECT_EQ(ck::resolveAdKey("from-cli"), "from-cli");

    // The variable is already unset here, so there is nothing to do if it was unset before the
    // test.
    if (restore) ::setenv(ck::kAdKeyEnvironmentVariable, restore->c_str(), 1);
}

}  // namespace

namespace {

TEST(SimulatedAdNetwork, ThePlayerClosingTheAdSendsClosedInTheNextFrameAndReloads) {
    Harness h({.framesToInitialize = 1, .framesToLoad = 3, .autoCache = true, .framesShown = 100});
    h.start(testKey(), /*cacheWhenReady=*/false);
    h.advance(4);
    ASSERT_TRUE(h.network.show(kInterstitial, "default"));
    // Frame 4: show() was accepted but the ad appears only at 5. The early close must not be
    // remembered, or the ad would not have its full 100 frames left below.
    h.network.closeInterstitial();  // not on screen yet: nothing to close
    h.advance(1);
    ASSERT_TRUE(h.network.showingInterstitial());
    EXPECT_EQ(h.network.framesUntilClosed(), 100);
    h.advance(10);
    EXPECT_EQ(h.network.framesUntilClosed(), 90);
    // Frame 15, with 90 frames still to run. The close is raised at 16, and auto-cache counts its
    // 3 frames from there, giving "loaded@19".
    h.network.closeInterstitial();
    EXPECT_TRUE(h.network.showingInterstitial()) << "the close is an event of the next frame";
    h.advance(1);
    EXPECT_FALSE(h.network.showingInterstitial());
    EXPECT_EQ(h.network.framesUntilClosed(), 0);
    h.advance(3);
    EXPECT_EQ(h.events,
              (Events{"initialized@1", "loaded@4", "shown@5", "closed@16", "loaded@19"}));
    h.network.closeInterstitial();  // nothing on screen: changes nothing
    // Longer than the 100 frames an ad is shown, so neither a leftover close of the first ad nor
    // an effect of the last call could stay hidden.
    h.advance(200);
    EXPECT_EQ(h.events.size(), 5u);
}

}  // namespace
