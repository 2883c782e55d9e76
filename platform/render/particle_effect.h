// ParticleEffect: an emitter of short-lived particles (flames, muzzle flashes, impacts).
//
// The settings are plain fields that game code reads and writes (the flame thrower turns them up
// for an attack and restores them). The effect simulates its own particles on the CPU each frame
// while it is active, so the renderer only draws `particles()`:
//   - while playing, `emissionRateOverTime` particles per second of scaled time are emitted at the
//     object's position, moving at `startSpeed` along the object's forward (+z) spread inside a
//     cone of `coneAngle` degrees, and living `startLifetime` seconds;
//   - each particle falls with gravityModifier × 9.81 units/s²;
//   - a looping effect plays until stop(); one that does not loop stops emitting after `duration`
//     seconds and stops playing when its last particle dies.
// playOnActivate (default true) starts the effect each time its object becomes active;
// deactivation stops it and clears its particles. The spread uses a generator private to the
// effect, so particles never consume draws of the game's shared random source.
//
// In a scene that carries the ParticlesUndrawn system (nothing draws it: a headless run) the
// effects make and move no particles: they keep only the emitter's state (playing, emitting,
// the end of a one-shot effect once its last particle would have died), which is all that the
// rest of a game could see of them. There a one-shot effect is a timer run by its frame hook
// while it plays, and a looping one (`looping` is read when it starts playing) or one that has
// stopped takes no part in the frames at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ck {

struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
};

// Marks a scene whose particles nothing draws (see above).
struct ParticlesUndrawn {};

class ParticleEffect final : public Cloneable<ParticleEffect> {
public:
    static constexpr float kGravity = 9.81f;

    float startLifetime = 1;
    float startSpeed = 5;
    float gravityModifier = 0;
    float emissionRateOverTime = 10;
    float startSize = 0.25f;
    Color color{1, 0.6f, 0.2f, 1};
    float coneAngle = 20;  // degrees around the forward axis
    float duration = 5;
    bool looping = true;
    bool playOnActivate = true;
    std::size_t maxParticles = 1000;

    void play();
    // Stops emitting; the particles already out live on unless `clearParticles`.
    void stop(bool clearParticles = false);
    bool isPlaying() const { return playing_; }
    void clear() { particles_.clear(); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Advances the simulation by `dt` seconds (the frame hook calls it with the frame time).
    void simulate(float dt);

    void onActivate() override;
    void onDeactivate() override;
    void onFrame() override;

private:
    // Emits one particle from the emitter's pose.
    void emit(Vec3 position, Quat rotation);
    float random01();
    // How many particles of `dt` to emit now (the emitter's clock and debt move on).
    int dueEmissions(float dt);
    // simulate() where nothing draws: no particles, only the time the last one would live.
    void simulateUndrawn(float dt);

    bool playing_ = false;
    bool emitting_ = false;
    float elapsed_ = 0;
    float emitDebt_ = 0;
    std::uint32_t rng_ = 0x9e3779b9u;
    bool undrawn_ = false;   // the scene carries ParticlesUndrawn (seen at activation)
    float undrawnLife_ = 0;  // undrawn: seconds until the last particle would have died
    std::vector<Particle> particles_;
};

}  // namespace ck
