/*
 * Carries text lines between TCP clients and the main thread. threadMain() polls the listener, a
 * wake pipe and the connections still to be greeted; once greet() accepts one, serveClient() holds
 * the thread until that client ends, cutting its bytes into lines and passing each through
 * exchange(). request_, answer_ and stopping_ are shared by both threads, guarded by mutex_ and
 * signalled through cv_. The descriptors, port and token need no lock, because they change only
 * while no network thread runs.
 */
#include "engine/automation/AutomationServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Frame.h"

namespace eng {

namespace {

// Bounds how long a client that stops reading can hold the network thread (and stop()).
constexpr int kSendTimeoutSeconds = 2;
constexpr size_t kChunk = 64 * 1024;

// Answers the network thread gives by itself. They hold no newline, since sendLine() adds it.
const char* kTooLong = R"J({"ok":false,"error":"request too long (more than 1 MiB)"})J";
const char* kWelcome = R"J({"ok":true})J";
const char* kNoHello =
    R"J({"ok":false,"error":"say {\"cmd\":\"hello\",\"token\":TOKEN} first (the token is printed with the port)"})J";
const char* kBadToken = R"J({"ok":false,"error":"wrong token"})J";
const char* kIdle = R"J({"ok":false,"error":"idle for too long: disconnected"})J";

// 128 random bits as hex; empty when the system has no randomness to give.
std::string randomToken() {
    // getrandom may return fewer bytes than asked or be interrupted, so the loop continues from
    // `got` until all 16 are filled.
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += static_cast<size_t>(n);
    }
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        // High half first: the byte 0x3c gives '3', then 'c'.
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// Compares in a time that does not depend on where the strings first differ.
bool sameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // A differing bit stays set in `diff`, so the loop runs over the full length whatever it
    // finds.
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

AutomationServer::AutomationServer() = default;

// A std::thread destroyed while joinable terminates the process, so the thread must be joined
// here.
AutomationServer::~AutomationServer() { stop(); }

bool AutomationServer::start(int port, std::string& error) {
    // listenFd_ marks a started server. It is set only after socket, token and pipe were all
    // obtained, so a failed start can be tried again.
    if (listenFd_ >= 0) {
        error = "already listening";
        return false;
    }
    // Checked before the cast to 16 bits, where 65536 would wrap to 0 and silently ask for a free
    // port.
    if (port < 0 || port > 65535) {
        error = "port out of range";
        return false;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only, never every interface
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, kBacklog) != 0 ||
        ::fcntl(fd, F_SETFL, O_NONBLOCK) != 0) {
        // The text is built before close(), which may overwrite errno.
        error = std::string("cannot listen on 127.0.0.1:") + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // Reads the address back, because with port 0 only the system knows which port was bound.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    token_ = randomToken();
    if (token_.empty()) {
        error = std::string("no random token: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    port_ = ntohs(addr.sin_port);
    {
        // Clears the flag of an earlier stop() before the thread exists; otherwise its loop would
        // end at once.
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    thread_ = std::thread([this] { threadMain(); });
    return true;
}

// Both ways the thread can sleep must be ended: cv_ wakes it in exchange(), the pipe wakes it in
// poll(). The flag is set under the mutex so that a waiter cannot test it and then miss the
// notification.
void AutomationServer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    // The byte is never read, so the pipe stays readable and each later poll() of the thread also
    // returns at once.
    if (wakeWrite_ >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &c, 1);
    }
    // Join before closing: the thread still polls these descriptors, and a closed number could be
    // reused for something else.
    if (thread_.joinable()) thread_.join();
    closeFd(listenFd_);
    closeFd(wakeRead_);
    closeFd(wakeWrite_);
    std::lock_guard lock(mutex_);
    request_.reset();
    answer_.reset();
}

// Locks mutex_, which is not recursive, so code that already holds it must read stopping_
// directly, as the cv_ predicates do.
bool AutomationServer::stopping() {
    std::lock_guard lock(mutex_);
    return stopping_;
}

std::optional<std::string> AutomationServer::takeRequest() {
    std::lock_guard lock(mutex_);
    std::optional<std::string> r = std::move(request_);
    // A moved-from optional still has a value; without the reset the same request would seem to
    // wait again.
    request_.reset();
    return r;
}

bool AutomationServer::waitForRequest(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wake-ups and a request that came before the call. A stop also
    // ends the wait, and then the result is false unless a request is waiting.
    cv_.wait_for(lock, timeout, [&] { return request_.has_value() || stopping_; });
    return request_.has_value();
}

void AutomationServer::answer(std::string line) {
    {
        std::lock_guard lock(mutex_);
        answer_ = std::move(line);
    }
    // Both threads wait on the one cv_ for different conditions, hence notify_all.
    cv_.notify_all();
}

std::optional<std::string> AutomationServer::exchange(std::string line) {
    std::unique_lock lock(mutex_);
    // Clears any leftover answer first, so that it cannot be taken for the reply to this line.
    answer_.reset();
    request_ = std::move(line);
    cv_.notify_all();
    Frame::wake();  // a window loop asleep serves it at the end of its next frame
    // An answer given before stop() is still returned, so a "quit" request gets its reply.
    cv_.wait(lock, [&] { return answer_.has_value() || stopping_; });
    // If stopping ended the wait, the main thread may not have taken the request; it is withdrawn
    // here.
    request_.reset();
    std::optional<std::string> a = std::move(answer_);
    answer_.reset();
    return a;
}

AutomationServer::Wait AutomationServer::waitReadable(int fd, std::chrono::milliseconds timeout) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    using Clock = std::chrono::steady_clock;
    const bool limited = timeout.count() >= 0;
    // The deadline is fixed once and the remaining time recomputed on each pass, so interrupting
    // signals cannot lengthen the wait.
    const auto deadline = Clock::now() + timeout;
    while (true) {
        int ms = -1;
        if (limited) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            ms = left < 0 ? 0 : static_cast<int>(left);
        }
        int n = ::poll(fds, 2, ms);
        if (n < 0 && errno == EINTR) continue;
        // Tested before the client's descriptor, so a stop wins over data that is also ready. A
        // failed poll() ends the client the same way.
        if (n < 0 || (fds[1].revents & POLLIN) || stopping()) return Wait::Stopping;
        if (fds[0].revents) return Wait::Readable;  // data, hang-up or error: recv/accept tells which
        if (n == 0) return Wait::TimedOut;
    }
}

