// SimulatedAdNetwork: a deterministic stand-in for a real ad network, for headless runs and tests.
//
// Time is counted in frames (calls of advanceFrame()), never in wall-clock time, so a run with the
// same inputs raises the same events in the same frames. Each request finishes a fixed number of
// frames after it is made. All events are raised from advanceFrame(), in this order within a frame:
//
//   1. initialisation finished;
//   2. shown or show failed, the frame after a successful show() call;
//   3. clicked, then closed, while an interstitial is on screen;
//   4. loaded or failed to load, when a load is due;
//   5. expired, when a loaded interstitial's lifetime has run out.
//
// The network's state is updated before each event is raised, and a request made from inside an
// event (or anywhere else in frame k) becomes due in frame k + its delay at the earliest, never in
// the frame it was made in. With auto-cache on, the network starts a load by itself after a
// successful initialisation and whenever its interstitial is gone (closed, failed to show,
// expired); a failed load is not retried until the next cache() call or the next ad that is gone.
// There is one interstitial slot: a cache() while an ad is on screen takes effect once it closes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/ad_network.h"

namespace ck {

struct SimulatedAdOptions {
    int framesToInitialize = 1;  // initialize() -> initialisation finished (at least 1)
    int framesToLoad = 30;       // cache request -> loaded or failed to load (at least 1)
    bool autoCache = true;       // the initial auto-cache setting
    bool noFill = false;         // every load fails
    bool failShow = false;       // every show fails
    int framesShown = 180;       // shown -> closed (at least 1)
    int framesToClick = 0;       // shown -> clicked when below framesShown; 0: never clicked
    int framesToExpire = 0;      // loaded -> expired; 0: never expires
    bool precache = false;       // loaded interstitials are precache ones
    std::vector<std::string> placements = {"default"};  // the placements that may show ads
};

// Receives the network's diagnostic lines (never an application key).
using AdLogSink = std::function<void(std::string_view)>;

class SimulatedAdNetwork final : public AdNetwork {
public:
    explicit SimulatedAdNetwork(SimulatedAdOptions options = {}, AdLogSink log = {});

    void setInitCallback(AdInitCallback callback) override;
    void initialize(std::string_view appKey, AdType types) override;
    void setInterstitialCallbacks(InterstitialCallbacks callbacks) override;
    void cache(AdType types) override;
    bool isLoaded(AdType types) const override;
    bool canShow(AdType types, std::string_view placement) const override;
    bool isPrecache(AdType types) const override;
    bool show(AdType types, std::string_view placement) override;
    bool isAutoCacheEnabled(AdType types) const override;
    void setAutoCache(AdType types, bool enabled) override;
    void advanceFrame() override;

    // Frames advanced so far.
    long long frame() const { return frame_; }

    // An interstitial is on screen (between its shown and closed events). A window draws it as a
    // card of its own; headless nothing is drawn and it closes by itself as always.
    bool showingInterstitial() const { return slot_ == Slot::Showing; }
    // Frames until the interstitial on screen closes by itself (0 when none is shown).
    long long framesUntilClosed() const;
    // The player closes the interstitial on screen: it closes in the next frame, with the same
    // closed event (and reload) as when it runs out. Nothing happens when none is shown.
    void closeInterstitial();

private:
    enum class InitState { NotStarted, Pending, Ready, Failed };
    enum class Slot { Empty, Loading, Loaded, ShowRequested, Showing };

    bool serves(AdType types) const;
    void log(std::string_view line) const;
    void startLoad();
    void adGone();
    void finishInit();
    void stepShow();
    void stepLoad();
    void stepExpiry();

    SimulatedAdOptions options_;
    AdLogSink log_;
    AdInitCallback initCallback_;
    InterstitialCallbacks callbacks_;

    long long frame_ = 0;
    InitState init_ = InitState::NotStarted;
    long long initDue_ = 0;
    bool keyValid_ = false;
    AdType types_ = AdType::None;
    bool autoCache_ = true;

    Slot slot_ = Slot::Empty;
    long long due_ = 0;       // when the slot's current step finishes
    long long clickDue_ = 0;  // 0: no click coming
    bool loadedPrecache_ = false;
    bool cacheAfterShow_ = false;
    bool advancing_ = false;
};

}  // namespace ck
