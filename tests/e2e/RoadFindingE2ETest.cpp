// The road-finding game played through the automation channel on the built game, with the mouse:
// from the road-finding theme menu into the ocean map, then every theme in turn (ocean, school,
// space and back to ocean). The gaps are read from the tiles' places before the intro takes them
// out; the chosen tiles are the ones that then wait in the slot column on the right.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/AutomationClient.h"
#include "tests/support/HeadlessEngine.h"

using json = nlohmann::json;
using testsupport::AutomationClient;

namespace {

struct Point {
    double x, y;
};

Point centre(const json& rect) {
    return {rect[0].get<double>() + rect[2].get<double>() / 2, rect[1].get<double>() + rect[3].get<double>() / 2};
}

// Centre on screen of every road tile of the board, by name.
std::map<std::string, Point> tiles(AutomationClient& game, const std::string& board) {
    json r = game.request({{"cmd", "tree"}});
    std::map<std::string, Point> out;
    std::string prefix = board + "/titles/";
    for (auto& o : r["objects"]) {
        std::string path = o["path"];
        if (path.rfind(prefix, 0) != 0 || path.find('/', prefix.size()) != std::string::npos) continue;
        if (o["rect"].is_array()) out[o["name"]] = centre(o["rect"]);
    }
    return out;
}

bool sceneLoaded(const std::vector<json>& events, const std::string& scene) {
    for (auto& e : events)
        if (e.value("kind", "") == "scene" && e.value("name", "") == scene) return true;
    return false;
}

}  // namespace

TEST(RoadFindingE2ETest, AllThreeThemesPlayedWithTheMouseFromTheThemeMenu) {
    testsupport::TempDir data;
    std::string error;
    auto game =
        AutomationClient::spawn(AutomationClient::gameBinary(),
                                {"--headless", "--automation", "0", "--first-scene", "SubGetDirectionPuzzleScene",
                                 "--seed", "3", "--data-dir", data.path().string()},
                                &error);
    ASSERT_TRUE(game) << error;
    game->request({{"cmd", "step"}, {"frames", 3}});
    json r = game->request({{"cmd", "click"}, {"path", "Canvas/Scroll View/Content/Theme_1"}});
    ASSERT_EQ(r["ok"], true) << r;
    r = game->request({{"cmd", "wait"}, {"scene", "GetDirectionPuzzleScene"}, {"frames", 10}});
    ASSERT_EQ(r["ok"], true) << r;

    const char* boards[] = {"Canvas_finding_road_01", "Canvas_finding_road_02", "Canvas_finding_road_03",
                            "Canvas_finding_road_01"};
    const char* endings[] = {"fx_ending_ocean", "fx_ending_school", "fx_ending_space", "fx_ending_ocean"};
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(boards[round]);
        uint64_t mark = game->request({{"cmd", "trace"}, {"since", 0}})["mark"];
        game->request({{"cmd", "step"}, {"frames", 1}});
        auto gaps = tiles(*game, boards[round]);
        ASSERT_GE(gaps.size(), 8u) << "the board " << boards[round] << " is shown";
        game->request({{"cmd", "step"}, {"frames", 120}});  // wobble 1.26 s, fly-in 0.3 s
        auto waiting = tiles(*game, boards[round]);
        std::vector<std::string> chosen;
        for (auto& [name, at] : waiting)
            if (at.x > 1064) chosen.push_back(name);
        ASSERT_EQ(chosen.size(), 3u);
        for (const std::string& name : chosen) {
            Point from = waiting[name], to = gaps[name];
            r = game->request({{"cmd", "drag"},
                               {"from", {from.x, from.y}},
                               {"to", {to.x, to.y}},
                               {"frames", 12},
                               {"input", "mouse"}});
            ASSERT_EQ(r["ok"], true) << r;
            game->request({{"cmd", "step"}, {"frames", 30}});
        }
        r = game->request({{"cmd", "wait"}, {"path", "Canvas/Praise"}, {"frames", 600}});
        ASSERT_EQ(r["ok"], true) << "the praise follows the third tile: " << r;
        r = game->request({{"cmd", "trace"}, {"since", mark}});
        int right = 0, ending = 0;
        for (auto& e : r["events"]) {
            if (e.value("kind", "") != "sound") continue;
            std::string clip = e.value("clip", "");
            right += clip == "Sounds/right";
            ending += clip == std::string("Sounds/Update/findroad/") + endings[round];
        }
        EXPECT_EQ(right, 3);
        EXPECT_EQ(ending, 1);
        mark = r["mark"];
        game->request({{"cmd", "step"}, {"frames", 200}});  // 3 s of praise, then the next theme
        r = game->request({{"cmd", "trace"}, {"since", mark}});
        EXPECT_TRUE(sceneLoaded(r["events"].get<std::vector<json>>(), "GetDirectionPuzzleScene"));
    }
    // Home leads back to the theme menu.
    r = game->request({{"cmd", "click"}, {"path", "Canvas/Home"}});
    ASSERT_EQ(r["ok"], true) << r;
    r = game->request({{"cmd", "wait"}, {"scene", "SubGetDirectionPuzzleScene"}, {"frames", 10}});
    EXPECT_EQ(r["ok"], true) << r;
    game->request({{"cmd", "quit"}});
}
