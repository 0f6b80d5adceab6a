// The patch routine against the real local services on loopback: first and later starts online
// and offline, a version service that is down or answers garbage, every version-file case, the
// notice and forced-update dialogs, and the stored copies.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>

#include "engine/data/Files.h"
#include "engine/data/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "game/host/KVApplication.h"
#include "game/patcher/KVPatchDataContainer.h"
#include "game/patcher/KVPatcherDataParsor.h"
#include "game/patcher/KVPatcherLocalFileManager.h"
#include "game/patcher/KVPatcherModule.h"
#include "game/scenes/TitleScene.h"
#include "platform/SystemDialog.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/ServicesProcess.h"

using namespace Kestrova::Util;
using namespace Kestrova::Util::Patcher;
using nlohmann::json;

namespace {

// The patch routine reports no end by itself, so this one awaits it and then sets the caller's
// flag.
eng::Routine runPatch(bool* done) {
    co_await KVPatcherModule::KVPatchInit();
    *done = true;
}

// Runs the patch routine alone, without the title scene, against a services process of its own. A
// test sets up files, faults or a version case, calls patch(), then looks at dialogs, stored files
// and reported events.
struct PatcherTest : ::testing::Test {
    testsupport::ServicesProcess services;
    std::unique_ptr<testsupport::HeadlessEngine> h;

    void SetUp() override {
        ASSERT_TRUE(services.running());
        launch();
    }
    void TearDown() override {
        h.reset();
        reset();
    }
    // The patcher keeps its state in statics that outlive the engine, so they are cleared after
    // the engine has gone and again before a new one is built.
    static void reset() {
        pftest::resetPlatformStatics();
        KVPatcherModule::resetForTests();
        KVPatchDataContainer::Reset();
        TitleScene::titleSeconds = 3.0;
    }
    // Each launch begins with no stored files, which the tests that loop over cases depend on;
    // restart() is the way to keep them.
    void launch() {
        h.reset();
        reset();
        h = std::make_unique<testsupport::HeadlessEngine>(testsupport::HeadlessOptions{.builtInAssets = true});
        // The address has to be set before the application starts, so that nothing is sent
        // elsewhere.
        EngineEditor::KVProjectAppSettings::setServicesOrigin(services.origin());
        // Short limits let a service that stalls fail within 1.5 seconds instead of holding up the
        // test.
        KVLogSender::connectSeconds = 1;
        KVLogSender::totalSeconds = 1.5;
        KVPatcherLocalFileManager::connectSeconds = 1;
        KVPatcherLocalFileManager::totalSeconds = 1.5;
        KVApplication::InitApplication();
        h->step();
    }
    // A new start of the app on the same data: the run's state is cleared, the files stay.
    void restart() {
        // The engine and its data folder go on; only the parsed data and the text of the version
        // file are dropped, so the next patch() has to get them from the service or from disk.
        KVPatchDataContainer::Reset();
        KVPatcherModule::strVersionFileText.clear();
    }
    // Runs the patch routine to its end, as the title scene does; false when it did not end.
    bool patch() {
        bool done = false;
        // The routine runs on the application object, so launch() must have started the
        // application before.
        KVApplication::Instance()->startRoutine(runPatch(&done));
        return pftest::pumpUntil(*h, [&] { return done; });
    }
    std::vector<json> patcherEvents() {
        // Sends started by the patcher have their answer within a few frames.
        pftest::pumpUntil(
            *h, [] { return false; }, 0.3);
        std::vector<json> out;
        // Keeps events whose name begins with "patcher_" and returns their record part, leaving
        // out others such as those of start-up.
        for (auto& e : services.events())
            if (e["event"].get<std::string>().rfind("patcher_", 0) == 0) out.push_back(e["record"]);
        return out;
    }
    static std::filesystem::path file(const char* name) { return KVPatcherLocalFileManager::localFolderPath() / name; }
    // A missing file reads as an empty string, the same as an empty one; tests that must tell them
    // apart ask for the file's existence.
    static std::string stored(const char* name) { return eng::Files::readText(file(name)).value_or(""); }
    // The service answers with ok false to a case it does not know, so a misspelt name fails here
    // and not later in a puzzling way.
    void setCase(const std::string& c) { ASSERT_EQ(services.post("/_control/version", {{"case", c}})["ok"], true); }
    static std::string versionPath() {
        std::string url = EngineEditor::KVSettingAppInfomation::GetPatcherUrl();
        return url.substr(url.find('/', std::string("http://").size()));
    }
};

TEST_F(PatcherTest, FirstStartOnlineStoresBothFilesAndASecondStartOfflineUsesThem) {
    ASSERT_TRUE(patch());
    EXPECT_TRUE(KVPatchDataContainer::isValidPatchData());
    ASSERT_TRUE(KVPatchDataContainer::lstDLCInfo());
    const auto& dlc = *KVPatchDataContainer::lstDLCInfo();
    ASSERT_EQ(dlc.size(), 2u);
    EXPECT_EQ(dlc[0].nID, 101);
    EXPECT_EQ(dlc[0].contentsLanguage, "EN");
    EXPECT_EQ(dlc[0].fileSize, 2048u);
    EXPECT_EQ(dlc[0].downloadURL.rfind(services.origin() + "/dlc/", 0), 0u);
    EXPECT_EQ(plat::SystemDialog::openCount(), 0);
    EXPECT_TRUE(KVPatcherLocalFileManager::isJsonObject(stored("version_data.json")));
    EXPECT_TRUE(KVPatcherLocalFileManager::isJsonObject(stored("list_data.json")));
    // What is stored is the text as received, not a new rendering of the parsed data.
    EXPECT_EQ(stored("version_data.json"), KVPatcherModule::strVersionFileText);
    EXPECT_TRUE(patcherEvents().empty());

    restart();
    // Set after restart(); from here the patcher has only the two stored files to work with.
    KVPatcherModule::forceOffline = true;
    // The service's request count is compared after the offline run, to show that not a single
    // request went out.
    size_t before = services.received().size();
    ASSERT_TRUE(patch());
    EXPECT_EQ(plat::SystemDialog::openCount(), 0);
    ASSERT_TRUE(KVPatchDataContainer::lstDLCInfo());
    EXPECT_EQ(KVPatchDataContainer::lstDLCInfo()->size(), 2u);
    EXPECT_TRUE(KVPatchDataContainer::isValidPatchData());
    EXPECT_EQ(services.received().size(), before);
}

TEST_F(PatcherTest, FirstStartOfflineSaysItCannotConnectAndConfirmQuits) {
    KVPatcherModule::forceOffline = true;
    // The routine ends while the dialog is still open; it does not wait for the button.
    ASSERT_TRUE(patch());
    // The error event still reaches the service: forceOffline holds back the patch, not the event
    // log.
    auto events = patcherEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "patcher_error");
    EXPECT_EQ(events[0]["msg"], "first_connection_failed");
    EXPECT_EQ(plat::SystemDialog::openCount(), 1);
    EXPECT_EQ(plat::SystemDialog::topTitle(), "");
    EXPECT_FALSE(plat::SystemDialog::topMessage().empty());
    EXPECT_FALSE(KVPatchDataContainer::isValidPatchData());
    // Quitting is tied to the button, so nothing may have been requested before it is pressed.
    EXPECT_FALSE(h->engine().quitRequested());
    // One button only: the back key does not close it.
    EXPECT_FALSE(plat::SystemDialog::pressTop(false));
    // The result tells whether the dialog took the press; the one before it was refused and left
    // the dialog open.
    EXPECT_TRUE(plat::SystemDialog::pressTop(true));
    EXPECT_TRUE(h->engine().quitRequested());
}

