// Event records of the version file's event list: any JSON (one record or a list of them) read
// into records and scanned against a device in Korea, with and without test mode, as the event
// popups scan them. A record that is not sound is never shown; nothing throws.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/FuzzSupport.h"
#include "game/eventpopup/EventPopupConditionChecker.h"
#include "game/eventpopup/EventPopupInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::engine();
    using namespace Kestrova::Util;
    const char* text = reinterpret_cast<const char*>(data);
    nlohmann::json j = nlohmann::json::parse(text, text + size, nullptr, false);
    if (j.is_discarded()) return 0;
    static const bool clockSet = [] {
        EventPopupUserData::clockForTests = [] {
            std::tm t{};
            t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 24, t.tm_hour = 12;
            return t;
        };
        return true;
    }();
    (void)clockSet;
    const EventPopupUserData user("KR", "ko");
    auto scan = [&](const nlohmann::json& record) {
        for (bool testMode : {false, true}) {
            EventPopupInfo info(record);
            (void)info.eventId();
            (void)info.conditionText("allowed_country");
            EventPopupConditionChecker checker(info, user, testMode, [](const std::string&) {});
            (void)checker.IsValidShow();
            (void)checker.malformedReason();
        }
        (void)eventPopupScalarText(record);
    };
    if (j.is_array())
        for (const auto& r : j) scan(r);
    else
        scan(j);
    return 0;
}
