// The gentle design's numbers; why each differs from the standard one is in designs/README.md.
#include "game/scene/gentle_design.h"

RuleValues gentleRules() {
    RuleValues r;
    return r;
}
