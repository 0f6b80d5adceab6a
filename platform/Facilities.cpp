/*
 * Gives the program its platform services through one process-wide set of owned slots. An accessor
 * fills an empty slot with the desktop implementation, while install() puts another one there,
 * before or after first use. Accessors return references to the objects in the slots, and these
 * dangle once install() or reset() replaces the object. The rest answers device questions from the
 * system and the start-up settings, and hands addresses to xdg-open.
 */
#include "platform/Facilities.h"

#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <mutex>
#include <thread>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "platform/DesktopFacilities.h"
#include "platform/HostedKit.h"
#include "platform/UrlOpener.h"
#include "platform/internal/DesktopServices.h"

extern char** environ;

namespace plat {

namespace {

std::string& launchLink() {
    static std::string s;
    return s;
}
std::vector<std::string>& installedSchemes() {
    static std::vector<std::string> s;
    return s;
}

// The unsigned char parameter matters: std::tolower is undefined for negative values, which bytes
// above 127 become where char is signed.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A null slot means that no implementation has been created or installed yet, not that the service
// is missing.
struct Installed {
    std::unique_ptr<DeviceInfo> device;
    std::unique_ptr<UrlLauncher> launcher;
    std::unique_ptr<DialogService> dialogs;
    std::unique_ptr<NotificationService> notifications;
    std::unique_ptr<PermissionService> permissions;
    std::unique_ptr<AccountProvider> account;
};

Installed& installed() {
    static Installed i;
    return i;
}

template <class T, class D>
T& orDefault(std::unique_ptr<T>& slot) {
    if (!slot) slot = std::make_unique<D>();
    return *slot;
}

}  // namespace

DeviceLocale DesktopDeviceInfo::locale() { return DeviceLocale::fromEnvironment(); }

std::string DesktopDeviceInfo::osVersion() {
    utsname u{};
    if (uname(&u) != 0) return "";
    return u.release;
}

// Counts the blocks open to unprivileged users (f_bavail), so 1000 of them at 4096 bytes give
// 4096000. An unknown answer is nullopt, which keeps it apart from a full disk's 0.
std::optional<uint64_t> DesktopDeviceInfo::freeBytes(const std::filesystem::path& folder) {
    struct statvfs s {};
    if (statvfs(folder.c_str(), &s) != 0) {
        eng::Log::warning("Free space of " + folder.string() + " is unknown");
        return std::nullopt;
    }
    uint64_t block = s.f_frsize ? s.f_frsize : s.f_bsize;
    uint64_t blocks = s.f_bavail;
    // Tested by division before multiplying, since the product itself would wrap around; too large
    // a result is capped at the maximum.
    if (block != 0 && blocks > std::numeric_limits<uint64_t>::max() / block)
        return std::numeric_limits<uint64_t>::max();
    return block * blocks;
}

std::string DesktopDeviceInfo::deepLink() { return launchLink(); }

// "OtherApp:play" yields the scheme "otherapp", which matches a listed "OTHERAPP" as well. Text
// without a colon, or starting with one, matches nothing.
bool DesktopDeviceInfo::isAppInstalled(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme = lower(url.substr(0, colon));
    for (const auto& s : installedSchemes())
        if (lower(s) == scheme) return true;
    return false;
}

void DesktopDeviceInfo::setLaunchLink(const std::string& url) { launchLink() = url; }

void DesktopDeviceInfo::setInstalledSchemes(std::vector<std::string> schemes) {
    installedSchemes() = std::move(schemes);
}

// True means that the opener was started, or that the run is headless or has no engine, not that
// the page appeared. A later failure is reported from the waiting thread.
bool DesktopUrlLauncher::launch(const std::string& url) {
    eng::Engine* e = eng::Engine::instance();
    if (!e || e->headless()) {
        eng::Log::info("Open URL (headless, not launched): " + url);
        return true;
    }
    std::vector<char> prog{'x', 'd', 'g', '-', 'o', 'p', 'e', 'n', '\0'};
    std::vector<char> arg(url.begin(), url.end());
    arg.push_back('\0');
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        eng::Log::warning("Open URL: xdg-open could not be started for " + url);
        return false;
    }
    // Reap the opener when it ends so no zombie is left behind; it exits once the browser has it,
    // and with a failure when there is no browser to hand it to: the user is told then.
    std::thread([pid, url] {
        int status = 0;
        // An opener killed by a signal counts as a failure too. The report is made on the detached
        // thread, which holds its own copy of url because launch() may have returned by then.
        if (waitpid(pid, &status, 0) == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            UrlOpener::reportFailure(url);
    }).detach();
    eng::Log::info("Open URL: " + url);
    return true;
}

DeviceInfo& Facilities::device() { return orDefault<DeviceInfo, DesktopDeviceInfo>(installed().device); }
UrlLauncher& Facilities::launcher() { return orDefault<UrlLauncher, DesktopUrlLauncher>(installed().launcher); }
DialogService& Facilities::dialogs() { return orDefault<DialogService, internal::DesktopDialogs>(installed().dialogs); }
NotificationService& Facilities::notifications() {
    return orDefault<NotificationService, internal::DesktopNotifications>(installed().notifications);
}
PermissionService& Facilities::permissions() {
    return orDefault<PermissionService, internal::DesktopPermissions>(installed().permissions);
}
AccountProvider& Facilities::account() {
    return orDefault<AccountProvider, internal::DesktopAccount>(installed().account);
}

// Installing null empties the slot, so the next access creates the desktop default again.
void Facilities::install(std::unique_ptr<DeviceInfo> f) { installed().device = std::move(f); }
void Facilities::install(std::unique_ptr<UrlLauncher> f) { installed().launcher = std::move(f); }
void Facilities::install(std::unique_ptr<DialogService> f) { installed().dialogs = std::move(f); }
void Facilities::install(std::unique_ptr<NotificationService> f) { installed().notifications = std::move(f); }
void Facilities::install(std::unique_ptr<PermissionService> f) { installed().permissions = std::move(f); }
void Facilities::install(std::unique_ptr<AccountProvider> f) { installed().account = std::move(f); }

void Facilities::reset() {
    // The launch link and the installed schemes are kept outside this struct and survive a reset.
    installed() = Installed{};
    HostedKits::reset();
}

}  // namespace plat
