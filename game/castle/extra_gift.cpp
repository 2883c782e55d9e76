// The bonus bar's swing.
#include "game/castle/extra_gift.h"

#include "platform/core/scene.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"

void ExtraGift::onFrame() {
    const float v = value;
    if (v >= 1) pingPong = true;
    bool up;
    if (v <= 0) {
        pingPong = false;
        up = true;
    } else {
        up = !pingPong;
    }
    // The move is not clamped: at speed 2 and a frame of 0.02 s, 0.98 rises to 1.02, and the next
    // frame sees v >= 1 and turns back.
    const float move = scene().clock().deltaTime * speedCounter;
    value = up ? v + move : v - move;
    if (ck::Slider* bar = liner.get()) bar->setValue(value);
}

void ExtraGift::remapRefs(const ck::RefRemap& r) {
    r(liner);
    r(money);
}
