// The event log against the real local services on loopback: first and later launches, offline
// launches and their resend, mute, every fault of the control endpoint, and the failed-event file.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "engine/data/Files.h"
#include "engine/data/Preferences.h"
#include "game/base/ConsentGate.h"
#include "game/host/KVApplication.h"
#include "game/services/DateTimeUtils.h"
#include "game/services/Localization.h"
#include "platform/RecordingFacilities.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/ServicesProcess.h"
#include "tests/support/TestHttpServer.h"

using namespace Kestrova::Util;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Runs the app's start-up hook and KVLogSender against a live ServicesProcess and judges them from
// three sides: the "eventlog" and "eventlog_send" trace rows, the requests the services recorded,
// and the failed-event file on disk. A trace mark taken before a launch or a send keeps earlier
// rows out of the count. Sends finish in later frames, so sendsDone pumps the engine before a test
// looks at requests or at the file. Locale, origin, time limits and the carried file have to be in
// place before InitApplication, which sets the first sends going.
struct EventLogTest : ::testing::Test {
    testsupport::ServicesProcess services;
    std::unique_ptr<testsupport::HeadlessEngine> h;
    // Borrowed: launch gives the ownership to plat::Facilities, so it is good only while that
    // launch's facilities stay installed. It stays null in a test that never calls launch.
    plat::RecordingNotifications* notes = nullptr;

    void SetUp() override { ASSERT_TRUE(services.running()); }
    void TearDown() override {
        // The engine goes first, so nothing it still runs or tears down meets statics that were
        // already reset.
        h.reset();
        pftest::resetPlatformStatics();
    }

    // A launch of the game: a fresh engine (keeping the data folder's failed-event file of the
    // previous launch when asked), the services at `origin`, the app's start-up hook.
    void launch(const std::string& locale, const std::string& origin, const std::string& carriedFile = "") {
        // Without this line make_unique would build the second engine while the first still lives,
        // because the assignment destroys the old one last. A caller that wants the old
        // failed-event file has to read it before calling launch.
        h.reset();
        pftest::resetPlatformStatics();
        h = std::make_unique<testsupport::HeadlessEngine>(testsupport::HeadlessOptions{.builtInAssets = true});
        plat::Device::overrideLocale(locale);
        EngineEditor::KVProjectAppSettings::setServicesOrigin(origin);
        // Short limits keep the fault cases quick: a request that gets no answer counts as failed
        // after 1.5 seconds.
        KVLogSender::connectSeconds = 1;
        KVLogSender::totalSeconds = 1.5;
        auto n = std::make_unique<plat::RecordingNotifications>();
        // Taken before the move, after which n is empty.
        notes = n.get();
        plat::Facilities::install(std::move(n));
        // The path is asked for once the new engine exists, and the file is written before
        // InitApplication so that the first send of this launch finds it.
        if (!carriedFile.empty()) eng::Files::writeAtomic(KVLogSender::failedFile(), carriedFile);
        KVApplication::InitApplication();
    }
    // Counts finished sends newer than the mark, delivered or failed alike. False means the pump
    // timed out before n of them were seen.
    bool sendsDone(uint64_t mark, size_t n) {
        return pftest::pumpUntil(*h, [&] { return pftest::traced("eventlog_send", mark).size() >= n; });
    }
    // A missing file reads as "", which does not parse, so the is_object checks fail on it instead
    // of throwing.
    std::string storedFile() { return eng::Files::readText(KVLogSender::failedFile()).value_or(""); }
    // Cuts the five characters of "data=" and parses without exceptions, so bad JSON comes back as
    // a discarded value. The ordered type keeps the members as they were sent, which the key order
    // checks rely on. EXPECT is used because a gtest ASSERT cannot stand in a function that
    // returns a value.
    static ordered_json bodyJson(const std::string& body) {
        EXPECT_EQ(body.rfind("data=", 0), 0u) << body;
        return ordered_json::parse(body.substr(5), nullptr, false);
    }
};

// A stored backlog of `n` events named "old0".., each with a little data, as an older game kept it
// (no ids), plus `extra` records appended as they are.
std::string backlog(int n, const std::vector<ordered_json>& extra = {}) {
    ordered_json file = {{"failed_event", ordered_json::array()}};
    for (int i = 0; i < n; ++i)
        file["failed_event"].push_back(
            {{"name", "old" + std::to_string(i)}, {"time", "2026-12-01 10:00:00"}, {"data", {{"stime", i}}}});
    for (auto& e : extra) file["failed_event"].push_back(e);
    return file.dump(2);
}

