// The store-waiting line: its text follows the scene's settings store each frame.
#include "game/scene/store_waiting_line.h"

#include "game/core/scene_services.h"
#include "game/scene/economy_ui.h"
#include "platform/storage/key_value_store.h"

// Shows a notice on the HUD while the settings store has been waiting at least
// kStoreWaitNoticeSeconds, and blanks it otherwise. The component sits on the label's own object
// and asks again each frame, so the text clears by itself.
std::optional<double> noticeableStoreWait(const ck::KeyValueStore& store) {
    const std::optional<double> seconds = store.waitingSeconds();
    if (!seconds || *seconds < kStoreWaitNoticeSeconds) return std::nullopt;
    return seconds;
}

void StoreWaitingLine::onFrame() {
    ck::TextLabel* label = object().get<ck::TextLabel>();
    if (!label) return;
    label->text = noticeableStoreWait(settingsOf(scene())) ? kText : "";
}

void buildStoreWaitingLine(ck::Scene& scene) {
    ck::Object* hud = scene.findByName("hud");
    // Without a "hud" object no line is built.
    if (!hud) return;
    ck::TextLabel& line = economy_ui::label(
        scene, "StoreWaiting", *hud, ck::UiRect({0.5f, 1}, {0, 0}, {900, 60}, {0.5f, 0}), "", 40);
    line.object().add<StoreWaitingLine>();
}
