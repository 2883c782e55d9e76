// AdSystem: puts an ad network into a scene's frame loop, together with the application key.
//
// The network raises its events only from advanceFrame(); registered as a scene system
// (scene.addSystem<ck::AdSystem>(network, key)) it is advanced once per frame, last, so events
// reach the game on the main thread between frames' game code. The game's ad component finds it
// with scene.system<ck::AdSystem>() and never sees the key: it asks the system to initialise.
// Without a key (none given on the command line, in the environment or in the build) ads are off
// and initialize() starts nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ads/ad_network.h"
#include "platform/core/scene.h"

namespace ck {

class AdSystem : public LoopSystem {
public:
    AdSystem(std::shared_ptr<AdNetwork> network, std::optional<std::string> appKey);

    // The network, or nullptr when the system was made without one.
    AdNetwork* network() const { return network_.get(); }
    // A key was given (it may still be refused by the network).
    bool hasKey() const { return appKey_.has_value() && !appKey_->empty(); }
    // Starts the network's initialisation with the key; false, starting nothing, when there is no
    // key or no network.
    bool initialize(AdType types);

    void endFrame(const Clock&) override;

private:
    std::shared_ptr<AdNetwork> network_;
    std::optional<std::string> appKey_;
};

}  // namespace ck
