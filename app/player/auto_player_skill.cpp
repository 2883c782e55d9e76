// The built-in player as a person of some skill: each decision is the perfect player's, taken on
// what the field shows and carried out a reaction time later, while the decision before is still
// being carried out (the pointer tracks its target, or stays put once the target is gone). Presses
// land about their point, and a decision to flip is now and then a decision to go on firing the
// wrong colour. Every draw comes from the player's own generator, never from the game's.
#include <cmath>
#include <numbers>

#include "app/player/auto_player.h"
#include "game/scene/game_session.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/input/camera.h"
#include "platform/input/screen.h"
#include "platform/physics/collider.h"

namespace app {

void AutoPlayer::forgetPlans() {
    pending_.reset();
    committed_ = {};
}

float AutoPlayer::gaussian() {
    // Box-Muller on the player's own draws: 1 - u lies in (0, 1], so the logarithm is finite.
    const float u = 1.0f - noise_.NextFloat();
    const float v = noise_.NextFloat();
    return std::sqrt(-2.0f * std::log(u)) * std::cos(2.0f * std::numbers::pi_v<float> * v);
}

bool AutoPlayer::onGround(GameSession& s, ck::Vec2 at) {
    // A press whose camera ray meets nothing but the sky aims at nothing in a game that nothing
    // draws, but at a flying limb in a drawn one: a person's presses stay on the ground.
    const ck::Camera* camera = s.camera();
    const ck::Object* ground = s.objects().ground.get();
    const ck::BoxCollider* box = ground ? ground->get<ck::BoxCollider>() : nullptr;
    if (!camera || !box) return false;
    const ck::Ray ray = camera->screenPointToRay(at, s.screen().size());
    if (!(ray.direction.y < -1e-4f)) return false;
    const ck::Vec3 p = ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
    const ck::Vec3 centre = ground->position(), half = box->size() * 0.5f;
    constexpr float kMargin = 1;
    return std::fabs(p.x - centre.x) < half.x - kMargin &&
           std::fabs(p.z - centre.z) < half.z - kMargin;
}

ck::Vec2 AutoPlayer::pressPoint(GameSession& s, ck::Vec2 exact, ck::Vec2 offset) {
    const ck::Vec2 erred = exact + offset;
    const ck::Vec2 size = s.screen().size();
    const bool inside =
        erred.x >= 1 && erred.y >= 1 && erred.x <= size.x - 1 && erred.y <= size.y - 1;
    if (inside && onGround(s, erred) && (held_ || !onControl(s, erred))) return erred;
    return exact;
}

void AutoPlayer::playAsPerson(GameSession& s, const ShotModel& model, const Target* nearest,
                              const Target* aim) {
    const double now = s.scene().clock().time;
    if (!pending_) {
        Plan plan;
        if (aim) {
            plan.target = aim->id;
        } else if (nearest) {
            // The nearest threat is of the other colour: flip, or (a colour mistake) hold on it.
            if (noise_.NextFloat() < skill_.colourMistakeRate)
                plan.target = nearest->id;
            else
                plan.flip = true;
        }
        pending_ = plan;
        pendingAt_ = now + skill_.reactionSeconds * noise_.Range(0.8f, 1.2f);
    }
    if (now >= pendingAt_) {
        committed_ = *pending_;
        pending_.reset();
        if (committed_.target != 0)
            // In units of the walkers' drawn size: the camera's field of view is vertical, so
            // what is drawn scales with the screen's height, and a person misses by as much of a
            // walker on a phone on its side as upright.
            committed_.offset = ck::Vec2{gaussian(), gaussian()} *
                                (skill_.aimErrorPx * (s.screen().size().y / kSkillScreenHeight));
        if (committed_.flip) {
            flip(s);
            committed_ = {};
        } else if (committed_.target == 0) {
            release(s);
        }
    }
    if (committed_.target != 0) {
        auto it = std::lower_bound(byId_.begin(), byId_.end(),
                                   std::pair{committed_.target, std::size_t{0}});
        if (it != byId_.end() && it->first == committed_.target) {
            Target& t = targets_[it->second];
            if (aimAt(s, model, t)) {
                const ck::Vec2 at = pressPoint(s, t.screen, committed_.offset);
                if (held_ || !onControl(s, at)) {
                    hold(s, at);
                    aimedAt_ = t.id;
                    return;
                }
            }
        }
        // Its target is gone or out of reach: the finger stays where it is until the next
        // decision is carried out.
    }
    if (!held_) aimedAt_ = 0;
}

}  // namespace app
