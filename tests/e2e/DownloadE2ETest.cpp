// The built game beside the real local services: a download asked for on the command line lands
// once the title step has the content list (the test starts at the title, past the intro's
// one-time consent), and the automation channel starts, checks and reports further ones.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/data/Files.h"
#include "tests/support/AutomationClient.h"
#include "tests/support/ServicesProcess.h"

using nlohmann::json;

namespace {

// Steps the game until `done` holds for the downloader's state, or 30 s of real time have passed
// (the packs come over the network in real time while frames advance only when asked).
json stepUntil(testsupport::AutomationClient& game, const std::function<bool(const json&)>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    json state;
    while (std::chrono::steady_clock::now() < deadline) {
        state = game.request({{"cmd", "download"}});
        if (!state["ok"].get<bool>() || done(state)) return state;
        game.request({{"cmd", "step"}, {"frames", 5}});
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return state;
}

bool hasOutcome(const json& state, int id, const std::string& result) {
    for (auto& o : state["outcomes"])
        if (o["id"] == id && o["result"] == result) return true;
    return false;
}

}  // namespace

TEST(DownloadE2ETest, TheCommandLineAndTheAutomationChannelDownloadPacks) {
    testsupport::ServicesProcess services;
    ASSERT_TRUE(services.running());
    ASSERT_TRUE(services.post("/_control/content", {{"fault", "slow"}})["ok"]);
    testsupport::TempDir data;
    std::string error;
    auto game = testsupport::AutomationClient::spawn(
        testsupport::AutomationClient::gameBinary(),
        {"--headless", "--automation", "0", "--seed", "1", "--data-dir", data.path().string(), "--services-url",
         services.origin(), "--download", "en", "--first-scene", "TitleScene"},
        &error);
    ASSERT_TRUE(game) << error;

    json state = stepUntil(*game, [](const json& s) { return hasOutcome(s, 101, "downloaded") && !s["busy"]; });
    ASSERT_TRUE(hasOutcome(state, 101, "downloaded")) << state.dump();
    auto dlc = data.path() / "my_app_data" / "dlc";
    EXPECT_EQ(eng::Files::length(dlc / "101_EN.zip"), 2048);
    EXPECT_EQ(state["folder"], dlc.string());

    json check = game->request({{"cmd", "download"}, {"check", true}, {"language", "ko"}, {"id", 102}});
    ASSERT_TRUE(check["ok"]) << check.dump();
    EXPECT_TRUE(check["needed"]);
    ASSERT_TRUE(game->request({{"cmd", "download"}, {"language", "ko"}, {"id", 102}})["ok"]);
    state = stepUntil(*game, [](const json& s) { return hasOutcome(s, 102, "downloaded") && !s["busy"]; });
    ASSERT_TRUE(hasOutcome(state, 102, "downloaded")) << state.dump();
    EXPECT_EQ(eng::Files::length(dlc / "102_KO.zip"), 2048);
    EXPECT_FALSE(game->request({{"cmd", "download"}, {"check", true}, {"language", "ko"}, {"id", 102}})["needed"]);

    for (const json& bad : {json{{"cmd", "download"}, {"language", "xx"}}, json{{"cmd", "download"}, {"language", 3}},
                            json{{"cmd", "download"}, {"language", "en"}, {"id", "101"}},
                            json{{"cmd", "download"}, {"check", true}, {"language", "en"}}})
        EXPECT_FALSE(game->request(bad)["ok"]) << bad.dump();
    game->request({{"cmd", "quit"}});
}

TEST(DownloadE2ETest, ABadDownloadOptionIsRefusedAtStart) {
    for (const char* bad : {"", "xx", "en:", "en:12a", "en:-1"}) {
        testsupport::TempDir data;
        std::string error;
        auto game = testsupport::AutomationClient::spawn(
            testsupport::AutomationClient::gameBinary(),
            {"--headless", "--automation", "0", "--data-dir", data.path().string(), "--download", bad}, &error,
            testsupport::AutomationClient::Ms(10000));
        EXPECT_FALSE(game) << bad;
        EXPECT_NE(error.find("--download wants"), std::string::npos) << bad << ": " << error;
    }
}
