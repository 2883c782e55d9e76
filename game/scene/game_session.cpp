// The game session: engine systems in their order, the game scene, the frame loop and the input
// path of a player.
#include "game/scene/game_session.h"

#include <cassert>
#include <cmath>

#include "game/castle/tower.h"
#include "game/enemies/enemy_generator.h"
#include "game/feel/colour_marks.h"
#include "game/feel/hit_cues.h"
#include "game/feel/interstitial_card.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/massage_center.h"
#include "game/flow/ui_manager.h"
#include "game/scene/field_framing.h"
#include "game/scene/store_waiting_line.h"
#include "game/weapons/game_play.h"
#include "game/weapons/gun_manager.h"
#include "game/weapons/rage_system.h"
#include "platform/ads/ad_system.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/null_mixer.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/device/random.h"
#include "platform/device/vibration.h"
#include "platform/input/camera.h"
#include "platform/input/pointer_input.h"
#include "platform/input/screen.h"
#include "platform/jobs/job_scheduler.h"
#include "platform/physics/physics_world.h"
#include "platform/render/particle_effect.h"
#include "platform/storage/key_value_store.h"
#include "platform/time/frame_loop.h"
#include "platform/ui/ui_input.h"

namespace {

template <class S>
S& required(const ck::Scene& scene) {
    S* s = scene.system<S>();
    assert(s && "the session adds every engine system");
    return *s;
}

int pixels(float v) {
    // Screen sizes come from options and resizes; keep the conversion defined for any float.
    if (!std::isfinite(v) || v < 1) return 1;
    if (v > 1e6f) return 1000000;
    return static_cast<int>(v);
}

}  // namespace

GameSession::GameSession(SessionOptions options)
    : options_(std::move(options)), scene_(std::make_unique<ck::Scene>()) {
    addSystems();
    loop_ = std::make_unique<ck::FrameLoop>(*scene_);
    objects_ = buildGameScene(*scene_, options_.values, options_.gentle);
    buildStoreWaitingLine(*scene_);
    if (InterstitialCard* card = objects_.feel.interstitial.get()) card->drawn = options_.window;
    if (!options_.drawn) switchOffUndrawnCues();
}

// Where nothing draws, the cues that follow every enemy and every hit each frame only cost time:
// they are switched off in the templates too, so clones come without them. No rule reads a cue.
void GameSession::switchOffUndrawnCues() {
    if (HitCues* hits = objects_.feel.hits.get()) hits->setEnabled(false);
    std::vector<ColourMark*> marks;
    for (const auto& root : scene_->roots()) {
        root->inChildren<ColourMark>(marks, /*includeInactive=*/true);
        for (ColourMark* mark : marks) mark->setEnabled(false);
    }
}

GameSession::~GameSession() = default;

void GameSession::addSystems() {
    ck::Scene& s = *scene_;
    // The log first: systems go in reverse order of addition, so it outlives the store.
    ck::Log& log = s.addSystem<ck::Log>();
    log.setEcho(options_.echoLog);
    s.addSystem<ck::Random>(options_.seed);
    s.addSystem<ck::Vibration>();
    std::unique_ptr<ck::KeyValueStore> store =
        options_.inMemory || options_.storeFile.empty()
            ? ck::KeyValueStore::openInMemory(log)
            : ck::KeyValueStore::openFile(options_.storeFile, log);
    for (const auto& [key, value] : options_.records) store->set(key, value);
    startingRecords_ = store->list();
    s.adoptSystem(std::shared_ptr<ck::KeyValueStore>(std::move(store)));
    // Physics before any collider becomes active, so every collider joins as it activates.
    ck::PhysicsWorld& physics = s.addSystem<ck::PhysicsWorld>();
    // A fallen enemy's limbs are props: where nothing draws them their fall is not worked out.
    if (!options_.drawn) physics.setPropsSimulated(false);
    s.addSystem<ck::PointerInput>();
    s.addSystem<ck::Screen>(pixels(options_.screen.x), pixels(options_.screen.y));
    s.addSystem<ck::UiInput>(s, ck::Vec2{static_cast<float>(pixels(options_.screen.x)),
                                         static_cast<float>(pixels(options_.screen.y))});
    std::shared_ptr<ck::AudioMixer> mixer = options_.mixer;
    if (!mixer) mixer = std::make_shared<ck::NullMixer>();
    ck::installMixer(s, std::move(mixer));
    s.addSystem<ck::JobScheduler>(options_.jobThreads);
    if (!options_.drawn) s.addSystem<ck::ParticlesUndrawn>();
    // The ad network is always there; without a key the ad component says once that ads are off
    // and starts nothing, and a key the network refuses leaves the game running without ads.
    ck::Log* logRef = &log;
    auto network = std::make_shared<ck::SimulatedAdNetwork>(
        ck::SimulatedAdOptions{}, [logRef](std::string_view line) { logRef->info(line); });
    s.addSystem<ck::AdSystem>(std::move(network), options_.adKey);
}

