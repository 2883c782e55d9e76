// The simulated ad network's state machine: one initialisation and one interstitial slot, each
// step finishing a fixed number of frames after it starts.
#include "platform/ads/simulated_ad_network.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/ads/ad_key.h"

namespace ck {

namespace {

constexpr const char* kInvalidKeyError = "invalid application key";

// Calls a copy of the callback, so that a callback replacing the callbacks does not destroy the
// function that is running.
template <class Callback, class... Args>
void raise(const Callback& callback, const Args&... args) {
    Callback copy = callback;
    // An unset callback is skipped, because calling an empty std::function throws.
    if (copy) copy(args...);
}

}  // namespace

SimulatedAdNetwork::SimulatedAdNetwork(SimulatedAdOptions options, AdLogSink log)
    : options_(std::move(options)), log_(std::move(log)) {
    // Every stage lasts at least one frame, so no outcome is due in the frame that started it;
    // zero and negative settings count as 1.
    options_.framesToInitialize = std::max(options_.framesToInitialize, 1);
    options_.framesToLoad = std::max(options_.framesToLoad, 1);
    options_.framesShown = std::max(options_.framesShown, 1);
    autoCache_ = options_.autoCache;
}

void SimulatedAdNetwork::setInitCallback(AdInitCallback callback) {
    initCallback_ = std::move(callback);
}

void SimulatedAdNetwork::initialize(std::string_view appKey, AdType types) {
    if (init_ != InitState::NotStarted) {
        log("ads: initialise called again; ignored");
        return;
    }
    // Only the verdict is kept: the key itself has no use in a simulation and must not leak.
    keyValid_ = isValidAdKey(appKey);
    types_ = types;
    init_ = InitState::Pending;
    // Started at frame 10 with a setting of 3, initialisation ends in the advanceFrame call that
    // reaches frame 13.
    initDue_ = frame_ + options_.framesToInitialize;
}

void SimulatedAdNetwork::setInterstitialCallbacks(InterstitialCallbacks callbacks) {
    callbacks_ = std::move(callbacks);
}

bool SimulatedAdNetwork::serves(AdType types) const {
    // Both the set asked about and the set given to initialize must include interstitials, and
    // nothing is served before initialisation has succeeded.
    return init_ == InitState::Ready && includes(types, AdType::Interstitial) &&
           includes(types_, AdType::Interstitial);
}

void SimulatedAdNetwork::log(std::string_view line) const {
    if (log_) log_(line);
}

void SimulatedAdNetwork::cache(AdType types) {
    if (!includes(types, AdType::Interstitial)) return;
    if (init_ != InitState::Ready) {
        log("ads: cache request ignored: the network is not initialised");
        return;
    }
    if (!serves(types)) return;
    switch (slot_) {
        case Slot::Empty:
            startLoad();
            break;
        case Slot::ShowRequested:
        case Slot::Showing:
            // The slot is still taken, so the request is remembered and adGone starts the load
            // once the ad has left.
            cacheAfterShow_ = true;
            break;
        case Slot::Loading:
        case Slot::Loaded:
            break;
    }
}

bool SimulatedAdNetwork::isLoaded(AdType types) const {
    return serves(types) && slot_ == Slot::Loaded;
}

bool SimulatedAdNetwork::canShow(AdType types, std::string_view placement) const {
    if (!serves(types) || slot_ == Slot::ShowRequested || slot_ == Slot::Showing) return false;
    const auto& known = options_.placements;
    // The name must match exactly; an empty placement list refuses every show.
    return std::find(known.begin(), known.end(), placement) != known.end();
}

bool SimulatedAdNetwork::isPrecache(AdType types) const {
    return isLoaded(types) && loadedPrecache_;
}

bool SimulatedAdNetwork::show(AdType types, std::string_view placement) {
    if (!isLoaded(types) || !canShow(types, placement)) return false;
    slot_ = Slot::ShowRequested;
    // Due one frame on, so the shown or show-failed event comes from stepShow and not from inside
    // this call.
    due_ = frame_ + 1;
    return true;
}

long long SimulatedAdNetwork::framesUntilClosed() const {
    // An ad due to close at frame 25 gives 3 at frame 22.
    return slot_ == Slot::Showing && due_ > frame_ ? due_ - frame_ : 0;
}

void SimulatedAdNetwork::closeInterstitial() {
    if (slot_ != Slot::Showing) return;
    // Due in the next frame at the earliest, like every other request: the event still arrives
    // from advanceFrame, never from inside the player's tap.
    due_ = std::min(due_, frame_ + 1);
}

bool SimulatedAdNetwork::isAutoCacheEnabled(AdType types) const {
    return includes(types, AdType::Interstitial) && autoCache_;
}

void SimulatedAdNetwork::setAutoCache(AdType types, bool enabled) {
    if (!includes(types, AdType::Interstitial)) return;
    autoCache_ = enabled;
    // Before initialisation succeeds only the setting changes; finishInit reads it and starts the
    // first load.
    if (enabled && serves(types) && slot_ == Slot::Empty) startLoad();
}

void SimulatedAdNetwork::startLoad() {
    slot_ = Slot::Loading;
    // due_ is shared by loading, showing and expiry; slot_ tells which of them it times, so the
    // two must change together.
    due_ = frame_ + options_.framesToLoad;
}

// The interstitial has left the slot: reload when asked to.
void SimulatedAdNetwork::adGone() {
    // Callers run this before raising their event, so the callback finds the slot already empty or
    // reloading, and a cache call from it cannot start a second load.
    slot_ = Slot::Empty;
    clickDue_ = 0;
    const bool reload = autoCache_ || cacheAfterShow_;
    cacheAfterShow_ = false;
    if (reload && serves(AdType::Interstitial)) startLoad();
}

void SimulatedAdNetwork::advanceFrame() {
    assert(!advancing_ && "advanceFrame called from inside an ad event");
    if (advancing_) return;
    // The events below run game code; where assert is compiled out, this flag still turns a nested
    // call away, so a frame is not counted twice.
    advancing_ = true;
    ++frame_;
    if (init_ == InitState::Pending && frame_ >= initDue_) finishInit();
    // A load started by finishInit or stepShow is due in a later frame, so stepLoad leaves it
    // alone in this one.
    stepShow();
    stepLoad();
    stepExpiry();
    advancing_ = false;
}

void SimulatedAdNetwork::finishInit() {
    AdInitResult result;
    if (keyValid_) {
        // Must come before startLoad is considered, since serves answers false until the state is
        // Ready.
        init_ = InitState::Ready;
        log("ads: simulated network ready");
        if (autoCache_ && serves(AdType::Interstitial)) startLoad();
    } else {
        init_ = InitState::Failed;
        log(std::string("ads: initialisation failed: ") + kInvalidKeyError);
        result.errors.emplace_back(kInvalidKeyError);
    }
    raise(initCallback_, result);
}

void SimulatedAdNetwork::stepShow() {
    if (slot_ == Slot::ShowRequested && frame_ >= due_) {
        if (options_.failShow) {
            // A failed show uses the ad up: the slot empties and may reload.
            adGone();
            raise(callbacks_.onShowFailed);
        } else {
            slot_ = Slot::Showing;
            due_ = frame_ + options_.framesShown;
            // The click must fall before the close: with framesShown 5, a framesToClick of 2
            // clicks two frames after opening, while 5 gives no click. A clickDue_ of 0 means none
            // is pending.
            const bool clicks =
                options_.framesToClick > 0 && options_.framesToClick < options_.framesShown;
            clickDue_ = clicks ? frame_ + options_.framesToClick : 0;
            raise(callbacks_.onShown);
        }
        return;
    }
    if (slot_ != Slot::Showing) return;
    // An early close can land on the click's frame, and the click is then raised first; if the ad
    // closes sooner, adGone drops the click.
    if (clickDue_ != 0 && frame_ >= clickDue_) {
        clickDue_ = 0;
        raise(callbacks_.onClicked);
    }
    if (slot_ == Slot::Showing && frame_ >= due_) {
        adGone();
        raise(callbacks_.onClosed);
    }
}

void SimulatedAdNetwork::stepLoad() {
    if (slot_ != Slot::Loading || frame_ < due_) return;
    if (options_.noFill) {
        // Auto-cache does not retry after a failed load; the next attempt needs a cache or
        // setAutoCache call, which the callback may make at once.
        slot_ = Slot::Empty;
        raise(callbacks_.onFailedToLoad);
        return;
    }
    slot_ = Slot::Loaded;
    loadedPrecache_ = options_.precache;
    // Replaces the load's due frame, which has already passed and would expire the ad at once; 0
    // means it does not expire.
    due_ = options_.framesToExpire > 0 ? frame_ + options_.framesToExpire : 0;
    raise(callbacks_.onLoaded, loadedPrecache_);
}

void SimulatedAdNetwork::stepExpiry() {
    // Once show has accepted the ad the slot is no longer Loaded, so it cannot expire on its way
    // to the screen.
    if (slot_ != Slot::Loaded || due_ == 0 || frame_ < due_) return;
    adGone();
    raise(callbacks_.onExpired);
}

}  // namespace ck
