#include "server/Faults.h"

#include "server/Http.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>

namespace pps {

namespace {

const std::pair<Fault, const char*> kNames[] = {
    {Fault::None, "none"},   {Fault::Refused, "refused"}, {Fault::NotFound, "404"}, {Fault::ServerError, "500"},
    {Fault::Stall, "stall"}, {Fault::Close, "close"},     {Fault::Html, "html"},    {Fault::Huge, "huge"},
};

// Resets the connection being served (linger 0), so the client sees a reset before any answer.
void resetConnection() {
    int fd = currentConnection();
    if (fd < 0) return;
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
    shutdown(fd, SHUT_RDWR);
}

std::vector<std::string> segments(const std::string& path) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        if (end > at) out.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// How closely a fault's path covers a request path: -1 not at all, else the number of segments
// it matched (more is closer). A fault's path covers the requests below it ("/dlc" covers
// "/dlc/album_3.zip"), and a segment written "{name}" stands for any one segment.
int coverage(const std::string& faultPath, const std::vector<std::string>& request) {
    const auto wanted = segments(faultPath);
    if (wanted.size() > request.size()) return -1;
    for (size_t i = 0; i < wanted.size(); ++i) {
        const bool any = wanted[i].size() >= 2 && wanted[i].front() == '{' && wanted[i].back() == '}';
        if (!any && wanted[i] != request[i]) return -1;
    }
    return int(wanted.size());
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
    if (auto it = faults_.find(path); it != faults_.end()) return it->second;
    const auto request = segments(path);
    Fault best = Fault::None;
    int bestCoverage = -1;
    for (const auto& [p, f] : faults_)
        if (int c = coverage(p, request); c > bestCoverage) {
            bestCoverage = c;
            best = f;
        }
    return best;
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
            resetConnection();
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
            // A stall holds a worker only while its client waits, and never more than
            // kMaxStalls of them: past that the client sees a reset, so other requests (the
            // control endpoint above all) always find a worker.
            std::unique_lock lock(mutex_);
            if (stalls_ >= kMaxStalls) {
                lock.unlock();
                resetConnection();
                res.status = 503;
                return true;
            }
            ++stalls_;
            const int sock = currentConnection();
            const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStallSeconds);
            while (!stopping_ && !peerGone(sock) && std::chrono::steady_clock::now() < end)
                wake_.wait_for(lock, std::chrono::milliseconds(100));
            --stalls_;
            res.status = 503;
            return true;
        }
        case Fault::Close: {
            static const std::string half(512, 'x');
            res.set_content_provider(1024, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset >= half.size()) return false;  // closes the connection mid-body
                return sink.write(half.data() + offset, half.size() - offset);
            });
            return true;
        }
        case Fault::Html:
            res.status = 200;
            res.set_content("<!DOCTYPE html><html><body><h1>Service unavailable</h1></body></html>\n", "text/html");
            return true;
        case Fault::Huge:
            res.status = 200;
            res.set_content_provider(
                kHugeBytes, "text/plain", [](size_t offset, size_t length, httplib::DataSink& sink) {
                    static const std::string block(64 * 1024, 'O');
                    return sink.write(block.data(), std::min(block.size(), std::min(length, kHugeBytes - offset)));
                });
            return true;
    }
    return false;
}

}  // namespace pps