TEST_F(PatcherTest, AFailedFetchSendsOneErrorAndKeepsTheStoredCopy) {
    // A valid version file with a number of its own, so that any overwriting would show in the
    // comparison below.
    const std::string good = R"({"app_info": {"notice": "", "force_update": 0, "version": "1"},
        "listdata": {"url": "http://127.0.0.1:1/none"}, "event": [], "notice": "", "version": 7})";
    // Error statuses, a refused or cut connection and a page that is not JSON must all end in the
    // same way.
    for (const char* fault : {"500", "refused", "html", "close", "404"}) {
        SCOPED_TRACE(fault);
        launch();
        ASSERT_TRUE(eng::Files::writeAtomic(file("version_data.json"), good));
        // The reset comes before the fault is set, so that it cannot clear it again, and it
        // empties the event store so that only this round's error is counted.
        ASSERT_TRUE(services.post("/_control/reset", {{"store", true}})["ok"]);
        ASSERT_TRUE(services.setFault(versionPath(), fault));
        ASSERT_TRUE(patch());
        auto events = patcherEvents();
        ASSERT_EQ(events.size(), 1u);
        // The message is the same for each of the faults, so the kind of failure cannot be read
        // from the event.
        EXPECT_EQ(events[0]["msg"], "onFileReceived:HTTPRequestCallNone");
        EXPECT_EQ(plat::SystemDialog::openCount(), 0);
        EXPECT_EQ(stored("version_data.json"), good);
        // The stored copy is kept on disk but not used in this run: the text stays empty, the
        // patch data is not valid and no content list is fetched.
        EXPECT_EQ(KVPatcherModule::strVersionFileText, "");
        EXPECT_FALSE(KVPatchDataContainer::isValidPatchData());
        EXPECT_FALSE(eng::Files::exists(file("list_data.json")));
    }
}

