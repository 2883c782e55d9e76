// UiInput: layout of the canvases, hit-testing and taps.
#include "platform/ui/ui_input.h"

#include <algorithm>
#include <utility>

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"

namespace ck {

namespace {

// Flattens the scene's canvases into a list in draw order, each rectangle computed from its
// parent's, and reads that list backwards to find what lies topmost under a point. Pointer
// presses, direct taps and taps by name all resolve their button through that search and end in
// pressTapped(). Between pointerDown() and pointerUp(), captured_ says whether the UI owns the
// press and pressed_ which button, if any, is held. The layout is rebuilt for each query, so
// results follow the scene as it stands.
Canvas* enabledCanvas(const Object& o) {
    Canvas* c = o.get<Canvas>();
    return c && c->enabled() ? c : nullptr;
}

// A canvas inside another canvas's tree is laid out as part of the outer one.
bool hasCanvasAncestor(const Object& o) {
    for (Object* p = o.parent(); p; p = p->parent())
        if (enabledCanvas(*p)) return true;
    return false;
}

// An object without a UiRect takes its parent's rectangle as it is, so plain grouping objects do
// not disturb the layout.
Rect childRect(const Object& o, const Rect& parent) {
    const UiRect* r = o.get<UiRect>();
    return r ? r->layout(parent) : parent;
}

void layoutTree(Object& o, Canvas& canvas, const Rect& rect, int depth, Vec2 screen,
                std::vector<UiElement>& out) {
    bool world = canvas.mode == CanvasMode::World;
    // Added before its children, so a parent precedes its whole subtree in the list and is drawn
    // beneath it. World canvases have no screen position here and repeat the canvas rectangle.
    out.push_back({&o, &canvas, rect, world ? rect : canvas.rectToScreen(rect, screen), depth});
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        Object& ch = o.child(i);
        // An inactive child is skipped together with everything below it.
        if (ch.activeInHierarchy())
            layoutTree(ch, canvas, childRect(ch, rect), depth + 1, screen, out);
    }
}

bool isRaycastTarget(const Object& o) {
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (dynamic_cast<const Button*>(c.get())) return true;
        if (auto* img = dynamic_cast<const Image*>(c.get()); img && img->raycastTarget) return true;
    }
    return false;
}

// A shade that takes presses from the game (see Image::takesPresses).
bool takesPresses(const Object& o) {
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        auto* img = dynamic_cast<const Image*>(c.get());
        if (img && img->raycastTarget && img->takesPresses) return true;
    }
    return false;
}

// The nearest enabled-or-not Button on the object or its ancestors.
Button* owningButton(const Object& o) {
    for (const Object* p = &o; p; p = p->parent())
        if (Button* b = p->get<Button>()) return b;
    return nullptr;
}

// The button that a hit on the topmost target `top` presses, or nullptr.
Button* buttonHit(const Object* top) {
    if (!top) return nullptr;
    // The search stops at the nearest Button even when that one is disabled: the press then hits
    // nothing rather than passing to a Button further up.
    Button* b = owningButton(*top);
    return b && b->enabled() && b->interactable ? b : nullptr;
}

// Where a component sits in the scene's depth-first order: its root's serial (the roots are in
// serial order), the child indices down to its object, then its place among the object's
// components. Child indices are kept one up and the components marked by a 0, so an object's
// own components come before its children's, as in the walk.
std::vector<std::size_t> treePlace(const Component& c) {
    std::vector<std::size_t> path;
    const Object* o = &c.object();
    const auto& comps = o->components();
    std::size_t ci = 0;
    while (ci < comps.size() && comps[ci].get() != &c) ++ci;
    for (; o->parent(); o = o->parent()) {
        const Object& p = *o->parent();
        std::size_t i = 0;
        while (i < p.childCount() && &p.child(i) != o) ++i;
        path.push_back(i + 1);
    }
    path.push_back(static_cast<std::size_t>(o->rootSerial()));
    std::reverse(path.begin(), path.end());
    path.push_back(0);
    path.push_back(ci);
    return path;
}

}  // namespace

UiInput::UiInput(Scene& scene, Vec2 screenSize) : scene_(scene), screen_(screenSize) {}

