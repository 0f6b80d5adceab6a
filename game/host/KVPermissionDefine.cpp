/*
 * Maps the permission enum to Android's system strings and passes requests for the mapped ones to
 * the platform layer; the iOS request does nothing.
 */
#include "game/host/KVPermissionDefine.h"

#include "platform/Facilities.h"

namespace Kestrova::Util {

const char* permissionString(KVPermissionDefine permission) {
    switch (permission) {
        case KVPermissionDefine::Camera: return AndroidPermissionString::Camera;
        case KVPermissionDefine::Mic: return AndroidPermissionString::Mic;
        case KVPermissionDefine::StorageWrite: return AndroidPermissionString::StorageWrite;
        case KVPermissionDefine::StorageRead: return AndroidPermissionString::StorageRead;
        default: return "";
    }
}

void KVPermissionAnnounceManager::RequestPermissionAndroid(KVPermissionDefine permission) {
    std::string p = permissionString(permission);
    // Notification, DeviceConnect, Network and combined values such as 3 (Camera with Mic) reach
    // the default case above, so they end here without a request.
    if (p.empty()) return;
    plat::Facilities::permissions().request(p, nullptr);
}

void KVPermissionAnnounceManager::RequestPermissionIOS(KVPermissionDefine) {}

}  // namespace Kestrova::Util
