#include "game/telemetry/KVLogSender.h"

#include <algorithm>
#include <ctime>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/data/Files.h"
#include "engine/data/Preferences.h"
#include "engine/net/WebRequest.h"
#include "game/app/KVNativeManager.h"
#include "game/app/Version.h"
#include "game/parents/OutgoingRecords.h"
#include "game/patcher/KVProjectAppSettings.h"
#include "game/services/TimeChecker.h"
#include "platform/HostedKit.h"

namespace Kestrova::Util {

using EngineEditor::KVSettingAppInfomation;

namespace {

// Stored events that running sends carry now; another send leaves them in the file.
std::vector<KVEventLog>& claimed() {
    static std::vector<KVEventLog> c;
    return c;
}

void release(const std::vector<KVEventLog>& events) {
    auto& c = claimed();
    for (auto& e : events)
        if (auto it = std::find(c.begin(), c.end(), e); it != c.end()) c.erase(it);
}

nlohmann::ordered_json record(const KVEventLog& e) {
    return {{"name", e.name}, {"time", e.time}, {"data", e.data.is_object() ? e.data : EventData()}};
}

// Drops the oldest events (by their time, the earlier position first among equals) down to the cap.
void cap(std::vector<KVEventLog>& events) {
    if (events.size() <= KVLogSender::kMaxStoredEvents) return;
    std::vector<size_t> order(events.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return events[a].time < events[b].time; });
    size_t drop = events.size() - KVLogSender::kMaxStoredEvents;
    std::vector<bool> dropped(events.size(), false);
    for (size_t i = 0; i < drop; ++i) dropped[order[i]] = true;
    std::vector<KVEventLog> kept;
    for (size_t i = 0; i < events.size(); ++i)
        if (!dropped[i]) kept.push_back(std::move(events[i]));
    eng::Log::warning("Event log: more than " + std::to_string(KVLogSender::kMaxStoredEvents) +
                      " undelivered events; " + std::to_string(drop) + " oldest dropped");
    events = std::move(kept);
}

void writeStored(std::vector<KVEventLog> events) {
    auto file = KVLogSender::failedFile();
    if (events.empty()) {
        eng::Files::remove(file);
        return;
    }
    cap(events);
    nlohmann::ordered_json arr = nlohmann::ordered_json::array();
    for (auto& e : events) arr.push_back(record(e));
    nlohmann::ordered_json root = {{"failed_event", arr}};
    if (!eng::Files::writeAtomic(file, root.dump(2)))
        eng::Log::warning("Event log: " + std::to_string(events.size()) + " undelivered events could not be kept in " +
                          file.string());
}

bool isLoopbackHost(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

std::string randomInstallId() {
    std::random_device rd;
    std::uniform_int_distribution<int> hex(0, 15);
    std::string s;
    for (int i = 0; i < 32; ++i) s += "0123456789abcdef"[hex(rd)];
    return s;
}

bool looksLikeHtml(const eng::WebRequest& req) {
    std::string type = req.responseHeader("Content-Type");
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return type.find("text/html") != std::string::npos;
}

}  // namespace

// Stores a send's new events when its routine is stopped before the answer came.
struct SendGuard {
    std::vector<KVEventLog> fresh;
    std::vector<KVEventLog> taken;
    bool resolved = false;
    SendGuard() {}
    ~SendGuard() {
        if (resolved) return;
        release(taken);
        auto stored = KVLogSender::ReadFailedLog();
        stored.insert(stored.end(), fresh.begin(), fresh.end());
        writeStored(std::move(stored));
    }
};

std::filesystem::path KVLogSender::failedFile() {
    return eng::DataFolder::path() / "my_app_data" / failedEventLogListFile;
}

std::string KVLogSender::url() {
    std::string u = KVSettingAppInfomation::Instance().logServerUrl;
    const std::string http = "http://";
    if (u.compare(0, http.size(), http) != 0) return u;
    std::string rest = u.substr(http.size());
    std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    std::string host = authority;
    if (!host.empty() && host[0] == '[')
        host = host.substr(0, host.find(']') + 1);
    else
        host = host.substr(0, host.find(':'));
    if (isLoopbackHost(host)) return u;
    return "https://" + rest;
}

void KVLogSender::SetUserData() {
    cms_id = KVSettingAppInfomation::GetAppId();
    lang = KVNativeManager::GetLanguageCodeFromNative();
    country = KVNativeManager::GetCountryCodeFromNative();
    std::transform(country.begin(), country.end(), country.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    timezone = static_cast<int32_t>(local.tm_gmtoff);
    os = "linux";
    os_ver = KVNativeManager::GetOsVersion();
    auto& prefs = eng::Preferences::shared();
    id = prefs.getString(kInstallIdKey);
    if (id.empty()) {
        id = randomInstallId();
        prefs.setString(kInstallIdKey, id);
        prefs.save();
    }
    device = "desktop";
    variant = KVSettingAppInfomation::GetdeviceType() == DeviceType::Tablet ? "galtab" : "gals";
    app_id = KVSettingAppInfomation::GetstoreId();
    app_ver = game::versionName();
    isUserDataSetted = true;
}

std::string KVLogSender::BuildBody(const std::vector<KVEventLog>& events) {
    nlohmann::ordered_json root;
    root["cms_id"] = cms_id;
    root["lang"] = lang;
    root["country"] = country;
    root["timezone"] = timezone;
    root["os"] = os;
    root["os_ver"] = os_ver;
    root["id"] = id;
    root["device"] = device;
    root["app_ver"] = app_ver;
    root["app_id"] = app_id;
    root["variant"] = variant;
    nlohmann::ordered_json log = nlohmann::ordered_json::array();
    for (auto& e : events) {
        nlohmann::ordered_json entry = {{"event", e.name}, {"time", e.time}};
        if (e.data.is_object())
            for (auto& [k, v] : e.data.items())
                if (k != "event" && k != "time") entry[k] = v;
        log.push_back(std::move(entry));
    }
    root["log"] = std::move(log);
    return "data=" + root.dump(2);
}

std::vector<KVEventLog> KVLogSender::ReadFailedLog() {
    std::vector<KVEventLog> events;
    auto file = failedFile();
    if (eng::Files::length(file) <= 0) return events;
    auto text = eng::Files::readText(file);
    if (!text) return events;
    nlohmann::ordered_json root = nlohmann::ordered_json::parse(*text, nullptr, false);
    auto list = root.is_object() ? root.find("failed_event") : root.end();
    if (!root.is_object() || list == root.end() || !list->is_array()) {
        auto aside = file;
        aside += ".corrupt";
        std::error_code ec;
        std::filesystem::rename(file, aside, ec);
        eng::Log::warning(file.string() + " is not a list of undelivered events; set aside as " + aside.string());
        return events;
    }
    for (auto& r : *list) {
        auto name = r.is_object() ? r.find("name") : r.end();
        auto time = r.is_object() ? r.find("time") : r.end();
        if (!r.is_object() || name == r.end() || !name->is_string() || time == r.end() || !time->is_string()) {
            eng::Log::warning(file.string() + ": an event without a name and a time is skipped");
            continue;
        }
        EventData data;
        if (auto d = r.find("data"); d != r.end() && d->is_object()) data = *d;
        events.emplace_back(name->get<std::string>(), time->get<std::string>(), std::move(data));
    }
    return events;
}

void KVLogSender::SaveFailedLog(const std::vector<KVEventLog>& eventLogList) {
    auto stored = ReadFailedLog();
    stored.insert(stored.end(), eventLogList.begin(), eventLogList.end());
    writeStored(std::move(stored));
}

eng::Routine KVLogSender::SendEventLog(std::string eventName, EventData data) {
    std::vector<KVEventLog> list;
    list.emplace_back(std::move(eventName), std::move(data));
    eng::Routine send = SendEventLog(std::move(list));
    co_await send;
    TimeChecker::Instance();
}

eng::Routine KVLogSender::SendEventLog(KVEventLog eventLog) {
    std::vector<KVEventLog> list;
    list.push_back(std::move(eventLog));
    eng::Routine send = SendEventLog(std::move(list));
    co_await send;
}

eng::Routine KVLogSender::SendEventLog(std::vector<KVEventLog> eventLogList) {
    if (!isUserDataSetted) SetUserData();
    if (KVSettingAppInfomation::Instance().MuteEventLog) co_return;
    for (auto& e : eventLogList) eng::Trace::record("eventlog", {{"name", e.name}, {"data", e.data}});

    SendGuard guard;
    guard.fresh = eventLogList;
    {
        std::vector<KVEventLog> busy = claimed();
        for (auto& e : ReadFailedLog()) {
            if (auto it = std::find(busy.begin(), busy.end(), e); it != busy.end()) {
                busy.erase(it);
                continue;
            }
            guard.taken.push_back(e);
        }
        claimed().insert(claimed().end(), guard.taken.begin(), guard.taken.end());
    }
    std::vector<KVEventLog> all = eventLogList;
    all.insert(all.end(), guard.taken.begin(), guard.taken.end());

    auto req = eng::WebRequest::post(url(), BuildBody(all), "application/x-www-form-urlencoded");
    req->setTimeouts(connectSeconds, totalSeconds);
    req->setMaxBytes(kMaxAnswerBytes);  // the answer is "OK": anything far longer is not the log server
    req->send();
    while (!req->isDone()) co_await eng::wait::nextFrame();

    bool delivered = req->result() == eng::WebResult::Success && req->responseCode() == 200 && !looksLikeHtml(*req);
    guard.resolved = true;
    release(guard.taken);
    auto stored = ReadFailedLog();
    if (delivered) {
        for (auto& e : guard.taken)
            if (auto it = std::find(stored.begin(), stored.end(), e); it != stored.end()) stored.erase(it);
        if (!guard.taken.empty()) writeStored(std::move(stored));
    } else {
        eng::Log::info("Event log not delivered (" + std::string(eng::webResultName(req->result())) + ", status " +
                       std::to_string(req->responseCode()) + "); " + std::to_string(all.size()) + " event(s) kept");
        stored.insert(stored.end(), eventLogList.begin(), eventLogList.end());
        writeStored(std::move(stored));
    }
    {
        using Parents::OutgoingRecord;
        const auto state = delivered ? OutgoingRecord::State::Sent : OutgoingRecord::State::Kept;
        for (auto& e : all) Parents::OutgoingRecords::add(OutgoingRecord::Kind::EventLog, state, e.name, url());
    }
    eng::Trace::record("eventlog_send",
                       {{"events", all.size()}, {"delivered", delivered}, {"status", req->responseCode()}});
}

std::string KVLogSender::ResetInstallId() {
    if (!isUserDataSetted) SetUserData();
    id = randomInstallId();
    auto& prefs = eng::Preferences::shared();
    prefs.setString(kInstallIdKey, id);
    // The push token was handed out for the old id; the next start asks for one with the new id.
    prefs.deleteKey(plat::HostedKits::kPushTokenKey);
    prefs.save();
    plat::HostedKits::setInstallId(id);
    eng::Log::info("Install id reset");
    return id;
}

void KVLogSender::resetForTests() {
    isUserDataSetted = false;
    connectSeconds = 5;
    totalSeconds = 15;
    claimed().clear();
}

}  // namespace Kestrova::Util
