/*
 * Starts the game as a child process, or reaches one that already runs, and drives it over a
 * loopback socket with one line of JSON each way. spawn() forks the binary, a reader thread
 * gathers its stderr, and the port and token found there let open() connect and say hello. From
 * then on request() pairs one sent line with one read line. The mutex covers the stderr text and
 * its closed flag; socket, input buffer and process id have no lock, so one thread at a time may
 * use a client.
 */
#include "tests/support/AutomationClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>

#include "engine/automation/Automation.h"
#include "engine/data/Preferences.h"

namespace testsupport {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// Cut off at 0 because poll() takes a negative timeout as waiting without end.
int msLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Has the shape of a refusal from the game, so callers can test "ok" alone; the prefix tells which
// side failed.
json clientError(const std::string& what) { return {{"ok", false}, {"error", "client: " + what}}; }

// PP_E2E_PREFS ("key=int,key=int") into the data folder named by "--data-dir", if both are given.
void writeEnvironmentPrefs(const std::vector<std::string>& args) {
    const char* choices = std::getenv("PP_E2E_PREFS");
    if (!choices || !*choices) return;
    auto at = std::find(args.begin(), args.end(), "--data-dir");
    if (at == args.end() || std::next(at) == args.end()) return;
    eng::Preferences prefs(std::filesystem::path(*std::next(at)) / eng::Preferences::kFileName);
    std::string all = choices;
    // For "a=1,b=2" the items start at 0 and 4, and start then becomes 8, past the size of 7,
    // which ends the loop. Items without '=' or with an empty key are skipped, and a value that is
    // no number is stored as 0.
    for (size_t start = 0; start <= all.size();) {
        size_t end = all.find(',', start);
        if (end == std::string::npos) end = all.size();
        std::string item = all.substr(start, end - start);
        size_t eq = item.find('=');
        if (eq != std::string::npos && eq > 0) prefs.setInt(item.substr(0, eq), std::atoi(item.c_str() + eq + 1));
        start = end + 1;
    }
    prefs.save();
}

}  // namespace

std::unique_ptr<AutomationClient> AutomationClient::spawnGame(const GameStart& start) {
    // Port 0 is passed here; the port actually in use is read from the game's stderr in spawn().
    std::vector<std::string> args = {"--headless", "--automation", "0", "--seed", std::to_string(start.seed),
                                     "--data-dir", start.dataDir};
    if (!start.firstScene.empty()) args.insert(args.end(), {"--first-scene", start.firstScene});
    if (!start.servicesUrl.empty()) args.insert(args.end(), {"--services-url", start.servicesUrl});
    args.insert(args.end(), start.extra.begin(), start.extra.end());
    std::string error;
    auto game = spawn(gameBinary(), args, &error);
    // A failed start marks the test as failed but does not stop it, so the caller still gets a
    // null pointer to deal with.
    EXPECT_TRUE(game) << error;
    return game;
}

std::unique_ptr<AutomationClient> AutomationClient::spawn(const std::string& binary,
                                                          const std::vector<std::string>& args, std::string* error,
                                                          Ms timeout) {
    // Done before the fork, so the choices are on disk by the time the game starts.
    writeEnvironmentPrefs(args);
    std::unique_ptr<AutomationClient> c(new AutomationClient());
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the started game, apart from the copy that dup2
    // makes as its stderr. A stray write end held elsewhere would keep the reader from seeing the
    // end of the stream.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        if (error) *error = std::string("pipe: ") + std::strerror(errno);
        return nullptr;
    }
    // Everything execv needs is built before the fork, since the child must not allocate. The
    // pointers in argv lead into these strings, so argv0 must not change once they are taken.
    std::vector<std::string> argv0{binary};
    argv0.insert(argv0.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv0) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) {
        if (error) *error = std::string("fork: ") + std::strerror(errno);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return nullptr;
    }
    if (pid == 0) {
        // Child: async-signal-safe calls only. Dies with the test process, whatever kills that.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that dies after prctl; if it died earlier, the
        // parent id has changed and the child leaves by itself. Linux ties the signal to the
        // thread that forked, so spawn() needs a calling thread that outlives the game.
        if (::getppid() != parent) ::_exit(127);
        int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
        }
        ::dup2(pipeFds[1], 2);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // Stored before the steps that can still fail, so that the destructor ends and reaps the child
    // on every return below.
    c->pid_ = pid;
    int readFd = pipeFds[0];
    // The plain pointer stays valid when the unique_ptr is handed on, as the object itself does
    // not move, and the destructor joins the thread.
    c->stderrThread_ = std::thread([raw = c.get(), readFd] { raw->readStderr(readFd); });

    // The port line; the game may log before it.
    static const std::regex kListening(R"(Automation listening on 127\.0\.0\.1:(\d+) token ([0-9a-f]+))");
    auto deadline = Clock::now() + timeout;
    {
        // Declared after c, so an early return releases the lock before the destructor joins the
        // reader, which needs the same mutex to finish.
        std::unique_lock lock(c->mutex_);
        std::smatch m;
        bool found = c->cv_.wait_until(
            lock, deadline, [&] { return std::regex_search(c->stderr_, m, kListening) || c->stderrClosed_; });
        // The wait also ends when stderr closes, so an empty match has to be ruled out. The match
        // points into stderr_ and must be read while the lock is held, before the reader appends
        // more.
        if (found && !m.empty()) {
            c->port_ = std::stoi(m[1].str());
            c->token_ = m[2].str();
        } else {
            if (error)
                *error = std::string(c->stderrClosed_ ? "the game exited before listening" : "no port line in time") +
                         "; stderr:\n" + c->stderr_;
            return nullptr;  // the destructor kills and reaps the child
        }
    }
    // Connecting gets only what is left of the one timeout.
    if (!c->open(Ms(msLeft(deadline)), error)) return nullptr;
    return c;
}

