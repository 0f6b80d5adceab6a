#pragma once
// The platform operations the game reaches through KVApplication::Instance()->application.
#include <cstdint>
#include <functional>
#include <string>

#include "game/host/KVPermissionDefine.h"

namespace Kestrova::Util {

class IKVApplication {
public:
    virtual ~IKVApplication() = default;
    virtual std::string GetDataPath() = 0;
    // `result` may never be called (Notification, the editor's answers): callers must not wait.
    virtual void PermissionCheck(KVPermissionDefine permissionDefine, std::function<void(bool)> result) = 0;
    virtual bool IsPermission(KVPermissionDefine permissionDefine) = 0;
    // `date` local time "yyyyMMddHHmmss".
    virtual void AddLocalPush(int id, const std::string& date, const std::string& msg) = 0;
    virtual bool IsTestMode() = 0;
    virtual bool IsTestModeNonMessage() = 0;
    virtual std::string GetDeeplinkURL() = 0;
    // True when more than twice `checkSize` bytes are free.
    virtual bool CheckAvailableStorageSpace(uint64_t checkSize) = 0;
};

// Fixed answers for running the game without a device (tools, some tests).
class KVEditorApplication : public IKVApplication {
public:
    std::string GetDataPath() override { return ""; }
    void PermissionCheck(KVPermissionDefine, std::function<void(bool)>) override {}
    bool IsPermission(KVPermissionDefine) override { return true; }
    void AddLocalPush(int, const std::string&, const std::string&) override {}
    bool IsTestMode() override { return true; }
    bool IsTestModeNonMessage() override { return true; }
    std::string GetDeeplinkURL() override { return ""; }
    bool CheckAvailableStorageSpace(uint64_t) override { return true; }
};

}  // namespace Kestrova::Util

// A logging facade whose operations do nothing.
class KVEditorDebug {
public:
    static void Log(const std::string&) {}
    static void LogError(const std::string&) {}
    static void LogWarning(const std::string&) {}
    static void Assert(bool) {}
    static void LogAssertion(const std::string&) {}
    static void LogException(const std::exception&) {}
};
