/*
 * Hands the launch options and the app's settings to the platform layer before the first scene,
 * then runs two start-up hooks after it. Both checkers refuse bad text by returning false with a
 * message in `why`, and other functions here rely on them: handleAppLink on validDeepLink, the
 * automation command on parsePermissionOption. A link that arrives while the app runs passes
 * through handleAppLink, registered by startUp, and goes to the same setLaunchLink call that takes
 * the command line's link.
 */
#include "game/app/GameStartup.h"

#include <algorithm>
#include <cctype>

#include "engine/automation/Automation.h"
#include "engine/core/Log.h"
#include "game/download/KVContentsDownloader.h"
#include "game/games/common/FocusPlay.h"
#include "game/games/common/PlayAidsLayer.h"
#include "game/host/KVApplication.h"
#include "game/host/KVPermissionDefine.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/host/KVSceneController.h"
#include "game/parents/ParentsCommands.h"
#include "game/patcher/KVPatcherModule.h"
#include "game/services/KVNativePopupController.h"
#include "game/services/Localization.h"
#include "game/telemetry/KVFirebaseManager.h"
#include "platform/DesktopFacilities.h"
#include "platform/Facilities.h"
#include "platform/UrlOpener.h"

namespace game {

namespace {

using Kestrova::Util::EngineEditor::KVSettingAppInfomation;

// The unsigned char parameter matters: std::tolower is undefined for negative values other than
// EOF, and bytes above 0x7f are negative where char is signed.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

// The first test that fails decides the message; `why` is left untouched when the link is
// accepted.
bool validDeepLink(const std::string& url, std::string& why) {
    std::string scheme = KVSettingAppInfomation::Instance().AppURLScheme;
    if (scheme.empty() || lower(url).rfind(lower(scheme) + "://", 0) != 0) {
        why = "a launch link must start with " + scheme + "://";
        return false;
    }
    // Reading the bytes as unsigned keeps UTF-8 text acceptable; as signed values, bytes from 0x80
    // up would be negative and fail the <= 0x20 test.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) {
            why = "a launch link must not contain spaces or control characters";
            return false;
        }
    if (url.size() > 4096) {
        why = "a launch link is at most 4096 characters";
        return false;
    }
    return true;
}

// Splits at the first '=', ignoring case: "Camera=Granted" gives the camera permission and
// "granted". `out` is written only on success.
bool parsePermissionOption(const std::string& text, std::pair<std::string, std::string>& out, std::string& why) {
    auto eq = text.find('=');
    // Without '=', substr(0, npos) takes the whole text as the name and the state stays empty,
    // which the test below refuses.
    std::string name = lower(text.substr(0, eq)), state = eq == std::string::npos ? "" : lower(text.substr(eq + 1));
    using Kestrova::Util::AndroidPermissionString;
    std::string permission = name == "camera"         ? AndroidPermissionString::Camera
                             : name == "mic"          ? AndroidPermissionString::Mic
                             : name == "storage"      ? AndroidPermissionString::StorageWrite
                             : name == "storage-read" ? AndroidPermissionString::StorageRead
                                                      : "";
    if (permission.empty() || (state != "granted" && state != "denied" && state != "revoked")) {
        why = "--permission wants camera|mic|storage|storage-read=granted|denied|revoked";
        return false;
    }
    out = {permission, state};
    return true;
}

// A refused link leaves the stored launch link as it was, and its message is dropped.
bool handleAppLink(const std::string& url) {
    std::string why;
    if (!validDeepLink(url, why)) return false;
    plat::DesktopDeviceInfo::setLaunchLink(url);
    eng::Log::info("App link: " + url);
    return true;
}

void startUp(const LaunchOptions& options) {
    // Set here, after the engine's construction has put every static of the game back.
    if (options.offline) Kestrova::Util::Patcher::KVPatcherModule::SetOffline(true);
    // An empty origin means the option was not given, so the current setting is kept.
    if (!options.servicesOrigin.empty())
        Kestrova::Util::EngineEditor::KVProjectAppSettings::setServicesOrigin(options.servicesOrigin);
    auto& settings = KVSettingAppInfomation::Instance();
    plat::DesktopDeviceInfo::setInstalledSchemes(settings.siblingAppSchemes);
    plat::DesktopDeviceInfo::setLaunchLink(options.deepLink);
    plat::UrlOpener::setStorePage(settings.storePageUrl);
    plat::UrlOpener::setAppScheme(settings.AppURLScheme, handleAppLink);
    // A page that cannot be opened (no browser) is said on screen, in the contents language.
    plat::UrlOpener::setFailureNotice([](const std::string&) {
        // The text is looked up when the failure happens, not at registration, so it follows the
        // language in use by then.
        Kestrova::Util::KVNativePopupController::ShowToast(
            Kestrova::Util::Localization::GetTermTranslation("link_open_failed"), true);
    });
    for (auto& [permission, state] : options.permissions) plat::Facilities::permissions().setState(permission, state);
    // {"cmd":"permission","set":"camera=revoked"}: what the system settings would do meanwhile.
    eng::Automation::addCommand("permission", [](const nlohmann::json& req) -> nlohmann::json {
        auto set = req.find("set");
        std::pair<std::string, std::string> parsed;
        std::string why;
        // `why` is still empty when "set" is missing or not a string, so the reply shows a sample
        // value; otherwise it carries the parser's own message.
        if (set == req.end() || !set->is_string() || !parsePermissionOption(set->get<std::string>(), parsed, why))
            return {{"ok", false}, {"error", why.empty() ? "want \"set\": \"camera=granted\"" : why}};
        plat::Facilities::permissions().setState(parsed.first, parsed.second);
        return {{"ok", true}, {"permission", parsed.first}, {"state", parsed.second}};
    });
    Kestrova::Util::KVContentsDownloader::addAutomationCommand();
    Kestrova::Util::KVSceneController::Instance();
    game::parents::startParents();
    kit::FocusPlay::Install();
    kit::HelpMarks::Install();
}

void afterFirstScene() {
    Kestrova::Util::KVApplication::InitApplication();
    Kestrova::Util::KVFirebaseManager::InitRuntime();
}

}  // namespace game
