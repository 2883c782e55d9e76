// Audio sources over the headless mixer (timing in real time, delays, loops, pause, stop,
// deactivation) and the synthesized clips the game is made of.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/null_mixer.h"
#include "platform/audio/synth.h"
#include "platform/core/scene.h"
#include "platform/time/frame_loop.h"

namespace {

// Frames of 0.25 s keep every sum exact in binary floating point.
constexpr float kFrame = 0.25f;

// Fixture for the source tests: a scene with a headless mixer installed and one object carrying
// the source under test. Members initialise in declaration order, so scene must stay first (the
// loop, the mixer and the object are made from it) and the mixer must be installed before the
// source is added. Sound time moves when a test calls loop.advance, so results do not depend on
// how fast the test runs. The fixture is built anew for each test, so no playback carries over.
struct AudioTest : ::testing::Test {
    ck::Scene scene;
    ck::FrameLoop loop{scene};
    ck::NullMixer& mixer = ck::installMixer(scene, std::make_shared<ck::NullMixer>());
    ck::Object& obj = scene.createObject("speaker");
    ck::AudioSource& src = obj.add<ck::AudioSource>();
    // Exactly one second: 44100 frames at 44100 Hz.
    ck::AudioClipPtr second = ck::synth::tone("beep", ck::synth::Wave::Sine, 440, 1.0f);

    // Frames run until the source stops playing (at most `limit`).
    int framesWhilePlaying(int limit = 100) {
        // The check comes before each advance, so a source that is not playing gives 0 and the
        // frame on which it ends is counted. A looping source would keep this going forever; it
        // returns limit instead.
        int n = 0;
        while (src.isPlaying() && n < limit) {
            loop.advance(kFrame);
            ++n;
        }
        return n;
    }
};

TEST_F(AudioTest, ClipEndsOnceDelayPlusLengthHasPassed) {
    struct Case {
        float delay;
        int frames;  // frames of 0.25 s after which isPlaying is false
    };
    // The expected count is (delay + 1 s) / 0.25 s, rounded up because the end is noticed on a
    // frame: 1.5 s gives 6 and 2.25 s gives 9, while 1.3 s is 5.2 frames and so also gives 6.
    for (Case c : {Case{0, 4}, Case{0.5f, 6}, Case{0.3f, 6}, Case{1.25f, 9}}) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay);
        src.setClip(second);
        src.playDelayed(c.delay);
        EXPECT_TRUE(src.isPlaying()) << "playing from the request, delay included";
        EXPECT_EQ(framesWhilePlaying(), c.frames);
        EXPECT_FALSE(src.isPlaying());
        // After a natural end the position reads 0, not the clip's length.
        EXPECT_FLOAT_EQ(src.time(), 0);
    }
}

TEST_F(AudioTest, TimeRunsInRealTimeAndTheDelayIsNotPartOfIt) {
    scene.clock().timeScale = 0;  // a paused game still finishes its sounds
    src.setClip(second);
    src.playDelayed(0.5f);
    // The first two frames use up the 0.5 s of delay, with time() held at 0; the third moves the
    // position to 0.25.
    loop.advance(kFrame);
    EXPECT_FLOAT_EQ(src.time(), 0);
    loop.advance(kFrame);
    loop.advance(kFrame);
    EXPECT_FLOAT_EQ(src.time(), 0.25f);
    // 0.75 s of the clip is left, which is three frames.
    EXPECT_EQ(framesWhilePlaying(), 3);
}

TEST_F(AudioTest, LoopingSourceNeverEndsAndItsTimeWraps) {
    src.setClip(second);
    src.setLoop(true);
    src.playDelayed(0.5f);
    // Two frames cover the delay, 4 * 50 play fifty whole rounds, and one more lands 0.25 s into
    // the next round, so a position that did not wrap would read 50.25.
    for (int i = 0; i < 2 + 4 * 50 + 1; ++i) loop.advance(kFrame);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_FLOAT_EQ(src.time(), 0.25f);
    src.setLoop(false);  // the loop flag is read at each end of the clip
    // Dropping the flag keeps the current position, so the round in progress still plays its
    // remaining 0.75 s.
    EXPECT_EQ(framesWhilePlaying(), 3);
}

