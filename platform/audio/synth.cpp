// Synthesis of mono float clips: oscillators with phase accumulation (so glides stay smooth),
// a seeded noise source, an amplitude envelope, and layering and joining of clips. Each clip's
// length is known at once; its samples are computed when first read (see AudioClip).

#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ck::synth {
namespace {

constexpr int kMaxRate = 384000;

// A rate outside 1..kMaxRate is replaced by kDefaultRate, not clamped to the nearest limit: 0 and
// 500000 both give 44100. The result is at least 1, so the code below can divide by it.
int usableRate(int rate) {
    return rate >= 1 && rate <= kMaxRate ? rate : kDefaultRate;
}

// NaN and both infinities become 0 along with negatives. An infinite duration therefore gives an
// empty clip, not one of kMaxSeconds.
float nonNegative(float v) {
    return std::isfinite(v) && v > 0 ? v : 0.0f;
}

float usableSeconds(float s) {
    return std::min(nonNegative(s), kMaxSeconds);
}

float usableVolume(float v) {
    return std::min(nonNegative(v), 1.0f);
}

// Rounds to the nearest frame. 0.08f is slightly below 0.08, so 0.08 s at 44100 comes to just
// under 3528 frames, and truncating would lose the last one.
std::size_t frameCount(float seconds, int rate) {
    return static_cast<std::size_t>(
        std::lround(static_cast<double>(usableSeconds(seconds)) * rate));
}

// Amplitude at frame i of n.
class Shape {
public:
    // Attack and decay are fitted to the sound while still in seconds, then turned into frames for
    // at(). With the default 0.005 s and 0.05 s on a 0.02 s sound, k is 0.02 / 0.055 = 0.364,
    // which leaves about 80 and 802 of the 882 frames.
    Shape(Envelope e, std::size_t n, int rate) : n_(static_cast<double>(n)) {
        double total = n_ / rate;
        attack_ = nonNegative(e.attack);
        decay_ = nonNegative(e.decay);
        if (attack_ + decay_ > total && attack_ + decay_ > 0) {
            double k = total / (attack_ + decay_);
            attack_ *= k;
            decay_ *= k;
        }
        attack_ *= rate;  // in frames from here on
        decay_ *= rate;
        exponential_ = e.exponential;
    }
    // Frame 0 is silent when there is an attack. The last frame, n - 1, is still one frame from
    // the end, so a linear decay finishes at 1 / decay_ and would reach 0 only at frame n.
    float at(std::size_t i) const {
        double t = static_cast<double>(i);
        double amp = 1.0;
        if (attack_ > 0 && t < attack_) amp = t / attack_;
        double fromEnd = n_ - t;
        if (decay_ > 0 && fromEnd < decay_) {
            double u = fromEnd / decay_;  // 1 at the start of the decay, 0 at the end
            if (exponential_) {
                constexpr double k = 6.0;
                // exp(-k) is subtracted and the result rescaled so that the curve runs exactly
                // from 1 to 0; the bare exponential would end near 0.0025 and could click. Halfway
                // through the decay u is about 0.047, against 0.5 for the linear one.
                u = (std::exp(-k * (1.0 - u)) - std::exp(-k)) / (1.0 - std::exp(-k));
            }
            amp *= u;
        }
        return static_cast<float>(amp);
    }

private:
    double n_;
    double attack_, decay_;
    bool exponential_;
};

// One cycle of the wave at phase p in [0, 1).
float waveAt(Wave w, double p) {
    switch (w) {
        case Wave::Sine:
            return static_cast<float>(std::sin(2.0 * std::numbers::pi * p));
        case Wave::Square:
            return p < 0.5 ? 1.0f : -1.0f;
        case Wave::Triangle:
            // Starts at 1, falls to -1 at p = 0.5 and climbs back, so a triangle begins at its
            // peak where a sine begins at 0.
            return static_cast<float>(4.0 * std::fabs(p - 0.5) - 1.0);
        case Wave::Saw:
            return static_cast<float>(2.0 * p - 1.0);
    }
    return 0.0f;
}

// Oscillator whose frequency at frame i is freq(i); frequencies of 0 or less are silent.
template <class Freq>
AudioClipPtr oscillate(std::string name, Wave wave, float seconds, Envelope env, float volume,
                       int rate, Freq freq) {
    // Replaced before the frame count and the capture, so the clip's stated rate, its length and
    // its samples all use the same value.
    rate = usableRate(rate);
    std::size_t n = frameCount(seconds, rate);
    // The samples are computed after this call has returned, so the lambda must capture by value;
    // a reference to a parameter would dangle.
    return AudioClip::fromFloatLater(std::move(name), rate, 1, n, [=] {
        Shape shape(env, n, rate);
        float gain = usableVolume(volume);
        std::vector<float> out(n);
        double phase = 0;
        for (std::size_t i = 0; i < n; ++i) {
            double f = freq(i, n);
            out[i] = f > 0 ? waveAt(wave, phase) * shape.at(i) * gain : 0.0f;
            // The phase advances by the fraction of a cycle that one frame lasts. floor drops
            // every whole cycle, which keeps the phase in the [0, 1) waveAt expects even when f
            // exceeds the rate: 66150 Hz at 44100 steps by 1.5 and lands on 0.5.
            phase += f / rate;
            phase -= std::floor(phase);
        }
        return out;
    });
}

// How many samples monoAt gives for the clip, without computing them.
std::size_t monoFrames(const AudioClip& clip, int rate) {
    std::size_t frames = clip.frames();
    if (clip.sampleRate() == rate) return frames;
    if (frames == 0) return 0;
    double step = static_cast<double>(clip.sampleRate()) / rate;
    return static_cast<std::size_t>(std::floor(static_cast<double>(frames - 1) / step)) + 1;
}

// The clip as mono float samples at `rate` (channels averaged, linear resampling).
std::vector<float> monoAt(const AudioClip& clip, int rate) {
    std::size_t frames = clip.frames();
    auto mono = [&](std::size_t f) {
        float sum = 0;
        for (int c = 0; c < clip.channels(); ++c) sum += clip.sample(f, c);
        return sum / static_cast<float>(clip.channels());
    };
    if (clip.sampleRate() == rate) {
        std::vector<float> out(frames);
        for (std::size_t f = 0; f < frames; ++f) out[f] = mono(f);
        return out;
    }
    if (frames == 0) return {};
    double step = static_cast<double>(clip.sampleRate()) / rate;
    std::size_t n = monoFrames(clip, rate);
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        // src is the position in the clip's own frames, and the output blends the two frames
        // around it by the fraction t. With step 0.5, i = 3 gives src 1.5: half of frame 1 and
        // half of frame 2. b is held at the last frame so that the final position does not read
        // past the end.
        double src = static_cast<double>(i) * step;
        auto a = static_cast<std::size_t>(src);
        std::size_t b = std::min(a + 1, frames - 1);
        auto t = static_cast<float>(src - static_cast<double>(a));
        out[i] = mono(a) * (1.0f - t) + mono(b) * t;
    }
    return out;
}

}  // namespace

