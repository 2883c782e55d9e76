#include "app/autoplay_command.h"

#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "app/data_dir_lock.h"
#include "app/player/attempts.h"
#include "app/player/auto_player.h"
#include "app/player/skill.h"
#include "app/record/session_recorder.h"
#include "app/script/game_state.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/scene/game_session.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/storage/key_value_store.h"

namespace app {

namespace {

struct LevelResult {
    int level = 0;
    bool won = false;
    double seconds = 0;
    int kills = 0;
    long long earned = 0;
    int total = 0;
    bool saved = true;  // every write of the store from this level's start to the next's committed
};

// The levels played so far as the summary counts them. Totals, not a row per level, so a run
// takes no more memory at level 20,000 than at level 1,000.
struct Tally {
    int played = 0, wins = 0, unsaved = 0;
    double seconds = 0;
    bool lastSaved = true;

    void add(const LevelResult& r) {
        ++played;
        wins += r.won ? 1 : 0;
        unsaved += r.saved ? 0 : 1;
        seconds += r.seconds;
        lastSaved = r.saved;
    }
    // A write after the last level's line (the level number after a win, a purchase) failed.
    void lastNotSaved() {
        if (played == 0 || !lastSaved) return;
        lastSaved = false;
        ++unsaved;
    }
};

struct LevelStart {
    int level = 0;
    int coins = 0;
    double time = 0;
    std::uint64_t failedWrites = 0;
};

class Progress {
public:
    explicit Progress(int levels) : levels_(levels), on_(isatty(STDERR_FILENO) == 1) {}
    ~Progress() { clear(); }
    void show(int done, int level, double levelSeconds) {
        if (!on_) return;
        constexpr int kWidth = 30;
        int filled = levels_ > 0 ? done * kWidth / levels_ : kWidth;
        char bar[kWidth + 1];
        for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
        bar[kWidth] = '\0';
        std::fprintf(stderr, "\r[%s] %d/%d levels, playing level %d (%.0f s)\033[K", bar, done,
                     levels_, level, levelSeconds);
        std::fflush(stderr);
    }
    void clear() {
        if (!on_) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }

private:
    int levels_;
    bool on_;
};

void printLevel(const LevelResult& r) {
    std::printf("level %3d  %-4s  %6.1f s  %4d kills  %+6lld coins  %8d total%s\n", r.level,
                r.won ? "Win" : "Lose", r.seconds, r.kills, r.earned, r.total,
                r.saved ? "" : "  not saved");
    std::fflush(stdout);
}

}  // namespace

void addAutoplayCommand(CLI::App& root, AutoplayOptions& a, CommonOptions& common) {
    auto* cmd = root.add_subcommand(
        "autoplay",
        "the built-in player plays N levels headless, as fast as the machine allows: one line "
        "per level (level, result, seconds of game time, kills, coins earned, coin total), a "
        "progress bar on a terminal and a summary. Without --data-dir nothing is kept, as with "
        "--in-memory");
    cmd->add_option("--levels", a.levels, "how many levels to play")
        ->required()
        ->check(CLI::Range(1, 100000));
    cmd->add_option("--report", a.report,
                    "also write the levels as CSV (level,result,seconds,kills,coins_earned,"
                    "coin_total) to this file");
    cmd->add_option("--strategy", a.strategy, kStrategyHelp)
        ->check(CLI::IsMember({"cheapest", "value", "thrifty"}));
    cmd->add_option("--skill", a.skill, kSkillHelp)->check(CLI::IsMember(skillNames()));
    cmd->add_option("--record", a.record,
                    "also write the run to this file as a recording that `chromakeep script` "
                    "replays to the same end state");
    addCommonOptions(*cmd, common, {"none: nothing is kept, as with --in-memory", "1"});
    addValuesOption(*cmd, common.valuesFile);
}

int runAutoplay(const AutoplayOptions& a, const CommonOptions& commonIn) {
    CommonOptions common = commonIn;
    if (common.dataDir.empty()) common.inMemory = true;
    // Every option and file is checked before the report, the data directory or the recording is
    // made.
    SessionOptions options = sessionOptions(common, /*echoLog=*/false);

    std::ofstream report;
    if (!a.report.empty()) {
        report.open(a.report, std::ios::out | std::ios::trunc);
        if (!report)
            throw UsageError{"cannot write report " + a.report + ": " + std::strerror(errno)};
        report << "level,result,seconds,kills,coins_earned,coin_total\n" << std::flush;
    }

    const DataDirLock lock = lockDataDir(common);
    std::unique_ptr<SessionRecorder> recorder;
    if (!a.record.empty()) recorder = std::make_unique<SessionRecorder>(a.record);

    options.jobThreads = kHeadlessJobThreads;
    options.drawn = false;
    GameSession session(options);
    requirePersistentStore(session, common);
    if (recorder) recorder->attach(session);
    // Warnings still reach the console; the rest of the log would drown the level lines.
    session.log().setEchoLevel(ck::LogLevel::Warning);
    session.log().setEcho(true);
    const auto wallStart = std::chrono::steady_clock::now();

    GameManager* gm = session.gameManager();
    LevelManager* lm = session.levelManager();
    if (!gm || !lm) throw std::runtime_error("the scene has no game manager");
    const ck::Clock& clock = session.scene().clock();
    const ck::KeyValueStore& store = session.store();

    const std::optional<Strategy> strategy = parseStrategy(a.strategy);
    if (!strategy) throw UsageError{"no strategy named \"" + a.strategy + "\""};
    const std::optional<Skill> skill = drawSkill(a.skill, common.seed);
    if (!skill) throw UsageError{"no skill named \"" + a.skill + "\""};
    AutoPlayer player(*strategy, *skill);
    Attempts attempts(session, player, *skill);
    Progress progress(a.levels);
    Tally tally;
    LevelStart start;
    while (tally.played < a.levels) {
        const Attempts::Event event = attempts.next();
        if (event == Attempts::Event::Started) {
            // Writes between two levels (the level number after a win, purchases) belong to the
            // level before.
            if (store.failedWriteCount() != start.failedWrites) tally.lastNotSaved();
            GameData data = savedGame(session);
            start = {data.Lvl, data.Coin, clock.time, store.failedWriteCount()};
        } else if (event == Attempts::Event::Ended) {
            GameData data = savedGame(session);
            LevelResult r{start.level,
                          gm->lastLevelState == LevelState::Win,
                          clock.time - start.time,
                          gm->enemyKilled,
                          static_cast<long long>(data.Coin) - start.coins,
                          data.Coin,
                          store.failedWriteCount() == start.failedWrites};
            progress.clear();
            printLevel(r);
            if (report) {
                char line[160];
                std::snprintf(line, sizeof line, "%d,%s,%.2f,%d,%lld,%d\n", r.level,
                              r.won ? "Win" : "Lose", r.seconds, r.kills, r.earned, r.total);
                report << line << std::flush;
            }
            tally.add(r);
            if (attempts.closed()) break;
        }
        const bool inLevel = attempts.inLevel();
        if (session.frames() % 30 == 0)
            progress.show(tally.played, inLevel ? start.level : 0,
                          inLevel ? clock.time - start.time : 0);
        if (event == Attempts::Event::Stuck) {
            progress.clear();
            std::fprintf(stderr, "chromakeep autoplay: stuck for %.0f s of game time %s\n",
                         kAutoplayStuckSeconds, inLevel ? "inside a level" : "between levels");
            if (recorder) recorder->finish();
            return 1;
        }
    }
    progress.clear();
    // The next run on this data directory starts from the level the result screen moved on to.
    attempts.leaveResultScreen([] {});

    if (recorder) recorder->finish();

    // Level ends that found the store busy are committed by now, or counted as not saved.
    session.store().flush();
    if (store.failedWriteCount() != start.failedWrites) tally.lastNotSaved();
    const int wins = tally.wins, unsaved = tally.unsaved;
    const double gameSeconds = tally.seconds;
    const GameData data = savedGame(session);
    const int played = tally.played;
    std::string notSaved;
    if (unsaved > 0) notSaved = "; " + std::to_string(unsaved) + " not saved";
    if (attempts.closed())
        notSaved += "; the player closed the game after " + std::to_string(attempts.lostInARow()) +
                    " lost attempts in a row at level " + std::to_string(start.level);
    std::printf(
        "%d levels played: %d won, %d lost%s; %.1f s of game time; now at level %d with %d "
        "coins\n",
        played, wins, played - wins, notSaved.c_str(), gameSeconds, data.Lvl, data.Coin);
    std::fflush(stdout);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::fprintf(stderr, "autoplay: %.1f s of game time in %.2f s of wall time (%.0fx)\n",
                 clock.time, wall, wall > 0 ? clock.time / wall : 0.0);
    if (std::optional<std::string> why = store.writeError()) {
        // A write before the first level (a purchase) fails the run as well, though no level
        // line shows it.
        std::fprintf(stderr, "chromakeep autoplay: %d of %d levels not saved: %s\n", unsaved,
                     played, why->c_str());
        return 1;
    }
    return 0;
}

}  // namespace app
