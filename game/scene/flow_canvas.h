// The flow objects' screen canvas (see flow_objects.h for its layout). Internal to game/scene:
// buildFlowObjects calls it.
#pragma once

#include "game/scene/flow_objects.h"

namespace ck {
class Scene;
}

// Builds the inactive "Canvas" object with the HUD, the screens and the message box, and sets
// their references in `flow`.
void buildFlowCanvas(ck::Scene& scene, FlowObjects& flow);
