// The event popups against the real local services on loopback, through the real engine: the
// version file's event records are fetched by the patch routine and the first main-menu entry of a
// run shows the first eligible one as a system alert or as a downloaded picture; the answer is
// reported to the log service, remembered in the history file and opens its link. Broken
// pictures, malformed records and a damaged history leave the menu working.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/data/Files.h"
#include "engine/data/Preferences.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "game/base/GameData.h"
#include "game/eventpopup/EventPopupController.h"
#include "game/eventpopup/EventPopupDraw.h"
#include "game/eventpopup/EventPopupHistory.h"
#include "game/host/KVApplication.h"
#include "game/host/KVSceneController.h"
#include "game/patcher/KVPatchDataContainer.h"
#include "game/patcher/KVPatcherLocalFileManager.h"
#include "game/patcher/KVPatcherModule.h"
#include "game/services/DateTimeUtils.h"
#include "game/touch/KVBaseFramework.h"
#include "platform/RecordingFacilities.h"
#include "platform/SystemDialog.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/AutomationClient.h"
#include "tests/support/ServicesProcess.h"
#include "tests/support/Taps.h"

using namespace Kestrova::Util;
using namespace Kestrova::Util::Patcher;
using nlohmann::json;

namespace {

// Lets a caller see the patch routine end: the flag turns true only once the awaited KVPatchInit
// has finished. It is passed by pointer, so it has to outlive the routine.
eng::Routine runPatch(bool* done) {
    co_await KVPatcherModule::KVPatchInit();
    *done = true;
}

// Fixture that runs the engine inside the test process against a services process of its own. A
// test picks the served records with setCase, fetches them with newRun, enters the menu with
// enterMenu, answers the popup, then checks three traces of that answer: the reports the services
// received, the history file on disk and the links traced as opened. The game keeps much of its
// state in statics, so they are reset before and after each test.
struct EventPopupE2ETest : ::testing::Test {
    testsupport::ServicesProcess services;
    std::unique_ptr<testsupport::HeadlessEngine> h;
    // Borrowed pointers: Facilities takes ownership in SetUp, and tests use these to change the
    // device and the account between runs.
    plat::RecordingDevice* device = nullptr;
    plat::RecordingAccount* account = nullptr;
    // Trace position at the end of SetUp. opened(), popupLog() and the toast check read from here,
    // so what the start itself traced does not count.
    uint64_t mark = 0;

    void SetUp() override {
        // A fatal failure here skips the test body but TearDown still runs; its h.reset() does
        // nothing on a null pointer.
        ASSERT_TRUE(services.running());
        reset();
        h = std::make_unique<testsupport::HeadlessEngine>(testsupport::HeadlessOptions{.builtInAssets = true});
        // Set before the application is initialised and before a test starts the patch routine, so
        // both the version file and the reports go to the local services.
        EngineEditor::KVProjectAppSettings::setServicesOrigin(services.origin());
        KVLogSender::connectSeconds = 1;
        KVLogSender::totalSeconds = 2;
        auto d = std::make_unique<plat::RecordingDevice>();
        // The raw pointer is taken before the move, which leaves the unique_ptr null.
        device = d.get();
        plat::Facilities::install(std::move(d));
        auto a = std::make_unique<plat::RecordingAccount>();
        account = a.get();
        plat::Facilities::install(std::move(a));
        // A launch long after the first one: the first-open pause is over.
        auto& prefs = eng::Preferences::shared();
        prefs.setInt(KVApplication::kFirstOpenKey, 1);
        prefs.setString(KVApplication::kFirstOpenTimeKey, "20200101000000");
        KVApplication::InitApplication();
        KVSceneController::Instance();
        h->step();
        mark = eng::Trace::lastMark();
    }
    void TearDown() override {
        // The engine is destroyed while the statics are still in place; they are cleared only
        // afterwards. SetUp keeps the matching order and clears them before it builds the engine.
        h.reset();
        reset();
    }
    static void reset() {
        pftest::resetPlatformStatics();
        KVPatcherModule::resetForTests();
        KVPatchDataContainer::Reset();
        EventPopupHistoryFileManager::resetForTests();
        EventPopupModule::resetForTests();
        // The until-OK test installs a clock that reads one of its own local variables; clearing
        // it keeps a later test from calling it.
        EventPopupUserData::clockForTests = nullptr;
        GameData::reset();
    }

