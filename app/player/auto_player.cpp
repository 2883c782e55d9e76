// The built-in player's decisions: aiming, colour switching, spending and moving between screens.
#include "app/player/auto_player.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>

#include "app/script/game_state.h"
#include "game/castle/unlock_progress.h"
#include "game/core/game_data.h"
#include "game/enemies/enemy.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/ui_manager.h"
#include "game/scene/game_session.h"
#include "game/weapons/bullet.h"
#include "game/weapons/gun_manager.h"
#include "game/weapons/laser.h"
#include "game/weapons/tir_bar.h"
#include "platform/core/clock.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/input/screen.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_input.h"

namespace app {

namespace {

// A burst lasts at least this long before the player lets go to switch colour, so a mixed crowd
// does not make it flip every frame (each flip costs a frame of not firing).
constexpr double kMinBurstSeconds = 0.25;
// A target of the current colour this much further from the castle than the nearest threat is
// still shot first: finishing it is cheaper than two colour flips.
constexpr float kSameColourSlack = 3.0f;
// Time from deciding to the shot leaving: the pointer is seen on the next frame.
constexpr float kInputLatency = 1.0f / 60.0f;
// A shot fired to flip the colour lands at least this far from every enemy (beyond a bomb's
// blast), so it neither drains the rage meter nor heals a boss.
constexpr float kHarmlessDistance = 8.0f;

bool on(const ck::Ref<ck::Object>& o) {
    const ck::Object* p = o.get();
    return p && p->activeInHierarchy();
}

// The ground point to hold the pointer over so that a shot meets an enemy now at `p`, walking
// with velocity `v`.
//
// A projectile flies straight from the muzzle toward its aim point (on the ground, `ahead` beyond
// the point under the pointer), one physics step's distance at a time, and lands at the first
// step that brings it within `arrival` of the aim point; only there does it hit. So the aim point
// is chosen on the ground behind the target, on the line from the muzzle through a point of the
// target's body, at the height for which that landing falls on the body.
ck::Vec3 leadPoint(const AutoPlayer::ShotModel& m, ck::Vec3 p, ck::Vec3 v) {
    constexpr float kStep = ck::Clock::kFixedStep;
    if (!std::isfinite(m.speed)) {
        // The beam strikes where it ends, at once.
        ck::Vec3 there = p + v * (kInputLatency + kStep);
        return {there.x, 0, there.z - m.ahead};
    }
    const float stride = m.speed * kStep;
    // Heights on the body (the capsule stands 2 units tall on the ground), lowest first.
    constexpr int kMaxHeights = 10;
    float heights[kMaxHeights];
    int n = 0;
    for (float h = 0.2f; h <= 1.81f && n < kMaxHeights; h += 0.2f) {
        if (m.muzzle.y <= h) break;
        heights[n++] = h;
    }
    // Each height is worked out on its own, but all of them step by step together: the steps of
    // one height wait on each other, those of different heights do not.
    float t[kMaxHeights], error[kMaxHeights];
    ck::Vec3 aim[kMaxHeights];
    for (int j = 0; j < n; ++j) t[j] = kInputLatency + 0.3f;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < n; ++j) {
            const float h = heights[j];
            ck::Vec3 there = p + v * t[j];
            there.y = h;
            ck::Vec3 path = there - m.muzzle;
            aim[j] = m.muzzle + path * (m.muzzle.y / (m.muzzle.y - h));
            aim[j].y = 0;
            float d = ck::distance(aim[j], m.muzzle);
            // The check that lands it: the first step k with d - k * stride below `arrival`.
            float k = d > m.arrival ? std::floor((d - m.arrival) / stride) + 1 : 0;
            t[j] = kInputLatency + (k + 0.5f) * kStep;
            error[j] = std::fabs(k * stride - ck::length(path));
        }
    }
    ck::Vec3 best{p.x, 0, p.z};
    float bestError = std::numeric_limits<float>::infinity();
    for (int j = 0; j < n; ++j) {
        if (error[j] < bestError) {
            bestError = error[j];
            best = aim[j];
        }
    }
    return {best.x, 0, best.z - m.ahead};
}

std::optional<int> digits(std::string_view text) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || v < 0) return std::nullopt;
    return v;
}

const ck::TextLabel* label(GameSession& s, std::string_view name) {
    const ck::Object* o = s.scene().findByName(name);
    return o ? o->get<ck::TextLabel>() : nullptr;
}

