/*
 * Keeps two flags and a queue of callbacks in one shared Gate. `shut` holds back WhenOpen's
 * callbacks, while `unavailable` governs only the event log; Given clears both and drains the
 * queue.
 */
#include "game/base/ConsentGate.h"

#include <vector>

#include "engine/core/Statics.h"

namespace Kestrova::Util {

namespace {

struct Gate {
    bool shut = false;
    bool unavailable = false;
    std::vector<std::function<void()>> waiting;
};

Gate& gate() {
    static Gate g;
    return g;
}

[[maybe_unused]] const bool kJoined = eng::Statics::join("ConsentGate", [] { ConsentGate::resetForTests(); });

}  // namespace

void ConsentGate::Require() { gate().shut = true; }

void ConsentGate::Unavailable() {
    gate().shut = true;
    gate().unavailable = true;
}

void ConsentGate::Given() {
    gate().shut = false;
    gate().unavailable = false;
    // The queue is moved out and the gate already open, so a callback that calls WhenOpen runs its
    // function at once without touching the list being walked.
    auto waiting = std::move(gate().waiting);
    gate().waiting.clear();
    for (auto& f : waiting) f();
}

bool ConsentGate::Open() { return !gate().shut; }

bool ConsentGate::EventLogOpen() { return !gate().unavailable; }

void ConsentGate::WhenOpen(std::function<void()> f) {
    // Calling an empty std::function would throw.
    if (!f) return;
    if (Open())
        f();
    else
        gate().waiting.push_back(std::move(f));
}

void ConsentGate::resetForTests() {
    gate().shut = false;
    gate().unavailable = false;
    gate().waiting.clear();
}

}  // namespace Kestrova::Util
