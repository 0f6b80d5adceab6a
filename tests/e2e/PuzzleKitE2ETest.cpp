// What every puzzle on the kit shares, seen on the built game through the automation channel: from
// each puzzle's theme menu into its game, a tap on a piece that can be picked (a finger down and up
// on the spot, no drag) picks it up and puts it back without a "wrong" sound, and the home button
// goes back to the theme menu the way that game leaves: at once, or (the jigsaw) behind the
// loading screen.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/AutomationClient.h"
#include "tests/support/CaseNames.h"
#include "tests/support/HeadlessEngine.h"

using json = nlohmann::json;
using testsupport::AutomationClient;

namespace {

struct Game {
    const char* menu;
    const char* theme;  // the theme button's path in the menu
    const char* scene;
    std::vector<const char*> before;  // buttons clicked before the pieces come out
    int introFrames;                  // until the pieces can be picked
    const char* piece;                // the pieces' component
    double minX;                      // where pickable pieces wait (screen x), 0: anywhere
    bool throughLoading;
};

const Game kGames[] = {
    {"SubZigsawPuzzleScene",
     "Canvas/Scroll View/Content/Theme_1",
     "GameScene",
     {"Canvas/Choice/PieceButtons/Count4", "Canvas/Choice/Start"},
     10,
     "Puzzle",
     0,
     true},
    {"SubGetDirectionPuzzleScene",
     "Canvas/Scroll View/Content/Theme_1",
     "GetDirectionPuzzleScene",
     {},
     140,
     "TilePuzzle",
     1064,
     false},
    {"SubHideNSeekScene", "Canvas/Scroll View/Content/Theme_0", "HideNSeekScene", {}, 10, "HideNSeekPuzzle", 0, false},
    {"SubObjectPuzzleScene",
     "Canvas/Scroll View/Content/Theme_1",
     "ObjectPuzzleScene",
     {},
     150,
     "ObjectPuzzle",
     0,
     false},
    {"SubStickerPuzzleScene",
     "Canvas/Scroll View/Content/Theme_3",
     "StickerPuzzleScene",
     {},
     10,
     "StickerPuzzle",
     0,
     false},
};

void PrintTo(const Game& g, std::ostream* os) { *os << g.piece; }

bool has(const json& o, const std::string& component) {
    for (auto& c : o["components"])
        if (c == component) return true;
    return false;
}

// The centre on screen of the first shown object with the component (and at or right of minX).
bool findShown(AutomationClient& game, const std::string& component, double minX, double& x, double& y,
               const std::string& name = "") {
    json r = game.request({{"cmd", "tree"}});
    for (auto& o : r["objects"]) {
        if (o["active"] != true || !o["rect"].is_array() || !has(o, component)) continue;
        if (!name.empty() && o["name"] != name) continue;
        double cx = o["rect"][0].get<double>() + o["rect"][2].get<double>() / 2;
        double cy = o["rect"][1].get<double>() + o["rect"][3].get<double>() / 2;
        if (cx < minX) continue;
        x = cx;
        y = cy;
        return true;
    }
    return false;
}

int sounds(const json& events, const std::string& clip) {
    int n = 0;
    for (auto& e : events) n += e.value("kind", "") == "sound" && e.value("clip", "") == clip;
    return n;
}

struct PuzzleKitE2ETest : ::testing::TestWithParam<Game> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Games, PuzzleKitE2ETest, ::testing::ValuesIn(kGames), testsupport::NameFrom<&Game::piece>{});

TEST_P(PuzzleKitE2ETest, ATapIsNoWrongDropAndHomeLeavesForTheThemeMenuItsOwnWay) {
    const Game& g = GetParam();
    testsupport::TempDir data;
    std::string error;
    auto game = AutomationClient::spawn(
        AutomationClient::gameBinary(),
        {"--headless", "--automation", "0", "--first-scene", g.menu, "--seed", "5", "--data-dir", data.path().string()},
        &error);
    ASSERT_TRUE(game) << error;
    game->request({{"cmd", "step"}, {"frames", 3}});
    ASSERT_EQ(game->request({{"cmd", "click"}, {"path", g.theme}})["ok"], true);
    ASSERT_EQ(game->request({{"cmd", "wait"}, {"scene", g.scene}, {"frames", 200}})["ok"], true);
    game->request({{"cmd", "step"}, {"frames", 3}});
    for (const char* button : g.before) {
        ASSERT_EQ(game->request({{"cmd", "click"}, {"path", button}})["ok"], true) << button;
        game->request({{"cmd", "step"}, {"frames", 2}});
    }
    game->request({{"cmd", "step"}, {"frames", g.introFrames}});

    double x = 0, y = 0;
    ASSERT_TRUE(findShown(*game, g.piece, g.minX, x, y)) << "a piece to tap";
    uint64_t mark = game->request({{"cmd", "trace"}, {"since", 0}})["mark"];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(game->request({{"cmd", "tap"}, {"x", x}, {"y", y}})["ok"], true);
        game->request({{"cmd", "step"}, {"frames", 90}});
    }
    json events = game->request({{"cmd", "trace"}, {"since", mark}})["events"];
    EXPECT_EQ(sounds(events, "Sounds/pickup"), 2) << "each tap picked the piece up";
    EXPECT_EQ(sounds(events, "Sounds/wrong"), 0) << "a tap is no drop";

    // The jigsaw's home button shows while the piece count is chosen: back there first.
    if (g.throughLoading) {
        ASSERT_EQ(game->request({{"cmd", "click"}, {"path", "Canvas/Back"}})["ok"], true);
        game->request({{"cmd", "step"}, {"frames", 2}});
    }
    ASSERT_TRUE(findShown(*game, "Button", 0, x, y, "Home"));
    ASSERT_EQ(game->request({{"cmd", "click"}, {"x", x}, {"y", y}})["ok"], true);
    json at = game->request({{"cmd", "wait"}, {"scene", g.menu}, {"frames", 5}});
    if (g.throughLoading) {
        EXPECT_EQ(at["ok"], false) << "behind the loading screen first";
        at = game->request({{"cmd", "wait"}, {"scene", g.menu}, {"frames", 300}});
    }
    EXPECT_EQ(at["ok"], true) << at;
    EXPECT_EQ(game->request({{"cmd", "quit"}})["ok"], true);
    EXPECT_EQ(game->waitForExit(), 0) << game->stderrText();
}
