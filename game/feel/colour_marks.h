// The colour-blind cue: Red and Blue carry a shape as well as a colour, so a player who cannot
// tell the two apart still can. Red is a spiked crest, Blue a round shield; the same two symbols
// stand over every living enemy, ride on every shot, stand where the beam strikes, sit on the
// castle and in the ammunition indicator (the last three follow the current ammunition colour).
//
// ColourMarks, one per scene, keeps the two pictures and the one switch, `shown`, which follows
// the player's "Colour-blind cue" setting when it is given the settings panel. Each ColourMark
// sits on an object with a SpriteDisplay (in the scene) or an Image (in the UI) and every frame
// shows the symbol of its colour there, or nothing with the cue off. A mark in the scene that
// faces the camera grows with its distance so that it is never drawn under kMinMarkPx across (the
// far end of the field on a small phone); it grows upward, its foot where it was. Only looks
// change: no rule reads a mark.
#pragma once

#include "game/core/bullet_type.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/picture/sprite.h"

class Enemy;
class SettingsPanel;

namespace ck {
class Camera;
class SpriteDisplay;
}  // namespace ck

class ColourMarks : public ck::Cloneable<ColourMarks> {
public:
    // Per thread, as every singleton slot of the game (see GameManager::instance).
    static thread_local ColourMarks* instance;
    ~ColourMarks() override;

    // The switch every mark follows; on by default.
    bool shown = true;
    // When set, `shown` is the panel's colourCue setting, read every frame.
    ck::Ref<SettingsPanel> settings;
    ck::Sprite crest;   // Red
    ck::Sprite shield;  // Blue

    // The smallest a mark facing the camera is drawn, in screen pixels.
    static constexpr float kMinMarkPx = 16;
    // World size per unit of distance from the camera that makes kMinMarkPx on this frame's
    // screen (0 without a camera), and where the camera is.
    float worldSizePerDistance = 0;
    ck::Vec3 eye{};

    const ck::Sprite& symbol(bulletType colour) const {
        return colour == bulletType::Blue ? shield : crest;
    }

    void onCreate() override;
    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    ck::Ref<ck::Camera> camera_;
};

class ColourMark : public ck::Cloneable<ColourMark> {
public:
    // The colour shown, unless the mark follows the ammunition.
    bulletType colour = bulletType::Red;
    // Shows the current ammunition colour instead (the castle and the indicator).
    bool followsAmmo = false;
    // When set, the mark shows only while this enemy is alive: the dead lie unmarked.
    ck::Ref<Enemy> enemy;

    // Shown at once when the mark comes on (a shot's first frame), then kept up every frame.
    void onActivate() override;
    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    void update();
    void keepReadable(ck::SpriteDisplay& d, const ColourMarks& marks);
    // The mark's size and place as built, before any growing.
    bool measured_ = false;
    ck::Vec2 baseSize_{};
    ck::Vec3 basePosition_{};
};

// The two symbols, a soft white with a dark rim so they read over either colour, the field and the
// sky, in every kind of colour vision. Square, `size` pixels a side.
ck::TexturePtr crestPicture(int size);
ck::TexturePtr shieldPicture(int size);
