// Component: the unit of game behaviour, attached to a scene object.
//
// Hooks, and when the scene calls them:
//   onCreate       once, the first time the object is active in the hierarchy (at once when the
//                  component is added to an active object; for an inactive one, when it is first
//                  activated). During an activation cascade every pending onCreate of the subtree
//                  runs before any onActivate of it, in pre-order (parent before children,
//                  components in the order they were added).
//   onActivate     each time the component becomes active: its object becomes active in the
//                  hierarchy while the component is enabled, or it is enabled while the object is.
//   onDeactivate   each time it stops being active (same order as activation, parent first).
//                  Deactivating an object also stops the timed routines of its components.
//   onFirstFrame   exactly once, before the first onPhysicsStep or onFrame the component receives
//                  (the loop runs pending ones at the start of each physics step and of the
//                  per-frame phase).
//   onPhysicsStep  each fixed step (0.02 s of scaled time) while active.
//   onFrame        each frame while active.
//   onTouch        in each physics step, once per collider touching one of this object's
//                  colliders (sent by the physics facility to every component of the object).
//   onDestroy      when the object is destroyed at the end of a frame, for components that had
//                  onCreate.
// Components that do not override onFrame / onPhysicsStep cost nothing in those phases.
//
// What "active" reads while a cascade runs: isActive() is the component's enabled flag and its
// object's state in the hierarchy, and a cascade sets the state of its whole subtree before the
// first hook runs. So during an activation every enabled component of the subtree already reads
// as active, even one whose own onCreate / onActivate comes later in the cascade (so a hook that
// looks at a part of the tree coming later in pre-order, a health bar beside a body, finds it
// shown); during a deactivation every component of the subtree already reads as inactive. A hook
// that switches part of the subtree on or off changes what its components read at once.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/ref.h"

namespace ck {

class Object;
class Scene;
class Collider;
class Routine;
class RoutineFrames;
class Component;

using RoutineId = std::uint64_t;

// Redirects references that point into a template to the matching part of its clone.
class RefRemap {
public:
    template <class T>
    void operator()(Ref<T>& r) const {
        T* t = r.get();
        if (!t) return;
        if constexpr (std::is_base_of_v<Object, T>) {
            if (const std::shared_ptr<Object>* copy = find(objects_, t))
                r = Ref<T>(std::static_pointer_cast<T>(*copy));
        } else {
            if (const std::shared_ptr<Component>* copy =
                    find(components_, static_cast<const Component*>(t)))
                r = Ref<T>(std::static_pointer_cast<T>(*copy));
        }
    }

private:
    friend class Scene;
    // Template part → copy, sorted by the part's address once the copy is complete (sorted()):
    // a clone is made for many shots, and these are storage its scene keeps from one to the next.
    template <class Part, class Copy>
    using Pairs = std::vector<std::pair<const Part*, std::shared_ptr<Copy>>>;
    template <class Part, class Copy>
    static const std::shared_ptr<Copy>* find(const Pairs<Part, Copy>& pairs, const Part* part) {
        auto it = std::lower_bound(pairs.begin(), pairs.end(), part,
                                   [](const auto& p, const Part* x) { return p.first < x; });
        return it != pairs.end() && it->first == part ? &it->second : nullptr;
    }
    void sort() {
        const auto byPart = [](const auto& a, const auto& b) { return a.first < b.first; };
        std::sort(objects_.begin(), objects_.end(), byPart);
        std::sort(components_.begin(), components_.end(), byPart);
    }
    void clear() {
        objects_.clear();
        components_.clear();
    }
    Pairs<Object, Object> objects_;
    Pairs<Component, Component> components_;
};

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    // Copies the game's fields only: a copy belongs to no object until the scene attaches it.
    Component(const Component& other) : std::enable_shared_from_this<Component>(), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    Object& object() const { return *object_; }
    Scene& scene() const { return *scene_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, and its object active in the hierarchy (see above for cascades under way).
    bool isActive() const;

    // Starts a timed routine on this component; it runs at once up to its first wait. Returns 0
    // (and does not run it) when the object is not active in the hierarchy.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Copy of this component for a clone of its object (see Cloneable).
    virtual std::shared_ptr<Component> cloneComponent() const = 0;
    // One address per concrete component type (see Cloneable): Object::as<T> compares it for a
    // final T, where comparing type_info objects may compare the types' names.
    virtual const void* exactType() const = 0;
    template <class T>
    static constexpr char typeKey = 0;
    // Points references into the template at the clone instead; override when the component
    // holds Refs to objects or components that may be inside the same template.
    virtual void remapRefs(const RefRemap&) {}

    virtual void onCreate() {}
    virtual void onActivate() {}
    virtual void onDeactivate() {}
    virtual void onFirstFrame() {}
    virtual void onPhysicsStep() { unusedHooks_ |= kStepHook; }
    virtual void onFrame() { unusedHooks_ |= kFrameHook; }
    virtual void onTouch(Collider& /*other*/) {}
    virtual void onDestroy() {}

    // Takes the component out of the per-frame phase (false) or puts it back (true): one that
    // has nothing to do for a while costs nothing meanwhile. It holds across deactivations; a
    // component put back during the per-frame phase gets its onFrame from the next frame on.
    void setFrameHookWanted(bool on);

private:
    friend class Object;
    friend class Scene;
    friend class RoutineScheduler;
    friend RoutineFrames* routineFramesOf(const Component& owner);
    static constexpr std::uint8_t kFrameHook = 1, kStepHook = 2;

    Object* object_ = nullptr;  // the owner; it outlives its components
    // The owner's scene, kept here so that hooks reaching for the clock or a system do not have
    // to load their object (objects never change scenes).
    Scene* scene_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    // The activation hooks have run (onActivate delivered, hook lists joined).
    bool active_ = false;
    bool firstFrameDone_ = false;
    std::uint8_t unusedHooks_ = 0;
    bool frameHookOff_ = false;  // see setFrameHookWanted
    int frameSlot_ = -1, stepSlot_ = -1, pendingSlot_ = -1;
    // Routines of the scheduler this component owns that are not stopped: a deactivation stops
    // the routines of every component of the subtree, and most have none to look for.
    mutable std::uint32_t liveRoutines_ = 0;
};

// Base for concrete components: supplies the copy used by cloning.
//   class Tower : public ck::Cloneable<Tower> { ... };
//   class Boss : public ck::Cloneable<Boss, Enemy> { ... };
template <class Derived, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::shared_ptr<Component> cloneComponent() const override {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
    const void* exactType() const override { return &Component::typeKey<Derived>; }
};

// A Ref to a component that is attached to an object.
template <class T>
Ref<T> ref(T& component) {
    return Ref<T>(std::static_pointer_cast<T>(component.shared_from_this()));
}

}  // namespace ck