ck::Scene& GameSession::scene() {
    return *scene_;
}
ck::FrameLoop& GameSession::loop() {
    return *loop_;
}
ck::Log& GameSession::log() {
    return required<ck::Log>(*scene_);
}
ck::KeyValueStore& GameSession::store() {
    return required<ck::KeyValueStore>(*scene_);
}
ck::Random& GameSession::random() {
    return required<ck::Random>(*scene_);
}
ck::Vibration& GameSession::vibration() {
    return required<ck::Vibration>(*scene_);
}
ck::PhysicsWorld& GameSession::physics() {
    return required<ck::PhysicsWorld>(*scene_);
}
ck::PointerInput& GameSession::pointer() {
    return required<ck::PointerInput>(*scene_);
}
ck::Screen& GameSession::screen() {
    return required<ck::Screen>(*scene_);
}
ck::UiInput& GameSession::ui() {
    return required<ck::UiInput>(*scene_);
}
ck::AudioMixer& GameSession::mixer() {
    return required<ck::AudioMixer>(*scene_);
}
ck::JobScheduler& GameSession::jobs() {
    return required<ck::JobScheduler>(*scene_);
}
ck::AdSystem& GameSession::ads() {
    return required<ck::AdSystem>(*scene_);
}

GameManager* GameSession::gameManager() const {
    return objects_.flow.gameManager.get();
}
LevelManager* GameSession::levelManager() const {
    return objects_.flow.levelManager.get();
}
UIManager* GameSession::uiManager() const {
    return objects_.flow.uiManager.get();
}
Tower* GameSession::tower() const {
    return objects_.flow.tower.get();
}
EnemyGenerator* GameSession::generator() const {
    return objects_.generator.get();
}
GunManager* GameSession::gunManager() const {
    return objects_.selector.gunManager.get();
}
GamePlay* GameSession::gamePlay() const {
    return objects_.selector.gamePlay.get();
}
RageSystem* GameSession::rageSystem() const {
    return objects_.rageSystem.get();
}
ck::Camera* GameSession::camera() const {
    if (ck::Camera* kept = camera_.get();
        kept && kept->isActive() && kept->object().tag() == ck::Camera::kMainTag)
        return kept;
    ck::Camera* found = ck::Camera::main(*scene_);
    camera_ = found ? ck::ref(*found) : ck::Ref<ck::Camera>();
    return found;
}

void GameSession::advance(float frameSeconds) {
    if (observer_) observer_->frameStarting(frameSeconds);
    loop_->advance(frameSeconds);
    ++frames_;
    tellOfUnsavedProgress();
}

std::string GameSession::unsavedProgressMessage(std::string_view writeError) {
    // The store's line names the setting first ("could not store the setting "K": why"); the
    // player needs only the why.
    constexpr std::string_view kAfterKey = "\": ";
    const auto at = writeError.rfind(kAfterKey);
    std::string_view why =
        at == std::string_view::npos ? writeError : writeError.substr(at + kAfterKey.size());
    return "Progress cannot be saved: " + std::string(why);
}

void GameSession::tellOfUnsavedProgress() {
    if (toldOfUnsavedProgress_) return;
    const std::optional<std::string> error = store().writeError();
    if (!error) return;
    // Once: the game goes on from what it holds in memory, and a box after every purchase would
    // only get in the player's way.
    toldOfUnsavedProgress_ = true;
    const GameManager* gm = gameManager();
    if (MassageCenter* box = gm ? gm->_massageCenter.get() : nullptr)
        box->SendMassage(unsavedProgressMessage(*error));
}

void GameSession::setScreenSize(ck::Vec2 px) {
    screen().resize(pixels(px.x), pixels(px.y));
    ui().setScreenSize(screen().size());
    // The next press aims through the camera framed for the new shape, not the frame's old one.
    if (ck::Camera* cam = camera())
        if (FieldFraming* framing = cam->object().get<FieldFraming>()) framing->fit();
}

void GameSession::pointerDown(ck::Vec2 px) {
    if (observer_) observer_->pointerDown(px);
    pointerAt_ = px;
    if (ui().pointerDown(px)) {
        uiHasPointer_ = true;
        return;
    }
    uiHasPointer_ = false;
    pointer().press(px);
}

void GameSession::pointerMove(ck::Vec2 px) {
    if (observer_) observer_->pointerMove(px);
    pointerAt_ = px;
    if (!uiHasPointer_) pointer().move(px);
}

void GameSession::pointerUp() {
    if (observer_) observer_->pointerUp();
    if (uiHasPointer_) {
        ui().pointerUp(pointerAt_);
        uiHasPointer_ = false;
        return;
    }
    pointer().release();
}

void GameSession::pointerCancel() {
    if (observer_) observer_->pointerCancel();
    if (uiHasPointer_) {
        ui().pointerCancel();
        uiHasPointer_ = false;
        return;
    }
    pointer().cancel();
}

std::string GameSession::tap(std::string_view buttonName) {
    std::string why = ui().tapButton(buttonName);
    if (why.empty() && observer_) observer_->tapped(buttonName);
    tellOfUnsavedProgress();
    return why;
}

std::optional<ck::Vec2> GameSession::worldToScreen(ck::Vec3 world) const {
    const ck::Camera* cam = camera();
    if (!cam) return std::nullopt;
    return cam->worldToScreen(world, required<ck::Screen>(*scene_).size());
}
