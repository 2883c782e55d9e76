#include "app/balance/balance_run.h"

#include <algorithm>

#include "app/player/attempts.h"
#include "app/player/auto_player.h"
#include "app/script/game_state.h"
#include "game/core/game_events.h"
#include "game/core/update_structor.h"
#include "game/enemies/enemy.h"
#include "game/flow/game_manager.h"
#include "game/scene/game_session.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace app {

namespace {

std::array<int, 3> trackLevels(const GameManager& gm) {
    return {gm.fireRateUpdateInfo.currentLevel, gm.towerUpdateInfo.currentLevel,
            gm.rageUpdateInfo.currentLevel};
}

int cheapestNextUpgrade(const GameManager& gm) {
    int best = -1;
    const UpdateStructor* tracks[] = {&gm.fireRateUpdateInfo, &gm.towerUpdateInfo,
                                      &gm.rageUpdateInfo};
    for (int id = 0; id < 3; ++id) {
        const UpdateStructor& t = *tracks[id];
        if (t.currentLevel >= t.maxLevel) continue;
        const int price = trackPrice(id, t.currentLevel, rulesOf(gm.scene()));
        if (best < 0 || price < best) best = price;
    }
    return best;
}

// Shop ids a purchase string holds ("0" then a digit per item bought).
bool owns(const std::string& purchased, int id) {
    return purchased.find(static_cast<char>('0' + id)) != std::string::npos;
}

// Books every change of the saved coins on the level the record is at: a fall on the track or
// shop item that was bought in the same frame, a rise as earned.
class Ledger {
public:
    Ledger(const GameData& record, const std::array<int, 3>& tracks)
        : record_(record), tracks_(tracks) {}

    void update(const GameData& now, const std::array<int, 3>& tracks, LevelAccount& row) {
        const long long change = static_cast<long long>(now.Coin) - record_.Coin;
        if (change > 0) row.earned += change;
        if (change < 0) {
            long long* into = &row.spentOther;
            for (std::size_t t = 0; t < 3; ++t)
                if (tracks[t] > tracks_[t]) into = &row.spentOnTracks[t];
            for (int id = 1; id <= kUnlockableWeapons; ++id)
                if (owns(now.WeaponPurchased, id) && !owns(record_.WeaponPurchased, id))
                    into = &row.spentOnItems[static_cast<std::size_t>(id - 1)];
            for (int id = 1; id <= kUnlockableTowers; ++id)
                if (owns(now.TowerPurchased, id) && !owns(record_.TowerPurchased, id))
                    into = &row.spentOnItems[static_cast<std::size_t>(kUnlockableWeapons + id - 1)];
            *into += -change;
        }
        record_ = now;
        tracks_ = tracks;
    }

private:
    GameData record_;
    std::array<int, 3> tracks_;
};

LevelAccount& rowFor(std::vector<LevelAccount>& rows, int level) {
    auto it = std::find_if(rows.begin(), rows.end(),
                           [level](const LevelAccount& r) { return r.level == level; });
    if (it != rows.end()) return *it;
    rows.push_back({});
    rows.back().level = level;
    return rows.back();
}

// The castle hit points each kind of enemy strikes off during an attempt.
struct CastleStrikes {
    std::array<double, 3> lost{};
    void struck(const Enemy& enemy, float damage) {
        const std::size_t kind = enemy.isBoss                                 ? 2
                                 : enemy.object().name().starts_with("Brute") ? 1
                                                                              : 0;
        lost[kind] += damage;
    }
};

}  // namespace

