// The colour queue's refill, take and repaint.
#include "game/weapons/kheshab_controller.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/device/random.h"
#include "platform/ui/image.h"

namespace {

// Red icons are drawn black and Blue ones white, which leaves the picture in its own colours.
constexpr ck::Color kRedTint{0, 0, 0, 1};
constexpr ck::Color kBlueTint{1, 1, 1, 1};

}  // namespace

void KheshabController::Init() {
    for (auto& entry : allBullets) entry = randomColour();
    if (bullets.size() > kQueueLength) {
        if (auto* log = scene().system<ck::Log>()) {
            log->warning("the colour queue has " + std::to_string(bullets.size()) + " icons for " +
                         std::to_string(kQueueLength) +
                         " colours; the extra icons are left as they are");
        }
    }
    repaint();
}

bulletType KheshabController::GetBullet() {
    const bulletType head = allBullets[0];
    std::copy(allBullets.begin() + 1, allBullets.end(), allBullets.begin());
    allBullets[kQueueLength - 1] = randomColour();
    repaint();
    return head;
}

void KheshabController::repaint() {
    // One icon per queue entry: icons past the queue's end have no colour to show.
    const std::size_t shown = std::min(bullets.size(), kQueueLength);
    for (std::size_t i = 0; i < shown; ++i) {
        if (ck::Image* icon = bullets[i].get()) {
            icon->color = allBullets[i] == bulletType::Red ? kRedTint : kBlueTint;
        }
    }
}

bulletType KheshabController::randomColour() {
    ck::Random* random = scene().system<ck::Random>();
    assert(random && "the scene needs its shared random source");
    if (!random) return bulletType::Red;
    return random->range(0, 2) == 0 ? bulletType::Red : bulletType::Blue;
}

void KheshabController::remapRefs(const ck::RefRemap& r) {
    for (auto& b : bullets) r(b);
}
