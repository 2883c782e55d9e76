#include "app/autoplay_command.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "app/data_dir_lock.h"
#include "app/player/attempts.h"
#include "app/player/auto_player.h"
#include "app/record/session_recorder.h"
#include "app/saving_exit.h"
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
    bool waiting = false;  // some of them still wait for a store another process holds
};

// The levels played so far as the summary counts them. Totals, not a row per level, so a run
// takes no more memory at level 20,000 than at level 1,000.
struct Tally {
    int played = 0, wins = 0, unsaved = 0;
    // The last levels whose lines said "waiting to save", since the store last had nothing
    // waiting: their writes are stored once it takes the waiting ones.
    int waiting = 0;
    double seconds = 0;
    bool lastSaved = true;

    void add(const LevelResult& r) {
        ++played;
        wins += r.won ? 1 : 0;
        unsaved += r.saved ? 0 : 1;
        waiting = r.waiting ? waiting + 1 : 0;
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

// The baseline a level is measured from. It stays in use after the level ends: failedWrites is
// compared again when the next level starts and once more after the last.
struct LevelStart {
    int level = 0;
    int coins = 0;
    double time = 0;
    std::uint64_t failedWrites = 0;
};

// One line on stderr, redrawn in place, and nothing at all when stderr is not a terminal. Call
// clear() before printing anything else, or the text lands on the bar; the destructor clears it
// when an exception ends the run.
class Progress {
public:
    explicit Progress(int levels) : levels_(levels), on_(isatty(STDERR_FILENO) == 1) {}
    ~Progress() { clear(); }
    void show(int done, int level, double levelSeconds) {
        if (!on_) return;
        constexpr int kWidth = 30;
        // Whole cells, rounded down: 3 of 8 levels give 3 * 30 / 8 = 11. Zero levels fill the bar
        // instead of dividing by zero.
        int filled = levels_ > 0 ? done * kWidth / levels_ : kWidth;
        char bar[kWidth + 1];
        for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
        bar[kWidth] = '\0';
        // The carriage return goes back to the line's start, and the escape at the end erases what
        // a longer earlier line left behind.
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
                r.saved ? (r.waiting ? "  waiting to save" : "") : "  not saved");
    std::fflush(stdout);
}

}  // namespace

int runAutoplay(const AutoplayOptions& a, const CommonOptions& common) {
    return runAutoplay(a, checkStartup(common, {WithoutDataDir::KeepNothing, a.player}));
}

int runAutoplay(const AutoplayOptions& a, const Startup& startup) {
    if (!startup.player) throw std::logic_error("autoplay starts without a player");
    SessionOptions options = sessionOptions(startup, /*echoLog=*/false);
    StopSignals stops("autoplay");
    // Made once every option and file is checked, in this order: the data directory and its
    // lock, the report, the recording, the session. A run refused at the lock has written over
    // no report.
    const DataDirLock lock = lockDataDir(startup);
    std::ofstream report;
    if (!a.report.empty()) {
        report.open(a.report, std::ios::out | std::ios::trunc);
        if (!report)
            throw UsageError{"cannot write report " + a.report + ": " + std::strerror(errno)};
        report << "level,result,seconds,kills,coins_earned,coin_total\n" << std::flush;
    }
    std::unique_ptr<SessionRecorder> recorder;
    if (!a.record.empty()) recorder = std::make_unique<SessionRecorder>(a.record);

    options.jobThreads = kHeadlessJobThreads;
    options.drawn = false;
    GameSession session(options);
    const RecorderRelease release{recorder.get()};
    requirePersistentStore(session, startup);
    StopWatch saving(stops, session.store());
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

    AutoPlayer player(startup.player->strategy, startup.player->skill);
    Attempts attempts(session, player, startup.player->skill);
    Progress progress(a.levels);
    Tally tally;
    LevelStart start;
    while (tally.played < a.levels) {
        stops.holdIfStopping();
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
                          store.failedWriteCount() == start.failedWrites,
                          store.waitingWrites() > 0};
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
            return finishSaving(session.store(), "autoplay", 1);
        }
    }
    progress.clear();
    // The next run on this data directory starts from the level the result screen moved on to.
    attempts.leaveResultScreen([] {});

    if (recorder) recorder->finish();

    // Level ends that found the store busy are committed by now, or still wait in its journal
    // for the next start.
    const int savingCode = finishSaving(session.store(), "autoplay", 0);
    if (store.failedWriteCount() != start.failedWrites) tally.lastNotSaved();
    const std::size_t stillWaiting = store.waitingWrites();
    const int wins = tally.wins, unsaved = tally.unsaved;
    const double gameSeconds = tally.seconds;
    const GameData data = savedGame(session);
    const int played = tally.played;
    std::string notSaved;
    if (unsaved > 0) notSaved = "; " + std::to_string(unsaved) + " not saved";
    if (stillWaiting > 0)
        notSaved += "; " + std::to_string(tally.waiting) + " waiting to save (" +
                    std::to_string(stillWaiting) + (stillWaiting == 1 ? " write" : " writes") +
                    ", stored at the next start)";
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
    return savingCode;
}

}  // namespace app
