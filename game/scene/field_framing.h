// How the main camera frames the field for the screen's shape. Internal to game/scene.
//
// Upright, the field is long and narrow like the screen: the camera looks down it from behind
// and above the castle with a wide view. On its side the same view would shrink the field into a
// strip across the middle, its walkers half their upright size; so a screen wider than high gets
// a view from farther back through a narrower lens, which fills the height with the field from
// the spawn box down to the whole castle. The aim casts its rays through the same camera, so a
// press lands where the field is drawn. Only what is seen changes, never what the game does.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

struct CameraPose {
    ck::Vec3 position;
    ck::Vec3 lookAt;
    float fieldOfView = 60;  // vertical, degrees
};

class FieldFraming : public ck::Cloneable<FieldFraming> {
public:
    CameraPose upright;
    CameraPose onItsSide;

    void onCreate() override { fit(); }
    void onActivate() override { fit(); }
    void onFrame() override { fit(); }
    // Poses the camera for the current screen now (every frame does, too).
    void fit();
};
