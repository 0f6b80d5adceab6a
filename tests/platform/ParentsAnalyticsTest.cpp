// The parents' analytics switch against the real local services on loopback: with it off no
// analytics request reaches the kit service while the event log of start-up still does, and the
// page's journal holds what actually went out.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/base/OutgoingRecords.h"
#include "game/base/ParentSettings.h"
#include "game/host/KVApplication.h"
#include "game/telemetry/KVFirebaseManager.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/ServicesProcess.h"

using game::parents::OutgoingRecord;
using game::parents::OutgoingRecords;
using game::parents::ParentSettings;
using namespace Kestrova::Util;
using nlohmann::json;

namespace {

struct ParentsAnalyticsTest : ::testing::Test {
    testsupport::ServicesProcess services;
    std::unique_ptr<testsupport::HeadlessEngine> h;

    void SetUp() override { ASSERT_TRUE(services.running()); }
    void TearDown() override {
        h.reset();
        ParentSettings::resetAll();
        KVFirebaseManager::resetForTests();
        pftest::resetPlatformStatics();
    }
    // A start of the game: the preferences (with the parents' switch) are set before the kit starts.
    void launch(bool analyticsOff) {
        KVFirebaseManager::resetForTests();
        pftest::resetPlatformStatics();
        h = std::make_unique<testsupport::HeadlessEngine>(testsupport::HeadlessOptions{.builtInAssets = true});
        ParentSettings::setAnalyticsOff(analyticsOff);
        OutgoingRecords::clear();
        EngineEditor::KVProjectAppSettings::setServicesOrigin(services.origin());
        KVApplication::InitApplication();
        KVFirebaseManager::InitRuntime();
    }
    std::vector<std::string> analyticsNames() {
        json rows = services.get("/_control/received?service=analytics&limit=200");
        std::vector<std::string> out;
        if (!rows.is_object() || !rows.contains("received")) return out;
        for (auto& r : rows["received"]) out.insert(out.begin(), json::parse(r["body"].get<std::string>())["name"]);
        return out;
    }
    bool eventLogArrived(const std::string& name) {
        json events = services.events();
        for (auto& e : events)
            if (e.is_object() && e.value("event", "") == name) return true;
        return false;
    }
    size_t journal(OutgoingRecord::Kind kind) {
        size_t n = 0;
        for (auto& r : OutgoingRecords::latest(OutgoingRecords::kKept)) n += r.kind == kind;
        return n;
    }
};

}  // namespace

TEST_F(ParentsAnalyticsTest, TheSwitchDecidesWhetherAnyAnalyticsRequestIsSent) {
    struct Case {
        bool off;
        std::vector<std::string> want;
    };
    for (const Case& c : {Case{false, {"game_play", "screen_view"}}, Case{true, {}}}) {
        SCOPED_TRACE(c.off ? "analytics off" : "analytics on");
        services.post("/_control/reset", {{"store", true}});
        launch(c.off);
        KVFirebaseManager::SendEventLog("game_play", AnalyticsParams{{"gameType", std::string("sticker")}});
        KVFirebaseManager::SetScreenView("MainScene");
        // The start-up event log goes out either way; once it has arrived, so would have any
        // analytics event sent before it.
        ASSERT_TRUE(pftest::pumpUntil(*h, [&] { return eventLogArrived("start_app"); }));
        if (!c.off) {
            ASSERT_TRUE(pftest::pumpUntil(*h, [&] { return analyticsNames().size() >= 2; }));
        }
        pftest::pumpUntil(
            *h, [] { return false; }, 0.5);  // room for a late request to arrive
        EXPECT_EQ(analyticsNames(), c.want);
        EXPECT_EQ(journal(OutgoingRecord::Kind::Analytics), c.want.size()) << "the page lists what went out";
        EXPECT_GE(journal(OutgoingRecord::Kind::EventLog), 1u);
    }
}

TEST_F(ParentsAnalyticsTest, TurnedOffMidwayLaterEventsStayHereEvenAfterTurningItOnAgain) {
    services.post("/_control/reset", {{"store", true}});
    launch(false);
    KVFirebaseManager::SendEventLog("before");
    ASSERT_TRUE(pftest::pumpUntil(*h, [&] { return analyticsNames().size() >= 1; }));
    ParentSettings::setAnalyticsOff(true);
    KVFirebaseManager::SendEventLog("while_off");
    KVFirebaseManager::SetScreenView("GameScene");
    h->step(10);
    ParentSettings::setAnalyticsOff(false);
    KVFirebaseManager::SendEventLog("after");
    ASSERT_TRUE(pftest::pumpUntil(*h, [&] { return analyticsNames().size() >= 2; }));
    pftest::pumpUntil(
        *h, [] { return false; }, 0.5);
    EXPECT_EQ(analyticsNames(), (std::vector<std::string>{"before", "after"}));
}

// A play-statistics record is queued until the kit knows its end: then the page says sent, or not
// delivered when the service refused it.
TEST_F(ParentsAnalyticsTest, TheJournalTellsWhatBecameOfEachStatisticsRecord) {
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refused" : "taken");
        services.post("/_control/reset", {{"store", true}});
        ASSERT_TRUE(services.setFault("/kit/analytics", refuse ? "500" : "none"));
        launch(false);
        KVFirebaseManager::SendEventLog("game_play", AnalyticsParams{{"gameType", std::string("sticker")}});
        auto state = [] {
            for (auto& r : OutgoingRecords::latest(OutgoingRecords::kKept))
                if (r.kind == OutgoingRecord::Kind::Analytics && r.name == "game_play") return r.state;
            return OutgoingRecord::State::Queued;
        };
        EXPECT_EQ(state(), OutgoingRecord::State::Queued);
        auto want = refuse ? OutgoingRecord::State::NotSent : OutgoingRecord::State::Sent;
        EXPECT_TRUE(pftest::pumpUntil(*h, [&] { return state() == want; })) << int(state());
        h.reset();
    }
    ASSERT_TRUE(services.setFault("/kit/analytics", "none"));
}
