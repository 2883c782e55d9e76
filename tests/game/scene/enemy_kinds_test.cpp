// The enemy kind table: each kind's two templates built with its values, and in the generator's
// lists as often as its row says.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/enemies/enemy.h"
#include "game/scene/enemy_kinds.h"
#include "game/scene/game_session.h"
#include "game/scene/scene_values.h"
#include "platform/core/object.h"
#include "tests/game/scene/session_player.h"

namespace {

using session_test::quietSession;

// Walks the rows of the kind table and checks that a built session holds a red and a blue template
// for each, named by prefix plus colour. The row's draws value decides where they belong: a
// positive count puts each that many times in the enemy list, while 0 marks a boss, listed once
// among the bosses instead.
TEST(EnemyKinds, EachKindsTemplatesAreInTheGeneratorsListsAsOftenAsItsRowSays) {
    GameSession s(quietSession());
    const GameSceneObjects& o = s.objects();
    std::size_t drawn = 0, bosses = 0;
    for (const EnemyKindRow& kind : enemyKinds()) {
        for (const char* colour : {"Red", "Blue"}) {
            const std::string name = std::string(kind.namePrefix) + colour;
            const auto named = [&](const ck::Ref<ck::Object>& t) { return t->name() == name; };
            const auto inList =
                std::count_if(o.enemyTemplateList.begin(), o.enemyTemplateList.end(), named);
            const auto inBosses =
                std::count_if(o.bossTemplateList.begin(), o.bossTemplateList.end(), named);
            EXPECT_EQ(inList, kind.draws) << name;
            EXPECT_EQ(inBosses, kind.draws == 0 ? 1 : 0) << name;
            ck::Object* t = s.scene().findByName(name);
            ASSERT_NE(t, nullptr) << name;
            const Enemy* enemy = t->child(0).get<Enemy>();
            ASSERT_NE(enemy, nullptr) << name;
            // The row holds a pointer to a member, which picks this kind's values out of the
            // session's options.
            EXPECT_EQ(enemy->hp, (s.options().values.*kind.values).hp) << name;
            EXPECT_EQ(enemy->isBoss, kind.draws == 0) << name;
        }
        // Two colours per row; the totals compared below catch templates that belong to no row.
        drawn += 2 * static_cast<std::size_t>(kind.draws);
        bosses += kind.draws == 0 ? 2 : 0;
    }
    EXPECT_EQ(o.enemyTemplateList.size(), drawn);
    EXPECT_EQ(o.bossTemplateList.size(), bosses);
}

}  // namespace
