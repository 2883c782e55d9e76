// A small playing field for the weapon tests: the engine systems, the game manager with its level
// manager and screens, the pool, a camera looking down the field, the ground, the gun, the beam
// and the bomb launcher (and on request the twin gun) from the game's own builders, and the weapon
// selector. Frames are stepped exactly; the pointer is driven like a player's finger.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "game/core/bullet_type.h"
#include "game/core/game_data.h"
#include "game/core/update_structor.h"
#include "game/scene/weapon_objects.h"
#include "platform/core/math.h"
#include "platform/core/scene.h"
#include "platform/time/frame_loop.h"

namespace ck {
class Camera;
class KeyValueStore;
class Log;
class PhysicsWorld;
class PointerInput;
class Screen;
}  // namespace ck

class GameManager;
class LevelManager;
class PoolManager;
class UIManager;

struct WeaponWorldOptions {
    std::int32_t selectedWeapon = 0;
    std::int32_t fireRateLevel = 0;
    float fireRateStep = 0.05f;
    // The gun's muzzle flash is left out unless a test needs it, so that every pool request of a
    // shot is its projectile.
    bool muzzleEffect = false;
    // The fourth weapon of the shop, as id 3 of the selector.
    bool twinGun = false;
};

class WeaponWorld {
public:
    explicit WeaponWorld(const WeaponWorldOptions& options = {});
    ~WeaponWorld();
    WeaponWorld(const WeaponWorld&) = delete;
    WeaponWorld& operator=(const WeaponWorld&) = delete;

    // The ids of the selector's weapons in this field.
    static constexpr int kGun = 0, kBomb = 1, kLaser = 2, kTwin = 3;

    void frame(float seconds = 1.0f / 60.0f);
    void frames(int count, float seconds = 1.0f / 60.0f);

    // The screen point a world point shows at (the camera sees the whole field).
    ck::Vec2 screenPointOf(ck::Vec3 world) const;
    // Pointer down / moved / up at a world point's screen position, or at a screen point.
    void pressAt(ck::Vec3 world);
    void pressAtScreen(ck::Vec2 px);
    void moveTo(ck::Vec3 world);
    void release();
    // A screen point whose ray meets nothing: the sky above the field.
    static constexpr ck::Vec2 kSky{640, 0};

    // Objects with this exact name anywhere in the scene, active or not.
    int countNamed(std::string_view name) const;
    // Shots fired so far by a projectile weapon built as `weaponName` (each shot makes one flight
    // effect, never reused, destroyed 3 s after its arrival).
    int shotsOf(std::string_view weaponName) const;
    int gunShots() const { return shotsOf("TirBar"); }

    void setColour(bulletType colour);
    bulletType colour() const;

    ck::Scene scene;
    ck::FrameLoop loop{scene};
    ck::Log* log = nullptr;
    ck::KeyValueStore* store = nullptr;
    ck::PointerInput* pointer = nullptr;
    ck::PhysicsWorld* physics = nullptr;
    ck::Screen* screen = nullptr;
    ck::Camera* camera = nullptr;
    GameManager* gm = nullptr;
    LevelManager* lm = nullptr;
    UIManager* ui = nullptr;
    PoolManager* pool = nullptr;
    ck::Object* ground = nullptr;
    ProjectileGunObjects gun;
    ck::Ref<Laser> laser;
    ProjectileGunObjects bomb;
    ProjectileGunObjects twin;  // only with WeaponWorldOptions::twinGun
    WeaponSelectorObjects selector;
};
