// The sound channels: the free channel with the highest index, entry 0 never chosen, a dropped
// fourth sound, looping sounds held until the level end, StopAll freeing every channel.

#include <gtest/gtest.h>

#include <vector>

#include "game/flow/audio_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/synth.h"
#include "tests/game/flow/flow_scene.h"

namespace {

using flow_test::FlowScene;

class AudioTest : public testing::Test {
protected:
    AudioManager& audio() { return *s.flow.audioManager; }
    ck::AudioSource& channel(int child) {
        return *s.flow.audio->child(static_cast<std::size_t>(child)).get<ck::AudioSource>();
    }

    FlowScene s;
    ck::AudioClipPtr clip = ck::synth::tone("Die", ck::synth::Wave::Sine, 440, 0.5f);
};

TEST_F(AudioTest, ChannelsFillFromTheTopAndEntryZeroIsNeverUsed) {
    // Five children: four entries (children 1..4); entries 3, 2, 1 are children 4, 3, 2.
    EXPECT_EQ(audio().PlayEffect(clip, false, 0), &channel(4));
    EXPECT_EQ(audio().PlayEffect(clip, false, 0), &channel(3));
    EXPECT_EQ(audio().PlayEffect(clip, false, 0), &channel(2));
    EXPECT_EQ(audio().PlayEffect(clip, false, 0), nullptr) << "a fourth sound is dropped";
    EXPECT_FALSE(channel(1).isPlaying());
    EXPECT_EQ(channel(1).clip(), nullptr);
    EXPECT_EQ(channel(4).clip(), clip);
    EXPECT_FALSE(channel(4).loop());
}

TEST_F(AudioTest, ChannelIsFreeAgainWhenItsSoundEnds) {
    ck::AudioSource* first = audio().PlayEffect(clip, false, 0);
    audio().PlayEffect(clip, false, 0);
    s.frames(4);  // 1 s: both half-second sounds are over
    EXPECT_FALSE(first->isPlaying());
    EXPECT_EQ(audio().PlayEffect(clip, false, 0), &channel(4));
}

TEST_F(AudioTest, LoopingSoundHoldsItsChannelUntilTheLevelEnds) {
    ck::AudioSource* loop = audio().PlayEffect(clip, true, 0);
    ASSERT_EQ(loop, &channel(4));
    EXPECT_TRUE(loop->loop());
    s.frames(20);
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_EQ(audio().PlayEffect(clip, false, 0), &channel(3));

    s.ui().Play();
    s.tower().GetDamage(1e9f);
    for (int child = 1; child <= 4; ++child) {
        EXPECT_FALSE(channel(child).isPlaying()) << child;
        EXPECT_EQ(channel(child).clip(), nullptr) << child;
    }
    EXPECT_EQ(audio().PlayEffect(clip, false, 0), &channel(4));
}

TEST_F(AudioTest, StopAllClearsEntryZeroToo) {
    channel(1).setClip(clip);
    channel(1).play();
    audio().StopAll(LevelState::Win);
    EXPECT_FALSE(channel(1).isPlaying());
    EXPECT_EQ(channel(1).clip(), nullptr);
}

TEST_F(AudioTest, DelayIsHandedToTheChannel) {
    ck::AudioSource* src = audio().PlayEffect(clip, false, 2);
    s.frames(4);  // 1 s: still inside the delay
    EXPECT_TRUE(src->isPlaying());
    EXPECT_FALSE(src->audible());
}

TEST_F(AudioTest, SubscribedToTheLevelEndOnlyWhileActive) {
    // The two screen handlers and the audio manager.
    EXPECT_EQ(s.levels().OnEnd.size(), 3u);
    s.flow.audio->deactivate();
    EXPECT_EQ(s.levels().OnEnd.size(), 2u);
    s.flow.audio->activate();
    EXPECT_EQ(s.levels().OnEnd.size(), 3u);
}

}  // namespace