TEST_F(AudioTest, PauseFreezesPlaybackAndTheDelayUntilResumed) {
    src.setClip(second);
    src.play();
    loop.advance(kFrame);
    loop.advance(kFrame);
    src.pause();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_TRUE(src.isPaused());
    // Twenty frames are 5 s, longer than the clip, so a pause that let time run on would have
    // ended the sound.
    for (int i = 0; i < 20; ++i) loop.advance(kFrame);
    EXPECT_FLOAT_EQ(src.time(), 0.5f);
    EXPECT_TRUE(src.isPaused());
    src.resume();
    EXPECT_TRUE(src.isPlaying());
    // The pause came at 0.5 s, which leaves two frames.
    EXPECT_EQ(framesWhilePlaying(), 2);

    // The same source is started again after its natural end, and this time the pause falls inside
    // the delay.
    src.playDelayed(1.0f);
    loop.advance(kFrame);
    src.pause();
    for (int i = 0; i < 20; ++i) loop.advance(kFrame);
    src.resume();
    EXPECT_EQ(framesWhilePlaying(), 3 + 4) << "0.75 s of delay left, then the clip";
}

TEST_F(AudioTest, PauseAndResumeOutsidePlaybackChangeNothing) {
    src.setClip(second);
    // Pausing an idle source must not mark it paused, or the resume below would start a sound
    // nobody asked for.
    src.pause();
    EXPECT_FALSE(src.isPaused());
    src.resume();
    EXPECT_FALSE(src.isPlaying());
    src.play();
    // Resuming a source that is already playing neither restarts it nor advances it: one frame
    // later the position is one frame in.
    src.resume();
    loop.advance(kFrame);
    EXPECT_FLOAT_EQ(src.time(), 0.25f);
}

TEST_F(AudioTest, StopEndsPlaybackAndPlayRestartsFromTheStart) {
    src.setClip(second);
    src.play();
    loop.advance(kFrame);
    src.stop();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_FALSE(src.isPaused());
    EXPECT_FLOAT_EQ(src.time(), 0);
    // A further frame checks that the mixer does not bring a stopped source back.
    loop.advance(kFrame);
    EXPECT_FALSE(src.isPlaying());

    src.play();
    loop.advance(kFrame);
    src.pause();
    src.play();  // from a pause: from the start again
    EXPECT_TRUE(src.isPlaying());
    EXPECT_FLOAT_EQ(src.time(), 0);
    // All four frames are needed, so the quarter second heard before the pause is not deducted.
    EXPECT_EQ(framesWhilePlaying(), 4);
}

TEST_F(AudioTest, ChangingTheClipStopsTheSource) {
    src.setClip(second);
    src.play();
    src.setClip(second);
    EXPECT_TRUE(src.isPlaying()) << "the same clip again changes nothing";
    // This clip is also one second long, so it is the change of clip that stops playback, not a
    // difference in length.
    src.setClip(ck::synth::silence("other", 1.0f));
    EXPECT_FALSE(src.isPlaying());
    src.play();
    // A null clip is accepted; it ends playback and turns the next play() into a request without
    // effect.
    src.setClip(nullptr);
    EXPECT_FALSE(src.isPlaying());
    src.play();
    EXPECT_FALSE(src.isPlaying()) << "nothing to play";
}

TEST_F(AudioTest, DeactivationStopsTheSourceAndInactiveSourcesIgnorePlay) {
    src.setClip(second);
    // Looping keeps the source from ending by itself, so the false below can come from the
    // deactivation alone.
    src.setLoop(true);
    src.play();
    // The mixer counts active sources, whether they play or not: the clone test further down gets
    // 2 with a single one playing.
    EXPECT_EQ(mixer.sourceCount(), 1u);
    obj.deactivate();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(mixer.sourceCount(), 0u);
    // A request made while inactive is dropped, not kept for later, as the check after activate()
    // shows.
    src.play();
    EXPECT_FALSE(src.isPlaying());
    obj.activate();
    EXPECT_FALSE(src.isPlaying()) << "reactivation does not resume";
    src.play();
    EXPECT_TRUE(src.isPlaying());
}

TEST_F(AudioTest, DestroyedSourceLeavesTheMixer) {
    src.setClip(second);
    src.play();
    // Destruction is carried out at the end of a frame, so one must run before the count drops.
    // After that src and obj refer to a destroyed component and object and must not be used.
    scene.destroy(obj);
    loop.advance(kFrame);
    EXPECT_EQ(mixer.sourceCount(), 0u);
    // One more frame runs the mixer after the source is gone, which would reveal a leftover entry
    // for it.
    loop.advance(kFrame);
}

