#pragma once
// The seam between the game and the device facilities a phone's OS would give it. Each facility
// is a narrow interface; the desktop implementations are installed by default, and a test (or
// another port) swaps in its own with install(). The static helpers the game calls (UrlOpener,
// Toast, Dialogs, Notifications, Permissions, AccountService, Device) forward to what is installed.
//
// Main thread only. reset() puts the desktop implementations back (each new engine does it, so
// nothing a test installed leaks into the next one).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/DeviceLocale.h"

namespace plat {

// Locale, OS, storage, launch link and installed apps.
class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;
    virtual DeviceLocale locale() = 0;
    // The OS version as a user reads it ("6.1.0-18-amd64": the kernel release on Linux).
    virtual std::string osVersion() = 0;
    // Free bytes for an unprivileged user on the file system that holds `folder`; none when unknown.
    virtual std::optional<uint64_t> freeBytes(const std::filesystem::path& folder) = 0;
    // The address the app was opened with ("puzzleparade://..."), or empty.
    virtual std::string deepLink() = 0;
    // Whether an app answering the URL's scheme is installed.
    virtual bool isAppInstalled(const std::string& url) = 0;
};

// Hands an allowed address to the system: the desktop opener, the app's own link handler.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // True when the address was handed on.
    virtual bool launch(const std::string& url) = 0;
};

// A system-style alert: title, message and one or two buttons. The answer arrives later on the
// main thread: true for the OK button, false for cancel (also the back key on a two-button alert).
struct DialogRequest {
    std::string title, message, okText, cancelText;
    bool hasCancel = false;
    std::function<void(bool ok)> answered;
};
class DialogService {
public:
    virtual ~DialogService() = default;
    virtual void show(DialogRequest request) = 0;
    virtual void toast(const std::string& text, bool longDuration) = 0;
};

struct LocalNotification {
    int id = 0;
    std::string title, text;
    int64_t fireAt = 0;  // seconds since the epoch
};
class NotificationService {
public:
    virtual ~NotificationService() = default;
    // A notification with the id of a pending one replaces it.
    virtual void schedule(const LocalNotification& n) = 0;
    virtual std::vector<LocalNotification> pending() = 0;
    // Shows and drops every pending notification whose time has come (`now` in seconds since the
    // epoch). The app's host calls it while the game runs.
    virtual void deliverDue(int64_t now) = 0;
};

// The system's answer for a runtime permission ("android.permission.CAMERA", ...).
enum class SystemPermission { Denied = 0, Granted = 1, ShouldAsk = 2 };
class PermissionService {
public:
    virtual ~PermissionService() = default;
    virtual SystemPermission check(const std::string& permission) = 0;
    // Asks the user (a system prompt); `answered` gets the state afterwards, on the main thread.
    // Already granted: answered at once, without a prompt.
    virtual void request(const std::string& permission, std::function<void(SystemPermission)> answered) = 0;
    // What the system settings do behind the app's back (command line, automation, tests):
    // "granted", "denied" or "revoked" (back to never asked). False for another state.
    virtual bool setState(const std::string& permission, const std::string& state) = 0;
};

// The outside account service: an adult check and the signed-in question.
class AccountProvider {
public:
    virtual ~AccountProvider() = default;
    virtual void parentalGate(std::function<void(bool passed)> done) = 0;
    virtual bool isSignedIn() = 0;
};

class Facilities {
public:
    static DeviceInfo& device();
    static UrlLauncher& launcher();
    static DialogService& dialogs();
    static NotificationService& notifications();
    static PermissionService& permissions();
    static AccountProvider& account();

    static void install(std::unique_ptr<DeviceInfo> f);
    static void install(std::unique_ptr<UrlLauncher> f);
    static void install(std::unique_ptr<DialogService> f);
    static void install(std::unique_ptr<NotificationService> f);
    static void install(std::unique_ptr<PermissionService> f);
    static void install(std::unique_ptr<AccountProvider> f);
    // Back to the desktop implementations.
    static void reset();
};

}  // namespace plat
