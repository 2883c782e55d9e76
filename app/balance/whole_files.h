// A report of several files that changes whole. The files live in a version folder of their own
// inside the report's directory (".report-PID-N"); a link ".report" names the current one, and
// each report name (DIR/balance.csv) is a link through it (".report/balance.csv"). A new report
// is written into a new version folder, flushed to the disk, and switched in by renaming a new
// ".report" link over the old one: one rename, so a reader, a stop or a power cut sees either
// every old file or every new one, never a mix. The old version folder is removed after.
//
// A run that dies leaves its temporaries (a half-written version folder, a link or probe file
// with its pid in the name); the next run removes those whose process no longer lives. From the
// first file written to the switch, a stop (SIGTERM, SIGINT, SIGHUP) waits, so a stopped run
// cleans up after itself.
#pragma once

#include <signal.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace app {

class WholeFiles {
public:
    explicit WholeFiles(std::filesystem::path dir);
    ~WholeFiles();
    WholeFiles(const WholeFiles&) = delete;
    WholeFiles& operator=(const WholeFiles&) = delete;

    // Throws UsageError when the directory cannot take a new file (checked by making one and
    // removing it), so a run that could not write its report is refused before it starts.
    // Removes the temporaries of runs whose process no longer lives.
    void probe() const;
    // Writes `text` as `name` of the new version. Throws UsageError when it cannot.
    void add(const std::string& name, const std::string& text);
    // Switches the new version in. Throws UsageError, having changed nothing, when a name is
    // taken by something other than a file or the report's own link.
    void commit();

private:
    std::filesystem::path temporary(const std::string& name) const;
    std::filesystem::path version() const;
    void holdStops();
    void releaseStops();
    std::filesystem::path dir_;
    std::string versionName_;
    std::vector<std::string> names_;
    bool versionMade_ = false;
    bool stopsHeld_ = false;
    sigset_t stopsBefore_{};
};

// The temporaries of processes that no longer live, among `dir`'s entries: names carrying a pid
// (".NAME.PID.tmp", ".report-PID-N" not named by the ".report" link). Removes them; returns how
// many it removed.
int removeStaleTemporaries(const std::filesystem::path& dir);

}  // namespace app
