// The weapon tests' playing field.
#include "tests/game/weapons/weapon_world.h"

#include <functional>
#include <vector>

#include "game/enemies/pool_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/ui_manager.h"
#include "game/weapons/laser.h"
#include "game/weapons/tir_bar.h"
#include "game/weapons/weapon.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/null_mixer.h"
#include "platform/device/log.h"
#include "platform/device/random.h"
#include "platform/input/camera.h"
#include "platform/input/pointer_input.h"
#include "platform/input/screen.h"
#include "platform/physics/physics_world.h"
#include "platform/storage/key_value_store.h"

namespace {

// The camera stands behind and above the weapons and looks down the field, so the whole ground
// from the weapons to the far end is in the picture and the top edge of the picture is sky.
constexpr ck::Vec3 kCameraPosition{0, 15, -15};
// The direction from the camera to this point is (0, -15, 27), so the view runs along +z and tilts
// downwards.
constexpr ck::Vec3 kCameraLooksAt{0, 0, 12};

}  // namespace

// Builds the field in an order the later steps rely on: the systems, then the saved data, then the
// pool and the managers, then the weapons and their selector, and last one frame to run the start
// hooks. The options act only here, through the store and the builder settings; changing them
// later has no effect on a built world.
WeaponWorld::WeaponWorld(const WeaponWorldOptions& options) {
    log = &scene.addSystem<ck::Log>();
    log->setEcho(false);
    // The store lives in memory and belongs to this scene, so one test's saved data can't reach
    // the next.
    store = &scene.adoptSystem(
        std::shared_ptr<ck::KeyValueStore>(ck::KeyValueStore::openInMemory(*log)));
    // The fixed seed keeps runs repeatable.
    scene.addSystem<ck::Random>(1u);
    pointer = &scene.addSystem<ck::PointerInput>();
    physics = &scene.addSystem<ck::PhysicsWorld>();
    screen = &scene.addSystem<ck::Screen>();
    ck::installMixer(scene, std::make_shared<ck::NullMixer>());

    GameData saved;
    saved.selectedWeapon = options.selectedWeapon;
    // The selected weapon and the fire-rate track are saved before the managers and weapons exist,
    // so whatever these load while being built or in the first frame already finds the values of
    // the options.
    saveGameData(*store, saved);
    UpdateStructor track = defaultTrack(kFireRateTrack);
    track.currentLevel = options.fireRateLevel;
    track.step = options.fireRateStep;
    saveTrack(*store, kFireRateTrack, track);

    pool = &scene.createObject("Pool").add<PoolManager>();

    // The manager, the level and the screens on one object, created before any weapon.
    ck::Object& game = scene.createObject("GameManager", nullptr, false);
    gm = &game.add<GameManager>();
    lm = &game.add<LevelManager>();
    ui = &game.add<UIManager>();
    // The object is activated only once all three components are on it, so none of them starts
    // while another is still to be added.
    game.activate();

    ck::Object& cam = scene.createObject("Camera");
    cam.setTag(ck::Camera::kMainTag);
    cam.setLocalPosition(kCameraPosition);
    cam.setLocalRotation(ck::lookRotation(kCameraLooksAt - kCameraPosition));
    camera = &cam.add<ck::Camera>();

    ground = &buildGround(scene);

    ProjectileGunSettings gunSettings = projectileGunValues();
    gunSettings.withMuzzleEffect = options.muzzleEffect;
    gun = buildProjectileGun(scene, gunSettings);
    laser = buildLaser(scene, laserValues());
    ProjectileGunSettings bombSettings = bombLauncherValues();
    bombSettings.withMuzzleEffect = options.muzzleEffect;
    bomb = buildProjectileGun(scene, bombSettings);
    // The position in this list is the weapon's id, so it must match kGun 0, kBomb 1 and kLaser 2
    // in the header; the beam comes last although it is built before the bomb launcher.
    std::vector<ck::Ref<Weapon>> weapons{gun.gun, bomb.gun, laser};
    if (options.twinGun) {
        ProjectileGunSettings twinSettings = twinGunValues();
        twinSettings.withMuzzleEffect = options.muzzleEffect;
        twin = buildProjectileGun(scene, twinSettings);
        // Appended last, which gives it id 3 (kTwin). Without the option the list ends at id 2 and
        // `twin` stays unfilled.
        weapons.push_back(twin.gun);
    }
    selector = buildWeaponSelector(scene, std::move(weapons));
    // The first frame runs the first-frame hooks (subscriptions, camera lookups).
    frame();
}

WeaponWorld::~WeaponWorld() = default;

void WeaponWorld::frame(float seconds) {
    loop.advance(seconds);
}

void WeaponWorld::frames(int count, float seconds) {
    for (int i = 0; i < count; ++i) loop.advance(seconds);
}

ck::Vec2 WeaponWorld::screenPointOf(ck::Vec3 world) const {
    // A point the camera can't project becomes (-1, -1), outside the picture, rather than an
    // error, so a badly chosen world point shows up as a pointer that hits nothing expected.
    auto p = camera->worldToScreen(world, screen->size());
    return p ? *p : ck::Vec2{-1, -1};
}

// Only the pointer changes here; the game reacts in a following frame(), so a press needs at least
// one frame before its effect can be checked.
void WeaponWorld::pressAt(ck::Vec3 world) {
    pointer->press(screenPointOf(world));
}

void WeaponWorld::pressAtScreen(ck::Vec2 px) {
    pointer->press(px);
}

void WeaponWorld::moveTo(ck::Vec3 world) {
    pointer->move(screenPointOf(world));
}

void WeaponWorld::release() {
    pointer->release();
}

int WeaponWorld::countNamed(std::string_view name) const {
    int n = 0;
    // Walks the tree depth first and calls itself for the children, which is why it is a
    // std::function and not a plain lambda.
    std::function<void(const ck::Object&)> visit = [&](const ck::Object& o) {
        if (o.name() == name) ++n;
        for (std::size_t i = 0; i < o.childCount(); ++i) visit(o.child(i));
    };
    for (const auto& root : scene.roots()) visit(*root);
    return n;
}

int WeaponWorld::shotsOf(std::string_view weaponName) const {
    std::string w(weaponName);
    // For "TirBar" this adds up "TirBarRedFlight(Clone)" and "TirBarBlueFlight(Clone)". The names
    // must match exactly, so an object without the "(Clone)" ending isn't counted.
    return countNamed(w + "RedFlight(Clone)") + countNamed(w + "BlueFlight(Clone)");
}

void WeaponWorld::setColour(bulletType colour) {
    // Sets the colour directly, without the press and release by which a player flips it.
    ui->currentBullet = colour;
}

bulletType WeaponWorld::colour() const {
    return ui->currentBullet;
}