// The price a label shows, if it is shown and is a price.
std::optional<int> shownPrice(GameSession& s, std::string_view name) {
    const ck::Object* o = s.scene().findByName(name);
    const ck::TextLabel* l = o ? o->get<ck::TextLabel>() : nullptr;
    if (!l || !o->activeInHierarchy()) return std::nullopt;
    return digits(l->text);
}

bool usable(GameSession& s, std::string_view name) {
    const ck::Object* o = s.scene().findByName(name);
    const ck::Button* b = o ? o->get<ck::Button>() : nullptr;
    return b && o->activeInHierarchy() && b->interactable && b->enabled();
}

int coins(GameSession& s) {
    return savedGame(s).Coin;
}

bool insideScreen(GameSession& s, ck::Vec2 px) {
    ck::Vec2 size = s.screen().size();
    return px.x >= 1 && px.y >= 1 && px.x <= size.x - 1 && px.y <= size.y - 1;
}

}  // namespace

std::optional<AutoPlayer::ShotModel> AutoPlayer::shotModel(GameSession& s) {
    GunManager* guns = s.gunManager();
    Weapon* w = guns ? guns->CurrentGun().get() : nullptr;
    if (!w) return std::nullopt;
    ShotModel m;
    const ck::Object* muzzle = w->shootPos.get();
    m.muzzle = muzzle ? muzzle->position() : w->object().position();
    if (const auto* gun = dynamic_cast<const TirBar*>(w)) {
        m.ahead = TirBar::kAimAhead;
        m.arrival = Bullet::kArrivalDistance;
        for (const auto& t : gun->bullet) {
            const ck::Object* o = t.get();
            const Bullet* b = o ? o->get<Bullet>() : nullptr;
            if (!b) continue;
            m.speed = b->speed > 1 ? b->speed : 1;
            break;
        }
    } else if (dynamic_cast<const Laser*>(w)) {
        m.ahead = Laser::kAimAhead;
    }
    return m;
}

bool AutoPlayer::tap(GameSession& s, const char* button) {
    if (!s.tap(button).empty()) return false;
    ++taps_;
    return true;
}

void AutoPlayer::hold(GameSession& s, ck::Vec2 at) {
    if (held_) {
        s.pointerMove(at);
        return;
    }
    s.pointerDown(at);
    held_ = true;
    heldSince_ = s.scene().clock().time;
}

void AutoPlayer::release(GameSession& s) {
    if (!held_) return;
    s.pointerUp();
    held_ = false;
}

void AutoPlayer::act(GameSession& s) {
    const FlowObjects& flow = s.objects().flow;
    const GameManager* gm = s.gameManager();
    const bool playing = gm && gm->PlayTime() && on(flow.play);
    if (!playing) release(s);
    if (on(flow.message)) {
        tap(s, "MessageOk");
        return;
    }
    if (s.scene().clock().timeScale == 0.0f) {
        tap(s, "Resume");
        return;
    }
    if (playing) {
        shopVisited_ = weaponPageSeen_ = castlePageSeen_ = buyingStopped_ = false;
        playField(s);
        return;
    }
    shots_.clear();
    aimedAt_ = 0;
    forgetPlans();
    if (on(flow.result)) {
        tap(s, "Continue");
    } else if (on(flow.shop)) {
        shop(s);
    } else if (on(flow.menu)) {
        menu(s);
    }
}

void AutoPlayer::look(GameSession& s) {
    index_.refresh(s);
    index_.livingEnemies(living_);
    // Projectiles in flight: a pooled one seen again with a new aim point was fired anew. Each
    // new one is filed under the enemy aimed at when it left.
    std::pmr::unordered_map<int, Shot> flying(&shotStorage_);
    index_.shots(inFlight_);
    for (const auto& [root, b] : inFlight_) {
        const int id = root->instanceId();
        auto it = shots_.find(id);
        if (it != shots_.end() && it->second.aim == b->target)
            flying[id] = it->second;
        else
            flying[id] = {aimedAt_, b->target, b->damage};
    }
    shots_ = std::move(flying);
}

