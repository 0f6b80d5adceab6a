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
#include <functional>
#include <memory>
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

    // Listens on 127.0.0.1:port (0: a free port) and logs "Automation listening on
    // 127.0.0.1:<port>"; false with an error line when the port cannot be had.
    bool start(int port);
    int port() const;

    // Headless: serves requests until the engine quits (a "quit" request, or the frame limit).
    // Waits without spinning while no request comes.
    void driveHeadless();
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

    Frame& engine_;
    std::unique_ptr<AutomationServer> server_;
    std::unique_ptr<Job> job_;
    int system_ = 0;
    bool driving_ = false;  // inside driveHeadless: the end-of-frame hook stays out of the way
};

}  // namespace eng
