// InterstitialCard: a simulated interstitial, seen. In a window the ad that the rules show is
// drawn as a full-screen card with a countdown to its own close and a close control; closing it
// asks the network to close the ad, which then sends its closed event in the next frame exactly as
// when the ad runs out. Headless (`drawn` false) the card never shows and the ad closes by itself.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ck {
class Object;
class SimulatedAdNetwork;
class TextLabel;
}  // namespace ck

class InterstitialCard : public ck::Cloneable<InterstitialCard> {
public:
    // Set by a windowed run.
    bool drawn = false;
    // Frames per second the network's frame count is read at for the countdown.
    float framesPerSecond = 60;
    ck::Ref<ck::Object> card;
    ck::Ref<ck::TextLabel> countdown;

    // The close control's press.
    void Close();

    void onActivate() override;
    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    ck::SimulatedAdNetwork* network() const;
    void refresh();
};
