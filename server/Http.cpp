/*
 * Runs each accepted socket through the library's request processing behind a stream of its own,
 * so the read deadline and write waits are enforced here. bindLoopback binds, then lengthens the
 * queue of the listening socket that the constructor's option callback remembered. Each connection
 * then reaches process_and_close_socket, which publishes its descriptor in a thread-local for the
 * handlers, serves one request and closes it. serveRaw takes the same processing path over a
 * memory stream and leaves that thread-local alone.
 */
#include "server/Http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace pps {

namespace {

// Separate for each thread, so requests served in parallel do not see each other's socket. For -1
// peerGone answers false, which is what a request without a connection gets.
thread_local int tCurrent = -1;

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as "wait forever": a deadline 300 ms past
// must give 0, not -300.
int millisUntil(Clock::time_point t) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
    return ms < 0 ? 0 : int(ms);
}

bool waitFor(int sock, short events, int timeoutMs) {
    pollfd p{sock, events, 0};
    int n;
    do n = poll(&p, 1, timeoutMs);
    while (n < 0 && errno == EINTR);
    // A timeout gives n == 0, and an error or hangup alone leaves the requested bit unset; both
    // count as not ready.
    return n > 0 && (p.revents & events);
}

void addressOf(const sockaddr_storage& a, std::string& ip, int& port) {
    char host[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
        inet_ntop(AF_INET, &v4->sin_addr, host, sizeof(host));
        port = ntohs(v4->sin_port);
    } else if (a.ss_family == AF_INET6) {
        auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
        inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof(host));
        port = ntohs(v6->sin6_port);
    }
    ip = host;
}

// A connection's stream: reads share one deadline from the moment the connection was taken, so
// the request's head and body must arrive whole within it; each write waits at most kIoSeconds.
class DeadlineStream : public httplib::Stream {
public:
    DeadlineStream(int sock, Clock::time_point readDeadline) : sock_(sock), deadline_(readDeadline) {}

    bool is_readable() const override {
        // The shorter wait wins: with 8 s left it is 5 s, with 2 s left it is 2 s, and past the
        // deadline it is 0, so then a read succeeds only if data is already there.
        return waitFor(sock_, POLLIN, std::min(millisUntil(deadline_), HttpServer::kIoSeconds * 1000));
    }
    bool is_writable() const override { return waitFor(sock_, POLLOUT, HttpServer::kIoSeconds * 1000); }
    ssize_t read(char* ptr, size_t size) override {
        if (!is_readable()) return -1;
        ssize_t n;
        do n = recv(sock_, ptr, size, 0);
        while (n < 0 && errno == EINTR);
        return n;
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        ssize_t n;
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the whole process.
        do n = send(sock_, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage a{};
        socklen_t len = sizeof(a);
        if (getpeername(sock_, reinterpret_cast<sockaddr*>(&a), &len) == 0) addressOf(a, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage a{};
        socklen_t len = sizeof(a);
        if (getsockname(sock_, reinterpret_cast<sockaddr*>(&a), &len) == 0) addressOf(a, ip, port);
    }
    socket_t socket() const override { return sock_; }

private:
    int sock_;
    Clock::time_point deadline_;
};

// A request held in memory, and the answer collected.
class MemoryStream : public httplib::Stream {
public:
    // Holds a view, not a copy: the caller's buffer must outlive the stream.
    explicit MemoryStream(std::string_view in) : in_(in) {}
    const std::string& out() const { return out_; }

    bool is_readable() const override { return !in_.empty(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        size_t n = std::min(size, in_.size());
        std::memcpy(ptr, in_.data(), n);
        // Consuming from the front makes a later read go on where this one stopped; once the input
        // is used up, read returns 0, the end of the stream.
        in_.remove_prefix(n);
        return ssize_t(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        out_.append(ptr, size);
        return ssize_t(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 8787;
    }
    socket_t socket() const override { return -1; }

private:
    std::string_view in_;
    std::string out_;
};

}  // namespace

int currentConnection() { return tCurrent; }

bool peerGone(int sock) {
    if (sock < 0) return false;
    // POLLRDHUP also catches a peer that has closed just its sending half. The timeout of 0 makes
    // this a check that returns at once, fit for calling repeatedly while waiting.
    pollfd p{sock, POLLRDHUP, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

HttpServer::HttpServer() {
    new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    // Setting this callback replaces the library's default one, so the options set here are the
    // whole list. It is also where the listening descriptor becomes known for the second listen
    // call.
    set_socket_options([this](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        listenSocket_ = sock;
    });
    set_payload_max_length(8 * 1024 * 1024);
}

int HttpServer::bindLoopback(int port, std::string& error) {
    // Both ways of binding are folded into one result, a positive port or a value <= 0 for
    // failure; errno is read straight after, before another call can change it.
    int bound = port == 0 ? bind_to_any_port("127.0.0.1") : (bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        error =
            errno == EADDRINUSE ? "the port is in use (is another pp-services running on it?)" : std::strerror(errno);
        return -1;
    }
    // Listening again on a listening socket only lengthens its queue.
    if (::listen(listenSocket_, kBacklog) != 0) {
        error = std::strerror(errno);
        return -1;
    }
    return bound;
}

std::string HttpServer::serveRaw(std::string_view raw) {
    MemoryStream stream(raw);
    bool closed = false;
    process_request(stream, true, closed, nullptr);
    return stream.out();
}

bool HttpServer::process_and_close_socket(socket_t sock) {
    DeadlineStream stream(sock, Clock::now() + std::chrono::seconds(kRequestSeconds));
    tCurrent = sock;
    bool closed = false;
    bool ok = process_request(stream, true, closed, nullptr);
    // Cleared before the close, since the system may give the same descriptor number to a new
    // connection as soon as it is free.
    tCurrent = -1;
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return ok;
}

}  // namespace pps
