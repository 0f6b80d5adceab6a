/*
 * Turns the first push token into a device registration and a set of topic subscriptions.
 * OnTokenReceived stores the token and calls InitUserInfoFCM, which fills userInfo and starts two
 * routines on the application object: one posts the record, the other runs the topic step. The
 * topic step reads language and country back from userInfo, so the record has to be filled first.
 * There BuildTopics computes the wanted set, and the differences from the stored set become calls
 * to the kit, made one after another. Two process-wide flags guard the registration and the topic
 * step.
 */
#include "game/telemetry/KVFCMTopicsRegister.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <memory>

#include "engine/core/Log.h"
#include "engine/data/Preferences.h"
#include "engine/net/WebRequest.h"
#include "game/base/KVNativeManager.h"
#include "game/base/OutgoingRecords.h"
#include "game/base/Version.h"
#include "game/host/KVApplication.h"
#include "game/host/KVProjectAppSettings.h"
#include "game/telemetry/KVLogSender.h"

namespace Kestrova::Util {

using EngineEditor::KVProjectAppSettings;
using EngineEditor::KVSettingAppInfomation;

namespace {

// A language or country outside these two lists gets the "etc" topic as well as its own. The two
// shorter lists below pick the languages that also get the "cjk" topic and those that get a
// language-and-region topic.
const std::vector<std::string> kLanguages = {"zh", "ko", "de", "ru", "ms", "es", "en", "vi", "pt",
                                             "ar", "hi", "id", "ja", "th", "nl", "fr", "it", "el"};
const std::vector<std::string> kCountries = {"TW", "KR", "DE", "RU", "MY", "MX", "US", "VN", "BR", "ES", "AE",
                                             "GB", "IN", "ID", "JP", "CN", "TH", "HK", "NL", "FR", "IT", "GR"};
const std::vector<std::string> kEastAsian = {"zh", "ko", "ja"};
const std::vector<std::string> kRegional = {"en", "es", "pt", "zh"};

bool in(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Keeps empty parts and returns at least one element, even for an empty string; BuildTopics relies
// on that when it reads parts[0] unchecked.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        // For the last part `at` is npos, and the huge length that results makes substr run to the
        // end of the string.
        parts.push_back(s.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// Items of `a` not in `b`, without repeats, in `a`'s order.
std::vector<std::string> minus(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::string> out;
    for (auto& x : a)
        if (!in(b, x) && !in(out, x)) out.push_back(x);
    return out;
}

bool& registered() {
    static bool b = false;
    return b;
}
bool& updating() {
    static bool b = false;
    return b;
}

// Seconds east of UTC, with daylight saving as it applies now, so in some zones the result changes
// during the year. UTC+9 gives 32400.
int64_t localOffsetSeconds() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int64_t>(local.tm_gmtoff);
}

std::string pushUrl(std::string base) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (base.rfind("http://", 0) == 0) {
        std::string rest = base.substr(7);
        bool local = false;
        for (const char* h : {"127.0.0.1", "localhost", "[::1]"}) {
            std::string host = h;
            // The host must be followed by the end, a port or a path; otherwise a longer name such
            // as "localhost2" would count as this machine and stay on http.
            if (rest.compare(0, host.size(), host) == 0 &&
                (rest.size() == host.size() || rest[host.size()] == ':' || rest[host.size()] == '/'))
                local = true;
        }
        if (!local) base = "https://" + rest;
    }
    return base + "/" + KVSettingAppInfomation::GetAppId() + "/subscribe/";
}

// One kit topic call, waited for frame by frame. Returns the error text ("" on success).
struct CallState {
    bool done = false;
    std::string error;
};

}  // namespace

void KVFCMTopicsRegister::OnTokenReceived(const std::string& token) {
    // Stored before the registration starts, because InitUserInfoFCM copies it into the record.
    deviceTokekn = token;
    eng::Log::info("Push token: " + plat::maskToken(token));
    if (!registered()) InitUserInfoFCM();
}

void KVFCMTopicsRegister::OnMessageReceived(const plat::KitMessage& e) {
    eng::Log::info("Received a new message from: " + e.from);
}

void KVFCMTopicsRegister::InitUserInfoFCM() {
    if (registered()) return;
    // Raised before the work starts and not lowered when the post fails, so a failed registration
    // is not repeated in this process.
    registered() = true;
    // The record takes its deviceuid from KVLogSender, so the user data must be set up by then.
    if (!KVLogSender::isUserDataSetted) KVLogSender::SetUserData();
    std::string requestUrl = pushUrl(KVSettingAppInfomation::Instance().pushServerUrl);
    std::string country = KVNativeManager::GetCountryCodeFromNative();
    // The record carries the country in lower case; the topic step turns it back to upper case.
    // The unsigned char parameter matters because tolower is undefined for negative values.
    std::transform(country.begin(), country.end(), country.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    userInfo = nlohmann::ordered_json::object();
    userInfo["method"] = "fcm";
    userInfo["appname"] = KVSettingAppInfomation::GetAppId();
    userInfo["appversion"] = game::versionName();
    userInfo["deviceuid"] = KVLogSender::id;
    userInfo["devicetoken"] = deviceTokekn;
    userInfo["devicename"] = "Desktop";
    userInfo["devicemodel"] = "PC";
    userInfo["deviceversion"] = KVNativeManager::GetOsVersion();
    userInfo["language"] = KVNativeManager::GetLanguageCodeFromNative();
    userInfo["timezone"] = localOffsetSeconds();
    userInfo["country"] = country;
    userInfo["status"] = "active";
    // Both calls only start routines, so the topic step neither waits for the post nor depends on
    // its result.
    RegisterTokenToServer(requestUrl, userInfo);
    RegisterSubscriptTopics();
}

namespace {
// Both strings are taken by value: the routine goes on over later frames, when references to the
// caller's strings could dangle.
eng::Routine postRecord(std::string url, std::string body) {
    auto req = eng::WebRequest::post(url, std::move(body), "application/json");
    req->setTimeouts(5, 15);
    req->setMaxBytes(64 * 1024);
    req->send();
    while (!req->isDone()) co_await eng::wait::nextFrame();
    {
        using game::parents::OutgoingRecord;
        // Added once the request has ended, so the entry carries its final state from the start,
        // whether it was delivered or not.
        game::parents::OutgoingRecords::add(
            OutgoingRecord::Kind::Push,
            req->result() == eng::WebResult::Success ? OutgoingRecord::State::Sent : OutgoingRecord::State::NotSent,
            "registration", url);
    }
    if (req->result() == eng::WebResult::Success)
        eng::Log::info("Complete : " + std::to_string(req->responseCode()) +
                       "Respon : Content-Type: " + req->responseHeader("Content-Type"));
    else
        eng::Log::warning("request error :" + std::to_string(req->responseCode()) + "-" +
                          (req->error().empty() ? std::string("failed") : req->error()));
}
}  // namespace

void KVFCMTopicsRegister::RegisterTokenToServer(const std::string& requestURL, const nlohmann::ordered_json& json) {
    // Without an application object there is nothing to run the routine on, and the record is not
    // posted.
    if (auto* app = KVApplication::Instance()) app->startRoutine(postRecord(requestURL, json.dump(4)));
}

void KVFCMTopicsRegister::RegisterSubscriptTopics() {
    auto* app = KVApplication::Instance();
    if (!app) {
        eng::Log::warning("Failed subscript topic : no application object");
        return;
    }
    app->startRoutine(InitSubscriptTopics());
}

// "zh-Hant-TW" with country "TW" and offset 28800 gives, in order, kv_lang_zh-Hant, kv_lang_cjk,
// kv_lang_zh-TW, kv_lang_zh, kv_country_TW, kv_tz_8 and the app's topic.
std::vector<std::string> KVFCMTopicsRegister::BuildTopics(const std::string& language, const std::string& country,
                                                          int64_t utcOffsetSeconds, const std::string& packageId) {
    std::vector<std::string> parts = split(language, '-');
    std::string lang = parts[0];
    std::string tag = lang + "-" + country;
    // Maps the old codes for Hebrew and Indonesian to the current ones. The tag keeps the old
    // spelling, which never shows, as neither language is in kRegional.
    if (lang == "iw") lang = "he";
    if (lang == "in") lang = "id";
    // Division cuts towards zero, so half-hour zones lose their half: 19800 (UTC+5:30) gives 5 and
    // -12600 (UTC-3:30) gives -3.
    int64_t hours = utcOffsetSeconds / 3600;
    std::vector<std::string> topics;
    if (parts.size() == 1) {
        // With no script in the language text the country decides; an unknown or empty country
        // counts as traditional.
        if (lang == "zh") topics.push_back(country == "CN" || country == "SG" ? "kv_lang_zh-Hans" : "kv_lang_zh-Hant");
    } else if (parts.size() == 2) {
        // A second part of three or more characters is taken as a script, one of two as a region.
        // A region replaces the device's country in the tag only: "en-GB" on a device in "US"
        // gives kv_lang_en-GB but kv_country_US.
        if (parts[1].size() >= 3 && lang == "zh")
            topics.push_back("kv_lang_zh-" + parts[1]);
        else if (parts[1].size() == 2)
            tag = language;
    } else if (parts.size() == 3) {
        // With three parts the script is in the middle and the region last.
        tag = parts[0] + "-" + parts[2];
        if (lang == "zh") topics.push_back("kv_lang_zh-" + parts[1]);
    }
    if (!in(kLanguages, lang)) topics.push_back("kv_lang_etc");
    if (in(kEastAsian, lang)) topics.push_back("kv_lang_cjk");
    // A locale without a country ("C.UTF-8") or a language names no topic of its own: only what
    // has a value is subscribed.
    if (in(kRegional, lang) && !tag.empty() && tag.back() != '-') topics.push_back("kv_lang_" + tag);
    if (!lang.empty()) topics.push_back("kv_lang_" + lang);
    if (!in(kCountries, country)) topics.push_back("kv_country_etc");
    if (!country.empty()) topics.push_back("kv_country_" + country);
    topics.push_back("kv_tz_" + std::to_string(hours));
    topics.push_back("kv_appid_" + packageId);
    return topics;
}

std::string KVFCMTopicsRegister::TopicKey(int position) {
    // Position 7 gives "kv_topic_07" and 12 gives "kv_topic_12"; positions start at 1.
    std::string n = std::to_string(position);
    if (n.size() < 2) n = "0" + n;
    return baseTopicKey + n;
}

std::vector<std::string> KVFCMTopicsRegister::StoredTopics() {
    auto& prefs = eng::Preferences::shared();
    // A missing or negative count reads as an empty set.
    int n = prefs.hasKey(countKey) ? std::max(0, prefs.getInt(countKey, 0)) : 0;
    if (n > kMaxStoredTopics) {
        // A count no topic step writes (a damaged or edited file): read only as many as a step keeps.
        eng::Log::warning(std::string("Preferences: \"") + countKey + "\" is " + std::to_string(n) +
                          ", more than the " + std::to_string(kMaxStoredTopics) + " topics a device keeps; reading " +
                          std::to_string(kMaxStoredTopics));
        n = kMaxStoredTopics;
    }
    std::vector<std::string> saved;
    for (int i = 1; i <= n; ++i) saved.push_back(prefs.getString(TopicKey(i), ""));
    return saved;
}

bool KVFCMTopicsRegister::IsUpdating() { return updating(); }

eng::Routine KVFCMTopicsRegister::InitSubscriptTopics() {
    if (updating()) co_return;  // topic calls never overlap
    updating() = true;
    // The destructor lowers the flag however the routine ends, also when its frame is destroyed
    // during a wait, so a stopped step does not block later ones.
    struct Busy {
        ~Busy() { updating() = false; }
    } busy;
    // userInfo starts out as an empty object, so both lookups fall back to "" if no record has
    // been built.
    std::string country = userInfo.value("country", "");
    std::transform(country.begin(), country.end(), country.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    std::string language = userInfo.value("language", "");
    eng::Log::info("preflang : " + language);
    std::vector<std::string> topics =
        BuildTopics(language, country, localOffsetSeconds(), KVSettingAppInfomation::GetstoreId());

    // The stored keys stay as they are until the new set is written.
    std::vector<std::string> saved = StoredTopics();
    // With A and B stored and B and C wanted, A is removed and C is added, while B needs no call.
    std::vector<std::string> toRemove = minus(saved, topics);
    std::vector<std::string> toAdd = minus(topics, saved);

    auto& kit = plat::HostedKits::kit();
    std::vector<std::string> removed;
    for (auto& topic : toRemove) {
        // Shared with the callback, so the state stays valid for whichever side lives longer, even
        // if this routine is gone when the kit answers.
        auto state = std::make_shared<CallState>();
        kit.unsubscribe(topic, [state](const std::string& error) {
            // The error is written before done, because the waiting loop goes on to read it as
            // soon as done is true.
            state->error = error;
            state->done = true;
        });
        while (!state->done) co_await eng::wait::nextFrame();
        if (state->error.empty()) {
            eng::Log::info("Unsubscribe topic : " + topic);
            removed.push_back(topic);
        } else {
            eng::Log::warning("Failed unregister topic : " + state->error);
        }
    }
    // What the device still has: the topics that stay wanted plus those whose removal failed.
    std::vector<std::string> held = minus(saved, removed);
    std::vector<std::string> subscribed;
    for (auto& topic : toAdd) {
        auto state = std::make_shared<CallState>();
        kit.subscribe(topic, [state](const std::string& error) {
            state->error = error;
            state->done = true;
        });
        while (!state->done) co_await eng::wait::nextFrame();
        if (state->error.empty()) {
            eng::Log::info("Subscribe topic : " + topic);
            subscribed.push_back(topic);
        } else {
            eng::Log::warning("Failed register topic : " + state->error);
        }
    }
    // New topics come first, then the held ones. In the example of A, B and C this stores C, B, or
    // C, A, B if removing A failed.
    std::vector<std::string> stored = subscribed;
    for (auto& t : held)
        if (!in(stored, t)) stored.push_back(t);

    auto& prefs = eng::Preferences::shared();
    int oldCount = static_cast<int>(saved.size());
    for (size_t i = 0; i < stored.size(); ++i) prefs.setString(TopicKey(static_cast<int>(i) + 1), stored[i]);
    // Clears the keys left over from a longer old set: going from five topics to three rewrites 01
    // to 03 and deletes 04 and 05.
    for (int i = static_cast<int>(stored.size()) + 1; i <= oldCount; ++i) prefs.deleteKey(TopicKey(i));
    prefs.setInt(countKey, static_cast<int>(stored.size()));
    prefs.save();
}

// Resets only what lives in the process; the topics stored in the preferences stay.
void KVFCMTopicsRegister::resetForTests() {
    deviceTokekn.clear();
    userInfo = nlohmann::ordered_json::object();
    registered() = false;
    updating() = false;
}

}  // namespace Kestrova::Util
