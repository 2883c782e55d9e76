// A report of several files written whole: each file to a temporary name in its own directory,
// flushed to the disk, and only once every one of them is written, all renamed into place one
// after the other. A run stopped or failed before that leaves the report that was there as it was.
// From the first file written to the last rename, a stop (SIGTERM, SIGINT, SIGHUP) waits: it takes
// effect once the report is whole, so it never leaves a temporary file behind.
#pragma once

#include <signal.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace app {

class WholeFiles {
public:
    explicit WholeFiles(std::filesystem::path dir) : dir_(std::move(dir)) {}
    ~WholeFiles();
    WholeFiles(const WholeFiles&) = delete;
    WholeFiles& operator=(const WholeFiles&) = delete;

    // Throws UsageError when the directory cannot take a new file (checked by making one and
    // removing it), so a run that could not write its report is refused before it starts.
    void probe() const;
    // Writes `text` under a temporary name for `name`. Throws UsageError when it cannot.
    void add(const std::string& name, const std::string& text);
    // Renames every file added into place. Throws UsageError, having renamed none, when a name
    // is taken by something other than a file.
    void commit();

private:
    std::filesystem::path temporary(const std::string& name) const;
    void holdStops();
    void releaseStops();
    std::filesystem::path dir_;
    std::vector<std::string> names_;
    bool stopsHeld_ = false;
    sigset_t stopsBefore_{};
};

}  // namespace app
