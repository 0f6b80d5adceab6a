#pragma once
// A bounded record of what the game did, for automation and tests: scene loads, sounds started,
// analytics events, event logs and log lines. Each event gets an increasing mark.
// Thread-safe (log lines may come from any thread).
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class Trace {
public:
    struct Event {
        uint64_t mark;
        std::string kind;     // "scene", "sound", "analytics", "eventlog", "log", ...
        nlohmann::json data;  // kind-specific fields
    };

    static void record(const std::string& kind, nlohmann::json data);
    // Events with a mark greater than `since`, oldest first.
    static std::vector<Event> since(uint64_t mark);
    static uint64_t lastMark();
    static void clear();
    // Starts recording log lines into the trace (idempotent).
    static void captureLog();
};

}  // namespace eng
