// The gentle design: the rules' numbers a player gets with Settings' "Difficulty: Gentle". They
// are the values document designs/gentle.json, found with `chromakeep balance` (a test reads that
// file and holds it equal to these), so the document a designer edits and the design the game
// ships cannot drift apart.
#pragma once

#include "game/core/rule_values.h"

RuleValues gentleRules();
