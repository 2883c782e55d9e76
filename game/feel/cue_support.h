// What the game's cues share: their time, where a world point shows on the cue layer, their
// colours and their subscriptions. Cues run on real time, so they finish (and vanish) even while
// the game is paused.
#pragma once

#include <optional>
#include <string>

#include "game/core/game_data.h"
#include "platform/core/math.h"
#include "platform/core/notification.h"

namespace ck {
class Camera;
class Canvas;
class Object;
class Scene;
}  // namespace ck

class SettingsPanel;

// The player asked for reduced motion: no shaking view, nothing that flashes or pulses.
bool reducedMotion(const SettingsPanel* settings);

// This frame's real seconds, 0 when not usable.
float cueSeconds(const ck::Scene& scene);

// The canvas point (canvas units, top left origin) where `world` shows through `camera` (the
// main camera, found once per frame by the caller: finding it walks the scene), or nullopt when
// it is behind the camera or there is no camera or screen.
std::optional<ck::Vec2> cuePoint(const ck::Scene& scene, const ck::Camera* camera,
                                 const ck::Canvas& canvas, ck::Vec3 world);

// The object is there and shown (cues of the field show only while the play screen is).
bool shownNow(const ck::Object* object);

// The saved game record as the screens read it every frame: without the rules' warning and backup
// of an unreadable record (the rules do that on their own reads), which would repeat every frame.
// An absent or unreadable record reads as the default one. Through the scene's SavedGameView when
// it has one (parsed once per change of the store), else read and parsed at each call.
GameData savedGameQuietly(const ck::Scene& scene);

// A value as the screens show it: one decimal at most, none when whole (10, 10.5, 2.1); "?" for
// what is not finite or beyond a million.
std::string tenthsText(float value);
// The price a label shows, or nothing when it is empty or not plain digits (the maximum's "").
std::optional<long long> shownPrice(const std::string& text);

// The colour a bulletType is drawn in on the cue layer.
ck::Color cueColour(bool blue);

// Subscribes `target`'s handler to `event` (on) or takes it off (off). A null event does nothing.
template <class C, class... Args>
void setSubscription(bool on, ck::Notification<Args...>* event, C& target,
                     void (C::*handler)(Args...)) {
    if (!event) return;
    if (on)
        event->subscribe(target, handler);
    else
        event->unsubscribe(target, handler);
}

// The same, once: `subscribed` remembers which, so activation and deactivation can call it freely.
template <class C, class... Args>
void keepSubscribed(bool on, bool& subscribed, ck::Notification<Args...>* event, C& target,
                    void (C::*handler)(Args...)) {
    if (!event || on == subscribed) return;
    setSubscription(on, event, target, handler);
    subscribed = on;
}

// 0..1 along a cue's life; above 1 once it is over.
inline float lifeFraction(float age, float length) {
    return length > 0 ? age / length : 2.0f;
}
