// The colour queue of the play screen: the refill on activation, the take, and the icons' tints.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/scene/economy_objects.h"
#include "game/weapons/kheshab_controller.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/device/random.h"
#include "platform/ui/image.h"

namespace {

constexpr ck::Color kBlack{0, 0, 0, 1};
constexpr ck::Color kWhite{1, 1, 1, 1};
// Grey differs from both tints, so an icon that was never painted can be told from a painted one.
constexpr ck::Color kUnpainted{0.5f, 0.5f, 0.5f, 1};

// Builds the queue on an inactive object, so that nothing is drawn until a test activates it. The
// raw pointers refer to things made in `scene` and must not outlive it.
class QueueScene {
public:
    explicit QueueScene(std::uint32_t seed = 11) {
        log = &scene.addSystem<ck::Log>();
        log->setEcho(false);
        // The fixed seed makes every run draw the same colours.
        random = &scene.addSystem<ck::Random>(seed);
        play = &scene.createObject("play", nullptr, false);
        queue = buildColourQueue(scene, *play).get();
    }
    // A queue with `icons` icons of its own, on an inactive object.
    KheshabController& bare(std::size_t icons) {
        // Created inactive so that the icons can be added before the activation that paints them.
        ck::Object& o = scene.createObject("Queue", nullptr, false);
        KheshabController& q = o.add<KheshabController>();
        for (std::size_t i = 0; i < icons; ++i) {
            ck::Image& icon = scene.createObject("Icon", &o).add<ck::Image>();
            icon.color = kUnpainted;
            q.bullets.push_back(ck::ref(icon));
        }
        return q;
    }
    static ck::Color tintOf(bulletType t) { return t == bulletType::Red ? kBlack : kWhite; }

    ck::Scene scene;
    ck::Log* log = nullptr;
    ck::Random* random = nullptr;
    ck::Object* play = nullptr;
    KheshabController* queue = nullptr;
};

// Twenty activations of five draws give 100 entries, enough to expect both colours. Each entry is
// also compared with its icon.
TEST(ColourQueue, EachActivationDrawsFiveColoursAndPaintsEveryIcon) {
    QueueScene q;
    ASSERT_EQ(q.queue->bullets.size(), 5u);
    bool sawRed = false, sawBlue = false;
    for (int level = 0; level < 20; ++level) {
        q.play->activate();
        for (std::size_t i = 0; i < 5; ++i) {
            const bulletType entry = q.queue->allBullets[i];
            ASSERT_TRUE(entry == bulletType::Red || entry == bulletType::Blue);
            EXPECT_EQ(q.queue->bullets[i]->color, QueueScene::tintOf(entry));
            (entry == bulletType::Red ? sawRed : sawBlue) = true;
        }
        // Without this the object would still be active on the next pass, and activate() would not
        // be a new activation.
        q.play->deactivate();
    }
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawBlue);
}

TEST(ColourQueue, ActivationDrawsFromTheSharedRandomSource) {
    // Two sources with the same seed draw the same five colours.
    QueueScene a(42), b(42);
    a.play->activate();
    b.play->activate();
    EXPECT_EQ(a.queue->allBullets, b.queue->allBullets);
    // A third source with the same seed replays the draws: one range(0, 2) per entry, from head to
    // tail, with 0 for red. An additional draw before or between them would shift the sequence and
    // fail the comparison.
    ck::Random expected(42);
    for (std::size_t i = 0; i < 5; ++i) {
        const bulletType drawn = expected.range(0, 2) == 0 ? bulletType::Red : bulletType::Blue;
        EXPECT_EQ(a.queue->allBullets[i], drawn) << i;
    }
}

TEST(ColourQueue, TakingReturnsTheHeadMovesTheRestForwardAndDrawsATail) {
    QueueScene q;
    q.play->activate();
    using enum bulletType;
    // A known content makes the move visible: after red is taken, {Red, Blue, Blue, Red, Blue}
    // becomes {Blue, Blue, Red, Blue, tail}.
    q.queue->allBullets = {Red, Blue, Blue, Red, Blue};
    // The tail is drawn from the shared source: predict it from a copy of its state.
    ck::Random next = *q.random;
    // Drawing from the copy leaves the shared source where it was, so GetBullet below draws this
    // same value. The copy has to be taken after the activation, which uses up five draws.
    const bulletType tail = next.range(0, 2) == 0 ? Red : Blue;

    EXPECT_EQ(q.queue->GetBullet(), Red);
    const std::array<bulletType, 5> expected{Blue, Blue, Red, Blue, tail};
    EXPECT_EQ(q.queue->allBullets, expected);
    // Taking a colour must also repaint the icons, since every entry has moved one place.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(q.queue->bullets[i]->color, QueueScene::tintOf(expected[i])) << i;
    }
}

// The queue holds five entries however many icons there are. With three icons, both the refill and
// the take must stop painting at the third.
TEST(ColourQueue, WithFewerIconsOnlyThoseArePainted) {
    QueueScene q;
    KheshabController& queue = q.bare(3);
    queue.object().activate();
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(queue.bullets[i]->color, QueueScene::tintOf(queue.allBullets[i]));
    }
    queue.GetBullet();
    EXPECT_EQ(queue.allBullets.size(), 5u);
}

// The fifth icon, index 4, is the last one with an entry behind it. Indices 5 and 6 must keep
// their grey through the refill and the take, as reading allBullets there would run past its five
// entries.
TEST(ColourQueue, IconsPastTheFifthAreLeftAloneWithAWarning) {
    QueueScene q;
    KheshabController& queue = q.bare(7);
    queue.object().activate();
    queue.GetBullet();
    EXPECT_EQ(queue.bullets[4]->color, QueueScene::tintOf(queue.allBullets[4]));
    EXPECT_EQ(queue.bullets[5]->color, kUnpainted);
    EXPECT_EQ(queue.bullets[6]->color, kUnpainted);
    // The warning has to give the number of icons found.
    EXPECT_TRUE(q.log->contains(ck::LogLevel::Warning, "7 icons"));
}

}  // namespace
