/*
 * Turns the version text into the values of KVPatchDataContainer, then acts on them in two steps.
 * ParseVersionFile has to succeed first, since ParsingAppInfo and ParsingCDNList dereference the
 * container's optionals without a test. The first step compares major versions and may show a
 * dialog. The second probes the network, obtains the content list and stores its records; it runs
 * whether or not an update was offered.
 */
#include "game/patcher/KVPatcherDataParsor.h"

#include <cctype>
#include <cstdint>

#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "game/base/Version.h"
#include "game/host/KVApplication.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/patcher/KVPatchDataContainer.h"
#include "game/patcher/KVPatcherLocalFileManager.h"
#include "game/patcher/KVPatcherModule.h"
#include "game/services/KVNativePopupController.h"
#include "game/services/Localization.h"
#include "game/telemetry/KVLogSender.h"
#include "platform/UrlOpener.h"

namespace Kestrova::Util::Patcher {

namespace {

using json = nlohmann::json;

void sendUpdate(const char* button) {
    if (auto* app = KVApplication::Instance())
        app->startRoutine(KVLogSender::SendEventLog("patcher_update", {{"button", button}}));
}

// The member of the version file, or nullptr (logged) when it is missing or of another type.
const json* member(const json& obj, const char* name, json::value_t type, const char* where) {
    auto it = obj.find(name);
    // The JSON library keeps a parsed 7 as number_unsigned and only negative values as
    // number_integer, so comparing the type alone would refuse 7. is_number_integer() accepts both
    // forms but not 7.0.
    bool fits =
        it != obj.end() && (it->type() == type || (type == json::value_t::number_integer && it->is_number_integer()));
    if (!fits) {
        eng::Log::warning(std::string("[Patcher] ") + where + ": member \"" + name +
                          (it == obj.end() ? "\" is missing" : "\" has the wrong type"));
        return nullptr;
    }
    // Points into obj, so it holds only while obj lives unchanged; callers copy what they keep.
    return &*it;
}

// A whole number of the file read into [min, max]; none (logged) when it does not fit, never cut.
std::optional<int64_t> wholeNumber(const json& v, int64_t min, int64_t max, const std::string& what) {
    // The unsigned form is tested apart because 18446744073709551615 read as int64_t would become
    // -1 and pass as an id. It is compared with max alone, so min must not be above 0.
    bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(max)
                                       : v.get<int64_t>() >= min && v.get<int64_t>() <= max;
    if (fits) return v.get<int64_t>();
    eng::Log::warning("[Patcher] " + what + " " + v.dump() + " does not fit (" + std::to_string(min) + " to " +
                      std::to_string(max) + ")");
    return std::nullopt;
}

}  // namespace

std::optional<long> KVPatcherDataParsor::majorVersion(const std::string& version) {
    size_t i = 0;
    while (i < version.size() && std::isspace(static_cast<unsigned char>(version[i]))) ++i;
    size_t start = i;
    while (i < version.size() && std::isdigit(static_cast<unsigned char>(version[i]))) ++i;
    // With nine digits at most the largest result is 999999999, so stol cannot throw even where
    // long has 32 bits. A tenth digit gives nullopt, the same as no digit at all.
    if (i == start || i - start > 9) return std::nullopt;
    return std::stol(version.substr(start, i - start));
}

std::string KVPatcherDataParsor::storeLink() {
    std::string id = EngineEditor::KVSettingAppInfomation::GetstoreId();
    return EngineEditor::KVSettingAppInfomation::GetCurrentAndroidPlatform() == ::AndroidPlatform::Amazon
               ? "amzn://apps/android?p=" + id
               : "market://details?id=" + id;
}

void KVPatcherDataParsor::ActionForceUpdate() {
    sendUpdate("ok");
    if (!plat::UrlOpener::open(storeLink())) eng::Log::warning("[Patcher] the store link could not be opened");
    if (auto* e = eng::Frame::current()) e->quit(0);
}

bool KVPatcherDataParsor::ParseVersionFile(const std::string& versionText) {
    if (versionText.empty()) {
        eng::Log::warning("[Exception] version text is invailable");
        return false;
    }
    // The last argument turns exceptions off: bad text gives a discarded value for the next test
    // to catch, where the default would throw.
    joAppVersionFile = json::parse(versionText, nullptr, false);
    if (joAppVersionFile.is_discarded() || !joAppVersionFile.is_object()) {
        eng::Log::warning("[Patcher] version file: not a JSON object");
        return false;
    }
    const char* where = "version file";
    const json& root = joAppVersionFile;
    const json* m = member(root, "app_info", json::value_t::object, where);
    if (!m) return false;
    // A member is copied into the container as soon as it passes, so a later failure leaves the
    // earlier ones set: when "notice" is missing, the first three are stored while the notice and
    // the version keep their old values.
    KVPatchDataContainer::joAppInfo(*m);
    if (!(m = member(root, "listdata", json::value_t::object, where))) return false;
    KVPatchDataContainer::joCdnListData(*m);
    if (!(m = member(root, "event", json::value_t::array, where))) return false;
    std::vector<json> events;
    for (const auto& e : *m) {
        if (!e.is_object()) {
            eng::Log::warning("[Patcher] version file: an entry of \"event\" is not an object");
            return false;
        }
        events.push_back(e);
    }
    KVPatchDataContainer::joEventListData(std::move(events));
    if (!(m = member(root, "notice", json::value_t::string, where))) return false;
    KVPatchDataContainer::strAppNotice(m->get<std::string>());
    if (!(m = member(root, "version", json::value_t::number_integer, where))) return false;
    auto appVersion = wholeNumber(*m, INT64_MIN, INT64_MAX, "version file: \"version\"");
    if (!appVersion) return false;
    KVPatchDataContainer::nAppVersion(*appVersion);
    return true;
}

eng::Routine KVPatcherDataParsor::ParsingPathcerDataFromText(std::string versionText) {
    if (!ParseVersionFile(versionText)) co_return;
    co_await ParsingAppInfo();
    co_await ParsingCDNList();
}

eng::Routine KVPatcherDataParsor::ParsingAppInfo() {
    const json& info = *KVPatchDataContainer::joAppInfo();
    const char* where = "version file \"app_info\"";
    std::string notice;
    // Optional, unlike the two members below: without it the text stays empty, which suppresses
    // the unforced dialog but not the forced one.
    if (auto it = info.find("notice"); it != info.end() && it->is_string()) notice = it->get<std::string>();
    const json* force = member(info, "force_update", json::value_t::number_integer, where);
    const json* version = member(info, "version", json::value_t::string, where);
    if (!force || !version) co_return;
    auto serverMajor = majorVersion(version->get<std::string>());
    auto appMajor = majorVersion(game::versionName());
    if (!serverMajor) {
        eng::Log::warning("[Patcher] version file: \"app_info\" version \"" + version->get<std::string>() +
                          "\" has no leading number; no update");
        co_return;
    }
    // Only a higher server major goes on: app 3.1.0 against server 3.2 is 3 >= 3 and ends here,
    // against 4.0 it continues. An app version without a leading number counts as 0, so a server
    // major of 1 is already newer.
    if (appMajor.value_or(0) >= *serverMajor) co_return;
    std::string ok = Localization::GetTermTranslation("alert_button_ok");
    if (force->get<int64_t>() != 0) {
        // No second label is given and both callbacks are the forced action, so either way out of
        // the dialog opens the store link and quits.
        KVNativePopupController::ShowPopupCustom("Notice", notice, ok, std::nullopt, &ActionForceUpdate,
                                                 &ActionForceUpdate);
    } else if (!notice.empty()) {
        KVNativePopupController::ShowPopupCustom(
            "Notice", notice, ok, Localization::GetTermTranslation("alert_button_cancel"), [] { sendUpdate("ok"); },
            [] { sendUpdate("close"); });
    }
    co_await eng::wait::nextFrame();
}

eng::Routine KVPatcherDataParsor::ParsingCDNList() {
    const json& list = *KVPatchDataContainer::joCdnListData();
    const json* url = member(list, "url", json::value_t::string, "version file \"listdata\"");
    if (!url) co_return;
    KVPatcherLocalFileManager manager(url->get<std::string>(), KVPatcherLocalFileManager::localFolderPath() /
                                                                   KVPatcherLocalFileManager::cdnListFileName);
    // Has to finish before IsEnableInternet() is read, which only returns the last stored answer.
    // The probe tests the version service's host (or probeHost), not the host of the list's own
    // address.
    co_await KVPatcherModule::ProbeNetwork();
    if (KVPatcherModule::IsEnableInternet())
        co_await manager.RunLocalFileUpdate();
    else
        manager.ReadLocalFile();
    co_await CreateCdnDataList(manager.localFileText);
}

std::optional<std::vector<KVDLCInfo>> KVPatcherDataParsor::ParseContentList(const std::string& cdnListText) {
    if (cdnListText.empty()) return std::nullopt;
    json root = json::parse(cdnListText, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        eng::Log::warning("[Patcher] content list: not a JSON object");
        return std::nullopt;
    }
    auto data = root.find("data");
    if (data == root.end() || !data->is_object()) return std::nullopt;
    auto albums = data->find("album_list");
    if (albums == data->end() || !albums->is_array()) return std::nullopt;
    std::vector<KVDLCInfo> records;
    for (const auto& a : *albums) {
        const char* where = "content list \"album_list\" entry";
        // Each lookup runs only if the one before it succeeded, so u is non-null only when all six
        // members are present with the right type. Testing u is therefore enough before size and
        // the others are used.
        const json* id = a.is_object() ? member(a, "album_item_id", json::value_t::number_integer, where) : nullptr;
        const json* lang = id ? member(a, "lang", json::value_t::string, where) : nullptr;
        const json* d = lang ? member(a, "data", json::value_t::object, where) : nullptr;
        const json* size = d ? member(*d, "size", json::value_t::number_integer, where) : nullptr;
        const json* sum = size ? member(*d, "checksum", json::value_t::string, where) : nullptr;
        const json* u = sum ? member(*d, "url", json::value_t::string, where) : nullptr;
        // A negative size refuses the whole list, since get<uint64_t>() would turn -1 into
        // 18446744073709551615.
        if (!u || (!size->is_number_unsigned() && size->get<int64_t>() < 0)) {
            eng::Log::warning("[Patcher] content list: an entry is incomplete; the list is not used");
            return std::nullopt;
        }
        // An id that does not fit is not cut into another one: that record alone is refused.
        auto nID = wholeNumber(*id, INT32_MIN, INT32_MAX, "content list: \"album_item_id\"");
        // The other records stay in use: ids 5, 2147483648 and 7 give two records, 5 and 7.
        if (!nID) continue;
        records.push_back(KVDLCInfo{static_cast<int32_t>(*nID), size->get<uint64_t>(), lang->get<std::string>(),
                                    sum->get<std::string>(), u->get<std::string>()});
    }
    return records;
}

eng::Routine KVPatcherDataParsor::CreateCdnDataList(std::string cdnListText) {
    auto records = ParseContentList(cdnListText);
    // An empty list is not stored, so lstDLCInfo then keeps its former state instead of becoming
    // an empty vector.
    if (records && !records->empty()) KVPatchDataContainer::lstDLCInfo(std::move(*records));
    co_return;
}

}  // namespace Kestrova::Util::Patcher
