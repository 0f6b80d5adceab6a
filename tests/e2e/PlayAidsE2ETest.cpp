// The parents' play aids in the built game: choices stored in the data folder before it starts
// (as the parents' page leaves them) lay the sticker board out for the left hand, and a sticker is
// placed with two taps of a finger, through the automation channel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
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

// PP_E2E_PREFS for one test, restored afterwards.
struct EnvPrefs {
    explicit EnvPrefs(const char* choices) {
        if (const char* old = std::getenv("PP_E2E_PREFS")) saved = old;
        ::setenv("PP_E2E_PREFS", choices, 1);
    }
    ~EnvPrefs() {
        if (saved.empty())
            ::unsetenv("PP_E2E_PREFS");
        else
            ::setenv("PP_E2E_PREFS", saved.c_str(), 1);
    }
    std::string saved;
};

// The built game on the first sticker board, with the data folder's stored choices.
std::unique_ptr<AutomationClient> openStickerBoard(const testsupport::TempDir& data) {
    return AutomationClient::spawnGame(
        {.dataDir = data.path().string(), .firstScene = "StickerPuzzleScene", .extra = {"--offline"}});
}

}  // namespace

TEST(PlayAidsE2ETest, LeftHandAndTapToPlaceFromTheStoredChoicesOnAStickerBoard) {
    EnvPrefs prefs("parents_left_hand=1,parents_tap_to_place=1");
    testsupport::TempDir data;
    auto game = openStickerBoard(data);
    ASSERT_TRUE(game);
    ASSERT_EQ(game->request({{"cmd", "step"}, {"frames", 4}})["ok"], true);
    uint64_t mark = 0;
    traceSince(*game, mark);

    auto tree = treeOf(*game);
    const json& column = tree["StickerBoard_0/Scroll View"]["rect"];
    ASSERT_TRUE(column.is_array());
    EXPECT_LT(column[0].get<double>() + column[2].get<double>(), 640) << "the column on the left";

    // The top sticker of the column, tapped, then its place, tapped.
    std::string top;
    for (auto& [path, o] : tree)
        if (path.rfind("StickerBoard_0/Scroll View/PuzzleParent/sticker_", 0) == 0 && o["active"] == true &&
            (top.empty() || o["rect"][1] < tree[top]["rect"][1]))
            top = path;
    ASSERT_FALSE(top.empty());
    const std::string place = "StickerBoard_0/Board/place_" + top.substr(top.rfind('_') + 1);
    ASSERT_TRUE(tree.count(place)) << place;
    EXPECT_GT(tree[place]["rect"][0].get<double>(), column[0].get<double>() + column[2].get<double>());

    json at = centre(tree[top]["rect"]);
    ASSERT_EQ(game->request({{"cmd", "tap"}, {"x", at[0]}, {"y", at[1]}})["ok"], true);
    game->request({{"cmd", "step"}, {"frames", 12}});
    EXPECT_FALSE(treeOf(*game).count(top)) << "picked: out of the column";
    at = centre(tree[place]["rect"]);
    ASSERT_EQ(game->request({{"cmd", "tap"}, {"x", at[0]}, {"y", at[1]}})["ok"], true);
    game->request({{"cmd", "step"}, {"frames", 4}});
    int right = 0, wrong = 0;
    for (auto& e : traceSince(*game, mark)) {
        if (e["kind"] != "sound") continue;
        if (e["clip"] == "Sounds/right") ++right;
        if (e["clip"] == "Sounds/wrong") ++wrong;
    }
    EXPECT_EQ(right, 1) << "stuck on its place";
    EXPECT_EQ(wrong, 0);
}

// The helping hand from the stored choice in the built game: a child who does nothing for the
// idle time sees a glow on a sticker's place; a tap on the backdrop takes it away.
TEST(PlayAidsE2ETest, HelpingHandMarksAStickersPlaceWhenTheChildIsStuckAndGoesAtATap) {
    EnvPrefs prefs("parents_helping_hand=1");
    testsupport::TempDir data;
    auto game = openStickerBoard(data);
    ASSERT_TRUE(game);
    const auto glows = [&] {
        std::vector<json> out;
        for (auto& [path, o] : treeOf(*game))
            if (path.find("PlayAidGlow") != std::string::npos && o["active"] == true) out.push_back(o);
        return out;
    };
    game->request({{"cmd", "step"}, {"frames", 6 * 60}});
    EXPECT_TRUE(glows().empty()) << "not before the idle time";
    game->request({{"cmd", "step"}, {"frames", 3 * 60}});
    auto shown = glows();
    ASSERT_EQ(shown.size(), 1u);
    // Centred on one of the board's places.
    const json at = centre(shown[0]["rect"]);
    bool onPlace = false;
    for (auto& [path, o] : treeOf(*game))
        if (path.rfind("StickerBoard_0/Board/place_", 0) == 0 && o["rect"].is_array()) {
            const json c = centre(o["rect"]);
            onPlace = onPlace || (std::abs(c[0].get<double>() - at[0].get<double>()) < 3 &&
                                  std::abs(c[1].get<double>() - at[1].get<double>()) < 3);
        }
    EXPECT_TRUE(onPlace) << shown[0];
    ASSERT_EQ(game->request({{"cmd", "tap"}, {"x", 640}, {"y", 40}})["ok"], true);
    game->request({{"cmd", "step"}, {"frames", 2}});
    EXPECT_TRUE(glows().empty()) << "gone at the tap";
    EXPECT_EQ(game->request({{"cmd", "quit"}})["ok"], true);
    EXPECT_EQ(game->waitForExit(), 0) << game->stderrText();
}
