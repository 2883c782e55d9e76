// Scene: owns every object, the clock, the timed routines and the engine systems of one game.
//
// The scene is loaded once. Objects are created with createObject or cloned from a template;
// destruction waits until the end of the frame. Engine facilities (physics, input, audio, storage,
// ...) are systems: one instance per type, found with system<T>(). A system that takes part in the
// frame loop derives from LoopSystem (see platform/time/frame_loop.h for the order of phases).
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine_scheduler.h"

namespace ck {

// A facility that takes part in the frame loop. Every hook is optional.
class LoopSystem {
public:
    virtual ~LoopSystem() = default;
    // Once per physics step, after the components' onPhysicsStep hooks.
    virtual void simulate(float /*step*/) {}
    // Once per physics step, after every system has simulated: contact reports.
    virtual void afterStep() {}
    // Once per frame after the physics phase, before the per-frame hooks (input edges).
    virtual void beginFrame(const Clock&) {}
    // Once per frame, last.
    virtual void endFrame(const Clock&) {}
};

// A template given as a recipe: `build` fills an inactive root, then the clone contract applies.
struct Blueprint {
    std::string name;
    std::function<void(Object& root)> build;
    bool active = true;
    Vec3 position{};
    Quat rotation{};
};

class Scene {
public:
    Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    // Frees every object (no hooks run), then the systems in reverse order of addition.
    ~Scene();

    // --- objects ---
    Object& createObject(std::string name, Object* parent = nullptr, bool active = true);
    // Builds a blueprint as a live object named exactly as the blueprint (for templates kept in
    // the scene, usually inactive).
    Object& build(const Blueprint& blueprint, Object* parent = nullptr);
    // The clone contract: a new root named after the template followed by "(Clone)", at the
    // template's world position and rotation (or the given ones), without parent, with the
    // template's active state; an active clone's hooks run during the call. References inside the
    // template point into the clone (see Component::remapRefs).
    Object& clone(const Object& tmpl);
    Object& clone(const Object& tmpl, Vec3 position, Quat rotation);
    Object& clone(const Blueprint& blueprint);
    // Destroys the object and its subtree at the end of the frame (or at the end of the first
    // frame whose scaled time has passed `delaySeconds`). Deactivation and onDestroy hooks run
    // then; afterwards every Ref to them reads as absent.
    void destroy(Object& object, float delaySeconds = 0);
    void destroy(const Ref<Object>& object, float delaySeconds = 0);

    // The roots in the order they became roots: a new root is appended, one that leaves keeps
    // the others' order. So a reader can follow the list without walking it each frame: the
    // roots added since it last looked are the tail whose rootSerial() is above the
    // lastRootSerial() it saw, and only when rootsRemoved() has moved may one of those it keeps
    // have left.
    const std::vector<std::shared_ptr<Object>>& roots() const { return roots_; }
    std::uint64_t lastRootSerial() const { return lastRootSerial_; }
    std::uint64_t rootsRemoved() const { return rootsRemoved_; }
    // First T on an object active in the hierarchy (roots in order, each depth first).
    template <class T>
    T* findOne() const {
        for (auto& r : roots_)
            if (T* t = r->firstInChildren<T>(false)) return t;
        return nullptr;
    }
    // First object with this name (depth first over the roots).
    Object* findByName(std::string_view name, bool includeInactive = true) const;
    Object* findByTag(std::string_view tag, bool includeInactive = false) const;
    // The active components of one final type T (enabled, on an object active in the hierarchy),
    // kept as they activate and deactivate, in no particular order: a search for a kind that is
    // rare in a scene of thousands (the UI's canvases) reads this list instead of walking every
    // object. One type is followed per scene; the first call starts following it. Between two
    // hooks of an activation under way the list holds those whose hooks have run.
    template <class T>
    const std::vector<Component*>& activeOfType() {
        static_assert(std::is_final_v<T>, "followed by exact type");
        const void* key = &Component::typeKey<T>;
        if (followedType_ != key) {
            followedType_ = key;
            followed_.clear();
            for (auto& r : roots_)
                for (T* t : r->template inChildren<T>())
                    if (t->active_) followed_.push_back(t);
        }
        return followed_;
    }

    // --- time ---
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    RoutineScheduler& routines() { return routines_; }

    // --- systems ---
    template <class S, class... Args>
    S& addSystem(Args&&... args) {
        return adoptSystem(std::make_shared<S>(std::forward<Args>(args)...));
    }
    template <class S>
    S& adoptSystem(std::shared_ptr<S> system) {
        S& r = *system;
        LoopSystem* loop = nullptr;
        if constexpr (std::is_base_of_v<LoopSystem, S>) loop = system.get();
        registerSystem(&systemKey<S>, std::move(system), loop);
        return r;
    }
    template <class S>
    S* system() const {
        for (auto& s : systems_)
            if (s.key == &systemKey<S>) return static_cast<S*>(s.ptr.get());
        return nullptr;
    }
    const std::vector<LoopSystem*>& loopSystems() const { return loopSystems_; }

    // --- frame phases, driven by FrameLoop ---
    void runPendingFirstFrames();
    void runPhysicsStepHooks();
    void runFrameHooks();
    void runDestructions();
    // Number of live objects (all depths), for tests and diagnostics.
    std::size_t objectCount() const;