    void setCase(const std::string& c) {
        // The choice reaches the game only when the version file is next fetched, so setCase comes
        // before newRun. A failed assertion in this helper leaves the helper alone, and the test
        // goes on.
        ASSERT_EQ(services.post("/_control/eventpopup", {{"case", c}})["ok"], true) << c;
    }
    // A new run on the same data folder: the version file fetched again, the menu not yet entered.
    void newRun() {
        // Neither the engine nor the application is restarted, and the popup history is left as it
        // stands. That is what lets a second newRun show whether an earlier answer was remembered.
        KVPatchDataContainer::Reset();
        KVPatcherModule::strVersionFileText.clear();
        GameData::firstMainSceneEnter = true;
        bool done = false;
        // The routine only advances as frames are pumped, so the flag is polled through pumpUntil
        // and not waited for in a blocking call.
        KVApplication::Instance()->startRoutine(runPatch(&done));
        ASSERT_TRUE(pftest::pumpUntil(*h, [&] { return done; }));
        // Without an event list a later "none" could pass for the wrong reason, so the list is
        // required before the menu is entered.
        ASSERT_TRUE(KVPatchDataContainer::joEventListData());
    }
    // Enters the main menu; returns "alert", "image" or "none" (what the scan showed), "" when it
    // did not finish.
    std::string enterMenu() {
        // Taken before the scene loads, so a popup traced during an earlier entry is not mistaken
        // for this one's.
        uint64_t from = eng::Trace::lastMark();
        EXPECT_TRUE(eng::SceneManager::loadNow("MainScene"));
        std::string shown;
        int frames = 0;
        pftest::pumpUntil(
            *h,
            [&] {
                // Every poll reads all events since the entry again; only the "shown" and "none"
                // events of the popup set the result.
                for (auto& e : eng::Trace::since(from)) {
                    if (e.kind != "event_popup") continue;
                    if (e.data["event"] == "shown") shown = e.data["form"];
                    if (e.data["event"] == "none") shown = "none";
                }
                // No scan this entry, or one that ended without a popup (a failed picture).
                bool idle = EventPopupController::HasInstance() && !EventPopupController::Instance()->module();
                // A missing module means idle, but it may also mean that the scan has not begun,
                // so the first three polls never count as idle. From the fourth on, an idle
                // controller ends the wait and the result stays "".
                return !shown.empty() || (++frames > 3 && idle);
            },
            5);
        return shown;
    }
    // Returns the popup reports received since the test began, not since the last call: one OK
    // gives two, and a close after it would make three. The prefix test accepts both
    // "patcher_event" and "patcher_event_ok".
    std::vector<json> popupEvents(size_t atLeast) {
        std::vector<json> out;
        pftest::pumpUntil(
            *h,
            [&] {
                // Each poll reads the whole list again; without the clear, a report seen in two
                // polls would be counted twice.
                out.clear();
                for (auto& e : services.events())
                    if (e["event"].get<std::string>().rfind("patcher_event", 0) == 0) out.push_back(e["record"]);
                return out.size() >= atLeast;
            },
            atLeast ? 5 : 0.3);
        return out;
    }
    // The reports of one kind, in the order they were sent (two sends may arrive either way round).
    static std::vector<json> named(const std::vector<json>& events, const std::string& name) {
        std::vector<json> out;
        // Compares the whole name, so asking for "patcher_event" does not also return the
        // "patcher_event_ok" reports.
        for (auto& e : events)
            if (e["event"] == name) out.push_back(e);
        return out;
    }
    // Reads the history from disk, so it proves what was really stored. A missing file, unreadable
    // JSON or an unknown id gives a null value, whose "expose_value" equals no number: the
    // caller's check then fails without an exception.
    static json entry(const std::string& id) {
        auto text = eng::Files::readText(EventPopupHistoryFileManager::historyFilePath());
        json file = text ? json::parse(*text, nullptr, false) : json();
        if (file.is_object() && file["event_history"].is_array())
            for (auto& e : file["event_history"])
                if (e["event_id"] == id) return e;
        return json();
    }
    std::vector<std::string> opened() {
        std::vector<std::string> v;
        for (auto& e : pftest::traced("open_url", mark)) v.push_back(e["url"]);
        return v;
    }
    // The popups' log lines of this test, to explain a failure.
    std::string popupLog() {
        std::string out;
        for (auto& e : pftest::traced("log", mark)) {
            std::string text = e.value("text", "");
            // "atcher" matches both "Patcher" and "patcher".
            if (text.find("EventPopup") != std::string::npos || text.find("atcher") != std::string::npos)
                out += text + "\n";
        }
        return out;
    }
    eng::SceneObject* find(const std::string& path) { return h->engine().world().find(path); }
    void tap(const std::string& path) { testsupport::tapPath(*h, path); }
    // The menu still answers a child: a board button starts its board.
    void expectMenuWorks() {
        // Ends in GameScene, so it belongs at the end of a test.
        EXPECT_FALSE(plat::SystemDialog::isModalOpen());
        EXPECT_FALSE(KVBaseFramework::isTouchBen);
        tap("Canvas/Scroll View/Content/Board0");
        EXPECT_TRUE(pftest::pumpUntil(
            *h, [] { return eng::SceneManager::activeSceneName() == "GameScene"; }, 5));
    }
};

}  // namespace

