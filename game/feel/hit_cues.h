// HitCues: what a hit on an enemy looks like. A hit that counts flashes white over the enemy with
// a burst ring in its colour; a deflected hit (the wrong colour) throws a spark of the shot's
// colour and a dull grey ring; a kill pops a large ring. With damage numbers on in the settings,
// a counted hit also floats its damage above the enemy; numbers that land together on one spot
// stack one above the other rather than over each other. With reduced motion nothing flashes: the
// white disc is left out and the rings alone show the hit.
//
// The cue pictures are made once with the scene (`slots`) and reused, oldest first, so hits never
// create objects; each slot follows its enemy's point on screen as the camera sees it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "game/core/bullet_type.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/picture/sprite.h"

namespace ck {
class Canvas;
class Image;
class TextLabel;
}  // namespace ck

struct EnemyHit;
class SettingsPanel;

class HitCues : public ck::Cloneable<HitCues> {
public:
    struct Slot {
        ck::Ref<ck::Image> flash;  // white disc, or the spark of a deflected hit
        ck::Ref<ck::Image> ring;   // the burst ring
        ck::Ref<ck::TextLabel> number;
    };
    std::vector<Slot> slots;
    ck::Ref<ck::Canvas> canvas;
    // Cues show over the play screen only: leaving it (a level's end) clears them.
    ck::Ref<ck::Object> play;
    ck::Ref<SettingsPanel> settings;
    // What a slot's flash image shows: the disc of a counted hit or kill, the deflected spark.
    ck::Sprite disc, spark;

    enum class Kind { Counted, Deflected, Kill };
    // How long each kind shows, in real seconds.
    static float length(Kind kind);
    // The damage as the floating number shows it: "-3", "-2.5".
    static std::string damageText(float damage);

    void onActivate() override;
    void onDeactivate() override;
    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;

    // Cues showing now (for tests).
    int showing() const;

private:
    void Hit(const EnemyHit& hit);
    void hideSlot(std::size_t i);

    struct Live {
        ck::Vec3 at{};
        Kind kind = Kind::Counted;
        bool blue = false;       // the enemy's colour, or the shot's for a deflected hit
        float age = -1;          // below 0: the slot is free
        bool number = false;
        int stack = 0;  // numbers already floating at this spot when this one came
        std::string text;
    };
    std::vector<Live> live_;
    std::size_t next_ = 0;
    bool subscribed_ = false;
};
