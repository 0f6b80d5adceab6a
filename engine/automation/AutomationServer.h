#pragma once
// The transport of the automation channel: line-delimited requests and answers over TCP on
// 127.0.0.1 only, served by one network thread of its own.
//
// One client at a time: later clients wait in the listen queue until the current one disconnects.
// One request in flight: the thread reads a line, hands it to the main thread (takeRequest) and
// writes the answer given with answer() before it reads the next line, so answers come back in
// request order. A trailing "\r" is dropped and blank lines are skipped. A line longer than
// kMaxLine is answered with an error by the network thread itself and skipped up to its end,
// without ever holding more than kMaxLine bytes. Nothing a client sends or fails to send blocks
// the main thread; a client that stops reading is dropped after a send timeout.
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

    // Main thread. The request that arrived and waits for its answer, once; empty when none did.
    std::optional<std::string> takeRequest();
    // Blocks up to `timeout` until a request waits to be taken (true); sleeps, never spins.
    bool waitForRequest(std::chrono::milliseconds timeout);
    // Answers the request taken last: one line, without a newline. Dropped if its client has left.
    void answer(std::string line);

private:
    void threadMain();
    void serveClient(int fd);
    // Hands a request line to the main thread and waits for its answer; empty when stopping.
    std::optional<std::string> exchange(std::string line);
    // Waits until fd is readable (true) or stop was asked for (false).
    bool waitReadable(int fd);
    static bool sendLine(int fd, std::string_view line);
    bool stopping();

    int listenFd_ = -1;
    int wakeRead_ = -1, wakeWrite_ = -1;  // a pipe that wakes the thread's poll() on stop
    int port_ = 0;
    std::thread thread_;

    std::mutex mutex_;
    std::condition_variable cv_;
    bool stopping_ = false;
    std::optional<std::string> request_;  // arrived, not yet taken by the main thread
    std::optional<std::string> answer_;   // given by the main thread, not yet written
};

}  // namespace eng