TEST_F(EventPopupE2ETest, AnAlertShowsOnceOnTheFirstEntryAndItsOkOpensTheLinkAndIsReported) {
    setCase("alert");
    newRun();
    ASSERT_EQ(enterMenu(), "alert");
    EXPECT_EQ(plat::SystemDialog::openCount(), 1);
    EXPECT_EQ(plat::SystemDialog::topTitle(), "Puzzle party!");
    ASSERT_TRUE(plat::SystemDialog::pressTop(true));
    // OK sends two reports, the answer and the jump to the link, and they may arrive in either
    // order; hence the wait for both and the split by name.
    auto events = popupEvents(2);
    ASSERT_EQ(events.size(), 2u);
    auto answers = named(events, "patcher_event"), jumps = named(events, "patcher_event_ok");
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_EQ(answers[0]["event_id"], "1001");
    EXPECT_EQ(answers[0]["button"], "ok");
    EXPECT_EQ(jumps[0]["event_id"], "1001");
    EXPECT_EQ(jumps[0]["type"], "url");
    EXPECT_EQ(opened(), (std::vector<std::string>{services.origin() + "/store?store=google&id=event"}));
    EXPECT_EQ(entry("1001")["expose_value"], 0);

    // A later entry of the same run shows nothing; a new run finds the single showing used up.
    EXPECT_EQ(enterMenu(), "");
    EXPECT_EQ(plat::SystemDialog::openCount(), 0);
    // newRun marks the next menu entry as the first again, so a scan takes place and traces
    // "none"; the entry before it had no scan and returned "".
    newRun();
    EXPECT_EQ(enterMenu(), "none");
    EXPECT_EQ(popupEvents(0).size(), 2u);
}

TEST_F(EventPopupE2ETest, APictureIsDownloadedItsCloseAreaAnswersAndTheMenuGoesOn) {
    setCase("image");
    newRun();
    ASSERT_EQ(enterMenu(), "image");
    ASSERT_NE(find("PopupCanvas/popup/close"), nullptr);
    // 800 * 720 / 768 is 576000 / 768 = 750, which a float holds exactly, so the comparison needs
    // no tolerance.
    EXPECT_EQ(h->engine().screenRectOf(find("PopupCanvas/popup"))->w, 800 * 720.0f / 768.0f);
    tap("PopupCanvas/popup/close");
    auto events = popupEvents(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["button"], "close");
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(entry("2001")["expose_value"], 2);
    // The report can arrive before the popup has left the scene, so its removal is checked only
    // after 40 more frames.
    h->step(40);
    EXPECT_EQ(find("PopupCanvas"), nullptr);
    expectMenuWorks();
}

TEST_F(EventPopupE2ETest, APictureThatFailsShowsNothingSendsNothingAndLeavesTheMenuWorking) {
    struct Case {
        const char* scenario;
        const char* fault;
    };
    // The first three rows select other event records and serve the picture without a fault; the
    // last three keep the records that work and make the picture's request fail.
    for (const Case& c : {Case{"image_giant", "none"}, Case{"image_broken", "none"}, Case{"image_truncated", "none"},
                          Case{"image", "500"}, Case{"image", "html"}, Case{"image", "close"}}) {
        SCOPED_TRACE(std::string(c.scenario) + " / " + c.fault);
        setCase(c.scenario);
        services.setFault("/event/image/party.png", c.fault);
        newRun();
        uint64_t from = eng::Trace::lastMark();
        // The result is not used: a failed picture traces neither "shown" nor "none", which the
        // check on the trace below confirms for each round.
        enterMenu();
        ASSERT_TRUE(pftest::pumpUntil(
            *h, [] { return EventPopupController::Instance()->module() == nullptr; }, 5));
        EXPECT_TRUE(pftest::traced("event_popup", from).empty());
        EXPECT_EQ(find("PopupCanvas"), nullptr);
        EXPECT_FALSE(KVBaseFramework::isTouchBen);
    }
    EXPECT_TRUE(popupEvents(0).empty());
    // No history means that a failed picture uses up no showing, so the same event stays eligible
    // in the next round.
    EXPECT_FALSE(eng::Files::exists(EventPopupHistoryFileManager::historyFilePath()));
    expectMenuWorks();
}

