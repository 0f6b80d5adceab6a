#pragma once
// An HTTP server on 127.0.0.1 (random free port) for tests, run in-process.
//
// Routes are matched on the exact path (query string ignored) for GET and POST; unknown paths
// answer 404. Routes may be added or replaced while the server runs. Every request is recorded
// before it is answered. stop() (also the destructor) releases stalled handlers and returns
// quickly: connections are never kept alive, so no idle client can hold it up.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace eng {
class WebRequest;
}

namespace testsupport {

class TestHttpServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "text/plain";
        std::vector<std::pair<std::string, std::string>> headers;
        double delaySeconds = 0;       // wait before answering (cut short by stop())
        std::size_t maxBodyBytes = 0;  // > 0: a longer request body is answered 413 instead
    };

    struct Received {
        std::string method;
        std::string path;
        std::string body;
        std::multimap<std::string, std::string> headers;  // names in lower case
        // First value of a header (name case-insensitive); empty when absent.
        std::string header(const std::string& name) const;
    };

    // Binds and starts serving before returning.
    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" + path.
    std::string url(const std::string& path) const;

    void reply(const std::string& path, Reply reply);
    void reply(const std::string& path, int status, std::string body) {
        Reply r;
        r.status = status;
        r.body = std::move(body);
        reply(path, std::move(r));
    }
    // Accepts the request and never answers (until stop()).
    void stall(const std::string& path);
    // Sends the headers (Content-Length: declaredLength) and sentBytes of the body, then goes
    // silent until stop().
    void stallMidBody(const std::string& path, std::size_t declaredLength, std::size_t sentBytes);
    // Declares Content-Length: declaredLength, sends `sent` (shorter) and closes the connection.
    void truncated(const std::string& path, std::size_t declaredLength, std::string sent);
    // A streamed body of `length` bytes (a repeating pattern, see patternByte) sent in chunks
    // with a pause between them; with knownLength false it is sent chunked (no Content-Length).
    void large(const std::string& path, std::size_t length, std::size_t chunkBytes = 64 * 1024, double pauseSeconds = 0,
               bool knownLength = true);
    static std::uint8_t patternByte(std::size_t offset) { return static_cast<std::uint8_t>(offset * 7 + 3); }

    // Requests received so far, in arrival order.
    std::vector<Received> received() const;
    std::size_t receivedCount() const;

    void stop();

private:
    struct Route;
    struct Impl;

    // Sleeps for `seconds` or until stop(); false when stopped.
    bool pause(double seconds);

    std::unique_ptr<Impl> impl_;
    int port_ = -1;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::map<std::string, std::shared_ptr<Route>> routes_;
    std::vector<Received> received_;
};

// Calls eng::NetworkThread::pollMain() until the request is done or `seconds` pass, as the
// frame loop would; returns isDone(). For tests that run without an engine.
bool pumpUntilDone(eng::WebRequest& request, double seconds = 10.0);

}  // namespace testsupport
