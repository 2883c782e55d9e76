// Log: the diagnostic log of one scene.
//
// Each scene owns its own Log (there is no process-wide logger), so two scenes in one test binary
// never see each other's lines. Every line goes to two places: the console (stderr, which a
// headless run can silence) and an in-memory capture that tests and the script runner read back.
// The capture is bounded so that a long autoplay run cannot grow it without limit.
//
// Callers build the message text themselves; it is written verbatim (braces and percent signs are
// not format directives). Writing is safe from worker threads.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ck {

enum class LogLevel { Info, Warning, Error };

// "info", "warning" or "error".
std::string_view logLevelName(LogLevel level);

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
    friend bool operator==(const LogLine&, const LogLine&) = default;
};

class Log {
public:
    // Lines kept in the capture before the oldest are dropped.
    static constexpr std::size_t kDefaultCaptureLimit = 10000;

    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    // Console output: on by default, from Info up. The capture is unaffected by both settings.
    void setEcho(bool on);
    bool echo() const;
    void setEchoLevel(LogLevel lowest);

    // Returns the captured lines written since the previous call, oldest first, and clears them.
    std::vector<LogLine> takeLines();
    // The captured lines without clearing them.
    std::vector<LogLine> lines() const;
    // True when a line still in the capture contains `fragment`.
    bool contains(std::string_view fragment) const;
    bool contains(LogLevel level, std::string_view fragment) const;

    // Lowering the limit drops the oldest lines at once. A limit of 0 is treated as 1.
    void setCaptureLimit(std::size_t maxLines);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ck
