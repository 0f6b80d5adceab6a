#pragma once
// The transport of the automation channel: line-delimited requests and answers over TCP on
// 127.0.0.1 only, served by one network thread of its own.
//
// One client at a time: later clients wait until the current one disconnects.
// One request in flight: the thread reads a line, hands it to the main thread (takeRequest) and
// writes the answer given with answer() before it reads the next line, so answers come back in
// request order. A trailing "\r" is dropped and blank lines are skipped. A line longer than
// kMaxLine is answered with an error by the network thread itself and skipped up to its end,
// without ever holding more than kMaxLine bytes. Nothing a client sends or fails to send blocks
// the main thread; a client that stops reading is dropped after a send timeout.
//
// Only the user who started the game may drive it: start() draws a random token, which the game
// prints with its port. The first line of every connection must be {"cmd":"hello","token":T};
// anything else, or a wrong token, is answered with an error and the connection is closed. The
// network thread checks it, so the main thread never sees a request of an unknown client. A client
// that sends nothing for the idle timeout (or no hello within the hello timeout) is told so and
// dropped, so it cannot hold the channel from the next one.
//
// Hellos are read from every waiting connection at once, each within kHelloTimeout and at most
// kMaxHello bytes; of more than kMaxPending connections yet to say hello the oldest is dropped.
// So another local user, who cannot know the token, can neither drive the game nor keep its owner
// out by holding connections open: the owner's hello is read as soon as it arrives.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace eng {

class AutomationServer {
public:
    static constexpr size_t kMaxLine = size_t(1) << 20;  // bytes, without the newline
    static constexpr std::chrono::milliseconds kHelloTimeout{2000};
    static constexpr size_t kMaxHello = 4096;  // bytes before the hello's newline
    static constexpr size_t kMaxPending = 64;  // connections yet to say hello
    static constexpr int kBacklog = 128;
    static constexpr std::chrono::milliseconds kIdleTimeout{120000};

    AutomationServer();
    ~AutomationServer();
    AutomationServer(const AutomationServer&) = delete;
    AutomationServer& operator=(const AutomationServer&) = delete;

    // Listens on 127.0.0.1:port (0: a free port chosen by the system) and starts the thread.
    // False, with a reason in `error`, when the port cannot be had.
    bool start(int port, std::string& error);
    // Ends the thread: an answer already given is written first. Idempotent; the destructor calls it.
    void stop();
    // The port listened on (after a successful start).
    int port() const { return port_; }
    // The token a client must present (32 hex digits, after a successful start).
    const std::string& token() const { return token_; }
    // Before start(): shorter timeouts, for tests.
    void setTimeouts(std::chrono::milliseconds hello, std::chrono::milliseconds idle) {
        helloTimeout_ = hello;
        idleTimeout_ = idle;
    }

    // Main thread. The request that arrived and waits for its answer, once; empty when none did.
    std::optional<std::string> takeRequest();
    // Blocks up to `timeout` until a request waits to be taken (true); sleeps, never spins.
    bool waitForRequest(std::chrono::milliseconds timeout);
    // Answers the request taken last: one line, without a newline. Dropped if its client has left.
    void answer(std::string line);

private:
    void threadMain();
    // Serves a client that said hello; `buffer` holds what it sent after its hello line.
    void serveClient(int fd, std::string buffer);
    // Hands a request line to the main thread and waits for its answer; empty when stopping.
    std::optional<std::string> exchange(std::string line);
    enum class Wait { Readable, Stopping, TimedOut };
    // Waits until fd is readable, stop was asked for, or `timeout` passed (negative: no limit).
    Wait waitReadable(int fd, std::chrono::milliseconds timeout);
    // The answer to a line of a client that has not said hello yet; sets `welcome` when it did.
    std::string greet(const std::string& line, bool& welcome) const;
    static bool sendLine(int fd, std::string_view line);
    bool stopping();

    int listenFd_ = -1;
    int wakeRead_ = -1, wakeWrite_ = -1;  // a pipe that wakes the thread's poll() on stop
    int port_ = 0;
    std::string token_;
    std::chrono::milliseconds helloTimeout_ = kHelloTimeout;
    std::chrono::milliseconds idleTimeout_ = kIdleTimeout;
    std::thread thread_;

    std::mutex mutex_;
    std::condition_variable cv_;
    bool stopping_ = false;
    std::optional<std::string> request_;  // arrived, not yet taken by the main thread
    std::optional<std::string> answer_;   // given by the main thread, not yet written
};

}  // namespace eng
