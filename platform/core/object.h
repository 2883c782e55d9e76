// Object: a node of the scene hierarchy.
//
// An object has a name, a tag, an active flag, ordered children, ordered components and a local
// transform (position, rotation, scale relative to its parent). It is active in the hierarchy when
// it and all its ancestors are active. Objects are made and destroyed through the Scene; game code
// keeps Ref<Object>.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/pose_follower.h"
#include "platform/core/prefetch.h"
#include "platform/core/ref.h"

namespace ck {

class Scene;

// Aligned to a cache line: the parent pointer and the local transform, which every pose walk
// reads for thousands of objects a step, then lie on one line instead of straddling two.
class alignas(64) Object : public std::enable_shared_from_this<Object> {
public:
    Object(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Scene& scene() const { return *scene_; }
    Ref<Object> ref() { return Ref<Object>(weak_from_this()); }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    // A number unique among the objects this scene has made, never 0 (diagnostics and job records).
    int instanceId() const { return instanceId_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }

    // --- activation ---
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Sets the object's own active flag; hooks of the subtree whose state changes run now.
    void setActivation(bool on);
    void activate() { setActivation(true); }
    void deactivate() { setActivation(false); }
    // True once destruction has been requested (the object still exists until the frame ends).
    bool destroyRequested() const { return destroyRequested_; }

    // --- hierarchy ---
    Object* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    Object& child(std::size_t index) const;
    // Index of this object among its parent's children (or among the scene roots).
    std::size_t siblingIndex() const;
    // While the object is a scene root: the number the scene gave it when it became one, which
    // grows along Scene::roots(); 0 for an object below a parent.
    std::uint64_t rootSerial() const { return rootSerial_; }
    // Moves the object under `newParent` (nullptr: to the scene root), keeping its world pose,
    // and appends it as the last child. Activation hooks run if its hierarchy state changes.
    void attachTo(Object* newParent);
    void detach() { attachTo(nullptr); }
    // First descendant (depth first, self excluded) with this name, or nullptr.
    Object* findChild(std::string_view name) const;

    // --- transform ---
private:
    // Beside the local transform: world poses walk both, for thousands of objects per step.
    Object* parent_ = nullptr;

    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};

    // Read with the transform by the per-step and per-frame loops over many objects.
    int instanceId_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // maintained by the scene's cascades
    bool destroyRequested_ = false;
    // In the scene's list of moved objects (Scene::trackMoves) while notedIn_ is the scene's
    // current list number, at notedSlot_.
    std::uint64_t notedIn_ = 0;
    std::uint32_t notedSlot_ = 0;

    // Followers of this object's world pose (see pose_follower.h), linked through themselves.
    PoseFollower* followers_ = nullptr;

public:
    // The transform relative to the parent. Every change goes through a setter, which notes the
    // object as moved for the followers of its pose and of its descendants' (see
    // Scene::trackMoves).
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        poseChanged();
    }
    void setLocalRotation(Quat q) {
        localRotation_ = q;
        poseChanged();
    }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        poseChanged();
    }
    // The follower is told of later changes to this object's world pose until removed, when
    // whoever took the scene's list of moved objects (Scene::takeMoved) calls tellFollowers.
    void addFollower(PoseFollower& f);
    void removeFollower(PoseFollower& f);
    // Tells the followers of this object and of every descendant that their pose may have
    // changed.
    void tellFollowers() const;

    Vec3 position() const;
    Quat rotation() const;
    void setPosition(Vec3 world);
    void setRotation(Quat world);
    Vec3 forward() const { return ck::rotate(rotation(), {0, 0, 1}); }
    // The product of the local scales from the root down to this object (rotations ignored).
    Vec3 lossyScale() const;
    // Local point -> world point.
    Vec3 toWorld(Vec3 local) const;

    // Start loading parts of this object, for loops over thousands of them (see prefetch.h):
    // the parent pointer and the local transform (what world poses read), the instance id and
    // the activation flags, or the followers and children.
    // The pose's fields take fewer bytes than a line, so they lie on the lines of their first
    // and last byte: two prefetches, cheaper than the general helper's loop.
    void prefetchPose() const {
        prefetch(&parent_);
        prefetch(reinterpret_cast<const char*>(&localScale_ + 1) - 1);
    }
    void prefetchState() const { prefetchBetween(&instanceId_, &destroyRequested_ + 1); }
    // What tellFollowers reads: the followers and the list of children.
    void prefetchFollowers() const {
        prefetch(&followers_);
        prefetch(&children_);
    }

    // --- components ---
    // Adds a component. On an active object its onCreate and onActivate run during the call.
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& r = *c;
        attachComponent(std::move(c));
        return r;
    }
    // `c` as a T, or nullptr. A final T has no subclasses, so its exact type decides, which is
    // far cheaper than a cast through the hierarchy on the scene-wide searches that run per frame.
    template <class T>
    static T* as(Component* c) {
        if constexpr (std::is_final_v<T>)
            return c->exactType() == &Component::typeKey<T> ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }
    // The first component that is a T, or nullptr.
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = as<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    Ref<T> getRef() const {
        T* t = get<T>();
        return t ? ck::ref(*t) : Ref<T>();
    }
    // Every T on this object and its descendants, depth first (self first, then each child's
    // subtree in order). Objects inactive in the hierarchy, and disabled components, are skipped
    // unless includeInactive.
    template <class T>
    std::vector<T*> inChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collect<T>(out, includeInactive);
        return out;
    }
    // The same into `out` (emptied first), so a caller can keep the storage.
    template <class T>
    void inChildren(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        collect<T>(out, includeInactive);
    }
    // The first of inChildren, found without making the list.
    template <class T>
    T* firstInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        for (auto& c : components_)
            if (auto* t = as<T>(c.get()); t && (includeInactive || c->enabled())) return t;
        for (auto& ch : children_)
            if (T* t = ch->template firstInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    void attachComponent(std::shared_ptr<Component> c);
    // This object's world pose, and so every descendant's, may have changed.
    void poseChanged();
    template <class T>
    void collect(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = as<T>(c.get()); t && (includeInactive || c->enabled())) out.push_back(t);
        for (auto& ch : children_) ch->collect<T>(out, includeInactive);
    }

    Scene* scene_;
    std::uint64_t rootSerial_ = 0;
    std::string name_;
    std::string tag_;
    std::vector<std::shared_ptr<Object>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace ck