TEST_F(AudioTest, WithoutAMixerNothingPlaysUntilOneIsInstalled) {
    // A second scene is needed because the fixture's own scene already has a mixer.
    ck::Scene bare;
    ck::FrameLoop bareLoop(bare);
    auto& s = bare.createObject("speaker").add<ck::AudioSource>();
    s.setClip(second);
    // Without a mixer the request is lost rather than queued, so play() has to be called again
    // after the installation.
    s.play();
    EXPECT_FALSE(s.isPlaying());
    auto& late = ck::installMixer(bare, std::make_shared<ck::NullMixer>());
    s.play();
    EXPECT_TRUE(s.isPlaying());
    // The source was created before the mixer, yet it is registered with it by the time it plays.
    EXPECT_EQ(late.sourceCount(), 1u);
    for (int i = 0; i < 4; ++i) bareLoop.advance(kFrame);
    EXPECT_FALSE(s.isPlaying());
}

// Plays a clip in its first physics step, as a dying enemy does: before the frame's beginFrame.
class StepPlayer : public ck::Cloneable<StepPlayer> {
public:
    // Must be set before the first physics step, since the hook hands it to the source before
    // playing.
    ck::AudioClipPtr clip;
    bool done = false;
    void onPhysicsStep() override {
        // A 0.25 s frame holds a dozen 0.02 s steps and later frames bring more; without this
        // guard each step would call play() again and the sound would keep restarting.
        if (done) return;
        done = true;
        // The result is used unchecked, so the object must also carry an AudioSource.
        auto* s = object().get<ck::AudioSource>();
        s->setClip(clip);
        s->play();
    }
};

TEST_F(AudioTest, ASoundStartedDuringAFrameIsFirstAdvancedByTheNextFrame) {
    obj.add<StepPlayer>().clip = second;
    loop.advance(kFrame);
    ASSERT_TRUE(src.isPlaying());
    // The frame in which the step started the sound takes nothing off it; otherwise the position
    // would read 0.25 here and three frames would remain below.
    EXPECT_FLOAT_EQ(src.time(), 0);
    EXPECT_EQ(framesWhilePlaying(), 4);
}

TEST_F(AudioTest, MixerCountsStartsPerClipName) {
    auto shot = ck::synth::tone("shot", ck::synth::Wave::Square, 800, 0.1f);
    src.setClip(shot);
    src.play();
    // A delayed request counts as a start when it is made, even though its 2 s never run out here.
    src.playDelayed(2);
    src.setClip(second);
    src.play();
    // Counts are kept by clip name, 2 for "shot" and 1 for "beep", and a name that was never
    // started reads 0.
    EXPECT_EQ(mixer.startedCount("shot"), 2);
    EXPECT_EQ(mixer.startedCount("beep"), 1);
    EXPECT_EQ(mixer.startedCount("none"), 0);
    EXPECT_EQ(mixer.startedTotal(), 3);
    obj.deactivate();
    src.play();
    EXPECT_EQ(mixer.startedTotal(), 3) << "an ignored request is not a start";
}

TEST_F(AudioTest, CloneTakesSettingsNotPlayback) {
    src.setClip(second);
    src.setLoop(true);
    src.setVolume(0.25f);
    // The original is playing when it is cloned, so an idle copy shows that playback state is left
    // behind.
    src.play();
    ck::Object& copy = scene.clone(obj);
    auto* c = copy.get<ck::AudioSource>();
    ASSERT_NE(c, nullptr);
    // This compares pointers: both sources share one clip, and the samples are not duplicated.
    EXPECT_EQ(c->clip(), second);
    EXPECT_TRUE(c->loop());
    EXPECT_FLOAT_EQ(c->volume(), 0.25f);
    EXPECT_FALSE(c->isPlaying());
    // The copy's object is active, so the copy is registered with the mixer although it is silent.
    EXPECT_EQ(mixer.sourceCount(), 2u);
}

TEST_F(AudioTest, VolumeIsClampedAndNonFiniteIsSilent) {
    src.setVolume(3);
    EXPECT_FLOAT_EQ(src.volume(), 1);
    src.setVolume(-1);
    EXPECT_FLOAT_EQ(src.volume(), 0);
    // The volume is already 0 from the line above, so it is raised first; otherwise a NaN that was
    // simply ignored would pass too.
    src.setVolume(0.5f);
    src.setVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(src.volume(), 0);
}

