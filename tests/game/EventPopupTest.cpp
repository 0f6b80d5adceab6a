// The event popups without a server, headless: every display condition passing and failing, the
// exposure history through real answers (and damaged history files), the OK and close answers'
// reports and links, the own-scheme link reader, and the picture popup's areas, back key and
// modality on a picture of our own.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/core/Trace.h"
#include "engine/core/Work.h"
#include "engine/core/World.h"
#include "engine/core/internal/WorkPool.h"
#include "engine/data/Files.h"
#include "engine/data/Preferences.h"
#include "engine/input/Input.h"
#include "engine/render/Texture.h"
#include "game/eventpopup/DeepLinkParser.h"
#include "game/eventpopup/EventPopupConditionChecker.h"
#include "game/eventpopup/EventPopupDraw.h"
#include "game/eventpopup/EventPopupHistory.h"
#include "game/eventpopup/EventPopupModule.h"
#include "game/host/KVApplication.h"
#include "game/touch/KVBaseFramework.h"
#include "platform/Facilities.h"
#include "platform/RecordingFacilities.h"
#include "platform/UrlOpener.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/Taps.h"
#include "tests/support/TestHttpServer.h"

using namespace Kestrova::Util;
using nlohmann::json;

namespace {

// Reads the fourteen digits of year, month, day, hour, minute and second that the records use. A
// text that does not parse fails the test but does not stop it.
std::tm at(const std::string& text) {
    std::tm t{};
    EXPECT_TRUE(EventPopupTime::parse(text, t)) << text;
    return t;
}

// A record that passes every check at the fixture's "now" (2026-12-24 12:00:00).
json baseRecord(const std::string& id = "7") {
    return {{"event_id", id},
            {"start_date", "20261201000000"},
            {"end_date", "20270101000000"},
            {"url", "https://example.org/party"},
            {"expose", {{"type", "times"}, {"value", 2}}},
            {"dialog", {{"type", "alert"}, {"title", "Party"}, {"message", "Come"}}}};
}

struct EventPopupTest : ::testing::Test {
    testsupport::HeadlessEngine h;
    std::tm now = at("20261224120000");
    // Owned by Facilities once installed. This plain pointer is kept so that a test can change the
    // installed apps afterwards.
    plat::RecordingDevice* device = nullptr;
    // Trace position at the end of SetUp. The trace checks read from here, so what the setup
    // recorded does not count.
    uint64_t mark = 0;

    void SetUp() override {
        // Reads the member through this, so a test moves the time by assigning to now. TearDown
        // has to clear it, because the static would otherwise keep a pointer to a fixture that is
        // gone.
        EventPopupUserData::clockForTests = [this] { return now; };
        EventPopupHistoryFileManager::resetForTests();
        EventPopupModule::resetForTests();
        EventPopupAction::selfURLSchemeAction = nullptr;
        auto d = std::make_unique<plat::RecordingDevice>();
        device = d.get();
        plat::Facilities::install(std::move(d));
        plat::UrlOpener::setAppScheme("puzzleparade", [](const std::string&) { return true; });
        // Launched long ago: the first-open pause is over.
        eng::Preferences::shared().setString(KVApplication::kFirstOpenTimeKey, "20260101000000");
        mark = eng::Trace::lastMark();
    }
    void TearDown() override {
        EventPopupUserData::clockForTests = nullptr;
        EventPopupHistoryFileManager::resetForTests();
        EventPopupModule::resetForTests();
        plat::UrlOpener::setAppScheme("", nullptr);
    }

    // One record through its checker, as a scan tests it.
    bool shows(const json& record, const std::string& country = "KR", const std::string& lang = "ko",
               bool testMode = false, std::string* malformed = nullptr) {
        EventPopupInfo info(record);
        EventPopupUserData user(country, lang);
        // The callback returns nothing: it leaves its answer in a static, and each further
        // question overwrites the one before.
        EventPopupConditionChecker checker(info, user, testMode, [this](const std::string& scheme) {
            EventPopupModule::stIsDetectAppInstalled = plat::Facilities::device().isAppInstalled(scheme);
        });
        bool ok = checker.IsValidShow();
        // Filled by the check above, so it is read afterwards. It stays empty for a record that is
        // sound but not due, which tells the two kinds of refusal apart.
        if (malformed) *malformed = checker.malformedReason();
        return ok;
    }
    // A merge patch goes into nested objects, replaces lists whole and removes a key whose patch
    // value is null. {"expose": {"value": 5}} keeps the type "times", while {"url": null} gives a
    // record without a url. The record is taken by value, so the caller's stays as it was.
    static json with(json record, const json& patch) {
        record.merge_patch(patch);
        return record;
    }
    static void writeHistory(const std::string& text) {
        ASSERT_TRUE(eng::Files::writeAtomic(EventPopupHistoryFileManager::historyFilePath(), text));
    }
    // Gives a null value when there is no file and a discarded one when the text is not JSON,
    // since exceptions are switched off. Neither is an object, which is what entry() tests for.
    static json history() {
        auto text = eng::Files::readText(EventPopupHistoryFileManager::historyFilePath());
        return text ? json::parse(*text, nullptr, false) : json();
    }
    // Returns null when the event has no entry. Indexing that null gives null again, so an
    // expectation on a missing entry fails and does not throw.
    static json entry(const std::string& id) {
        json file = history();
        if (!file.is_object() || !file["event_history"].is_array()) return json();
        for (auto& e : file["event_history"])
            if (e["event_id"] == id) return e;
        return json();
    }
    std::vector<json> traced(const std::string& kind) {
        std::vector<json> v;
        for (auto& e : eng::Trace::since(mark))
            if (e.kind == kind) v.push_back(e.data);
        return v;
    }
};

// A scan with a recording alert: the test answers the shown alert itself.
struct Scan {
    EventPopupModule module{"puzzleparade", false, "KR"};
    std::vector<std::string> calls;  // "event:<id>:<button>", "ok:<id>:<type>", "alert:<title>"
    // Both stay empty until an alert is shown, so the tests use them as the sign that a popup came
    // up.
    std::function<void()> ok, close;
    int closeRaised = 0;
    int handler = 0;

