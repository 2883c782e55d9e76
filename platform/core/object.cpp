/*
 * Derives world poses by walking up the parent chain on each call, since only local transforms are
 * stored, and turns world-space setters back into local ones. Changes of activation, parent or
 * components are handed to the scene, while pose changes are noted there and reach followers later
 * through tellFollowers.
 */
#include "platform/core/object.h"

#include <cassert>

#include "platform/core/scene.h"

namespace ck {

void Object::setActivation(bool on) { scene_->setActivation(*this, on); }

Object& Object::child(std::size_t index) const {
    assert(index < children_.size() && "child index out of range");
    return *children_[index];
}

std::size_t Object::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

void Object::attachTo(Object* newParent) { scene_->reparent(*this, newParent); }

// A match deep under an earlier child wins over a direct child that comes later.
Object* Object::findChild(std::string_view name) const {
    for (auto& c : children_) {
        if (c->name_ == name) return c.get();
        if (Object* d = c->findChild(name)) return d;
    }
    return nullptr;
}

static Vec3 scaled(Vec3 a, Vec3 s) { return {a.x * s.x, a.y * s.y, a.z * s.z}; }

Vec3 Object::position() const {
    return parent_ ? parent_->toWorld(localPosition_) : localPosition_;
}

Quat Object::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

Vec3 Object::lossyScale() const {
    return parent_ ? scaled(parent_->lossyScale(), localScale_) : localScale_;
}

Vec3 Object::toWorld(Vec3 local) const {
    return position() + ck::rotate(rotation(), scaled(local, lossyScale()));
}

void Object::setPosition(Vec3 world) {
    if (!parent_) {
        setLocalPosition(world);
        return;
    }
    // Undoes toWorld in reverse order: with an unrotated parent at x = 10 and scale 2, world x =
    // 14 gives rel 4 and local 2. An axis scaled to zero gets 0 instead of a division by zero.
    Vec3 rel = ck::rotate(conjugate(parent_->rotation()), world - parent_->position());
    Vec3 s = parent_->lossyScale();
    setLocalPosition(
        {s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0, s.z != 0 ? rel.z / s.z : 0});
}

void Object::setRotation(Quat world) {
    // The conjugate is the inverse only while the parent's rotation has unit length.
    setLocalRotation(parent_ ? conjugate(parent_->rotation()) * world : world);
}

void Object::addFollower(PoseFollower& f) {
    // The link lives in the follower, so it can be in one object's list at a time.
    f.nextFollower_ = followers_;
    followers_ = &f;
}

void Object::removeFollower(PoseFollower& f) {
    // Walking the links themselves lets the head be unlinked like any other entry; an absent
    // follower changes nothing.
    for (PoseFollower** at = &followers_; *at; at = &(*at)->nextFollower_) {
        if (*at != &f) continue;
        *at = f.nextFollower_;
        f.nextFollower_ = nullptr;
        return;
    }
}

void Object::poseChanged() {
    if (notedIn_ != scene_->movedList_) scene_->noteMoved(*this);
}

void Object::tellFollowers() const {
    for (const PoseFollower* f = followers_; f; f = f->nextFollower_) f->poseMoved();
    for (const auto& c : children_) c->tellFollowers();
}

void Object::attachComponent(std::shared_ptr<Component> c) { scene_->attachComponent(*this, std::move(c)); }

}  // namespace ck