// A backend that writes down what it is told, to check what a real device would be asked to do.
class RecordingMixer : public ck::AudioMixer {
public:
    // Kept in call order and compared as a whole, so an extra, missing or misplaced call fails the
    // test.
    std::vector<std::string> calls;

protected:
    void outputStart(ck::AudioSource&) override { calls.push_back("start"); }
    void outputPause(ck::AudioSource&) override { calls.push_back("pause"); }
    void outputResume(ck::AudioSource&) override { calls.push_back("resume"); }
    void outputStop(ck::AudioSource&) override { calls.push_back("stop"); }
    void outputVolume(ck::AudioSource&) override { calls.push_back("volume"); }
};

TEST(AudioBackendTest, BackendHearsOnlyWhatIsAudible) {
    using Calls = std::vector<std::string>;
    ck::Scene scene;
    ck::FrameLoop loop(scene);
    auto& rec = ck::installMixer(scene, std::make_shared<RecordingMixer>());
    ck::Object& obj = scene.createObject("speaker");
    auto& s = obj.add<ck::AudioSource>();
    // With 0.25 s frames, both the delay and the clip take two frames.
    s.setClip(ck::synth::silence("half", 0.5f));

    s.playDelayed(0.5f);
    s.pause();  // during the delay: nothing is heard yet, so nothing to pause
    s.resume();
    s.setVolume(0.5f);
    // The volume change is not reported either, so a backend has to read the source's volume when
    // its output starts.
    EXPECT_EQ(rec.calls, Calls{});
    loop.advance(kFrame);
    loop.advance(kFrame);
    EXPECT_EQ(rec.calls, Calls{"start"}) << "output starts when the delay is over";
    s.setVolume(0.7f);
    s.pause();
    s.resume();
    // No frame ran between pause and resume, so the whole 0.5 s is still to play. The second frame
    // ends it, and a natural end reaches the backend as a stop like any other.
    loop.advance(kFrame);
    loop.advance(kFrame);
    EXPECT_EQ(rec.calls, (Calls{"start", "volume", "pause", "resume", "stop"}));

    rec.calls.clear();
    s.play();
    s.play();  // a restart stops the old output first
    obj.deactivate();
    // The second play() adds the middle "stop", "start" pair, and deactivation adds the last
    // "stop".
    EXPECT_EQ(rec.calls, (Calls{"start", "stop", "start", "stop"}));
}

// --- synthesized clips ---

