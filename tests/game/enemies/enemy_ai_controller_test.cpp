// JobSystem::EnemyAIController: the per-frame copy, job and write-back, the removal of enemies
// that left play, the diagnostic log lines and RestartSystem.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/enemies/enemy_ai.h"
#include "game/enemies/enemy_ai_controller.h"
#include "tests/game/enemies/enemy_scene.h"

namespace {

using enemy_test::EnemyScene;
using enemy_test::Options;

// Each test fills the controller's two parallel lists by hand through track, steps whole frames of
// a small scene, then reads the lists, the enemies or the log back. The enemies come from the
// generator's own Spawn, which does not put them on these lists, so a test decides exactly which
// entries exist and in what order.
class EnemyAIControllerTest : public testing::Test {
protected:
    // With no templates in the generator's list, the enemies on the field are just those a test
    // spawns itself.
    static Options options() {
        Options o;
        o.physics = false;
        o.withEnemies = false;
        return o;
    }
    EnemyAIControllerTest() : s(options()) {
        controller = &s.scene.createObject("EnemyAI").add<JobSystem::EnemyAIController>();
    }
    // `n` enemies on the controller's lists, in order.
    std::vector<Enemy*> track(int n) {
        // Entry i of enemyAI and entry i of enemies must belong to the same body, so both are
        // pushed in the same pass. The returned pointers keep the original order for comparison
        // after the controller has removed some.
        std::vector<Enemy*> out;
        for (int i = 0; i < n; ++i) {
            Enemy& e = s.spawn(s.templates.red, {static_cast<float>(3 * i), 0, 30});
            controller->enemyAI.push_back(e.object().getRef<JobSystem::EnemyAI>());
            controller->enemies.push_back(ck::ref(e));
            out.push_back(&e);
        }
        return out;
    }
    std::vector<Enemy*> listed() const {
        std::vector<Enemy*> out;
        for (const auto& e : controller->enemies) out.push_back(e.get());
        return out;
    }