    Scan() {
        module.SetEventAction(
            [this](const EventPopupInfo& i, const std::string& b) {
                calls.push_back("event:" + i.eventId() + ":" + b);
                // Each report also goes into the trace, where it can be put in order with opened
                // links and history writes, which do not pass through calls.
                eng::Trace::record("test", {{"call", calls.back()}});
            },
            [this](const EventPopupInfo& i, const std::string& t) {
                calls.push_back("ok:" + i.eventId() + ":" + t);
                eng::Trace::record("test", {{"call", calls.back()}});
            },
            [this](const std::optional<std::string>& title, const std::optional<std::string>&,
                   const std::optional<std::string>&, const std::optional<std::string>&, std::function<void()> o,
                   std::function<void()> c) {
                calls.push_back("alert:" + title.value_or("-"));
                ok = std::move(o);
                close = std::move(c);
            });
        handler = EventPopupModule::onCustomCloseButtonClick().add([this] { ++closeRaised; });
    }
    // The close event is static and outlives this object. A handler left behind would count into a
    // destroyed Scan when a later one is closed.
    ~Scan() { EventPopupModule::onCustomCloseButtonClick().remove(handler); }
    void run(const std::vector<json>& list, const std::string& lang = "ko") {
        module.ShowPopup(list, false, lang, [](const std::string& scheme) {
            EventPopupModule::stIsDetectAppInstalled = plat::Facilities::device().isAppInstalled(scheme);
        });
    }
    std::string shown() const { return module.shownRecord() ? module.shownRecord()->eventId() : ""; }
};

}  // namespace

// A language or country is compared with its case: "KO" does not admit ko, nor "KR" a player from
// "kr". When a record has an allowed list, that list decides alone: an empty one admits nobody,
// and KR named in both lists still passes.
TEST_F(EventPopupTest, EveryConditionPassesAndFailsAsItsRuleSays) {
    struct Case {
        const char* what;
        json patch;
        std::string country = "KR", lang = "ko";
        bool expected;
    };
    // The start counts as inside the period and the end as outside. At 12:00:00 a start of
    // 12:00:00 passes, a start of 12:00:01 fails and an end of 12:00:00 fails. A missing or
    // unreadable end date fails too and is not taken for an open end.
    const std::vector<Case> cases = {
        {"the base record", json::object(), "KR", "ko", true},
        {"start equal to now", {{"start_date", "20261224120000"}}, "KR", "ko", true},
        {"end equal to now", {{"end_date", "20261224120000"}}, "KR", "ko", false},
        {"not started yet", {{"start_date", "20261224120001"}}, "KR", "ko", false},
        {"no end date", {{"end_date", nullptr}}, "KR", "ko", false},
        {"an unreadable end date", {{"end_date", "2027-01-01"}}, "KR", "ko", false},
        {"an unreadable start date", {{"start_date", "soon"}}, "KR", "ko", false},
        {"ko-KR for ko", {{"language", {"en", "ko-KR"}}}, "KR", "ko", true},
        {"KO is not ko", {{"language", {"KO"}}}, "KR", "ko", false},
        {"no language entry matches", {{"language", {"ja", "zh-TW"}}}, "KR", "ko", false},
        {"a one-letter entry", {{"language", {"x"}}}, "KR", "ko", true},
        {"a language that is no list", {{"language", "ja"}}, "KR", "ko", true},
        {"allowed, exact", {{"condition", {{"allowed_country", {"KR"}}}}}, "KR", "ko", true},
        {"allowed, other case", {{"condition", {{"allowed_country", {"KR"}}}}}, "kr", "ko", false},
        {"allowed, empty list", {{"condition", {{"allowed_country", json::array()}}}}, "KR", "ko", false},
        {"restricted here", {{"condition", {{"restricted_country", {"US"}}}}}, "US", "en", false},
        {"restricted elsewhere", {{"condition", {{"restricted_country", {"US"}}}}}, "KR", "ko", true},
        {"allowed wins over restricted",
         {{"condition", {{"allowed_country", {"KR"}}, {"restricted_country", {"KR"}}}}},
         "KR",
         "ko",
         true},
        {"needs an installed app that is there",
         {{"condition", {{"installed", "intalled"}, {"check_scheme", "sibling://"}}}},
         "KR",
         "ko",
         true},
        {"needs an installed app that is not",
         {{"condition", {{"installed", "intalled"}, {"check_scheme", "absent://"}}}},
         "KR",
         "ko",
         false},
        {"needs the app absent but it is there",
         {{"condition", {{"installed", "not"}, {"check_scheme", "sibling://"}}}},
         "KR",
         "ko",
         false},
        {"needs the app absent and it is",
         {{"condition", {{"installed", "not"}, {"check_scheme", "absent://"}}}},
         "KR",
         "ko",
         true},
        {"another installed rule",
         {{"condition", {{"installed", "maybe"}, {"check_scheme", "absent://"}}}},
         "KR",
         "ko",
         true},
        {"a rule without a scheme", {{"condition", {{"installed", "intalled"}}}}, "KR", "ko", true},
        {"a web link for a signed-out user", {{"url", "https://example.org/?action=loginpopup"}}, "KR", "ko", true},
    };
    device->installedSchemes = {"sibling"};
    for (const auto& c : cases) {
        std::string malformed;
        EXPECT_EQ(shows(with(baseRecord(), c.patch), c.country, c.lang, false, &malformed), c.expected) << c.what;
        // Holds for the refused records as well: being out of date or meant for others is not
        // being malformed.
        EXPECT_EQ(malformed, "") << c.what;
    }
}

