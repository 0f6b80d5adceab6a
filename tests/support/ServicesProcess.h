#pragma once
// The real local services (pp-services) for one test: started on a free port of 127.0.0.1 with a
// private data folder, stopped (SIGTERM, then waited for) by stop() or the destructor.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/HeadlessEngine.h"

namespace testsupport {

class ServicesProcess {
public:
    // Starts the program and waits (up to 10 s) for its "listening" line; fails the test otherwise.
    ServicesProcess();
    // The same, keeping the store in dataDir (to start again on what an earlier run left).
    explicit ServicesProcess(const std::filesystem::path& dataDir);
    ~ServicesProcess();
    ServicesProcess(const ServicesProcess&) = delete;
    ServicesProcess& operator=(const ServicesProcess&) = delete;

    bool running() const { return pid_ > 0; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string origin() const;
    // The control token it printed at start (the page is origin() + "/?token=" + token()).
    const std::string& token() const { return token_; }
    // The page's address below origin(): "/?token=<token>".
    std::string pagePath() const { return "/?token=" + token_; }

    // Blocking calls to the control endpoint (null JSON on failure).
    nlohmann::json get(const std::string& path) const;
    nlohmann::json post(const std::string& path, const nlohmann::json& body) const;
    // Chooses a fault ("refused", "404", "500", "stall", "close", "html", "none") for a path.
    bool setFault(const std::string& path, const std::string& fault) const;
    // Every event the log service stored, oldest first; and every request it received, newest first.
    nlohmann::json events() const;
    nlohmann::json received() const;

    void stop();
    // Ends it at once with SIGKILL, as a crash or a power cut would.
    void kill9();

private:
    void end(int signal);
    TempDir data_;
    int pid_ = -1;
    int port_ = -1;
    std::string token_;
};

}  // namespace testsupport
