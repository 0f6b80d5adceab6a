// A whole 24-piece jigsaw board played through the automation channel on the built game: from
// the jigsaw theme menu into the game, every piece dragged from the list onto its place by reading
// the scene tree and the cutter's layout file, the praise, and the next board at the same count.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/AutomationClient.h"
#include "tests/support/HeadlessEngine.h"

using json = nlohmann::json;
using testsupport::AutomationClient;
using testsupport::centre;
using testsupport::traceSince;
using testsupport::treeOf;

// Played once with a finger and once with the mouse (the menus are clicked with the mouse both times).
class JigsawE2ETest : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Input, JigsawE2ETest, ::testing::Values("touch", "mouse"),
                         [](const auto& info) { return info.param; });

TEST_P(JigsawE2ETest, AWholeTwentyFourPieceBoardFromTheThemeMenuToTheNextBoard) {
    std::ifstream in(std::string(PP_GEN_ASSETS_DIR) + "/Data/jigsaw/24.json");
    json layout = json::parse(in, nullptr, false);
    ASSERT_TRUE(layout.is_object()) << "the generated tree holds the cutter's layout files";

    testsupport::TempDir data;
    auto game = AutomationClient::spawnGame({.dataDir = data.path().string(), .firstScene = "SubZigsawPuzzleScene"});
    ASSERT_TRUE(game);
    uint64_t mark = 0;
    ASSERT_EQ(game->request({{"cmd", "step"}, {"frames", 3}})["ok"], true);

    // The third theme card, in view at the start: board 2.
    json r = game->request({{"cmd", "click"}, {"path", "Canvas/Scroll View/Content/Theme_2"}});
    ASSERT_EQ(r["ok"], true) << r;
    r = game->request({{"cmd", "wait"}, {"scene", "GameScene"}, {"frames", 10}});
    ASSERT_EQ(r["ok"], true) << r;
    game->request({{"cmd", "step"}, {"frames", 3}});
    ASSERT_EQ(game->request({{"cmd", "click"}, {"path", "Canvas/Choice/PieceButtons/Count24"}})["ok"], true);
    game->request({{"cmd", "step"}, {"frames", 2}});
    ASSERT_EQ(game->request({{"cmd", "click"}, {"path", "Canvas/Choice/Start"}})["ok"], true);
    game->request({{"cmd", "step"}, {"frames", 2}});

    int placed = 0;
    for (int round = 0; round < 40; ++round) {
        auto tree = treeOf(*game);
        // The piece at the top of the list is always in view: placed pieces leave it and it closes up.
        std::vector<std::string> listed;
        for (auto& [path, o] : tree)
            if (path.rfind("Canvas/Scroll View/List/Piece_", 0) == 0 && o["active"] == true && !o["rect"].is_null())
                listed.push_back(path);
        if (listed.empty()) break;
        auto top = *std::min_element(listed.begin(), listed.end(),
                                     [&](auto& a, auto& b) { return tree[a]["rect"][1] < tree[b]["rect"][1]; });
        int index = std::stoi(top.substr(top.rfind('_') + 1));
        const json& board = tree["Canvas/BoardArea/Board"]["rect"];
        const json& box = layout["pieces"][static_cast<size_t>(index)]["rect"];
        double sx = board[2].get<double>() / 960, sy = board[3].get<double>() / 600;
        json to = {board[0].get<double>() + (box[0].get<double>() + box[2].get<double>() / 2) * sx,
                   board[1].get<double>() + (box[1].get<double>() + box[3].get<double>() / 2) * sy};
        r = game->request(
            {{"cmd", "drag"}, {"from", centre(tree[top]["rect"])}, {"to", to}, {"frames", 12}, {"input", GetParam()}});
        ASSERT_EQ(r["ok"], true) << r;
        game->request({{"cmd", "step"}, {"frames", 2}});
        ASSERT_FALSE(treeOf(*game).count(top)) << top << " was not placed";
        ++placed;
    }
    EXPECT_EQ(placed, 24);

    int right = 0, wrong = 0, plays = 0;
    for (auto& e : traceSince(*game, mark)) {
        if (e["kind"] == "sound" && e["clip"] == "Sounds/right") ++right;
        if (e["kind"] == "sound" && e["clip"] == "Sounds/wrong") ++wrong;
        if (e["kind"] == "analytics" && e["name"] == "game_play") {
            ++plays;
            EXPECT_EQ(e["params"]["resType"], "24_school_shark");
        }
    }
    EXPECT_EQ(right, 24);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(plays, 1);

    // Praise after 1.2 s, for 4 s; then the choice of the next board, at 24 pieces.
    game->request({{"cmd", "step"}, {"frames", 80}});
    EXPECT_EQ(treeOf(*game)["Canvas/Praise"]["active"], true);
    game->request({{"cmd", "step"}, {"frames", 250}});
    auto tree = treeOf(*game);
    EXPECT_EQ(tree["Canvas/Praise"]["active"], false);
    EXPECT_EQ(tree["Canvas/Choice"]["active"], true);
    EXPECT_EQ(tree["Canvas/BoardArea/ChoicePuzzle/Layout_24"]["active"], true);
    bool praised = false;
    for (auto& e : traceSince(*game, mark))
        if (e["kind"] == "sound" && e["clip"].get<std::string>().find("praise") != std::string::npos) praised = true;
    EXPECT_TRUE(praised);
    ASSERT_EQ(game->request({{"cmd", "click"}, {"path", "Canvas/Choice/Start"}})["ok"], true);
    bool next = false;
    for (auto& e : traceSince(*game, mark))
        if (e["kind"] == "analytics" && e["name"] == "game_play") next = e["params"]["resType"] == "24_dino_shark";
    EXPECT_TRUE(next) << "board 3 follows board 2";

    EXPECT_EQ(game->request({{"cmd", "quit"}})["ok"], true);
    EXPECT_EQ(game->waitForExit(), 0) << game->stderrText();
}