TEST_F(EventPopupTest, OwnSignInLinksAreForSignedOutUsersAndAnEmptyOwnSchemeNamesNoLink) {
    json login = with(baseRecord(), {{"url", "puzzleparade://account?action=loginpopup"}});
    json signup = with(baseRecord(), {{"url", "puzzleparade://account?action=signuppopup"}});
    // Set by hand because shows() builds no EventPopupModule to hand the scheme to.
    EventPopupModule::selfURLScheme = "puzzleparade";
    EXPECT_TRUE(shows(login));
    EventPopupModule::stIsAuthorized = true;
    EXPECT_FALSE(shows(login));
    EXPECT_FALSE(shows(signup));
    // An own link without a sign-in action still shows while the user is signed in.
    EXPECT_TRUE(shows(with(baseRecord(), {{"url", "puzzleparade://event?id=7"}})));
    EventPopupModule::selfURLScheme = "";
    EXPECT_TRUE(shows(login)) << "an empty own scheme is contained in every text, but names no link";
}

TEST_F(EventPopupTest, TheFirstTwoHoursAfterTheFirstLaunchShowNothingExceptInTestMode) {
    auto& prefs = eng::Preferences::shared();
    // One hour before the fixture's noon, so inside the pause. The later value of 10:00 lies
    // exactly two hours back and already shows, and an unreadable time counts as no pause at all.
    prefs.setString(KVApplication::kFirstOpenTimeKey, "20261224110000");
    EXPECT_FALSE(shows(baseRecord()));
    EXPECT_TRUE(shows(baseRecord(), "KR", "ko", true));
    prefs.setString(KVApplication::kFirstOpenTimeKey, "20261224100000");
    EXPECT_TRUE(shows(baseRecord())) << "exactly two hours later";
    prefs.setString(KVApplication::kFirstOpenTimeKey, "not a time");
    EXPECT_TRUE(shows(baseRecord()));
}

TEST_F(EventPopupTest, TestModePassesEveryRecordWithConditionsOnly) {
    // Wrong in two ways, country and end date, yet test mode passes it because it has a condition.
    // The last record here has none, so its end date still counts in test mode.
    json elsewhere = with(baseRecord(), {{"condition", {{"allowed_country", {"US"}}}}, {"end_date", "20200101000000"}});
    EXPECT_FALSE(shows(elsewhere));
    EXPECT_TRUE(shows(elsewhere, "KR", "ko", true));
    EXPECT_FALSE(shows(with(baseRecord(), {{"end_date", "20200101000000"}}), "KR", "ko", true));
}

TEST_F(EventPopupTest, MalformedRecordsAreNamedAndNeverShown) {
    // Gives event 7 a past that would let it show: the rest is long over and one exposure is left.
    // The case without an exposure type needs this entry, because it is the combination with a
    // history that is malformed.
    writeHistory(R"({"event_history": [{"event_id": "7", "next_time": "20200101000000", "expose_value": 1}]})");
    // Assigned and not patched: a merge would have kept the type "times" of the base record.
    json noType = baseRecord();
    noType["expose"] = {{"value", 1}};
    const std::vector<std::pair<const char*, json>> cases = {
        {"no event id", with(baseRecord(), {{"event_id", nullptr}})},
        {"an event id that is a list", with(baseRecord(), {{"event_id", {1, 2}}})},
        {"no url", with(baseRecord(), {{"url", nullptr}})},
        {"a url that is a number", with(baseRecord(), {{"url", 5}})},
        {"history without an exposure type", noType},
        {"allowed countries as a text", with(baseRecord(), {{"condition", {{"allowed_country", "KR"}}}})},
        {"restricted countries as a number", with(baseRecord(), {{"condition", {{"restricted_country", 3}}}})},
    };
    for (const auto& [what, record] : cases) {
        std::string malformed;
        // In test mode, to show that a malformed record is refused even where the ordinary
        // conditions are waived.
        EXPECT_FALSE(shows(record, "KR", "ko", true, &malformed)) << what;
        EXPECT_NE(malformed, "") << what;
    }
    std::string malformed;
    EXPECT_TRUE(shows(with(baseRecord(), {{"event_id", 7}}), "KR", "ko", false, &malformed))
        << "a number id is its text";
    EXPECT_EQ(malformed, "");
}

