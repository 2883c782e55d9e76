// The built-in player's field index against a walk of every scene root: the same enemies and
// projectiles, in the same order, while roots come and go around and between them.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/player/auto_player.h"
#include "app/player/field_index.h"
#include "app/script/game_state.h"
#include "game/enemies/enemy.h"
#include "game/weapons/bullet.h"
#include "tests/game/scene/session_player.h"

namespace {

using session_test::quietSession;
using Shots = std::vector<std::pair<const ck::Object*, const Bullet*>>;

constexpr float kFrame = 1.0f / 60;

Shots shotsByWalk(GameSession& s) {
    Shots out;
    for (const auto& root : s.scene().roots())
        if (const Bullet* b = root->get<Bullet>(); b && root->activeInHierarchy() && b->enabled())
            out.emplace_back(root.get(), b);
    return out;
}

bool sameViews(const std::vector<app::EnemyView>& a, const std::vector<app::EnemyView>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].root != b[i].root || a[i].enemy != b[i].enemy || a[i].position != b[i].position)
            return false;
    return true;
}

TEST(FieldIndex, FollowsTheRootsAsTheyAreAddedRemovedAndMovedMidList) {
    GameSession s(quietSession());
    app::AutoPlayer player;
    app::FieldIndex index;
    std::vector<app::EnemyView> views;
    Shots shots;
    // Roots of the test's own among the game's: plain ones, and enemy clones the index keeps.
    std::vector<ck::Ref<ck::Object>> plain, clones;
    const ck::Ref<ck::Object> redTemplate = s.objects().enemyTemplates.red;
    ASSERT_TRUE(redTemplate);
    std::size_t enemiesSeen = 0, shotsSeen = 0, deadSeen = 0;
    s.advance(kFrame);  // the first frame before the first tap, as autoplay does
    auto takeMiddle = [](std::vector<ck::Ref<ck::Object>>& list) {
        ck::Ref<ck::Object> r = list[list.size() / 2];
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(list.size() / 2));
        return r;
    };
    for (int frame = 0; frame < 900; ++frame) {
        player.act(s);
        // Every few frames roots join the tail, leave from the middle of the list, or go below
        // another root and come back (to the tail).
        if (frame % 7 == 3) plain.push_back(s.scene().createObject("Extra").ref());
        if (frame % 17 == 5) {
            ck::Object& walker = s.scene().clone(*redTemplate, {0, 0, 40}, {});
            walker.activate();  // as the pool hands one out
            clones.push_back(walker.ref());
        }
        if (frame % 11 == 8 && plain.size() > 3) s.scene().destroy(takeMiddle(plain));
        if (frame % 37 == 20 && clones.size() > 2) s.scene().destroy(takeMiddle(clones));
        if (frame % 13 == 6 && clones.size() > 2 && !plain.empty()) {
            ck::Object* moved = clones[clones.size() / 2].get();
            ck::Object* holder = plain.front().get();
            if (moved && holder) moved->attachTo(holder);
        }
        if (frame % 13 == 9 && clones.size() > 2)
            if (ck::Object* moved = clones[clones.size() / 2].get(); moved && moved->parent())
                moved->detach();
        index.refresh(s);
        index.enemies(views);
        index.shots(shots);
        const std::vector<app::EnemyView> walked = app::enemiesOnField(s);
        ASSERT_TRUE(sameViews(views, walked)) << "frame " << frame;
        std::vector<app::EnemyView> living, walkedLiving;
        index.livingEnemies(living);
        for (const app::EnemyView& v : walked)
            if (v.enemy->isDie) walkedLiving.push_back(v);
        ASSERT_TRUE(sameViews(living, walkedLiving)) << "frame " << frame;
        deadSeen += walked.size() - walkedLiving.size();
        ASSERT_EQ(shots, shotsByWalk(s)) << "frame " << frame;
        enemiesSeen += views.size();
        shotsSeen += shots.size();
        s.advance(kFrame);
    }
    // The run saw a field: enemies alive and dead, and shots in flight, not only empty lists.
    EXPECT_GT(enemiesSeen, 100u);
    EXPECT_GT(deadSeen, 10u);
    EXPECT_GT(shotsSeen, 100u);
}

}  // namespace
