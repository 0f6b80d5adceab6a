#include "platform/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <thread>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

extern char** environ;

namespace plat {

namespace {

std::string lowerScheme(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos) return "";
    std::string s = url.substr(0, colon);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

bool UrlOpener::isAllowed(const std::string& url) {
    if (url.empty() || url.size() > 8192) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    std::string scheme = lowerScheme(url);
    if (scheme != "http" && scheme != "https") return false;
    // "http:" must be followed by an authority: "http://host...".
    return url.compare(scheme.size(), 3, "://") == 0 && url.size() > scheme.size() + 3;
}

bool UrlOpener::open(const std::string& url) {
    bool allowed = isAllowed(url);
    eng::Engine* e = eng::Engine::instance();
    bool headless = !e || e->headless();
    if (!allowed) {
        eng::Log::warning("Open URL refused (only http and https addresses): \"" + url + "\"");
        eng::Trace::record("open_url", {{"url", url}, {"opened", false}});
        return false;
    }
    if (headless) {
        eng::Trace::record("open_url", {{"url", url}, {"opened", true}});
        eng::Log::info("Open URL (headless, not launched): " + url);
        return true;
    }
    std::vector<char> prog{'x', 'd', 'g', '-', 'o', 'p', 'e', 'n', '\0'};
    std::vector<char> arg(url.begin(), url.end());
    arg.push_back('\0');
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    eng::Trace::record("open_url", {{"url", url}, {"opened", rc == 0}});
    if (rc != 0) {
        eng::Log::warning("Open URL: xdg-open could not be started for " + url);
        return false;
    }
    // Reap the opener when it ends so no zombie is left behind; it exits quickly once the
    // browser has the address.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    eng::Log::info("Open URL: " + url);
    return true;
}

}  // namespace plat
