#pragma once
// The desktop implementations of the facilities (Facilities.h), with the few settings the game
// gives them at start-up.
#include <string>
#include <vector>

#include "platform/Facilities.h"

namespace plat {

class DesktopDeviceInfo : public DeviceInfo {
public:
    DeviceLocale locale() override;
    std::string osVersion() override;
    std::optional<uint64_t> freeBytes(const std::filesystem::path& folder) override;
    std::string deepLink() override;
    bool isAppInstalled(const std::string& url) override;

    // The link from the command line (`puzzle-parade <url>`); kept for the process.
    static void setLaunchLink(const std::string& url);
    // Schemes ("otherapp") of the apps that count as installed on this machine.
    static void setInstalledSchemes(std::vector<std::string> schemes);
};

// http and https go to the desktop's opener (xdg-open, started without a shell, the address as
// one argument). Headless nothing is started: the request is only recorded in the trace.
class DesktopUrlLauncher : public UrlLauncher {
public:
    bool launch(const std::string& url) override;
};

}  // namespace plat