TEST(SynthTest, LengthsAndSampleCounts) {
    using namespace ck::synth;
    struct Case {
        ck::AudioClipPtr clip;
        std::size_t frames;
    };
    // At the default 44100 Hz, 0.25 s is 11025 frames and 0.1 s is 4410.
    auto a = tone("a", Wave::Sine, 440, 0.25f);
    auto b = sweep("b", Wave::Triangle, 900, 200, 0.1f);
    // Counts are seconds times rate. Joining skips the null clip: 11025 + 4410. A mix lasts until
    // its latest layer ends: b starts at 0.5 s, frame 22050, and runs 4410 more, well past a. In
    // the resampled mix the last of 22050 source frames, index 22049, lands on output frame 44098,
    // which makes 44099 frames. NaN and negative lengths give empty clips, and a huge length is
    // cut to kMaxSeconds, here at a low rate so that the clip stays small.
    Case cases[] = {
        {a, 11025},
        {b, 4410},
        {noise("n", 0.6f, {}, 0.5f, 800), 26460},
        {tone("low rate", Wave::Square, 440, 1.0f, {}, 0.5f, 8000), 8000},
        {concat("ab", {a, nullptr, b}), 11025 + 4410},
        {mix("m", {{a, 0, 1}, {b, 0.5f, 1}}), 22050 + 4410},
        {mix("resampled", {{tone("22k", Wave::Sine, 440, 1.0f, {}, 0.5f, 22050)}}), 44099},
        {silence("nan", std::nanf("")), 0},
        {tone("neg", Wave::Sine, 440, -1), 0},
        {silence("capped", 1e9f, 100), static_cast<std::size_t>(kMaxSeconds * 100)},
        {mix("empty", {}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip->name());
        EXPECT_EQ(c.clip->frames(), c.frames);
        EXPECT_EQ(c.clip->channels(), 1);
        // Empty clips go through this division as well, so they too must report a non-zero sample
        // rate; 0 / 0 would be NaN and fail.
        EXPECT_NEAR(c.clip->length(), static_cast<double>(c.frames) / c.clip->sampleRate(), 1e-6);
        EXPECT_EQ(c.clip->floatSamples().size(), c.frames);
    }
}

float peak(const ck::AudioClip& c) {
    // Starting from 0 makes the peak of an empty clip 0.
    float p = 0;
    for (float v : c.floatSamples()) p = std::max(p, std::fabs(v));
    return p;
}

TEST(SynthTest, EnvelopeAndVolumeShapeTheSound) {
    using namespace ck::synth;
    // A square wave has constant magnitude, so each sample's absolute value shows envelope times
    // volume directly. Attack and decay take 0.1 s each, 4410 frames.
    auto c = tone("t", Wave::Square, 100, 0.5f, {0.1f, 0.1f}, 0.4f);
    const auto& s = c->floatSamples();
    EXPECT_NEAR(peak(*c), 0.4f, 1e-3f);
    EXPECT_FLOAT_EQ(s.front(), 0) << "attack starts from silence";
    EXPECT_LT(std::fabs(s.back()), 1e-3f) << "decay ends in silence";
    // Frame 2205 is half of the 4410-frame attack: 0.5 x 0.4 = 0.2. Frame 11025 is at 0.25 s,
    // after the attack and before the decay begins at 0.4 s.
    EXPECT_NEAR(std::fabs(s[2205]), 0.2f, 1e-3f) << "half way up the attack";
    EXPECT_NEAR(std::fabs(s[11025]), 0.4f, 1e-6f) << "full volume between";
    auto flat = tone("f", Wave::Square, 100, 0.5f, kFlat, 0.4f);
    EXPECT_FLOAT_EQ(std::fabs(flat->floatSamples().front()), 0.4f) << "flat loops start at once";

    // An envelope longer than the sound is shortened, never overflowing it.
    auto shortOne = tone("s", Wave::Sine, 440, 0.01f, {1, 1}, 1);
    EXPECT_LE(peak(*shortOne), 1.0f);
    // The clip lasts 0.01 s while its envelope asks for 2 s; the lower bound makes sure that
    // shortening the envelope does not flatten the sound to nothing.
    EXPECT_GT(peak(*shortOne), 0.1f);
}

TEST(SynthTest, WavesFrequenciesAndNoiseBehave) {
    using namespace ck::synth;
    // A 100 Hz square wave at 44100 Hz changes sign 200 times a second.
    auto sq = tone("sq", Wave::Square, 100, 1, kFlat, 1);
    int flips = 0;
    const auto& s = sq->floatSamples();
    // One second holds 200 half periods and so 199 changes between them; the tolerance of 1 allows
    // for rounding at the edges.
    for (std::size_t i = 1; i < s.size(); ++i) flips += (s[i] > 0) != (s[i - 1] > 0);
    EXPECT_NEAR(flips, 199, 1);
    EXPECT_EQ(peak(*tone("zero", Wave::Square, 0, 1)), 0) << "0 Hz is silence, not a DC offset";
    // Notes are semitones from 440 Hz, 440 x 2^(n/12): 12 doubles it and 3 gives about 523.25.
    EXPECT_NEAR(noteHz(0), 440, 1e-3f);
    EXPECT_NEAR(noteHz(12), 880, 1e-3f);
    EXPECT_NEAR(noteHz(3), 523.25f, 0.01f);

    // The last argument is the seed: equal arguments give identical samples and another seed gives
    // others. The rumble below keeps seed 7 and changes the cutoff from 0 to 100, so its lower
    // peak comes from the filter.
    auto n1 = noise("n", 0.1f, kFlat, 1, 0, 7);
    auto n2 = noise("n", 0.1f, kFlat, 1, 0, 7);
    auto n3 = noise("n", 0.1f, kFlat, 1, 0, 8);
    EXPECT_EQ(n1->floatSamples(), n2->floatSamples());
    EXPECT_NE(n1->floatSamples(), n3->floatSamples());
    EXPECT_GT(peak(*n1), 0.9f);
    EXPECT_LT(peak(*noise("rumble", 0.1f, kFlat, 1, 100, 7)), 0.5f) << "the lowpass smooths";
}

TEST(SynthTest, MixSumsLayersAndClipsToFullScale) {
    using namespace ck::synth;
    auto loud = tone("l", Wave::Square, 100, 0.1f, kFlat, 1);
    // Two full-scale layers add up to 2 and are cut to 1. The quieter pair below adds up to 0.5
    // and stays there, so a mix is not scaled to fill the range.
    auto m = mix("m", {{loud, 0, 1}, {loud, 0, 1}});
    EXPECT_FLOAT_EQ(peak(*m), 1.0f);
    auto half = mix("h", {{loud, 0, 0.25f}, {loud, 0, 0.25f}});
    EXPECT_FLOAT_EQ(peak(*half), 0.5f);
    // The layer starts at 0.1 s, frame 4410, so frame 100 is still silent.
    auto late = mix("late", {{loud, 0.1f, 1}});
    EXPECT_FLOAT_EQ(late->floatSamples()[100], 0) << "silence before the offset";
}

TEST(AudioClipTest, AClipMadeWithItsCodeComputesItsSamplesOnceWhenFirstRead) {
    int runs = 0;
    // Declared as 3 frames of 2 channels, so 6 of the 8 returned values are kept. The function
    // captures runs by reference and may be called much later, so the counter has to outlive that
    // first read.
    auto clip = ck::AudioClip::fromFloatLater("later", 8000, 2, 3, [&runs] {
        ++runs;
        return std::vector<float>{0.5f, -0.5f, 0.25f, 1, 1, 1, 1, 1};  // two samples too many
    });
    EXPECT_EQ(clip->frames(), 3u);
    EXPECT_NEAR(clip->length(), 3.0 / 8000, 1e-9);
    EXPECT_EQ(runs, 0) << "the length is known without the samples";
    // Samples are interleaved: frame 0, channel 1 is the second value. This is the first read, and
    // the one that runs the function.
    EXPECT_FLOAT_EQ(clip->sample(0, 1), -0.5f);
    EXPECT_EQ(clip->floatSamples().size(), 6u) << "cut to whole frames";
    // A float clip reports no 16-bit samples rather than converting its own.
    EXPECT_TRUE(clip->int16Samples().empty());
    EXPECT_EQ(runs, 1);

    // A mix of clips not yet computed is as long as its layers say, and sums them when read.
    using namespace ck::synth;
    // The volume of 0.25 keeps the sum of two layers within 0.5, so clipping cannot disturb the
    // comparison below.
    auto a = tone("a", Wave::Square, 100, 0.1f, kFlat, 0.25f);
    auto m = mix("m", {{a, 0, 1}, {a, 0.05f, 1}});
    EXPECT_EQ(m->frames(), 4410u + 2205u);
    // Frame 2215 of the mix is frame 2215 of the first layer plus frame 10 of the second, which
    // starts at 0.05 s, frame 2205.
    EXPECT_FLOAT_EQ(m->floatSamples()[2205 + 10], a->floatSamples()[10] + a->floatSamples()[2215]);
}

TEST(AudioClipTest, FactoriesKeepWholeFramesAndFallBackOnBadFormats) {
    // Five values make two whole stereo frames, and the fifth is dropped.
    auto stereo = ck::AudioClip::fromInt16("s", 22050, 2, {1, 2, 3, 4, 5});
    EXPECT_EQ(stereo->frames(), 2u);
    EXPECT_EQ(stereo->int16Samples().size(), 4u);
    EXPECT_TRUE(stereo->floatSamples().empty());
    // Frame 1, channel 1 is index 1 x 2 + 1 = 3, which holds 4; 16-bit values are scaled by 1 /
    // 32768.
    EXPECT_NEAR(stereo->sample(1, 1), 4.0f / 32768, 1e-9f);
    // A rate of 0 and 99 channels are replaced by 44100 Hz and mono, so both values survive as two
    // frames.
    auto bad = ck::AudioClip::fromFloat("b", 0, 99, {0.5f, 0.25f});
    EXPECT_EQ(bad->sampleRate(), 44100);
    EXPECT_EQ(bad->channels(), 1);
    EXPECT_EQ(bad->frames(), 2u);
    EXPECT_FLOAT_EQ(bad->sample(1, 0), 0.25f);
}

}  // namespace
