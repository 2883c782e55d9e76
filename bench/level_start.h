// The benchmarks' common start: a headless session of the whole game, nothing kept, with the saved
// level set, the menu shown for three frames and Play tapped.
#pragma once

#include <memory>
#include <string>

#include "game/core/game_data.h"
#include "game/scene/game_session.h"
#include "platform/storage/key_value_store.h"

namespace bench {

inline constexpr float kFrame = 1.0f / 60;

// The session in its first frame of `level`; `error` says why Play could not be tapped (empty
// when it was).
inline std::unique_ptr<GameSession> sessionInLevel(int level, std::string& error) {
    SessionOptions o;
    o.inMemory = true;
    o.echoLog = false;
    auto session = std::make_unique<GameSession>(o);
    GameData record;
    record.Lvl = level;
    saveGameData(session->store(), record);
    for (int i = 0; i < 3; ++i) session->advance(kFrame);
    error = session->tap("Play");
    return session;
}

}  // namespace bench