// Gives the members in document order. This needs ordered_json, since plain json sorts its keys.
std::vector<std::string> keys(const ordered_json& o) {
    std::vector<std::string> k;
    for (auto& [key, v] : o.items()) k.push_back(key);
    return k;
}

}  // namespace

TEST_F(EventLogTest, FirstLaunchSendsTwoStartsAndUbidAndSchedulesFourReminders) {
    uint64_t mark = eng::Trace::lastMark();
    launch("ko_KR.UTF-8", services.origin());
    ASSERT_TRUE(sendsDone(mark, 3));
    std::vector<std::string> started;
    for (auto& e : pftest::traced("eventlog", mark)) started.push_back(e["name"]);
    EXPECT_EQ(started, (std::vector<std::string>{"start_app", "start_app", "ubid"}));

    json got = services.received();
    ASSERT_EQ(got.size(), 3u);
    std::multiset<std::string> names;
    for (auto& r : got) {
        EXPECT_EQ(r["path"], "/q.php");
        ordered_json body = bodyJson(r["body"]);
        EXPECT_EQ(keys(body), (std::vector<std::string>{"cms_id", "lang", "country", "timezone", "os", "os_ver", "id",
                                                        "device", "app_ver", "app_id", "variant", "log"}));
        EXPECT_EQ(body["lang"], "ko");
        EXPECT_EQ(body["country"], "kr");
        EXPECT_EQ(body["cms_id"], EngineEditor::KVSettingAppInfomation::GetAppId());
        EXPECT_EQ(body["id"].get<std::string>().size(), 32u);
        ASSERT_EQ(body["log"].size(), 1u);
        EXPECT_EQ(keys(body["log"][0]), (std::vector<std::string>{"event", "time", "log_id"}));
        names.insert(body["log"][0]["event"]);
        std::tm t{};
        EXPECT_TRUE(DateTimeUtils::ParseExact(body["log"][0]["time"], "yyyy-MM-dd HH:mm:ss", t));
    }
    EXPECT_EQ(names, (std::multiset<std::string>{"start_app", "start_app", "ubid"}));
    // The install id is the only identity and it stays.
    EXPECT_EQ(bodyJson(got[0]["body"])["id"], eng::Preferences::shared().getString(KVLogSender::kInstallIdKey));

    auto& prefs = eng::Preferences::shared();
    EXPECT_EQ(prefs.getInt("isFirstOpenApp"), 1);
    EXPECT_EQ(prefs.getString("isFirstOpenAppTime").size(), 14u);
    ASSERT_EQ(notes->scheduled.size(), 4u);
    std::tm today = DateTimeUtils::Now();
    int offsets[] = {1, 3, 7, 14};
    for (int i = 0; i < 4; ++i) {
        const auto& n = notes->scheduled[size_t(i)];
        EXPECT_EQ(n.id, i + 1);
        std::tm want = today;
        want.tm_mday += offsets[i];
        want.tm_hour = 9;
        want.tm_min = want.tm_sec = 0;
        want.tm_isdst = -1;
        EXPECT_EQ(n.fireAt, int64_t(std::mktime(&want))) << "day +" << offsets[i];
        EXPECT_EQ(n.text, Localization::GetTermTranslation("local_noti_day" + std::to_string(offsets[i])));
        EXPECT_FALSE(n.text.empty());
    }
    EXPECT_FALSE(eng::Files::exists(KVLogSender::failedFile()));
}

TEST_F(EventLogTest, GermanFirstLaunchSchedulesNothingAndALaterLaunchSendsOnlyTheStarts) {
    uint64_t mark = eng::Trace::lastMark();
    launch("de_DE.UTF-8", services.origin());
    ASSERT_TRUE(sendsDone(mark, 3));
    // The same three sends as in the Korean launch, so the locale decides the reminders and not
    // the events.
    EXPECT_TRUE(notes->scheduled.empty());
    EXPECT_EQ(eng::Preferences::shared().getInt("isFirstOpenApp"), 1);

    // A later launch: "isFirstOpenApp" is already 1.
    h.reset();
    pftest::resetPlatformStatics();
    // Built by hand because the flag must be set between creating the engine and InitApplication,
    // and launch leaves no gap there.
    h = std::make_unique<testsupport::HeadlessEngine>(testsupport::HeadlessOptions{.builtInAssets = true});
    EngineEditor::KVProjectAppSettings::setServicesOrigin(services.origin());
    eng::Preferences::shared().setInt("isFirstOpenApp", 1);
    mark = eng::Trace::lastMark();
    KVApplication::InitApplication();
    ASSERT_TRUE(sendsDone(mark, 2));
    // sendsDone returns at the second send; the extra frames give an unwanted "ubid" time to show
    // up.
    h->step(30);
    std::vector<std::string> started;
    for (auto& e : pftest::traced("eventlog", mark)) started.push_back(e["name"]);
    EXPECT_EQ(started, (std::vector<std::string>{"start_app", "start_app"}));
}

