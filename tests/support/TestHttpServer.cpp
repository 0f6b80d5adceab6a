/*
 * Serves scripted replies, including slow, stalled and broken ones, from a background thread of
 * the test process. The route methods build a Route and put it into routes_ under mutex_;
 * Impl::handle records each request, looks up its route under the same mutex and then answers
 * without holding it. All waiting goes through pause(), which stop() interrupts by setting
 * stopping_. That flag is never cleared, so a stopped server stays stopped.
 */
#include "tests/support/TestHttpServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

#include "engine/net/NetworkThread.h"
#include "engine/net/WebRequest.h"

namespace testsupport {

namespace {
std::string lower(std::string s) {
    // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
    // which it does not accept.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
}  // namespace

// One scripted answer. Fixed uses reply; StallMidBody uses declaredLength and sentBytes; Truncated
// uses declaredLength and sent; Large uses length, chunkBytes, pauseSeconds and knownLength. A
// Route is filled in before it enters routes_ and is read without the lock afterwards, so it must
// not be changed once it is there. To alter an answer, put a new Route in its place.
struct TestHttpServer::Route {
    enum class Kind { Fixed, Stall, StallMidBody, Truncated, Large };
    Kind kind = Kind::Fixed;
    Reply reply;
    std::size_t declaredLength = 0;
    std::size_t sentBytes = 0;
    std::string sent;
    std::size_t length = 0;
    std::size_t chunkBytes = 0;
    double pauseSeconds = 0;
    bool knownLength = true;
};

// Keeps httplib out of the header. Being nested, it can also reach the private members of
// TestHttpServer.
struct TestHttpServer::Impl {
    httplib::Server server;

