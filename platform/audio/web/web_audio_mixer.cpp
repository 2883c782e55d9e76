// WebAudioMixer: buffers and playing voices live on the JavaScript side (Module.ckAudio), keyed
// by numbers this file hands out; the C++ side only keeps which source and clip have which number.
#include "platform/audio/web/web_audio_mixer.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"

namespace {

// clang-format off
EM_JS(int, ck_audio_open, (), {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    try {
        // The page may have made it already, before its first paint (see index.html).
        const ctx = Module.ckAudioContext || new Context();
        // From here the context belongs to the mixer. Clearing the page's slot keeps a later open
        // from picking up a context that ck_audio_close has already closed.
        Module.ckAudioContext = null;
        // A voice entry outlives its source node: while paused its node is null, but the gain,
        // buffer number and position stay. A pausedAt of -1 means not paused.
        const a = {ctx: ctx, buffers: new Map(), voices: new Map(), hidden: false};
        a.start = (voice, bufferId, loop, volume, offset) => {
            const old = a.voices.get(voice);
            if (old && old.node) { try { old.node.stop(); } catch (e) {} old.node.disconnect(); }
            const buffer = a.buffers.get(bufferId);
            if (!buffer) return;
            const gain = old ? old.gain : a.ctx.createGain();
            gain.gain.value = volume;
            if (!old) gain.connect(a.ctx.destination);
            const node = a.ctx.createBufferSource();
            node.buffer = buffer;
            node.loop = loop;
            node.connect(gain);
            const at = loop ? offset % buffer.duration : Math.min(offset, buffer.duration);
            node.start(0, at);
            a.voices.set(voice, {node: node, gain: gain, buffer: bufferId, loop: loop,
                                 startedAt: a.ctx.currentTime - at, pausedAt: -1});
        };
        Module.ckAudio = a;
        // Browsers start a page's sound suspended until the player touches the page, and some
        // (Chromium among them) count a touch as that only when it ends: every edge of a touch,
        // click or key tries, until one is let.
        const wake = () => {
            if (Module.ckAudio && !Module.ckAudio.hidden && ctx.state !== "running") ctx.resume();
        };
        // Capture lets wake run before a page handler can stop the event, and passive promises not
        // to block scrolling. The listeners stay registered after a close, which is why wake tests
        // Module.ckAudio first.
        for (const type of ["pointerdown", "pointerup", "touchstart", "touchend", "click",
                            "keydown", "keyup"])
            window.addEventListener(type, wake, {capture: true, passive: true});
        return 1;
    } catch (e) {
        // A context that cannot be made is reported like a missing API, so open returns null in
        // both cases.
        return 0;
    }
});

// Closing the context silences everything at once, so voices need no stop of their own.
EM_JS(void, ck_audio_close, (), {
    if (!Module.ckAudio) return;
    try { Module.ckAudio.ctx.close(); } catch (e) {}
    Module.ckAudio = null;
});

// Copies the samples out of the heap, so the caller may free them on return. The pointer is a byte
// address, hence the shift to a float index; in a stereo clip, frame 10 of channel 1 is read 10 *
// 2 + 1 = 21 floats in. The buffer keeps the clip's own rate and the browser resamples on
// playback.
EM_JS(void, ck_audio_buffer, (int id, const float* samples, int frames, int channels, int rate), {
    const a = Module.ckAudio;
    const buffer = a.ctx.createBuffer(channels, frames, rate);
    for (let c = 0; c < channels; ++c) {
        const data = buffer.getChannelData(c);
        for (let i = 0; i < frames; ++i) data[i] = HEAPF32[(samples >> 2) + i * channels + c];
    }
    a.buffers.set(id, buffer);
});

// The buffer must have no voice left, paused ones included, because resuming looks it up again by
// number.
EM_JS(void, ck_audio_free_buffer, (int id), {
    Module.ckAudio.buffers.delete(id);
});

EM_JS(void, ck_audio_stop, (int voice), {
    const a = Module.ckAudio;
    const v = a.voices.get(voice);
    if (!v) return;
    if (v.node) { try { v.node.stop(); } catch (e) {} v.node.disconnect(); }
    a.voices.delete(voice);
});

// Starts (or restarts) a voice `offset` seconds into its buffer.
EM_JS(void, ck_audio_play, (int voice, int bufferId, int loop, double volume, double offset), {
    Module.ckAudio.start(voice, bufferId, loop !== 0, volume, offset);
});

// Buffer sources cannot pause: a paused voice remembers how far it was and is started again.
EM_JS(void, ck_audio_pause, (int voice), {
    const a = Module.ckAudio;
    const v = a.voices.get(voice);
    if (!v || v.pausedAt >= 0) return;
    v.pausedAt = a.ctx.currentTime - v.startedAt;
    if (v.node) { try { v.node.stop(); } catch (e) {} v.node.disconnect(); v.node = null; }
});

// Restarts the voice at its stored position with the gain's present value, so a volume set during
// the pause holds. The position counts on through loops: paused 3.5 s into a looping 2 s buffer,
// it restarts at 3.5 % 2 = 1.5 s.
EM_JS(int, ck_audio_resume_voice, (int voice), {
    const a = Module.ckAudio;
    const v = a.voices.get(voice);
    if (!v || v.pausedAt < 0) return 0;
    a.start(voice, v.buffer, v.loop, v.gain.gain.value, v.pausedAt);
    return 1;
});

EM_JS(void, ck_audio_volume, (int voice, double volume), {
    const v = Module.ckAudio.voices.get(voice);
    if (v) v.gain.gain.value = volume;
});

// Suspending stops the context's clock too, so startedAt stays right for every voice. The hidden
// flag keeps wake from restarting the sound meanwhile.
EM_JS(void, ck_audio_set_hidden, (int hidden), {
    const a = Module.ckAudio;
    a.hidden = hidden !== 0;
    if (a.hidden) a.ctx.suspend(); else a.ctx.resume();
});
// clang-format on

}  // namespace