TEST_F(EventLogTest, OfflineLaunchKeepsBothEventsAndTheNextLaunchSendsTheNewOneFirst) {
    std::string closed;
    {
        testsupport::ServicesProcess gone;
        closed = gone.origin();
    }  // stopped: its port now refuses
    uint64_t mark = eng::Trace::lastMark();
    launch("en_US.UTF-8", closed);
    ASSERT_TRUE(sendsDone(mark, 3));
    ordered_json stored = ordered_json::parse(storedFile(), nullptr, false);
    ASSERT_TRUE(stored.is_object()) << storedFile();
    std::vector<std::string> names;
    for (auto& r : stored["failed_event"]) {
        names.push_back(r["name"]);
        EXPECT_EQ(keys(r), (std::vector<std::string>{"name", "time", "data", "log_id"}));
    }
    EXPECT_EQ(std::multiset<std::string>(names.begin(), names.end()),
              (std::multiset<std::string>{"start_app", "start_app", "ubid"}))
        << "concurrent failures each keep their events";

    // Next launch, services up: the first send carries its own event first, then the stored ones.
    std::string carried = storedFile();
    mark = eng::Trace::lastMark();
    launch("en_US.UTF-8", services.origin(), carried);
    eng::Preferences::shared().setInt("isFirstOpenApp", 1);
    ASSERT_TRUE(sendsDone(mark, 2));
    json events = services.events();
    ASSERT_EQ(events.size(), 5u);
    json got = services.received();
    bool sawCarrier = false;
    for (auto& r : got) {
        ordered_json log = bodyJson(r["body"])["log"];
        if (log.size() != 4) continue;
        sawCarrier = true;
        EXPECT_EQ(log[0]["event"], "start_app");
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(log[i + 1]["event"], names[i]) << "stored order kept";
    }
    EXPECT_TRUE(sawCarrier);
    EXPECT_FALSE(eng::Files::exists(KVLogSender::failedFile()));
}

TEST_F(EventLogTest, MuteSendsNothingAndStoresNothing) {
    auto s = EngineEditor::KVProjectAppSettings::load();
    s->MuteEventLog = true;
    h = std::make_unique<testsupport::HeadlessEngine>(testsupport::HeadlessOptions{.builtInAssets = true});
    // The origin is live, so the silence comes from the mute and not from an unreachable server.
    EngineEditor::KVProjectAppSettings::setServicesOrigin(services.origin());
    EngineEditor::KVSettingAppInfomation::Override(s);
    KVApplication::InitApplication();
    // There is no send to wait for, so a fixed run of frames gives a wrong one time to appear.
    h->step(60);
    EXPECT_TRUE(services.received().empty());
    // A muted event is dropped; it is not treated as a failed send.
    EXPECT_FALSE(eng::Files::exists(KVLogSender::failedFile()));
}

TEST_F(EventLogTest, EveryFaultKeepsTheEventAndTheGameRunsOn) {
    for (const char* fault : {"refused", "404", "500", "stall", "close", "html"}) {
        SCOPED_TRACE(fault);
        // Set before the launch so that its own three sends meet the fault as well.
        ASSERT_TRUE(services.setFault("/q.php", fault));
        uint64_t mark = eng::Trace::lastMark();
        launch("en_US.UTF-8", services.origin());
        auto* app = KVApplication::Instance();
        app->startRoutine(KVLogSender::SendEventLog("patcher_update", EventData{{"button", "ok"}}));
        uint64_t frame = h->engine().frame();
        ASSERT_TRUE(sendsDone(mark, 4));  // start_app twice, ubid, patcher_update
        EXPECT_GT(h->engine().frame(), frame) << "frames ran while the request was out";
        auto result = pftest::traced("eventlog_send", mark);
        // The last row may belong to whichever of the four sends ended last; every one of them has
        // to fail, so it does not matter which.
        EXPECT_FALSE(result.back()["delivered"].get<bool>());
        ordered_json stored = ordered_json::parse(storedFile(), nullptr, false);
        ASSERT_TRUE(stored.is_object());
        bool kept = false;
        for (auto& r : stored["failed_event"])
            if (r["name"] == "patcher_update" && r["data"] == ordered_json{{"button", "ok"}}) kept = true;
        EXPECT_TRUE(kept) << storedFile();
    }
    ASSERT_TRUE(services.setFault("/q.php", "none"));
}

