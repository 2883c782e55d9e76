// Screen: the size in pixels of the screen the game is shown on.
//
// The window sets it on every resize; headless runs take it from --screen (a virtual screen that
// scripts and the built-in player address). Camera rays, UI layout and hit-testing read it.
#pragma once

#include <algorithm>

#include "platform/core/math.h"

namespace ck {

class Screen {
public:
    // A landscape phone's proportions when nobody says otherwise.
    static constexpr int kDefaultWidth = 1280, kDefaultHeight = 720;

    Screen() = default;
    Screen(int width, int height) { resize(width, height); }

    int width() const { return width_; }
    int height() const { return height_; }
    Vec2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // Sizes below one pixel are raised to one, so aspect ratios stay finite.
    void resize(int width, int height) {
        width_ = std::max(width, 1);
        height_ = std::max(height, 1);
    }

private:
    int width_ = kDefaultWidth, height_ = kDefaultHeight;
};

}  // namespace ck
