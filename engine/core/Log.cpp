/*
 * Sends each log line to stderr and to the registered sinks under one mutex, which also guards the
 * sink table, the id counter and the echo flag. LogCapture is such a sink: it registers itself
 * when constructed and keeps the lines in its own State until it is destroyed.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace eng {

namespace {
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
std::map<int, Log::Sink>& sinks() {
    static std::map<int, Log::Sink> s;
    return s;
}
int nextSinkId = 1;
bool echo = true;
}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "log";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "log";
}

void Log::info(const std::string& text) { write(LogLevel::Info, text); }
void Log::warning(const std::string& text) { write(LogLevel::Warning, text); }
void Log::error(const std::string& text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, const std::string& text) {
    std::lock_guard lock(logMutex());
    if (echo) {
        std::fprintf(stderr, "[%s] %s\n", logLevelName(level), text.c_str());
    }
    // The mutex is not recursive and is still held here, so a sink must not log, add or remove
    // sinks: that would deadlock. Sinks run in the order they were added, as ids rise.
    for (auto& [id, sink] : sinks()) sink(level, text);
}

int Log::addSink(Sink sink) {
    std::lock_guard lock(logMutex());
    int id = nextSinkId++;
    sinks()[id] = std::move(sink);
    return id;
}

void Log::removeSink(int id) {
    std::lock_guard lock(logMutex());
    sinks().erase(id);
}

void Log::setEcho(bool e) {
    std::lock_guard lock(logMutex());
    echo = e;
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<Line> lines;
};

LogCapture::LogCapture() : state_(new State) {
    State* s = state_;
    id_ = Log::addSink([s](LogLevel level, const std::string& text) {
        std::lock_guard lock(s->mutex);
        s->lines.push_back({level, text});
    });
}

LogCapture::~LogCapture() {
    // Unregister first: removeSink waits for a write in progress, so no sink call can still use
    // state_ when it is deleted.
    Log::removeSink(id_);
    delete state_;
}

std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

bool LogCapture::contains(const std::string& fragment) const { return count(fragment) > 0; }

// Counts lines, so a fragment found twice in one line adds one.
int LogCapture::count(const std::string& fragment) const {
    std::lock_guard lock(state_->mutex);
    int n = 0;
    for (auto& l : state_->lines)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace eng
