/*
 * Answers the game's platform questions through plat::Facilities: launch link, free space,
 * permissions and reminders. The data path and the link are static values, filled by awake() and
 * start(), and the getters just return them. Permission answers come through a callback, which may
 * run inside PermissionCheck itself or later.
 */
#include "game/host/KVAndroidApplication.h"

#include <ctime>
#include <limits>

#include "engine/core/Log.h"
#include "engine/data/Files.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/services/DateTimeUtils.h"
#include "game/services/KVNativePopupController.h"
#include "game/services/Localization.h"
#include "platform/Facilities.h"

namespace Kestrova::Util {

ENG_REGISTER_COMPONENT(KVAndroidApplication);

void KVAndroidApplication::awake() {
    SingletonComponent<KVAndroidApplication>::awake();
    dataPath = eng::DataFolder::path().string() + "/DLC/gals/";
}

void KVAndroidApplication::start() { deepLinkURL = plat::Facilities::device().deepLink(); }

void KVAndroidApplication::onApplicationPause(bool paused) {
    if (!paused) deepLinkURL = plat::Facilities::device().deepLink();
}

bool KVAndroidApplication::IsPermission(KVPermissionDefine permissionDefine) {
    if (permissionDefine == KVPermissionDefine::Notification) return false;
    return plat::Facilities::permissions().check(permissionString(permissionDefine)) == plat::SystemPermission::Granted;
}

void KVAndroidApplication::PermissionCheck(KVPermissionDefine permissionDefine, std::function<void(bool)> result) {
    // Returns without calling result, so a caller waiting for an answer about notifications would
    // wait forever.
    if (permissionDefine == KVPermissionDefine::Notification) return;
    std::string permission = permissionString(permissionDefine);
    std::string refusal;
    if (permissionDefine == KVPermissionDefine::Camera)
        refusal = Localization::GetTermTranslation("camer_permission_denied");
    auto& system = plat::Facilities::permissions();
    plat::SystemPermission state = system.check(permission);
    // Holds its own copies of the permission and the callback, since it may run after
    // PermissionCheck has returned.
    auto requestAndAnswer = [permission, result]() {
        plat::Facilities::permissions().request(permission, [result](plat::SystemPermission answer) {
            if (result) result(answer == plat::SystemPermission::Granted);
        });
    };
    switch (state) {
        case plat::SystemPermission::Granted:
            if (result) result(true);
            return;
        case plat::SystemPermission::Denied:
        case plat::SystemPermission::ShouldAsk:
            // Only the camera shows the app's own message first. The system request is handed to
            // the popup, and result is not called until that request is answered.
            if (permissionDefine != KVPermissionDefine::Camera) return requestAndAnswer();
            KVNativePopupController::ShowPopupCustom("Message", refusal, std::nullopt, std::nullopt, requestAndAnswer,
                                                     nullptr);
            return;
    }
}

void KVAndroidApplication::AddLocalPush(int id, const std::string& date, const std::string& msg) {
    std::tm tm{};
    if (!DateTimeUtils::ParseExact(date, "yyyyMMddHHmmss", tm)) {
        eng::Log::warning("AddLocalPush: \"" + date + "\" is not a yyyyMMddHHmmss date; not scheduled");
        return;
    }
    // A negative value lets mktime work out whether daylight saving applies on that date; it reads
    // the fields as local time.
    tm.tm_isdst = -1;
    plat::LocalNotification n;
    n.id = id;
    n.title = EngineEditor::KVSettingAppInfomation::Instance().AppName;
    n.text = msg;
    n.fireAt = static_cast<int64_t>(std::mktime(&tm));
    plat::Facilities::notifications().schedule(n);
}

bool KVAndroidApplication::EnoughSpace(uint64_t checkSize, uint64_t freeBytes) {
    // Guards the doubling below: a checkSize of 2^63 would wrap to 0 and pass with a single free
    // byte.
    if (checkSize > std::numeric_limits<uint64_t>::max() / 2) return false;
    // Strictly less: 100 bytes need at least 201 free.
    return 2 * checkSize < freeBytes;
}

bool KVAndroidApplication::CheckAvailableStorageSpace(uint64_t checkSize) {
    auto free = plat::Facilities::device().freeBytes(eng::DataFolder::path());
    // An unknown free size counts as too little space.
    if (!free) return false;
    return EnoughSpace(checkSize, *free);
}

void KVAndroidApplication::resetForTests() {
    dataPath.clear();
    deepLinkURL.clear();
}

}  // namespace Kestrova::Util
