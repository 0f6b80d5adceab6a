/*
 * Keeps numbered events in one shared queue behind a mutex. record() appends and, past the limit,
 * drops the oldest; since() copies out what is newer than a given mark. captureLog() feeds log
 * lines into the same queue.
 */
#include "engine/core/Trace.h"

#include <deque>
#include <mutex>

#include "engine/core/Log.h"

namespace eng {

namespace {
constexpr size_t kMaxEvents = 20000;
std::mutex gMutex;
std::deque<Trace::Event> gEvents;
uint64_t gMark = 0;
int gLogSink = 0;
}  // namespace

void Trace::record(const std::string& kind, nlohmann::json data) {
    std::lock_guard lock(gMutex);
    gEvents.push_back({++gMark, kind, std::move(data)});
    if (gEvents.size() > kMaxEvents) gEvents.pop_front();
}

std::vector<Trace::Event> Trace::since(uint64_t mark) {
    std::lock_guard lock(gMutex);
    std::vector<Event> out;
    for (auto& e : gEvents)
        if (e.mark > mark) out.push_back(e);
    return out;
}

uint64_t Trace::lastMark() {
    std::lock_guard lock(gMutex);
    return gMark;
}

// The mark counter goes on, so marks taken earlier still work with since().
void Trace::clear() {
    std::lock_guard lock(gMutex);
    gEvents.clear();
}

void Trace::captureLog() {
    if (gLogSink) return;
    gLogSink = Log::addSink([](LogLevel level, const std::string& text) {
        record("log", {{"level", logLevelName(level)}, {"text", text}});
    });
}

}  // namespace eng
