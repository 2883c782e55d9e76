// The looks that say what coins mean: the shortfall note in the message box and the level's
// coins beside the HUD's counter. Internal to game/scene.
#pragma once

namespace ck {
class Scene;
}
struct FlowObjects;

// Builds both on the flow objects; the upgrade and shop buttons must be built already.
void buildCoinNotes(ck::Scene& scene, const FlowObjects& flow);
