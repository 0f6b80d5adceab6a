/*
 * Starts the pp-services program as a child process and talks to it over HTTP on 127.0.0.1. The
 * constructor reads the child's standard output through a pipe until the first full line, and
 * takes from it the port and the token that get() and post() send with each request. stop(),
 * kill9() and the destructor share end(), which uses pid_ to tell whether there is still a child
 * to end.
 */
#include "tests/support/ServicesProcess.h"

#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace testsupport {

// An empty path selects the object's own temporary folder, data_.
ServicesProcess::ServicesProcess() : ServicesProcess(std::filesystem::path()) {}

ServicesProcess::ServicesProcess(const std::filesystem::path& dataDir) {
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string prog = std::string(PP_BINARY_DIR) + "/pp-services";
    std::string dir = (dataDir.empty() ? data_.path() : dataDir).string();
    std::vector<std::string> args = {prog, "--port", "0", "--data-dir", dir};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until posix_spawn
    // has returned.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, read() reports end of file when the child exits early,
    // and the loop need not run to its deadline.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        ADD_FAILURE() << "cannot start " << prog;
        return;
    }
    pid_ = pid;
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // The 100 ms limit brings a silent child back to the deadline test.
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        ssize_t n = read(fds[0], buf, sizeof(buf));
        if (n <= 0) break;
        line.append(buf, size_t(n));
    }
    close(fds[0]);
    // "pp-services listening on 127.0.0.1:<port> token <token>"
    static const std::string kListening = "listening on 127.0.0.1:", kToken = " token ";
    auto at = line.find(kListening), tokenAt = line.find(kToken);
    if (at == std::string::npos || tokenAt == std::string::npos) {
        ADD_FAILURE() << "pp-services did not start: " << line;
        stop();
        return;
    }
    port_ = std::stoi(line.substr(at + kListening.size()));
    token_ = line.substr(tokenAt + kToken.size(), line.find('\n') - tokenAt - kToken.size());
}

ServicesProcess::~ServicesProcess() { stop(); }

void ServicesProcess::kill9() { end(SIGKILL); }

std::string ServicesProcess::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

void ServicesProcess::stop() { end(SIGTERM); }

void ServicesProcess::end(int signal) {
    // A second call does nothing. The test also matters because kill() with 0 or -1 would signal
    // whole groups of processes.
    if (pid_ <= 0) return;
    kill(pid_, signal);
    int status = 0;
    // Waiting reaps the child, so it is gone before a next run opens the same data folder.
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

nlohmann::json ServicesProcess::get(const std::string& path) const {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(5);
    c.set_read_timeout(5);
    auto r = c.Get(path.c_str(), {{"X-PP-Token", token_}});
    if (!r || r->status != 200) return nullptr;
    // Without exceptions, a body that is not JSON gives a discarded value, whose is_object() is
    // false.
    return nlohmann::json::parse(r->body, nullptr, false);
}

nlohmann::json ServicesProcess::post(const std::string& path, const nlohmann::json& body) const {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(5);
    c.set_read_timeout(5);
    auto r = c.Post(path.c_str(), {{"X-PP-Token", token_}}, body.dump(), "application/json");
    // Unlike get(), any HTTP status is accepted and its body parsed.
    if (!r) return nullptr;
    return nlohmann::json::parse(r->body, nullptr, false);
}

bool ServicesProcess::setFault(const std::string& path, const std::string& fault) const {
    auto r = post("/_control/fault", {{"path", path}, {"fault", fault}});
    return r.is_object() && r.value("ok", false);
}

nlohmann::json ServicesProcess::events() const {
    auto r = get("/_control/events");
    return r.is_object() ? r["events"] : nlohmann::json::array();
}

nlohmann::json ServicesProcess::received() const {
    auto r = get("/_control/received");
    return r.is_object() ? r["received"] : nlohmann::json::array();
}

}  // namespace testsupport