TEST_F(EventLogTest, BodyOfAnEventWithDataListsItsMembersAfterEventAndTime) {
    launch("en_US.UTF-8", services.origin());
    eng::Preferences::shared().setInt("isFirstOpenApp", 1);
    KVLogSender::SetUserData();
    ordered_json body = bodyJson(KVLogSender::BuildBody({KVEventLog("patcher_update", EventData{{"button", "ok"}})}));
    EXPECT_EQ(keys(body).back(), "log");
    ASSERT_EQ(body["log"].size(), 1u);
    EXPECT_EQ(keys(body["log"][0]), (std::vector<std::string>{"event", "time", "button", "log_id"}));
    EXPECT_EQ(body["log"][0]["button"], "ok");
}

TEST_F(EventLogTest, BrokenFileIsSetAsideAndAFullFileDropsTheOldest) {
    uint64_t launched = eng::Trace::lastMark();
    launch("en_US.UTF-8", services.origin());
    // The launch's sends must be over before the file is broken by hand, or one of them could meet
    // it first.
    ASSERT_TRUE(sendsDone(launched, 3));  // the launch's own sends, delivered

    eng::Files::writeAtomic(KVLogSender::failedFile(), "{\"failed_event\": [ broken");
    uint64_t mark = eng::Trace::lastMark();
    KVApplication::Instance()->startRoutine(KVLogSender::SendEventLog("tts", EventData{{"stime", 3}}));
    ASSERT_TRUE(sendsDone(mark, 1));
    // The unreadable file does not hold up the new event.
    EXPECT_TRUE(pftest::traced("eventlog_send", mark).back()["delivered"].get<bool>());
    auto aside = KVLogSender::failedFile();
    aside += ".corrupt";
    EXPECT_TRUE(eng::Files::exists(aside));

    // A full file and one more failure: still at the cap, the oldest gone, the new one kept.
    ordered_json full = {{"failed_event", ordered_json::array()}};
    for (int i = 0; i < int(KVLogSender::kMaxStoredEvents); ++i)
        full["failed_event"].push_back(
            {{"name", "old" + std::to_string(i)},
             {"time", "2020-01-01 00:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i % 60)},
             {"data", nullptr}});
    // Makes "old0" the oldest by time as well as by position.
    full["failed_event"][0]["time"] = "2019-01-01 00:00:00";
    eng::Files::writeAtomic(KVLogSender::failedFile(), full.dump());
    ASSERT_TRUE(services.setFault("/q.php", "500"));
    mark = eng::Trace::lastMark();
    // One event more than the cap, so exactly one has to go.
    KVApplication::Instance()->startRoutine(KVLogSender::SendEventLog("tts", EventData{{"stime", 4}}));
    ASSERT_TRUE(sendsDone(mark, 1));
    auto stored = KVLogSender::ReadFailedLog();
    ASSERT_EQ(stored.size(), KVLogSender::kMaxStoredEvents);
    EXPECT_NE(stored.front().name, "old0") << "the oldest was dropped";
    EXPECT_EQ(stored.back().name, "tts");
}

TEST_F(EventLogTest, AStoppedSendKeepsItsEventsOnDisk) {
    ASSERT_TRUE(services.setFault("/q.php", "stall"));
    launch("en_US.UTF-8", services.origin());
    eng::Preferences::shared().setInt("isFirstOpenApp", 1);
    // Far longer than the few frames run here, so the events reach the disk because the routines
    // are stopped, not because the requests time out.
    KVLogSender::totalSeconds = 30;
    h->step(5);
    // The host goes while both sends wait for the stalled server: their routines are stopped.
    eng::SceneObject::destroy(KVApplication::Instance()->object());
    h->step(2);
    auto stored = KVLogSender::ReadFailedLog();
    // The two "start_app" events; the flag set above keeps "ubid" from being sent.
    EXPECT_EQ(stored.size(), 2u);
    ASSERT_TRUE(services.setFault("/q.php", "none"));
}

// A kill at any moment: the events of a send are on disk, with their ids, while it is out, and the
// next launch delivers each of them once with the same ids.
TEST_F(EventLogTest, EventsAreOnDiskWithTheirIdsWhileTheirSendIsOut) {
    ASSERT_TRUE(services.setFault("/q.php", "stall"));
    launch("en_US.UTF-8", services.origin());
    KVLogSender::totalSeconds = 30;
    h->step(5);
    auto onDisk = KVLogSender::ReadFailedLog();
    std::multiset<std::string> names;
    std::set<std::string> ids;
    for (auto& e : onDisk) {
        names.insert(e.name);
        ids.insert(e.id);
        EXPECT_EQ(e.id.size(), 32u);
    }
    EXPECT_EQ(names, (std::multiset<std::string>{"start_app", "start_app", "ubid"}));
    EXPECT_EQ(ids.size(), 3u);

    // The game is gone without a word (its file as it was); the next launch finds the services up.
    std::string carried = storedFile();
    ASSERT_TRUE(services.setFault("/q.php", "none"));
    ASSERT_TRUE(services.post("/_control/reset", {{"store", true}})["ok"]);
    uint64_t mark = eng::Trace::lastMark();
    launch("en_US.UTF-8", services.origin(), carried);
    eng::Preferences::shared().setInt("isFirstOpenApp", 1);
    ASSERT_TRUE(sendsDone(mark, 2));
    std::multiset<std::string> arrived;
    for (auto& e : services.events()) arrived.insert(e["record"]["log_id"].get<std::string>());
    for (auto& id : ids) EXPECT_EQ(arrived.count(id), 1u) << id;
    EXPECT_EQ(arrived.size(), 5u);
    EXPECT_FALSE(eng::Files::exists(KVLogSender::failedFile()));
}

// A failed send and its resend carry the same ids, so a server that keeps an id once counts once.
TEST_F(EventLogTest, AResendCarriesTheIdsOfTheFirstTry) {
    ASSERT_TRUE(services.setFault("/q.php", "500"));
    uint64_t mark = eng::Trace::lastMark();
    launch("en_US.UTF-8", services.origin());
    ASSERT_TRUE(sendsDone(mark, 3));
    std::set<std::string> first;
    for (auto& e : KVLogSender::ReadFailedLog()) first.insert(e.id);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_TRUE(services.setFault("/q.php", "none"));
    mark = eng::Trace::lastMark();
    KVApplication::Instance()->startRoutine(KVLogSender::SendEventLog("tts", EventData{{"stime", 3}}));
    ASSERT_TRUE(sendsDone(mark, 1));
    std::set<std::string> stored;
    for (auto& e : services.events()) stored.insert(e["record"]["log_id"].get<std::string>());
    for (auto& id : first) EXPECT_EQ(stored.count(id), 1u) << id;
}

// A full backlog (as after many offline starts) reaches the real services, every event once, in
// its order, however the services limit one request's size.
TEST_F(EventLogTest, AFullBacklogReachesTheServicesOnceEachInOrder) {
    uint64_t mark = eng::Trace::lastMark();
    launch("en_US.UTF-8", services.origin(), backlog(int(KVLogSender::kMaxStoredEvents) - 3));
    ASSERT_TRUE(sendsDone(mark, 3));
    EXPECT_TRUE(pftest::traced("eventlog_send", mark).back()["delivered"].get<bool>());
    EXPECT_FALSE(eng::Files::exists(KVLogSender::failedFile()));
    std::set<std::string> ids;
    std::vector<int> order;
    for (auto& e : services.events()) {
        ids.insert(e["record"]["log_id"].get<std::string>());
        if (e["event"].get<std::string>().rfind("old", 0) == 0) order.push_back(e["record"]["stime"].get<int>());
    }
    EXPECT_EQ(ids.size(), KVLogSender::kMaxStoredEvents);
    EXPECT_EQ(services.events().size(), KVLogSender::kMaxStoredEvents);
    ASSERT_EQ(order.size(), KVLogSender::kMaxStoredEvents - 3);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

// A server that refuses large requests (413): the backlog goes in halves, in order, each event
// once; an event too large on its own stays on the device, and nothing is dropped.
TEST_F(EventLogTest, ARefusalOfSizeSplitsTheBacklogAndDropsNothing) {
    testsupport::TestHttpServer peer;
    testsupport::TestHttpServer::Reply ok;
    ok.maxBodyBytes = 3000;
    peer.reply("/q.php", ok);
    ordered_json huge = {
        {"name", "huge"}, {"time", "2026-12-01 10:00:00"}, {"data", {{"blob", std::string(4000, 'x')}}}};
    uint64_t mark = eng::Trace::lastMark();
    launch("en_US.UTF-8", peer.url(""), backlog(40, {huge}));
    ASSERT_TRUE(sendsDone(mark, 3));
    std::vector<int> order;
    std::multiset<std::string> names;
    for (auto& r : peer.received()) {
        if (r.body.size() > ok.maxBodyBytes) continue;  // refused
        ordered_json body = bodyJson(r.body);
        for (auto& e : body["log"]) {
            names.insert(e["event"].get<std::string>());
            if (e.contains("stime")) order.push_back(e["stime"].get<int>());
        }
    }
    EXPECT_EQ(names.count("start_app"), 2u);
    EXPECT_EQ(names.count("huge"), 0u);
    ASSERT_EQ(order.size(), 40u) << "each stored event once";
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    auto left = KVLogSender::ReadFailedLog();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "huge");
}

// A run whose consent screen could not be shown sends no event log: the events wait on disk, and
// go out, each once, when the consent is given.
TEST_F(EventLogTest, WithoutAConsentShownTheEventsWaitOnDiskUntilItIsGiven) {
    uint64_t mark = eng::Trace::lastMark();
    launch("en_US.UTF-8", services.origin());
    ASSERT_TRUE(sendsDone(mark, 3));  // the launch's own, before the consent step
    ASSERT_TRUE(services.post("/_control/reset", {{"store", true}})["ok"]);
    ConsentGate::Unavailable();
    mark = eng::Trace::lastMark();
    KVApplication::Instance()->startRoutine(KVLogSender::SendEventLog("patcher_update", EventData{{"button", "ok"}}));
    ASSERT_TRUE(sendsDone(mark, 1));
    pftest::pumpUntil(
        *h, [] { return false; }, 0.3);  // room for a request that should not be
    EXPECT_TRUE(services.received().empty());
    auto waiting = KVLogSender::ReadFailedLog();
    ASSERT_EQ(waiting.size(), 1u);

    ConsentGate::Given();
    EXPECT_TRUE(pftest::pumpUntil(*h, [&] { return !eng::Files::exists(KVLogSender::failedFile()); }));
    json events = services.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["record"]["log_id"], waiting[0].id);
}

