/*
 * Turns a loosely typed server record into checked lookups and supplies the clock and date
 * arithmetic that go with it. The constructor copies the record and picks out four of its
 * sections, and the lookup methods then return an empty optional instead of failing on an absent
 * key or a wrong type. EventPopupTime converts between 14-digit texts and std::tm, so that dates
 * can be shifted and compared as local wall-clock time.
 */
#include "game/eventpopup/EventPopupInfo.h"

#include <tuple>

#include "engine/core/Log.h"
#include "game/services/DateTimeUtils.h"
#include "game/services/KVLanguageManager.h"

namespace Kestrova::Util {

using nlohmann::json;

std::optional<std::string> eventPopupScalarText(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? std::string("true") : std::string("false");
    // Numbers keep their JSON spelling: 7 gives "7" but 7.0 gives "7.0", which makes them
    // different ids.
    if (value.is_number()) return value.dump();
    return std::nullopt;
}

EventPopupInfo::EventPopupInfo(const std::optional<json>& joOrigin) {
    if (!joOrigin || !joOrigin->is_object()) {
        eng::Log::warning("[EventPopup] joOrigin is null");
        return;
    }
    joEventPopupOrigin = *joOrigin;
    // An absent key gives none, whereas a key holding JSON null gives an optional with a null
    // inside. Users of these sections must therefore check the type as well as the presence.
    auto look = [this](const char* key) -> std::optional<json> {
        auto it = joEventPopupOrigin.find(key);
        if (it == joEventPopupOrigin.end()) return std::nullopt;
        return *it;
    };
    _jtEventPopupCondition = look("condition");
    _jtEventPopupDialog = look("dialog");
    _jtEventPopupLanguage = look("language");
    _jtEventPopupExpose = look("expose");
}

std::optional<json> EventPopupInfo::GetToken(const std::string& keyValue) const {
    if (joEventPopupOrigin.is_object()) {
        auto it = joEventPopupOrigin.find(keyValue);
        if (it != joEventPopupOrigin.end()) return *it;
    }
    eng::Log::info("[EventPopup] the record has no \"" + keyValue + "\"");
    return std::nullopt;
}

std::optional<std::string> EventPopupInfo::textOf(const std::string& key) const {
    if (!joEventPopupOrigin.is_object()) return std::nullopt;
    auto it = joEventPopupOrigin.find(key);
    if (it == joEventPopupOrigin.end()) return std::nullopt;
    return eventPopupScalarText(*it);
}

std::optional<std::string> EventPopupInfo::conditionText(const std::string& key) const {
    if (!_jtEventPopupCondition || !_jtEventPopupCondition->is_object()) return std::nullopt;
    auto it = _jtEventPopupCondition->find(key);
    if (it == _jtEventPopupCondition->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Presence alone counts: a member that holds false or null also gives true.
bool EventPopupInfo::conditionHas(const std::string& key) const {
    return _jtEventPopupCondition && _jtEventPopupCondition->is_object() && _jtEventPopupCondition->contains(key);
}

// The time is taken once here, so records tested against the same object are judged at one moment
// however long the scan lasts.
EventPopupUserData::EventPopupUserData(std::string countryCode, std::string languageCode)
    : _presentDateTime(Now()), _countryCode(std::move(countryCode)), _languageCode(std::move(languageCode)) {}

std::tm EventPopupUserData::Now() { return clockForTests ? clockForTests() : DateTimeUtils::Now(); }

std::string EventPopupUserData::DeviceLanguageCode() {
    // The language table already folds the Chinese variants and maps the rest as required.
    return KVLanguageManager::GetLanguageCode(SystemLanguage::Unknown);
}

namespace EventPopupTime {

bool parse(const std::string& text, std::tm& out) {
    if (text.size() != 14) return false;
    return DateTimeUtils::ParseExact(text, kFormat, out);
}

std::string format(const std::tm& t) { return DateTimeUtils::ConvertDateTimeToText(t, kFormat); }

std::tm addSeconds(const std::tm& t, long seconds) {
    std::tm copy = t;
    // A negative flag makes mktime work out daylight saving for this date itself instead of
    // relying on whatever the caller's tm holds.
    copy.tm_isdst = -1;
    std::time_t at = std::mktime(&copy);
    // A time that cannot be converted is returned unshifted. Otherwise 20261231233000 plus 3600
    // seconds becomes 20270101003000.
    if (at == static_cast<std::time_t>(-1)) return t;
    at += seconds;
    std::tm out{};
    if (!localtime_r(&at, &out)) return t;
    return out;
}

int compare(const std::tm& a, const std::tm& b) {
    auto key = [](const std::tm& t) {
        // The fields run from year down to second, so tuple order is time order; weekday, day of
        // the year and the daylight-saving flag play no part.
        return std::make_tuple(t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    };
    if (key(a) < key(b)) return -1;
    if (key(b) < key(a)) return 1;
    return 0;
}

}  // namespace EventPopupTime

}  // namespace Kestrova::Util
