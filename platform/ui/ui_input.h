// UiInput: the scene's UI layout on the current screen, hit-testing and taps.
//
// One instance per scene, registered as a system:
//     scene.addSystem<ck::UiInput>(scene, ck::Vec2{w, h});
// Whoever owns the screen (the window, the script runner, the built-in player) keeps its size up
// to date with setScreenSize.
//
// Draw order: screen canvases by sortOrder (ties in scene order), each depth first from the canvas
// object, parents before children and later siblings after (on top of) earlier ones. Only objects
// active in the hierarchy are laid out.
//
// Hit-testing a screen point: among the raycast targets drawn there (an object with an enabled
// Button, or with an enabled Image whose raycastTarget is set), the topmost decides. The button
// pressed is the nearest Button on that object or its ancestors; if there is none, or it is
// disabled or not interactable, the point hits nothing: a panel drawn over a button shields it,
// and a label or icon inside a button counts as the button.
//
// The pointer is shared with the game's shooting input, and a tap on a control must not also fire
// the weapon. The rule for whoever feeds input: offer each primary press to UiInput first with
// pointerDown(p); when it returns true the UI has taken the press, and that press and its release
// (pointerUp) belong to the UI only; when it returns false, forward the press and its release to
// ck::PointerInput. A hit on a button takes a press, and so does a hit on a picture that takes
// presses (Image::takesPresses, a modal shade; no button is pressed then); presses on other panels
// and on empty screen go to the game. A button is pressed on release, if the release is still over
// the same button.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/notification.h"
#include "platform/core/ref.h"
#include "platform/ui/rect.h"

namespace ck {

class Scene;
class Object;
class Canvas;
class Button;

// One laid out UI object: its canvas and its rectangle in canvas units and in screen pixels.
struct UiElement {
    Object* object = nullptr;
    Canvas* canvas = nullptr;
    Rect canvasRect;
    Rect screenRect;
    int depth = 0;  // 0 for the canvas object itself
};

class UiInput {
public:
    explicit UiInput(Scene& scene, Vec2 screenSize = {1080, 1920});

    void setScreenSize(Vec2 pixels) { screen_ = pixels; }
    Vec2 screenSize() const { return screen_; }

    // Every laid out UI object of the screen canvases (and, if `includeWorld`, of world canvases,
    // whose screenRect is then their canvasRect) in draw order. Valid until the scene changes.
    std::vector<UiElement> elements(bool includeWorld = false) const;
    // The object's rectangle on screen, or nothing when it is not under an active screen canvas
    // (or not active in the hierarchy).
    std::optional<Rect> rectOnScreen(const Object& object) const;

    Button* hitTest(Vec2 screenPx) const;
    // hitTest against a layout taken once with elements(): laying out walks every UI object, so a
    // caller that tests many points in one frame takes the layout once and tests each against it.
    static Button* hitTestIn(const std::vector<UiElement>& layout, Vec2 screenPx);

    // The pointer rule above. pointerDown returns true when the press hit a button (which then
    // shows as held) or a shade that takes presses; pointerUp returns true when it ends a press
    // that the UI took, and presses the button if the release is over it.
    bool pointerDown(Vec2 screenPx);
    bool pointerUp(Vec2 screenPx);
    // Ends a press the UI took without pressing anything (the hold was taken away, not released);
    // true when there was one.
    bool pointerCancel();
    // A press and release at the same point; true when a button was pressed.
    bool tap(Vec2 screenPx);

    // Taps the button named `name` as a player would, at the centre of its rectangle. Returns ""
    // when it was pressed, else why not: "no button named X", "X is not shown", "X is not
    // interactable", "X is off screen", "X has no size on screen", "X is covered by Y"
    // (Y: the object drawn on top at that point).
    std::string tapButton(std::string_view name);

    // Raised for every button a player's (or a script's) tap presses, just before the press;
    // direct Button::press() calls from code are not taps.
    Notification<Button&> onTap;

private:
    void pressTapped(Button& b);
    // The object of the topmost raycast target drawn at the point, or nullptr.
    Object* topTarget(Vec2 screenPx) const;
    static Object* topTargetIn(const std::vector<UiElement>& layout, Vec2 screenPx);

    Scene& scene_;
    Vec2 screen_;
    Ref<Button> pressed_;
    bool captured_ = false;
};

}  // namespace ck
