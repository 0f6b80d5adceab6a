// One whole sticker theme played with the mouse through the automation channel on the built game:
// from the sticker theme menu into a dino board, every sticker dragged from the top of the column
// onto its place (read from the scene tree), the page turns between the theme's three boards, the
// praise after the third, and the next theme's board.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/AutomationClient.h"
#include "tests/support/HeadlessEngine.h"

using json = nlohmann::json;
using testsupport::AutomationClient;
using testsupport::centre;
using testsupport::traceSince;
using testsupport::treeOf;

namespace {

std::string after(const std::string& s, const std::string& marker) {
    auto at = s.find(marker);
    return at == std::string::npos ? "" : s.substr(at + marker.size());
}

// Drags every sticker of the board on screen onto its place, the top one of the column first.
// Returns how many were placed.
int playBoard(AutomationClient& game) {
    int placed = 0;
    for (int round = 0; round < 12; ++round) {
        auto tree = treeOf(game);
        std::string top;
        for (auto& [path, o] : tree) {
            if (path.find("/Scroll View/PuzzleParent/sticker_") == std::string::npos || o["active"] != true ||
                o["rect"].is_null())
                continue;
            if (top.empty() || o["rect"][1] < tree[top]["rect"][1]) top = path;
        }
        if (top.empty()) break;
        std::string board = top.substr(0, top.find('/'));
        std::string place = board + "/Board/place_" + after(top, "sticker_");
        if (!tree.count(place)) {
            ADD_FAILURE() << "no " << place;
            break;
        }
        json r = game.request({{"cmd", "drag"},
                               {"from", centre(tree[top]["rect"])},
                               {"to", centre(tree[place]["rect"])},
                               {"frames", 14},
                               {"input", "mouse"}});
        if (r["ok"] != true) {
            ADD_FAILURE() << r;
            break;
        }
        game.request({{"cmd", "step"}, {"frames", 2}});
        if (treeOf(game).count(top)) {  // a placed sticker has left the column
            ADD_FAILURE() << top << " was not placed";
            break;
        }
        ++placed;
    }
    return placed;
}

}  // namespace

TEST(StickerE2ETest, AWholeDinoThemeWithTheMouseFromTheMenuToTheNextTheme) {
    testsupport::TempDir data;
    auto game = AutomationClient::spawnGame({.dataDir = data.path().string(), .firstScene = "SubStickerPuzzleScene"});
    ASSERT_TRUE(game);
    uint64_t mark = 0;
    ASSERT_EQ(game->request({{"cmd", "step"}, {"frames", 3}})["ok"], true);
    json r = game->request({{"cmd", "click"}, {"path", "Canvas/Scroll View/Content/Theme_3"}});
    ASSERT_EQ(r["ok"], true) << r;
    r = game->request({{"cmd", "wait"}, {"scene", "StickerPuzzleScene"}, {"frames", 10}});
    ASSERT_EQ(r["ok"], true) << r;
    game->request({{"cmd", "step"}, {"frames", 3}});

    std::vector<std::string> boards;
    int stickers = 0;
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        int placed = playBoard(*game);
        EXPECT_GE(placed, 5);
        stickers += placed;
        // 1.5 s after the last sticker: a page turn and the next board, or the praise.
        game->request({{"cmd", "step"}, {"frames", 100}});
        if (b == 2) {
            EXPECT_EQ(treeOf(*game)["PraiseCanvas/Praise"]["active"], true);
            game->request({{"cmd", "step"}, {"frames", 185}});
        }
        for (auto& e : traceSince(*game, mark)) {
            if (e["kind"] == "analytics" && e["name"] == "game_play") boards.push_back(e["params"]["resType"]);
            if (e["kind"] == "sound" && e["clip"] == "Sounds/wrong") {
                ADD_FAILURE() << "a wrong drop";
            }
            if (e["kind"] == "sound" && e["clip"] == "Sounds/pageTurn") {
                EXPECT_LT(b, 2) << "no page turn at the praise";
            }
        }
    }
    game->request({{"cmd", "step"}, {"frames", 3}});
    for (auto& e : traceSince(*game, mark))
        if (e["kind"] == "analytics" && e["name"] == "game_play") boards.push_back(e["params"]["resType"]);

    // The three boards of the dino theme, each once, then the animal theme.
    ASSERT_EQ(boards.size(), 4u) << ::testing::PrintToString(boards);
    std::set<std::string> dino(boards.begin(), boards.begin() + 3);
    EXPECT_EQ(dino, (std::set<std::string>{"1_dino", "2_dino", "3_dino"}));
    EXPECT_EQ(after(boards[3], "_"), "animal");
    EXPECT_EQ(boards[3].substr(0, 1), boards[2].substr(0, 1)) << "the same position in the next theme";
    EXPECT_GE(stickers, 15);
    EXPECT_EQ(treeOf(*game)["PraiseCanvas/Praise"]["active"], false);

    EXPECT_EQ(game->request({{"cmd", "quit"}})["ok"], true);
    EXPECT_EQ(game->waitForExit(), 0) << game->stderrText();
}
