// Posing the main camera for an upright or a sideways screen.
#include "game/scene/field_framing.h"

#include "game/scene/screen_layout.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/input/camera.h"
#include "platform/input/screen.h"

// Chooses one of two poses from the screen's shape and writes position, rotation and field of view
// afresh on every call; with no camera or screen it changes nothing.
void FieldFraming::fit() {
    ck::Camera* camera = object().get<ck::Camera>();
    const ck::Screen* screen = scene().system<ck::Screen>();
    if (!camera || !screen) return;
    const CameraPose& pose = isLandscape(screen->size()) ? onItsSide : upright;
    object().setLocalPosition(pose.position);
    // lookAt is a point, so subtracting the position gives the direction.
    object().setLocalRotation(ck::lookRotation(pose.lookAt - pose.position));
    camera->fieldOfView = pose.fieldOfView;
}
