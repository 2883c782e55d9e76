// The unit counter: the pool's count of handed-out objects, refreshed every frame.

#include "game/flow/unit_count_text.h"

#include <string>

#include "game/enemies/pool_manager.h"
#include "platform/ui/text_label.h"

void UnitCountText::onFrame() {
    ck::TextLabel* label = text.get();
    if (!label || !PoolManager::instance) return;
    label->text = std::to_string(PoolManager::instance->spawnedUnits);
}

void UnitCountText::remapRefs(const ck::RefRemap& r) {
    r(text);
}