    EnemyScene s;
    // Owned by the scene in s; this pointer is only borrowed.
    JobSystem::EnemyAIController* controller = nullptr;
};

TEST_F(EnemyAIControllerTest, EmptyListsRunAnEmptyJob) {
    controller->logAllEnemiesInList = true;
    // Discards what the scene's setup logged, so the check below sees only these three frames.
    s.log->takeLines();
    s.frames(3);
    EXPECT_TRUE(controller->enemies.empty());
    EXPECT_FALSE(s.log->contains("enemiesDataArray"));
}

TEST_F(EnemyAIControllerTest, EnemiesFoundInactiveAtPositionsOneAndThreeAreDropped) {
    std::vector<Enemy*> e = track(5);
    // The Enemy sits on a body below its root, and it is the root that is switched off. Two
    // separate gaps test the index handling: once entry 1 is erased, the enemy from position 3
    // stands at 2, and erasing at the old index 3 would take e[4] instead.
    e[1]->object().parent()->deactivate();
    e[3]->object().parent()->deactivate();
    s.frame();
    EXPECT_EQ(listed(), (std::vector<Enemy*>{e[0], e[2], e[4]}));
    ASSERT_EQ(controller->enemyAI.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(&controller->enemyAI[i]->object(), &listed()[i]->object())
            << "the lists stay paired";
    // A second frame over the shortened lists must remove nobody else.
    s.frame();
    EXPECT_EQ(listed().size(), 3u);
}

TEST_F(EnemyAIControllerTest, WalkingFlagsSurviveTheWriteBackForLivingAndDeadEnemies) {
    std::vector<Enemy*> e = track(3);
    e[0]->moving = false;  // attacking
    e[1]->Hit(bulletType::Red, 100);
    // isDie is true while the enemy lives, so this asserts that the hit killed it.
    ASSERT_FALSE(e[1]->isDie);
    // Read after the hit, so the test holds the write-back to whatever value dying left in the
    // flag.
    const bool deadMoving = e[1]->moving;
    s.frame();
    EXPECT_FALSE(e[0]->moving);
    EXPECT_EQ(e[1]->moving, deadMoving);
    EXPECT_TRUE(e[2]->moving);
    EXPECT_EQ(listed().size(), 3u) << "a dead enemy is still active until it goes back to the pool";
}

TEST_F(EnemyAIControllerTest, RecordsCopyTheEnemyState) {
    std::vector<Enemy*> e = track(1);
    e[0]->moving = false;
    // The record is built straight from the marker with no frame run, so this checks the copy
    // alone, without the job.
    JobSystem::EnemyAI::Data d(*controller->enemyAI[0]);
    EXPECT_EQ(d.instanceId(), e[0]->object().instanceId());
    EXPECT_TRUE(d.isDead()) << "named after the enemy's isDie, which is true while alive";
    EXPECT_FALSE(d.IsMoving);
    EXPECT_EQ(d.timer(), 0.0f);
    EXPECT_EQ(d.damage(), e[0]->damage);
    EXPECT_EQ(d.damageRate(), e[0]->damageRate);
    EXPECT_EQ(d.speed(), e[0]->speed);

    // A marker that has never been active (on a template) still finds its enemy.
    const JobSystem::EnemyAI& onTemplate = *s.templates.red->child(0).get<JobSystem::EnemyAI>();
    JobSystem::EnemyAI::Data t(onTemplate);
    EXPECT_EQ(t.speed(), kWalkerValues.speed);
    EXPECT_EQ(t.damage(), kWalkerValues.damage);
    EXPECT_EQ(t.instanceId(), s.templates.red->child(0).instanceId());
}

TEST_F(EnemyAIControllerTest, LogsOneLinePerEntryInListOrderInactiveOnesIncluded) {
    std::vector<Enemy*> e = track(3);
    // Three lines but two remaining entries show that logging comes before the removal within one
    // frame.
    e[2]->object().parent()->deactivate();
    controller->logAllEnemiesInList = true;
    s.log->takeLines();
    s.frame();
    std::vector<std::string> lines;
    for (const ck::LogLine& l : s.log->takeLines())
        if (l.text.find("enemiesDataArray") != std::string::npos) lines.push_back(l.text);
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lines[static_cast<std::size_t>(i)],
                  "++++++++++++++enemiesDataArray enemy id = " +
                      std::to_string(e[static_cast<std::size_t>(i)]->object().instanceId()));
    EXPECT_EQ(listed().size(), 2u);
}

TEST_F(EnemyAIControllerTest, RestartSystemDestroysTheBodiesAndEmptiesTheLists) {
    std::vector<Enemy*> e = track(2);
    // Taken before the restart, because the raw pointers in e cannot be used once the bodies are
    // destroyed, while a Ref then tests false.
    ck::Ref<ck::Object> body0 = e[0]->object().ref(), body1 = e[1]->object().ref();
    ck::Ref<ck::Object> root0 = e[0]->object().parent()->ref();
    controller->RestartSystem();
    EXPECT_TRUE(controller->enemies.empty());
    EXPECT_TRUE(controller->enemyAI.empty());
    // The lists are empty as soon as RestartSystem returns; the bodies are checked only after a
    // further frame.
    s.frame();
    EXPECT_FALSE(body0);
    EXPECT_FALSE(body1);
    EXPECT_TRUE(root0) << "the body goes, not its enemy root";
}

TEST_F(EnemyAIControllerTest, RunsOnSeveralWorkerThreads) {
    Options o = options();
    o.jobThreads = 2;
    // The thread count is fixed when a scene is built, so this test needs its own scene beside the
    // fixture's.
    EnemyScene threaded(o);
    auto& c = threaded.scene.createObject("EnemyAI").add<JobSystem::EnemyAIController>();
    for (int i = 0; i < 64; ++i) {
        Enemy& e = threaded.spawn(threaded.templates.blue, {static_cast<float>(i), 0, 30});
        c.enemyAI.push_back(e.object().getRef<JobSystem::EnemyAI>());
        c.enemies.push_back(ck::ref(e));
        // Switches off i = 0, 4, ..., 60, which is 16 of the 64, so 48 must remain on both lists.
        if (i % 4 == 0) e.object().parent()->deactivate();
    }
    threaded.frame();
    EXPECT_EQ(c.enemies.size(), 48u);
    EXPECT_EQ(c.enemyAI.size(), 48u);
}

}  // namespace
