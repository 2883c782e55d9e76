// The result screen's why, pay and advice lines.
#include "game/feel/result_explanation.h"

#include <algorithm>
#include <cmath>

#include "game/core/counter_math.h"
#include "game/core/game_data.h"
#include "game/core/rule_values.h"
#include "game/core/update_structor.h"
#include "game/enemies/enemy_generator.h"
#include "game/feel/cue_support.h"
#include "game/feel/settings.h"
#include "game/feel/upgrade_looks.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/storage/json.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/text_label.h"

namespace {

// Whole seconds of a clock that scene data or a long level could make anything.
std::int32_t wholeSeconds(float s) {
    // The cap comes before the rounding so that the result fits 32 bits; 59.6 gives 60, and NaN or
    // a negative clock gives 0.
    if (!std::isfinite(s) || s <= 0) return 0;
    return static_cast<std::int32_t>(std::lround(std::min(s, 1e6f)));
}

// A pay figure as the line writes it: a whole number as such (values may make it 4.5).
std::string payFigure(float v) {
    // 4.0 reads "4", and 4.5 goes to tenthsText. The bound keeps the cast to an integer in range.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e9f)
        return std::to_string(static_cast<long long>(v));
    return tenthsText(v);
}

// Only exactly 1 takes the singular, so 0 reads "0 enemies".
std::string count(std::int32_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The leading space belongs to the unit, because onActivate appends it straight to the figure. Any
// id other than the first two counts as rage.
const char* unitOf(int id) {
    switch (id) {
        case kFireRateTrack:
            return " shots/s";
        case kTowerHPTrack:
            return " HP";
        default:
            return " s of rage";
    }
}

UpgradeLooks::Track lookTrack(int id) {
    return id == kFireRateTrack  ? UpgradeLooks::Track::FireRate
           : id == kTowerHPTrack ? UpgradeLooks::Track::Castle
                                 : UpgradeLooks::Track::Rage;
}

// The difficulty the Settings record holds: 0 standard (also when it says nothing), 1 gentle.
std::int32_t storedDifficulty(const ck::Scene& scene) {
    const ck::KeyValueStore* store = scene.system<ck::KeyValueStore>();
    // Read straight from the store, so no settings panel is needed. A missing store, a missing
    // record, broken JSON or an absent key all come out as 0, standard.
    const std::optional<std::string> text = store ? store->find(kSettingsKey) : std::nullopt;
    if (!text) return 0;
    const ck::JsonReader r(*text);
    return r.ok() ? r.getInt("difficulty").value_or(0) : 0;
}

void setText(ck::TextLabel* label, std::string text) {
    if (label) label->text = std::move(text);
}

}  // namespace

const char* upgradeName(int id) {
    switch (id) {
        case kFireRateTrack:
            return "Fire rate";
        case kTowerHPTrack:
            return "Castle";
        default:
            return "Rage";
    }
}

// Puts the three tracks on one scale, as a share of the starting strength, so that
// bestValueUpgrade can compare them. 0 means nothing to gain: a track at its maximum, a step that
// is not finite or an unknown id.
double upgradeStrengthGain(int id, const UpdateStructor& t) {
    const std::int32_t level = std::max(0, t.currentLevel);
    if (level >= t.maxLevel || !std::isfinite(t.step)) return 0;
    const double s = t.step;
    switch (id) {
        // With s = 0.1 the first step gains 1 / 0.9 - 1, about 0.11, while the step from level 4
        // to 5 gains 1 / 0.5 - 1 / 0.6, about 0.33: each level is worth more than the last.
        case kFireRateTrack: {
            // The shot interval is base × (1 - s L): shots a second grow as 1 / (1 - s L).
            const double now = 1 - s * level, next = 1 - s * (level + 1.0);
            // At s L = 1 the interval would reach zero and the rate would have no bound, so such a
            // step counts as no gain.
            if (!(now > 0) || !(next > 0)) return 0;
            return 1 / next - 1 / now;
        }
        case kTowerHPTrack:
            return s;
        case kRageTrack:
            // A rage step weighs half as much as an equal castle step.
            return s / 2;
        default:
            return 0;
    }
}

// Picks the most strength for each coin, whether or not the player can pay for it yet. A gain of
// 0.1 for 50 coins scores 0.002 and beats 0.2 for 200 at 0.001. The result is empty when no track
// has both a gain and a price.
std::optional<int> bestValueUpgrade(const UpgradeTracks& tracks, const RuleValues& rules) {
    std::optional<int> best;
    double bestScore = 0;
    for (int id = 0; id < kTrackCount; ++id) {
        const UpdateStructor* t = tracks[static_cast<std::size_t>(id)];
        if (!t) continue;
        const double gain = upgradeStrengthGain(id, *t);
        const std::int32_t price = trackPrice(id, std::max(0, t->currentLevel), rules);
        // A price of zero or less would break the division below. The negated test also turns away
        // NaN.
        if (!(gain > 0) || price <= 0) continue;
        const double score = gain / price;
        // Strictly greater, so on a tie the lower id stays.
        if (!best || score > bestScore) {
            best = id;
            bestScore = score;
        }
    }
    return best;
}

std::string resultWhyText(LevelState state, std::int32_t level, float elapsed, float length,
                          std::int32_t stillToCome, std::int32_t onField) {
    // Any state other than Win is told as a loss.
    if (state == LevelState::Win)
        return "Level " + std::to_string(level) + " won in " +
               std::to_string(wholeSeconds(elapsed)) + " s";
    std::string why = "The castle fell at " + std::to_string(wholeSeconds(elapsed)) + " s of " +
                      std::to_string(wholeSeconds(length));
    // Enemies not yet sent take precedence over those on the field, and only one of the two is
    // named, as in "The castle fell at 42 s of 90: 7 enemies still to come".
    if (stillToCome > 0)
        return why + ": " + count(stillToCome, "enemy", "enemies") + " still to come";
    if (onField > 0) return why + ": " + count(onField, "enemy", "enemies") + " still on the field";
    return why;
}

std::string resultPayText(LevelState state, std::int32_t level, std::int32_t kills,
                          const RuleValues& rules) {
    // The reward as GameManager pays it, in the same precision.
    const rule_values::PayValues& pay = rules.pay;
    // 12 kills at 4.5 pay 54; a win at level 3 with 10 a level adds 30, and the line reads "12
    // kills × 4.5 + level 3 × 10 = 84". A loss pays for kills alone.
    float reward = static_cast<float>(kills) * pay.coinsPerKill;
    std::string text = count(kills, "kill", "kills") + " × " + payFigure(pay.coinsPerKill);
    if (state == LevelState::Win) {
        reward = static_cast<float>(level) * pay.coinsPerLevel + reward;
        text += " + level " + std::to_string(level) + " × " + payFigure(pay.coinsPerLevel);
    }
    return text + " = " + std::to_string(truncateToInt32(reward));
}

std::string resultAdviceText(int id, std::int32_t nextLevel, const std::string& gain,
                             std::int32_t price, std::int32_t coins) {
    const std::string item = std::string(upgradeName(id)) + " Lvl " + std::to_string(nextLevel);
    // With 60 coins and a price of 50 the line says to buy and names the gain. With 30 coins it
    // reads "Castle Lvl 3 costs 50: 20 more to go" and leaves the gain out.
    if (coins >= price)
        return "Buy " + item + (gain.empty() ? "" : ": " + gain) + " for " + std::to_string(price) +
               " — you have " + std::to_string(coins);
    // In 64 bits: a damaged save's coins could be anything.
    return item + " costs " + std::to_string(price) + ": " +
           std::to_string(static_cast<std::int64_t>(price) - coins) + " more to go";
}

void ResultExplanation::onActivate() {
    const GameManager* gm = GameManager::instance;
    const LevelManager* lm = gm ? gm->_levelManager.get() : nullptr;
    // Without the managers there is no result to read, so the labels keep their text and the run
    // of losses does not change.
    if (!gm || !lm) return;
    const LevelState state = gm->lastLevelState;
    const GameData record = lm->GetGameData();
    const float length = lm->levelTarget;
    // The timer holds the time left: a 90 s level with 30 on it has run for 60.
    const float elapsed = length - lm->timer;

    // What the generator would still have sent: its groups until the boss, and the boss.
    std::int32_t stillToCome = 0;
    // Once the boss is out nothing more is counted as to come, and the line falls back on the
    // enemies on the field.
    if (const EnemyGenerator* gen = EnemyGenerator::Instance; gen && !gen->bossGenerated) {
        const float left = LevelManager::kBossBar * length - elapsed;
        // With 25 s left before the boss and a group every 10 s, two whole groups remain; at 3
        // enemies each, that makes 6 and the boss, 7. The tests avoid dividing by zero, and the
        // cap bounds a tiny interval.
        const float groups = gen->enemyGenRate > 0 && std::isfinite(left) && left > 0
                                 ? std::floor(std::min(left / gen->enemyGenRate, 1e6f))
                                 : 0.0f;
        stillToCome = saturatingAdd(
            truncateToInt32(groups * static_cast<float>(std::max(gen->groupCount, 0))), 1);
    }
    setText(why.get(), resultWhyText(state, record.Lvl, elapsed, length, stillToCome,
                                     std::max(gm->enemyCount, 0)));
    const RuleValues& rules = rulesOf(scene());
    setText(pay.get(), resultPayText(state, record.Lvl, gm->enemyKilled, rules));

    if (state == LevelState::Win) {
        losses_ = 0;
    } else {
        // Counts losses in a row on one level: losing levels 4, 4 and 5 gives 1, 2 and 1. It is
        // updated before the label is looked up, so it holds even without an advice label.
        losses_ = losses_ > 0 && lossLevel_ == record.Lvl ? saturatingAdd(losses_, 1) : 1;
        lossLevel_ = record.Lvl;
    }
    ck::TextLabel* a = advice.get();
    if (!a) return;
    if (state == LevelState::Win) {
        a->object().setActivation(false);
        return;
    }
    const float reward = static_cast<float>(gm->enemyKilled) * rules.pay.coinsPerKill;
    // The pay for this level's kills is added to the record's coins, so the advice reckons with
    // what the loss has just earned. Wins have already returned above, so no level pay belongs
    // here.
    const std::int32_t coins = saturatingAdd(record.Coin, truncateToInt32(reward));
    // bestValueUpgrade indexes this by track id, so the order must match the ids: a swapped pair
    // would be given each other's price and gain.
    const UpgradeTracks tracks{&gm->fireRateUpdateInfo, &gm->towerUpdateInfo, &gm->rageUpdateInfo};
    std::string text;
    if (const std::optional<int> id = bestValueUpgrade(tracks, rules)) {
        const UpdateStructor& t = *tracks[static_cast<std::size_t>(*id)];
        const std::int32_t level = std::max(0, t.currentLevel);
        // The gain shown is in the track's own units, unlike the strength share used for the
        // ranking. If the difference is not finite, the advice simply leaves it out.
        const float now = upgradeValueAt(lookTrack(*id), t, level);
        const float next = upgradeValueAt(lookTrack(*id), t, level + 1);
        const std::string gain =
            std::isfinite(next - now) ? "+" + tenthsText(next - now) + unitOf(*id) : "";
        text = resultAdviceText(*id, level + 1, gain, trackPrice(*id, level, rules), coins);
    } else {
        text = "Every upgrade is at its best";
    }
    // From the third loss in a row on the same level, and only on standard difficulty, since a
    // gentle player already has what the line offers.
    if (losses_ >= 3 && storedDifficulty(scene()) == 0) text += "\n" + std::string(kGentleAdvice);
    a->text = std::move(text);
    // An earlier win may have switched this label off, so it is turned on again here.
    a->object().setActivation(true);
}

void ResultExplanation::remapRefs(const ck::RefRemap& r) {
    r(why);
    r(pay);
    r(advice);
}