TEST_F(EventPopupE2ETest, MalformedRecordsAreSkippedAndADamagedHistoryIsSetAside) {
    // Cut off in the middle of a record, so it cannot be parsed. It is written before the run that
    // has to cope with it.
    ASSERT_TRUE(eng::Files::writeAtomic(EventPopupHistoryFileManager::historyFilePath(), "{\"event_history\": [{"));
    setCase("malformed");
    newRun();
    ASSERT_EQ(enterMenu(), "alert") << popupLog();
    auto aside = EventPopupHistoryFileManager::historyFilePath();
    // Appends to the file name itself, giving "event_history.json.corrupt" in the same folder.
    aside += ".corrupt";
    EXPECT_TRUE(eng::Files::exists(aside));
    ASSERT_TRUE(plat::SystemDialog::pressTop(false));
    auto events = popupEvents(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event_id"], "6006") << "the one sound record after five broken ones";
    // Also shows that a new, readable history was written after the damaged one was moved away.
    EXPECT_EQ(entry("6006")["expose_value"], 0);
    expectMenuWorks();
}

TEST_F(EventPopupE2ETest, EachConditionScenarioPassesAndFailsOnTheDeviceItIsMeantFor) {
    struct Case {
        const char* scenario;
        const char* locale;
        bool siblingInstalled, signedIn, shown;
    };
    // The first six scenarios come in pairs that differ in one condition (locale, installed app or
    // sign-in) and expect opposite results. The last four have one row each.
    const Case cases[] = {
        {"country_allowed", "ko_KR", false, false, true},
        {"country_allowed", "en_US", false, false, false},
        {"country_restricted", "en_US", false, false, false},
        {"country_restricted", "ko_KR", false, false, true},
        {"language", "ja_JP", false, false, true},
        {"language", "en_US", false, false, false},
        {"installed", "en_US", true, false, true},
        {"installed", "en_US", false, false, false},
        {"not_installed", "en_US", false, false, true},
        {"not_installed", "en_US", true, false, false},
        {"login_link", "en_US", false, false, true},
        {"login_link", "en_US", false, true, false},
        {"future", "en_US", false, false, false},
        {"ended", "en_US", false, false, false},
        {"period", "en_US", false, false, true},
        {"other_expose", "en_US", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scenario) + " " + c.locale);
        device->localeValue = plat::DeviceLocale::parse(c.locale);
        device->installedSchemes =
            c.siblingInstalled ? std::vector<std::string>{"kvsiblingapp"} : std::vector<std::string>{};
        account->signedIn = c.signedIn;
        setCase(c.scenario);
        newRun();
        EXPECT_EQ(enterMenu(), c.shown ? "alert" : "none");
        // An alert left open would still be there in the next round. Closing it stores an answer,
        // which is why the history is removed afterwards.
        if (plat::SystemDialog::openCount() > 0) plat::SystemDialog::pressTop(false);
        // Every case starts from an empty history.
        eng::Files::remove(EventPopupHistoryFileManager::historyFilePath());
        // A remembered answer could otherwise explain a "none" in place of the condition under
        // test, as in the two country_allowed rows, where the first shows the alert and the second
        // must not.
        EventPopupHistoryFileManager::resetForTests();
    }
}

TEST_F(EventPopupE2ETest, OkWithTheOtherAppInstalledOpensItFirstAndReportsTheScheme) {
    device->installedSchemes = {"kvsiblingapp"};
    setCase("run_installed_app");
    newRun();
    ASSERT_EQ(enterMenu(), "alert");
    ASSERT_TRUE(plat::SystemDialog::pressTop(true));
    // Two links are tried but only one jump is reported, with the type "scheme" where the plain
    // alert reports "url".
    auto jumps = named(popupEvents(2), "patcher_event_ok");
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_EQ(jumps[0]["type"], "scheme");
    // The link opener lets only web, store and own links through; the other app's link is refused.
    EXPECT_EQ(opened(),
              (std::vector<std::string>{"kvsiblingapp://open", services.origin() + "/store?store=google&id=event"}));
}

