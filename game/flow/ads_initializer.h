// AdsInitializer: the game's side of the interstitial advertisements.
//
// On its first frame it initialises the scene's ad network (ck::AdSystem) for interstitials; once
// the network reports that it has finished, it registers the seven interstitial event handlers,
// which only write a line to the log, and asks for a first interstitial. GameManager::GameOver
// calls ShowInterstitial at every level end: from level 3 on, every other call tries to show one.
// Without an ad system or without an application key, ads are off (one log line) and the game
// runs as usual; ShowInterstitial then keeps its alternation and the network calls do nothing.
#pragma once

#include "platform/core/component.h"

namespace ck {
class AdNetwork;
struct AdInitResult;
}  // namespace ck

class AdsInitializer : public ck::Cloneable<AdsInitializer> {
public:
    // The placement the game shows interstitials at.
    static constexpr const char* kPlacement = "default";
    // Levels below this never offer an interstitial.
    static constexpr int kFirstAdLevel = 3;

    // The network has finished initialising (successfully or not).
    void OnInitializationFinished(const ck::AdInitResult& e);
    // Registers the interstitial handlers and asks for the first interstitial.
    void SomeMethod();
    // The per-level-end offer; called by GameManager::GameOver only.
    void ShowInterstitial();

    void OnInterstitialLoaded(bool isPrecache);
    void OnInterstitialFailedToLoad();
    void OnInterstitialShown();
    void OnInterstitialShowFailed();
    void OnInterstitialClosed();
    void OnInterstitialClicked();
    void OnInterstitialExpired();

    void onFirstFrame() override;

private:
    ck::AdNetwork* network() const;
    void log(const char* line) const;

    // The last ShowInterstitial did not offer an interstitial; not stored, so a new run starts
    // disarmed.
    bool didntShowedLastTime = false;
};