// With value 2 the alert comes at 12:00 and again at 13:30, each time resting for an hour, and the
// runs at 15:00 and 16:30 find the count at 0. With value 0 it still comes once, because there is
// no history yet, and the count then goes to -1.
TEST_F(EventPopupTest, TimesCountsDownAnHourApartAndThenNeverAgain) {
    for (int value : {2, 0}) {
        SCOPED_TRACE(value);
        // The history lives in memory and on disk. Clearing just one of them could carry the first
        // value's entry into the second round.
        EventPopupHistoryFileManager::resetForTests();
        eng::Files::remove(EventPopupHistoryFileManager::historyFilePath());
        now = at("20261224120000");
        json record = with(baseRecord(), {{"expose", {{"value", value}}}});
        int shown = 0;
        for (int run = 0; run < 4; ++run) {
            Scan scan;
            scan.run({record});
            if (scan.ok) {
                ++shown;
                scan.close();
                EXPECT_EQ(entry("7")["next_time"], EventPopupTime::format(EventPopupTime::addSeconds(now, 3600)));
            }
            // Half an hour later it is still resting; after another hour it may come back.
            now = EventPopupTime::addSeconds(now, 1800);
            Scan resting;
            resting.run({record});
            EXPECT_FALSE(resting.ok);
            now = EventPopupTime::addSeconds(now, 3600);
        }
        // One exposure is the least there can be, so value 0 counts as 1 here.
        EXPECT_EQ(shown, std::max(value, 1));
        EXPECT_EQ(entry("7")["expose_value"], value == 0 ? -1 : 0);
    }
}

TEST_F(EventPopupTest, UntilOkKeepsItsCountOnCloseAndEndsOnOk) {
    json record = with(baseRecord(), {{"expose", {{"type", "until_ok"}, {"value", 3}}}});
    {
        Scan scan;
        scan.run({record});
        ASSERT_TRUE(scan.close);
        scan.close();
    }
    // Closing an "until_ok" popup does not use up the count, it just starts the hour's rest. The
    // next scan at 3599 seconds is still blocked, and the one a second later shows.
    EXPECT_EQ(entry("7")["expose_value"], 3);
    now = EventPopupTime::addSeconds(now, 3599);
    {
        Scan scan;
        scan.run({record});
        EXPECT_FALSE(scan.ok) << "blocked for an hour";
    }
    now = EventPopupTime::addSeconds(now, 1);
    {
        Scan scan;
        scan.run({record});
        ASSERT_TRUE(scan.ok);
        scan.ok();
    }
    // OK sets the count to 0 whatever was left of the 3, and the scan a day later shows that this
    // lasts beyond any rest.
    EXPECT_EQ(entry("7")["expose_value"], 0);
    now = EventPopupTime::addSeconds(now, 86400);
    Scan scan;
    scan.run({record});
    EXPECT_FALSE(scan.ok);
}

TEST_F(EventPopupTest, PeriodAndOtherTypesRestAsLongAsTheirRuleSays) {
    struct Case {
        const char* type;
        long restSeconds;
    };
    // "period" must write a next time three hours on, 15:00:00, and a scan at 14:59:59 still finds
    // the event resting. "whenever" writes the present time, so it has no rest to test. The value
    // 4 stays as it was in both, even on OK.
    for (const Case& c : {Case{"period", 3 * 3600}, Case{"whenever", 0}}) {
        SCOPED_TRACE(c.type);
        EventPopupHistoryFileManager::resetForTests();
        eng::Files::remove(EventPopupHistoryFileManager::historyFilePath());
        json record = with(baseRecord(), {{"expose", {{"type", c.type}, {"value", 4}}}});
        Scan first;
        first.run({record});
        ASSERT_TRUE(first.ok);
        first.ok();
        EXPECT_EQ(entry("7")["expose_value"], 4);
        EXPECT_EQ(entry("7")["next_time"], EventPopupTime::format(EventPopupTime::addSeconds(now, c.restSeconds)));
        if (c.restSeconds > 0) {
            std::tm was = now;
            now = EventPopupTime::addSeconds(was, c.restSeconds - 1);
            Scan early;
            early.run({record});
            EXPECT_FALSE(early.ok);
            // The clock goes back so that the next type starts from noon too.
            now = was;
        }
    }
}

