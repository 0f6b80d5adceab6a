#pragma once
// Whether one event record may be shown now. Seven checks, all evaluated in this order (none is
// skipped because an earlier one failed; one log line per record lists every answer):
//
//   1 period       "start_date" <= now < "end_date"; the history's "next_time" replaces the start
//   2 language     one "language" entry's first two letters (or their upper case) equal the
//                  device code; no list (or an entry shorter than two letters) passes
//   3 exposure     with history, "times" and "until_ok" need "expose_value" > 0
//   4 first open   two hours after the first launch ("isFirstOpenAppTime"); skipped in test mode
//   5 sign-in link a login or sign-up link of the app's own scheme only for a signed-out user
//   6 country      "allowed_country" must hold the device country (exact), else
//                  "restricted_country" must not
//   7 installed    "installed": "intalled" / "not" against the "check_scheme" app
//
// 6 and 7 apply only to records with a "condition" object; in test mode such a record passes
// whatever the checks said.
//
// A malformed record (no "event_id" scalar, no "url" text, history without "expose"."type", a
// country list that is not an array) is never shown: IsValidShow() is false and malformedReason()
// names the fault, so the scan can log and skip only that record. A "start_date" that cannot be
// read keeps the record closed; an "end_date" that cannot be read ends it.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/eventpopup/EventPopupInfo.h"

namespace Kestrova::Util {

class EventPopupConditionChecker {
public:
    // Runs the installed-app detection for the record's "check_scheme" (when an action is given)
    // and stores the answer on the record; re-reads the history file.
    EventPopupConditionChecker(EventPopupInfo& eventPopup, const EventPopupUserData& userData,
                               bool isTestModeNonMessage,
                               std::function<void(const std::string&)> sDetectAppInstalledAction);

    bool IsValidShow();
    // Empty unless the last IsValidShow() met a malformed record.
    const std::string& malformedReason() const { return malformed_; }

    EventPopupInfo& eventPopupInfo;
    const EventPopupUserData& eventPopupUserData;
    bool m_isTestModeNonMessage = false;
    std::optional<nlohmann::json> joEventPopupConditions;

    static constexpr long kFirstOpenGraceSeconds = 2 * 3600;

private:
    bool CheckPeriod();
    bool CheckLanguage();
    bool CheckExposure();
    bool CheckFirstOpenTime();
    bool CheckSignInLink();
    bool CheckCountry();
    bool CheckInstalledApp();
    void markMalformed(const std::string& why);
    void note(const char* check, bool pass);

    std::string malformed_;
    std::string trail_;  // one line per record: every check's answer
};

}  // namespace Kestrova::Util
