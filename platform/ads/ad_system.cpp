// The ad network's place in the frame loop.
#include "platform/ads/ad_system.h"

#include <utility>

namespace ck {

AdSystem::AdSystem(std::shared_ptr<AdNetwork> network, std::optional<std::string> appKey)
    : network_(std::move(network)), appKey_(std::move(appKey)) {}

bool AdSystem::initialize(AdType types) {
    if (!network_ || !hasKey()) return false;
    network_->initialize(*appKey_, types);
    return true;
}

void AdSystem::endFrame(const Clock&) {
    if (network_) network_->advanceFrame();
}

}  // namespace ck
