// The line under the heads-up display that tells the player, while the game's saves wait for a
// store another process holds (a backup, a slow disk), that they are kept and will be stored.
// Only a look: it reads the store and sets its own label, and no rule reads it.
#pragma once

#include <optional>

#include "platform/core/component.h"

namespace ck {
class KeyValueStore;
class Scene;
}  // namespace ck

// Writes that wait less long than this are a store's ordinary moment of being busy, not news.
inline constexpr double kStoreWaitNoticeSeconds = 1.0;

// How long the store's oldest waiting write has waited, once that is kStoreWaitNoticeSeconds or
// more; nullopt otherwise.
std::optional<double> noticeableStoreWait(const ck::KeyValueStore& store);

class StoreWaitingLine : public ck::Cloneable<StoreWaitingLine> {
public:
    static constexpr const char* kText = "Waiting to save...";
    void onFrame() override;
};

// Adds the line, empty, under the scene's "hud" (nothing when there is none).
void buildStoreWaitingLine(ck::Scene& scene);