std::vector<UiElement> UiInput::elements(bool includeWorld) const {
    // The scene's active canvases (kept by the scene: walking every object for the few canvases
    // cost a walk of the whole field at each press), put in scene order, depth first.
    std::vector<std::pair<std::vector<std::size_t>, Canvas*>> found;
    for (Component* comp : scene_.activeOfType<Canvas>()) {
        auto* c = static_cast<Canvas*>(comp);
        if (hasCanvasAncestor(c->object()) || !(includeWorld || c->mode == CanvasMode::Screen))
            continue;
        found.emplace_back(treePlace(*c), c);
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Canvas*> canvases;
    canvases.reserve(found.size());
    for (auto& f : found) canvases.push_back(f.second);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<UiElement> out;
    for (Canvas* c : canvases) layoutTree(c->object(), *c, c->canvasRect(screen_), 0, screen_, out);
    return out;
}

std::optional<Rect> UiInput::rectOnScreen(const Object& object) const {
    if (!object.activeInHierarchy()) return std::nullopt;
    std::vector<const Object*> path;  // from the object up to the outermost canvas
    const Object* top = nullptr;
    for (const Object* p = &object; p; p = p->parent()) {
        path.push_back(p);
        // Overwritten on the way up, so the outermost enabled canvas wins, matching the nested
        // canvas rule in elements().
        if (enabledCanvas(*p)) top = p;
    }
    if (!top) return std::nullopt;
    Canvas& canvas = *enabledCanvas(*top);
    if (canvas.mode != CanvasMode::Screen) return std::nullopt;
    while (path.back() != top) path.pop_back();
    // The canvas object's own rectangle is canvasRect(), so it leaves the path too. For the canvas
    // object itself the path is then empty and the result is the whole canvas.
    path.pop_back();
    Rect r = canvas.canvasRect(screen_);
    for (auto it = path.rbegin(); it != path.rend(); ++it) r = childRect(**it, r);
    return canvas.rectToScreen(r, screen_);
}

Object* UiInput::topTarget(Vec2 p) const {
    return topTargetIn(elements(false), p);
}

Object* UiInput::topTargetIn(const std::vector<UiElement>& layout, Vec2 p) {
    for (auto it = layout.rbegin(); it != layout.rend(); ++it)
        if (it->screenRect.contains(p) && isRaycastTarget(*it->object)) return it->object;
    return nullptr;
}

Button* UiInput::hitTest(Vec2 p) const {
    return buttonHit(topTarget(p));
}

Button* UiInput::hitTestIn(const std::vector<UiElement>& layout, Vec2 p) {
    return buttonHit(topTargetIn(layout, p));
}

bool UiInput::pointerDown(Vec2 p) {
    // A second press without a release in between must not leave the earlier button showing as
    // held.
    if (Button* prev = pressed_.get()) prev->setHeld(false);
    pressed_.reset();
    Object* top = topTarget(p);
    Button* b = buttonHit(top);
    // Set even when no button is hit, so that the release of a press taken by an image is also
    // kept from the game.
    captured_ = b != nullptr || (top && takesPresses(*top));
    if (b) {
        b->setHeld(true);
        pressed_ = ck::ref(*b);
    }
    return captured_;
}

bool UiInput::pointerUp(Vec2 p) {
    if (!captured_) return false;
    captured_ = false;
    Button* b = pressed_.get();
    // Cleared before the handlers run, so the press is already over if one of them feeds new
    // input.
    pressed_.reset();
    if (b) {
        b->setHeld(false);
        // Hit-tested again at the release point: sliding off the button, or the button being
        // covered or made non-interactable meanwhile, cancels the press.
        if (hitTest(p) == b) pressTapped(*b);
    }
    return true;
}

bool UiInput::pointerCancel() {
    if (!captured_) return false;
    captured_ = false;
    if (Button* b = pressed_.get()) b->setHeld(false);
    pressed_.reset();
    return true;
}

bool UiInput::tap(Vec2 p) {
    Button* b = hitTest(p);
    if (!b) return false;
    pressTapped(*b);
    return true;
}

std::string UiInput::tapButton(std::string_view name) {
    std::string n(name);
    Button* b = nullptr;
    // Names are unique by contract, but a panel and a button could share one; the button counts.
    std::vector<Object*> stack;
    // Pushed in reverse so that the first root is popped first; children are pushed the same way,
    // giving a search in scene order, parents before children.
    for (auto it = scene_.roots().rbegin(); it != scene_.roots().rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty() && !b) {
        Object* o = stack.back();
        stack.pop_back();
        if (o->name() == name) b = o->get<Button>();
        for (std::size_t i = o->childCount(); i-- > 0;) stack.push_back(&o->child(i));
    }
    if (!b) return "no button named " + n;
    Object& o = b->object();
    if (!o.activeInHierarchy()) return n + " is not shown";
    if (!b->enabled() || !b->interactable) return n + " is not interactable";
    // The object is known to be active by now, so an empty result means it has no enabled canvas
    // above it or sits on a World canvas.
    auto rect = rectOnScreen(o);
    if (!rect) return n + " is off screen";
    if (!(rect->width > 0 && rect->height > 0)) return n + " has no size on screen";
    Vec2 c = rect->center();
    // The right and bottom edges are outside, as in Rect::contains: on a screen 1080 wide, x =
    // 1080 is off screen.
    if (!(c.x >= 0 && c.y >= 0 && c.x < screen_.x && c.y < screen_.y)) return n + " is off screen";
    Object* top = topTarget(c);
    // Compares owning buttons rather than objects, so a label or icon drawn over its own button
    // does not count as covering it.
    if (!top || owningButton(*top) != b) return n + " is covered by " + (top ? top->name() : "?");
    pressTapped(*b);
    return {};
}

void UiInput::pressTapped(Button& b) {
    // Told first: the press may hide the button or the whole screen it sits on.
    onTap.invoke(b);
    b.press();
}

}  // namespace ck
