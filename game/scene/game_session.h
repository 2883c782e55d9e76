// GameSession: the whole game assembled on a scene of its own, headless by default.
//
// The session adds the engine systems in a fixed order (the log first, so it outlives the store
// that writes to it), builds the game scene (game_scene.h) and drives it one frame at a time. The
// windowed game, the built-in player, the script runner and the tests all run the game through
// it; input reaches the game only as a player's would: pointer presses offered to the UI first,
// then to the shooting input, and taps on named buttons.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/scene/game_scene.h"
#include "game/scene/gentle_design.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ck {
class AdSystem;
class AudioMixer;
class Camera;
class FrameLoop;
class JobScheduler;
class KeyValueStore;
class Log;
class PhysicsWorld;
class PointerInput;
class Random;
class Scene;
class Screen;
class UiInput;
class Vibration;
}  // namespace ck

class EnemyGenerator;
class GameManager;
class GamePlay;
class GunManager;
class LevelManager;
class RageSystem;
class Tower;
class UIManager;

struct SessionOptions {
    // The shared random source's seed (and so every random draw of the run).
    std::uint32_t seed = 1;
    // The virtual screen in pixels: camera rays, UI layout and taps use it.
    ck::Vec2 screen{1080, 1920};
    // The settings store file; ignored when inMemory. Empty and not inMemory: in memory too.
    std::filesystem::path storeFile;
    bool inMemory = false;
    // The advertising key, already resolved (ck::resolveAdKey); nullopt: ads are off.
    std::optional<std::string> adKey;
    // The sound backend; null: the headless NullMixer.
    std::shared_ptr<ck::AudioMixer> mixer;
    // Log lines also go to stderr.
    bool echoLog = true;
    // Worker threads of the job scheduler (0: one per hardware thread).
    int jobThreads = 0;
    // The game is drawn in a window: what only a window shows (the interstitial card) is on.
    bool window = false;
    // Something draws the scene. A run that nothing draws (autoplay) says false: the particle
    // effects then skip their particles (ck::ParticlesUndrawn), and the physics holds the props
    // (fallen limbs) where they are instead of simulating their fall.
    bool drawn = true;
    // Saved settings written into the store before the game is built, as if a player had left
    // them there: a replay starts from the records its recording started from.
    std::vector<std::pair<std::string, std::string>> records;
    // What the scene is set up with (scene_values.h); the defaults are the game's own.
    SceneValues values;
    // The design Settings' Difficulty "Gentle" plays (gentle_design.h).
    RuleValues gentle = gentleRules();
};

// Told of everything that moves a session on: frames and a player's input. A recording of these
// calls, played back on a session built the same way, runs the same game.
class SessionObserver {
public:
    virtual ~SessionObserver() = default;
    // Before a frame of `frameSeconds` runs.
    virtual void frameStarting(float frameSeconds) = 0;
    virtual void pointerDown(ck::Vec2 screenPx) = 0;
    virtual void pointerMove(ck::Vec2 screenPx) = 0;
    virtual void pointerUp() = 0;
    virtual void pointerCancel() = 0;
    // A tap that pressed its button (a refused tap changes nothing).
    virtual void tapped(std::string_view buttonName) = 0;
};

class GameSession {
public:
    explicit GameSession(SessionOptions options = {});
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // --- the engine ---
    ck::Scene& scene();
    ck::FrameLoop& loop();
    ck::Log& log();
    ck::KeyValueStore& store();
    ck::Random& random();
    ck::Vibration& vibration();
    ck::PhysicsWorld& physics();
    ck::PointerInput& pointer();
    ck::Screen& screen();
    ck::UiInput& ui();
    ck::AudioMixer& mixer();
    ck::JobScheduler& jobs();
    // Always present; without a key it starts nothing.
    ck::AdSystem& ads();
    const SessionOptions& options() const { return options_; }
    // The saved settings as they were before the game was built, sorted by key.
    const std::vector<std::pair<std::string, std::string>>& startingRecords() const {
        return startingRecords_;
    }

    // --- the game ---
    const GameSceneObjects& objects() const { return objects_; }
    GameManager* gameManager() const;
    LevelManager* levelManager() const;
    UIManager* uiManager() const;
    Tower* tower() const;
    EnemyGenerator* generator() const;
    GunManager* gunManager() const;
    GamePlay* gamePlay() const;
    RageSystem* rageSystem() const;
    // The main camera (tagged "MainCamera"), or null if it has been switched off. The one found
    // is kept while it stays usable (alive, on, still tagged), since finding it walks the scene.
    ck::Camera* camera() const;

    // --- running ---
    // Runs one frame that lasted `frameSeconds` of real time.
    void advance(float frameSeconds);
    // Frames run so far.
    std::uint64_t frames() const { return frames_; }
    // Resizes the virtual screen (the Screen system and the UI layout).
    void setScreenSize(ck::Vec2 pixels);

    // --- input, as a player gives it ---
    // Primary pointer down at a screen point: a button there takes it (pressed on release),
    // otherwise it goes to the shooting input. Seen on the next frame.
    void pointerDown(ck::Vec2 screenPx);
    void pointerMove(ck::Vec2 screenPx);
    void pointerUp();
    // The hold taken away rather than ended (the page hidden, focus lost): a held button is not
    // pressed and the weapon stops without the colour flip.
    void pointerCancel();
    // Taps the named button only if it is shown and interactable; "" when pressed, else why not.
    std::string tap(std::string_view buttonName);
    // The screen point a world point projects to on the main camera, or nullopt.
    std::optional<ck::Vec2> worldToScreen(ck::Vec3 world) const;

    // Reports frames and input to `observer` (null: to nobody). The observer must outlive the
    // session or be replaced first.
    void setObserver(SessionObserver* observer) { observer_ = observer; }

    // What the message box says once a write of the store has failed: "Progress cannot be saved:
    // <reason>".
    static std::string unsavedProgressMessage(std::string_view writeError);

private:
    void switchOffUndrawnCues();
    void addSystems();
    // Shows unsavedProgressMessage once, the first time the store reports a failed write.
    void tellOfUnsavedProgress();
    bool toldOfUnsavedProgress_ = false;
    SessionOptions options_;
    std::unique_ptr<ck::Scene> scene_;
    std::unique_ptr<ck::FrameLoop> loop_;
    GameSceneObjects objects_;
    std::uint64_t frames_ = 0;
    // The press in progress was taken by the UI (its release goes there too).
    bool uiHasPointer_ = false;
    ck::Vec2 pointerAt_{};
    std::vector<std::pair<std::string, std::string>> startingRecords_;
    SessionObserver* observer_ = nullptr;
    mutable ck::Ref<ck::Camera> camera_;
};
