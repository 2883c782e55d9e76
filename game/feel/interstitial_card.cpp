// The interstitial card: shown while the simulated network has an ad on screen.
#include "game/feel/interstitial_card.h"

#include <cmath>
#include <string>

#include "platform/ads/ad_system.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/ui/text_label.h"

// Mirrors the simulated network's ad onto the card by asking for its state on activation and every
// frame, so no ad state is kept here. Close only passes the request on; the card goes away when a
// later refresh finds the ad gone. With no ad system, or a network of another kind, network gives
// null and the card stays hidden.
ck::SimulatedAdNetwork* InterstitialCard::network() const {
    const ck::AdSystem* ads = scene().system<ck::AdSystem>();
    return ads ? dynamic_cast<ck::SimulatedAdNetwork*>(ads->network()) : nullptr;
}

void InterstitialCard::onActivate() {
    refresh();
}

void InterstitialCard::onFrame() {
    refresh();
}

void InterstitialCard::refresh() {
    const ck::SimulatedAdNetwork* net = network();
    const bool on = drawn && net && net->showingInterstitial();
    if (ck::Object* c = card.get(); c && c->activeSelf() != on) c->setActivation(on);
    if (!on) return;
    // A rate below 1 or not finite falls back to 60, so the division below never meets zero.
    const float fps = std::isfinite(framesPerSecond) && framesPerSecond >= 1 ? framesPerSecond : 60;
    const long long frames = net->framesUntilClosed();
    // Rounded up, so 61 frames at 60 a second read as 2 s and the last frame still reads 1 s.
    const auto seconds = static_cast<long long>(std::ceil(static_cast<double>(frames) / fps));
    if (ck::TextLabel* t = countdown.get())
        t->text = "Closes in " + std::to_string(seconds) + " s";
}

void InterstitialCard::Close() {
    if (ck::SimulatedAdNetwork* net = network()) net->closeInterstitial();
}

void InterstitialCard::remapRefs(const ck::RefRemap& r) {
    r(card);
    r(countdown);
}
