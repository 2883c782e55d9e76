// The window's API: what every window backend (sdl/ for the desktop, web/ for a browser page)
// hands the program that drives a game in it, so the app routes input the same way in both.
//
// Each backend opens its window with a static open() that returns null with the reason when it
// cannot (no display, no OpenGL context), reports the size of its drawing surface in pixels
// (drawableSize()) and the real seconds each frame took (frameSeconds()), and sends the primary
// pointer (the first finger down, or the left mouse button) to the hooks below.
#pragma once

#include <functional>

#include "platform/core/math.h"

namespace ck {

// Where a window sends the primary pointer, in drawable pixels. A down is followed by moves and
// one up at the release point, or by a cancel when the hold is taken away (focus lost, the page
// hidden): the player did not lift the finger, so a cancel must neither stick on nor count as a
// release.
struct PointerHooks {
    std::function<void(Vec2)> onPointerDown;
    std::function<void(Vec2)> onPointerMove;
    std::function<void(Vec2)> onPointerUp;
    std::function<void()> onPointerCancel;
};

}  // namespace ck