namespace ck {

// Made only after ck_audio_open has succeeded, so the calls below can rely on Module.ckAudio until
// the destructor closes it.
struct WebAudioMixer::Impl {
    struct Buffer {
        AudioClipPtr clip;
        int id = 0;
    };
    struct Voice {
        const AudioSource* source = nullptr;  // compared, never dereferenced
        int id = 0;
        const AudioClip* clip = nullptr;
    };
    std::unordered_map<const AudioClip*, Buffer> buffers;
    std::vector<Voice> voices;
    // Shared by buffers and voices. It starts at 1 because bufferFor returns 0 for a clip with
    // nothing to play.
    int nextId = 1;

    ~Impl() { ck_audio_close(); }

    // Uploads a clip the first time it is started and returns the same number afterwards. Reading
    // the samples here also computes those of a clip made with fromFloatLater.
    int bufferFor(const AudioClipPtr& clip) {
        auto it = buffers.find(clip.get());
        if (it != buffers.end()) return it->second.id;
        if (clip->frames() == 0) return 0;
        std::vector<float> samples(clip->frames() * static_cast<std::size_t>(clip->channels()));
        for (std::size_t f = 0; f < clip->frames(); ++f)
            for (int c = 0; c < clip->channels(); ++c)
                samples[f * static_cast<std::size_t>(clip->channels()) + static_cast<std::size_t>(c)] =
                    clip->sample(f, c);
        const int id = nextId++;
        ck_audio_buffer(id, samples.data(), static_cast<int>(clip->frames()), clip->channels(),
                        clip->sampleRate());
        // The entry holds the clip, so its address, used as the key, cannot pass to another clip
        // while the entry exists.
        buffers.emplace(clip.get(), Buffer{clip, id});
        return id;
    }

    // The pointer is good only until voices next grows or shrinks.
    Voice* voiceOf(const AudioSource& s) {
        for (Voice& v : voices)
            if (v.source == &s) return &v;
        return nullptr;
    }

    void stop(const AudioSource& s) {
        auto it = std::find_if(voices.begin(), voices.end(),
                               [&](const Voice& v) { return v.source == &s; });
        if (it == voices.end()) return;
        ck_audio_stop(it->id);
        voices.erase(it);
    }
};

WebAudioMixer::WebAudioMixer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebAudioMixer::~WebAudioMixer() = default;

std::unique_ptr<WebAudioMixer> WebAudioMixer::open(std::string& error) {
    if (!ck_audio_open()) {
        error = "this browser offers no Web Audio";
        return nullptr;
    }
    return std::unique_ptr<WebAudioMixer>(new WebAudioMixer(std::make_unique<Impl>()));
}

void WebAudioMixer::suspend() {
    ck_audio_set_hidden(1);
}

void WebAudioMixer::resume() {
    ck_audio_set_hidden(0);
}

// Stopping first keeps at most one voice per source. A source whose clip has no frames gets no
// voice, and later calls for it do nothing.
void WebAudioMixer::outputStart(AudioSource& source) {
    impl_->stop(source);
    if (!source.clip()) return;
    const int buffer = impl_->bufferFor(source.clip());
    if (buffer == 0) return;
    Impl::Voice v{&source, impl_->nextId++, source.clip().get()};
    ck_audio_play(v.id, buffer, source.loop() ? 1 : 0, source.volume(), 0.0);
    impl_->voices.push_back(v);
}

void WebAudioMixer::outputPause(AudioSource& source) {
    if (Impl::Voice* v = impl_->voiceOf(source)) ck_audio_pause(v->id);
}

void WebAudioMixer::outputResume(AudioSource& source) {
    if (Impl::Voice* v = impl_->voiceOf(source)) ck_audio_resume_voice(v->id);
}

void WebAudioMixer::outputStop(AudioSource& source) {
    impl_->stop(source);
}

void WebAudioMixer::outputVolume(AudioSource& source) {
    if (Impl::Voice* v = impl_->voiceOf(source)) ck_audio_volume(v->id, source.volume());
}

void WebAudioMixer::outputFrame() {
    // Buffers of clips that only this cache still holds, on no voice, are let go.
    for (auto it = impl_->buffers.begin(); it != impl_->buffers.end();) {
        // The cache itself accounts for one reference, so a count above 1 means someone else holds
        // the clip. Voices keep a bare pointer that does not count, so they are searched
        // separately.
        const bool inUse = it->second.clip.use_count() > 1 ||
                           std::any_of(impl_->voices.begin(), impl_->voices.end(),
                                       [&](const Impl::Voice& v) { return v.clip == it->first; });
        if (inUse) {
            ++it;
        } else {
            // Freed before the erase, which destroys the entry holding the number.
            ck_audio_free_buffer(it->second.id);
            it = impl_->buffers.erase(it);
        }
    }
}

}  // namespace ck