std::string AutomationServer::greet(const std::string& line, bool& welcome) const {
    // Parsing without exceptions yields a discarded value for bad JSON, which is not an object and
    // so gets kNoHello. The token's type is checked before get(), which would throw on a number.
    nlohmann::json hello = nlohmann::json::parse(line, nullptr, false);
    welcome = false;
    if (!hello.is_object() || hello.value("cmd", nlohmann::json()) != "hello") return kNoHello;
    auto token = hello.find("token");
    if (token == hello.end() || !token->is_string() || !sameSecret(token->get<std::string>(), token_)) return kBadToken;
    welcome = true;
    return kWelcome;
}

bool AutomationServer::sendLine(int fd, std::string_view line) {
    std::string out(line);
    out += '\n';
    size_t sent = 0;
    while (sent < out.size()) {
        // One send may take only part of the line. MSG_NOSIGNAL turns a closed peer into an error
        // return instead of a SIGPIPE that would end the process.
        ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // gone, or not reading within the send timeout
        sent += static_cast<size_t>(n);
    }
    return true;
}

void AutomationServer::threadMain() {
    // Connections that have not said hello yet, all read at once: none can keep the owner out.
    struct Pending {
        int fd;
        std::string buffer;
        std::chrono::steady_clock::time_point deadline;
    };
    std::deque<Pending> pending;
    // A dropped entry stays in the deque with fd -1, keeping indices in step with `fds` until
    // erase_if removes it after the loops.
    auto drop = [](Pending& p, const char* why) {
        if (why) sendLine(p.fd, why);
        ::close(p.fd);
        p.fd = -1;
    };
    while (!stopping()) {
        using Clock = std::chrono::steady_clock;
        std::vector<pollfd> fds = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        auto next = Clock::time_point::max();
        for (const Pending& p : pending) {
            fds.push_back({p.fd, POLLIN, 0});
            next = std::min(next, p.deadline);
        }
        // Without pending connections poll() sleeps with no limit. Otherwise 1 is added because
        // the cast truncates: 0.4 ms left gives 0 + 1 = 1, not a run of zero-timeout polls.
        int ms = -1;
        if (next != Clock::time_point::max())
            ms = int(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count() + 1));
        int n = ::poll(fds.data(), fds.size(), ms);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (fds[1].revents & POLLIN)) break;
        const auto now = Clock::now();
        std::optional<Pending> welcomed;
        for (size_t i = 0; i < pending.size(); ++i) {
            Pending& p = pending[i];
            // Slots 0 and 1 are the listener and the pipe, so pending[i] is fds[i + 2]. After one
            // welcome the others' bytes stay in their sockets for a later pass.
            if (welcomed || !fds[i + 2].revents) continue;
            char chunk[kMaxHello];
            // The length is never 0, which would look like a hang-up: a buffer that reaches
            // kMaxHello is dropped below. MSG_DONTWAIT is needed because accepted sockets are
            // blocking.
            ssize_t got = ::recv(p.fd, chunk, kMaxHello - p.buffer.size(), MSG_DONTWAIT);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) {
                drop(p, nullptr);
                continue;
            }
            p.buffer.append(chunk, size_t(got));
            // The first line that is not blank must be the hello.
            for (size_t nl; p.fd >= 0 && (nl = p.buffer.find('\n')) != std::string::npos;) {
                std::string line = p.buffer.substr(0, nl);
                p.buffer.erase(0, nl + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.find_first_not_of(" \t") == std::string::npos) continue;
                bool welcome = false;
                std::string reply = greet(line, welcome);
                if (!welcome) {
                    drop(p, reply.c_str());
                } else if (sendLine(p.fd, reply)) {
                    // The descriptor now belongs to `welcomed`; -1 lets the entry be erased
                    // without closing it. The buffer goes along, as requests may have arrived
                    // right behind the hello.
                    welcomed = std::move(p);
                    p.fd = -1;
                } else {
                    drop(p, nullptr);
                }
                break;
            }
            if (p.fd >= 0 && p.buffer.size() >= kMaxHello) drop(p, kNoHello);
        }
        for (Pending& p : pending)
            if (p.fd >= 0 && now >= p.deadline) drop(p, kNoHello);
        std::erase_if(pending, [](const Pending& p) { return p.fd < 0; });
        if (fds[0].revents & POLLIN) {
            // The listener is non-blocking, so accept4 fails once no connection is left and ends
            // the loop.
            for (int fd; (fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
                timeval tv{kSendTimeoutSeconds, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
                pending.push_back({fd, {}, now + helloTimeout_});
                // A flood of silent connections only ever pushes out the oldest of them.
                if (pending.size() > kMaxPending) {
                    drop(pending.front(), kNoHello);
                    pending.pop_front();
                }
            }
        }
        if (welcomed) {
            serveClient(welcomed->fd, std::move(welcomed->buffer));
            ::close(welcomed->fd);
            // The others could not be read meanwhile: their time to say hello starts again.
            for (Pending& p : pending) p.deadline = Clock::now() + helloTimeout_;
        }
    }
    for (Pending& p : pending) ::close(p.fd);
}

