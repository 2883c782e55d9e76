// Plain types of the advertising interface: ad kinds, the initialisation result and the
// interstitial event callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ck {

// Kinds of advertisement, as a bit set. Only interstitials (full-screen ads shown between levels)
// exist in this game.
enum class AdType : std::uint32_t {
    None = 0,
    Interstitial = 1u << 0,
};

constexpr AdType operator|(AdType a, AdType b) {
    return static_cast<AdType>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr AdType operator&(AdType a, AdType b) {
    return static_cast<AdType>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
// True when the set `types` includes `kind`.
constexpr bool includes(AdType types, AdType kind) {
    return kind != AdType::None && (types & kind) == kind;
}

// What initialisation ended with: no errors means the network is ready.
struct AdInitResult {
    std::vector<std::string> errors;
    bool succeeded() const { return errors.empty(); }
};

using AdInitCallback = std::function<void(const AdInitResult&)>;

// The interstitial events. Any of them may be left empty. They are called on the thread that
// advances the network's frames (the main thread), never while one of the network's own calls is
// running, so a callback may freely call back into the network, replace the callbacks included.
//
// A component that captures itself in these must not leave them behind when it is destroyed:
// capture a weak reference to it, or clear the callbacks in its destruction hook.
struct InterstitialCallbacks {
    std::function<void(bool isPrecache)> onLoaded;  // an interstitial is ready to show
    std::function<void()> onFailedToLoad;           // a load request ended without an ad
    std::function<void()> onShown;                  // the interstitial is on screen
    std::function<void()> onShowFailed;             // a show request could not put it on screen
    std::function<void()> onClosed;                 // the player closed it
    std::function<void()> onClicked;                // the player tapped it
    std::function<void()> onExpired;                // the loaded interstitial is no longer valid
};

}  // namespace ck
