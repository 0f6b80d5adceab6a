/*
 * Resolves host names through the system resolver and measures whether a numeric address answers.
 * A ping checks its address on the caller's thread, then hands a shared state to a detached
 * thread. That thread tries an ICMP echo, falls back to a timed TCP handshake when the kernel
 * refuses the echo, and publishes the time before the done flag. The plain connection test runs
 * the same handshake on the calling thread, but there a refused connection counts as failure.
 */
#include "engine/net/Dns.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/core/Log.h"

namespace eng {

DnsResult Dns::lookup(const std::string& host) {
    DnsResult result;
    if (host.empty()) {
        result.error = "empty host name";
        return result;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;  // one entry per address instead of one per socket type
    addrinfo* list = nullptr;
    int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
    if (rc != 0) {
        // EAI_SYSTEM means that the real cause is in errno; the other codes have their own texts.
        result.error = rc == EAI_SYSTEM ? std::string(std::strerror(errno)) : ::gai_strerror(rc);
        return result;
    }
    for (addrinfo* a = list; a; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        // NI_NUMERICHOST only formats the address, so no reverse lookup is made. An entry that
        // cannot be formatted is skipped and the rest still count.
        if (::getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0) continue;
        if (std::find(result.addresses.begin(), result.addresses.end(), text) == result.addresses.end())
            result.addresses.emplace_back(text);
    }
    ::freeaddrinfo(list);
    // A lookup that succeeds but yields nothing printable is turned into an error, so ok() implies
    // at least one address.
    if (result.addresses.empty()) result.error = "no addresses for " + host;
    return result;
}

// ---- Ping ----------------------------------------------------------------------------------

struct Ping::State {
    // The address and the timeout are written before the probe thread starts and only read
    // afterwards, so they need no lock. The two atomics carry the result back.
    std::string address;
    int timeoutMs = Ping::kDefaultTimeoutMs;
    std::atomic<bool> done{false};
    std::atomic<int> timeMs{-1};
};

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds, rounded down: an answer after 0.9 ms gives 0, which is a valid time and not
// a failure.
int elapsedMs(Clock::time_point since) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Never negative, because poll() takes a negative timeout as "wait for ever".
int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(0, left));
}

// Parses a numeric IPv4 or IPv6 address; false for anything else.
bool parseAddress(const std::string& text, sockaddr_storage& out, socklen_t& length) {
    // Clears the fields that are not set below, such as the port and the IPv6 scope.
    std::memset(&out, 0, sizeof out);
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out);
    if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        length = sizeof *v4;
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out);
    if (::inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        length = sizeof *v6;
        return true;
    }
    return false;
}

// -1: the kernel refuses ICMP datagram sockets (caller falls back); -2: no echo reply;
// else the round trip in ms.
int icmpEcho(const sockaddr_storage& addr, socklen_t length, int timeoutMs) {
    bool v6 = addr.ss_family == AF_INET6;
    int fd = ::socket(addr.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, v6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP));
    if (fd < 0) return -1;
    // Type, code, checksum, id, sequence, payload. The kernel fills in id and checksum.
    unsigned char packet[16] = {};
    packet[0] = v6 ? static_cast<unsigned char>(ICMP6_ECHO_REQUEST) : static_cast<unsigned char>(ICMP_ECHO);
    // Low byte of the sequence number; the reply must carry the same value.
    packet[7] = 1;
    std::memcpy(packet + 8, "ppprobe!", 8);
    Clock::time_point start = Clock::now();
    Clock::time_point deadline = start + std::chrono::milliseconds(timeoutMs);
    if (::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&addr), length) < 0) {
        ::close(fd);
        return errno == EACCES || errno == EPERM ? -1 : -2;
    }
    const unsigned char replyType =
        v6 ? static_cast<unsigned char>(ICMP6_ECHO_REPLY) : static_cast<unsigned char>(ICMP_ECHOREPLY);
    // Datagrams that do not match are ignored. Each wait is computed from the one deadline, so
    // stray packets or signals cannot prolong the probe.
    for (;;) {
        int wait = remainingMs(deadline);
        if (wait <= 0) break;
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, wait);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        unsigned char reply[128];
        ssize_t n = ::recv(fd, reply, sizeof reply, 0);
        // Eight bytes are the whole ICMP header; anything shorter has no sequence number to
        // compare.
        if (n >= 8 && reply[0] == replyType && reply[7] == 1) {
            ::close(fd);
            return elapsedMs(start);
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN) break;
    }
    ::close(fd);
    return -2;
}

