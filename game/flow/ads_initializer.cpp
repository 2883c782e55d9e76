// Interstitial ads: initialisation, the event log lines and the alternating offer at level ends.
#include "game/flow/ads_initializer.h"

#include <memory>
#include <string>

#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "platform/ads/ad_network.h"
#include "platform/ads/ad_system.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"

namespace {

// Runs interstitials along two paths. In the first, onFirstFrame starts the network and its
// completion callback leads to SomeMethod, which registers the handlers and caches the first ad.
// In the second, ShowInterstitial is called from outside and uses didntShowedLastTime to take
// turns. Both ask network() for access and stop when it returns null.
constexpr ck::AdType kInterstitial = ck::AdType::Interstitial;

// A handler that calls `method` on the component only while it still exists: the network keeps
// its callbacks longer than any one scene object.
template <class... Args>
std::function<void(Args...)> whileAlive(AdsInitializer& self,
                                        void (AdsInitializer::*method)(Args...)) {
    // The weak pointer tests whether the component still exists without prolonging its life. The
    // raw pointer is kept beside it because the method belongs to AdsInitializer, not to
    // ck::Component.
    std::weak_ptr<ck::Component> weak = self.weak_from_this();
    AdsInitializer* target = &self;
    return [weak, target, method](Args... args) {
        if (weak.lock()) (target->*method)(args...);
    };
}

}  // namespace

ck::AdNetwork* AdsInitializer::network() const {
    // Without a key the network was never initialised: there is nothing to ask it.
    ck::AdSystem* ads = scene().system<ck::AdSystem>();
    return ads && ads->hasKey() ? ads->network() : nullptr;
}

void AdsInitializer::log(const char* line) const {
    if (ck::Log* l = scene().system<ck::Log>()) l->info(line);
}

void AdsInitializer::onFirstFrame() {
    ck::AdSystem* ads = scene().system<ck::AdSystem>();
    // Asks the ad system directly instead of using network(), which returns null for a missing
    // network and a missing key alike; here each case gets its own log line.
    ck::AdNetwork* net = ads ? ads->network() : nullptr;
    if (!net) {
        log("Ads are off: this game runs without an ad network");
        return;
    }
    if (!ads->hasKey()) {
        log("Ads are off: no advertising application key was given");
        return;
    }
    // Set before initialize(), so the handler is in place however early the network reports back.
    net->setInitCallback(whileAlive(*this, &AdsInitializer::OnInitializationFinished));
    ads->initialize(kInterstitial);
}

void AdsInitializer::OnInitializationFinished(const ck::AdInitResult& e) {
    if (!e.succeeded()) {
        std::string line = "Ad network initialisation failed (";
        // Joins the errors with a separator before each one but the first: "A" and "B" become "A;
        // B".
        for (std::size_t i = 0; i < e.errors.size(); ++i) line += (i ? "; " : "") + e.errors[i];
        line += "); the game goes on without ads";
        if (ck::Log* l = scene().system<ck::Log>()) l->error(line);
    }
    // Reached after success and failure alike; a failure only adds the log line above.
    SomeMethod();
}

void AdsInitializer::SomeMethod() {
    ck::AdNetwork* net = network();
    if (!net) return;
    ck::InterstitialCallbacks callbacks;
    callbacks.onLoaded = whileAlive(*this, &AdsInitializer::OnInterstitialLoaded);
    callbacks.onFailedToLoad = whileAlive(*this, &AdsInitializer::OnInterstitialFailedToLoad);
    callbacks.onShown = whileAlive(*this, &AdsInitializer::OnInterstitialShown);
    callbacks.onShowFailed = whileAlive(*this, &AdsInitializer::OnInterstitialShowFailed);
    callbacks.onClosed = whileAlive(*this, &AdsInitializer::OnInterstitialClosed);
    callbacks.onClicked = whileAlive(*this, &AdsInitializer::OnInterstitialClicked);
    callbacks.onExpired = whileAlive(*this, &AdsInitializer::OnInterstitialExpired);
    // The handlers go in before the cache request, so the outcome of that first load finds them
    // registered.
    net->setInterstitialCallbacks(std::move(callbacks));
    net->cache(kInterstitial);
}

void AdsInitializer::ShowInterstitial() {
    // GameManager::instance and its level manager must exist by the time this is called.
    const GameData data = GameManager::instance->_levelManager->GetGameData();
    // Starting from false at level 3, the first call only arms the flag, the second tries to show
    // and the third arms it again. Calls below kFirstAdLevel arm it too, so after one of those the
    // first call at level 3 already tries.
    if (data.Lvl >= kFirstAdLevel && didntShowedLastTime) {
        // Cleared before anything is known about the network, so the turn is used up even when no
        // ad can be shown.
        didntShowedLastTime = false;
        ck::AdNetwork* net = network();
        if (!net) return;
        if (net->isLoaded(kInterstitial) && net->canShow(kInterstitial, kPlacement) &&
            !net->isPrecache(kInterstitial)) {
            net->show(kInterstitial, kPlacement);
            return;
        }
        // With no ad ready to show, a new one is requested only if the network does not cache by
        // itself.
        if (!net->isAutoCacheEnabled(kInterstitial)) net->cache(kInterstitial);
        return;
    }
    didntShowedLastTime = true;
}

void AdsInitializer::OnInterstitialLoaded(bool /*isPrecache*/) {
    log("Interstitial loaded");
}
void AdsInitializer::OnInterstitialFailedToLoad() {
    log("Interstitial failed to load");
}
void AdsInitializer::OnInterstitialShown() {
    log("Interstitial shown");
}
void AdsInitializer::OnInterstitialShowFailed() {
    log("Interstitial show failed");
}
void AdsInitializer::OnInterstitialClosed() {
    log("Interstitial closed");
}
void AdsInitializer::OnInterstitialClicked() {
    log("Interstitial clicked");
}
void AdsInitializer::OnInterstitialExpired() {
    log("Interstitial expired");
}
