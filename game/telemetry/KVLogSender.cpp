#include "game/telemetry/KVLogSender.h"

#include <algorithm>
#include <ctime>
#include <random>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/data/Files.h"
#include "engine/data/Preferences.h"
#include "engine/net/WebRequest.h"
#include "game/base/ConsentGate.h"
#include "game/base/KVNativeManager.h"
#include "game/base/OutgoingRecords.h"
#include "game/base/Version.h"
#include "game/host/KVApplication.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/telemetry/TimeChecker.h"
#include "platform/HostedKit.h"

namespace Kestrova::Util {

using EngineEditor::KVSettingAppInfomation;

namespace {

// Ids of the stored events that running sends carry now; another send leaves them to their carrier.
std::set<std::string>& claimed() {
    static std::set<std::string> c;
    return c;
}

// Whether a send of the stored events waits for the consent gate to open.
bool& flushQueued() {
    static bool queued = false;
    return queued;
}

void release(const std::vector<KVEventLog>& events) {
    for (auto& e : events) claimed().erase(e.id);
}

nlohmann::ordered_json record(const KVEventLog& e) {
    return {{"name", e.name}, {"time", e.time}, {"data", e.data.is_object() ? e.data : EventData()}, {"log_id", e.id}};
}

// Drops the oldest events (by their time, the earlier position first among equals) down to the cap.
void cap(std::vector<KVEventLog>& events) {
    if (events.size() <= KVLogSender::kMaxStoredEvents) return;
    // Sorts positions instead of the events, so that the survivors keep their order in the file.
    // With 1003 events and a cap of 1000, drop is 3: the first three positions in order are
    // marked, and the rest are moved over in file order. Times are compared as text.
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

// Replaces the file with `events` (capped) and returns what it now holds.
std::vector<KVEventLog> writeStored(std::vector<KVEventLog> events) {
    auto file = KVLogSender::failedFile();
    if (events.empty()) {
        eng::Files::remove(file);
        return events;
    }
    cap(events);
    nlohmann::ordered_json arr = nlohmann::ordered_json::array();
    for (auto& e : events) arr.push_back(record(e));
    nlohmann::ordered_json root = {{"failed_event", arr}};
    if (!eng::Files::writeAtomic(file, root.dump(2)))
        eng::Log::warning("Event log: " + std::to_string(events.size()) + " undelivered events could not be kept in " +
                          file.string());
    return events;
}

// Takes the delivered events out of the file.
void forget(const std::vector<KVEventLog>& delivered) {
    std::set<std::string> ids;
    for (auto& e : delivered) ids.insert(e.id);
    auto stored = KVLogSender::ReadFailedLog();
    auto gone = std::remove_if(stored.begin(), stored.end(), [&](const KVEventLog& e) { return ids.count(e.id) > 0; });
    if (gone == stored.end()) return;
    stored.erase(gone, stored.end());
    writeStored(std::move(stored));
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
    // Lower-cased and searched rather than compared, so "Text/HTML; charset=utf-8" counts as a
    // page too.
    std::string type = req.responseHeader("Content-Type");
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return type.find("text/html") != std::string::npos;
}

}  // namespace

// Lets go of a send's events however its routine ends (a stopped routine, the game closing): they
// are on disk already, and the next send carries them.
struct SendGuard {
    std::vector<KVEventLog> carried;
    ~SendGuard() { release(carried); }
};

std::filesystem::path KVLogSender::failedFile() {
    return eng::DataFolder::path() / "my_app_data" / failedEventLogListFile;
}

std::string KVLogSender::url() {
    std::string u = KVSettingAppInfomation::Instance().logServerUrl;
    const std::string http = "http://";
    // Only an address that starts with exactly this text is examined; others are returned as they
    // are. From "host:8080/in" the authority is "host:8080" and the host "host"; when the scheme
    // is changed, port and path are kept.
    if (u.compare(0, http.size(), http) != 0) return u;
    std::string rest = u.substr(http.size());
    std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    std::string host = authority;
    // An IPv6 host has colons of its own, so it is cut after the bracket: "[::1]:8787" gives
    // "[::1]". Without a closing bracket, npos + 1 is 0, the host becomes empty and the address
    // goes to https.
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
    // Seconds east of UTC with daylight saving included, for example 32400 at UTC+9.
    timezone = static_cast<int32_t>(local.tm_gmtoff);
    os = "linux";
    os_ver = KVNativeManager::GetOsVersion();
    auto& prefs = eng::Preferences::shared();
    id = prefs.getString(kInstallIdKey);
    // Drawn once and saved at once, so that later launches report the same id.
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
        // The event's parameters as they are (an event popup's answer names its popup "event_id"),
        // then "log_id", the event's own id, which a server keeps once.
        if (e.data.is_object())
            for (auto& [k, v] : e.data.items())
                if (k != "event" && k != "time" && k != "log_id") entry[k] = v;
        entry["log_id"] = e.id;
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
        // A record kept before events had ids gets one now; the next write keeps it.
        auto id = r.find("log_id");
        events.emplace_back(name->get<std::string>(), time->get<std::string>(), std::move(data),
                            id != r.end() && id->is_string() && !id->get<std::string>().empty() ? id->get<std::string>()
                                                                                                : KVEventLog::NewId());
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

    // The new events are on disk before anything is sent: a game killed from here on keeps them.
    SendGuard guard;
    {
        std::set<std::string> fresh;
        for (auto& e : eventLogList) fresh.insert(e.id);
        auto stored = ReadFailedLog();
        stored.insert(stored.end(), eventLogList.begin(), eventLogList.end());
        stored = writeStored(std::move(stored));
        // This send carries its own events first, then every stored one no other send carries.
        for (auto& e : stored)
            if (fresh.count(e.id)) guard.carried.push_back(e);
        for (auto& e : stored)
            if (!fresh.count(e.id) && !claimed().count(e.id)) guard.carried.push_back(e);
        for (auto& e : guard.carried) claimed().insert(e.id);
    }
    if (!ConsentGate::EventLogOpen()) {
        // The consent could not be asked: the events wait on disk for the first send after it.
        for (auto& e : eventLogList)
            game::parents::OutgoingRecords::add(game::parents::OutgoingRecord::Kind::EventLog,
                                                game::parents::OutgoingRecord::State::Kept, e.name, url());
        if (!flushQueued()) {
            flushQueued() = true;
            ConsentGate::WhenOpen([] {
                flushQueued() = false;
                if (auto* app = KVApplication::HasInstance() ? KVApplication::Instance() : nullptr)
                    app->startRoutine(SendEventLog(std::vector<KVEventLog>{}));
            });
        }
        eng::Trace::record("eventlog_send", {{"events", guard.carried.size()},
                                             {"delivered", false},
                                             {"kept", guard.carried.size()},
                                             {"requests", 0},
                                             {"status", 0},
                                             {"consent", false}});
        co_return;
    }

    // One request for all; a request refused as too large (413) goes again as two halves, in
    // order, until each piece fits. Only a piece the server took leaves the file.
    using Kind = game::parents::OutgoingRecord::Kind;
    using State = game::parents::OutgoingRecord::State;
    std::vector<std::vector<KVEventLog>> pieces;
    if (guard.carried.empty()) co_return;  // a flush with nothing stored
    pieces.push_back(guard.carried);
    std::vector<KVEventLog> kept;
    size_t requests = 0;
    long status = 0;
    eng::WebResult result = eng::WebResult::Success;
    while (!pieces.empty()) {
        std::vector<KVEventLog> piece = std::move(pieces.back());
        pieces.pop_back();
        auto req = eng::WebRequest::post(url(), BuildBody(piece), "application/x-www-form-urlencoded");
        req->setTimeouts(connectSeconds, totalSeconds);
        req->setMaxBytes(kMaxAnswerBytes);  // the answer is "OK": anything far longer is not the log server
        req->send();
        ++requests;
        while (!req->isDone()) co_await eng::wait::nextFrame();
        status = req->responseCode();
        result = req->result();
        if (status == 413 && piece.size() > 1) {
            auto half = piece.begin() + std::ptrdiff_t(piece.size() / 2);
            pieces.emplace_back(half, piece.end());
            pieces.emplace_back(piece.begin(), half);
            continue;
        }
        bool ok = result == eng::WebResult::Success && status == 200 && !looksLikeHtml(*req);
        if (ok) {
            forget(piece);
            for (auto& e : piece) game::parents::OutgoingRecords::add(Kind::EventLog, State::Sent, e.name, url());
            continue;
        }
        kept.insert(kept.end(), piece.begin(), piece.end());
        // One event too large on its own stays for a server that takes it; the rest go on.
        if (status == 413) continue;
        for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) kept.insert(kept.end(), it->begin(), it->end());
        break;
    }
    if (!kept.empty()) {
        eng::Log::info("Event log not delivered (" + std::string(eng::webResultName(result)) + ", status " +
                       std::to_string(status) + "); " + std::to_string(kept.size()) + " event(s) kept");
        for (auto& e : kept) game::parents::OutgoingRecords::add(Kind::EventLog, State::Kept, e.name, url());
    }
    eng::Trace::record("eventlog_send", {{"events", guard.carried.size()},
                                         {"delivered", kept.empty()},
                                         {"kept", kept.size()},
                                         {"requests", requests},
                                         {"status", status}});
}

std::string KVLogSender::ResetInstallId() {
    if (!isUserDataSetted) SetUserData();
    // Stored events carry no id of their own, so those still waiting go out under the new one.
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
    flushQueued() = false;
}

}  // namespace Kestrova::Util
