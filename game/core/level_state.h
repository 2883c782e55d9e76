// LevelState: how a level ended. Kept apart from LevelManager so that every subscriber of the
// level-end notification can name it without the whole level manager; LevelManager re-exports it
// as LevelManager::LevelState.
#pragma once

#include <cstdint>
#include <string_view>

enum class LevelState : std::int32_t { Win = 0, Lose = 1 };

// "Win" or "Lose": the result screen shows this name followed by "!".
constexpr std::string_view levelStateName(LevelState state) {
    return state == LevelState::Win ? "Win" : "Lose";
}
