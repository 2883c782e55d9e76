// The script runner's state object, member by member as the scripting protocol lists them.
#include "app/script/game_state.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/script/json_number.h"
#include "app/script/scene_names.h"
#include "game/castle/tower.h"
#include "game/enemies/boss.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_generator.h"
#include "game/enemies/pool_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/ui_manager.h"
#include "game/scene/game_session.h"
#include "game/scene/store_waiting_line.h"
#include "game/weapons/gun_manager.h"
#include "game/weapons/rage_system.h"
#include "game/weapons/weapon.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/input/screen.h"
#include "platform/render/sprite_display.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_input.h"

using nlohmann::json;

namespace app {

namespace {

// Both isEnemyClone and enemies cut this ending to get back to the template's name, so they must
// use the same one.
constexpr std::string_view kCloneSuffix = "(Clone)";

// The size test comes first because the subtraction is unsigned: for a shorter text it would wrap
// and substr would throw.
bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// A panel name with no object in the scene reads false, as a hidden one does, so the members are
// the same in every state.
json panels(GameSession& s) {
    json out = json::object();
    for (std::string_view name : kPanelNames) out[std::string(name)] = shown(s, name);
    return out;
}

// Without a level manager or generator the numbers read null and the flags false. The level number
// does not come from the manager but from the saved game, so it is there even then.
json level(GameSession& s) {
    const LevelManager* lm = s.levelManager();
    const EnemyGenerator* gen = s.generator();
    json out;
    out["number"] = savedGame(s).Lvl;
    out["timer"] = lm ? f32(lm->timer) : json(nullptr);
    out["target"] = lm ? f32(lm->levelTarget) : json(nullptr);
    const ck::Slider* bar = lm ? lm->levelBar.get() : nullptr;
    out["bar"] = bar ? f32(bar->value()) : json(nullptr);
    out["bossIsComing"] = lm && lm->bossIsComing;
    out["bossGenerated"] = gen && gen->bossGenerated;
    return out;
}

// Unlike the numbers in level, these read 0 when their manager is absent, not null.
json counts(GameSession& s) {
    const GameManager* gm = s.gameManager();
    const PoolManager* pool = s.objects().flow.poolManager.get();
    json out;
    out["enemyCount"] = gm ? gm->enemyCount : 0;
    out["enemyKilled"] = gm ? gm->enemyKilled : 0;
    out["spawnedUnits"] = pool ? pool->spawnedUnits : 0;
    return out;
}

// The castle shows the red or the blue picture of its skin; which one is the castle's colour.
json castleColour(const Tower& tower, const UIManager* ui) {
    const auto id = static_cast<std::size_t>(tower.currentTower);
    // currentTower is signed and may lie outside the list, so the sign is tested as well as the
    // converted index; -1 converts to a huge index.
    if (tower.currentTower >= 0 && id < tower.towers.size()) {
        if (const ck::Object* skin = tower.towers[id].get()) {
            if (const auto* display = skin->get<ck::SpriteDisplay>()) {
                // The colour lists may be shorter than the skin list, so each index is tested
                // again. Blue is tried first: a sprite at this index in both lists reads Blue.
                if (id < tower.blueTowers.size() && display->sprite == tower.blueTowers[id])
                    return "Blue";
                if (id < tower.redTowers.size() && display->sprite == tower.redTowers[id])
                    return "Red";
            }
        }
    }
    // When the picture settles nothing (no skin, no display, a sprite of neither list), the colour
    // of the current ammunition stands in, or null without a UI manager.
    return ui ? json(colourName(ui->currentBullet)) : json(nullptr);
}

// The whole member is null without a tower. The skin is the raw index, even when it lies outside
// the tower list.
json castle(GameSession& s) {
    const Tower* tower = s.tower();
    if (!tower) return nullptr;
    json out;
    out["hp"] = f32(tower->currentHp);
    const ck::Image* bar = tower->healthBar.get();
    out["bar"] = bar ? f32(bar->fillAmount()) : json(nullptr);
    out["skin"] = tower->currentTower;
    out["colour"] = castleColour(*tower, s.uiManager());
    return out;
}

// The meter and the period come from the rage system but the active flag from the game manager, so
// one may be missing while the other still reports.
json rage(GameSession& s) {
    const RageSystem* rs = s.rageSystem();
    const GameManager* gm = s.gameManager();
    json out;
    const ck::Image* meter = rs ? rs->rageSlider.get() : nullptr;
    out["fill"] = meter ? f32(meter->fillAmount()) : json(nullptr);
    out["active"] = gm && gm->isRageActive;
    out["period"] = rs ? f32(rs->ragePeriod) : json(nullptr);
    return out;
}

// The gun index needs only the gun manager; fire rate and shooting also need a current weapon, so
// an index can appear beside a null fire rate.
json weapon(GameSession& s) {
    const GunManager* guns = s.gunManager();
    json out;
    out["current"] = guns ? json(guns->currentGun) : json(nullptr);
    const Weapon* w = guns ? guns->CurrentGun().get() : nullptr;
    out["fireRate"] = w ? f32(w->fireRate) : json(nullptr);
    out["shooting"] = w && w->shooting;
    return out;
}

// The tracks carry no names, so their order is their meaning: fire rate, tower, rage. Without a
// game manager the array is empty.
json tracks(GameSession& s) {
    json out = json::array();
    const GameManager* gm = s.gameManager();
    if (!gm) return out;
    for (const UpdateStructor* t :
         {&gm->fireRateUpdateInfo, &gm->towerUpdateInfo, &gm->rageUpdateInfo})
        out.push_back({{"level", t->currentLevel}, {"max", t->maxLevel}, {"step", f32(t->step)}});
    return out;
}

// Where a shown object is drawn, [x, y, w, h] in screen pixels (origin top left); null while it
// is hidden or not on a screen canvas.
json screenRect(GameSession& s, const ck::Object* o) {
    // A null object is accepted, so labels and buttons can pass on a failed lookup as it is.
    if (!o) return nullptr;
    const std::optional<ck::Rect> r = s.ui().rectOnScreen(*o);
    if (!r) return nullptr;
    return json::array({f32(r->x), f32(r->y), f32(r->width), f32(r->height)});
}

// Every listed name gets an entry, found or not: a missing object reads text null, shown false and
// rect null. A replay that lacks a label therefore differs in a value, not by a missing member.
json labels(GameSession& s) {
    json out = json::object();
    for (const std::string& name : labelNames()) {
        const ck::Object* o = s.scene().findByName(name);
        const ck::TextLabel* label = o ? o->get<ck::TextLabel>() : nullptr;
        out[std::string(name)] = {{"text", label ? json(label->text) : json(nullptr)},
                                  {"shown", o && o->activeInHierarchy()},
                                  {"rect", screenRect(s, o)}};
    }
    return out;
}

json buttons(GameSession& s) {
    json out = json::object();
    for (const std::string& name : buttonNames()) {
        const ck::Object* o = s.scene().findByName(name);
        const ck::Button* b = o ? o->get<ck::Button>() : nullptr;
        // Shown and interactable are separate answers: a button under a hidden parent can still
        // read interactable, so a caller that means to press it needs both.
        out[std::string(name)] = {{"shown", o && o->activeInHierarchy()},
                                  {"interactable", b && b->interactable && b->enabled()},
                                  {"rect", screenRect(s, o)}};
    }
    return out;
}

// Where an enemy's standing figure is drawn, [x, y, w, h] in screen pixels: the box around it
// (two units tall, half a unit wide, under its scale) through the main camera. Null while any
// corner is behind the camera.
json enemyRect(GameSession& s, const Enemy& e) {
    const ck::Object& body = e.object();
    const ck::Vec3 scale = body.lossyScale();
    const ck::Quat turn = body.rotation();
    const ck::Vec3 at = body.position();
    // The zeros are never part of the box: the first corner sets all four bounds. Taking min and
    // max from zero instead would stretch each box to the screen's top left corner.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (float x : {-0.25f, 0.25f})
        for (float y : {0.0f, 2.0f})
            for (float z : {-0.15f, 0.15f}) {
                // Scaled first, then turned, then moved, so the scale acts along the body's own
                // axes. The y offsets start at 0, which puts the body's position at the figure's
                // feet; at scale 2 the box is 4 units tall and 1 wide.
                const ck::Vec3 corner =
                    at + ck::rotate(turn, {x * scale.x, y * scale.y, z * scale.z});
                const std::optional<ck::Vec2> px = s.worldToScreen(corner);
                if (!px) return nullptr;
                x0 = first ? px->x : std::min(x0, px->x);
                y0 = first ? px->y : std::min(y0, px->y);
                x1 = first ? px->x : std::max(x1, px->x);
                y1 = first ? px->y : std::max(y1, px->y);
                first = false;
            }
    // The bounds become a corner and a size: x from 100 to 140 gives x 100 and width 40.
    return json::array({f32(x0), f32(y0), f32(x1 - x0), f32(y1 - y0)});
}

// Lists the enemies in the order enemiesOnField finds them. The id and template name are the
// root's, while position, colour and health belong to the Enemy below it.
json enemies(GameSession& s) {
    json out = json::array();
    for (const EnemyView& v : enemiesOnField(s)) {
        const Enemy& e = *v.enemy;
        std::string_view name = v.root->name();
        // No test is needed here, because enemiesOnField returns only roots whose name passed
        // isEnemyClone and so has the ending: "Bat(Clone)" gives "Bat".
        name.remove_suffix(kCloneSuffix.size());
        json screen = nullptr;
        // Stays null when the position has no place on the screen. The rect is worked out
        // separately and can be null while this point is not, since it needs all eight corners.
        if (auto px = s.worldToScreen(v.position)) screen = f32(*px);
        out.push_back({{"id", v.root->instanceId()},
                       {"template", std::string(name)},
                       {"colour", colourName(e.type)},
                       {"boss", e.isBoss || dynamic_cast<const Boss*>(&e) != nullptr},
                       {"alive", e.isDie},
                       {"moving", e.moving},
                       {"hp", f32(e.myHealth)},
                       {"pos", f32(v.position)},
                       {"screen", std::move(screen)},
                       {"rect", enemyRect(s, e)}});
    }
    return out;
}

}  // namespace

// There are two answers only: any value other than Blue reads Red.
std::string_view colourName(bulletType colour) {
    return colour == bulletType::Blue ? "Blue" : "Red";
}

bool isEnemyClone(GameSession& session, const ck::Object& root) {
    // Enemies on the field are the pool's clones of the enemy and boss templates, named after
    // their template; the templates themselves sit under an inactive holder.
    const std::string& name = root.name();
    // Tested before the template lists are walked, so most other roots cost one comparison; it
    // also keeps the subtraction below from wrapping.
    if (!endsWith(name, kCloneSuffix)) return false;
    const std::string_view base(name.data(), name.size() - kCloneSuffix.size());
    const GameSceneObjects& objects = session.objects();
    for (const auto* list : {&objects.enemyTemplateList, &objects.bossTemplateList})
        for (const ck::Ref<ck::Object>& t : *list)
            if (const ck::Object* o = t.get(); o && o->name() == base) return true;
    return false;
}

// Null when the root has no child or its first child carries no Enemy; fieldEnemy takes that null
// and searches further.
const Enemy* bodyEnemy(const ck::Object& root) {
    return root.childCount() > 0 ? root.child(0).get<Enemy>() : nullptr;
}

const Enemy* fieldEnemy(const ck::Object& root, const Enemy* atBody) {
    // The body is child 0 of the enemy root; look deeper only if a template says otherwise.
    if (atBody && atBody->object().activeInHierarchy()) return atBody;
    return root.firstInChildren<Enemy>(false);
}

// The result follows the order of the scene's roots and holds plain pointers into the scene, so
// use it before anything destroys those objects. A matching root without an Enemy is left out. The
// position is that of the Enemy's object, not of the root.
std::vector<EnemyView> enemiesOnField(GameSession& session) {
    std::vector<EnemyView> out;
    for (const auto& root : session.scene().roots()) {
        if (!root->activeInHierarchy() || !isEnemyClone(session, *root)) continue;
        if (const Enemy* e = fieldEnemy(*root, bodyEnemy(*root)))
            out.push_back({root.get(), e, e->object().position()});
    }
    return out;
}

// Reads and parses the store's record on each call, so it gives what is saved, not what the
// managers hold. A missing record and one that cannot be parsed both give a default GameData.
GameData savedGame(GameSession& session) {
    std::optional<std::string> text = session.store().find(kGameDataKey);
    if (!text) return GameData{};
    return gameDataFromJson(*text).value_or(GameData{});
}

bool shown(GameSession& session, std::string_view name) {
    const ck::Object* o = session.scene().findByName(name);
    return o && o->activeInHierarchy();
}

// Taking a state changes the session: it empties the log, so two calls in a row do not give the
// same object. That is why SessionRecorder writes down the states taken during a session, and a
// replay must take them at the same points.
json gameState(GameSession& s) {
    json st;
    const ck::Clock& clock = s.scene().clock();
    st["frame"] = s.frames();
    st["time"] = clock.time;
    const ck::Screen& screen = s.screen();
    st["screen"] = {screen.width(), screen.height()};
    const GameManager* gm = s.gameManager();
    st["playTime"] = gm && gm->PlayTime();
    // Only a time scale of exactly 0 counts as paused; slowed time does not.
    st["paused"] = clock.timeScale == 0.0f;
    st["panels"] = panels(s);
    st["level"] = level(s);
    st["counts"] = counts(s);
    st["coins"] = savedGame(s).Coin;
    st["castle"] = castle(s);
    const UIManager* ui = s.uiManager();
    st["ammo"] = ui ? json(colourName(ui->currentBullet)) : json(nullptr);
    st["rage"] = rage(s);
    st["weapon"] = weapon(s);
    st["tracks"] = tracks(s);
    st["labels"] = labels(s);
    st["buttons"] = buttons(s);
    st["enemies"] = enemies(s);
    // Why progress is not being saved (the first write that failed), or null while it is.
    const std::optional<std::string> storeError = s.store().writeError();
    st["storeError"] = storeError ? json(*storeError) : json(nullptr);
    // How long saves have waited for a store another process holds (tenths of a second), once
    // that is long enough to tell the player; null otherwise.
    const std::optional<double> waited = noticeableStoreWait(s.store());
    // Cut down to tenths, not rounded: 3.27 becomes 32.7, then 32, then 3.2.
    st["storeWaiting"] = waited ? json(std::floor(*waited * 10) / 10) : json(nullptr);
    json log = json::array();
    // Takes the lines gathered since the log was last emptied and keeps only their text, so an
    // error looks like any other line here.
    for (ck::LogLine& line : s.log().takeLines()) log.push_back(std::move(line.text));
    st["log"] = std::move(log);
    return st;
}

}  // namespace app
