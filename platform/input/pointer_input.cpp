// Pointer events are queued as they arrive and latched once per frame, so a frame reads one
// consistent pointer and a tap shorter than a frame still gives both edges.

#include "platform/input/pointer_input.h"

namespace ck {

void PointerInput::press(Vec2 screenPx) {
    queue_.push_back({Kind::Press, screenPx});
}

void PointerInput::move(Vec2 screenPx) {
    queue_.push_back({Kind::Move, screenPx});
}

void PointerInput::release() {
    queue_.push_back({Kind::Release, {}});
}

void PointerInput::cancel() {
    queue_.push_back({Kind::Cancel, {}});
}

void PointerInput::beginFrame(const Clock&) {
    pressed_ = false;
    released_ = false;
    cancelled_ = false;
    for (const Event& e : queue_) {
        switch (e.kind) {
            case Kind::Press:
                position_ = e.px;
                if (!held_) pressed_ = true;
                held_ = true;
                break;
            case Kind::Move:
                position_ = e.px;
                break;
            case Kind::Release:
                if (held_) released_ = true;
                held_ = false;
                break;
            case Kind::Cancel:
                if (held_) cancelled_ = true;
                held_ = false;
                break;
        }
    }
    queue_.clear();
}

}  // namespace ck
