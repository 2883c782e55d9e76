// The enemy kind table.
#include "game/scene/enemy_kinds.h"

#include "game/scene/scene_values.h"

namespace {

// Describes each enemy kind as a row of data, so that code building templates or printing values
// can loop over the rows instead of naming kinds. A row does not hold its numbers: `values` is a
// pointer to a member, to be applied to whichever SceneValues object the caller has. The reasons
// are plain text that quotes those numbers, so a changed value needs its reason reworded by hand.
// Initializers must follow the field order of EnemyKindRow.
const EnemyKindRow kKinds[] = {
    {.group = "walker",
     .values = &SceneValues::walker,
     .hpReason = "two shots of the gun (1 each) kill one",
     .damageReason = "ten attacks bring down an unupgraded castle (100 hit points)",
     .rateReason = "seconds between attacks: one a second",
     .speedReason = "world units a physics step (0.02 s): 4 a second cross the 41 units to the "
                    "castle in about 10 s, the time the player has to read the colour and shoot",
     .spreadReason =
         "each life's speed is this much faster or slower (25 %), so a group strings out",
     .scaleReason = "the size every other figure is measured against",
     .namePrefix = "Enemy",
     .build = buildEnemyTemplate,
     // Walkers twice as often as brutes.
     .draws = 2},
    {.group = "brute",
     .values = &SceneValues::brute,
     .hpReason = "five shots: a slower, tougher walker of either colour, so a group is worth "
                 "reading before it is shot at",
     .damageReason = "twice a walker's blow",
     .rateReason = "a blow every 1.5 s",
     .speedReason = "3 units a second, slower than a walker",
     .spreadReason = "a little spread, so brutes of a group keep together",
     .scaleReason = "a head taller than a walker",
     .namePrefix = "Brute",
     .build = buildEnemyTemplate,
     .draws = 1},
    {.group = "boss",
     .values = &SceneValues::boss,
     .hpReason = "25 shots of its own colour (it heals on the other); it comes at three quarters "
                 "of the level, when the generator stops",
     .damageReason = "25 a blow",
     .rateReason = "a blow every 1.5 s",
     .speedReason = "half a walker's speed, so the field is clear when it arrives",
     .spreadReason = "no spread: it arrives as the last of the level",
     .scaleReason = "half as tall again as a walker",
     .namePrefix = "Boss",
     .build = buildBossTemplate,
     .draws = 0},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run, and its length follows
// from the array: a new row needs no count changed.
std::span<const EnemyKindRow> enemyKinds() {
    return kKinds;
}
