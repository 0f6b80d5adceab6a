/*
 * Fakes of the device, launcher, dialog, notification, permission and account services whose
 * public fields are both the answers and the record. A test sets the answers first, runs its code
 * and then reads the recorded lists and counters. Permission and account requests call back inside
 * the call, while a dialog waits until the test calls answer(). The classes share no state.
 */
#pragma once
// Recording stand-ins for the facilities (Facilities.h): they answer from fields a test sets and
// keep what they were asked, drawing nothing and starting nothing. Install one with
// Facilities::install(std::make_unique<RecordingDevice>()) and keep a pointer to read it back.
#include <map>
#include <string>
#include <vector>

#include "platform/Facilities.h"

namespace plat {

class RecordingDevice : public DeviceInfo {
public:
    DeviceLocale localeValue = DeviceLocale::parse("en_US");
    std::string osVersionValue = "6.1.0-test";
    // 1 << 40 bytes is 1 TiB. The cast matters: the shift would overflow an int.
    std::optional<uint64_t> freeBytesValue = uint64_t(1) << 40;
    std::string deepLinkValue;
    std::vector<std::string> installedSchemes;
    std::vector<std::string> installedQueries;

    DeviceLocale locale() override { return localeValue; }
    std::string osVersion() override { return osVersionValue; }
    std::optional<uint64_t> freeBytes(const std::filesystem::path&) override { return freeBytesValue; }
    std::string deepLink() override { return deepLinkValue; }
    // The query is recorded whatever the answer. The colon is part of the comparison, so an
    // installed "mail" matches "mail:x" but not "mailto:x".
    bool isAppInstalled(const std::string& url) override {
        installedQueries.push_back(url);
        for (auto& s : installedSchemes)
            if (url.compare(0, s.size() + 1, s + ":") == 0) return true;
        return false;
    }
};

class RecordingLauncher : public UrlLauncher {
public:
    std::vector<std::string> launched;
    bool answer = true;
    bool launch(const std::string& url) override {
        launched.push_back(url);
        return answer;
    }
};

class RecordingDialogs : public DialogService {
public:
    std::vector<DialogRequest> shown;  // in order; answer one with answer(i, ok)
    std::vector<std::pair<std::string, bool>> toasts;
    void show(DialogRequest request) override { shown.push_back(std::move(request)); }
    void toast(const std::string& text, bool longDuration) override { toasts.emplace_back(text, longDuration); }
    // An index out of range or a request without a callback is ignored. Answered requests stay in
    // `shown`, so the indexes of later ones don't shift.
    void answer(size_t index, bool ok) {
        if (index < shown.size() && shown[index].answered) shown[index].answered(ok);
    }
};

class RecordingNotifications : public NotificationService {
public:
    std::vector<LocalNotification> scheduled;  // every call, in order
    std::vector<LocalNotification> delivered;
    void schedule(const LocalNotification& n) override { scheduled.push_back(n); }
    // A later call with the same id replaces the earlier one, and the result is ordered by id:
    // scheduling 5, 2, 5 gives 2 and then the second 5.
    std::vector<LocalNotification> pending() override {
        std::map<int, LocalNotification> byId;
        for (auto& n : scheduled) byId[n.id] = n;
        std::vector<LocalNotification> v;
        for (auto& [id, n] : byId) v.push_back(n);
        return v;
    }
    void deliverDue(int64_t) override {}
};

class RecordingPermissions : public PermissionService {
public:
    std::map<std::string, SystemPermission> states;
    // The answer the next prompts give (a user pressing Allow / Don't allow).
    bool grantOnRequest = true;
    std::vector<std::string> prompted;
    SystemPermission check(const std::string& p) override {
        auto it = states.find(p);
        // A permission without an entry has not been decided yet.
        return it == states.end() ? SystemPermission::ShouldAsk : it->second;
    }
    // Only a permission that is already granted skips the prompt; a denied one is prompted again
    // and can change to granted. The callback runs before this returns.
    void request(const std::string& p, std::function<void(SystemPermission)> answered) override {
        if (check(p) != SystemPermission::Granted) {
            prompted.push_back(p);
            states[p] = grantOnRequest ? SystemPermission::Granted : SystemPermission::Denied;
        }
        if (answered) answered(check(p));
    }
    // "revoked" removes the entry, so the next check() answers ShouldAsk again. An unknown word
    // changes nothing and returns false.
    bool setState(const std::string& p, const std::string& state) override {
        if (state == "granted")
            states[p] = SystemPermission::Granted;
        else if (state == "denied")
            states[p] = SystemPermission::Denied;
        else if (state == "revoked")
            states.erase(p);
        else
            return false;
        return true;
    }
};

class RecordingAccount : public AccountProvider {
public:
    bool passes = true;
    bool signedIn = false;
    int gates = 0;
    // Counts the request and answers at once with `passes`; `signedIn` is not touched.
    void parentalGate(std::function<void(bool)> done) override {
        ++gates;
        if (done) done(passes);
    }
    bool isSignedIn() override { return signedIn; }
};

}  // namespace plat
