#include "platform/core/scene.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace ck {

Scene::Scene() = default;

Scene::~Scene() {
    // Routines may hold Refs into the scene; they go first, then the objects, then the systems
    // that objects' components may still use while they are freed.
    routines_.clear();
    frameHooks_.clear();
    stepHooks_.clear();
    pendingFirst_.clear();
    moved_.clear();
    movedList_ = 0;
    roots_.clear();
    loopSystems_.clear();
    while (!systems_.empty()) systems_.pop_back();
}

// ---------------------------------------------------------------- objects

Object& Scene::createObject(std::string name, Object* parent, bool active) {
    auto o = std::make_shared<Object>(*this, std::move(name));
    o->instanceId_ = nextInstanceId();
    o->activeSelf_ = active;
    Object& r = *o;
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(std::move(o));
        r.activeInHierarchy_ = active && parent->activeInHierarchy_;
    } else {
        addRoot(std::move(o));
        r.activeInHierarchy_ = active;
    }
    return r;
}

void Scene::addRoot(std::shared_ptr<Object> o) {
    o->rootSerial_ = ++lastRootSerial_;
    roots_.push_back(std::move(o));
}

void Scene::removeRoot(std::vector<std::shared_ptr<Object>>::iterator at) {
    (*at)->rootSerial_ = 0;
    roots_.erase(at);
    ++rootsRemoved_;
}

std::vector<std::shared_ptr<Object>>::iterator Scene::placeIn(
    std::vector<std::shared_ptr<Object>>& list, const Object& o) {
    if (&list != &roots_)
        return std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &o; });
    // The roots are in the order of their serial numbers (each new root joins at the end with the
    // next one), so a root is found by halving: the pool keeps thousands of them.
    auto it = std::lower_bound(
        roots_.begin(), roots_.end(), o.rootSerial_,
        [](const std::shared_ptr<Object>& r, std::uint64_t serial) { return r->rootSerial_ < serial; });
    return it != roots_.end() && it->get() == &o ? it : roots_.end();
}

int Scene::nextInstanceId() {
    // Wraps to 1 rather than overflowing; a scene that made two billion objects reuses numbers.
    lastInstanceId_ = lastInstanceId_ < std::numeric_limits<int>::max() ? lastInstanceId_ + 1 : 1;
    return lastInstanceId_;
}

Object& Scene::build(const Blueprint& bp, Object* parent) {
    Object& root = createObject(bp.name, parent, false);
    root.setLocalPosition(bp.position);
    root.setLocalRotation(bp.rotation);
    if (bp.build) bp.build(root);
    root.setActivation(bp.active);
    return root;
}

Object& Scene::clone(const Blueprint& bp) {
    Object& root = createObject(bp.name + "(Clone)", nullptr, false);
    root.setLocalPosition(bp.position);
    root.setLocalRotation(bp.rotation);
    if (bp.build) bp.build(root);
    root.setActivation(bp.active);
    return root;
}

Object& Scene::clone(const Object& tmpl) { return clone(tmpl, tmpl.position(), tmpl.rotation()); }

std::shared_ptr<Object> Scene::copyTree(const Object& src, Object* parent,
                                        std::vector<std::pair<const Object*, Object*>>& pairs,
                                        RefRemap& remap, std::string name) {
    auto o = std::make_shared<Object>(*this, std::move(name));
    o->instanceId_ = nextInstanceId();
    o->tag_ = src.tag_;
    o->activeSelf_ = src.activeSelf_;
    o->activeInHierarchy_ = false;
    o->setLocalPosition(src.localPosition());
    o->setLocalRotation(src.localRotation());
    o->setLocalScale(src.localScale());
    o->parent_ = parent;
    pairs.emplace_back(&src, o.get());
    remap.objects_.emplace_back(&src, o);
    o->children_.reserve(src.children_.size());
    for (auto& ch : src.children_)
        o->children_.push_back(copyTree(*ch, o.get(), pairs, remap, ch->name_));
    return o;
}