PlayerRun playBalancePlayer(std::uint32_t seed, int levels, Strategy strategy,
                            std::string_view skillName, const SceneValues& values,
                            std::atomic<long long>& levelsDone, ck::Vec2 screen) {
    SessionOptions options;
    options.screen = screen;
    options.values = values;
    options.seed = seed;
    options.inMemory = true;
    options.echoLog = false;
    // The players run side by side, one per core: each game's enemy job runs on its own thread.
    options.jobThreads = 1;
    // Nothing draws a balance player's game, as nothing draws autoplay's: the same game, without
    // the cost of what only shows.
    options.drawn = false;
    const Skill skill = drawSkill(skillName, seed).value_or(Skill{});
    // Before the session, so it outlives the game that tells it.
    CastleStrikes strikes;
    GameSession session(options);
    if (GameEvents* events = gameEvents(session.scene()))
        events->OnCastleStruck.subscribe(strikes, &CastleStrikes::struck);
    PlayerRun run;
    run.seed = seed;
    run.profile = skill.profile;
    GameManager* gm = session.gameManager();
    if (!gm) {
        run.stuck = true;
        return run;
    }
    const ck::Clock& clock = session.scene().clock();
    AutoPlayer player(strategy, skill);
    // The same loop as autoplay's, so a balance player plays exactly autoplay's game.
    Attempts attempts(session, player, skill);
    Ledger ledger(savedGame(session), trackLevels(*gm));
    int played = 0;
    double startTime = 0;
    // What the player had when the last attempt ended, to see what it bought before the next.
    int coinsAfter = savedGame(session).Coin;
    int boughtAfter = 0;
    auto bought = [&](const GameData& now) {
        const std::array<int, 3> t = trackLevels(*gm);
        return t[0] + t[1] + t[2] + static_cast<int>(now.WeaponPurchased.size()) +
               static_cast<int>(now.TowerPurchased.size());
    };
    boughtAfter = bought(savedGame(session));
    AttemptRow attempt;
    // Between levels the record changes only through the menus; in a level only at its end.
    auto book = [&] {
        const GameData now = savedGame(session);
        ledger.update(now, trackLevels(*gm), rowFor(run.levels, now.Lvl));
        return now;
    };
    while (played < levels) {
        const Attempts::Event event = attempts.next();
        if (event == Attempts::Event::Started) {
            const GameData now = book();
            LevelAccount& row = rowFor(run.levels, now.Lvl);
            ++row.attempts;
            row.trackLevels = trackLevels(*gm);
            startTime = clock.time;
            attempt = AttemptRow{};
            attempt.level = now.Lvl;
            attempt.attempt = row.attempts;
            attempt.spentBefore =
                std::max<long long>(0, static_cast<long long>(coinsAfter) - now.Coin);
            attempt.boughtBefore = bought(now) - boughtAfter;
            strikes.lost = {};
        } else if (event == Attempts::Event::Ended) {
            const GameData now = book();
            LevelAccount& row = rowFor(run.levels, now.Lvl);
            row.won = row.won || gm->lastLevelState == LevelState::Win;
            row.seconds += clock.time - startTime;
            row.kills += gm->enemyKilled;
            row.coinsAtEnd = now.Coin;
            row.nextUpgradePrice = cheapestNextUpgrade(*gm);
            attempt.won = gm->lastLevelState == LevelState::Win;
            attempt.seconds = clock.time - startTime;
            attempt.kills = gm->enemyKilled;
            attempt.enemiesLeft = std::max(0, gm->enemyCount);
            attempt.hpLost = strikes.lost;
            attempt.earned = static_cast<long long>(now.Coin) - coinsAfter + attempt.spentBefore;
            run.attempts.push_back(attempt);
            coinsAfter = now.Coin;
            boughtAfter = bought(now);
            run.lostInARow = attempts.lostInARow();
            ++played;
            levelsDone.fetch_add(1, std::memory_order_relaxed);
            if (attempts.closed() && played < levels) {
                run.closed = true;
                levelsDone.fetch_add(levels - played, std::memory_order_relaxed);
                break;
            }
        } else if (!attempts.inLevel()) {
            book();
        }
        if (event == Attempts::Event::Stuck) {
            run.stuck = true;
            break;
        }
    }
    if (!run.stuck) attempts.leaveResultScreen([&] { book(); });
    // The level the last win moved the record on to was never played; it has a row only if coins
    // moved on it.
    std::erase_if(run.levels, [](const LevelAccount& r) {
        return r.attempts == 0 && r.earned == 0 && r.spentOther == 0 &&
               std::ranges::all_of(r.spentOnTracks, [](long long v) { return v == 0; }) &&
               std::ranges::all_of(r.spentOnItems, [](long long v) { return v == 0; });
    });
    std::sort(run.levels.begin(), run.levels.end(),
              [](const LevelAccount& a, const LevelAccount& b) { return a.level < b.level; });
    run.finalRecord = savedGame(session);
    run.finalTracks = trackLevels(*gm);
    return run;
}

}  // namespace app
