#pragma once
// Desktop implementations drawn by the engine: alert dialogs, the permission prompt, local
// notifications, the account service. Reached through Facilities only.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/Facilities.h"

namespace plat::internal {

class DesktopDialogs : public DialogService {
public:
    void show(DialogRequest request) override;
    void toast(const std::string& text, bool longDuration) override;
};

// Pending notifications in dataFolder/local_notifications.json, written atomically.
class DesktopNotifications : public NotificationService {
public:
    static constexpr const char* kFileName = "local_notifications.json";
    // A reminder more than this late when it is delivered is dropped without being shown.
    static constexpr int64_t kStaleSeconds = 3600;
    void schedule(const LocalNotification& n) override;
    std::vector<LocalNotification> pending() override;
    void deliverDue(int64_t now) override;
};

// Answers remembered in dataFolder/system_permissions.json.
class DesktopPermissions : public PermissionService {
public:
    static constexpr const char* kFileName = "system_permissions.json";
    SystemPermission check(const std::string& permission) override;
    void request(const std::string& permission, std::function<void(SystemPermission)> answered) override;
    bool setState(const std::string& permission, const std::string& state) override;
};

class DesktopAccount : public AccountProvider {
public:
    void parentalGate(std::function<void(bool)> done) override;
    bool isSignedIn() override { return false; }
};

// The engine-drawn system alert; `kind` names it in the trace ("dialog", "permission").
void showSystemDialog(const std::string& kind, DialogRequest request);

}  // namespace plat::internal
