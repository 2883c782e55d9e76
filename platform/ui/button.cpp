// Button presses over a snapshot of its handlers.
#include "platform/ui/button.h"

namespace ck {

void Button::press() {
    ++presses_;
    // Copies: a handler may clear or extend the lists (and the shop's does) while they run.
    std::vector<Handler> calls = bound_;
    calls.insert(calls.end(), added_.begin(), added_.end());
    for (auto& h : calls)
        if (h) h();
}

Button::Look Button::look() const {
    if (!interactable) return Look::Disabled;
    return held_ ? Look::Held : Look::Normal;
}

}  // namespace ck
