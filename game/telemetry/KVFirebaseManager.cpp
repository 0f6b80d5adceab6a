#include "game/telemetry/KVFirebaseManager.h"

#include "game/base/ConsentGate.h"

#include "engine/core/Log.h"
#include "game/base/OutgoingRecords.h"
#include "game/base/ParentSettings.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/telemetry/KVFCMTopicsRegister.h"
#include "game/telemetry/KVLogSender.h"
#include "platform/HostedKit.h"

namespace Kestrova::Util {

using EngineEditor::KVProjectAppSettings;
using EngineEditor::KVSettingAppInfomation;

namespace {

// Whether the kit's dependency check said no this launch: then no defaults are installed.
bool& kitUnavailable() {
    static bool b = false;
    return b;
}

// Built-in defaults, in the order they are installed. The business link points at the maker's
// page; our build keeps it on loopback.
const std::vector<std::pair<std::string, std::string>>& builtInDefaults() {
    // All values are text, because the getters do the parsing. "false" reads as false through
    // GetBooleanValue, while "1_general_url" comes back whole only through GetStringValue:
    // GetIntValue gives 0 for it, as text follows the digit.
    static const std::vector<std::pair<std::string, std::string>> d = {
        {"business_show", "false"},
        {"business_target", "http://127.0.0.1:8787/business"},
        {"ludix_crm_value", "1_general_url"},
    };
    return d;
}

std::map<std::string, std::string>& testValues() {
    static std::map<std::string, std::string> a;
    return a;
}

// The first source that holds the key wins, even with an empty value: test values, then the kit,
// then the defaults. Once the dependency check has failed, a key that only the defaults know gives
// nullopt, which the getters turn into 0, "" or false.
std::optional<std::string> lookup(const std::string& key) {
    if (auto it = testValues().find(key); it != testValues().end()) return it->second;
    if (auto v = plat::HostedKits::kit().remoteValue(key)) return v;
    // Until the kit has answered (or without a start of it: tools, tests) the defaults answer.
    if (!kitUnavailable())
        for (auto& [k, v] : builtInDefaults())
            if (k == key) return v;
    return std::nullopt;
}

bool amazonBuild() { return KVSettingAppInfomation::GetCurrentAndroidPlatform() == ::AndroidPlatform::Amazon; }

// Hands one event to the kit, unless the parents turned analytics off: then it is dropped here,
// before the kit (and so before any queue, the trace or the network) sees it.
void logToKit(const std::string& name, const std::vector<plat::KitParam>& params) {
    using game::parents::OutgoingRecord;
    if (game::parents::ParentSettings::analyticsOff()) return;
    // Queued until the kit tells how it ended: the page says sent or not delivered then.
    std::uint64_t id =
        game::parents::OutgoingRecords::add(OutgoingRecord::Kind::Analytics, OutgoingRecord::State::Queued, name,
                                            plat::HostedKits::desktopEndpoint() + "/analytics");
    plat::HostedKits::kit().logEventTracked(name, params, [id](bool delivered) {
        game::parents::OutgoingRecords::setState(
            id, delivered ? OutgoingRecord::State::Sent : OutgoingRecord::State::NotSent);
    });
}

}  // namespace

void KVFirebaseManager::InitRuntime() {
    kitUnavailable() = false;
    plat::HostedKits::setDesktopEndpoint(KVProjectAppSettings::servicesOrigin() + "/kit");
    if (!KVLogSender::isUserDataSetted) KVLogSender::SetUserData();
    plat::HostedKits::setInstallId(KVLogSender::id);
    eng::Log::info("[Firebase] starting the hosted services kit");
    plat::HostedKits::kit().checkDependencies([](const std::string& status) {
        if (status != "available") {
            kitUnavailable() = true;
            eng::Log::error("[Firebase] Could not resolve all dependencies: " + status);
            return;
        }
        firebaseApp = true;
        KVFirebaseRemoteConfigManager::SetDefaultConfig();
        KVFirebaseRemoteConfigManager::FetchDataAsync();
        // Statistics, push registration and crash reports wait for the consent (the kit holds
        // the statistics back until then).
        ConsentGate::WhenOpen([] {
            auto& kit = plat::HostedKits::kit();
            kit.setAnalyticsCollection(true);
            kit.setMessagingHandlers(KVFCMTopicsRegister::OnTokenReceived, KVFCMTopicsRegister::OnMessageReceived);
            kit.setCrashCollection(true);
        });
    });
}

void KVFirebaseManager::resetForTests() {
    kitUnavailable() = false;
    firebaseApp = false;
    testValues().clear();
    KVFCMTopicsRegister::resetForTests();
    plat::HostedKits::reset();
}

void KVFirebaseManager::SendEventLog(const std::string& eventKey, const std::optional<AnalyticsParams>& diParms) {
    if (amazonBuild()) return;
    std::vector<plat::KitParam> params;
    if (diParms)
        for (const auto& [k, v] : *diParms) params.push_back({k, v});
    logToKit(eventKey, params);
}

void KVFirebaseManager::SetScreenView(const std::string& screenName) {
    if (amazonBuild()) return;
    logToKit("screen_view", {{"screen_name", screenName}});
}

void KVFirebaseRemoteConfigManager::SetDefaultConfig() {
    plat::HostedKits::kit().setRemoteDefaults(builtInDefaults());
    FetchDataAsync();
}

void KVFirebaseRemoteConfigManager::FetchDataAsync() {
    eng::Log::info("[Firebase] remote configuration fetch started");
    plat::HostedKits::kit().fetchRemote([](bool ok) {
        eng::Log::info(std::string("FetchAsync::IsCompleted:True IsCanceled:False IsFaulted:") +
                       (ok ? "False" : "True") + " Status:" + (ok ? "RanToCompletion" : "Faulted"));
        // Activated after a failed fetch too; ok only changes the log line.
        plat::HostedKits::kit().activateRemote();
    });
}

// The whole text has to be a number: "42" gives 42, "42x" gives 0, and a number too large for long
// long makes stoll throw and gives 0 as well. A missing key looks the same as a stored 0.
int64_t KVFirebaseRemoteConfigManager::GetIntValue(const std::string& key) {
    auto v = lookup(key);
    if (!v) return 0;
    try {
        size_t used = 0;
        long long n = std::stoll(*v, &used);
        return used == v->size() ? n : 0;
    } catch (...) {
        return 0;
    }
}

std::string KVFirebaseRemoteConfigManager::GetStringValue(const std::string& key) { return lookup(key).value_or(""); }

bool KVFirebaseRemoteConfigManager::GetBooleanValue(const std::string& key) {
    auto v = lookup(key);
    return v && (*v == "true" || *v == "1");
}

void KVFirebaseRemoteConfigManager::ActivateForTests(const std::map<std::string, std::string>& values) {
    testValues() = values;
}

}  // namespace Kestrova::Util

void KVFirebaseCrashlyticsTester::update() {
    // Frame 1 finds 0, reports and sets 60; frames 2 to 61 count down to 0; frame 62 reports
    // again.
    if (updatesBeforeException <= 0) {
        updatesBeforeException = 60;
        plat::HostedKits::kit().reportNonFatal("test exception please ignore");
    } else {
        --updatesBeforeException;
    }
}