void AutomationServer::serveClient(int fd, std::string buffer) {
    bool skipping = false;  // inside a line that was too long: drop bytes up to its newline
    char chunk[kChunk];
    // Idle is counted from the last whole line: a client trickling bytes of a line is idle too.
    auto lastLine = std::chrono::steady_clock::now();
    while (true) {
        size_t begin = 0;
        // `begin` moves past each line and the buffer is erased once afterwards. With "a\nbc\nd"
        // it goes 0, 2, 5, and "d" stays as the start of the next line.
        for (size_t nl; (nl = buffer.find('\n', begin)) != std::string::npos; begin = nl + 1) {
            std::string line = buffer.substr(begin, nl - begin);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::optional<std::string> reply;
            // Reached when an overlong line's newline came in the same chunk that passed the
            // limit; the check after the loop handles one with no newline yet.
            if (line.size() > kMaxLine) {
                reply = kTooLong;
            } else if (line.find_first_not_of(" \t") == std::string::npos) {
                // Skips the lastLine update too, so blank lines do not keep a client from being
                // idle.
                continue;
            } else {
                reply = exchange(std::move(line));
                if (!reply) return;  // stopping
            }
            if (!sendLine(fd, *reply)) return;
            // Taken after the reply, so time the main thread spends on a request is not counted as
            // idle.
            lastLine = std::chrono::steady_clock::now();
        }
        buffer.erase(0, begin);
        if (buffer.size() > kMaxLine) {
            // clear() keeps the capacity, so shrink_to_fit is asked to give the memory back.
            buffer.clear();
            buffer.shrink_to_fit();
            skipping = true;
            if (!sendLine(fd, kTooLong)) return;
        }
        auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lastLine);
        // With 30 s idle of 120 s, 90 s remain. At 0 the wait still reports data already there
        // before it reports a timeout.
        Wait w = waitReadable(fd, idle >= idleTimeout_ ? std::chrono::milliseconds(0) : idleTimeout_ - idle);
        if (w == Wait::Stopping) return;
        if (w == Wait::TimedOut) {
            sendLine(fd, kIdle);
            return;
        }
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return;  // disconnected (a partial last line is dropped)
        std::string_view in(chunk, static_cast<size_t>(n));
        if (skipping) {
            size_t nl = in.find('\n');
            if (nl == std::string_view::npos) continue;
            // Bytes after the newline start the next request and are kept. The error was already
            // sent, so the long line gets one answer.
            in.remove_prefix(nl + 1);
            skipping = false;
        }
        buffer.append(in);
    }
}

}  // namespace eng