void AutoPlayer::targets(GameSession& s) {
    targets_.clear();
    const ck::Object* destination = s.objects().destination.get();
    const ck::Vec3 dest = destination ? destination->position() : ck::Vec3{};
    for (const EnemyView& v : living_) {
        const Enemy& e = *v.enemy;
        ck::Vec3 toward = dest - v.position;
        toward.y = 0;
        const float distance = ck::length(toward);
        ck::Vec3 velocity{};
        if (e.moving && distance > 1e-3f)
            velocity = toward / distance * (e.speed / ck::Clock::kFixedStep);
        targets_.push_back(
            {v.root->instanceId(), e.type, distance, e.myHealth, {}, v.position, velocity});
    }
    // The shots on their way count against their enemy, each taken off in the order the shots
    // are kept, as the hit points will fall.
    byId_.clear();
    for (std::size_t i = 0; i < targets_.size(); ++i) byId_.push_back({targets_[i].id, i});
    // Scene order is mostly creation order, so the ids usually come sorted already.
    if (!std::is_sorted(byId_.begin(), byId_.end())) std::sort(byId_.begin(), byId_.end());
    for (const auto& [bullet, shot] : shots_) {
        auto it = std::lower_bound(byId_.begin(), byId_.end(), std::pair{shot.enemy, std::size_t{0}});
        if (it != byId_.end() && it->first == shot.enemy) targets_[it->second].hp -= shot.damage;
    }
    // Nearest first; of two at the same distance the one first in scene order. The choice
    // usually stops at the first few, so the keys are a heap taken from one at a time (the keys
    // are distinct: the order is a sort's) rather than sorted whole.
    byDistance_.clear();
    for (std::size_t i = 0; i < targets_.size(); ++i)
        byDistance_.emplace_back(targets_[i].distance, static_cast<std::uint32_t>(i));
    std::make_heap(byDistance_.begin(), byDistance_.end(), std::greater<>{});
}

bool AutoPlayer::aimAt(GameSession& s, const ShotModel& model, Target& t) {
    // Worked out only for the targets the choice reaches: the nearest few.
    std::optional<ck::Vec2> px = s.worldToScreen(leadPoint(model, t.position, t.velocity));
    if (!px || !insideScreen(s, *px)) return false;
    t.screen = *px;
    return true;
}

std::optional<ck::Vec2> AutoPlayer::harmlessPoint(GameSession& s) {
    static constexpr ck::Vec3 kCandidates[] = {{-20, 0, 70}, {20, 0, 70},  {-16, 0, 55},
                                               {16, 0, 55},  {-14, 0, 40}, {14, 0, 40}};
    // Clear of every enemy on the field, the dead lying there too.
    index_.enemies(field_);
    for (ck::Vec3 c : kCandidates) {
        bool clear = true;
        // The aim point lies ahead of the ground point; keep both clear.
        for (const EnemyView& v : field_)
            if (ck::distance(v.position, c) < kHarmlessDistance + TirBar::kAimAhead) clear = false;
        if (!clear) continue;
        std::optional<ck::Vec2> px = s.worldToScreen(c);
        if (px && insideScreen(s, *px) && !onControl(s, *px)) return px;
    }
    return std::nullopt;
}

bool AutoPlayer::onControl(GameSession& s, ck::Vec2 at) {
    if (!layoutTaken_) {
        layout_ = s.ui().elements();
        layoutTaken_ = true;
    }
    return ck::UiInput::hitTestIn(layout_, at) != nullptr;
}

void AutoPlayer::playField(GameSession& s) {
    layoutTaken_ = false;  // the screen may have changed since the last decision
    look(s);
    const std::optional<ShotModel> model = shotModel(s);
    const UIManager* ui = s.uiManager();
    const GameManager* gm = s.gameManager();
    if (!model || !ui || !gm) return;
    targets(s);
    const bulletType ammo = ui->currentBullet;
    const bool rage = gm->isRageActive;
    const Target* nearest = nullptr;
    const Target* sameColour = nullptr;
    for (auto end = byDistance_.end(); end != byDistance_.begin(); --end) {
        std::pop_heap(byDistance_.begin(), end, std::greater<>{});  // the nearest left, to the end
        Target& t = targets_[(end - 1)->second];
        if (t.hp <= 0) continue;  // enough is on its way
        // Once the nearest is found, one of the other colour can be nothing more: not aimed at.
        if (nearest && !rage && t.colour != ammo) continue;
        if (!aimAt(s, *model, t)) continue;  // off the screen: out of reach
        // A press must not land on a control: the UI would take it.
        if (!held_ && onControl(s, t.screen)) continue;
        if (!nearest) nearest = &t;
        if (!sameColour && (rage || t.colour == ammo)) sameColour = &t;
        if (sameColour) break;
    }
    if (!skill_.perfect()) {
        playAsPerson(s, *model, nearest, chooseAim(s, nearest, sameColour));
        return;
    }
    if (!nearest) {
        release(s);
        aimedAt_ = 0;
        return;
    }
    const Target* aim = chooseAim(s, nearest, sameColour);
    if (!aim) {
        // The nearest threat is of the other colour: letting go flips the ammunition. With the
        // pointer already up, a tap flips it too; its one shot goes where it hurts nobody.
        flip(s);
        aimedAt_ = 0;
        return;
    }
    hold(s, aim->screen);
    aimedAt_ = aim->id;
}

