// The scene's rule values.
#include "game/core/rule_values.h"

#include "platform/core/scene.h"

// Looks GameRules up on every call; the reference follows the design active then, so fetch it
// again after beginLevel.
const RuleValues& rulesOf(const ck::Scene& scene) {
    if (const GameRules* rules = scene.system<GameRules>()) return rules->active();
    return kStandardRules;
}

GameRules* gameRules(const ck::Scene& scene) {
    return scene.system<GameRules>();
}
