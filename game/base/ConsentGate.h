#pragma once
// What this run may send that needs the parent's consent. While the intro is to ask for a consent
// not given yet, play statistics, push registration and crash reports wait for it; once the
// consent screen could not be shown, the event log waits too (its events stay on disk) for the
// rest of the run. A consent that was never shown is never taken as given: what waits goes out
// only once it is confirmed, and the next start asks again.
// Main thread only.
#include <functional>

namespace Kestrova::Util {

class ConsentGate {
public:
    // The consent is to be asked in this run.
    static void Require();
    // The consent screen cannot be shown in this run.
    static void Unavailable();
    // The consent was confirmed: everything opens and what waited for it runs, in order.
    static void Given();
    // Whether statistics, push registration and crash reports may go.
    static bool Open();
    // Whether the event log may send.
    static bool EventLogOpen();
    // Runs `f` now when the gate is open, else once the consent is given (never, in a run
    // without it).
    static void WhenOpen(std::function<void()> f);

    static void resetForTests();
};

}  // namespace Kestrova::Util