    // --- moves ---
    // From the first call on, an object whose local transform or parent changes is noted, once,
    // until takeMoved hands the notes over: the follower of poses (the physics world) then looks
    // at the moved objects alone instead of at every pose it follows.
    void trackMoves() {
        if (movedList_ == 0) movedList_ = 1;
    }
    // The objects noted since the last call (an entry is null for one destroyed since), into
    // `out`, emptied first. Every object is off the list at once: the list has a new number.
    void takeMoved(std::vector<Object*>& out) {
        out.clear();
        out.swap(moved_);
        if (movedList_ != 0) ++movedList_;
    }

private:
    friend class Object;
    friend class Component;
    struct SystemSlot {
        const void* key;
        std::shared_ptr<void> ptr;
    };
    struct DelayedDestroy {
        Ref<Object> object;
        double dueTime;
    };
    using HookList = std::vector<Component*>;
    // A work list lent from a stack of spares and given back, emptied, at the end of the scope:
    // cascades nest (hooks activate other objects), and each level keeps its own list, while a
    // steady frame reuses the storage instead of allocating it again.
    template <class T>
    class Borrowed {
    public:
        explicit Borrowed(std::vector<std::vector<T>>& spares) : spares_(spares) {
            if (!spares_.empty()) {
                list_ = std::move(spares_.back());
                spares_.pop_back();
            }
        }
        ~Borrowed() {
            list_.clear();
            spares_.push_back(std::move(list_));
        }
        Borrowed(const Borrowed&) = delete;
        Borrowed& operator=(const Borrowed&) = delete;
        std::vector<T>& operator*() { return list_; }

    private:
        std::vector<std::vector<T>>& spares_;
        std::vector<T> list_;
    };

    // One address per system type, the same in every translation unit (an inline variable). Hooks
    // look systems up every step; comparing type_info objects may compare the types' names.
    template <class S>
    static constexpr char systemKey = 0;
    void registerSystem(const void* key, std::shared_ptr<void> ptr, LoopSystem* loop);
    void setActivation(Object& o, bool on);
    void cascadeActivate(Object& o);
    void cascadeDeactivate(Object& o);
    void componentActivated(Component& c);
    void componentDeactivated(Component& c);
    void attachComponent(Object& o, std::shared_ptr<Component> c);
    void reparent(Object& o, Object* newParent);
    // Asks for the memory the step hooks a few places after the i-th of n will read.
    void prefetchStepHook(std::size_t i, std::size_t n) const;
    void destroyNow(Object& o);
    void noteMoved(Object& o) {
        if (movedList_ == 0) return;
        o.notedIn_ = movedList_;
        o.notedSlot_ = static_cast<std::uint32_t>(moved_.size());
        moved_.push_back(&o);
    }
    int nextInstanceId();
    void addRoot(std::shared_ptr<Object> o);
    // Where `o` sits in `list` (its parent's children or the roots), or list.end().
    std::vector<std::shared_ptr<Object>>::iterator placeIn(std::vector<std::shared_ptr<Object>>& list,
                                                           const Object& o);
    void removeRoot(std::vector<std::shared_ptr<Object>>::iterator at);
    // The components of `o` as they are now, into `out`, for a cascade to walk.
    static void listComponents(const Object& o, std::vector<Component*>& out);
    std::shared_ptr<Object> copyTree(const Object& src, Object* parent,
                                     std::vector<std::pair<const Object*, Object*>>& pairs,
                                     RefRemap& remap, std::string name);
    static void addToList(HookList& list, int& slot, Component* c, bool& dirty);
    static void removeFromList(HookList& list, int& slot, bool& dirty);
    static void compactList(HookList& list, int Component::*slot, bool& dirty);

    // Storage Scene::clone works in, kept from one clone to the next.
    struct CloneWork {
        RefRemap remap;
        std::vector<std::pair<const Object*, Object*>> pairs;
        std::vector<Component*> copies;
    };
    CloneWork cloneWork_;
    const void* followedType_ = nullptr;  // see activeOfType
    std::vector<Component*> followed_;
    std::vector<std::shared_ptr<Object>> roots_;
    std::uint64_t lastRootSerial_ = 0, rootsRemoved_ = 0;
    Clock clock_;
    RoutineScheduler routines_;
    HookList frameHooks_, stepHooks_, pendingFirst_;
    bool frameDirty_ = false, stepDirty_ = false, pendingDirty_ = false;
    std::vector<Ref<Object>> pendingDestroy_;
    std::vector<DelayedDestroy> delayedDestroy_;
    // The earliest dueTime in delayedDestroy_ (infinity when none is waiting), and how many of
    // its entries are done (due never) and wait to be compacted away.
    double nextDelayedDue_ = std::numeric_limits<double>::infinity();
    std::size_t delayedDone_ = 0;
    // Spare work lists of the activation cascades and destructions (see Borrowed).
    std::vector<std::vector<Object*>> objectLists_;
    std::vector<std::vector<std::shared_ptr<Component>>> componentLists_;
    std::vector<std::vector<Component*>> componentPointerLists_;
    std::vector<SystemSlot> systems_;
    int lastInstanceId_ = 0;
    std::vector<LoopSystem*> loopSystems_;
    // The number of the list of moved objects in moved_ (see trackMoves); 0 while not tracking.
    std::uint64_t movedList_ = 0;
    std::vector<Object*> moved_;
};

}  // namespace ck
