/*
 * Asks the system for a runtime permission and keeps the outcome in the preferences, so that a
 * later check can tell a refusal from a question never put. KVPermissionOperator is the entry:
 * Instance() creates the scene object, the component and the shared ssPermission that both calls
 * are forwarded to, so it has to run before either of them. A check asks the system first and
 * reads the stored value only when the permission is not granted.
 */
#include "game/permission/KVPermission.h"

#include "engine/data/Preferences.h"
#include "game/host/KVPermissionDefine.h"
#include "platform/Facilities.h"

ENG_REGISTER_COMPONENT(KVPermissionOperator);

const char* permissionTypeName(PermissionType type) {
    switch (type) {
        case PermissionType::Camera: return "Camera";
        case PermissionType::Mic: return "Mic";
        case PermissionType::Storage: return "Storage";
        case PermissionType::ATT: return "ATT";
    }
    return "";
}

const char* permissionTypeString(PermissionType type) {
    using Kestrova::Util::AndroidPermissionString;
    switch (type) {
        case PermissionType::Camera: return AndroidPermissionString::Camera;
        case PermissionType::Mic: return AndroidPermissionString::Mic;
        case PermissionType::Storage: return AndroidPermissionString::StorageWrite;
        case PermissionType::ATT: return "";
    }
    return "";
}

namespace {
bool systemGranted(PermissionType type, const std::string& p) {
    if (type == PermissionType::ATT) return true;  // no tracking prompt on this platform
    return plat::Facilities::permissions().check(p) == plat::SystemPermission::Granted;
}
}  // namespace

eng::Routine KVAndroidPermission::corRequestPermission(PermissionType _type) {
    p = permissionTypeString(_type);
    // ATT and a permission already granted skip the question and go straight to the save.
    if (!systemGranted(_type, p)) {
        // Reset before the request: the flag may still be true from an earlier one, and the wait
        // would then end at once.
        answered_ = false;
        // The answer passed to the callback is ignored; it only ends the wait, and the value saved
        // comes from asking the system again.
        plat::Facilities::permissions().request(p, [this](plat::SystemPermission) { answered_ = true; });
        co_await eng::wait::seconds(0.2);
        co_await eng::wait::until([this] { return answered_; });
    }
    auto& prefs = eng::Preferences::shared();
    prefs.setInt(permissionTypeName(_type), systemGranted(_type, p) ? 1 : 0);
    prefs.save();
    p.clear();
}

PermissionState KVAndroidPermission::CheckPermission(PermissionType _type) {
    p = permissionTypeString(_type);
    if (systemGranted(_type, p)) return PermissionState::Granted;
    // The request routine stores 0 or 1, so the default 2 means no key. A stored 1 that the system
    // no longer backs gives Denied, not ShouldAsk.
    int stored = eng::Preferences::shared().getInt(permissionTypeName(_type), 2);
    return stored == 2 ? PermissionState::ShouldAsk : PermissionState::Denied;
}

KVPermissionOperator* KVPermissionOperator::Instance() {
    if (!permissionObj) {
        permissionObj = eng::SceneObject::create("PermissionObj");
        if (!permissionObj) return nullptr;
        instance = permissionObj->addComponent<KVPermissionOperator>();
        ssPermission = std::make_unique<KVAndroidPermission>();
        permissionObj->dontDestroyOnLoad();
    }
    return instance;
}

eng::Routine KVPermissionOperator::corPermissionRequest(PermissionType _type) {
    eng::Routine r = ssPermission->corRequestPermission(_type);
    co_await r;
}

PermissionState KVPermissionOperator::CheckPermission(PermissionType _type) {
    return ssPermission->CheckPermission(_type);
}

void KVPermissionOperator::onDestroy() {
    // Another component's end leaves the pointers alone; once they are cleared, the next
    // Instance() builds a new object.
    if (instance == this) {
        instance = nullptr;
        permissionObj = nullptr;
    }
}
