#pragma once
// Name lookup and a reachability probe.
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct DnsResult {
    std::vector<std::string> addresses;  // numeric, IPv4 or IPv6, in resolver order, no repeats
    std::string error;                   // empty on success
    bool ok() const { return error.empty(); }
};

class Dns {
public:
    // Blocks the calling thread for as long as the system resolver takes (seconds at worst):
    // call it from a worker thread, never from a frame. Any thread.
    static DnsResult lookup(const std::string& host);
    // True when a TCP connection to the numeric address and port is accepted within timeoutMs
    // (the connection is closed at once). Blocks like lookup(): a worker thread's call. Any thread.
    static bool connects(const std::string& address, int port, int timeoutMs);
};

// A round-trip probe of a numeric address, run on its own short-lived thread.
// Uses an unprivileged ICMP echo when the kernel allows it (net.ipv4.ping_group_range), else
// times a TCP connection attempt to port 80 (an answer, accepted or refused, counts as reachable).
// Handles are cheap to copy; all copies observe the same probe. Any thread.
class Ping {
public:
    static constexpr int kDefaultTimeoutMs = 2000;

    // Never blocks. A non-numeric address fails at once (no name lookup happens here).
    static Ping start(const std::string& address, int timeoutMs = kDefaultTimeoutMs);

    bool isDone() const;
    // Round trip in milliseconds once done; -1 while running and on failure.
    int timeMs() const;
    const std::string& address() const;

    struct State;  // defined in Dns.cpp

private:
    explicit Ping(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

}  // namespace eng
