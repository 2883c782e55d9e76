// Log on spdlog: one logger per Log with a stderr sink and a capture sink of our own.

#include "platform/device/log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <deque>
#include <mutex>

namespace ck {

namespace {

// A value outside the enum falls past the switch and maps to err, so a bad level is shown as an
// error rather than filtered out.
spdlog::level::level_enum toSpdlog(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::err;
}

// Folds spdlog's finer scale into three levels: critical also becomes Error, while trace and debug
// become Info. Must stay the inverse of toSpdlog, or captured lines would report another level
// than the one written.
LogLevel fromSpdlog(spdlog::level::level_enum level) {
    if (level >= spdlog::level::err) return LogLevel::Error;
    if (level == spdlog::level::warn) return LogLevel::Warning;
    return LogLevel::Info;
}

// Keeps the most recent messages, without the console decoration.
class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Moving the lines out and clearing happen under one lock, so a line written concurrently
    // lands either in this result or in the next, never in both or neither.
    std::vector<LogLine> take() {
        std::lock_guard lock(mutex_);
        std::vector<LogLine> out(std::make_move_iterator(lines_.begin()),
                                 std::make_move_iterator(lines_.end()));
        lines_.clear();
        return out;
    }

    std::vector<LogLine> copy() {
        std::lock_guard lock(mutex_);
        return {lines_.begin(), lines_.end()};
    }

    // A null `level` matches every level. An empty fragment is found in any text, so it only asks
    // whether a line of that level exists.
    bool contains(const LogLevel* level, std::string_view fragment) {
        std::lock_guard lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& line) {
            return (!level || line.level == *level) &&
                   line.text.find(fragment) != std::string::npos;
        });
    }

    void setLimit(std::size_t limit) {
        std::lock_guard lock(mutex_);
        limit_ = std::max<std::size_t>(limit, 1);
        trim();
    }

protected:
    // Runs with mutex_ already held by base_sink::log; locking it again here would deadlock. The
    // payload is only a view into the caller's text, hence the copy.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        lines_.push_back(
            {fromSpdlog(msg.level), std::string(msg.payload.data(), msg.payload.size())});
        trim();
    }
    void flush_() override {}

private:
    // The caller must hold mutex_. With a limit of 3 and 5 lines stored, the two oldest go.
    void trim() {
        while (lines_.size() > limit_) lines_.pop_front();
    }

    std::deque<LogLine> lines_;
    std::size_t limit_ = Log::kDefaultCaptureLimit;
};

}  // namespace

// The sinks must stay declared before `logger`, whose initializer copies their pointers.
// settingsMutex guards echo and echoLevel.
struct Log::Impl {
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console =
        std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    std::shared_ptr<CaptureSink> capture = std::make_shared<CaptureSink>();
    // Not registered with spdlog's registry: the logger belongs to this Log alone.
    spdlog::logger logger{"chromakeep", {console, capture}};
    std::mutex settingsMutex;
    bool echo = true;
    LogLevel echoLevel = LogLevel::Info;

    // Silencing leaves echoLevel untouched: after setEchoLevel(Warning), setEcho(false) and
    // setEcho(true), the console shows warnings and errors again. Setters call this under
    // settingsMutex so that the flags and the sink's level change together.
    void applyConsoleLevel() {
        console->set_level(echo ? toSpdlog(echoLevel) : spdlog::level::off);
    }
};

Log::Log() : impl_(std::make_unique<Impl>()) {
    impl_->console->set_pattern("%^[%l]%$ %v");
    impl_->capture->set_level(spdlog::level::trace);
    // The logger filters before its sinks do, so it lets everything through and leaves the
    // console's level to affect the console alone.
    impl_->logger.set_level(spdlog::level::trace);
    // Warnings and errors are what someone reading a crashed run needs; push them out at once.
    impl_->logger.flush_on(spdlog::level::warn);
    impl_->applyConsoleLevel();
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Log::~Log() = default;

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "error";
}

void Log::write(LogLevel level, std::string_view text) {
    // The string_view overload writes the text as it is; no format parsing happens.
    impl_->logger.log(toSpdlog(level), spdlog::string_view_t(text.data(), text.size()));
}

void Log::setEcho(bool on) {
    std::lock_guard lock(impl_->settingsMutex);
    impl_->echo = on;
    impl_->applyConsoleLevel();
}

bool Log::echo() const {
    std::lock_guard lock(impl_->settingsMutex);
    return impl_->echo;
}

void Log::setEchoLevel(LogLevel lowest) {
    std::lock_guard lock(impl_->settingsMutex);
    impl_->echoLevel = lowest;
    impl_->applyConsoleLevel();
}

std::vector<LogLine> Log::takeLines() {
    return impl_->capture->take();
}

std::vector<LogLine> Log::lines() const {
    return impl_->capture->copy();
}

bool Log::contains(std::string_view fragment) const {
    return impl_->capture->contains(nullptr, fragment);
}

bool Log::contains(LogLevel level, std::string_view fragment) const {
    return impl_->capture->contains(&level, fragment);
}

void Log::setCaptureLimit(std::size_t maxLines) {
    impl_->capture->setLimit(maxLines);
}

}  // namespace ck
