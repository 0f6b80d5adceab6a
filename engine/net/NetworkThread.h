#pragma once
// The engine's single network thread: runs every WebRequest's transfer (libcurl multi
// interface) and hands results to the main thread.
//
// Main thread only. The thread starts with the first WebRequest::send(); after shutdown() the
// next send() starts a fresh one.
#include <chrono>
#include <memory>
#include <string>

namespace eng {

namespace internal {
struct WebJob;
}

class NetworkThread {
public:
    // Once per frame, before routines run: copies progress and finished results into their
    // WebRequests. The only place results cross to the main thread. Near free when idle.
    static void pollMain();
    // At engine shutdown: marks every running request Aborted, tells the thread to stop and
    // waits for it at most ~0.5 s; a thread stuck inside the library is left to finish on its
    // own, so the caller never blocks longer.
    static void shutdown();
    // Requests sent and not yet finished (as seen by pollMain).
    static int activeCount();
    // A PEM file of certificates trusted in place of the system's (a company's own authority,
    // or a test peer); empty: the system's store. Applies to requests started afterwards.
    static void setTrustedCertificates(std::string pemFile);
    // While offline, every request sent fails at once (ConnectionError, "offline") without a
    // connection: the process acts as a machine without a network.
    static void setOffline(bool offline);
    static bool offline();
    // libcurl is loaded for the first request and let go `idle` after the last one ended
    // (2 s unless set; for tests). Whether it is loaded now:
    static void setUnloadAfter(std::chrono::milliseconds idle);
    static bool libraryLoaded();

private:
    friend class WebRequest;
    static void submit(std::shared_ptr<internal::WebJob> job);
    // Detaches the job from its request and tells the thread to drop the transfer.
    static void cancel(const std::shared_ptr<internal::WebJob>& job);
};

}  // namespace eng
