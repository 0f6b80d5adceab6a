#pragma once
// The automation channel: scripts and end-to-end tests query the scene tree, inject input, step
// and capture frames and read the trace, one JSON request per line (docs/automation.md).
//
// Threads: the transport (AutomationServer) runs on its own thread; every request is executed on
// the main thread between frames. Headless, driveHeadless() replaces the free-running frame loop:
// frames advance only through requests, so a script sees a deterministic game. In a window, the
// engine serves requests at the end of each frame and requests that span frames ("step", "click")
// answer once those frames have passed.
//
// Coordinates in requests and answers are screen pixels, origin top-left, y down (as in "rect");
// they are converted to the engine's bottom-left, y-up screen space for injected input.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace eng {

class Frame;
class AutomationServer;

class Automation {
public:
    explicit Automation(Frame& engine);
    ~Automation();
    Automation(const Automation&) = delete;
    Automation& operator=(const Automation&) = delete;

    // Requests added by the tiers above the engine ({"cmd": name, ...}), answered on the main
    // thread between frames with the handler's JSON (it sets "ok" itself). A later add of the same
    // name replaces the earlier one. Names of the channel's own requests cannot be taken.
    using Command = std::function<nlohmann::json(const nlohmann::json& request)>;
    static void addCommand(const std::string& name, Command handler);

    // Listens on 127.0.0.1:port (0: a free port) and prints "Automation listening on
    // 127.0.0.1:<port> token <token>" on stderr; false with an error line when the port cannot be
    // had. Captures go only below `outputFolder` (empty: the working folder at start).
    bool start(int port, const std::filesystem::path& outputFolder = {});
    int port() const;
    // The token of the channel of this process listening on `port`; empty when there is none.
    // Lets a client in the same process (a test) say hello without reading stderr.
    static std::string tokenFor(int port);

    // Headless: serves requests until the engine quits (a "quit" request, or the frame limit).
    // Waits without spinning while no request comes.
    void driveHeadless();
    // Headless: answers one request line at once, running the frames it asks for, as the channel
    // would have (for tests and fuzzing; the transport is not involved).
    std::string serveNow(const std::string& line);
    // True while a request spans frames (a drag, a wait): the window loop keeps its pace.
    bool busy() const { return job_ != nullptr; }

private:
    struct Job;
    nlohmann::json dispatch(const nlohmann::json& request);
    void serveEndOfFrame();
    void serveOne(const std::string& line);
    // Runs the job's bookkeeping after the frame it asked for; true when it has answered.
    bool pumpJob();
    void reply(const nlohmann::json& answer);
    nlohmann::json capture(const std::string& path);

    Frame& engine_;
    std::unique_ptr<AutomationServer> server_;
    std::unique_ptr<Job> job_;
    std::filesystem::path outputFolder_;
    int system_ = 0;
    std::optional<std::string>* collect_ = nullptr;  // serveNow: answers land here, not on the wire
    bool driving_ = false;                           // inside driveHeadless: the end-of-frame hook stays out of the way
};

}  // namespace eng
