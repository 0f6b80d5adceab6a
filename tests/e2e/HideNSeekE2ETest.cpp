// All six hide-and-seek themes played with the mouse through the automation channel on the built
// game: from the theme menu into the sea board, three finds per board (the character that owns the
// shown hiding place, read from the generated board template, dragged onto the board), the praise,
// and the next theme after each, round to the first again.
#include <gtest/gtest.h>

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

namespace {

// Board names in the order the game moves through the themes. Each completes both the template's
// file name and the root node "Canvas_hide_seek_<board>".
const char* const kBoards[] = {"sea", "cheetah", "kidscafe", "market", "halloween", "xmas"};
// Parallel to kBoards by index, holding the resType that the game_play event must carry. The
// strings are compared verbatim and can differ from the board name, as "sea" and "sea_animals" do.
const char* const kResTypes[] = {"sea_animals", "animals", "kids_palyroom", "market", "halloween", "xmas"};

// Character name by hiding place, from the board's generated template.
std::map<int, std::string> ownersOf(const std::string& board) {
    std::ifstream in(std::string(PP_GEN_ASSETS_DIR) + "/Prefabs/hidenseek/Canvas_hide_seek_" + board + ".json");
    // With exceptions off, a missing or malformed file gives a non-object, so the map comes back
    // empty and the caller's size check fails.
    json t = json::parse(in, nullptr, false);
    std::map<int, std::string> out;
    if (!t.is_object()) return out;
    const json& root = t.contains("object") ? t["object"] : t;
    // Two pieces with the same boardIdx overwrite each other, which leaves fewer than the six
    // owners the test demands.
    for (auto& child : root["children"])
        for (auto& c : child["components"])
            if (c["type"] == "HideNSeekPuzzle") out[c.value("boardIdx", -1)] = child["name"];
    return out;
}

}  // namespace

TEST(HideNSeekE2ETest, AllSixThemesPlayedWithTheMouseFromTheThemeMenuRoundToTheFirst) {
    testsupport::TempDir data;
    auto game =
        AutomationClient::spawnGame({.dataDir = data.path().string(), .firstScene = "SubHideNSeekScene", .seed = 3});
    ASSERT_TRUE(game);
    uint64_t mark = 0;
    game->request({{"cmd", "step"}, {"frames", 3}});
    json r = game->request({{"cmd", "click"}, {"path", "Canvas/Scroll View/Content/Theme_0"}});
    ASSERT_EQ(r["ok"], true) << r;
    ASSERT_EQ(game->request({{"cmd", "wait"}, {"scene", "HideNSeekScene"}, {"frames", 300}})["ok"], true);

    for (int theme = 0; theme < 6; ++theme) {
        const std::string board = kBoards[theme];
        SCOPED_TRACE(board);
        auto owners = ownersOf(board);
        ASSERT_EQ(owners.size(), 6u) << "the generated tree holds the board templates";
        const std::string root = "Canvas_hide_seek_" + board;
        ASSERT_EQ(game->request({{"cmd", "wait"}, {"path", root + "/board"}, {"frames", 60}})["ok"], true);
        game->request({{"cmd", "step"}, {"frames", 2}});

        std::vector<int> shown;
        for (int find = 0; find < 3; ++find) {
            auto tree = treeOf(*game);
            int place = -1;
            for (int k = 0; k < 6; ++k)
                if (tree[root + "/board/place_0" + std::to_string(k)]["active"] == true) place = k;
            ASSERT_GE(place, 0);
            shown.push_back(place);
            const std::string piece = root + "/" + owners[place];
            ASSERT_TRUE(tree.count(piece)) << piece;
            r = game->request({{"cmd", "drag"},
                               {"from", centre(tree[piece]["rect"])},
                               {"to", centre(tree[root + "/board"]["rect"])},
                               {"frames", 12},
                               {"input", "mouse"}});
            ASSERT_EQ(r["ok"], true) << r;
            game->request({{"cmd", "step"}, {"frames", 125}});  // the 2 s celebration
        }
        EXPECT_NE(shown[0], shown[1]);
        EXPECT_NE(shown[0], shown[2]);
        EXPECT_NE(shown[1], shown[2]);

        game->request({{"cmd", "step"}, {"frames", 95}});
        EXPECT_EQ(treeOf(*game)["Canvas/Praise"]["active"], true);

        int cheers = 0, wrongs = 0;
        std::string next;
        for (auto& e : traceSince(*game, mark)) {
            if (e["kind"] == "sound" && e["clip"] == "Sounds/cheer") ++cheers;
            if (e["kind"] == "sound" && e["clip"] == "Sounds/wrong") ++wrongs;
        }
        EXPECT_EQ(cheers, 3);
        EXPECT_EQ(wrongs, 0);

        // 3 s of praise, then the scene opens on the next theme.
        game->request({{"cmd", "step"}, {"frames", 185}});
        ASSERT_EQ(game->request({{"cmd", "wait"}, {"scene", "HideNSeekScene"}, {"frames", 30}})["ok"], true);
        game->request({{"cmd", "step"}, {"frames", 2}});
        for (auto& e : traceSince(*game, mark))
            if (e["kind"] == "analytics" && e["name"] == "game_play") next = e["params"]["resType"];
        EXPECT_EQ(next, kResTypes[(theme + 1) % 6]);
    }

    EXPECT_EQ(game->request({{"cmd", "quit"}})["ok"], true);
    EXPECT_EQ(game->waitForExit(), 0) << game->stderrText();
}
