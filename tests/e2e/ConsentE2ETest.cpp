// The consent in the built game, from its first scene: a consent screen that cannot be shown (its
// template broken) is never taken as given: no statistics, push registration or crash report
// leaves the device in that run, the next start asks again, and they go once the parent confirms.
#include <gtest/gtest.h>

#include <set>

#include "engine/data/Files.h"
#include "tests/support/AutomationClient.h"
#include "tests/support/ServicesProcess.h"

using nlohmann::json;
using testsupport::AutomationClient;

namespace {

std::unique_ptr<AutomationClient> startGame(const testsupport::TempDir& data, const std::string& origin,
                                            const std::string& assets = "") {
    std::vector<std::string> extra;
    if (!assets.empty()) extra = {"--assets", assets};
    return AutomationClient::spawnGame({.dataDir = data.path().string(), .servicesUrl = origin, .extra = extra});
}

std::string sceneOf(AutomationClient& game) { return game.request({{"cmd", "scene"}})["scene"]; }

// The services' names of every request of the kit that needs the consent (statistics, push
// registration, crash reports) among those received.
std::vector<std::string> consentNeeding(const testsupport::ServicesProcess& services) {
    static const std::set<std::string> needs = {"analytics", "push", "push-server", "crash"};
    std::vector<std::string> out;
    for (auto& r : services.received())
        if (needs.count(r["service"].get<std::string>()))
            out.push_back(r["service"].get<std::string>() + " " + r["path"].get<std::string>());
    return out;
}

}  // namespace

TEST(ConsentE2ETest, AConsentThatCannotBeShownIsNeverTakenAsGiven) {
    testsupport::ServicesProcess services;
    ASSERT_TRUE(services.running());
    testsupport::TempDir data;
    testsupport::TempDir overlay;
    overlay.write("PolicyScene/Prefabs/PolicyCanvas.json", "{ \"object\": broken");
    const std::string assets = overlay.path().string() + ":" + PP_SOURCE_ASSETS_DIR + ":" + PP_GEN_ASSETS_DIR;
    {
        auto game = startGame(data, services.origin(), assets);
        ASSERT_TRUE(game);
        ASSERT_TRUE(testsupport::stepUntil(
            *game, [&] { return sceneOf(*game) == "MainScene"; }, 60));
        game->request({{"cmd", "step"}, {"frames", 120}});
        EXPECT_EQ(consentNeeding(services), std::vector<std::string>{}) << "nothing that needs the consent";
        game->request({{"cmd", "quit"}});
        ASSERT_TRUE(game->waitForExit(std::chrono::seconds(10)).has_value());
    }
    json prefs = json::parse(eng::Files::readText(data.path() / "prefs.json").value_or("{}"), nullptr, false);
    EXPECT_EQ(prefs.is_object() ? prefs["int"].value("policy_agree", 0) : 0, 0);

    // The next start, with the screen whole: it asks again; the parent ticks the three boxes and
    // confirms; then the push registration goes out.
    auto game = startGame(data, services.origin());
    ASSERT_TRUE(game);
    ASSERT_TRUE(testsupport::stepUntil(
        *game,
        [&] {
            return game->request({{"cmd", "find"}, {"path", "PolicyCanvas/root/ok_btn"}})["ok"] == true;
        },
        60))
        << "the consent is asked again";
    EXPECT_EQ(consentNeeding(services), std::vector<std::string>{});
    for (const char* row : {"privacy", "terms", "terms_app"})
        ASSERT_EQ(game->request({{"cmd", "click"},
                                 {"path", std::string("PolicyCanvas/root/checklist/") + row + "/check_btn"}})["ok"],
                  true)
            << row;
    ASSERT_EQ(game->request({{"cmd", "click"}, {"path", "PolicyCanvas/root/ok_btn"}})["ok"], true);
    EXPECT_TRUE(testsupport::stepUntil(*game, [&] { return !consentNeeding(services).empty(); }))
        << "what waited for the consent goes once it is given";
    game->request({{"cmd", "quit"}});
}

// On a Korean device each start asks for the marketing consent once it has reached the main menu
// (after its consent and permission notice), until it is answered; the answer is stored and the
// four reminders follow it.
TEST(ConsentE2ETest, AKoreanDeviceIsAskedForTheMarketingConsentAtTheMenuUntilItAnswers) {
    testsupport::ScopedLocale korean("ko_KR.UTF-8");
    testsupport::ServicesProcess services;
    ASSERT_TRUE(services.running());
    testsupport::TempDir data;
    data.write("prefs.json", testsupport::kAnsweredPrefs);
    auto dialog = [](AutomationClient& game) { return game.request({{"cmd", "dialog"}}); };
    // Each start: the question waits for the menu.
    auto startAndWaitForQuestion = [&](bool asked) {
        auto game = AutomationClient::spawnGame(
            {.dataDir = data.path().string(), .firstScene = "TitleScene", .servicesUrl = services.origin()});
        if (!game) return game;
        EXPECT_TRUE(testsupport::stepUntil(
            *game, [&] { return sceneOf(*game) == "MainScene"; }, 30));
        game->request({{"cmd", "step"}, {"frames", 10}});
        EXPECT_EQ(dialog(*game)["open"], asked ? 1 : 0);
        if (asked) {
            EXPECT_EQ(dialog(*game)["title"], "마케팅 정보 수신 동의");
        }
        return game;
    };
    for (bool answer : {false, true}) {
        auto game = startAndWaitForQuestion(true);
        ASSERT_TRUE(game);
        if (answer) {
            ASSERT_TRUE(game->request({{"cmd", "dialog"}, {"press", "ok"}})["ok"]);
        }
        game->request({{"cmd", "step"}, {"frames", 5}});
        game->request({{"cmd", "quit"}});
        ASSERT_TRUE(game->waitForExit(std::chrono::seconds(10)).has_value());
    }
    json prefs = json::parse(eng::Files::readText(data.path() / "prefs.json").value_or("{}"), nullptr, false);
    EXPECT_EQ(prefs["int"].value("isPushAgree", -1), 1);
    json schedule =
        json::parse(eng::Files::readText(data.path() / "local_notifications.json").value_or("{}"), nullptr, false);
    EXPECT_EQ(schedule.is_object() ? schedule["pending"].size() : 0u, 4u) << "the reminders follow the answer";
    auto game = startAndWaitForQuestion(false);
    ASSERT_TRUE(game);
    game->request({{"cmd", "quit"}});
}
