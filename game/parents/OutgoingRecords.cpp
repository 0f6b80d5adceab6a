/*
 * Keeps a short queue in memory: add stamps a record with the local time, appends it and drops the
 * oldest beyond kKept, while latest copies records out from the newest end.
 */
#include "game/parents/OutgoingRecords.h"

#include <ctime>
#include <deque>

namespace Kestrova::Parents {

namespace {

// Built on first use, so it is ready however early the first record arrives.
std::deque<OutgoingRecord>& journal() {
    static std::deque<OutgoingRecord> j;
    return j;
}

std::string clockNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &local);
    return buf;
}

}  // namespace

void OutgoingRecords::add(OutgoingRecord::Kind kind, OutgoingRecord::State state, const std::string& name,
                          const std::string& where) {
    auto& j = journal();
    j.push_back({kind, state, name, where, clockNow()});
    while (j.size() > kKept) j.pop_front();
}

std::vector<OutgoingRecord> OutgoingRecords::latest(std::size_t count) {
    const auto& j = journal();
    std::vector<OutgoingRecord> out;
    // A count above what is held simply returns everything.
    for (auto it = j.rbegin(); it != j.rend() && out.size() < count; ++it) out.push_back(*it);
    return out;
}

void OutgoingRecords::clear() { journal().clear(); }

}  // namespace Kestrova::Parents
