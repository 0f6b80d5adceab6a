/*
 * Filters the engine's trace into values a test can compare. Each query narrows the events since a
 * mark to one kind through traced(), then reads the event's data, where a missing text field
 * counts as an empty string.
 */
#include "tests/support/Play.h"

namespace testsupport {

std::vector<eng::Trace::Event> traced(uint64_t mark, const std::string& kind) {
    std::vector<eng::Trace::Event> out;
    for (auto& e : eng::Trace::since(mark))
        if (e.kind == kind) out.push_back(e);
    return out;
}

int soundsHeard(uint64_t mark, const std::string& clip) {
    int n = 0;
    for (auto& e : traced(mark, "sound")) n += e.data.value("clip", "") == clip ? 1 : 0;
    return n;
}

// An empty `part` is found in any path, so it counts all sound events.
int soundsHeardContaining(uint64_t mark, const std::string& part) {
    int n = 0;
    for (auto& e : traced(mark, "sound")) n += e.data.value("clip", "").find(part) != std::string::npos ? 1 : 0;
    return n;
}

// A matching event without "params" still adds a default-constructed entry, so the result's size
// is the number of matching events.
std::vector<eng::Json> analyticsParams(uint64_t mark, const std::string& name) {
    std::vector<eng::Json> out;
    for (auto& e : traced(mark, "analytics"))
        if (e.data.value("name", "") == name) out.push_back(e.data.contains("params") ? e.data["params"] : eng::Json());
    return out;
}

std::vector<std::string> scenesLoaded(uint64_t mark) {
    std::vector<std::string> out;
    for (auto& e : traced(mark, "scene")) out.push_back(e.data.value("name", ""));
    return out;
}

}  // namespace testsupport
