// The hosted kit through the game's analytics and remote switches: against the real services on
// loopback through a headless engine, and with the recording kit for the kit's own failures.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "game/host/KVApplication.h"
#include "game/scenes/BusinessIcon.h"
#include "game/telemetry/KVFirebaseManager.h"
#include "platform/HostedKit.h"
#include "platform/RecordingHostedKit.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/ServicesProcess.h"

using namespace Kestrova::Util;
using nlohmann::json;

namespace {

// The services process lives for one whole test, while launch() replaces the engine. Switches,
// faults and received requests on the server therefore carry over from one launch to the next, as
// they would when a player restarts the game.
struct HostedKitTest : ::testing::Test {
    testsupport::ServicesProcess services;
    std::unique_ptr<testsupport::HeadlessEngine> h;

    void SetUp() override { ASSERT_TRUE(services.running()); }
    // The engine goes first, while the manager and platform statics its objects may use are still
    // in place. Resetting them afterwards keeps one test's state out of the next.
    void TearDown() override {
        h.reset();
        KVFirebaseManager::resetForTests();
        pftest::resetPlatformStatics();
    }
    void launch() {
        h.reset();
        KVFirebaseManager::resetForTests();
        pftest::resetPlatformStatics();
        h = std::make_unique<testsupport::HeadlessEngine>(testsupport::HeadlessOptions{.builtInAssets = true});
        // The origin is set before InitRuntime(), so the kit's requests go to this test's own
        // server from the start.
        EngineEditor::KVProjectAppSettings::setServicesOrigin(services.origin());
        KVApplication::InitApplication();
        KVFirebaseManager::InitRuntime();
    }
    json analytics() {
        json rows = services.get("/_control/received?service=analytics&limit=100");
        json out = json::array();
        if (!rows.is_object() || !rows.contains("received")) return out;
        // Each row carries the event as JSON text in "body". Inserting at the front reverses the
        // service's order, so that got[0] in the tests is the earliest event.
        for (auto& r : rows["received"]) out.insert(out.begin(), json::parse(r["body"].get<std::string>()));
        return out;
    }
    size_t fetches() {
        json rows = services.get("/_control/received?service=remote-config&limit=100");
        // An unexpected reply counts as 0, so a waiting test keeps polling instead of throwing.
        // The query's limit caps the count at 100.
        return rows.is_object() && rows.contains("received") ? rows["received"].size() : 0;
    }
};

TEST_F(HostedKitTest, EventsAndScreenViewsArriveWithTheirParameterTypes) {
    launch();
    // The explicit std::string and int64_t choose the kind that is reported, "string" and "int",
    // and 2.5 goes out as "double". The written order doesn't matter: the keys arrive sorted,
    // "count" first.
    KVFirebaseManager::SendEventLog(
        "game_play", AnalyticsParams{{"gameType", std::string("jigsaw")}, {"count", int64_t(3)}, {"ratio", 2.5}});
    KVFirebaseManager::SendEventLog("info_tap");
    KVFirebaseManager::SetScreenView("MainScene");
    // Events arrive asynchronously, so the wait is for at least three. The exact count after it
    // then catches an extra event that has already come in.
    ASSERT_TRUE(pftest::pumpUntil(*h, [&] { return analytics().size() >= 3; })) << analytics().dump();
    json got = analytics();
    ASSERT_EQ(got.size(), 3u) << got.dump();
    EXPECT_EQ(got[0]["name"], "game_play");
    // Parameters in the map's order, each with its kind.
    EXPECT_EQ(got[0]["params"], json::parse(R"([{"name":"count","type":"int","value":3},
        {"name":"gameType","type":"string","value":"jigsaw"},{"name":"ratio","type":"double","value":2.5}])"));
    EXPECT_EQ(got[1]["name"], "info_tap");
    // An event without parameters still carries an empty list.
    EXPECT_EQ(got[1]["params"], json::array());
    EXPECT_EQ(got[2], json::parse(R"({"name":"screen_view","params":[{"name":"screen_name","type":"string",
        "value":"MainScene"}]})"));
}

TEST_F(HostedKitTest, RemoteSwitchesFromTheServerReplaceTheDefaultsOnceFetched) {
    ASSERT_TRUE(services.post("/_control/remote-config", {{"key", "business_show"}, {"value", "true"}})["ok"]);
    ASSERT_TRUE(services.post("/_control/remote-config", {{"key", "ludix_crm_value"}, {"value", "a#b#c"}})["ok"]);
    launch();
    // Before the fetch the defaults answer.
    EXPECT_FALSE(KVFirebaseRemoteConfigManager::GetBooleanValue("business_show"));
    // Read straight after launch() with no pumping in between, so no fetched value has been
    // applied yet.
    EXPECT_EQ(KVFirebaseRemoteConfigManager::GetStringValue("ludix_crm_value"), "1_general_url");
    // The default is false, so a true can only have come from the server. Both switches were
    // posted before the launch, so the fetch that brings this one brings the other too.
    ASSERT_TRUE(pftest::pumpUntil(*h, [&] { return KVFirebaseRemoteConfigManager::GetBooleanValue("business_show"); }));
    EXPECT_EQ(KVFirebaseRemoteConfigManager::GetStringValue("ludix_crm_value"), "a#b#c");
    // A key the server does not set keeps its default.
    EXPECT_EQ(KVFirebaseRemoteConfigManager::GetStringValue("business_target"), "http://127.0.0.1:8787/business");
    // Every launch fetches twice: once at start, once after the defaults are installed.
    ASSERT_TRUE(pftest::pumpUntil(*h, [&] { return fetches() >= 2; }));

    // Switched off on the server: the next launch follows it, and a failed fetch keeps the
    // values of the last activated one.
    services.post("/_control/remote-config", {{"key", "business_show"}, {"value", "false"}});
    launch();
    ASSERT_TRUE(
        pftest::pumpUntil(*h, [&] { return !KVFirebaseRemoteConfigManager::GetBooleanValue("business_show"); }));
    services.post("/_control/remote-config", {{"key", "business_show"}, {"value", "true"}});
    services.setFault("/kit/remote-config", "500");
    launch();
    // The service still holds the requests of the earlier launches, so the wait is measured from
    // the present count and not from zero.
    size_t before = fetches();
    ASSERT_TRUE(pftest::pumpUntil(*h, [&] { return fetches() >= before + 2; }));
    // A request counted by the server may not have had its reply handled by the game yet. These
    // steps give the failed replies time to be processed.
    h->step(5);
    // The server now says "true", so a value that is still false shows that the failed fetches
    // applied nothing.
    EXPECT_FALSE(KVFirebaseRemoteConfigManager::GetBooleanValue("business_show"));
}

