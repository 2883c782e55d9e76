// The ad system: the network advanced once per frame, and initialisation only with a key.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ad_system.h"
#include "platform/core/scene.h"
#include "platform/time/frame_loop.h"

namespace {

// Records what the system asks of its network.
class RecordingNetwork : public ck::AdNetwork {
public:
    void setInitCallback(ck::AdInitCallback) override {}
    // Copies the key, since the view need not outlive the call. No result is ever reported,
    // because setInitCallback drops its callback.
    void initialize(std::string_view key, ck::AdType) override { keys.emplace_back(key); }
    void setInterstitialCallbacks(ck::InterstitialCallbacks) override {}
    void cache(ck::AdType) override {}
    bool isLoaded(ck::AdType) const override { return false; }
    bool canShow(ck::AdType, std::string_view) const override { return false; }
    bool isPrecache(ck::AdType) const override { return false; }
    bool show(ck::AdType, std::string_view) override { return false; }
    bool isAutoCacheEnabled(ck::AdType) const override { return true; }
    void setAutoCache(ck::AdType, bool) override {}
    // The count shows how often the system advanced its network, whatever time each frame spanned.
    void advanceFrame() override { ++frames; }

    std::vector<std::string> keys;
    int frames = 0;
};

TEST(AdSystem, AdvancesTheNetworkOncePerFrame) {
    ck::Scene scene;
    auto network = std::make_shared<RecordingNetwork>();
    // The test keeps its own shared pointer to the network, so the count can still be read after
    // the system has been given it.
    scene.addSystem<ck::AdSystem>(network, std::string(48, 'b'));
    ck::FrameLoop loop(scene);
    for (int i = 0; i < 5; ++i) loop.advance(1.0f / 60);
    loop.advance(0);  // a frame of no time is still a frame
    // Five frames of 1/60 s plus the one of zero length.
    EXPECT_EQ(network->frames, 6);
}

TEST(AdSystem, InitialisesWithTheKeyItWasGiven) {
    auto network = std::make_shared<RecordingNetwork>();
    const std::string key(48, 'c');
    // No scene or loop is needed: initialize() reaches the network directly.
    ck::AdSystem ads(network, key);
    EXPECT_TRUE(ads.hasKey());
    EXPECT_TRUE(ads.initialize(ck::AdType::Interstitial));
    // Comparing the whole list proves both that the key arrives unchanged and that it is passed on
    // just once.
    EXPECT_EQ(network->keys, std::vector<std::string>{key});
}

TEST(AdSystem, WithoutAKeyOrANetworkNothingStarts) {
    auto network = std::make_shared<RecordingNetwork>();
    // A missing key and an empty one must behave alike: hasKey() is false and initialize()
    // refuses.
    for (const std::optional<std::string>& key :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        ck::AdSystem ads(network, key);
        EXPECT_FALSE(ads.hasKey());
        EXPECT_FALSE(ads.initialize(ck::AdType::Interstitial));
    }
    // Both systems shared this network, so an empty list shows that neither refusal reached it.
    EXPECT_TRUE(network->keys.empty());
    // The reverse case: a key is there, but with no network initialize() must still return false.
    ck::AdSystem none(nullptr, std::string(48, 'd'));
    EXPECT_EQ(none.network(), nullptr);
    EXPECT_FALSE(none.initialize(ck::AdType::Interstitial));
    none.endFrame(ck::Clock{});  // no network: nothing to advance
}

}  // namespace
