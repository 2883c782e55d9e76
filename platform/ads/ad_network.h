// AdNetwork: the advertising interface the game's ad component talks to.
//
// Everything is asynchronous: initialisation, loading ("caching") and showing only start in the
// calls below; their outcome arrives later through the callbacks, delivered from advanceFrame(),
// which the frame loop calls once per frame. Calls about ad types the network was not initialised
// for do nothing and answer false. All calls belong on the main thread.
#pragma once

#include <string_view>

#include "platform/ads/ad_types.h"

namespace ck {

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    // Receives the end of initialisation, successful or not. Set it before initialize().
    virtual void setInitCallback(AdInitCallback callback) = 0;
    // Starts initialisation for the given ad types with the application key. Only the first call
    // counts. An invalid key makes initialisation fail ("invalid application key") and leaves the
    // network unusable. The key is never stored, logged or echoed in an error.
    virtual void initialize(std::string_view appKey, AdType types) = 0;

    virtual void setInterstitialCallbacks(InterstitialCallbacks callbacks) = 0;

    // Asks for an ad to be loaded; ignored before initialisation has succeeded, and when one is
    // already loading or loaded.
    virtual void cache(AdType types) = 0;
    // An ad of these types is loaded and ready to show.
    virtual bool isLoaded(AdType types) const = 0;
    // The placement allows a show now (it is known and no ad is on screen). Says nothing about
    // whether an ad is loaded.
    virtual bool canShow(AdType types, std::string_view placement) const = 0;
    // The loaded ad is a precache one (a cheap filler the network fetched ahead of time).
    virtual bool isPrecache(AdType types) const = 0;
    // Starts showing the loaded ad at the placement. False, with no event, when no ad is loaded or
    // the placement does not allow a show; true means the shown or show-failed event follows.
    virtual bool show(AdType types, std::string_view placement) = 0;
    // The network reloads by itself after initialisation and after each ad is gone.
    virtual bool isAutoCacheEnabled(AdType types) const = 0;
    virtual void setAutoCache(AdType types, bool enabled) = 0;

    // Delivers the events that are due. Called once per frame by the frame loop.
    virtual void advanceFrame() = 0;
};

}  // namespace ck
