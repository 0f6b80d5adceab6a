#pragma once
// Logging facade. Every line goes to stderr (unless muted), to the trace and to each sink.
// Thread-safe: sinks are called under a lock, from whatever thread logged.
#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

const char* logLevelName(LogLevel level);  // "log", "warning", "error"

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    static void info(const std::string& text);
    static void warning(const std::string& text);
    static void error(const std::string& text);
    static void write(LogLevel level, const std::string& text);

    // Returns an id for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int id);
    // Mutes stderr output (tests keep their output readable); sinks still receive every line.
    static void setEcho(bool echo);
};

// Collects log lines while alive; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    std::vector<Line> lines() const;
    bool contains(const std::string& fragment) const;
    int count(const std::string& fragment) const;
    void clear();

private:
    int id_ = 0;
    struct State;
    State* state_;
};

}  // namespace eng
