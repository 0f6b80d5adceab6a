// The parents' page and the play-time limit on the built game through the automation channel,
// with the mouse: a limit chosen on the page ends play on the main menu with the goodbye screen,
// whose music has faded and which a click does not end; choices survive a new start.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/AutomationClient.h"
#include "tests/support/HeadlessEngine.h"

using json = nlohmann::json;
using testsupport::AutomationClient;

namespace {

std::unique_ptr<AutomationClient> start(const testsupport::TempDir& data) {
    auto game = AutomationClient::spawnGame({.dataDir = data.path().string(), .firstScene = "MainScene"});
    if (game) game->request({{"cmd", "step"}, {"frames", 5}});
    return game;
}

}  // namespace

TEST(ParentsE2ETest, ALimitChosenWithTheMouseEndsPlayOnTheMenuAndIsKept) {
    testsupport::TempDir data;
    {
        auto game = start(data);
        ASSERT_TRUE(game);
        ASSERT_EQ(game->request({{"cmd", "parents"}, {"open", true}})["page"], true);
        game->request({{"cmd", "step"}, {"frames", 2}});
        const std::string main = "ParentsPage/Panel/Main/";
        ASSERT_EQ(game->request({{"cmd", "click"}, {"path", main + "PlayTime/Controls/Plus"}})["ok"], true);
        ASSERT_EQ(game->request({{"cmd", "click"}, {"path", main + "PlayTime/Controls/Plus"}})["ok"], true);
        ASSERT_EQ(game->request({{"cmd", "click"}, {"path", main + "Music/Minus"}})["ok"], true);
        json value = game->request({{"cmd", "find"}, {"path", main + "PlayTime/Controls/Value"}});
        EXPECT_NE(value["object"]["text"].get<std::string>().find("15"), std::string::npos) << value;
        ASSERT_EQ(game->request({{"cmd", "click"}, {"path", "ParentsPage/Panel/Close"}})["ok"], true);
        game->request({{"cmd", "step"}, {"frames", 2}});
        EXPECT_EQ(game->request({{"cmd", "parents"}})["page"], false);

        // Nearly all of the 15 minutes played on the menu: one more second ends play.
        game->request({{"cmd", "parents"}, {"played", 15 * 60 - 1}});
        game->request({{"cmd", "step"}, {"frames", 30}});
        EXPECT_EQ(game->request({{"cmd", "parents"}})["phase"], "playing");
        game->request({{"cmd", "step"}, {"frames", 40}});
        EXPECT_EQ(game->request({{"cmd", "parents"}})["phase"], "goodbye");
        ASSERT_EQ(game->request({{"cmd", "wait"}, {"path", "Goodbye/Kit"}, {"frames", 5}})["ok"], true);
        game->request({{"cmd", "click"}, {"x", 640}, {"y", 360}});
        game->request({{"cmd", "step"}, {"frames", 200}});
        EXPECT_EQ(game->request({{"cmd", "parents"}})["phase"], "goodbye") << "a click does not end it";
        EXPECT_EQ(game->request({{"cmd", "scene"}})["scene"], "MainScene");
        game->request({{"cmd", "quit"}});
        game->waitForExit();
    }
    // A new start keeps the choices (the count starts again).
    auto game = start(data);
    ASSERT_TRUE(game);
    game->request({{"cmd", "parents"}, {"open", true}});
    game->request({{"cmd", "step"}, {"frames", 2}});
    json value = game->request({{"cmd", "find"}, {"path", "ParentsPage/Panel/Main/PlayTime/Controls/Value"}});
    EXPECT_NE(value["object"]["text"].get<std::string>().find("15"), std::string::npos) << value;
    value = game->request({{"cmd", "find"}, {"path", "ParentsPage/Panel/Main/Music/Value"}});
    EXPECT_EQ(value["object"]["text"], "90 %") << value;
    EXPECT_EQ(game->request({{"cmd", "parents"}})["phase"], "playing");
    game->request({{"cmd", "quit"}});
}
