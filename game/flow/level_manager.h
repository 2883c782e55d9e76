// LevelManager: runs one level. On each level start it sets the level's length from the saved
// level number; while play is on it counts the level clock down and fills the level bar, calls the
// boss at three quarters of the bar, and ends the level as won once the boss has been placed, at
// least one enemy was killed and none is left alive. It owns the two notifications that tie the
// game together and the only route to the saved game record.
#pragma once

#include <cstdint>
#include <functional>

#include "game/core/game_data.h"
#include "game/core/level_state.h"
#include "game/core/rule_values.h"
#include "platform/core/component.h"
#include "platform/core/notification.h"
#include "platform/core/ref.h"

namespace ck {
class Slider;
}

class LevelManager : public ck::Cloneable<LevelManager> {
public:
    using LevelState = ::LevelState;
    // The shape of an OnEnd subscriber.
    using OnEntire = std::function<void(LevelState)>;
    using GameData = ::GameData;

    // Shortest and longest level of the game's own rules, in seconds, and the bar value at which
    // its boss is called (the values the scene plays are its rule values, rule_values.h).
    static constexpr std::int32_t kMinLevelSeconds = kStandardRules.level.minSeconds;
    static constexpr std::int32_t kMaxLevelSeconds = kStandardRules.level.maxSeconds;
    static constexpr float kBossBar = kStandardRules.level.bossBar;

    LevelManager() = default;
    // A copy takes the fields, not the subscriptions: those belong to the scene's live objects.
    LevelManager(const LevelManager& other);

    // A level begins (fired by UIManager::Play only). Listeners stay for the whole run.
    ck::Notification<> OnStart;
    // A level ends, won or lost. Subscribers run in subscription order before invoke returns.
    ck::Notification<LevelState> OnEnd;

    // Seconds of the level still to run; goes below 0 when the level outlasts its length.
    float timer = 0;
    // The level's length in seconds (30..80 once a level has started).
    float levelTarget = 0;
    ck::Ref<ck::Slider> levelBar;
    // This level's boss has been called.
    bool bossIsComing = false;

    // The saved game record (the default record when nothing is stored); reading never writes.
    GameData GetGameData() const;
    // Replaces the saved game record, whole.
    void SetGameData(const GameData& data) const;

    void onFirstFrame() override;
    void onFrame() override;

private:
    void onStart();

    mutable GameDataReading _lastRead;  // see GetGameData
};

// clamp(secondsPerLevel × level + baseSeconds, minSeconds, maxSeconds), by default
// clamp(4 × level + 26, 30, 80), computed without overflow for any saved level number.
std::int32_t levelLengthSeconds(std::int32_t level,
                                const rule_values::LevelValues& rules = kStandardRules.level);
