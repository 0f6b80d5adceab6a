/*
 * Starts a chromedriver child process on a loopback port, opens one headless chromium session
 * through it, and turns each page action into a WebDriver HTTP request. The constructor must get
 * through fork, readiness polling and session creation in that order; a failure at any step leaves
 * a reason in error_ and session_ empty. The page methods put session_ into their URLs, so they
 * need a browser that came up. All traffic goes through call(), whose failures come back as JSON
 * values that are not objects, which is why callers test is_object() first.
 */
#include "tests/support/Browser.h"

#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace testsupport {

namespace {

constexpr const char* kElement = "element-6066-11e4-a52e-4f735466cecf";

// Binding with the port left at zero makes the kernel pick an unused one, which getsockname then
// reads back. Gives -1 when either step fails, and the constructor then skips the fork.
int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

}  // namespace

Browser::Browser() {
    port_ = freePort();
    const std::string portFlag = "--port=" + std::to_string(port_);
    pid_t pid = port_ > 0 ? fork() : -1;
    if (pid == 0) {
        // Its own process group, so the browser it starts ends with it; it ends with the test.
        setpgid(0, 0);
        // This setting survives execl, so it still applies to chromedriver.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int null = ::open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl("/usr/bin/chromedriver", "chromedriver", portFlag.c_str(), "--silent", static_cast<char*>(nullptr));
        // Reached only when execl fails; _exit skips the exit handlers and stdio buffers copied
        // from the test process. The parent notices through the readiness polling, not here.
        _exit(127);
    }
    if (pid < 0) {
        error_ = "cannot start chromedriver";
        return;
    }
    pid_ = pid;
    auto ready = [this] {
        nlohmann::json status = call("GET", "/status");
        return status.is_object() && status["value"].is_object() && status["value"].value("ready", false);
    };
    // Up to 100 tries with 100 ms pauses, so about ten seconds plus the time spent in the calls.
    for (int i = 0; i < 100 && !ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!ready()) {
        error_ = "chromedriver did not come up (scripts/install-deps.sh installs chromium and chromium-driver)";
        return;
    }
    // The machine's network is closed and the page is on loopback: nothing else may be reached.
    nlohmann::json flags = {"--headless",
                            "--disable-gpu",
                            "--disable-quic",
                            "--no-first-run",
                            "--disable-background-networking",
                            "--disable-component-update",
                            "--disable-sync",
                            "--user-data-dir=" + profile_.path().string()};
    if (geteuid() == 0) flags.push_back("--no-sandbox");  // chromium refuses to sandbox as root
    nlohmann::json caps = {
        {"capabilities",
         {{"alwaysMatch",
           {{"browserName", "chrome"}, {"goog:chromeOptions", {{"binary", "/usr/bin/chromium"}, {"args", flags}}}}}}}};
    nlohmann::json answer = call("POST", "/session", caps);
    if (answer.is_object() && answer["value"].is_object() && answer["value"].contains("sessionId"))
        session_ = answer["value"]["sessionId"];
    else
        error_ = "no browser session: " + answer.dump();
}

Browser::~Browser() {
    // The session ends while the driver can still answer; the negative pid then signals the whole
    // group, and waitpid reaps the driver.
    if (!session_.empty()) call("DELETE", "/session/" + session_);
    if (pid_ > 0) {
        kill(-pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

nlohmann::json Browser::call(const std::string& method, const std::string& path, const nlohmann::json& body) {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(2);
    c.set_read_timeout(30);
    httplib::Result r = method == "GET"    ? c.Get(path.c_str())
                        : method == "POST" ? c.Post(path.c_str(), body.dump(), "application/json")
                                           : c.Delete(path.c_str());
    // With exceptions off, a malformed body parses to a discarded value instead of throwing.
    return r ? nlohmann::json::parse(r->body, nullptr, false) : nlohmann::json();
}

bool Browser::open(const std::string& url) {
    nlohmann::json r = call("POST", "/session/" + session_ + "/url", {{"url", url}});
    // {"value":null} means success, while a WebDriver error puts an object there.
    return r.is_object() && r["value"].is_null();
}

nlohmann::json Browser::run(const std::string& script) {
    nlohmann::json r =
        call("POST", "/session/" + session_ + "/execute/sync", {{"script", script}, {"args", nlohmann::json::array()}});
    return r.is_object() ? r["value"] : nlohmann::json();
}

bool Browser::click(const std::string& selector) {
    nlohmann::json found =
        call("POST", "/session/" + session_ + "/element", {{"using", "css selector"}, {"value", selector}});
    // The element's id sits under the kElement key of the returned value.
    if (!found.is_object() || !found["value"].is_object() || !found["value"].contains(kElement)) return false;
    std::string id = found["value"][kElement];
    nlohmann::json r = call("POST", "/session/" + session_ + "/element/" + id + "/click", nlohmann::json::object());
    return r.is_object() && r["value"].is_null();
}

bool Browser::waitFor(const std::string& script, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        // Only a JSON boolean matches: a script returning 1 or "true" keeps waiting.
        if (run(script) == true) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace testsupport
