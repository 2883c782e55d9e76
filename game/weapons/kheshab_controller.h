// KheshabController: the magazine display of the play screen, a queue of five ammunition colours.
//
// Every activation refills the queue with five independent random colours and repaints the icons.
// GetBullet takes the head, moves the others forward and draws a fresh colour for the tail. The
// shots themselves take their colour from UIManager, not from here; nothing in the game takes from
// this queue, so during play it shows the colours drawn at its last activation.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "game/core/bullet_type.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ck {
class Image;
}

class KheshabController : public ck::Cloneable<KheshabController> {
public:
    static constexpr std::size_t kQueueLength = 5;

    // Icon i shows queue entry i; at most kQueueLength icons are painted.
    std::vector<ck::Ref<ck::Image>> bullets;
    // The queue: entry 0 is the head, the next colour to be taken; entry 4 the tail.
    std::array<bulletType, kQueueLength> allBullets{};

    // Takes the head colour; the queue moves forward and a random colour joins at the tail.
    bulletType GetBullet();

    void onActivate() override { Init(); }
    void remapRefs(const ck::RefRemap& r) override;

private:
    void Init();
    void repaint();
    bulletType randomColour();
};