Object& Scene::clone(const Object& tmpl, Vec3 position, Quat rotation) {
    // The working lists of the scene's last clone, taken over (a clone made from a hook of this
    // one finds them empty and makes its own) and given back when done.
    CloneWork work = std::move(cloneWork_);
    RefRemap& remap = work.remap;
    auto& pairs = work.pairs;
    auto& copies = work.copies;
    auto root = copyTree(tmpl, nullptr, pairs, remap, tmpl.name_ + "(Clone)");
    root->setLocalPosition(position);
    root->setLocalRotation(rotation);
    root->activeSelf_ = false;  // hooks wait until the copy is complete
    Object& r = *root;
    addRoot(std::move(root));

    for (auto [from, to] : pairs) {
        to->components_.reserve(from->components_.size());
        for (auto& c : from->components_) {
            std::shared_ptr<Component> copy = c->cloneComponent();
            copy->object_ = to;
            copy->scene_ = this;
            remap.components_.emplace_back(c.get(), copy);
            copies.push_back(copy.get());
            to->components_.push_back(std::move(copy));
        }
    }
    remap.sort();
    for (Component* c : copies) c->remapRefs(remap);
    remap.clear();
    pairs.clear();
    copies.clear();
    cloneWork_ = std::move(work);
    r.setActivation(tmpl.activeSelf_);
    return r;
}

void Scene::destroy(Object& object, float delaySeconds) {
    if (object.destroyRequested_) return;
    if (delaySeconds > 0) {
        const double due = clock_.time + delaySeconds;
        delayedDestroy_.push_back({object.ref(), due});
        nextDelayedDue_ = std::min(nextDelayedDue_, due);
        return;
    }
    object.destroyRequested_ = true;
    pendingDestroy_.push_back(object.ref());
}

void Scene::destroy(const Ref<Object>& object, float delaySeconds) {
    if (Object* o = object.get()) destroy(*o, delaySeconds);
}

void Scene::runDestructions() {
    // Walked only once one is due: until then the pass would destroy nothing. An entry whose
    // object has gone another way does nothing but wait to be dropped, so whether its object is
    // still there is asked only once it is due.
    if (!delayedDestroy_.empty() && clock_.time >= nextDelayedDue_) {
        // A done entry is left in its place, due never, rather than the rest moved up over it
        // at every pass; the list is compacted once half of it is done. The order of the rest
        // (the order of their destruction when due together) stays. destroy() with no delay, as
        // called here, does not touch this list.
        constexpr double kNever = std::numeric_limits<double>::infinity();
        const double now = clock_.time;
        double next = kNever;
        for (auto& d : delayedDestroy_) {
            if (now >= d.dueTime) {
                if (Object* o = d.object.get()) destroy(*o);
                d.object.reset();
                d.dueTime = kNever;
                ++delayedDone_;
                continue;
            }
            next = std::min(next, d.dueTime);
        }
        nextDelayedDue_ = next;
        if (delayedDone_ * 2 > delayedDestroy_.size()) {
            std::erase_if(delayedDestroy_,
                          [](const DelayedDestroy& d) { return d.dueTime == kNever; });
            delayedDone_ = 0;
        }
    }
    // Hooks run during a destruction may request more; those go in the same pass.
    for (std::size_t i = 0; i < pendingDestroy_.size(); ++i) {
        Ref<Object> r = pendingDestroy_[i];
        if (Object* o = r.get()) destroyNow(*o);
    }
    pendingDestroy_.clear();
}

