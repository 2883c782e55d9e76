// The gentle design's numbers, those of designs/gentle.json (where each one's reason is).
#include "game/scene/gentle_design.h"

RuleValues gentleRules() {
    RuleValues r;
    r.generator.groupDivisor = 3;
    r.generator.genRateStep = 0.05f;
    r.pay.coinsPerKill = 6;
    r.pay.coinsPerLevel = 25;
    r.tracks[0].pricePerLevel = 120;
    r.tracks[1].pricePerLevel = 100;
    r.tracks[2].pricePerLevel = 30;
    return r;
}
