// The ways out of the built game lose nothing: the time played is kept when the back key quits it,
// and a game killed while its sends are out keeps every event, which the next start delivers once.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <set>

#include "engine/data/Files.h"
#include "tests/support/AutomationClient.h"
#include "tests/support/ServicesProcess.h"

using nlohmann::json;
using testsupport::AutomationClient;

namespace {

std::unique_ptr<AutomationClient> startGame(const testsupport::TempDir& data, const std::string& origin) {
    return AutomationClient::spawnGame(
        {.dataDir = data.path().string(), .firstScene = "TitleScene", .servicesUrl = origin});
}

void pressBack(AutomationClient& game) {
    game.request({{"cmd", "key"}, {"key", "back"}, {"action", "down"}});
    game.request({{"cmd", "step"}, {"frames", 1}});
    game.request({{"cmd", "key"}, {"key", "back"}, {"action", "up"}});
    game.request({{"cmd", "step"}, {"frames", 3}});
}

// The ids of the events waiting in the data folder's unsent file.
std::set<std::string> waitingIds(const testsupport::TempDir& data) {
    std::set<std::string> ids;
    auto text = eng::Files::readText(data.path() / "my_app_data" / "send_failed_event.json");
    json stored = json::parse(text.value_or("{}"), nullptr, false);
    if (stored.is_object())
        for (auto& e : stored["failed_event"]) ids.insert(e["log_id"].get<std::string>());
    return ids;
}

// Every event the services stored, by its device id.
std::multiset<std::string> storedIds(const testsupport::ServicesProcess& services) {
    std::multiset<std::string> ids;
    for (auto& e : services.events()) ids.insert(e["record"]["log_id"].get<std::string>());
    return ids;
}

}  // namespace

TEST(WayOutE2ETest, TheTimePlayedIsKeptWhenTheBackKeyQuitsAndReportedAtTheNextStart) {
    testsupport::ServicesProcess services;
    ASSERT_TRUE(services.running());
    testsupport::TempDir data;
    data.write("prefs.json", testsupport::kAnsweredPrefs);
    {
        auto game = startGame(data, services.origin());
        ASSERT_TRUE(game);
        ASSERT_TRUE(testsupport::stepUntil(*game, [&] {
            return game->request({{"cmd", "scene"}})["scene"] == "MainScene";
        }));
        game->request({{"cmd", "step"}, {"frames", 600}});  // ten seconds of play
        pressBack(*game);
        pressBack(*game);
        auto code = game->waitForExit(std::chrono::seconds(10));
        ASSERT_TRUE(code.has_value()) << "the second back key quits";
        EXPECT_EQ(*code, 0);
    }
    json prefs = json::parse(eng::Files::readText(data.path() / "prefs.json").value_or("{}"), nullptr, false);
    ASSERT_TRUE(prefs.is_object());
    EXPECT_GE(prefs["float"].value("timechecker_time", 0.0), 10.0) << prefs.dump();

    auto game = startGame(data, services.origin());
    ASSERT_TRUE(game);
    int stime = -1;
    testsupport::stepUntil(*game, [&] {
        for (auto& e : services.events())
            if (e["event"] == "tts") stime = e["record"]["stime"].get<int>();
        return stime >= 0;
    });
    EXPECT_GE(stime, 10);
    game->request({{"cmd", "quit"}});
}

TEST(WayOutE2ETest, AGameKilledWhileItsSendsAreOutLosesNoEventAndTheNextStartSendsEachOnce) {
    testsupport::ServicesProcess services;
    ASSERT_TRUE(services.running());
    testsupport::TempDir data;
    data.write("prefs.json", testsupport::kAnsweredPrefs);
    std::set<std::string> made;
    {
        ASSERT_TRUE(services.setFault("/q.php", "stall"));
        auto game = startGame(data, services.origin());
        ASSERT_TRUE(game);
        game->request({{"cmd", "step"}, {"frames", 30}});
        // The start's events are out, unanswered: the game dies without a word.
        made = waitingIds(data);
        ::kill(game->pid(), SIGKILL);
        ASSERT_TRUE(game->waitForExit(std::chrono::seconds(10)).has_value());
    }
    ASSERT_GE(made.size(), 2u) << "both start_app events";
    ASSERT_TRUE(services.setFault("/q.php", "none"));
    ASSERT_TRUE(services.post("/_control/reset", {{"store", true}})["ok"]);

    auto game = startGame(data, services.origin());
    ASSERT_TRUE(game);
    ASSERT_TRUE(testsupport::stepUntil(*game, [&] { return services.events().size() >= made.size() + 2; }));
    game->request({{"cmd", "step"}, {"frames", 60}});
    auto ids = storedIds(services);
    for (auto& id : made) EXPECT_EQ(ids.count(id), 1u) << id;
    for (auto& id : ids) EXPECT_EQ(ids.count(id), 1u) << "sent twice: " << id;
    game->request({{"cmd", "quit"}});
}

// Killed again and again at different moments of its start, with the services answering: every
// event that was not yet taken waits on the device, and in the end each one is stored once.
TEST(WayOutE2ETest, KilledAtAnyMomentOfItsStartTheGameLosesAndDoublesNothing) {
    testsupport::ServicesProcess services;
    ASSERT_TRUE(services.running());
    testsupport::TempDir data;
    data.write("prefs.json", testsupport::kAnsweredPrefs);
    for (int frames : {0, 1, 2, 3, 5, 8, 13, 21, 34}) {
        SCOPED_TRACE(frames);
        auto game = startGame(data, services.origin());
        ASSERT_TRUE(game);
        if (frames > 0) game->request({{"cmd", "step"}, {"frames", frames}});
        ::kill(game->pid(), SIGKILL);
        ASSERT_TRUE(game->waitForExit(std::chrono::seconds(10)).has_value());
    }
    std::set<std::string> waiting = waitingIds(data);
    auto game = startGame(data, services.origin());
    ASSERT_TRUE(game);
    ASSERT_TRUE(testsupport::stepUntil(*game, [&] {
        auto ids = storedIds(services);
        for (auto& id : waiting)
            if (!ids.count(id)) return false;
        return waitingIds(data).empty();
    })) << "every waiting event arrives";
    auto ids = storedIds(services);
    for (auto& id : ids) EXPECT_EQ(ids.count(id), 1u) << "stored twice: " << id;
    // Two start_app events of every start that ran a frame (a game killed before its first frame
    // may not have made them yet), none lost, the last start's included.
    size_t starts = 0;
    for (auto& e : services.events()) starts += e["event"] == "start_app";
    EXPECT_GE(starts, 2u * 9u);
    EXPECT_LE(starts, 2u * 10u);
    game->request({{"cmd", "quit"}});
}