TEST_F(PatcherTest, AFailedContentListKeepsItsStoredCopyAndLeavesNoRecords) {
    // The extra "kept" member marks this copy, so a list written anew by the patcher could not be
    // mistaken for it.
    ASSERT_TRUE(eng::Files::writeAtomic(file("list_data.json"), R"({"data": {"album_list": []}, "kept": 1})"));
    // The service holds this answer back until the 1.5 second limit set in launch() ends the
    // request. The version file before it arrives normally.
    ASSERT_TRUE(services.setFault("/list/" + EngineEditor::KVSettingAppInfomation::GetAppId(), "stall"));
    ASSERT_TRUE(patch());
    ASSERT_EQ(patcherEvents().size(), 1u);
    // The version file alone makes the patch data valid; the content list may be missing.
    EXPECT_TRUE(KVPatchDataContainer::isValidPatchData());
    // No list at all, not an empty one: the stored copy is not read in place of the failed fetch.
    EXPECT_FALSE(KVPatchDataContainer::lstDLCInfo());
    EXPECT_EQ(stored("list_data.json"), R"({"data": {"album_list": []}, "kept": 1})");
}

// Every version file the service can serve leaves the game running; the table says what shows.
TEST_F(PatcherTest, VersionFileCases) {
    // The expected number of dialogs, whether the patch data counts as valid, and how many content
    // records are known afterwards.
    struct Case {
        const char* name;
        int dialogs;
        bool valid;
        size_t records;
    };
    // A file that parses as JSON but lacks a member or has a wrong type is not valid and gives no
    // records. An empty list is still valid, and a notice or a forced update does not stop the two
    // records from being read.
    const Case cases[] = {
        {"no_update", 0, true, 2},     {"notice", 1, true, 2},          {"comma_version", 0, true, 2},
        {"invalid_json", 0, false, 0}, {"missing_member", 0, false, 0}, {"wrong_type", 0, false, 0},
        {"empty_list", 0, true, 0},    {"force_update", 1, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch();
        setCase(c.name);
        ASSERT_TRUE(patch());
        EXPECT_EQ(plat::SystemDialog::openCount(), c.dialogs);
        EXPECT_EQ(KVPatchDataContainer::isValidPatchData(), c.valid);
        // A missing list and an empty one both count as 0 here, which is why the validity is
        // checked separately.
        EXPECT_EQ(KVPatchDataContainer::lstDLCInfo() ? KVPatchDataContainer::lstDLCInfo()->size() : 0u, c.records);
        // Holds for the forced update too: its dialog is open, but the game quits only when a
        // button is pressed.
        EXPECT_FALSE(h->engine().quitRequested());
        bool invalid = std::string(c.name) == "invalid_json";
        // A version file that is not JSON is a failed fetch and is not stored.
        EXPECT_EQ(eng::Files::exists(file("version_data.json")), !invalid);
    }
}

TEST_F(PatcherTest, NoticeShowsTwoLinesAndReportsTheButton) {
    for (bool ok : {true, false}) {
        launch();
        setCase("notice");
        ASSERT_TRUE(services.post("/_control/reset", {{"store", true}})["ok"]);
        // Set once more after the reset, so that the notice is in force whatever the reset did to
        // the case.
        setCase("notice");
        ASSERT_TRUE(patch());
        ASSERT_EQ(plat::SystemDialog::openCount(), 1);
        EXPECT_EQ(plat::SystemDialog::topTitle(), "Notice");
        EXPECT_NE(plat::SystemDialog::topMessage().find('\n'), std::string::npos);
        // Here both buttons are accepted, unlike in the dialog of a first start offline, and the
        // event names the one pressed.
        ASSERT_TRUE(plat::SystemDialog::pressTop(ok));
        auto events = patcherEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["event"], "patcher_update");
        EXPECT_EQ(events[0]["button"], ok ? "ok" : "close");
        EXPECT_FALSE(h->engine().quitRequested());
    }
}