// A send whose answer was lost after the services stored it goes again in full; the services keep
// each event id once, so nothing counts twice.
TEST_F(EventLogTest, AResendAfterALostAnswerCountsOnceAtTheServices) {
    uint64_t mark = eng::Trace::lastMark();
    launch("en_US.UTF-8", services.origin());
    ASSERT_TRUE(sendsDone(mark, 3));
    ASSERT_TRUE(pftest::pumpUntil(*h, [&] { return !eng::Files::exists(KVLogSender::failedFile()); }));
    json first = services.events();
    ASSERT_EQ(first.size(), 3u);
    // The file as it stood while those sends were out: the game never heard the answer.
    ordered_json lost = {{"failed_event", ordered_json::array()}};
    for (auto& e : first)
        lost["failed_event"].push_back(
            {{"name", e["event"]}, {"time", e["time"]}, {"data", nullptr}, {"log_id", e["record"]["log_id"]}});
    ASSERT_TRUE(eng::Files::writeAtomic(KVLogSender::failedFile(), lost.dump(2)));
    mark = eng::Trace::lastMark();
    KVApplication::Instance()->startRoutine(KVLogSender::SendEventLog("tts", EventData{{"stime", 5}}));
    ASSERT_TRUE(sendsDone(mark, 1));
    EXPECT_TRUE(pftest::traced("eventlog_send", mark).back()["delivered"].get<bool>());
    json events = services.events();
    EXPECT_EQ(events.size(), 4u) << "the three resent once, the new one added";
    EXPECT_FALSE(eng::Files::exists(KVLogSender::failedFile()));
}

TEST_F(EventLogTest, AnEnormousAnswerIsNotTakenForDelivery) {
    // 8 MiB where "OK" belongs: the answer is cut off at the sender's cap and the events are kept.
    ASSERT_TRUE(services.setFault("/q.php", "huge"));
    uint64_t mark = eng::Trace::lastMark();
    launch("en_US.UTF-8", services.origin());
    ASSERT_TRUE(sendsDone(mark, 3));
    for (auto& send : pftest::traced("eventlog_send", mark)) EXPECT_FALSE(send["delivered"].get<bool>());
    EXPECT_NE(storedFile().find("start_app"), std::string::npos) << storedFile();
}
