#include "app/script_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <istream>

#include "app/data_dir_lock.h"
#include "app/record/recording.h"
#include "app/record/session_recorder.h"
#include "app/saving_exit.h"
#include "app/script/line_limits.h"
#include "app/script/script_runner.h"
#include "app/startup.h"
#include "game/scene/game_session.h"

namespace app {

bool reportDivergence(const ScriptRunner& runner) {
    if (!runner.diverged()) return false;
    std::fprintf(stderr, "chromakeep: the replay did not follow its recording: %s\n",
                 runner.divergence().c_str());
    return true;
}

void writeLine(const nlohmann::json& value) {
    // Label texts and log lines are the game's; a stray invalid byte must not end the run.
    std::string line = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

namespace {

// A line of a recording: a JSON object carrying a check (or a start line, which a scenario written
// by hand may begin with too). One with a byte-order mark is refused by the runner.
bool recordingLine(const std::string& line, bool startCounts) {
    if (line.starts_with("\xEF\xBB\xBF")) return false;
    if (line.find(kCheckMember) == std::string::npos && !startCounts) return false;
    const nlohmann::json command = nlohmann::json::parse(line, nullptr, false);
    if (!command.is_object()) return false;
    return command.contains(kCheckMember) ||
           (startCounts && command.contains("do") && command["do"] == "start");
}

// A file is a recording when any of its lines carries a check: then even a damaged first line
// must not turn it into a scenario played on the player's save.
bool fileIsARecording(const std::string& path) {
    std::ifstream in(path);
    for (std::string line; readScriptLine(in, line);)
        if (lineBeyondLimits(line).empty() && recordingLine(line, false)) return true;
    return false;
}

}  // namespace

int runScript(const ScriptOptions& s, const CommonOptions& common) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (s.file != "-") {
        std::error_code ec;
        if (std::filesystem::is_directory(s.file, ec))
            throw UsageError{"cannot read script " + s.file + ": it is a directory"};
        file.open(s.file);
        if (!file) throw UsageError{"cannot read script " + s.file + ": " + std::strerror(errno)};
        in = &file;
    }
    // A replay starts with a game of its own in memory: it neither reads nor writes the data
    // directory, so it needs none of it, not even its lock (it may run beside the player's game).
    // A file is looked through first; from a pipe (or a FIFO, which cannot be read twice), its
    // first line tells.
    std::error_code ec;
    const bool fileRecording =
        s.file != "-" && std::filesystem::is_regular_file(s.file, ec) && fileIsARecording(s.file);
    std::string first;
    const bool haveFirst = readScriptLine(*in, first);
    const bool replay = fileRecording || (haveFirst && lineBeyondLimits(first).empty() &&
                                          recordingLine(first, true));
    CommonOptions own = common;
    if (replay) own.inMemory = true;
    const Startup startup = checkStartup(own, {});
    // The log reaches the script through the state object; the console stays for the replies.
    SessionOptions options = sessionOptions(startup, /*echoLog=*/false);
    StopSignals stops("script");
    // Made once every option and file is checked: the data directory and its lock, the
    // recording, the session.
    const DataDirLock lock = lockDataDir(startup);
    std::unique_ptr<SessionRecorder> recorder;
    if (!s.record.empty()) recorder = std::make_unique<SessionRecorder>(s.record);
    options.jobThreads = kHeadlessJobThreads;
    auto session = std::make_unique<GameSession>(options);
    const RecorderRelease release{recorder.get()};
    requirePersistentStore(*session, startup);
    if (recorder) recorder->attach(*session);
    StopWatch saving(stops, session->store());
    ScriptRunner runner(*session, [&](const SessionStart& start) -> GameSession& {
        // The started game keeps nothing; what the first one saved is flushed with it.
        finishSaving(session->store(), "script", 0);
        saving.release();
        return replaceSession(session, startedSessionOptions(start, options, startup.adKey),
                              recorder.get());
    });
    runner.setRecorder(recorder.get());
    // The first frame runs before the first command, as a window shows the game before a player
    // can touch it: the components take up their notifications in their first-frame hooks, and a
    // Play tapped before that would start a level nobody listens to.
    session->advance(runner.frameSeconds());
    if (fileRecording) runner.expectRecording();
    if (haveFirst) writeLine(runner.handle(first));
    // A recording whose start line was refused has nothing to play on.
    const bool refused = fileRecording && !runner.started();
    std::string line;
    // Line by line as it arrives: a client may wait for each reply before sending the next line.
    while (!refused && !runner.quitRequested() && readScriptLine(*in, line)) {
        stops.holdIfStopping();
        writeLine(runner.handle(line));
    }
    runner.inputEnded();
    if (recorder) recorder->finish();
    const int code = reportDivergence(runner) ? 1 : 0;
    return finishSaving(session->store(), "script", code);
}

}  // namespace app
