// Two objects of the object puzzle played with the mouse through the automation channel on the
// built game: from the object menu into the alligator, every part dragged onto its place by
// reading the scene tree, the ending with its sound and the praise, the rabbit that follows,
// played the same way, and home back to the object menu.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/AutomationClient.h"
#include "tests/support/HeadlessEngine.h"

using json = nlohmann::json;
using testsupport::AutomationClient;
using testsupport::traceSince;
using testsupport::treeOf;

namespace {

// Drags every part of the shown object onto its place with the mouse; returns how many went in.
int playObject(AutomationClient& game) {
    const std::string objects = "Canvas_Object/objects/", targets = "Canvas_Object/targets/";
    std::vector<std::string> parts;
    for (auto& [path, o] : treeOf(game))
        if (path.rfind(objects, 0) == 0 && path.find('/', objects.size()) == std::string::npos) parts.push_back(path);
    int placed = 0;
    for (const std::string& part : parts) {
        // "part_03_tail" belongs to "target_03".
        std::string target = targets + "target_" + part.substr(objects.size() + 5, 2);
        json r =
            game.request({{"cmd", "drag"}, {"fromPath", part}, {"toPath", target}, {"frames", 12}, {"input", "mouse"}});
        EXPECT_EQ(r["ok"], true) << r;
        game.request({{"cmd", "step"}, {"frames", 3}});
        if (!treeOf(game).count(part)) ++placed;
    }
    return placed;
}

}  // namespace

TEST(ObjectPuzzleE2ETest, TwoObjectsWithTheMouseFromTheMenuAndHomeAgain) {
    testsupport::TempDir data;
    auto game = AutomationClient::spawnGame({.dataDir = data.path().string(), .firstScene = "SubObjectPuzzleScene"});
    ASSERT_TRUE(game);
    uint64_t mark = 0;
    game->request({{"cmd", "step"}, {"frames", 3}});
    json r = game->request({{"cmd", "click"}, {"path", "Canvas/Scroll View/Content/Theme_1"}});
    ASSERT_EQ(r["ok"], true) << r;
    r = game->request({{"cmd", "wait"}, {"scene", "ObjectPuzzleScene"}, {"frames", 200}});
    ASSERT_EQ(r["ok"], true) << r;

    const char* names[] = {"alligator", "rabbit", "elephant"};
    const char* sounds[] = {"fx_alligator", "fx_rabbit"};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(names[k]);
        game->request({{"cmd", "step"}, {"frames", 120}});  // the intro
        auto tree = treeOf(*game);
        int count = 0;
        for (auto& [path, o] : tree)
            if (path.rfind("Canvas_Object/targets/target_", 0) == 0) ++count;
        ASSERT_GE(count, 4);
        EXPECT_EQ(playObject(*game), count);

        int right = 0, wrong = 0;
        std::vector<std::string> plays;
        bool objectSound = false, praised = false, reloaded = false;
        game->request({{"cmd", "step"}, {"frames", 500}});
        for (auto& e : traceSince(*game, mark)) {
            std::string clip = e.value("clip", "");
            if (e["kind"] == "sound" && clip == "Sounds/right") ++right;
            if (e["kind"] == "sound" && clip == "Sounds/wrong") ++wrong;
            if (e["kind"] == "sound" && clip.find(sounds[k]) != std::string::npos) objectSound = true;
            if (e["kind"] == "sound" && clip.find("praise") != std::string::npos) praised = true;
            if (e["kind"] == "scene" && e["name"] == "ObjectPuzzleScene") reloaded = true;
            if (e["kind"] == "analytics" && e["name"] == "game_play") plays.push_back(e["params"]["resType"]);
        }
        EXPECT_EQ(right, count);
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(objectSound);
        EXPECT_TRUE(praised);
        EXPECT_TRUE(reloaded) << "the next object follows";
        // The first round's trace also holds the entry from the menu.
        std::vector<std::string> want = {names[k + 1]};
        if (k == 0) want.insert(want.begin(), names[0]);
        EXPECT_EQ(plays, want);
    }

    ASSERT_EQ(game->request({{"cmd", "click"}, {"path", "Canvas/Home"}})["ok"], true);
    r = game->request({{"cmd", "wait"}, {"scene", "SubObjectPuzzleScene"}, {"frames", 300}});
    EXPECT_EQ(r["ok"], true) << r;
    EXPECT_EQ(game->request({{"cmd", "quit"}})["ok"], true);
    EXPECT_EQ(game->waitForExit(), 0) << game->stderrText();
}
