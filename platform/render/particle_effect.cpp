// ParticleEffect: emission and the light CPU simulation.
#include "platform/render/particle_effect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace ck {

namespace {
// Settings come from the scene and from game code; a NaN or negative value must not turn into a
// huge or undefined particle count.
float nonNegative(float v) {
    return std::isfinite(v) && v > 0 ? v : 0;
}
}  // namespace

void ParticleEffect::play() {
    playing_ = true;
    emitting_ = true;
    elapsed_ = 0;
    emitDebt_ = 0;
    // Undrawn, a looping effect plays until stopped whatever the frames bring: it needs none.
    if (undrawn_) setFrameHookWanted(!looping);
}

void ParticleEffect::stop(bool clearParticles) {
    emitting_ = false;
    playing_ = false;
    if (clearParticles) {
        particles_.clear();
        undrawnLife_ = 0;
    }
    if (undrawn_) setFrameHookWanted(false);
}

void ParticleEffect::onActivate() {
    // Looked up here rather than each frame: systems are added before the scene is built.
    undrawn_ = scene().system<ParticlesUndrawn>() != nullptr;
    if (undrawn_) setFrameHookWanted(false);
    if (playOnActivate) play();
}

void ParticleEffect::onDeactivate() {
    stop(true);
}

void ParticleEffect::onFrame() {
    const float dt = scene().clock().deltaTime;
    if (undrawn_)
        simulateUndrawn(dt);
    else
        simulate(dt);
}

float ParticleEffect::random01() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleEffect::emit(Vec3 position, Quat rotation) {
    if (particles_.size() >= maxParticles) return;
    Particle p;
    p.position = position;
    float half =
        std::clamp(nonNegative(coneAngle), 0.0f, 180.0f) * std::numbers::pi_v<float> / 180.0f;
    float tilt = half * std::sqrt(random01());
    float around = 2 * std::numbers::pi_v<float> * random01();
    Vec3 local{std::sin(tilt) * std::cos(around), std::sin(tilt) * std::sin(around),
               std::cos(tilt)};
    float speed = std::isfinite(startSpeed) ? startSpeed : 0;
    p.velocity = rotate(rotation, local) * speed;
    p.lifetime = nonNegative(startLifetime);
    if (p.lifetime <= 0) return;
    if (particles_.capacity() == 0) {
        // Room at once for what the rate keeps alive, rather than growing a step at a time.
        float alive = nonNegative(emissionRateOverTime) * p.lifetime + 1;
        particles_.reserve(static_cast<std::size_t>(
            std::min(alive, static_cast<float>(std::min<std::size_t>(maxParticles, 4096)))));
    }
    particles_.push_back(p);
}

int ParticleEffect::dueEmissions(float dt) {
    if (!emitting_) return 0;
    float window = dt;
    if (!looping) {
        float left = nonNegative(duration) - elapsed_;
        window = std::clamp(left, 0.0f, dt);
    }
    elapsed_ += dt;
    // Never more than the cap in one go, whatever the rate says.
    float cap = static_cast<float>(maxParticles);
    emitDebt_ = std::min(emitDebt_ + nonNegative(emissionRateOverTime) * window, cap);
    // The whole particles owed, taken off at once. Below 2^24 (the cap keeps the debt there for
    // any sane maxParticles) both the floor and the difference are exact in float, so this is
    // what taking off one at a time gives, without a loop as long as the count.
    int due = 0;
    if (emitDebt_ >= 1) {
        const float whole = std::floor(emitDebt_);
        emitDebt_ -= whole;
        due = whole < static_cast<float>(std::numeric_limits<int>::max())
                  ? static_cast<int>(whole)
                  : std::numeric_limits<int>::max();
    }
    if (!looping && elapsed_ >= nonNegative(duration)) emitting_ = false;
    return due;
}

void ParticleEffect::simulate(float dt) {
    dt = nonNegative(dt);
    float g = std::isfinite(gravityModifier) ? gravityModifier * kGravity : 0;
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity.y -= g * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (int due = dueEmissions(dt); due > 0) {
        // Every particle of a frame leaves from the same pose.
        const Vec3 position = object().position();
        const Quat rotation = object().rotation();
        for (int i = 0; i < due; ++i) emit(position, rotation);
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleEffect::simulateUndrawn(float dt) {
    dt = nonNegative(dt);
    particles_.clear();
    undrawnLife_ = std::max(undrawnLife_ - dt, 0.0f);
    if (dueEmissions(dt) > 0) undrawnLife_ = std::max(undrawnLife_, nonNegative(startLifetime));
    if (playing_ && !emitting_ && undrawnLife_ <= 0) {
        playing_ = false;
        setFrameHookWanted(false);
    }
}

}  // namespace ck