TEST_F(EventPopupTest, AnAnswerKeepsTheOtherEventsHistoryAndWritesTheFileInItsFormat) {
    writeHistory(R"({"event_history": [
        {"event_id": "B", "next_time": "20261201000000", "expose_value": 4},
        {"event_id": "C", "next_time": "20261201000000", "expose_value": 9},
        {"event_id": "gone", "next_time": "20261201000000", "expose_value": 1}]})");
    Scan scan;
    // C is listed but fails its language. Being in the list is what keeps an entry, not passing
    // the conditions.
    json failing = with(baseRecord("C"), {{"language", {"ja"}}});
    scan.run({baseRecord("A"), baseRecord("B"), failing});
    EXPECT_EQ(scan.shown(), "A");
    ASSERT_TRUE(scan.close);
    scan.close();
    json file = history();
    ASSERT_TRUE(file["event_history"].is_array());
    std::vector<std::string> ids;
    for (auto& e : file["event_history"]) ids.push_back(e["event_id"]);
    // A is shown and closed, so its count goes from 2 to 1 and its next time is an hour after
    // noon.
    EXPECT_EQ(ids, (std::vector<std::string>{"A", "B", "C"})) << "an event no longer listed is dropped";
    EXPECT_EQ(entry("A"), json::parse(R"({"event_id": "A", "next_time": "20261224130000", "expose_value": 1})"));
    EXPECT_EQ(entry("B")["expose_value"], 4) << "passed but not shown: its count goes on";
    EXPECT_EQ(entry("C")["expose_value"], 9);
    auto text = eng::Files::readText(EventPopupHistoryFileManager::historyFilePath()).value_or("");
    // The order of the fields can be seen in the raw text only, since the json type sorts its keys
    // when it parses and would put expose_value before next_time.
    EXPECT_LT(text.find("event_id"), text.find("next_time"));
    EXPECT_LT(text.find("next_time"), text.find("expose_value"));
}

TEST_F(EventPopupTest, ADamagedHistoryFileIsSetAsideOrMendedAndTheScanGoesOn) {
    struct Case {
        const char* what;
        const char* text;
        bool setAside;
        int expectedValue;  // of event 7 after the read; -99: no entry
    };
    // A file that cannot be read as a list is moved aside whole. When just one entry is bad, that
    // entry is dropped and the others stay, with no copy set aside. The bad or overridden entries
    // carry the value 0, which would keep event 7 from showing if they were taken over.
    const Case cases[] = {
        {"not JSON", "{\"event_history\": [", true, -99},
        {"no list", R"({"event_history": {"event_id": "7"}})", true, -99},
        {"an entry without an id",
         R"({"event_history": [{"next_time": "20200101000000", "expose_value": 0},
                              {"event_id": "7", "next_time": "20200101000000", "expose_value": 2}]})",
         false, 2},
        {"duplicate ids: the last wins",
         R"({"event_history": [{"event_id": "7", "next_time": "20200101000000", "expose_value": 0},
                              {"event_id": "7", "next_time": "20200101000000", "expose_value": 5}]})",
         false, 5},
        {"a field of the wrong type", R"({"event_history": [{"event_id": "7", "next_time": 5, "expose_value": 0}]})",
         false, -99},
    };
    auto aside = EventPopupHistoryFileManager::historyFilePath();
    // Appends to the file name itself. The operator /= would have made ".corrupt" an entry in a
    // directory.
    aside += ".corrupt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventPopupHistoryFileManager::resetForTests();
        eng::Files::remove(aside);
        writeHistory(c.text);
        EventPopupHistoryFileManager::ReadEventHistoryFile();
        const EventPopupHistory* e = EventPopupHistoryFileManager::diReadHistory().find("7");
        // -99 stands for no entry, because 0 and -1 are values a real entry can hold.
        EXPECT_EQ(e ? e->GetEventExposeValue() : -99, c.expectedValue);
        EXPECT_EQ(eng::Files::exists(aside), c.setAside);
        Scan scan;
        // Every case must end in a shown popup and a well-formed file: the entries that survive
        // have counts of 2 and 5 and a next time long past.
        scan.run({baseRecord()});
        EXPECT_EQ(scan.shown(), "7");
        ASSERT_TRUE(scan.close);
        scan.close();
        EXPECT_TRUE(history()["event_history"].is_array());
    }
}

TEST_F(EventPopupTest, AnExposureWithoutTypeOrValueIsNotRemembered) {
    Scan scan;
    // The null takes the value out of the record. The popup is still shown and answered, but
    // without a value there is nothing to count, so no file is written.
    scan.run({with(baseRecord(), {{"expose", {{"value", nullptr}}}})});
    ASSERT_TRUE(scan.ok);
    scan.ok();
    EXPECT_FALSE(eng::Files::exists(EventPopupHistoryFileManager::historyFilePath()));
    EXPECT_EQ(scan.calls.front(), "alert:Party");
}

TEST_F(EventPopupTest, OkOnAWebLinkReportsOpensReportsAgainThenRemembers) {
    Scan scan;
    scan.run({baseRecord("A"), baseRecord("B")});
    ASSERT_TRUE(scan.ok);
    EXPECT_EQ(scan.shown(), "A") << "the first passing record in list order";
    scan.ok();
    // Puts the reports, the opened link and the history write into one list by their place in the
    // trace. The history comes last, after both reports and the opening.
    std::vector<std::string> order;
    for (auto& e : eng::Trace::since(mark)) {
        if (e.kind == "test") order.push_back(e.data["call"]);
        if (e.kind == "open_url") order.push_back("open:" + e.data["url"].get<std::string>());
        if (e.kind == "event_popup" && e.data["event"] == "history") order.push_back("history");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"event:A:ok", "open:https://example.org/party", "ok:A:url", "history"}));
    EXPECT_EQ(scan.closeRaised, 0);
}

