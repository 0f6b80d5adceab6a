/*
 * Keeps a bounded, in-memory journal of outgoing records, oldest at the front. add returns an id
 * through which setState can later update the same record.
 */
#include "game/base/OutgoingRecords.h"

#include <ctime>
#include <deque>

namespace game::parents {

namespace {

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

// Ids start at 1 and keep rising, even after clear(), so an old id cannot hit a newer record.
// Beyond kKept the oldest entries are dropped.
std::uint64_t OutgoingRecords::add(OutgoingRecord::Kind kind, OutgoingRecord::State state, const std::string& name,
                                   const std::string& where) {
    static std::uint64_t last = 0;
    auto& j = journal();
    j.push_back({kind, state, name, where, clockNow(), ++last});
    while (j.size() > kKept) j.pop_front();
    return last;
}

// An id whose record has been dropped matches nothing and is ignored.
void OutgoingRecords::setState(std::uint64_t id, OutgoingRecord::State state) {
    for (auto& r : journal())
        if (r.id == id) r.state = state;
}

// Returns copies, newest first, and fewer than `count` when the journal is shorter.
std::vector<OutgoingRecord> OutgoingRecords::latest(std::size_t count) {
    const auto& j = journal();
    std::vector<OutgoingRecord> out;
    for (auto it = j.rbegin(); it != j.rend() && out.size() < count; ++it) out.push_back(*it);
    return out;
}

void OutgoingRecords::clear() { journal().clear(); }

}  // namespace game::parents
