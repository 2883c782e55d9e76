// The SDL_mixer backend on SDL's dummy sound driver: channels follow the sources' playback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/audio/sdl/sdl_mixer.h"
#include "platform/audio/synth.h"
#include "platform/core/scene.h"
#include "platform/time/frame_loop.h"

namespace {

// Fixture that installs an SDL mixer in a scene and hands out sources sharing one long clip. Tests
// change a source and then read the mixer's channel counts and volumes, which answer for the whole
// device. The scene shares ownership of the mixer; the pointer here is for looking at it and stays
// null when the device cannot be opened.
struct SdlAudioTest : ::testing::Test {
    ck::Scene scene;
    ck::FrameLoop loop{scene};
    ck::SdlMixer* mixer = nullptr;
    // Long enough that the device cannot finish it while the test runs.
    ck::AudioClipPtr hum = ck::synth::tone("hum", ck::synth::Wave::Sine, 110, 30.0f);

    void SetUp() override {
        // Must come before open(), because SDL reads the variable when it starts its audio.
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // keep a driver the caller chose
        std::string error;
        std::unique_ptr<ck::SdlMixer> m = ck::SdlMixer::open(error);
        // Skipping returns from SetUp, and GoogleTest then does not run the test body, so the null
        // mixer is not touched.
        if (!m) GTEST_SKIP() << "no sound device: " << error;
        EXPECT_TRUE(error.empty());
        mixer = &ck::installMixer(scene, std::shared_ptr<ck::SdlMixer>(std::move(m)));
    }

    ck::AudioSource& source(const std::string& name) {
        auto& s = scene.createObject(name).add<ck::AudioSource>();
        s.setClip(hum);
        return s;
    }
};

TEST_F(SdlAudioTest, ChannelsFollowPlayPauseResumeStopAndVolume) {
    auto& a = source("a");
    auto& b = source("b");
    a.setVolume(0.5f);
    a.play();
    b.play();
    // No frame has run yet: play() without a delay takes its channel during the call.
    EXPECT_EQ(mixer->busyChannels(), 2);
    // SDL_mixer volumes run from 0 to 128, so 0.5 gives 64 and 0.25 gives 32.
    EXPECT_EQ(mixer->channelVolume(a), 64);
    b.setVolume(0.25f);
    EXPECT_EQ(mixer->channelVolume(b), 32);

    a.pause();
    EXPECT_EQ(mixer->pausedChannels(), 1);
    a.resume();
    EXPECT_EQ(mixer->pausedChannels(), 0);
    a.stop();
    EXPECT_EQ(mixer->busyChannels(), 1);
    // A source without a channel reads -1, which keeps it apart from one playing at volume 0.
    EXPECT_EQ(mixer->channelVolume(a), -1);
    b.object().deactivate();
    EXPECT_EQ(mixer->busyChannels(), 0);
}

TEST_F(SdlAudioTest, DelayedSourceTakesAChannelOnlyWhenItsDelayIsOver) {
    auto& a = source("a");
    a.playDelayed(0.5f);
    loop.advance(0.25f);
    EXPECT_EQ(mixer->busyChannels(), 0);
    loop.advance(0.25f);
    EXPECT_EQ(mixer->busyChannels(), 1);
}

TEST_F(SdlAudioTest, ChannelIsFreedWhenTheClipsTimeIsUp) {
    auto& a = source("a");
    a.play();
    // 30 s in 0.25 s frames is 120 advances, with one to spare. The loop's time ends the sound,
    // not the device, so the test need not last 30 s.
    for (int i = 0; i < 121 && a.isPlaying(); ++i) loop.advance(0.25f);
    EXPECT_FALSE(a.isPlaying());
    EXPECT_EQ(mixer->busyChannels(), 0);
}

TEST_F(SdlAudioTest, ManySourcesGetChannelsBeyondTheFirstSet) {
    // SDL_mixer starts out with 8 channels by default, so 40 sources need more to be allocated.
    for (int i = 0; i < 40; ++i) source("s" + std::to_string(i)).play();
    EXPECT_EQ(mixer->busyChannels(), 40);
}

TEST_F(SdlAudioTest, ASecondMixerCannotOpenTheSameDevice) {
    std::string error;
    // The fixture's mixer still holds the device, so opening returns null and puts the reason in
    // error.
    EXPECT_EQ(ck::SdlMixer::open(error), nullptr);
    EXPECT_NE(error.find("already open"), std::string::npos) << error;
}

}  // namespace

namespace {

TEST_F(SdlAudioTest, TheMasterVolumeScalesEveryChannelAndKeepsTheTiming) {
    auto& a = source("a");
    a.setVolume(0.5f);
    a.play();
    mixer->setMasterVolume(0.5f);
    // Source and master volumes multiply: 0.5 x 0.5 x 128 = 32. The second source is at full
    // volume and so gets 64.
    EXPECT_EQ(mixer->channelVolume(a), 32);
    auto& b = source("b");
    b.play();  // started under the master volume
    EXPECT_EQ(mixer->channelVolume(b), 64);
    mixer->setMasterVolume(0);
    EXPECT_EQ(mixer->channelVolume(a), 0);
    EXPECT_TRUE(a.isPlaying());  // silent, not stopped
    mixer->setMasterVolume(std::nanf(""));
    EXPECT_EQ(mixer->masterVolume(), 0.0f);
    mixer->setMasterVolume(7);
    EXPECT_EQ(mixer->masterVolume(), 1.0f);
    // Back at full master volume the channel returns to 64, so the source's own 0.5 was kept
    // throughout.
    EXPECT_EQ(mixer->channelVolume(a), 64);
}

}  // namespace
