#pragma once
// One event record of the version file's event list, and the facts about the user and the moment
// that a scan tests every record against. Records come from the server: every read here checks
// the JSON type first and never throws.
//
// Record keys: "event_id" (any scalar, used by its text), "start_date" / "end_date"
// ("yyyyMMddHHmmss", local time, the end exclusive), "url" (the OK link, may be empty),
// "language" (array of codes, the first two letters count), "expose" ({"type", "value"}),
// "dialog" (what is shown) and "condition" (country, installed-app rules). docs/event-popups.md.
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Kestrova::Util {

class EventPopupInfo {
public:
    // A record that is not an object (none) logs "joOrigin is null" and leaves everything empty.
    explicit EventPopupInfo(const std::optional<nlohmann::json>& joOrigin);

    nlohmann::json joEventPopupOrigin;  // the whole record; null when there was none
    std::optional<nlohmann::json> _jtEventPopupCondition;
    std::optional<nlohmann::json> _jtEventPopupDialog;
    std::optional<nlohmann::json> _jtEventPopupLanguage;
    std::optional<nlohmann::json> _jtEventPopupExpose;

    const std::optional<nlohmann::json>& jtEventPopupCondition() const { return _jtEventPopupCondition; }
    const std::optional<nlohmann::json>& jtEventPopupDialog() const { return _jtEventPopupDialog; }
    const std::optional<nlohmann::json>& jtEventPopupLanguage() const { return _jtEventPopupLanguage; }
    const std::optional<nlohmann::json>& jtEventPopupExpose() const { return _jtEventPopupExpose; }

    // The record's top-level value under keyValue; none (logged) when absent.
    std::optional<nlohmann::json> GetToken(const std::string& keyValue) const;

    // The text of a scalar member ("event_id": 7 gives "7"); none when absent or not a scalar.
    std::optional<std::string> textOf(const std::string& key) const;
    // The text of "event_id"; "" when it is missing or not a scalar.
    std::string eventId() const { return textOf("event_id").value_or(""); }
    // A text member of "condition"; none when absent or not a string.
    std::optional<std::string> conditionText(const std::string& key) const;
    bool conditionHas(const std::string& key) const;

    // Whether the app named by this record's "check_scheme" was found installed when the record
    // was scanned; none when the record has no scheme or was not checked.
    std::optional<bool> isDetectAppInstalled;
};

// A scalar JSON value as text: strings as they are, numbers and booleans as written; none for
// null, arrays and objects.
std::optional<std::string> eventPopupScalarText(const nlohmann::json& value);

class EventPopupUserData {
public:
    EventPopupUserData(std::string countryCode, std::string languageCode);

    const std::tm& presentDateTime() const { return _presentDateTime; }
    const std::string& countryCode() const { return _countryCode; }
    const std::string& languageCode() const { return _languageCode; }

    // The device's local time now; tests replace the clock (null: the system clock).
    static std::tm Now();
    static inline std::function<std::tm()> clockForTests;
    // The device language's two-letter code with the event rules: every Chinese variant "zh",
    // Romanian "rm", Serbo-Croatian, Hindi and an unknown language "en".
    static std::string DeviceLanguageCode();

private:
    std::tm _presentDateTime{};
    std::string _countryCode;
    std::string _languageCode;
};

// Dates of records and history: 14 digits "yyyyMMddHHmmss". Main thread or any; no state.
namespace EventPopupTime {
constexpr const char* kFormat = "yyyyMMddHHmmss";
// False when the text is not a real date in that format.
bool parse(const std::string& text, std::tm& out);
std::string format(const std::tm& t);
// Seconds added on the local clock (across month ends and daylight-saving changes).
std::tm addSeconds(const std::tm& t, long seconds);
// -1, 0, 1 as a is before, equal to or after b (wall-clock fields compared).
int compare(const std::tm& a, const std::tm& b);
}  // namespace EventPopupTime

}  // namespace Kestrova::Util