const AutoPlayer::Target* AutoPlayer::chooseAim(GameSession& s, const Target* nearest,
                                                const Target* sameColour) const {
    if (!nearest) return nullptr;
    const double now = s.scene().clock().time;
    const Target* aim = nullptr;
    if (sameColour == nearest) {
        aim = nearest;
    } else if (sameColour && (sameColour->distance <= nearest->distance + kSameColourSlack ||
                              (held_ && now - heldSince_ < kMinBurstSeconds))) {
        aim = sameColour;
    }
    return aim;
}

void AutoPlayer::flip(GameSession& s) {
    if (held_) {
        release(s);
    } else if (std::optional<ck::Vec2> away = harmlessPoint(s)) {
        s.pointerDown(*away);
        s.pointerUp();
    }
}

bool AutoPlayer::purchasesRefused(GameSession& s) {
    const std::uint64_t failed = s.store().failedWriteCount();
    if (failed != failedWritesSeen_) {
        failedWritesSeen_ = failed;
        buyingStopped_ = true;
    }
    return buyingStopped_;
}

void AutoPlayer::menu(GameSession& s) {
    if (purchasesRefused(s)) {
        tap(s, "Play");
        return;
    }
    const int have = coins(s);
    // The upgrade the strategy picks first.
    static constexpr const char* kUpgrades[] = {"UpgradeFireRate", "UpgradeCastle", "UpgradeRage"};
    UpgradeOffer offers[3];
    if (const GameManager* gm = s.gameManager()) {
        const UpdateStructor* tracks[] = {&gm->fireRateUpdateInfo, &gm->towerUpdateInfo,
                                          &gm->rageUpdateInfo};
        for (std::size_t i = 0; i < 3; ++i)
            offers[i] = {shownPrice(s, std::string(kUpgrades[i]) + "Price"),
                         usable(s, kUpgrades[i]), tracks[i]->currentLevel, tracks[i]->step};
    }
    const std::optional<std::size_t> pick = chooseUpgrade(strategy_, offers, have);
    const char* best = pick ? kUpgrades[*pick] : nullptr;
    if (best && tap(s, best)) return;
    if (!shopVisited_ && buysWeapons(strategy_)) {
        // Worth a look when the coins reach the cheapest item not bought yet.
        const GameData data = savedGame(s);
        int cheapest = std::numeric_limits<int>::max();
        auto consider = [&](const std::string& bought, const char* prefix, int count) {
            for (int id = 1; id <= count; ++id) {
                if (bought.find(static_cast<char>('0' + id)) != std::string::npos) continue;
                const ck::TextLabel* l = label(s, prefix + std::to_string(id) + "Price");
                if (auto p = l ? digits(l->text) : std::nullopt) cheapest = std::min(cheapest, *p);
            }
        };
        consider(data.WeaponPurchased, "ShopWeapon", kUnlockableWeapons);
        if (buysCastles(strategy_)) consider(data.TowerPurchased, "ShopCastle", kUnlockableTowers);
        shopVisited_ = true;
        if (have >= cheapest && tap(s, "Shop")) return;
    }
    tap(s, "Play");
}

void AutoPlayer::shop(GameSession& s) {
    if (purchasesRefused(s)) {
        tap(s, "ShopBack");
        return;
    }
    const int have = coins(s);
    const bool weaponPage = on(s.objects().shop.weaponRow);
    const int count = weaponPage ? kUnlockableWeapons : kUnlockableTowers;
    const std::string prefix = weaponPage ? "ShopWeapon" : "ShopCastle";
    for (int id = 1; id <= count && (weaponPage || buysCastles(strategy_)); ++id) {
        std::string name = prefix + std::to_string(id);
        std::optional<int> price = shownPrice(s, name + "Price");
        if (price && *price <= have && usable(s, name) && tap(s, name.c_str())) return;
    }
    // Both pages once per visit; the shop opens on whichever page was shown last.
    (weaponPage ? weaponPageSeen_ : castlePageSeen_) = true;
    if (!castlePageSeen_ && tap(s, "Wepons")) return;
    if (!weaponPageSeen_ && tap(s, "Guns")) return;
    tap(s, "ShopBack");
}

}  // namespace app
