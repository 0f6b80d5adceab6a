/*
 * Turns the settings resource into one cached object and derives the app id, store id, device
 * class and version address from it. Instance() loads on first use through load() and fromJson(),
 * which fill a default-built object member by member and then pass each server address through
 * moved(). The origin override and the cached pointer are process-wide statics that both classes
 * work on. Changing the origin, Reset() and Override() let go of the cached object, so a reference
 * from Instance() must not be kept across them.
 */
#include "game/host/KVProjectAppSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/render/Screen.h"
#include "engine/resources/Resources.h"
#include "game/host/KVApplication.h"

namespace Kestrova::Util::EngineEditor {

namespace {

// Empty means no override. As a function-local static it is built on first call, so it is ready
// however early it is asked for.
std::string& originOverride() {
    static std::string o;
    return o;
}

// Null means that the next Instance() has to load.
std::shared_ptr<KVProjectAppSettings>& cached() {
    static std::shared_ptr<KVProjectAppSettings> s;
    return s;
}

// Swaps only the origin and keeps the rest, so "/store" stays at the end of the moved address. An
// address elsewhere, or any address while no override is set, comes back unchanged.
std::string moved(const std::string& url) {
    const std::string from = KVProjectAppSettings::kDefaultServicesOrigin;
    const std::string& to = originOverride();
    if (to.empty() || url.compare(0, from.size(), from) != 0) return url;
    // Only a whole origin: "http://127.0.0.1:8787" must not match "http://127.0.0.1:87870".
    if (url.size() > from.size() && url[from.size()] != '/' && url[from.size()] != '?') return url;
    return to + url.substr(from.size());
}

// Reads members of one JSON object into fields that already hold their defaults. It keeps a
// reference to the JSON, so it must not outlive it; `where` opens each warning.
struct Reader {
    const nlohmann::json& j;
    std::string where;
    template <class T>
    void read(const char* key, T& out) {
        auto it = j.find(key);
        if (it == j.end()) return;  // absent: the default, quietly (older assets lack newer members)
        // `out` is written only when the JSON type matches, so on a mismatch the default survives
        // and control falls through to the warning. Only bool and std::string are handled: a field
        // of another type needs its own branch here, or its member would just warn.
        if constexpr (std::is_same_v<T, bool>) {
            if (it->is_boolean()) return void(out = it->template get<bool>());
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (it->is_string()) return void(out = it->template get<std::string>());
        }
        eng::Log::warning(where + ": member \"" + key + "\" has the wrong type; using its default");
    }
};

}  // namespace

std::shared_ptr<KVProjectAppSettings> KVProjectAppSettings::load() {
    auto asset = eng::Resources::load<eng::TextAsset>(assetName);
    // A missing asset becomes a null JSON value, which fromJson() reports and answers with
    // defaults, so both failures take one path.
    return fromJson(asset ? asset->json() : nlohmann::json());
}

std::shared_ptr<KVProjectAppSettings> KVProjectAppSettings::fromJson(const nlohmann::json& j) {
    auto s = std::make_shared<KVProjectAppSettings>();
    if (!j.is_object()) {
        eng::Log::warning(std::string("Settings asset \"") + assetName +
                          "\" is missing or not a JSON object; using defaults");
    } else {
        Reader r{j, std::string("Settings asset \"") + assetName + "\""};
        r.read("RequireInternet", s->RequireInternet);
        r.read("RequireNetworkState", s->RequireNetworkState);
        r.read("RequireCamera", s->RequireCamera);
        r.read("RequireRecord", s->RequireRecord);
        r.read("RequireWriteExternal", s->RequireWriteExternal);
        r.read("OptionalInternet", s->OptionalInternet);
        r.read("OptionalNetworkState", s->OptionalNetworkState);
        r.read("OptionalCamera", s->OptionalCamera);
        r.read("OptionalRecord", s->OptionalRecord);
        r.read("OptionalWriteExternal", s->OptionalWriteExternal);
        r.read("AppName", s->AppName);
        r.read("AppSKU", s->AppSKU);
        r.read("AppURLScheme", s->AppURLScheme);
        r.read("MuteEventLog", s->MuteEventLog);
        r.read("appId_amazon", s->appId_amazon);
        r.read("appId_googlemarket", s->appId_googlemarket);
        r.read("appId_appstore", s->appId_appstore);
        r.read("storeId_amazon", s->storeId_amazon);
        r.read("storeId_googlemarket", s->storeId_googlemarket);
        r.read("bundleId_appstore", s->bundleId_appstore);
        r.read("storeId_appstore", s->storeId_appstore);
        // Starts from the name of the current default, so an absent member, or one of the wrong
        // type, still compares as "Google" below and brings no second warning.
        std::string platform = s->AndroidPlatform == ::AndroidPlatform::Amazon ? "Amazon" : "Google";
        r.read("AndroidPlatform", platform);
        if (platform == "Amazon")
            s->AndroidPlatform = ::AndroidPlatform::Amazon;
        else if (platform == "Google")
            s->AndroidPlatform = ::AndroidPlatform::Google;
        else
            eng::Log::warning(r.where +
                              ": member \"AndroidPlatform\" is neither \"Google\" nor \"Amazon\"; using Google");
        if (auto it = j.find("servers"); it != j.end()) {
            if (it->is_object()) {
                // A second reader with a longer prefix, so a warning shows that the member belongs
                // to "servers" and not to the top level.
                Reader sr{*it, r.where + " servers"};
                sr.read("logServerUrl", s->logServerUrl);
                sr.read("versionServiceUrl", s->versionServiceUrl);
                sr.read("versionServiceTestUrl", s->versionServiceTestUrl);
                sr.read("pushServerUrl", s->pushServerUrl);
                sr.read("storePageUrl", s->storePageUrl);
                sr.read("privacyPolicyUrl", s->privacyPolicyUrl);
                sr.read("termsOfServiceUrl", s->termsOfServiceUrl);
                sr.read("openSourceLicenseUrl", s->openSourceLicenseUrl);
                sr.read("appTermsUrl", s->appTermsUrl);
            } else {
                eng::Log::warning(r.where + ": member \"servers\" is not an object; using the default addresses");
            }
        }
        if (auto it = j.find("siblingAppSchemes"); it != j.end()) {
            if (it->is_array()) {
                for (auto& e : *it)
                    if (e.is_string())
                        s->siblingAppSchemes.push_back(e.get<std::string>());
                    else
                        eng::Log::warning(r.where + ": an entry of \"siblingAppSchemes\" is not a string; skipped");
            } else {
                eng::Log::warning(r.where + ": member \"siblingAppSchemes\" is not an array; none are installed");
            }
        }
    }
    // Runs after both branches, so the default addresses of a missing or broken asset are moved
    // too. A new address member must be added to this list, or it would ignore the origin
    // override.
    for (std::string* url :
         {&s->logServerUrl, &s->versionServiceUrl, &s->versionServiceTestUrl, &s->pushServerUrl, &s->storePageUrl,
          &s->privacyPolicyUrl, &s->termsOfServiceUrl, &s->openSourceLicenseUrl, &s->appTermsUrl})
        *url = moved(*url);
    return s;
}

void KVProjectAppSettings::setServicesOrigin(const std::string& origin) {
    // Trailing slashes go because moved() appends a rest that starts with "/", and keeping them
    // would double it. An origin of only slashes ends up empty and so restores the defaults.
    std::string o = origin;
    while (!o.empty() && o.back() == '/') o.pop_back();
    originOverride() = o;
    // Addresses are rewritten at load time, so the cached object still holds the old ones;
    // dropping it makes the next Instance() load again. Settings put in by Override() are dropped
    // as well.
    cached().reset();
}

const std::string& KVProjectAppSettings::servicesOrigin() {
    // Static because the function returns a reference, which must not point to a temporary.
    static const std::string def = kDefaultServicesOrigin;
    return originOverride().empty() ? def : originOverride();
}

KVProjectAppSettings& KVSettingAppInfomation::Instance() {
    auto& c = cached();
    if (!c) c = KVProjectAppSettings::load();
    return *c;
}

// Width is tested first, so a screen up to 1000 wide is a phone whatever its height. Above that
// the side ratio decides: 2048 x 1536 gives 1.33 and is a tablet, 1920 x 1080 gives 1.78 and is a
// phone.
DeviceType KVSettingAppInfomation::deviceTypeFor(int width, int height) {
    if (width <= 1000) return DeviceType::Phone;
    float longer = height < width ? float(width) : float(height);
    float shorter = height < width ? float(height) : float(width);
    // Width is above 1000 here, so this catches a height of zero or less before the division.
    if (shorter <= 0) return DeviceType::Phone;
    return longer / shorter < 1.6161617f ? DeviceType::Tablet : DeviceType::Phone;
}

DeviceType KVSettingAppInfomation::GetdeviceType() {
    // Unknown marks "not worked out yet". The class is then kept, so a later change of screen size
    // has no effect until Reset().
    if (deviceType == DeviceType::Unknown) deviceType = deviceTypeFor(eng::Screen::width(), eng::Screen::height());
    return deviceType;
}

::AndroidPlatform KVSettingAppInfomation::GetCurrentAndroidPlatform() { return Instance().AndroidPlatform; }

std::string KVSettingAppInfomation::GetAppId() {
    // This build stands in for the Android one: the app id follows the Android store setting.
    auto& s = Instance();
    return s.AndroidPlatform == ::AndroidPlatform::Amazon ? s.appId_amazon : s.appId_googlemarket;
}

std::string KVSettingAppInfomation::GetstoreId() {
    auto& s = Instance();
    return s.AndroidPlatform == ::AndroidPlatform::Amazon ? s.storeId_amazon : s.storeId_googlemarket;
}

std::string KVSettingAppInfomation::GetPatcherUrl() {
    DeviceType type = GetdeviceType();
    // Stays true when there is no host or platform layer to ask, so the address then points at the
    // test service.
    bool test = true;
    // Asking must not start the app's host (and its first-launch step) as a side effect.
    using Kestrova::Util::KVApplication;
    auto* app = KVApplication::HasInstance() ? KVApplication::Instance() : nullptr;
    if (app && app->application)
        test = app->application->IsTestMode();
    else
        eng::Log::warning("KVApplication exception : no platform layer yet");
    auto& s = Instance();
    // With app id "demo" on a tablet in test mode, the default settings give an address ending in
    // "/version/demo_tablet". It is built anew on each call, so a change of mode or settings shows
    // at once.
    patcherUrl = (test ? s.versionServiceTestUrl : s.versionServiceUrl) + "/" + GetAppId() + "_" +
                 (type == DeviceType::Tablet ? "tablet" : "phone");
    return patcherUrl;
}

// The origin override stays, so the next load still moves its addresses.
void KVSettingAppInfomation::Reset() {
    cached().reset();
    deviceType = DeviceType::Unknown;
    patcherUrl.clear();
}

void KVSettingAppInfomation::Override(std::shared_ptr<KVProjectAppSettings> settings) {
    // The object is used as given: its addresses do not pass through moved(). A null pointer makes
    // the next Instance() load the resource.
    cached() = std::move(settings);
}

}  // namespace Kestrova::Util::EngineEditor
