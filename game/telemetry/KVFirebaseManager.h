#pragma once
// Analytics events and screen views. Each is recorded in the engine trace ("analytics") and the
// log; the hosted services kit that sends them on is built later, behind this same interface.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace Kestrova::Util {

using AnalyticsValue = std::variant<int64_t, double, std::string>;
using AnalyticsParams = std::map<std::string, AnalyticsValue>;

class KVFirebaseManager {
public:
    static void SendEventLog(const std::string& eventKey, const std::optional<AnalyticsParams>& diParms = std::nullopt);
    static void SetScreenView(const std::string& screenName);
};

// Remote switches; until a fetch is activated the getters answer the built-in defaults.
struct KVFirebaseRemoteConfigKey {
    static constexpr const char* BUSINESS_ICON_SHOW = "business_show";
    static constexpr const char* BUSINESS_ICON_LINK = "business_target";
    static constexpr const char* CRM_VALUE = "ludix_crm_value";
};

class KVFirebaseRemoteConfigManager {
public:
    static int64_t GetIntValue(const std::string& key);
    static std::string GetStringValue(const std::string& key);
    static bool GetBooleanValue(const std::string& key);
    // Activated remote values (tests and, later, the fetch); replaces earlier ones.
    static void ActivateForTests(const std::map<std::string, std::string>& values);
};

}  // namespace Kestrova::Util