TEST_F(EventPopupE2ETest, UntilOkComesBackAnHourAfterACloseAndEndsWithOk) {
    std::tm now = DateTimeUtils::Now();
    // The clock stands still until the test moves it. It captures `now` by reference, so assigning
    // a new time is enough.
    EventPopupUserData::clockForTests = [&now] { return now; };
    setCase("until_ok");
    // Close first, then OK: the close leaves 3 in the history and the event returns after its
    // rest, while OK stores 0 and ends it.
    for (bool ok : {false, true}) {
        newRun();
        ASSERT_EQ(enterMenu(), "alert");
        ASSERT_TRUE(plat::SystemDialog::pressTop(ok));
        EXPECT_EQ(entry("3002")["expose_value"], ok ? 0 : 3);
        newRun();
        EXPECT_EQ(enterMenu(), "none") << "resting for an hour";
        // One second past the hour of 3600 seconds. The clock also moves after the OK round, so
        // the final "none" cannot be put down to the rest.
        now = EventPopupTime::addSeconds(now, 3601);
    }
    newRun();
    EXPECT_EQ(enterMenu(), "none") << "answered OK: never again";
    // One report for the close and two for the OK make three.
    auto events = popupEvents(3);
    ASSERT_EQ(events.size(), 3u);
    auto answers = named(events, "patcher_event");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["button"], "close");
    EXPECT_EQ(answers[1]["button"], "ok");
    EXPECT_EQ(named(events, "patcher_event_ok").size(), 1u);
}

TEST_F(EventPopupE2ETest, TheBackKeyClosesThePictureInsteadOfAskingToQuit) {
    setCase("image");
    newRun();
    ASSERT_EQ(enterMenu(), "image");
    // The key is held for one frame and then released, so the engine sees a complete press.
    eng::Input::injectKey(eng::Key::Escape, true);
    h->step();
    eng::Input::injectKey(eng::Key::Escape, false);
    h->step(3);
    auto events = popupEvents(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["button"], "close");
    // Reads toasts from the whole test; each one adds a failure with its content and does not stop
    // the loop.
    for (auto& e : pftest::traced("toast", mark)) ADD_FAILURE() << "no quit question: " << e.dump();
    EXPECT_FALSE(h->engine().quitRequested());
}

// The built game as a user starts it, beside the services: from the title scene through the patch
// routine to the main menu, whose first entry shows the listed alert; its close is reported.
TEST(EventPopupGameTest, TheStartedGameShowsTheListedAlertOnItsFirstMenuAndReportsTheAnswer) {
    testsupport::ServicesProcess services;
    ASSERT_TRUE(services.running());
    ASSERT_EQ(services.post("/_control/eventpopup", {{"case", "alert"}})["ok"], true);
    testsupport::TempDir data;
    // A player who installed the game long ago and answered the first questions.
    data.write("prefs.json", R"({"version": 1, "int": {"isFirstOpenApp": 1, "policy_agree": 1, "permissionNotice": 1},
        "float": {}, "string": {"isFirstOpenAppTime": "20200101000000"}})");
    std::string error;
    auto game = testsupport::AutomationClient::spawn(
        testsupport::AutomationClient::gameBinary(),
        {"--headless", "--automation", "0", "--seed", "1", "--data-dir", data.path().string(), "--services-url",
         services.origin(), "--first-scene", "TitleScene"},
        &error);
    ASSERT_TRUE(game) << error;
    // Starts as an empty object because value() throws on a null json; "open" then reads as 0
    // until the first answer arrives.
    json dialog = json::object();
    // Headless frames run far faster than the network answers: step on real time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (dialog.value("open", 0) == 0 && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(game->request({{"cmd", "step"}, {"frames", 2}})["ok"]);
        dialog = game->request({{"cmd", "dialog"}});
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(dialog["open"], 1) << dialog.dump();
    EXPECT_EQ(dialog["title"], "Puzzle party!");
    EXPECT_EQ(game->request({{"cmd", "scene"}})["scene"], "MainScene");
    ASSERT_TRUE(game->request({{"cmd", "dialog"}, {"press", "cancel"}})["ok"]);
    json reported;
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The game's frames advance only on request, so the loop keeps stepping it while it waits for
    // the report.
    while (reported.is_null() && std::chrono::steady_clock::now() < deadline) {
        game->request({{"cmd", "step"}, {"frames", 2}});
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (auto& e : services.events())
            if (e["event"] == "patcher_event") reported = e["record"];
    }
    ASSERT_FALSE(reported.is_null());
    EXPECT_EQ(reported["event_id"], "1001");
    EXPECT_EQ(reported["button"], "close");
    // Read while the game is still running, so the answer must have been stored when it was given
    // and not on exit. The 0 after a close shows that either answer uses up the single showing.
    auto history = json::parse(eng::Files::readText(data.path() / "my_app_data/event_history.json").value_or("{}"));
    EXPECT_EQ(history["event_history"][0]["expose_value"], 0);
    game->request({{"cmd", "quit"}});
}
