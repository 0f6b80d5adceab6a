#pragma once
// Names of the runtime permissions the framework knows, and the system strings they stand for.
namespace Kestrova::Util {

enum class KVPermissionDefine : int {
    Camera = 1,
    Mic = 2,
    StorageWrite = 4,
    StorageRead = 8,
    Notification = 16,
    DeviceConnect = 32,
    Network = 64,
};

struct AndroidPermissionString {
    static constexpr const char* Camera = "android.permission.CAMERA";
    static constexpr const char* StorageWrite = "android.permission.WRITE_EXTERNAL_STORAGE";
    static constexpr const char* StorageRead = "android.permission.READ_EXTERNAL_STORAGE";
    static constexpr const char* Mic = "android.permission.RECORD_AUDIO";
};

// The system string of a permission; "" for one without a string (Notification and the rest).
const char* permissionString(KVPermissionDefine permission);

// The permission that asks for notifications, and a request for it.
class KVPermissionAnnounceManager {
public:
    // Camera, Mic, StorageWrite, StorageRead: asks the system (the answer is not used); others: nothing.
    static void RequestPermissionAndroid(KVPermissionDefine permission);
    static void RequestPermissionIOS(KVPermissionDefine permission);
};

}  // namespace Kestrova::Util
