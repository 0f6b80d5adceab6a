#pragma once
// The platform implementation of IKVApplication on our desktop facilities (plat::Facilities):
// free space of the data folder's file system, the launch link of the command line, permissions
// through the system-style prompt, reminders through the notification schedule.
// Process-wide, created on first use and kept across scene changes.
#include <string>

#include "game/host/IKVApplication.h"
#include "game/touch/SingletonComponent.h"

namespace Kestrova::Util {

class KVAndroidApplication : public SingletonComponent<KVAndroidApplication>, public IKVApplication {
    ENG_COMPONENT(KVAndroidApplication)
public:
    static constexpr const char* kFullTypeName = "Kestrova.Util.KVAndroidApplication";

    // The data folder followed by "/DLC/gals/"; empty before the component is created.
    static inline std::string dataPath;
    // The link the app was opened with; refreshed when the component starts and on every resume.
    static inline std::string deepLinkURL;
    std::string purposePermission;
    // A desktop has no on-screen navigation bar.
    int nSoftNaviHeight = 0;

    void awake() override;
    void start() override;
    void onApplicationPause(bool paused) override;

    std::string GetDataPath() override { return dataPath; }
    void PermissionCheck(KVPermissionDefine permissionDefine, std::function<void(bool)> result) override;
    bool IsPermission(KVPermissionDefine permissionDefine) override;
    void AddLocalPush(int id, const std::string& date, const std::string& msg) override;
    bool IsTestMode() override { return false; }
    bool IsTestModeNonMessage() override { return false; }
    std::string GetDeeplinkURL() override { return deepLinkURL; }
    bool CheckAvailableStorageSpace(uint64_t checkSize) override;
    int GetNaviHeight() const { return nSoftNaviHeight; }

    // The storage rule on a known free size: 2 x checkSize < free, without overflow.
    static bool EnoughSpace(uint64_t checkSize, uint64_t freeBytes);
    static void resetForTests();
};

}  // namespace Kestrova::Util
