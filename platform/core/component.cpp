#include "platform/core/component.h"

#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace ck {

bool Component::isActive() const {
    // Read from the flags a cascade sets first, not from active_, which follows the hooks one at a
    // time: so every component of a subtree reads the same while its activation is under way.
    return enabled_ && object_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!object_ || !object_->activeInHierarchy()) return;
    if (on && !active_) {
        object_->scene().componentActivated(*this);
        onActivate();
    } else if (!on && active_) {
        object_->scene().componentDeactivated(*this);
        onDeactivate();
    }
}

void Component::setFrameHookWanted(bool on) {
    if (frameHookOff_ == !on) return;
    frameHookOff_ = !on;
    if (!active_ || !firstFrameDone_ || (unusedHooks_ & kFrameHook) || !object_) return;
    Scene& s = object_->scene();
    if (on)
        Scene::addToList(s.frameHooks_, frameSlot_, this, s.frameDirty_);
    else
        Scene::removeFromList(s.frameHooks_, frameSlot_, s.frameDirty_);
}

RoutineId Component::startRoutine(Routine routine) {
    if (!object_ || !object_->activeInHierarchy()) return 0;
    Scene& s = object_->scene();
    return s.routines().start(*this, std::move(routine), s.clock());
}

void Component::stopRoutine(RoutineId id) {
    if (object_) object_->scene().routines().stop(id);
}

void Component::stopAllRoutines() {
    if (object_) object_->scene().routines().stopAll(*this);
}

}  // namespace ck