// Round trip of a TCP handshake to `port`, or -1. A refusal is an answer of the host, which
// counts when `refusedAnswers` holds (a probe of the host) and fails otherwise (a probe of a service).
int tcpConnect(sockaddr_storage addr, socklen_t length, int port, int timeoutMs, bool refusedAnswers) {
    // The address was passed by value, so the port goes into a copy and the caller's address stays
    // as it was.
    if (addr.ss_family == AF_INET)
        reinterpret_cast<sockaddr_in*>(&addr)->sin_port = htons(static_cast<uint16_t>(port));
    else
        reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port = htons(static_cast<uint16_t>(port));
    // Non-blocking, so that connect() returns at once and poll() below can enforce the timeout.
    int fd = ::socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    Clock::time_point start = Clock::now();
    Clock::time_point deadline = start + std::chrono::milliseconds(timeoutMs);
    int err = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
        err = errno;
        // An interrupted connect() goes on in the background just like one in progress. Once the
        // socket is writable, SO_ERROR replaces err with the outcome: 0 for a connection,
        // ECONNREFUSED for a refusal, and either ends the loop.
        while (err == EINPROGRESS || err == EINTR) {
            pollfd p{fd, POLLOUT, 0};
            int r = ::poll(&p, 1, remainingMs(deadline));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                err = ETIMEDOUT;
                break;
            }
            socklen_t len = sizeof err;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        }
    }
    int ms = elapsedMs(start);
    ::close(fd);
    return (err == 0 || (refusedAnswers && err == ECONNREFUSED)) ? ms : -1;
}

void runPing(const std::shared_ptr<Ping::State>& state) {
    sockaddr_storage addr;
    socklen_t length = 0;
    int ms = -1;
    if (parseAddress(state->address, addr, length)) {
        ms = icmpEcho(addr, length, state->timeoutMs);
        // Only -1, a refused ICMP socket, leads to the TCP attempt. A host that stays silent gives
        // -2 and is reported as -1 without waiting a second full timeout.
        if (ms == -1) ms = tcpConnect(addr, length, 80, state->timeoutMs, true);
        if (ms < 0) ms = -1;
    }
    // The time must be stored before the flag: a reader that sees done set then also sees the
    // final time.
    state->timeMs.store(ms);
    state->done.store(true);
}

}  // namespace

bool Dns::connects(const std::string& address, int port, int timeoutMs) {
    sockaddr_storage addr;
    socklen_t length = 0;
    if (port < 1 || port > 65535 || !parseAddress(address, addr, length)) return false;
    return tcpConnect(addr, length, port, std::clamp(timeoutMs, 1, 60000), false) >= 0;
}

Ping Ping::start(const std::string& address, int timeoutMs) {
    auto state = std::make_shared<State>();
    state->address = address;
    // Out-of-range timeouts are pulled in rather than rejected: 0 becomes 1 ms and 90000 becomes
    // 60000 ms.
    state->timeoutMs = std::clamp(timeoutMs, 1, 60000);
    sockaddr_storage probe;
    socklen_t length = 0;
    // Parsed here only to fail early, without a thread; the probe thread parses the address again
    // for its own use.
    if (!parseAddress(address, probe, length)) {
        Log::warning("ping: not a numeric address: " + address);
        state->done = true;
        return Ping(state);
    }
    try {
        // The thread gets its own share of the state, so the probe can finish even when all
        // handles are gone.
        std::thread(runPing, state).detach();
    } catch (const std::exception& e) {
        Log::warning(std::string("ping: cannot start: ") + e.what());
        // The time still holds its initial -1, so the handle reads as finished and failed instead
        // of running for ever.
        state->done = true;
    }
    return Ping(state);
}

bool Ping::isDone() const { return state_->done.load(); }
int Ping::timeMs() const { return state_->done.load() ? state_->timeMs.load() : -1; }
const std::string& Ping::address() const { return state_->address; }

}  // namespace eng