TEST_F(PatcherTest, ForcedUpdateReportsOkOpensTheStoreAndQuits) {
    for (bool ok : {true, false}) {
        launch();
        ASSERT_TRUE(services.post("/_control/reset", {{"store", true}})["ok"]);
        setCase("force_update");
        // Taken before the patch, so that the address opened in the previous round is not counted
        // again.
        uint64_t mark = eng::Trace::lastMark();
        ASSERT_TRUE(patch());
        ASSERT_EQ(plat::SystemDialog::openCount(), 1);
        ASSERT_TRUE(plat::SystemDialog::pressTop(ok));
        // Exactly one address is opened, whichever button was pressed.
        auto opened = pftest::traced("open_url", mark);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0]["url"], "market://details?id=" + EngineEditor::KVSettingAppInfomation::GetstoreId());
        EXPECT_TRUE(h->engine().quitRequested());
        auto events = patcherEvents();
        ASSERT_EQ(events.size(), 1u);
        // Closing the dialog counts as agreeing: the event says "ok" in both rounds, and the store
        // opens and the game quits just the same.
        EXPECT_EQ(events[0]["button"], "ok");
    }
}

TEST_F(PatcherTest, AStoredFileThatDoesNotParseIsSetAside) {
    ASSERT_TRUE(eng::Files::writeAtomic(file("version_data.json"), "<html>portal</html>"));
    // Offline, the patcher has to turn to the stored file, which is a web page and not JSON.
    KVPatcherModule::forceOffline = true;
    ASSERT_TRUE(patch());
    EXPECT_EQ(KVPatcherModule::strVersionFileText, "");
    EXPECT_FALSE(eng::Files::exists(file("version_data.json")));
    // The bad file is renamed with its content kept, so the next start does not read it again.
    EXPECT_EQ(eng::Files::readText(file("version_data.json.corrupt")).value_or(""), "<html>portal</html>");
    EXPECT_EQ(plat::SystemDialog::openCount(), 0);  // a stored file existed: not a first start
}

TEST_F(PatcherTest, AProbeThatNeverAnswersCountsAsOfflineWithoutBlockingAFrame) {
    // A name under .invalid never resolves; on a machine without a resolver it may hang instead.
    KVPatcherModule::probeHost = "puzzle-parade-probe.invalid";
    // The patcher waits this long for the probe's answer and then goes on as if offline.
    KVPatcherModule::probeWaitSeconds = 0.3;
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(patch());
    // The limit of 3 seconds lies well above the 0.3 of the probe, so only a wait for the name
    // lookup itself would break it. The steady clock is not moved by changes to the system time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(KVPatcherModule::IsEnableInternet());
    EXPECT_EQ(plat::SystemDialog::openCount(), 1);  // first start offline
}

TEST_F(PatcherTest, AProbeAnswerThatComesAfterTheDeadlineIsDropped) {
    // The service is up, but the probe's work cannot start before the deadline: the patch goes on
    // offline, and the answer, once the workers are free, changes nothing.
    KVPatcherModule::probeWaitSeconds = 0.2;
    // Keeps the worker threads busy, so the probe is queued but cannot run until release() below.
    pftest::HeldWorkers held;
    ASSERT_TRUE(patch());
    EXPECT_FALSE(KVPatcherModule::IsEnableInternet());
    held.release();
    pftest::pumpUntil(
        *h, [] { return false; }, 0.3);
    // Checked again after 0.3 seconds with the workers free: the late answer would be "online" and
    // must not turn the state round in the middle of a run.
    EXPECT_FALSE(KVPatcherModule::IsEnableInternet());
}

// Talks to the service directly, without the game, to pin down what the other tests build on.
TEST_F(PatcherTest, TheServiceAnswersBothAddressesForPhoneAndTablet) {
    httplib::Client c("127.0.0.1", services.port());
    for (const char* path : {"/app/version/someapp_phone", "/app/version/someapp_tablet", "/version/someapp_phone",
                             "/version/someapp_tablet"}) {
        auto r = c.Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 200) << path;
        json j = json::parse(r->body, nullptr, false);
        // The device suffix is cut off: "someapp_phone" and "someapp_tablet" both lead to the one
        // list of "someapp".
        EXPECT_EQ(j["listdata"]["url"], services.origin() + "/list/someapp") << path;
    }
    auto bad = c.Get("/version/someapp_watch");
    ASSERT_TRUE(bad);
    // A suffix other than phone or tablet is refused, not taken as part of the name.
    EXPECT_EQ(bad->status, 404);
    EXPECT_EQ(services.post("/_control/version", {{"case", "nonsense"}})["ok"], false);
}

