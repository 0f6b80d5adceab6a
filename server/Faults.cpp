/*
 * Keeps a table from request path to fault and plays the chosen fault on a live request. One name
 * table turns faults into text and back, while the path table is read and changed under a single
 * mutex, where a path without an entry counts as Fault::None. apply looks the path up and then
 * leaves the request alone, fills the response, resets the socket or waits. A waiting request
 * sleeps on the condition variable until its time runs out or releaseStalls raises the stop flag.
 */
#include "server/Faults.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace pps {

namespace {

const std::pair<Fault, const char*> kNames[] = {
    {Fault::None, "none"},   {Fault::Refused, "refused"}, {Fault::NotFound, "404"}, {Fault::ServerError, "500"},
    {Fault::Stall, "stall"}, {Fault::Close, "close"},     {Fault::Html, "html"},
};

// The request handlers do not see their socket. Find it by its peer address among this process's
// descriptors and reset it (linger 0), so the client sees a reset before any answer.
bool resetConnection(const httplib::Request& req) {
    // Starts above the three standard streams. getpeername fails on numbers that are closed, are
    // not sockets or have no peer, so those are passed over.
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_storage peer{};
        socklen_t len = sizeof(peer);
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) continue;
        char host[INET6_ADDRSTRLEN] = {};
        int port = 0;
        if (peer.ss_family == AF_INET) {
            auto* a = reinterpret_cast<sockaddr_in*>(&peer);
            inet_ntop(AF_INET, &a->sin_addr, host, sizeof(host));
            port = ntohs(a->sin_port);
        } else {
            continue;
        }
        // The port is needed too: one host can hold several connections, and the address alone
        // could pick another request's socket.
        if (host != req.remote_addr || port != req.remote_port) continue;
        linger l{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
        shutdown(fd, SHUT_RDWR);
        return true;
    }
    return false;
}

}  // namespace

std::optional<Fault> faultFromName(const std::string& name) {
    for (auto& [f, n] : kNames)
        if (name == n) return f;
    return std::nullopt;
}

const char* faultName(Fault fault) {
    for (auto& [f, n] : kNames)
        if (f == fault) return n;
    return "none";
}

std::vector<std::string> faultNames() {
    std::vector<std::string> v;
    for (auto& [f, n] : kNames) v.push_back(n);
    return v;
}

void Faults::set(const std::string& path, Fault fault) {
    std::lock_guard lock(mutex_);
    // None is never stored, so all() lists just the paths that have a fault.
    if (fault == Fault::None)
        faults_.erase(path);
    else
        faults_[path] = fault;
}

Fault Faults::get(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = faults_.find(path);
    return it == faults_.end() ? Fault::None : it->second;
}

std::map<std::string, Fault> Faults::all() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

void Faults::clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

void Faults::releaseStalls() {
    std::lock_guard lock(mutex_);
    // Nothing sets this back to false, so a stall that begins later also ends at once.
    stopping_ = true;
    wake_.notify_all();
}

bool Faults::apply(const httplib::Request& req, httplib::Response& res) {
    switch (get(req.path)) {
        case Fault::None: return false;
        case Fault::Refused:
            resetConnection(req);
            res.status = 503;  // never reaches the client
            return true;
        case Fault::NotFound:
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return true;
        case Fault::ServerError:
            res.status = 500;
            res.set_content("internal error\n", "text/plain");
            return true;
        case Fault::Stall: {
            std::unique_lock lock(mutex_);
            // The wait gives up the mutex while it sleeps, so other requests can still use the
            // table.
            wake_.wait_for(lock, std::chrono::duration<double>(kStallSeconds), [this] { return stopping_; });
            res.status = 503;
            return true;
        }
        case Fault::Close: {
            static const std::string half(512, 'x');
            res.set_content_provider(1024, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
                // With 1024 bytes declared, the call at offset 0 writes 512 and the call at offset
                // 512 stops.
                if (offset >= half.size()) return false;  // closes the connection mid-body
                return sink.write(half.data() + offset, half.size() - offset);
            });
            return true;
        }
        case Fault::Html:
            res.status = 200;
            res.set_content("<!DOCTYPE html><html><body><h1>Service unavailable</h1></body></html>\n", "text/html");
            return true;
    }
    return false;
}

}  // namespace pps
