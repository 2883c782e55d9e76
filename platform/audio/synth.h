// Sound synthesis: the game's effects and music made in code, so no sound file is needed.
//
// Every helper returns a mono float clip at `sampleRate` (44100 Hz unless given). Durations,
// frequencies and volumes that are negative or not finite are taken as 0; durations are capped
// at kMaxSeconds. Sketches of the game's sounds:
//   shot       sweep(Square, 900 -> 200 Hz, 0.08 s) mixed with a short noise burst
//   hit        noise(0.06 s, fast decay) over a low sine tone
//   explosion  noise(0.6 s, long decay, lowpass) mixed with a sweep 120 -> 40 Hz
//   laser hum  tone(Saw or Square, 110 Hz, 1 s, no envelope) mixed with a 220 Hz sine, looped
//   coin       concat(tone(988 Hz, 0.07 s), tone(1319 Hz, 0.2 s))
//   UI click   tone(Square, 1500 Hz, 0.02 s)
//   music      concat of note tones (noteHz) mixed with a bass line, looped
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace ck::synth {

inline constexpr int kDefaultRate = 44100;
inline constexpr float kMaxSeconds = 600.0f;

enum class Wave { Sine, Square, Triangle, Saw };

// Amplitude over a sound: rises linearly from 0 to 1 over `attack` seconds, then falls to 0 over
// `decay` seconds ending at the end of the sound (linearly, or exponentially when `exponential`,
// which sounds plucked). Both are shortened in proportion when they add up to more than the sound.
// Attack and decay of 0 keep the amplitude at 1 throughout (for seamless loops).
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    bool exponential = false;
};
inline constexpr Envelope kFlat{0.0f, 0.0f, false};

// The frequency of a note, in semitones from A4 (440 Hz): noteHz(3) is C5.
float noteHz(int semitonesFromA4);

AudioClipPtr silence(std::string name, float seconds, int sampleRate = kDefaultRate);

AudioClipPtr tone(std::string name, Wave wave, float frequencyHz, float seconds,
                  Envelope envelope = {}, float volume = 0.5f, int sampleRate = kDefaultRate);

// White noise from a fixed seed (the same seed gives the same clip), optionally smoothed by a
// one-pole lowpass at `lowpassHz` (0: none) for rumbles.
AudioClipPtr noise(std::string name, float seconds, Envelope envelope = {}, float volume = 0.5f,
                   float lowpassHz = 0.0f, std::uint32_t seed = 1, int sampleRate = kDefaultRate);

// A tone whose frequency glides exponentially from `fromHz` to `toHz` over the sound.
AudioClipPtr sweep(std::string name, Wave wave, float fromHz, float toHz, float seconds,
                   Envelope envelope = {}, float volume = 0.5f, int sampleRate = kDefaultRate);

// A layer of a mix: a clip, starting `offset` seconds into the mix, scaled by `gain`.
struct Layer {
    AudioClipPtr clip;
    float offset = 0.0f;
    float gain = 1.0f;
};

// The layers summed (each clip's channels averaged to mono, resampled to `sampleRate` when it has
// another rate) and clipped to -1..1; as long as the layer that ends last. Null clips are skipped.
AudioClipPtr mix(std::string name, const std::vector<Layer>& layers, int sampleRate = kDefaultRate);

// The clips one after another (mono, at `sampleRate`, like mix). Null clips are skipped.
AudioClipPtr concat(std::string name, const std::vector<AudioClipPtr>& clips,
                    int sampleRate = kDefaultRate);

}  // namespace ck::synth