void Scene::destroyNow(Object& o) {
    if (o.activeInHierarchy_) cascadeDeactivate(o);
    // onDestroy for the subtree, parent first.
    Borrowed<Object*> orderList(objectLists_);
    std::vector<Object*>& order = *orderList;
    order.push_back(&o);
    for (std::size_t i = 0; i < order.size(); ++i)
        for (auto& ch : order[i]->children_) order.push_back(ch.get());
    Borrowed<std::shared_ptr<Component>> compList(componentLists_);
    std::vector<std::shared_ptr<Component>>& comps = *compList;
    for (Object* x : order) {
        x->destroyRequested_ = true;
        if (movedList_ != 0 && x->notedIn_ == movedList_) moved_[x->notedSlot_] = nullptr;
        comps = x->components_;
        for (auto& c : comps) {
            routines_.stopAll(*c);
            if (c->created_) c->onDestroy();
        }
    }
    comps.clear();  // no component may outlive its object in the borrowed list
    order.clear();
    // Dropping the owning pointer frees the subtree; Refs to it now read as absent.
    auto& list = o.parent_ ? o.parent_->children_ : roots_;
    auto it = placeIn(list, o);
    if (it != list.end()) {
        // Kept until the end of the block: the subtree is freed once it has left the list.
        std::shared_ptr<Object> keep = *it;
        if (&list == &roots_)
            removeRoot(it);
        else
            list.erase(it);
        keep->parent_ = nullptr;
    }
}

// Depth first over the roots; inactive subtrees are skipped unless asked for.
template <class Match>
static Object* findFirst(const std::vector<std::shared_ptr<Object>>& roots, bool includeInactive,
                         Match match) {
    std::vector<Object*> stack;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (!includeInactive && !o->activeInHierarchy()) continue;
        if (match(*o)) return o;
        for (std::size_t i = o->childCount(); i-- > 0;) stack.push_back(&o->child(i));
    }
    return nullptr;
}

Object* Scene::findByName(std::string_view name, bool includeInactive) const {
    return findFirst(roots_, includeInactive, [&](const Object& o) { return o.name() == name; });
}

Object* Scene::findByTag(std::string_view tag, bool includeInactive) const {
    return findFirst(roots_, includeInactive, [&](const Object& o) { return o.tag() == tag; });
}

std::size_t Scene::objectCount() const {
    std::size_t n = 0;
    std::vector<const Object*> stack;
    for (auto& r : roots_) stack.push_back(r.get());
    while (!stack.empty()) {
        const Object* o = stack.back();
        stack.pop_back();
        ++n;
        for (auto& c : o->children_) stack.push_back(c.get());
    }
    return n;
}

void Scene::reparent(Object& o, Object* newParent) {
    if (o.parent_ == newParent) return;
    for (Object* p = newParent; p; p = p->parent_) assert(p != &o && "cannot attach an object below itself");
    Vec3 worldPos = o.position();
    Quat worldRot = o.rotation();
    bool wasActive = o.activeInHierarchy_;

    auto& from = o.parent_ ? o.parent_->children_ : roots_;
    auto it = placeIn(from, o);
    assert(it != from.end());
    std::shared_ptr<Object> keep = *it;
    if (&from == &roots_)
        removeRoot(it);
    else
        from.erase(it);
    o.parent_ = newParent;
    if (newParent)
        newParent->children_.push_back(std::move(keep));
    else
        addRoot(std::move(keep));
    o.setPosition(worldPos);
    o.setRotation(worldRot);

    bool nowActive = o.activeSelf_ && (!newParent || newParent->activeInHierarchy_);
    if (nowActive && !wasActive)
        cascadeActivate(o);
    else if (!nowActive && wasActive)
        cascadeDeactivate(o);
}

// ---------------------------------------------------------------- activation

void Scene::setActivation(Object& o, bool on) {
    if (o.activeSelf_ == on) return;
    o.activeSelf_ = on;
    bool parentActive = !o.parent_ || o.parent_->activeInHierarchy_;
    bool now = on && parentActive;
    if (now == o.activeInHierarchy_) return;
    if (now)
        cascadeActivate(o);
    else
        cascadeDeactivate(o);
}

void Scene::listComponents(const Object& o, std::vector<Component*>& out) {
    // Plain pointers are enough: a component is freed only with its object, by runDestructions
    // or the scene's end, never while a hook of a cascade runs.
    out.clear();
    for (const auto& c : o.components_) out.push_back(c.get());
}