TEST_F(EventPopupTest, CloseReportsItRaisesTheCloseEventAndOpensNothing) {
    Scan scan;
    scan.run({baseRecord()});
    ASSERT_TRUE(scan.close);
    scan.close();
    EXPECT_EQ(scan.calls, (std::vector<std::string>{"alert:Party", "event:7:close"}));
    EXPECT_EQ(scan.closeRaised, 1);
    EXPECT_TRUE(traced("open_url").empty());
    // Closing uses up an exposure of the type "times" just as OK does: 2 becomes 1.
    EXPECT_EQ(entry("7")["expose_value"], 1);
}

TEST_F(EventPopupTest, NoPassingRecordRaisesTheCloseEventAndReportsNothing) {
    Scan scan;
    scan.run({with(baseRecord(), {{"language", {"ja"}}})});
    // With nothing to show the module raises the same event as a closed popup, so code that waits
    // for it goes on in both cases.
    EXPECT_EQ(scan.closeRaised, 1);
    EXPECT_TRUE(scan.calls.empty());
    EXPECT_TRUE(scan.module.finished());
}

TEST_F(EventPopupTest, AMalformedRecordIsSkippedAndTheScanGoesOn) {
    Scan scan;
    scan.run(
        {with(baseRecord("1"), {{"url", nullptr}}), with(baseRecord("2"), {{"event_id", nullptr}}), baseRecord("3")});
    EXPECT_EQ(scan.shown(), "3");
    // The two skipped records leave no report of any kind, just the alert of the third.
    EXPECT_EQ(scan.calls, (std::vector<std::string>{"alert:Party"}));
}

TEST_F(EventPopupTest, RunInstalledAppOpensTheOtherAppByThisRecordsOwnAnswer) {
    device->installedSchemes = {"sibling"};
    json runIt = with(baseRecord("A"), {{"condition", {{"check_scheme", "sibling://open"}, {"run_installed_app", 1}}}});
    // A later record whose app is not installed must not change the shown record's answer.
    json later = with(baseRecord("B"), {{"condition", {{"check_scheme", "absent://"}}}});
    Scan scan;
    // The scan checks both records before the answer, so the static answer about installed apps
    // ends on B's "absent". A's own result has to be kept with A for the OK to open its app.
    scan.run({runIt, later});
    ASSERT_TRUE(scan.ok);
    scan.ok();
    std::vector<std::string> opened;
    for (auto& e : traced("open_url")) opened.push_back(e["url"]);
    // The other app is opened first and the record's own page after it, and the report then names
    // "scheme" in place of "url".
    EXPECT_EQ(opened, (std::vector<std::string>{"sibling://open", "https://example.org/party"}));
    EXPECT_EQ(scan.calls.back(), "ok:A:scheme");

    device->installedSchemes.clear();
    // The OK above left A resting and counted down. Without clearing the memory and the file, the
    // second scan would show nothing.
    EventPopupHistoryFileManager::resetForTests();
    eng::Files::remove(EventPopupHistoryFileManager::historyFilePath());
    Scan notThere;
    notThere.run({runIt});
    ASSERT_TRUE(notThere.ok);
    notThere.ok();
    EXPECT_EQ(notThere.calls.back(), "ok:A:url");
}

TEST_F(EventPopupTest, OkOnAnOwnSchemeLinkOpensNothingAndSendsNoJumpReport) {
    std::string handed;
    EventPopupAction::selfURLSchemeAction = [&](const std::string& url) { handed = url; };
    Scan scan;
    scan.run({with(baseRecord(), {{"url", "puzzleparade://event?id=7&amp;from=popup"}})});
    ASSERT_TRUE(scan.ok);
    scan.ok();
    EXPECT_TRUE(traced("open_url").empty());
    // The last call is the answer's own report. For a web link an "ok:" report would follow it.
    EXPECT_EQ(scan.calls.back(), "event:7:ok");
    // Handed on exactly as the record has it, with "&amp;" still encoded. Decoding is left to
    // whoever reads the link.
    EXPECT_EQ(handed, "puzzleparade://event?id=7&amp;from=popup");
}

TEST(DeepLinkParserTest, ReadsQueriesAndActionsOfOwnLinks) {
    DeepLinkParser p("puzzleparade://event/open?id=7&amp;from=pop%75p?x=1");
    EXPECT_TRUE(p.IsVaildAction());
    EXPECT_EQ(p.actionName(), "event");
    // "&amp;" is decoded before the query is split, and %75 becomes "u". The second "?" disappears
    // and what follows a second "=" is left out, so "pop%75p?x=1" reads as "popupx".
    EXPECT_EQ(p.diQuerys, (std::map<std::string, std::string>{{"id", "7"}, {"from", "popupx"}}));
    DeepLinkParser web("https://example.org/sale/now?id=1");
    // A web link is named after its path with the slashes taken out, an own link after its host.
    // The true passed below makes an own link use its path as well, so "a/b" gives "ab" and not
    // "host".
    EXPECT_EQ(web.actionName(), "salenow");
    DeepLinkParser dynamic("puzzleparade://host/a/b?k=v", true);
    EXPECT_EQ(dynamic.actionName(), "ab");
    EXPECT_FALSE(DeepLinkParser("puzzleparade://event").IsVaildAction()) << "no query";
    EXPECT_FALSE(DeepLinkParser("not a link").IsVaildAction());
    // Named, decimal and hexadecimal entities are decoded: &#65; is A and &#x42; is B. An unknown
    // name and a lone "&" stay as they are.
    EXPECT_EQ(DeepLinkParser::HtmlDecode("a&lt;b&#65;&#x42;&bogus;&"), "a<bAB&bogus;&");
}