// The title runs the patch routine, waits, then goes on: to the main menu once the notice was
// confirmed, and outside Korea also on a first run.
TEST_F(PatcherTest, TitlePatchesThenOpensTheMainMenu) {
    // 1 stands for a notice already confirmed and 0 for a first run; with an English locale both
    // must reach the menu without a dialog.
    for (int confirmed : {1, 0}) {
        SCOPED_TRACE(confirmed);
        launch();
        // Follows launch(), whose reset sets the title's time back to 3 seconds.
        TitleScene::titleSeconds = 0.2;
        plat::Device::overrideLocale("en_US.UTF-8");
        // Written before the scene loads, so that the title finds it when it decides where to go.
        eng::Preferences::shared().setInt(TitleScene::kPermissionNoticeKey, confirmed);
        ASSERT_TRUE(eng::SceneManager::loadNow("TitleScene"));
        ASSERT_TRUE(pftest::pumpUntil(*h, [] { return eng::SceneManager::activeSceneName() == "MainScene"; }));
        EXPECT_TRUE(eng::Files::exists(file("version_data.json")));
        EXPECT_TRUE(eng::Files::exists(file("list_data.json")));
        EXPECT_EQ(plat::SystemDialog::openCount(), 0);
    }
}

TEST(PatcherVersions, LeadingIntegerOnly) {
    // Reading stops at the first character that is not a digit, so "10,2" gives 10. Text that does
    // not begin with a digit gives no number, and neither does a value of fourteen digits,
    // although a 64-bit integer could hold it.
    struct {
        const char* text;
        std::optional<long> major;
    } cases[] = {{"3", 3},
                 {"3.1", 3},
                 {"3.1.0", 3},
                 {"10,2", 10},
                 {"4.0.1", 4},
                 {"", std::nullopt},
                 {"v4", std::nullopt},
                 {".5", std::nullopt},
                 {"99999999999999", std::nullopt}};
    for (auto& c : cases) EXPECT_EQ(KVPatcherDataParsor::majorVersion(c.text), c.major) << c.text;
}

// Numbers past 32 bits are read whole or refused, never cut: the version file's "version" keeps
// all its digits (one past 64 bits refuses the file), and a content record whose id does not fit
// is left out with the others kept.
TEST(PatcherNumbers, WideNumbersAreReadWholeOrRefused) {
    // The number is put into the text as it stands, so its digits reach the parser without passing
    // through a C++ integer first.
    auto versionFile = [](const std::string& version) {
        return R"({"app_info": {}, "listdata": {}, "event": [], "notice": "", "version": )" + version + "}";
    };
    // 4294967297 is 2 to the 32nd plus 1 and would become 1 if cut to 32 bits. The third value is
    // the lowest a signed 64-bit integer can hold; the last fits only an unsigned one and is
    // refused.
    struct {
        std::string version;
        bool valid;
        int64_t read;
    } versions[] = {{"7", true, 7},
                    {"4294967297", true, 4294967297LL},
                    {"-9223372036854775808", true, INT64_MIN},
                    {"18446744073709551615", false, 0}};
    for (auto& c : versions) {
        SCOPED_TRACE(c.version);
        // Clears the number of the previous round, so that it cannot pass for the one expected
        // now.
        KVPatchDataContainer::Reset();
        KVPatcherDataParsor parsor;
        EXPECT_EQ(parsor.ParseVersionFile(versionFile(c.version)), c.valid);
        if (c.valid) {
            EXPECT_EQ(KVPatchDataContainer::nAppVersion(), c.read);
        }
    }
    // The size, 5000000000, is also past 32 bits; cut, it would read 705032704.
    auto record = [](const std::string& id) {
        return R"({"album_item_id": )" + id +
               R"(, "lang": "EN", "data": {"size": 5000000000, "checksum": "ab", "url": "http://127.0.0.1:1/a.zip"}})";
    };
    // The first id is 2 to the 32nd plus 101, so cutting it would give 101, the id of the good
    // record. The last is one below the lowest signed 32-bit number.
    auto list = KVPatcherDataParsor::ParseContentList(R"({"data": {"album_list": [)" + record("4294967397") + "," +
                                                      record("101") + "," + record("-2147483649") + "]}}");
    ASSERT_TRUE(list);
    // Exactly one record is left, so both ids that do not fit were dropped without losing the
    // list.
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].nID, 101);
    EXPECT_EQ((*list)[0].fileSize, 5000000000ULL);
    // The container is static, and no fixture clears it after this test.
    KVPatchDataContainer::Reset();
}

}  // namespace
