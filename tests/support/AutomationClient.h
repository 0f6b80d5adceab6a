#pragma once
// A client of the game's automation channel for end-to-end tests: starts the built game (or
// connects to an engine of this process), sends one JSON request per line and reads its answer.
//
// Every wait is bounded: a game that hangs or dies makes a request fail with
// {"ok":false,"error":"client: ..."} instead of hanging the test. A game started here is killed
// (and reaped) when the client is destroyed, and also when the thread that spawned it dies.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

class AutomationClient {
public:
    using Ms = std::chrono::milliseconds;

#ifdef PP_BINARY_DIR
    // The built game (PP_BINARY_DIR is defined for the test executables, not for this library).
    static std::string gameBinary() { return PP_BINARY_DIR "/puzzle-parade"; }
#endif

    // Starts `binary` with `args` (which should hold "--automation 0"), waits for its line
    // "Automation listening on 127.0.0.1:<port> token <token>" on stderr and connects. Null when
    // that fails, with the reason and the game's stderr in `error`. Every connection (connect,
    // reconnect) opens with {"cmd":"hello","token":...}, so requests and raw lines need no token.
    // With PP_E2E_PREFS set in the environment ("key=int,key=int", e.g.
    // "parents_calm_motion=1") those preferences are written into the "--data-dir" folder first,
    // so the same plays can run again with a parents' choice switched on.
    static std::unique_ptr<AutomationClient> spawn(const std::string& binary, const std::vector<std::string>& args,
                                                   std::string* error = nullptr, Ms timeout = Ms(30000));
    // How spawnGame() starts the built game: headless, its automation channel on a free port,
    // with `seed`, its data in `dataDir`, then `firstScene` and `servicesUrl` when they are set,
    // then `extra`.
    struct GameStart {
        std::string dataDir;
        std::string firstScene;
        std::string servicesUrl;
        int seed = 1;
        std::vector<std::string> extra;
    };
    // The built game started so; a game that does not start fails the test (null then).
    static std::unique_ptr<AutomationClient> spawnGame(const GameStart& start);
    // Connects to a game already listening on 127.0.0.1:port (an engine of this process, whose
    // token it asks the channel for).
    static std::unique_ptr<AutomationClient> connect(int port, std::string* error = nullptr, Ms timeout = Ms(5000));

    ~AutomationClient();
    AutomationClient(const AutomationClient&) = delete;
    AutomationClient& operator=(const AutomationClient&) = delete;

    // Sends one request and returns its answer. A timeout, a closed connection or an answer that is
    // not JSON give {"ok":false,"error":"client: ..."}; after a timeout the connection is closed
    // (a late answer would otherwise be taken for the next request's).
    nlohmann::json request(const nlohmann::json& req, Ms timeout = Ms(20000));

    // Raw access for malformed input: sends the bytes as they are / reads one answer line.
    bool sendRaw(std::string_view bytes, Ms timeout = Ms(20000));
    std::optional<std::string> readLine(Ms timeout = Ms(20000));

    // Closes the connection; connects again to the same port.
    void disconnect();
    bool reconnect(Ms timeout = Ms(5000));
    bool connected() const { return fd_ >= 0; }

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // A spawned game: its exit code (128 + signal when killed by one), or empty when it has not
    // exited within `timeout`.
    std::optional<int> waitForExit(Ms timeout = Ms(10000));
    // What the spawned game wrote to stderr so far.
    std::string stderrText() const;

private:
    AutomationClient() = default;
    bool open(Ms timeout, std::string* error);
    void readStderr(int fd);

    int fd_ = -1;
    int port_ = 0;
    std::string token_;
    std::string in_;  // received bytes not yet returned as a line

    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    std::thread stderrThread_;
    std::atomic<bool> stopStderr_{false};
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::string stderr_;
    bool stderrClosed_ = false;
};

// Every loaded object of the game's scene tree by path (the "tree" request).
std::map<std::string, nlohmann::json> treeOf(AutomationClient& game);
// The centre [x, y] of a screen rectangle [x, y, w, h] as the tree reports it.
nlohmann::json centre(const nlohmann::json& rect);
// The trace events since `mark`; moves `mark` on past them.
std::vector<nlohmann::json> traceSince(AutomationClient& game, uint64_t& mark);
// The locale a game spawned in this scope reads its device language from (LC_ALL, LC_MESSAGES and
// LANG set to `locale`); the old values come back at the end of the scope.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* locale);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// The preferences of a player who installed the game long ago and answered the first questions
// (for a data folder's "prefs.json").
extern const char* const kAnsweredPrefs;
// Steps the game a few frames at a time on real time (the network and the start-up checks run
// beside the frames) until `done` holds or `seconds` have passed; returns done().
bool stepUntil(AutomationClient& game, const std::function<bool()>& done, double seconds = 20);

}  // namespace testsupport