    static void handle(TestHttpServer& self, const httplib::Request& req, httplib::Response& res) {
        Received r;
        r.method = req.method;
        r.path = req.path;
        r.body = req.body;
        for (const auto& [name, value] : req.headers) r.headers.emplace(lower(name), value);
        // The shared pointer keeps the route alive for this request even if a test replaces it in
        // the map meanwhile.
        std::shared_ptr<Route> route;
        {
            // The lock must end with this block: pause() takes the same mutex, which is not
            // recursive, and a waiting handler would otherwise block every other request.
            std::lock_guard lock(self.mutex_);
            self.received_.push_back(std::move(r));
            auto it = self.routes_.find(req.path);
            if (it != self.routes_.end()) route = it->second;
        }
        if (!route) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        const std::string octets = "application/octet-stream";
        switch (route->kind) {
            case Route::Kind::Fixed:
                // The result of pause() is ignored, so a stop() during the delay makes the answer
                // come sooner and does not cancel it.
                if (route->reply.delaySeconds > 0) self.pause(route->reply.delaySeconds);
                if (route->reply.maxBodyBytes > 0 && req.body.size() > route->reply.maxBodyBytes) {
                    res.status = 413;
                    res.set_content("too large", "text/plain");
                    return;
                }
                res.status = route->reply.status;
                for (const auto& [name, value] : route->reply.headers) res.set_header(name, value);
                res.set_content(route->reply.body, route->reply.contentType);
                return;
            case Route::Kind::Stall:
                // A negative time waits for stop() alone; the 503 is set only after that.
                self.pause(-1);
                res.status = 503;
                return;
            case Route::Kind::StallMidBody:
                // httplib calls the provider after handle() has returned, with offset counting the
                // bytes already sent, so the lambda holds its own reference to the route. With
                // 1000 declared and 300 to send, the first call writes bytes 0 to 299, and the
                // next arrives with offset 300 and waits. If both numbers are equal the body is
                // complete and nothing stalls.
                res.set_content_provider(route->declaredLength, octets,
                                         [&self, route](size_t offset, size_t, httplib::DataSink& sink) {
                                             if (offset < route->sentBytes) {
                                                 std::string part;
                                                 for (size_t i = offset; i < route->sentBytes; ++i)
                                                     part.push_back(char(patternByte(i)));
                                                 return sink.write(part.data(), part.size());
                                             }
                                             self.pause(-1);
                                             // False tells httplib to give up the response, which
                                             // ends the connection short of the declared length.
                                             return false;
                                         });
                return;
            case Route::Kind::Truncated:
                res.set_content_provider(
                    route->declaredLength, octets, [route](size_t offset, size_t, httplib::DataSink& sink) {
                        if (offset >= route->sent.size()) return false;  // close
                        return sink.write(route->sent.data() + offset, route->sent.size() - offset);
                    });
                return;
            case Route::Kind::Large: {
                auto chunkAt = [route](size_t offset) {
                    // The last chunk is shorter: 150000 bytes in chunks of 65536 go out as 65536,
                    // 65536 and 18928. The offset must not exceed the length, or the unsigned
                    // subtraction would wrap.
                    size_t n = std::min(route->chunkBytes, route->length - offset);
                    std::string chunk(n, '\0');
                    // The pattern depends on the position in the whole body, so the chunk size
                    // does not alter the content a test compares with.
                    for (size_t i = 0; i < n; ++i) chunk[i] = char(patternByte(offset + i));
                    return chunk;
                };
                if (route->knownLength) {
                    res.set_content_provider(route->length, octets,
                                             [&self, route, chunkAt](size_t offset, size_t, httplib::DataSink& sink) {
                                                 // There is no pause before the first chunk. False
                                                 // from pause() means the server is stopping, and the
                                                 // transfer is abandoned.
                                                 if (offset > 0 && !self.pause(route->pauseSeconds)) return false;
                                                 std::string chunk = chunkAt(offset);
                                                 return sink.write(chunk.data(), chunk.size());
                                             });
                } else {
                    res.set_chunked_content_provider(octets,
                                                     [&self, route, chunkAt](size_t offset, httplib::DataSink& sink) {
                                                         // Without a declared length httplib cannot tell
                                                         // where the body ends, so done() must write the
                                                         // closing chunk. Returning false here would look
                                                         // like a broken transfer.
                                                         if (offset >= route->length) {
                                                             sink.done();
                                                             return true;
                                                         }
                                                         if (offset > 0 && !self.pause(route->pauseSeconds))
                                                             return false;
                                                         std::string chunk = chunkAt(offset);
                                                         return sink.write(chunk.data(), chunk.size());
                                                     });
                }
                return;
            }
        }
    }
};

std::string TestHttpServer::Received::header(const std::string& name) const {
    auto it = headers.find(lower(name));
    return it == headers.end() ? std::string() : it->second;
}

TestHttpServer::TestHttpServer() : impl_(std::make_unique<Impl>()) {
    httplib::Server& svr = impl_->server;
    // One request per connection: stop() would otherwise wait for idle keep-alive clients.
    svr.set_keep_alive_max_count(1);
    svr.set_keep_alive_timeout(1);
    // These limits bound how long a client that stops sending or reading can hold a handler, and
    // with it stop().
    svr.set_read_timeout(2, 0);
    svr.set_write_timeout(2, 0);
    // httplib runs handlers on several threads at once, which is why the shared state has a mutex.
    // Both patterns match every path, so the choice of route is left to handle().
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { Impl::handle(*this, req, res); };
    svr.Get(".*", handler);
    svr.Post(".*", handler);
    // Binding happens before the thread starts, so port_ is known when the constructor returns,
    // and a failure throws while there is no thread to join.
    port_ = svr.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("TestHttpServer: cannot bind 127.0.0.1");
    thread_ = std::thread([this] { impl_->server.listen_after_bind(); });
    // stop() is a no-op until the accept loop runs; wait for it so stop() always works.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!svr.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestHttpServer::~TestHttpServer() { stop(); }

std::string TestHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void TestHttpServer::reply(const std::string& path, Reply reply) {
    auto route = std::make_shared<Route>();
    route->reply = std::move(reply);
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
}

void TestHttpServer::stall(const std::string& path) {
    auto route = std::make_shared<Route>();
    route->kind = Route::Kind::Stall;
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
}

void TestHttpServer::stallMidBody(const std::string& path, std::size_t declaredLength, std::size_t sentBytes) {
    auto route = std::make_shared<Route>();
    route->kind = Route::Kind::StallMidBody;
    route->declaredLength = declaredLength;
    // Limiting the count keeps the provider from writing more than Content-Length promises.
    route->sentBytes = std::min(sentBytes, declaredLength);
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
}

void TestHttpServer::truncated(const std::string& path, std::size_t declaredLength, std::string sent) {
    auto route = std::make_shared<Route>();
    route->kind = Route::Kind::Truncated;
    route->declaredLength = declaredLength;
    route->sent = std::move(sent);
    if (route->sent.size() > declaredLength) route->sent.resize(declaredLength);
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
}

void TestHttpServer::large(const std::string& path, std::size_t length, std::size_t chunkBytes, double pauseSeconds,
                           bool knownLength) {
    auto route = std::make_shared<Route>();
    route->kind = Route::Kind::Large;
    route->length = length;
    // A chunk of zero bytes would never advance the offset, so at least one byte is sent each
    // time.
    route->chunkBytes = std::max<std::size_t>(1, chunkBytes);
    route->pauseSeconds = pauseSeconds;
    route->knownLength = knownLength;
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
}

std::vector<TestHttpServer::Received> TestHttpServer::received() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, because handler threads may append to the list as soon as the lock is
    // released.
    return received_;
}

std::size_t TestHttpServer::receivedCount() const {
    std::lock_guard lock(mutex_);
    return received_.size();
}

bool TestHttpServer::pause(double seconds) {
    std::unique_lock lock(mutex_);
    if (seconds < 0) {
        stopped_.wait(lock, [this] { return stopping_; });
    } else {
        // The predicate lets a wait end early on stop() and ignores spurious wakeups. A time of
        // zero returns at once but still reports whether the server is stopping.
        stopped_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
    }
    return !stopping_;
}

// The order matters. Handlers in pause() are released first, since the join waits for the server
// loop and its running handlers, and a stalled one would hold it forever. Setting the flag under
// the mutex means no waiter can miss the notification. The joinable() test makes a repeated call
// harmless, as when the destructor follows an explicit stop().
void TestHttpServer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    impl_->server.stop();
    if (thread_.joinable()) thread_.join();
}

bool pumpUntilDone(eng::WebRequest& request, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Polling comes before both tests, so even a limit of zero seconds polls once, and a
        // request finished by the last poll counts as done.
        eng::NetworkThread::pollMain();
        if (request.isDone()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace testsupport
