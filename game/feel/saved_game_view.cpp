// The saved game record parsed once per change of the store.
#include "game/feel/saved_game_view.h"

#include "platform/core/scene.h"
#include "platform/storage/key_value_store.h"

const GameData& SavedGameView::record(const ck::Scene& scene) {
    const ck::KeyValueStore* store = scene.system<ck::KeyValueStore>();
    if (!store) {
        record_ = GameData{};
        parsed_ = false;
        return record_;
    }
    const std::uint64_t frame = scene.clock().frameCount;
    std::uint64_t count;
    if (!looked_ || frame != lookedInFrame_) {
        count = store->lookForOtherWrites();
        looked_ = true;
        lookedInFrame_ = frame;
    } else {
        count = store->changeCount();
    }
    // The count is taken before the read: a change landing between them moves it past the one
    // kept, so the next read parses again rather than keep a stale record.
    if (parsed_ && count == changeCount_) return record_;
    const std::optional<std::string> text = store->find(kGameDataKey);
    record_ = text ? gameDataFromJson(*text).value_or(GameData{}) : GameData{};
    changeCount_ = count;
    parsed_ = true;
    return record_;
}
