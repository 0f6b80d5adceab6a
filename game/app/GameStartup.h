#pragma once
#include <string>
#include <utility>
#include <vector>

namespace game {

// What the command line hands the platform layer.
struct LaunchOptions {
    std::string deepLink;                                          // `puzzle-parade <url>` with the app's own scheme
    std::string servicesOrigin;                                    // --services-url: where the local services run
    std::vector<std::pair<std::string, std::string>> permissions;  // --permission camera=granted
    bool offline = false;                                          // --offline: act as if there were no network
};

// Checks a launch link and a permission option; false with a message for the user.
bool validDeepLink(const std::string& url, std::string& why);
bool parsePermissionOption(const std::string& text, std::pair<std::string, std::string>& out, std::string& why);

// Process-wide pieces that must exist before the first scene runs (the scene controller, so the
// back key works from the first scene on) and the platform's settings from the settings asset and
// the command line. Call once after the engine is up.
void startUp(const LaunchOptions& options = {});
// The app's start-up hooks, once the first scene has loaded: the platform layer and the
// first-launch step (event logs, reminders).
void afterFirstScene();
// The app's own links while it runs ("puzzleparade://..."): kept as the deep link of the next
// resume and logged. True when it is the app's scheme.
bool handleAppLink(const std::string& url);

}  // namespace game
