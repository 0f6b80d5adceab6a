#pragma once
// Analytics events, screen views and remote switches over the hosted services kit
// (platform/HostedKit.h). The kit records every event in the engine trace ("analytics") and sends
// it on; the remote switches answer the built-in defaults until a fetch has been activated.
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
    // Start-up hook, once per launch after the first scene has loaded: points the kit at the
    // services, checks its dependencies and, once they are available, enables analytics, registers
    // the messaging handlers, installs the remote defaults and fetches.
    static void InitRuntime();
    // Whether the kit reported its dependencies available this launch.
    static inline bool firebaseApp = false;
    // Forgets this launch's start of the kit (tests; a new engine).
    static void resetForTests();
    // Analytics events and screen views; with the parents' analytics switch off they are dropped
    // before the kit sees them (the event log of KVLogSender is not affected).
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
    // Installs the defaults, then fetches (nobody waits for it).
    static void SetDefaultConfig();
    // Fetches the current values; when the fetch has finished (well or not) they are activated.
    static void FetchDataAsync();
    // Activated remote values (tests and, later, the fetch); replaces earlier ones.
    static void ActivateForTests(const std::map<std::string, std::string>& values);
};

}  // namespace Kestrova::Util

// Checks crash reporting: reports the non-fatal error "test exception please ignore" on its first
// frame and every 61st frame after. Added from code only (never registered for scene files), so
// no shipped scene can hold it.
#include "engine/core/Component.h"
class KVFirebaseCrashlyticsTester : public eng::Component {
    ENG_COMPONENT(KVFirebaseCrashlyticsTester)
public:
    int32_t updatesBeforeException = 0;
    void start() override { updatesBeforeException = 0; }
    void update() override;
};
