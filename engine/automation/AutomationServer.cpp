#include "engine/automation/AutomationServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Frame.h"

namespace eng {

namespace {

// Bounds how long a client that stops reading can hold the network thread (and stop()).
constexpr int kSendTimeoutSeconds = 2;
constexpr size_t kChunk = 64 * 1024;

const char* kTooLong = R"J({"ok":false,"error":"request too long (more than 1 MiB)"})J";

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

AutomationServer::AutomationServer() = default;

AutomationServer::~AutomationServer() { stop(); }

bool AutomationServer::start(int port, std::string& error) {
    if (listenFd_ >= 0) {
        error = "already listening";
        return false;
    }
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
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        error = std::string("cannot listen on 127.0.0.1:") + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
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
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    thread_ = std::thread([this] { threadMain(); });
    return true;
}

void AutomationServer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    if (wakeWrite_ >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &c, 1);
    }
    if (thread_.joinable()) thread_.join();
    closeFd(listenFd_);
    closeFd(wakeRead_);
    closeFd(wakeWrite_);
    std::lock_guard lock(mutex_);
    request_.reset();
    answer_.reset();
}

bool AutomationServer::stopping() {
    std::lock_guard lock(mutex_);
    return stopping_;
}

std::optional<std::string> AutomationServer::takeRequest() {
    std::lock_guard lock(mutex_);
    std::optional<std::string> r = std::move(request_);
    request_.reset();
    return r;
}

bool AutomationServer::waitForRequest(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, timeout, [&] { return request_.has_value() || stopping_; });
    return request_.has_value();
}

void AutomationServer::answer(std::string line) {
    {
        std::lock_guard lock(mutex_);
        answer_ = std::move(line);
    }
    cv_.notify_all();
}

std::optional<std::string> AutomationServer::exchange(std::string line) {
    std::unique_lock lock(mutex_);
    answer_.reset();
    request_ = std::move(line);
    cv_.notify_all();
    Frame::wake();  // a window loop asleep serves it at the end of its next frame
    // An answer given before stop() is still returned, so a "quit" request gets its reply.
    cv_.wait(lock, [&] { return answer_.has_value() || stopping_; });
    request_.reset();
    std::optional<std::string> a = std::move(answer_);
    answer_.reset();
    return a;
}

bool AutomationServer::waitReadable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    while (true) {
        int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (fds[1].revents & POLLIN) || stopping()) return false;
        if (fds[0].revents) return true;  // data, hang-up or error: recv/accept tells which
    }
}

bool AutomationServer::sendLine(int fd, std::string_view line) {
    std::string out(line);
    out += '\n';
    size_t sent = 0;
    while (sent < out.size()) {
        ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // gone, or not reading within the send timeout
        sent += static_cast<size_t>(n);
    }
    return true;
}

void AutomationServer::threadMain() {
    while (waitReadable(listenFd_)) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;  // the client gave up before we took it, or out of descriptors
        timeval tv{kSendTimeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        serveClient(fd);
        ::close(fd);
    }
}

void AutomationServer::serveClient(int fd) {
    std::string buffer;
    bool skipping = false;  // inside a line that was too long: drop bytes up to its newline
    char chunk[kChunk];
    while (waitReadable(fd)) {
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return;  // disconnected (a partial last line is dropped)
        std::string_view in(chunk, static_cast<size_t>(n));
        if (skipping) {
            size_t nl = in.find('\n');
            if (nl == std::string_view::npos) continue;
            in.remove_prefix(nl + 1);
            skipping = false;
        }
        buffer.append(in);
        size_t begin = 0;
        for (size_t nl; (nl = buffer.find('\n', begin)) != std::string::npos; begin = nl + 1) {
            std::string line = buffer.substr(begin, nl - begin);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::optional<std::string> reply;
            if (line.size() > kMaxLine) {
                reply = kTooLong;
            } else if (line.find_first_not_of(" \t") == std::string::npos) {
                continue;
            } else {
                reply = exchange(std::move(line));
                if (!reply) return;  // stopping
            }
            if (!sendLine(fd, *reply)) return;
        }
        buffer.erase(0, begin);
        if (buffer.size() > kMaxLine) {
            buffer.clear();
            buffer.shrink_to_fit();
            skipping = true;
            if (!sendLine(fd, kTooLong)) return;
        }
    }
}

}  // namespace eng
