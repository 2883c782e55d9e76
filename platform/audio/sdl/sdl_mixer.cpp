// SDL_mixer backend. Each audible source gets a channel of its own; clips become 16-bit stereo
// chunks at the device rate, built once per clip and freed when no source holds the clip any
// more. SDL_mixer's finished-channel callback runs on the audio thread, so channels are polled
// on the main thread instead and the mixer's own timing stays the authority.

#include "platform/audio/sdl/sdl_mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_source.h"

namespace ck {
namespace {

constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 256;
constexpr int kChunkFrames = 1024;

int toMixVolume(float v) {
    return std::clamp(static_cast<int>(std::lround(v * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

// The clip as interleaved 16-bit stereo at `rate` (linear resampling; mono goes to both sides).
std::vector<std::int16_t> deviceSamples(const AudioClip& clip, int rate) {
    std::size_t frames = clip.frames();
    if (frames == 0) return {};
    double step = static_cast<double>(clip.sampleRate()) / rate;
    auto n = static_cast<std::size_t>(std::floor(static_cast<double>(frames - 1) / step)) + 1;
    int right = clip.channels() > 1 ? 1 : 0;
    auto at = [&](std::size_t f, int c, float t) {
        std::size_t g = std::min(f + 1, frames - 1);
        float v = clip.sample(f, c) * (1.0f - t) + clip.sample(g, c) * t;
        return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    };
    std::vector<std::int16_t> out(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        double src = static_cast<double>(i) * step;
        auto f = static_cast<std::size_t>(src);
        auto t = static_cast<float>(src - static_cast<double>(f));
        out[2 * i] = at(f, 0, t);
        out[2 * i + 1] = at(f, right, t);
    }
    return out;
}

}  // namespace

struct SdlMixer::Impl {
    struct Chunk {
        AudioClipPtr clip;
        std::vector<std::int16_t> pcm;  // Mix_QuickLoad_RAW plays straight from this buffer
        Mix_Chunk* chunk = nullptr;
    };
    struct Channel {
        const AudioSource* source = nullptr;  // compared, never dereferenced
        const AudioClip* clip = nullptr;
        bool looping = false;
    };

    std::unordered_map<const AudioClip*, Chunk> chunks;
    std::vector<Channel> channels;

    ~Impl() {
        Mix_HaltChannel(-1);
        for (auto& [key, c] : chunks) Mix_FreeChunk(c.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    Mix_Chunk* chunkFor(const AudioClipPtr& clip) {
        auto it = chunks.find(clip.get());
        if (it != chunks.end()) return it->second.chunk;
        Chunk c{clip, deviceSamples(*clip, kRate), nullptr};
        std::size_t bytes = c.pcm.size() * sizeof(std::int16_t);
        if (bytes == 0 || bytes > std::numeric_limits<Uint32>::max()) return nullptr;
        c.chunk =
            Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()), static_cast<Uint32>(bytes));
        if (!c.chunk) return nullptr;
        Mix_Chunk* result = c.chunk;
        chunks.emplace(clip.get(), std::move(c));  // the vector's buffer does not move
        return result;
    }

    int channelOf(const AudioSource& s) const {
        for (std::size_t i = 0; i < channels.size(); ++i)
            if (channels[i].source == &s) return static_cast<int>(i);
        return -1;
    }

    // A channel the device is not using, growing the set when all are busy.
    int freeChannel() {
        for (std::size_t i = 0; i < channels.size(); ++i)
            if (!Mix_Playing(static_cast<int>(i))) return static_cast<int>(i);
        if (channels.size() >= static_cast<std::size_t>(kMaxChannels)) return -1;
        int first = static_cast<int>(channels.size());
        channels.resize(std::min(channels.size() * 2, static_cast<std::size_t>(kMaxChannels)));
        Mix_AllocateChannels(static_cast<int>(channels.size()));
        return first;
    }

    void start(const AudioSource& s, int channel, float masterVolume) {
        Mix_Chunk* chunk = chunkFor(s.clip());
        if (!chunk) return;
        Mix_Volume(channel, toMixVolume(s.volume() * masterVolume));
        if (Mix_PlayChannel(channel, chunk, s.loop() ? -1 : 0) < 0) return;
        channels[static_cast<std::size_t>(channel)] = {&s, s.clip().get(), s.loop()};
    }

    void release(int channel) {
        if (channel < 0) return;
        Mix_HaltChannel(channel);
        channels[static_cast<std::size_t>(channel)] = {};
    }
};

SdlMixer::SdlMixer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlMixer::~SdlMixer() = default;

std::unique_ptr<SdlMixer> SdlMixer::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("cannot start SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &channels) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        error = "the sound device is already open";
        return nullptr;
    }
    // No format changes allowed: SDL converts, so every chunk is built for exactly this format.
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, kChunkFrames, nullptr, 0) != 0) {
        error = std::string("cannot open a sound device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->channels.resize(static_cast<std::size_t>(Mix_AllocateChannels(kFirstChannels)));
    return std::unique_ptr<SdlMixer>(new SdlMixer(std::move(impl)));
}

int SdlMixer::busyChannels() const {
    int n = 0;
    for (std::size_t i = 0; i < impl_->channels.size(); ++i)
        n += Mix_Playing(static_cast<int>(i)) ? 1 : 0;
    return n;
}

int SdlMixer::pausedChannels() const {
    int n = 0;
    for (std::size_t i = 0; i < impl_->channels.size(); ++i)
        n += Mix_Playing(static_cast<int>(i)) && Mix_Paused(static_cast<int>(i)) ? 1 : 0;
    return n;
}

int SdlMixer::channelVolume(const AudioSource& source) const {
    int ch = impl_->channelOf(source);
    return ch < 0 ? -1 : Mix_Volume(ch, -1);
}

void SdlMixer::outputStart(AudioSource& source) {
    impl_->release(impl_->channelOf(source));
    int ch = impl_->freeChannel();
    if (ch < 0) return;  // every channel busy: the sound is dropped, its timing goes on
    // The device may have finished a channel on its own; whoever held it has no sound left.
    impl_->channels[static_cast<std::size_t>(ch)] = {};
    impl_->start(source, ch, masterVolume());
}

void SdlMixer::outputPause(AudioSource& source) {
    int ch = impl_->channelOf(source);
    if (ch >= 0) Mix_Pause(ch);
}

void SdlMixer::outputResume(AudioSource& source) {
    int ch = impl_->channelOf(source);
    if (ch >= 0) Mix_Resume(ch);
}

void SdlMixer::outputStop(AudioSource& source) {
    impl_->release(impl_->channelOf(source));
}

void SdlMixer::outputVolume(AudioSource& source) {
    int ch = impl_->channelOf(source);
    if (ch >= 0) Mix_Volume(ch, toMixVolume(source.volume() * masterVolume()));
}

void SdlMixer::outputFrame() {
    // A source switched to looping after its channel started once finishes on the device before
    // the mixer's timing wraps; start the channel again from the top.
    for (AudioSource* s : activeSources()) {
        if (!s->audible() || !s->isPlaying() || !s->loop()) continue;
        int ch = impl_->channelOf(*s);
        if (ch >= 0 && !impl_->channels[static_cast<std::size_t>(ch)].looping && !Mix_Playing(ch))
            impl_->start(*s, ch, masterVolume());
    }
    // Chunks of clips that only this cache still holds, on no channel, are freed.
    for (auto it = impl_->chunks.begin(); it != impl_->chunks.end();) {
        bool inUse = it->second.clip.use_count() > 1 ||
                     std::any_of(impl_->channels.begin(), impl_->channels.end(),
                                 [&](const Impl::Channel& c) { return c.clip == it->first; });
        if (inUse) {
            ++it;
        } else {
            Mix_FreeChunk(it->second.chunk);
            it = impl_->chunks.erase(it);
        }
    }
}

}  // namespace ck
