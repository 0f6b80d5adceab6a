// Starts of the built game without its services: --offline sends nothing at all; a first start
// that cannot reach the services says so and quits when the dialog is confirmed; a later start
// goes on with what the last one stored (its event popup shows, its content records are known).
#include <gtest/gtest.h>

#include <chrono>

#include "engine/data/Files.h"
#include "tests/support/AutomationClient.h"
#include "tests/support/ServicesProcess.h"

using nlohmann::json;
using testsupport::AutomationClient;
using testsupport::stepUntil;

namespace {

std::unique_ptr<AutomationClient> startGame(const testsupport::TempDir& data, const std::string& origin,
                                            std::vector<std::string> extra = {}) {
    return AutomationClient::spawnGame({.dataDir = data.path().string(),
                                        .firstScene = "TitleScene",
                                        .servicesUrl = origin,
                                        .extra = std::move(extra)});
}

json dialogOf(AutomationClient& game) { return game.request({{"cmd", "dialog"}}); }

// The first start that cannot reach the services: one dialog with no title, confirming it quits.
void expectTheFatalDialogAndQuit(AutomationClient& game) {
    ASSERT_TRUE(stepUntil(game, [&] { return dialogOf(game).value("open", 0) > 0; }));
    json dialog = dialogOf(game);
    EXPECT_EQ(dialog["open"], 1);
    EXPECT_EQ(dialog["title"], "");
    EXPECT_FALSE(dialog["message"].get<std::string>().empty());
    ASSERT_TRUE(game.request({{"cmd", "dialog"}, {"press", "ok"}})["ok"]);
    game.request({{"cmd", "step"}, {"frames", 2}});
    auto code = game.waitForExit(std::chrono::seconds(10));
    ASSERT_TRUE(code.has_value()) << "confirming quits";
    EXPECT_EQ(*code, 0);
}

std::vector<std::string> storedEventNames(const testsupport::TempDir& data) {
    std::vector<std::string> names;
    auto text = eng::Files::readText(data.path() / "my_app_data" / "send_failed_event.json");
    json stored = json::parse(text.value_or("{}"), nullptr, false);
    if (stored.is_object())
        for (auto& e : stored["failed_event"]) names.push_back(e["name"].get<std::string>() + ":" + e["data"].dump());
    return names;
}

}  // namespace

TEST(OfflineStartE2ETest, AnOfflineStartSendsNothingAtAllAndKeepsItsEvents) {
    testsupport::ServicesProcess services;
    ASSERT_TRUE(services.running());
    testsupport::TempDir data;
    auto game = startGame(data, services.origin(), {"--offline"});
    ASSERT_TRUE(game);
    expectTheFatalDialogAndQuit(*game);
    EXPECT_TRUE(services.received().empty()) << services.received().dump(1);
    auto kept = storedEventNames(data);
    EXPECT_NE(std::find(kept.begin(), kept.end(), R"(patcher_error:{"msg":"first_connection_failed"})"), kept.end())
        << "the events wait on the device";
}

TEST(OfflineStartE2ETest, AFirstStartWithTheServicesStoppedSaysItCannotConnect) {
    testsupport::ServicesProcess services;
    ASSERT_TRUE(services.running());
    services.stop();  // its port now refuses
    testsupport::TempDir data;
    auto game = startGame(data, services.origin());
    ASSERT_TRUE(game);
    expectTheFatalDialogAndQuit(*game);
    int firstFailed = 0;
    for (auto& name : storedEventNames(data)) {
        if (name == R"(patcher_error:{"msg":"first_connection_failed"})") ++firstFailed;
        EXPECT_EQ(name.find("onFileReceived"), std::string::npos) << "no fetch was tried";
    }
    EXPECT_EQ(firstFailed, 1);
}

TEST(OfflineStartE2ETest, ALaterStartWithTheServicesStoppedUsesWhatTheLastStartStored) {
    testsupport::ServicesProcess services;
    ASSERT_TRUE(services.running());
    ASSERT_EQ(services.post("/_control/eventpopup", {{"case", "alert"}})["ok"], true);
    testsupport::TempDir data;
    data.write("prefs.json", testsupport::kAnsweredPrefs);
    auto folder = data.path() / "my_app_data";
    {
        // Online: the version file and the content list are fetched and stored; the game is left
        // before the menu could show the popup.
        auto game = startGame(data, services.origin());
        ASSERT_TRUE(game);
        ASSERT_TRUE(stepUntil(*game, [&] {
            return eng::Files::exists(folder / "version_data.json") && eng::Files::exists(folder / "list_data.json");
        }));
        game->request({{"cmd", "quit"}});
        ASSERT_TRUE(game->waitForExit(std::chrono::seconds(10)).has_value());
    }
    services.stop();

    auto game = startGame(data, services.origin());
    ASSERT_TRUE(game);
    ASSERT_TRUE(stepUntil(*game, [&] { return dialogOf(*game).value("open", 0) > 0; }));
    json dialog = dialogOf(*game);
    EXPECT_EQ(dialog["title"], "Puzzle party!") << "the stored version file's popup, no fatal dialog";
    EXPECT_EQ(game->request({{"cmd", "scene"}})["scene"], "MainScene");
    json check = game->request({{"cmd", "download"}, {"check", true}, {"language", "en"}, {"id", 101}});
    EXPECT_EQ(check["needed"], true) << "the stored content list's record is known: " << check.dump();
    game->request({{"cmd", "quit"}});
}