TEST(EventPopupDrawTest, RectsAreReadStrictlyAndClampedToThePicture) {
    json d = {{"ok_rect", {500, 480, 200, 80}}, {"bad", {1, 2, 3}}, {"float", {1, 2.5, 3, 4}}};
    // A rect needs exactly four whole numbers. Three numbers, a fraction or a missing key give no
    // rect at all, with no attempt to fill in or round.
    EXPECT_EQ(EventPopupDraw::ReadRect(d, "ok_rect"), (std::vector<int>{500, 480, 200, 80}));
    EXPECT_FALSE(EventPopupDraw::ReadRect(d, "bad"));
    EXPECT_FALSE(EventPopupDraw::ReadRect(d, "float"));
    EXPECT_FALSE(EventPopupDraw::ReadRect(d, "missing"));
    // What lies outside the picture is cut off, not moved inside: 700 + 400 is cut at 800 and
    // leaves 100. A start at -50 moves to 0 and takes 50 off the width. A rect wholly outside, or
    // with a negative size, ends with size 0 at the edge.
    EXPECT_EQ(EventPopupDraw::ClampRect({700, 550, 400, 400}, 800, 600), (std::vector<int>{700, 550, 100, 50}));
    EXPECT_EQ(EventPopupDraw::ClampRect({-50, -50, 100, 100}, 800, 600), (std::vector<int>{0, 0, 50, 50}));
    EXPECT_EQ(EventPopupDraw::ClampRect({900, 10, 10, -5}, 800, 600), (std::vector<int>{800, 10, 0, 0}));
    // A few header bytes with no picture data behind them, so the size has to be found without
    // decoding the picture.
    std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8, 0x02, 0x58, 0x03, 0x20};
    EXPECT_EQ(EventPopupDraw::PictureSize(jpeg), std::make_pair(800, 600));
    EXPECT_FALSE(EventPopupDraw::PictureSize({'G', 'I', 'F', '8'}));
}

TEST_F(EventPopupTest, ThePicturePopupPlacesItsAreasAndIsModal) {
    // 800 x 600 at 1280 x 720: the canvas scales by 720 / 768 and the picture fits unscaled.
    EventPopupDraw draw(json{{"type", "image"}}, nullptr);
    int answers = 0;
    bool lastOk = false;
    draw.onClickPopup.add([&](bool ok) {
        ++answers;
        lastOk = ok;
    });
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 120, 40, 255));
    draw.CreateImage(eng::Texture::fromSurface(s, 1.0f), {500, 480, 200, 80}, {720, 20, 60, 60});
    h.step(2);
    auto* world = &h.engine().world();
    ASSERT_NE(world->find("PopupCanvas/popup/ok"), nullptr);
    EXPECT_TRUE(KVBaseFramework::isTouchBen) << "the game below holds still";
    // k is 0.9375, so the picture is 750 pixels wide. The OK area begins 468.75 to the right and
    // 450 below its corner and measures 187.5 by 75. The checks allow one pixel for rounding.
    const float k = 720.0f / 768.0f;
    auto pic = h.engine().screenRectOf(world->find("PopupCanvas/popup"));
    auto ok = h.engine().screenRectOf(world->find("PopupCanvas/popup/ok"));
    ASSERT_TRUE(pic && ok);
    EXPECT_NEAR(pic->w, 800 * k, 1);
    EXPECT_NEAR(ok->x - pic->x, 500 * k, 1);
    EXPECT_NEAR(ok->w, 200 * k, 1);
    EXPECT_NEAR(ok->h, 80 * k, 1);
    // Screen rects are y-down from the top: 480 px below the picture's top edge.
    EXPECT_NEAR(ok->y - pic->y, 480 * k, 1);

    // Touches a bare screen point with a frame for each phase, because these taps aim at places
    // that belong to no button.
    auto tap = [&](eng::Vec2 p) {
        eng::Input::injectTouch(0, eng::TouchPhase::Began, testsupport::inputOf(p));
        h.step();
        eng::Input::injectTouch(0, eng::TouchPhase::Ended, testsupport::inputOf(p));
        h.step();
    };
    tap({pic->x + 10, pic->y + 10});  // on the picture, outside both areas
    tap({5, 5});                      // on the fade
    EXPECT_EQ(answers, 0);
    eng::Input::injectKey(eng::Key::Escape, true);
    h.step();
    eng::Input::injectKey(eng::Key::Escape, false);
    h.step();
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(lastOk) << "the back key is close";
    EXPECT_FALSE(world->find("PopupCanvas")) << "hidden at once";
    EXPECT_FALSE(KVBaseFramework::isTouchBen);
    // The rect was read while the popup was up, so this touches the place where OK used to be.
    tap(ok->center());
    EXPECT_EQ(answers, 1) << "one answer only";
}