float noteHz(int semitonesFromA4) {
    return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f);
}

AudioClipPtr silence(std::string name, float seconds, int sampleRate) {
    sampleRate = usableRate(sampleRate);
    return AudioClip::fromFloat(std::move(name), sampleRate, 1,
                                std::vector<float>(frameCount(seconds, sampleRate)));
}

AudioClipPtr tone(std::string name, Wave wave, float frequencyHz, float seconds, Envelope envelope,
                  float volume, int sampleRate) {
    // An unusable frequency becomes 0, which oscillate renders as silence of the full requested
    // length.
    double f = nonNegative(frequencyHz);
    return oscillate(std::move(name), wave, seconds, envelope, volume, sampleRate,
                     [f](std::size_t, std::size_t) { return f; });
}

AudioClipPtr sweep(std::string name, Wave wave, float fromHz, float toHz, float seconds,
                   Envelope envelope, float volume, int sampleRate) {
    double a = nonNegative(fromHz), b = nonNegative(toHz);
    return oscillate(std::move(name), wave, seconds, envelope, volume, sampleRate,
                     [a, b](std::size_t i, std::size_t n) {
                         // t reaches exactly 1 on the last frame; a clip of one frame takes 0,
                         // avoiding 0 / 0. Halfway from 900 to 200 Hz the exponential glide is at
                         // about 424 Hz, where a linear one would be at 550.
                         double t =
                             n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
                         // Exponential glides sound even to the ear; from or to 0 can only glide
                         // linearly.
                         if (a > 0 && b > 0) return a * std::pow(b / a, t);
                         return a + (b - a) * t;
                     });
}