TEST_F(HostedKitTest, ASwitchFlippedOnTheServerShowsTheBusinessIconOnTheNextMainMenuEntry) {
    launch();
    // Searched anew at each call because loading the scene again replaces its objects, and a kept
    // pointer would dangle. The search has to find inactive objects too, since the icon starts
    // hidden.
    auto icon = [&]() -> eng::SceneObject* {
        for (auto* o : h->engine().world().allObjects(true))
            if (o->getComponent<BusinessIcon>()) return o;
        return nullptr;
    };
    ASSERT_TRUE(eng::SceneManager::loadNow("MainScene"));
    h->step(2);
    ASSERT_NE(icon(), nullptr);
    EXPECT_FALSE(icon()->activeSelf());

    // Flipped while the menu is open: a fetch brings it, the open menu keeps its icon as it was.
    const std::string page = services.origin() + "/business-page";
    ASSERT_TRUE(services.post("/_control/remote-config", {{"key", "business_show"}, {"value", "true"}})["ok"]);
    ASSERT_TRUE(services.post("/_control/remote-config", {{"key", "business_target"}, {"value", page}})["ok"]);
    // The launch's own fetches may have finished before the switches changed, so one more is asked
    // for.
    KVFirebaseRemoteConfigManager::FetchDataAsync();
    // A fetch of the launch may land between the two changes: wait for both.
    ASSERT_TRUE(pftest::pumpUntil(*h, [&] {
        return KVFirebaseRemoteConfigManager::GetBooleanValue("business_show") &&
               KVFirebaseRemoteConfigManager::GetStringValue("business_target") == page;
    }));
    EXPECT_FALSE(icon()->activeSelf());
    // Entering the same scene again builds a new icon, which takes up the switch and the link that
    // were fetched meanwhile.
    ASSERT_TRUE(eng::SceneManager::loadNow("MainScene"));
    h->step(2);
    ASSERT_NE(icon(), nullptr);
    EXPECT_TRUE(icon()->activeSelf());
    EXPECT_EQ(icon()->getComponent<BusinessIcon>()->_crmLink, page) << "the server's business page is the link";
}

TEST_F(HostedKitTest, UnavailableKitLeavesNoDefaultsAndTheTesterReportsEvery61Frames) {
    // Built by hand instead of through launch(), which calls InitRuntime() itself and would leave
    // no moment to install the recording kit first.
    h = std::make_unique<testsupport::HeadlessEngine>(testsupport::HeadlessOptions{.builtInAssets = true});
    auto kit = std::make_unique<plat::RecordingHostedKit>();
    // Taken before the move, because ownership passes to HostedKits and `kit` is null afterwards.
    auto* k = kit.get();
    // Set before InitRuntime(), which then stops short of creating the app, the analytics and any
    // fetch.
    k->dependencyStatus = "missing";
    plat::HostedKits::install(std::move(kit));
    KVFirebaseManager::InitRuntime();
    EXPECT_FALSE(KVFirebaseManager::firebaseApp);
    EXPECT_FALSE(k->analytics);
    EXPECT_EQ(k->fetches, 0);
    // With no defaults installed, a missing key reads as "" or 0. After a normal launch this same
    // key gives "1_general_url".
    EXPECT_EQ(KVFirebaseRemoteConfigManager::GetStringValue("ludix_crm_value"), "");
    EXPECT_EQ(KVFirebaseRemoteConfigManager::GetIntValue("business_show"), 0);

    auto* obj = h->engine().world().createObject("tester");
    obj->addComponent<KVFirebaseCrashlyticsTester>();
    // The first step reports at once, the next 60 add nothing, and one more brings the second
    // report. The reports thus fall on frames 1, 62 and 123.
    h->step(1);
    EXPECT_EQ(k->nonFatal.size(), 1u);
    h->step(60);
    EXPECT_EQ(k->nonFatal.size(), 1u);
    h->step(1);
    EXPECT_EQ(k->nonFatal.size(), 2u);
    h->step(61);
    ASSERT_EQ(k->nonFatal.size(), 3u);
    EXPECT_EQ(k->nonFatal[0], "test exception please ignore");
}

}  // namespace