TEST_F(EventPopupTest, AlertAnswersReachALiveDrawOnceAndAreDroppedAfterItIsGone) {
    std::function<void()> ok, close;
    // Keeps the two answers without calling them, so the test can give them late, twice or after
    // the draw has gone.
    EventPopupAlertAction keep = [&](const auto&, const auto&, const auto&, const auto&, std::function<void()> o,
                                     std::function<void()> c) {
        ok = std::move(o);
        close = std::move(c);
    };
    const json alert{{"type", "alert"}, {"title", "t"}};
    int answers = 0;
    {
        EventPopupDraw draw(alert, nullptr);
        draw.onClickPopup.add([&](bool) { ++answers; });
        ASSERT_TRUE(draw.DrawPopup(keep));
        h.step();
        close();
        ok();
        EXPECT_EQ(answers, 1) << "the first answer counts";
        // Draws again to replace the used answers with a fresh pair. The calls after the scope are
        // then refused because the draw is gone, and not because it was already answered.
        ASSERT_TRUE(draw.DrawPopup(keep));
    }
    h.step();
    ok();  // the draw is gone: nothing happens, nothing is touched
    close();
    EXPECT_EQ(answers, 1);
}

namespace {
// Runs the picture download and keeps the engine's workers busy until `open`.
class BusyHost : public eng::Component {
    ENG_COMPONENT(BusyHost)
public:
    // Both point to the test's own atomics and must be set before hold() runs, since its task uses
    // them without a null check.
    std::atomic<bool>* open = nullptr;
    std::atomic<int>* busy = nullptr;
    eng::Routine hold() {
        // The task runs on a worker thread, so it gets copies of the two pointers and does not
        // reach into the component through this.
        std::atomic<bool>* o = open;
        std::atomic<int>* b = busy;
        auto f = [o, b] {
            ++*b;
            while (!*o) std::this_thread::yield();
        };
        co_await eng::wait::work(f);
    }
};
ENG_REGISTER_COMPONENT(BusyHost);
}  // namespace

// The picture arrives and waits for a worker to decode it; the draw goes meanwhile. Nothing is
// shown, the routine is gone and the decode never runs (the sanitized build checks nothing leaks).
TEST_F(EventPopupTest, ADrawGoneWhileItsPictureWaitsToDecodeShowsNothing) {
    // Drawn and saved as a real PNG, so the decode would succeed if it ever ran and a popup would
    // then appear.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_RGBA32);
    std::filesystem::path file = h.data().path() / "party.png";
    ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
    SDL_FreeSurface(s);
    std::ifstream in(file, std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    testsupport::TestHttpServer server;
    testsupport::TestHttpServer::Reply reply;
    reply.body = png;
    reply.contentType = "image/png";
    server.reply("/party.png", reply);

    std::atomic<bool> open{false};
    std::atomic<int> busy{0};
    auto* host = eng::SceneObject::create("Host")->addComponent<BusyHost>();
    host->open = &open;
    host->busy = &busy;
    // One waiting task for each worker fills the pool, so the decode has to queue behind them.
    for (int i = 0; i < eng::detail::WorkPool::kThreads; ++i) host->startRoutine(host->hold());
    // Goes on once all the workers are known to be held. If the picture came earlier, a free
    // worker could decode it before the draw is destroyed.
    for (int i = 0; i < 100000 && busy < eng::detail::WorkPool::kThreads; ++i) std::this_thread::yield();

    json dialog{{"type", "image"},
                {"image", {{"url", server.url("/party.png")}}},
                {"ok_rect", {0, 0, 10, 10}},
                {"close_rect", {20, 20, 10, 10}}};
    auto draw = std::make_unique<EventPopupDraw>(dialog, host);
    ASSERT_TRUE(draw->DrawPopup(nullptr));
    // The server works in real time and the engine by frames, so each round steps once and sleeps
    // a little. The limit keeps a request that never comes from hanging the test.
    for (int i = 0; i < 2000 && server.receivedCount() == 0; ++i) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int i = 0; i < 20; ++i) {  // the answer reaches the routine, which waits for a worker
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Counts the holding routines and the download together. Destroying the draw must lower it by
    // exactly one, with the holders untouched.
    size_t withDecode = h.engine().routines().runningCount();
    draw.reset();
    EXPECT_EQ(h.engine().routines().runningCount(), withDecode - 1) << "the download routine stopped";
    // Releases the workers, which would otherwise spin for good. It comes after the draw is gone,
    // so the queued decode can get its turn only then.
    open = true;
    for (int i = 0; i < 2000 && h.engine().routines().runningCount() > 0; ++i) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A few more frames, so that a popup created late by mistake would be in the world before it
    // is looked for.
    h.step(3);
    EXPECT_EQ(h.engine().world().find("PopupCanvas"), nullptr);
    EXPECT_EQ(h.engine().routines().runningCount(), 0u);
}