std::unique_ptr<AutomationClient> AutomationClient::connect(int port, std::string* error, Ms timeout) {
    std::unique_ptr<AutomationClient> c(new AutomationClient());
    c->port_ = port;
    // There is no stderr to read here, so the token is looked up by port. No child belongs to this
    // client either, and waitForExit() has nothing to wait for.
    c->token_ = eng::Automation::tokenFor(port);
    if (!c->open(timeout, error)) return nullptr;
    return c;
}

AutomationClient::~AutomationClient() {
    disconnect();
    // A known exit code means the child was already reaped, and its id could by now belong to
    // another process.
    if (pid_ > 0 && !exitCode_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    }
    // Set after the child is gone. The reader looks at the flag at least every 100 ms while idle,
    // so the join is short even if the pipe stays open.
    stopStderr_ = true;
    if (stderrThread_.joinable()) stderrThread_.join();
}

void AutomationClient::readStderr(int fd) {
    char buf[4096];
    while (!stopStderr_) {
        // Polled with a timeout: a grandchild holding the pipe open must not keep us from ending.
        pollfd p{fd, POLLIN, 0};
        int n = ::poll(&p, 1, 100);
        if (n < 0 && errno != EINTR) break;
        // A timeout or an interrupted poll goes back to the loop condition, where the stop flag is
        // seen.
        if (n <= 0) continue;
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        std::lock_guard lock(mutex_);
        stderr_.append(buf, static_cast<size_t>(got));
        cv_.notify_all();
    }
    ::close(fd);
    std::lock_guard lock(mutex_);
    // Wakes spawn() at once when the game dies before printing its port, instead of leaving it to
    // wait out the timeout.
    stderrClosed_ = true;
    cv_.notify_all();
}

std::string AutomationClient::stderrText() const {
    // Returns a copy made under the lock, because the reader may be appending at the same time.
    std::lock_guard lock(mutex_);
    return stderr_;
}

bool AutomationClient::open(Ms timeout, std::string* error) {
    disconnect();
    auto deadline = Clock::now() + timeout;
    std::string last = "timeout";
    // The body runs at least once, so even a timeout of 0 makes one attempt. A failed connect is
    // tried again every 20 ms, as the game may not be listening yet.
    do {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            last = std::string("socket: ") + std::strerror(errno);
            break;
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port_));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            // Set first, because request() works on fd_.
            fd_ = fd;
            // Every connection opens with the token; its answer is not a request's.
            json welcome = request({{"cmd", "hello"}, {"token", token_}}, Ms(std::max(msLeft(deadline), 1000)));
            // A refused hello ends the call without another try: the other side did answer, and
            // the same token would be sent again.
            if (welcome["ok"] == true) return true;
            disconnect();
            if (error) *error = "hello refused: " + welcome.dump();
            return false;
        }
        last = std::string("connect: ") + std::strerror(errno);
        ::close(fd);
        std::this_thread::sleep_for(Ms(20));
    } while (Clock::now() < deadline);
    if (error) *error = "cannot connect to 127.0.0.1:" + std::to_string(port_) + ": " + last;
    return false;
}

void AutomationClient::disconnect() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Leftover bytes of the old connection would otherwise be read as the first answer on the next
    // one.
    in_.clear();
}

bool AutomationClient::reconnect(Ms timeout) { return open(timeout, nullptr); }

bool AutomationClient::sendRaw(std::string_view bytes, Ms timeout) {
    if (fd_ < 0) return false;
    auto deadline = Clock::now() + timeout;
    size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd p{fd_, POLLOUT, 0};
        int n = ::poll(&p, 1, msLeft(deadline));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
        // test process. MSG_DONTWAIT keeps the call from blocking past the deadline, and a partial
        // send just goes round the loop again.
        ssize_t w = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (w <= 0) return false;
        sent += static_cast<size_t>(w);
    }
    return true;
}

