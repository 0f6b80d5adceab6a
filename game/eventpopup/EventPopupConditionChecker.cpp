/*
 * Decides whether one event popup record may be shown to the current user at this moment.
 * Construction takes over the record's conditions, runs the optional app detection and reads the
 * popup history; IsValidShow then runs the checks and combines their results. Each check adds its
 * verdict to a shared trail that ends up in one log line, and some also mark the record as
 * malformed, which overrules everything else. Besides the record and user data, the checks depend
 * on the history, the stored first-open time and static state of EventPopupModule.
 */
#include "game/eventpopup/EventPopupConditionChecker.h"

#include <cctype>

#include "engine/core/Log.h"
#include "engine/data/Preferences.h"
#include "game/eventpopup/EventPopupHistory.h"
#include "game/eventpopup/EventPopupModule.h"
#include "game/host/KVApplication.h"

namespace Kestrova::Util {

using nlohmann::json;

namespace {
// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// a plain char can hold for non-ASCII bytes.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

EventPopupConditionChecker::EventPopupConditionChecker(
    EventPopupInfo& eventPopup, const EventPopupUserData& userData, bool isTestModeNonMessage,
    std::function<void(const std::string&)> sDetectAppInstalledAction)
    : eventPopupInfo(eventPopup), eventPopupUserData(userData), m_isTestModeNonMessage(isTestModeNonMessage) {
    if (const auto& c = eventPopup.jtEventPopupCondition()) {
        if (c->is_object())
            joEventPopupConditions = *c;
        else
            eng::Log::warning("[EventPopup] event " + eventPopup.eventId() +
                              ": \"condition\" is not an object; the record has no conditions");
    }
    if (joEventPopupConditions && sDetectAppInstalledAction) {
        // The action hands its answer back through stIsDetectAppInstalled, which is copied as soon
        // as the call returns. An action that finishes later would leave the previous value to be
        // copied here.
        if (std::optional<std::string> scheme = eventPopup.conditionText("check_scheme")) {
            sDetectAppInstalledAction(*scheme);
            eventPopup.isDetectAppInstalled = EventPopupModule::stIsDetectAppInstalled;
        }
    }
    // CheckPeriod and CheckExposure look the event up in this history, so it has to be read before
    // IsValidShow.
    EventPopupHistoryFileManager::ReadEventHistoryFile();
}

void EventPopupConditionChecker::note(const char* check, bool pass) {
    trail_ += std::string(" ") + check + (pass ? " ok" : " no");
}

// Keeps the first reason only; later ones in the same run are dropped.
void EventPopupConditionChecker::markMalformed(const std::string& why) {
    if (malformed_.empty()) malformed_ = why;
}

bool EventPopupConditionChecker::IsValidShow() {
    malformed_.clear();
    if (!eventPopupInfo.textOf("event_id")) markMalformed("no \"event_id\"");
    if (!eventPopupInfo.joEventPopupOrigin.is_object() || !eventPopupInfo.joEventPopupOrigin.contains("url") ||
        !eventPopupInfo.joEventPopupOrigin["url"].is_string())
        markMalformed("no \"url\" text");

    bool result = CheckPeriod();
    // The check stands to the left of && so that it runs even after an earlier failure. Swapping
    // the operands would cut the trail short and could miss a malformed field.
    result = CheckLanguage() && result;
    result = CheckExposure() && result;
    result = CheckFirstOpenTime() && result;
    result = CheckSignInLink() && result;
    // CheckCountry dereferences joEventPopupConditions, so it may only be called inside this
    // guard. In test mode both checks still run for the trail, but their results and those of the
    // checks above are replaced by true.
    if (joEventPopupConditions) {
        bool country = CheckCountry();
        bool installed = CheckInstalledApp();
        if (m_isTestModeNonMessage)
            result = true;
        else
            result = result && country && installed;
    }
    eng::Log::info("[EventPopup] event " + eventPopupInfo.eventId() + ":" + trail_ +
                   (result ? " -> shown" : " -> not shown"));
    trail_.clear();
    // Comes after the test mode override, so a malformed record is refused in test mode too.
    if (!malformed_.empty()) return false;
    return result;
}

// The period includes its start and excludes its end. A readable next time from the history
// replaces the start date, even an unreadable one: with start 1 March, next time 5 March and end
// 10 March, the event passes from 5 March until just before 10 March. A record lacking either date
// fails.
bool EventPopupConditionChecker::CheckPeriod() {
    std::string id = eventPopupInfo.eventId();
    std::optional<std::string> start = eventPopupInfo.textOf("start_date");
    std::optional<std::string> end = eventPopupInfo.textOf("end_date");
    bool pass = false;
    if (start && end) {
        std::tm from{}, until{};
        bool fromOk = EventPopupTime::parse(*start, from);
        if (const EventPopupHistory* h = EventPopupHistoryFileManager::diReadHistory().find(id)) {
            std::tm next{};
            if (EventPopupTime::parse(h->GetEventNextTime(), next)) {
                from = next;
                fromOk = true;
            } else {
                eng::Log::warning("[EventPopup] event " + id + ": the history's next time \"" + h->GetEventNextTime() +
                                  "\" cannot be read; the start date counts");
            }
        }
        bool untilOk = EventPopupTime::parse(*end, until);
        if (!fromOk) eng::Log::warning("[EventPopup] event " + id + ": start date \"" + *start + "\" cannot be read");
        if (!untilOk) eng::Log::warning("[EventPopup] event " + id + ": end date \"" + *end + "\" cannot be read");
        const std::tm& now = eventPopupUserData.presentDateTime();
        pass = fromOk && untilOk && EventPopupTime::compare(from, now) <= 0 && EventPopupTime::compare(now, until) < 0;
    }
    note("period", pass);
    return pass;
}

// Without a language array every device passes, while an empty array lets none pass. Only the
// first two characters of an entry count, as written or in upper case, so "en-US" matches a device
// code of "en" or "EN".
bool EventPopupConditionChecker::CheckLanguage() {
    const auto& list = eventPopupInfo.jtEventPopupLanguage();
    bool pass = true;
    if (list && list->is_array()) {
        pass = false;
        const std::string& device = eventPopupUserData.languageCode();
        for (const auto& entry : *list) {
            std::optional<std::string> text = eventPopupScalarText(entry);
            if (!text) continue;
            // An entry too short to hold a language code acts as a wildcard for all languages.
            if (text->size() < 2) {
                pass = true;
                break;
            }
            std::string code = text->substr(0, 2);
            if (code == device || upper(code) == device) {
                pass = true;
                break;
            }
        }
    }
    note("language", pass);
    return pass;
}

// An event without history passes. With history, the types "times" and "until_ok" need an expose
// value above 0, so 1 passes and 0 does not; other type texts pass regardless of the value.
bool EventPopupConditionChecker::CheckExposure() {
    std::string id = eventPopupInfo.eventId();
    bool pass = true;
    if (const EventPopupHistory* h = EventPopupHistoryFileManager::diReadHistory().find(id)) {
        const auto& expose = eventPopupInfo.jtEventPopupExpose();
        const json* type = nullptr;
        if (expose && expose->is_object()) {
            auto it = expose->find("type");
            if (it != expose->end() && it->is_string()) type = &*it;
        }
        if (!type) {
            markMalformed("history without \"expose\".\"type\"");
            pass = false;
        } else if (*type == "times" || *type == "until_ok") {
            pass = h->GetEventExposeValue() > 0;
        }
    }
    note("exposure", pass);
    return pass;
}

// Holds popups back until kFirstOpenGraceSeconds after the stored first open, passing from that
// exact second on. A missing or unreadable time passes, as does test mode.
bool EventPopupConditionChecker::CheckFirstOpenTime() {
    bool pass = true;
    if (!m_isTestModeNonMessage) {
        std::tm now = EventPopupUserData::Now();
        std::string text = eng::Preferences::shared().getString(KVApplication::kFirstOpenTimeKey, "");
        std::tm first{};
        if (EventPopupTime::parse(text, first))
            pass = EventPopupTime::compare(EventPopupTime::addSeconds(first, kFirstOpenGraceSeconds), now) <= 0;
    }
    note("first open", pass);
    return pass;
}

// Refuses the app's own login and signup links once the user is authorized; other links pass. Both
// parts are plain substring searches, so their position in the address does not matter.
bool EventPopupConditionChecker::CheckSignInLink() {
    std::string url = eventPopupInfo.textOf("url").value_or("");
    const std::string& self = EventPopupModule::selfURLScheme;
    bool pass = true;
    // An empty own scheme names no link at all.
    if (!self.empty() && url.find(self) != std::string::npos &&
        (url.find("action=loginpopup") != std::string::npos || url.find("action=signuppopup") != std::string::npos))
        pass = !EventPopupModule::stIsAuthorized;
    note("sign-in link", pass);
    return pass;
}

bool EventPopupConditionChecker::CheckCountry() {
    const json& c = *joEventPopupConditions;
    const std::string& country = eventPopupUserData.countryCode();
    auto holds = [&](const json& list) {
        for (const auto& e : list)
            if (e.is_string() && e.get<std::string>() == country) return true;
        return false;
    };
    bool pass = true;
    // An "allowed_country" entry takes precedence: "restricted_country" is then not looked at.
    // Codes must match exactly, so ["KR"] refuses "kr", and an empty allowed list refuses every
    // country.
    if (auto a = c.find("allowed_country"); a != c.end()) {
        if (!a->is_array()) {
            markMalformed("\"allowed_country\" is not a list");
            pass = false;
        } else {
            pass = holds(*a);
        }
    } else if (auto r = c.find("restricted_country"); r != c.end()) {
        if (!r->is_array()) {
            markMalformed("\"restricted_country\" is not a list");
            pass = false;
        } else {
            pass = !holds(*r);
        }
    }
    note("country", pass);
    return pass;
}

bool EventPopupConditionChecker::CheckInstalledApp() {
    bool pass = true;
    std::optional<std::string> rule = eventPopupInfo.conditionText("installed");
    if (rule && eventPopupInfo.conditionHas("check_scheme")) {
        // Without a detection result the app counts as not installed, so the rule "not" passes.
        bool installed = eventPopupInfo.isDetectAppInstalled.value_or(false);
        if (*rule == "intalled")
            pass = installed;
        else if (*rule == "not")
            pass = !installed;
    }
    note("installed app", pass);
    return pass;
}

}  // namespace Kestrova::Util
