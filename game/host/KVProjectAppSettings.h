#pragma once
// The app's build settings: the resource "KVSettingAppInfo" (a JSON object in assets/), read once
// and cached, and the accessor that derives the app id, the store id and the device class from it.
//
// Every server address is a setting (member "servers"); the defaults point at the local services
// on 127.0.0.1:8787. setServicesOrigin() (the command line's --services-url) moves every address
// that starts with that default origin to another one, so `make run` and the tests can run the
// services on a free port.
//
// A missing member, or one of another JSON type, reads as its default with one warning naming the
// resource and the member; a missing or broken resource gives all defaults. Main thread only.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

enum class DeviceType : int32_t { Phone = 0, Tablet = 1, Unknown = 2 };
enum class AndroidPlatform : int32_t { Google = 0, Amazon = 1 };

namespace Kestrova::Util::EngineEditor {

class KVProjectAppSettings {
public:
    static constexpr const char* assetName = "KVSettingAppInfo";
    static constexpr const char* assetPath = "Assets/KVPatcherModules/Resources/";
    static constexpr const char* kDefaultServicesOrigin = "http://127.0.0.1:8787";

    bool RequireInternet = true;
    bool RequireNetworkState = true;
    bool RequireCamera = false;
    bool RequireRecord = false;
    bool RequireWriteExternal = false;
    bool OptionalInternet = false;
    bool OptionalNetworkState = false;
    bool OptionalCamera = false;
    bool OptionalRecord = false;
    bool OptionalWriteExternal = false;
    std::string AppName;
    std::string AppSKU;
    std::string AppURLScheme;
    bool MuteEventLog = false;
    std::string appId_amazon;
    std::string appId_googlemarket;
    std::string appId_appstore;
    std::string storeId_amazon;
    std::string storeId_googlemarket;
    std::string bundleId_appstore;
    std::string storeId_appstore;
    ::AndroidPlatform AndroidPlatform = ::AndroidPlatform::Google;

    // Server addresses (full URLs).
    std::string logServerUrl = std::string(kDefaultServicesOrigin) + "/q.php";
    std::string versionServiceUrl = std::string(kDefaultServicesOrigin) + "/app/version";
    std::string versionServiceTestUrl = std::string(kDefaultServicesOrigin) + "/version";
    std::string pushServerUrl = kDefaultServicesOrigin;
    std::string storePageUrl = std::string(kDefaultServicesOrigin) + "/store";
    // The pages the information popup links to (opened in the browser with "?lang=<code>").
    std::string privacyPolicyUrl = std::string(kDefaultServicesOrigin) + "/9397/";
    std::string termsOfServiceUrl = std::string(kDefaultServicesOrigin) + "/9401/";
    std::string openSourceLicenseUrl = std::string(kDefaultServicesOrigin) + "/pages/licenses";
    std::string appTermsUrl = std::string(kDefaultServicesOrigin) + "/pages/app-terms";
    // URL schemes of the maker's other apps that count as installed on this machine.
    std::vector<std::string> siblingAppSchemes;

    // Reads the resource; all defaults (logged) when it is missing or broken.
    static std::shared_ptr<KVProjectAppSettings> load();
    // The settings of one JSON value as the resource holds it (the same rules and warnings).
    static std::shared_ptr<KVProjectAppSettings> fromJson(const nlohmann::json& j);
    // Every address starting with kDefaultServicesOrigin is moved to `origin` (no trailing "/").
    // Empty restores the defaults. Applies to the next load and to the cached asset.
    static void setServicesOrigin(const std::string& origin);
    static const std::string& servicesOrigin();
};

class KVSettingAppInfomation {
public:
    // The cached settings asset (loaded on first use). Never null.
    static KVProjectAppSettings& Instance();
    static DeviceType GetdeviceType();
    static ::AndroidPlatform GetCurrentAndroidPlatform();
    static std::string GetAppId();
    static std::string GetstoreId();
    // The version file's address: test or production base + "/" + app id + "_tablet" / "_phone".
    static std::string GetPatcherUrl();

    // The device class rule on a screen size (exposed for tests).
    static DeviceType deviceTypeFor(int width, int height);
    // Drops the cached asset and device class (tests; a new engine).
    static void Reset();
    // Replaces the cached asset (tests).
    static void Override(std::shared_ptr<KVProjectAppSettings> settings);

    static inline DeviceType deviceType = DeviceType::Unknown;
    static inline std::string patcherUrl;
};

}  // namespace Kestrova::Util::EngineEditor