std::optional<std::string> AutomationClient::readLine(Ms timeout) {
    if (fd_ < 0) return std::nullopt;
    auto deadline = Clock::now() + timeout;
    while (true) {
        // The buffer is searched before the socket is polled, since one read can bring in more
        // than one line. With "a\nb" buffered, "a" is returned and "b" stays for the next call.
        size_t nl = in_.find('\n');
        if (nl != std::string::npos) {
            std::string line = in_.substr(0, nl);
            in_.erase(0, nl + 1);
            return line;
        }
        pollfd p{fd_, POLLIN, 0};
        int n = ::poll(&p, 1, msLeft(deadline));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        char buf[65536];
        ssize_t got = ::recv(fd_, buf, sizeof buf, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        in_.append(buf, static_cast<size_t>(got));
    }
}

json AutomationClient::request(const json& req, Ms timeout) {
    if (fd_ < 0) return clientError("not connected");
    auto deadline = Clock::now() + timeout;
    if (!sendRaw(req.dump() + "\n", timeout)) {
        disconnect();
        return clientError("cannot send");
    }
    std::optional<std::string> line = readLine(Ms(msLeft(deadline)));
    if (!line) {
        // Dropped on purpose: a late answer on the same connection would be taken as the answer to
        // the next request.
        disconnect();
        return clientError("no answer within " + std::to_string(timeout.count()) + " ms");
    }
    // Parsed with exceptions off, so bad text gives a discarded value. The connection stays open
    // in that case, because a whole line was consumed and the next answer still lines up.
    json answer = json::parse(*line, nullptr, false);
    if (answer.is_discarded() || !answer.is_object())
        return clientError("answer is not a JSON object: " + line->substr(0, 200));
    return answer;
}

std::optional<int> AutomationClient::waitForExit(Ms timeout) {
    // A child can be reaped only once, so the code is kept and later calls return it.
    if (exitCode_) return exitCode_;
    if (pid_ <= 0) return std::nullopt;
    auto deadline = Clock::now() + timeout;
    while (true) {
        int status = 0;
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            // Death by a signal is given as 128 plus its number, as shells do: SIGKILL, 9, becomes
            // 137.
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exitCode_;
        }
        if (r < 0 && errno != EINTR) return std::nullopt;
        // Looked at after waitpid, so a timeout of 0 still checks once.
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(Ms(10));
    }
}

std::map<std::string, nlohmann::json> treeOf(AutomationClient& game) {
    nlohmann::json r = game.request({{"cmd", "tree"}});
    std::map<std::string, nlohmann::json> out;
    // Keyed by path, so of two objects with the same path the later one remains. An answer without
    // "objects" gives an empty map.
    for (auto& o : r["objects"]) out[o["path"]] = o;
    return out;
}

nlohmann::json centre(const nlohmann::json& rect) {
    // The rect is x, y, width and height: [10, 20, 4, 6] gives [12, 23].
    return {rect[0].get<double>() + rect[2].get<double>() / 2, rect[1].get<double>() + rect[3].get<double>() / 2};
}

std::vector<nlohmann::json> traceSince(AutomationClient& game, uint64_t& mark) {
    nlohmann::json r = game.request({{"cmd", "trace"}, {"since", mark}});
    // Moves the caller's mark forward, so the next call returns only newer events. A client error
    // carries no mark, and the conversion then throws.
    mark = r["mark"];
    return r["events"].get<std::vector<nlohmann::json>>();
}

ScopedLocale::ScopedLocale(const char* locale) {
    // All three are set because LC_ALL outranks LC_MESSAGES, which outranks LANG; a leftover value
    // could win otherwise.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // An unset variable is kept apart from an empty one, so the destructor can unset it again.
        saved_[var] = v ? std::optional<std::string>(v) : std::nullopt;
        ::setenv(var, locale, 1);
    }
}

ScopedLocale::~ScopedLocale() {
    for (auto& [var, value] : saved_)
        if (value)
            ::setenv(var.c_str(), value->c_str(), 1);
        else
            ::unsetenv(var.c_str());
}

// The text of a preferences file with the first-open, policy and permission entries already set to
// 1. The first-open time is a fixed date and so does not depend on the clock.
const char* const kAnsweredPrefs =
    R"({"version": 1, "int": {"isFirstOpenApp": 1, "policy_agree": 1, "permissionNotice": 1},
    "float": {}, "string": {"isFirstOpenAppTime": "20200101000000"}})";

// Steps the game two frames at a time until the condition holds, with the limit in real seconds,
// not game time. The condition is tested before the first step and once more after the deadline,
// so a change made by the last step still counts.
bool stepUntil(AutomationClient& game, const std::function<bool()>& done, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        // A lost connection also answers with "ok" false, so the wait ends here instead of running
        // to the deadline.
        if (!game.request({{"cmd", "step"}, {"frames", 2}})["ok"].get<bool>()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

}  // namespace testsupport