void Scene::cascadeActivate(Object& root) {
    // Objects that become active, pre-order.
    Borrowed<Object*> objList(objectLists_), stackList(objectLists_);
    std::vector<Object*>& objs = *objList;
    std::vector<Object*>& stack = *stackList;
    stack.push_back(&root);
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        objs.push_back(o);
        o->activeInHierarchy_ = true;
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            if ((*it)->activeSelf_) stack.push_back(it->get());
    }
    // Every creation hook of the subtree before any activation hook, so that components can find
    // each other in onActivate. A hook may deactivate part of the subtree; those are skipped.
    Borrowed<Component*> compList(componentPointerLists_);
    std::vector<Component*>& comps = *compList;
    for (Object* o : objs) {
        if (!o->activeInHierarchy_) continue;
        listComponents(*o, comps);
        for (auto& c : comps) {
            if (c->created_ || c->object_ != o || !o->activeInHierarchy_) continue;
            c->created_ = true;
            c->onCreate();
        }
    }
    for (Object* o : objs) {
        if (!o->activeInHierarchy_) continue;
        listComponents(*o, comps);
        for (auto& c : comps) {
            if (c->active_ || !c->enabled_ || c->object_ != o || !o->activeInHierarchy_) continue;
            if (!c->created_) {  // added by a hook of this cascade
                c->created_ = true;
                c->onCreate();
                if (!o->activeInHierarchy_ || !c->enabled_) continue;
            }
            componentActivated(*c);
            c->onActivate();
        }
    }
}

void Scene::cascadeDeactivate(Object& root) {
    Borrowed<Object*> objList(objectLists_), stackList(objectLists_);
    std::vector<Object*>& objs = *objList;
    std::vector<Object*>& stack = *stackList;
    stack.push_back(&root);
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy_) continue;
        objs.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    // The whole subtree reads as inactive before the first hook runs.
    for (Object* o : objs) o->activeInHierarchy_ = false;
    Borrowed<Component*> compList(componentPointerLists_);
    std::vector<Component*>& comps = *compList;
    for (Object* o : objs) {
        listComponents(*o, comps);
        for (auto& c : comps) routines_.stopAll(*c);
        for (auto& c : comps) {
            if (!c->active_) continue;
            componentDeactivated(*c);
            c->onDeactivate();
        }
    }
}

void Scene::attachComponent(Object& o, std::shared_ptr<Component> c) {
    Component& r = *c;
    r.object_ = &o;
    r.scene_ = this;
    o.components_.push_back(std::move(c));
    if (!o.activeInHierarchy_) return;
    r.created_ = true;
    r.onCreate();
    if (o.activeInHierarchy_ && r.enabled_ && !r.active_) {
        componentActivated(r);
        r.onActivate();
    }
}

void Scene::componentActivated(Component& c) {
    c.active_ = true;
    if (followedType_ && c.exactType() == followedType_) followed_.push_back(&c);
    if (!c.firstFrameDone_) {
        addToList(pendingFirst_, c.pendingSlot_, &c, pendingDirty_);
        return;
    }
    if (!(c.unusedHooks_ & Component::kFrameHook) && !c.frameHookOff_)
        addToList(frameHooks_, c.frameSlot_, &c, frameDirty_);
    if (!(c.unusedHooks_ & Component::kStepHook)) addToList(stepHooks_, c.stepSlot_, &c, stepDirty_);
}

void Scene::componentDeactivated(Component& c) {
    c.active_ = false;
    if (followedType_ && c.exactType() == followedType_) std::erase(followed_, &c);
    removeFromList(pendingFirst_, c.pendingSlot_, pendingDirty_);
    removeFromList(frameHooks_, c.frameSlot_, frameDirty_);
    removeFromList(stepHooks_, c.stepSlot_, stepDirty_);
}

// ---------------------------------------------------------------- hook lists

void Scene::addToList(HookList& list, int& slot, Component* c, bool&) {
    if (slot >= 0) return;
    slot = static_cast<int>(list.size());
    list.push_back(c);
}

