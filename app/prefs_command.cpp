#include "app/prefs_command.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "app/saving_exit.h"
#include "app/startup.h"
#include "app/text_escape.h"
#include "platform/device/log.h"
#include "platform/storage/key_value_store.h"

namespace app {

namespace {

// Opens the store of the options' data directory. With `create` false (the commands that only
// read, and delete) a store that does not exist is not created: the result is then null.
std::unique_ptr<ck::KeyValueStore> openStore(const CommonOptions& o, bool create, ck::Log& log) {
    const std::optional<std::filesystem::path> dir = namedDataDir(o);
    if (!dir) return ck::KeyValueStore::openInMemory(log);
    if (create) makeDataDir(*dir);
    const std::filesystem::path file = ck::KeyValueStore::defaultFile(*dir);
    if (!create) {
        // stat itself, not std::filesystem, which reads "a parent is a plain file" as absent.
        struct stat st {};
        if (stat(file.c_str(), &st) != 0) {
            if (errno == ENOENT) return nullptr;
            throw UsageError{"cannot read the settings store " + file.string() + ": " +
                             std::strerror(errno)};
        }
    }
    auto store = ck::KeyValueStore::openFile(file, log);
    if (!store->persistent()) {
        // The store fell back to memory: nothing read or written here would be the saved game.
        throw UsageError{storeOpenError(log, "cannot open the settings store " + file.string())};
    }
    return store;
}

int noSetting(const std::string& key) {
    std::fprintf(stderr, "chromakeep prefs: no setting named \"%s\"\n",
                 escapeControlCharacters(key).c_str());
    return 1;
}

void writeOut(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Runs the action on the store (null: there is none, and nothing to read). A write that failed
// returns 1 and leaves the saying to the store's own error line in the log.
int runAction(const PrefsOptions& p, ck::KeyValueStore* store) {
    if (p.action == "list") {
        if (!store) return 0;
        for (auto& [k, v] : store->list())
            writeOut(escapeControlCharacters(k) + "\t" + escapeControlCharacters(v) + "\n");
        return 0;
    }
    if (p.action == "get") {
        std::optional<std::string> v = store ? store->find(p.key) : std::nullopt;
        if (!v) return noSetting(p.key);
        writeOut(*v + "\n");
        return 0;
    }
    if (p.action == "set") return store->set(p.key, p.value) ? 0 : 1;
    if (p.action == "delete") {
        if (!store || !store->has(p.key)) return noSetting(p.key);
        return store->remove(p.key) ? 0 : 1;
    }
    return 2;
}

}  // namespace

int runPrefs(const PrefsOptions& p, const CommonOptions& common) {
    ck::Log log;
    log.setEcho(false);
    const bool create = p.action == "set";
    StopSignals stops("prefs");
    auto store = openStore(common, create, log);
    std::optional<StopWatch> saving;
    if (store) saving.emplace(stops, *store);
    int code = runAction(p, store.get());
    // A write that found the store busy waits its turn here, a bounded time; a read leaves what
    // an ended process left waiting to the store's own thread and the next start.
    if (store && (p.action == "set" || p.action == "delete")) {
        code = finishSaving(*store, "prefs", code);
        if (store->failedWriteCount() > 0 && code == 0) code = 1;
    }
    // What the store had to say (a damaged file moved aside, a record read from its previous
    // version) is shown, one line each; the first error is the reason of the failure, and a read
    // that met one has failed too, even if it printed something.
    bool errorShown = false;
    for (const ck::LogLine& line : log.takeLines()) {
        if (line.level == ck::LogLevel::Error) {
            if (errorShown) continue;
            errorShown = true;
            if (code == 0) code = 1;
        }
        std::fprintf(stderr, "chromakeep prefs: %s\n", line.text.c_str());
    }
    if (code == 1 && !errorShown && (p.action == "set" || p.action == "delete") && store &&
        store->writeError())
        std::fprintf(stderr, "chromakeep prefs: %s\n", store->writeError()->c_str());
    return code;
}

}  // namespace app
