// The flow objects' screen canvas (see flow_objects.h for its layout). Internal to game/scene:
// buildFlowObjects calls it.
#pragma once

#include <string>

#include "game/scene/flow_objects.h"

namespace ck {
class Scene;
class UiRect;
}

// Builds the inactive "Canvas" object with the HUD, the screens and the message box, and sets
// their references in `flow`.
void buildFlowCanvas(ck::Scene& scene, FlowObjects& flow);

// The canvas's look for screens and buttons that other builders add to it (the settings screen):
// a full screen laid out like the others, built inactive, and a button with its caption as
// child 0 (the caption label is returned through `caption` when asked).
ck::Object& buildCanvasScreen(ck::Scene& scene, const std::string& name, ck::Object& parent);
ck::Button& buildCanvasButton(ck::Scene& scene, const std::string& name, ck::Object& parent,
                              const ck::UiRect& rect, const std::string& caption,
                              float captionSize = 56, ck::TextLabel** captionLabel = nullptr);
