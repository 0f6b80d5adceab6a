#include "game/telemetry/KVFirebaseManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace Kestrova::Util {

void KVFirebaseManager::SendEventLog(const std::string& eventKey, const std::optional<AnalyticsParams>& diParms) {
    nlohmann::json params = nlohmann::json::object();
    if (diParms)
        for (const auto& [k, v] : *diParms) std::visit([&](const auto& x) { params[k] = x; }, v);
    eng::Trace::record("analytics", {{"name", eventKey}, {"params", params}});
    eng::Log::info("[Analytics] " + eventKey + " " + params.dump());
}

void KVFirebaseManager::SetScreenView(const std::string& screenName) {
    eng::Trace::record("analytics", {{"name", "screen_view"}, {"params", {{"screen_name", screenName}}}});
    eng::Log::info("[Analytics] screen_view " + screenName);
}

namespace {
std::map<std::string, std::string>& defaults() {
    // The business link points at the maker's page; our build keeps it on loopback.
    static std::map<std::string, std::string> d = {
        {"business_show", "false"},
        {"business_target", "http://127.0.0.1:8787/business"},
        {"ludix_crm_value", "1_general_url"},
    };
    return d;
}
std::map<std::string, std::string>& active() {
    static std::map<std::string, std::string> a;
    return a;
}
std::optional<std::string> lookup(const std::string& key) {
    if (auto it = active().find(key); it != active().end()) return it->second;
    if (auto it = defaults().find(key); it != defaults().end()) return it->second;
    return std::nullopt;
}
}  // namespace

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
    active() = values;
}

}  // namespace Kestrova::Util