AudioClipPtr noise(std::string name, float seconds, Envelope envelope, float volume,
                   float lowpassHz, std::uint32_t seed, int sampleRate) {
    sampleRate = usableRate(sampleRate);
    std::size_t n = frameCount(seconds, sampleRate);
    return AudioClip::fromFloatLater(std::move(name), sampleRate, 1, n, [=] {
        Shape shape(envelope, n, sampleRate);
        float gain = usableVolume(volume);
        double cutoff = nonNegative(lowpassHz);
        // The share of the distance to the new sample that y covers in each frame. A 1000 Hz
        // cutoff at 44100 gives about 0.133; 1 lets the noise through unfiltered.
        float alpha =
            cutoff > 0
                ? static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * cutoff / sampleRate))
                : 1.0f;
        // The xorshift steps below can never leave a state of 0, so seed 0 is replaced and sounds
        // the same as seed 1. The state is local, so computing the clip again gives the same
        // samples.
        std::uint32_t x = seed ? seed : 1;
        float y = 0;
        std::vector<float> out(n);
        for (std::size_t i = 0; i < n; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            float white = static_cast<float>(x) / 4294967296.0f * 2.0f - 1.0f;
            y += alpha * (white - y);
            out[i] = y * shape.at(i) * gain;
        }
        return out;
    });
}

AudioClipPtr mix(std::string name, const std::vector<Layer>& layers, int sampleRate) {
    sampleRate = usableRate(sampleRate);
    struct Placed {
        AudioClipPtr clip;
        std::size_t offset;
        float gain;
    };
    std::vector<Placed> placed;
    std::size_t total = 0;
    for (const Layer& l : layers) {
        if (!l.clip) continue;
        // Gain is not limited to 0..1 as volume is: a negative one inverts the layer, and one
        // above 1 amplifies it. Copying the clip pointer keeps the layer alive until the samples
        // are computed.
        Placed p{l.clip, frameCount(l.offset, sampleRate), std::isfinite(l.gain) ? l.gain : 0.0f};
        // The end of the latest layer wins: 3528 frames at offset 0 and 2646 frames at offset 1764
        // make a mix of 4410. The write at p.offset + i below relies on this bound.
        total = std::max(total, p.offset + monoFrames(*l.clip, sampleRate));
        placed.push_back(std::move(p));
    }
    return AudioClip::fromFloatLater(std::move(name), sampleRate, 1, total, [=] {
        std::vector<float> out(total);
        for (const Placed& p : placed) {
            std::vector<float> samples = monoAt(*p.clip, sampleRate);
            for (std::size_t i = 0; i < samples.size(); ++i)
                out[p.offset + i] += samples[i] * p.gain;
        }
        // Clamped once after all layers are added, so a sum that passes 1 for a while can still be
        // brought back by a later layer, and the order of layers does not change where clipping
        // occurs.
        for (float& v : out) v = std::clamp(v, -1.0f, 1.0f);
        return out;
    });
}

AudioClipPtr concat(std::string name, const std::vector<AudioClipPtr>& clips, int sampleRate) {
    sampleRate = usableRate(sampleRate);
    std::vector<AudioClipPtr> parts;
    std::size_t total = 0;
    for (const AudioClipPtr& c : clips) {
        if (!c) continue;
        total += monoFrames(*c, sampleRate);
        parts.push_back(c);
    }
    // The parts never overlap, so nothing is summed and no clamp is needed here.
    return AudioClip::fromFloatLater(std::move(name), sampleRate, 1, total, [=] {
        std::vector<float> out;
        out.reserve(total);
        for (const AudioClipPtr& c : parts) {
            std::vector<float> part = monoAt(*c, sampleRate);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    });
}

}  // namespace ck::synth
