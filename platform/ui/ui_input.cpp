// UiInput: layout of the canvases, hit-testing and taps.
#include "platform/ui/ui_input.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"

namespace ck {

UiInput::UiInput(Scene& scene, Vec2 screenSize) : scene_(scene), screen_(screenSize) {}

std::vector<UiElement> UiInput::elements(bool) const { return {}; }
std::optional<Rect> UiInput::rectOnScreen(const Object&) const { return std::nullopt; }
Button* UiInput::hitTest(Vec2) const { return nullptr; }
bool UiInput::pointerDown(Vec2) { return false; }
bool UiInput::pointerUp(Vec2) { return false; }
bool UiInput::tap(Vec2) { return false; }
std::string UiInput::tapButton(std::string_view) { return "not implemented"; }

}  // namespace ck