void Scene::removeFromList(HookList& list, int& slot, bool& dirty) {
    if (slot < 0) return;
    list[static_cast<std::size_t>(slot)] = nullptr;
    slot = -1;
    dirty = true;
}

void Scene::compactList(HookList& list, int Component::*slot, bool& dirty) {
    if (!dirty) return;
    // Up to the first hole every component is in its slot already: only those after it move,
    // and only theirs are written (each is a component's memory to load).
    const auto firstHole = std::find(list.begin(), list.end(), nullptr);
    std::size_t w = static_cast<std::size_t>(firstHole - list.begin());
    for (std::size_t i = w; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c) continue;
        c->*slot = static_cast<int>(w);
        list[w++] = c;
    }
    list.resize(w);
    dirty = false;
}

void Scene::runPendingFirstFrames() {
    // Components activated by a first-frame hook get theirs in the same pass.
    for (std::size_t i = 0; i < pendingFirst_.size(); ++i) {
        Component* c = pendingFirst_[i];
        if (!c) continue;
        pendingFirst_[i] = nullptr;
        c->pendingSlot_ = -1;
        c->firstFrameDone_ = true;
        c->onFirstFrame();
        if (c->active_) {
            if (!(c->unusedHooks_ & Component::kFrameHook) && !c->frameHookOff_)
                addToList(frameHooks_, c->frameSlot_, c, frameDirty_);
            if (!(c->unusedHooks_ & Component::kStepHook)) addToList(stepHooks_, c->stepSlot_, c, stepDirty_);
        }
    }
    pendingFirst_.clear();
    pendingDirty_ = false;
}

void Scene::runPhysicsStepHooks() {
    // Components that join during the phase wait for the next step.
    std::size_t n = stepHooks_.size();
    for (std::size_t i = 0; i < n; ++i) {
        prefetchStepHook(i, n);
        Component* c = stepHooks_[i];
        if (!c) continue;
        c->onPhysicsStep();
        if (c->unusedHooks_ & Component::kStepHook) removeFromList(stepHooks_, c->stepSlot_, stepDirty_);
    }
    compactList(stepHooks_, &Component::stepSlot_, stepDirty_);
}

void Scene::prefetchStepHook(std::size_t i, std::size_t n) const {
    // A step hook mostly moves its object or the object's parent (a walker's root): each turn
    // asks for the component a few places ahead, the object of one nearer, and the parent of
    // the next but one, each read from memory an earlier turn asked for. The hooks of a field
    // of thousands of walkers otherwise wait on three misses in a row, one after the other.
    // Of the component, its first two lines: its base and the first fields of its own.
    constexpr std::size_t kAheadComponent = 8, kAheadObject = 4, kAheadParent = 2;
    if (i + kAheadComponent < n)
        if (const Component* c = stepHooks_[i + kAheadComponent]) {
            prefetch(c);
            prefetch(reinterpret_cast<const char*>(c) + 64);
        }
    if (i + kAheadObject < n)
        if (const Component* c = stepHooks_[i + kAheadObject]) c->object_->prefetchPose();
    if (i + kAheadParent < n)
        if (const Component* c = stepHooks_[i + kAheadParent])
            if (const Object* parent = c->object_->parent()) parent->prefetchPose();
}

void Scene::runFrameHooks() {
    std::size_t n = frameHooks_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = frameHooks_[i];
        if (!c) continue;
        c->onFrame();
        if (c->unusedHooks_ & Component::kFrameHook) removeFromList(frameHooks_, c->frameSlot_, frameDirty_);
    }
    compactList(frameHooks_, &Component::frameSlot_, frameDirty_);
}

// ---------------------------------------------------------------- systems

void Scene::registerSystem(const void* key, std::shared_ptr<void> ptr, LoopSystem* loop) {
    assert(std::none_of(systems_.begin(), systems_.end(), [&](auto& s) { return s.key == key; }) &&
           "one system per type");
    systems_.push_back({key, std::move(ptr)});
    if (loop) loopSystems_.push_back(loop);
}

}  // namespace ck
