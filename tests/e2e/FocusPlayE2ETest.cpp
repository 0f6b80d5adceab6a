// The whole game without pointing, through the automation channel on the built game: each of the
// five puzzles from its theme menu to the next theme with the keyboard alone and with one switch
// alone (switch play on, the ring stepping by itself), and a controller from the main menu into a
// puzzle and back.
//
// The player knows nothing of a puzzle's answers: with a piece held it tries the places in turn,
// as a child might, so every drop is judged by the puzzle's own rules (a wrong one sends the piece
// home). A puzzle is done when its next theme starts (a second "game_play").
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/AutomationClient.h"
#include "tests/support/CaseNames.h"
#include "tests/support/HeadlessEngine.h"

using json = nlohmann::json;
using testsupport::AutomationClient;

namespace {

constexpr const char* kRest = "FocusRestPlace";
constexpr const char* kStart = "Canvas/Choice/Start";  // the jigsaw's piece-count choice

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class Player {
public:
    enum class Mode { Keys, OneSwitch };

    Player(AutomationClient& game, Mode mode) : g_(game), mode_(mode) {}

    json focus() { return g_.request({{"cmd", "focus"}}); }
    std::string focused() {
        json f = focus();
        return f["path"].is_string() ? f["path"].get<std::string>() : "";
    }
    void step(int frames) { g_.request({{"cmd", "step"}, {"frames", frames}}); }
    json key(const std::string& k) { return g_.request({{"cmd", "key"}, {"key", k}, {"action", "press"}}); }

    // Brings the focus to `path`: Tab presses, or waiting for the ring's own steps.
    bool reach(const std::string& path) {
        for (int i = 0; i < 80; ++i) {
            if (focused() == path) return true;
            if (mode_ == Mode::Keys)
                key("tab");
            else
                step(15);
        }
        return false;
    }
    // Chooses what is focused: Enter, or the one switch (Space).
    void choose() { key(mode_ == Mode::Keys ? "return" : "space"); }

    bool pickable(const std::string& path) {
        json o = g_.request({{"cmd", "find"}, {"path", path}});
        if (!o["ok"].get<bool>()) return false;
        const json components = o["object"]["components"];
        for (auto& c : components)
            if (c == "Focusable") return true;
        return false;
    }

    // The trace events after `mark` (a copy: the answer it comes in is a temporary).
    std::vector<json> events(uint64_t mark) {
        json r = g_.request({{"cmd", "trace"}, {"since", mark}});
        return r["events"].get<std::vector<json>>();
    }
    int plays(uint64_t mark) {
        int n = 0;
        for (auto& e : events(mark))
            if (e.value("kind", "") == "analytics" && e.value("name", "") == "game_play") ++n;
        return n;
    }
    int heard(uint64_t mark, const std::string& part) {
        int n = 0;
        for (auto& e : events(mark))
            if (e.value("kind", "") == "sound" && e.value("clip", "").find(part) != std::string::npos) ++n;
        return n;
    }

    // From a theme menu: the focused theme is chosen, the puzzle played to its next theme.
    // Returns how many pieces were placed.
    int playFromThemeMenu(const std::string& puzzleScene) {
        uint64_t mark = g_.request({{"cmd", "trace"}, {"since", 0}})["mark"];
        step(10);
        if (mode_ == Mode::Keys) key("return");  // the first press shows the ring
        choose();
        EXPECT_EQ(g_.request({{"cmd", "wait"}, {"scene", puzzleScene}, {"frames", 300}})["ok"], true);
        std::map<std::string, int> tries;
        std::string held;
        int placed = 0;
        for (int round = 0; round < 400 && plays(mark) < 2; ++round) {
            json f = focus();
            const json candidates = f["candidates"];
            std::vector<std::string> pieces, places;
            bool holding = false, start = false;
            for (auto& c : candidates) {
                std::string p = c;
                if (endsWith(p, kRest)) holding = true;
                if (p == kStart) start = true;
            }
            if (start) {
                if (reach(kStart)) choose();
                step(30);
                continue;
            }
            for (auto& c : candidates) {
                std::string p = c;
                if (!endsWith(p, kRest) && pickable(p)) (holding ? places : pieces).push_back(p);
            }
            if (holding && !places.empty()) {
                // Try the places in turn: a wrong one sends the piece home, and the next goes on.
                const std::string& place = places[static_cast<size_t>(tries[held]++) % places.size()];
                if (!reach(place)) continue;
                choose();
                step(mode_ == Mode::Keys ? 100 : 40);
                if (focus()["candidates"].dump().find(held) == std::string::npos) ++placed;
            } else if (!holding && !pieces.empty()) {
                // The piece tried least: one that is not wanted yet (a hider not sought) waits.
                held = pieces.front();
                for (auto& p : pieces)
                    if (tries[p] < tries[held]) held = p;
                if (reach(held)) choose();
                step(3);
            } else {
                step(30);  // an intro, a celebration, the praise
            }
        }
        EXPECT_GE(plays(mark), 2) << puzzleScene << ": the next theme never started";
        return placed;
    }

private:
    AutomationClient& g_;
    Mode mode_;
};

struct Case {
    const char* menu;
    const char* puzzle;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.puzzle; }

const Case kPuzzles[] = {{"SubZigsawPuzzleScene", "GameScene"},
                         {"SubGetDirectionPuzzleScene", "GetDirectionPuzzleScene"},
                         {"SubHideNSeekScene", "HideNSeekScene"},
                         {"SubObjectPuzzleScene", "ObjectPuzzleScene"},
                         {"SubStickerPuzzleScene", "StickerPuzzleScene"}};

std::unique_ptr<AutomationClient> start(const testsupport::TempDir& data, const std::string& scene) {
    std::string error;
    auto game = AutomationClient::spawn(AutomationClient::gameBinary(),
                                        {"--headless", "--automation", "0", "--first-scene", scene, "--seed", "5",
                                         "--offline", "--data-dir", data.path().string()},
                                        &error);
    EXPECT_TRUE(game) << error;
    return game;
}

class FocusPlayE2ETest : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(FocusPlayE2ETest, KeyboardAlonePlaysFromTheThemeMenuToTheNextTheme) {
    testsupport::TempDir data;
    auto game = start(data, GetParam().menu);
    ASSERT_TRUE(game);
    Player player(*game, Player::Mode::Keys);
    EXPECT_GE(player.playFromThemeMenu(GetParam().puzzle), 3) << "pieces placed";
    EXPECT_GT(player.heard(0, "Sounds/right") + player.heard(0, "Sounds/cheer") + player.heard(0, "Clip"), 0);
    EXPECT_EQ(game->request({{"cmd", "quit"}})["ok"], true);
    EXPECT_EQ(game->waitForExit(), 0) << game->stderrText();
}

TEST_P(FocusPlayE2ETest, OneSwitchAlonePlaysFromTheThemeMenuToTheNextTheme) {
    testsupport::TempDir data;
    auto game = start(data, GetParam().menu);
    ASSERT_TRUE(game);
    json r = game->request({{"cmd", "focus"}, {"switch", true}, {"interval", 1}, {"switches", 1}});
    ASSERT_EQ(r["switch"], true) << r;
    Player player(*game, Player::Mode::OneSwitch);
    EXPECT_GE(player.playFromThemeMenu(GetParam().puzzle), 3) << "pieces placed";
    EXPECT_EQ(game->request({{"cmd", "quit"}})["ok"], true);
    EXPECT_EQ(game->waitForExit(), 0) << game->stderrText();
}

INSTANTIATE_TEST_SUITE_P(Puzzles, FocusPlayE2ETest, ::testing::ValuesIn(kPuzzles),
                         testsupport::NameFrom<&Case::puzzle>{});

TEST(FocusGamepadE2ETest, ControllerDrivesTheMainMenuIntoAPuzzleAndBack) {
    testsupport::TempDir data;
    auto game = start(data, "MainScene");
    ASSERT_TRUE(game);
    auto pad = [&](const std::string& b) {
        json r = game->request({{"cmd", "gamepad"}, {"button", b}, {"action", "press"}});
        EXPECT_EQ(r["ok"], true) << r;
        game->request({{"cmd", "step"}, {"frames", 20}});
    };
    auto focused = [&] {
        json f = game->request({{"cmd", "focus"}});
        return f["path"].is_string() ? f["path"].get<std::string>() : std::string();
    };
    ASSERT_EQ(game->request({{"cmd", "gamepad"}, {"connect", true}})["ok"], true);
    game->request({{"cmd", "step"}, {"frames", 30}});
    pad("dpad_left");  // shows the ring
    ASSERT_FALSE(focused().empty());
    for (int i = 0; i < 6; ++i) pad("dpad_left");
    EXPECT_EQ(focused(), "Canvas/Scroll View/Content/ThemeJigsaw") << "the strip's first card";
    pad("dpad_right");
    EXPECT_EQ(focused(), "Canvas/Scroll View/Content/ThemeFindRoad");
    pad("a");
    ASSERT_EQ(game->request({{"cmd", "wait"}, {"scene", "SubGetDirectionPuzzleScene"}, {"frames", 300}})["ok"], true);
    game->request({{"cmd", "step"}, {"frames", 10}});
    EXPECT_NE(focused().find("Theme_"), std::string::npos) << "a theme card: " << focused();
    pad("a");
    ASSERT_EQ(game->request({{"cmd", "wait"}, {"scene", "GetDirectionPuzzleScene"}, {"frames", 300}})["ok"], true);
    game->request({{"cmd", "step"}, {"frames", 30}});
    // The stick moves the focus too; B is the back key.
    game->request({{"cmd", "gamepad"}, {"stick", {0.9, 0}}});
    game->request({{"cmd", "step"}, {"frames", 2}});
    game->request({{"cmd", "gamepad"}, {"stick", {0, 0}}});
    pad("b");
    EXPECT_EQ(game->request({{"cmd", "wait"}, {"scene", "MainScene"}, {"frames", 300}})["ok"], true)
        << "B goes back to the main menu";
    // Unplugged, the menu plays on with the mouse as before.
    ASSERT_EQ(game->request({{"cmd", "gamepad"}, {"connect", false}})["ok"], true);
    EXPECT_EQ(game->request({{"cmd", "gamepad"}, {"button", "x_button"}})["ok"], false);
    EXPECT_EQ(game->request({{"cmd", "quit"}})["ok"], true);
    EXPECT_EQ(game->waitForExit(), 0) << game->stderrText();
}

TEST(FocusScreensE2ETest, ConsentScreenIsAnsweredWithTabAndEnterAndOkWaitsForTheThreeTicks) {
    testsupport::TempDir data;
    auto game = start(data, "IntroScene");
    ASSERT_TRUE(game);
    Player player(*game, Player::Mode::Keys);
    const std::string list = "PolicyCanvas/root/checklist/";
    ASSERT_EQ(game->request({{"cmd", "wait"}, {"path", list + "terms/check_btn"}, {"frames", 1200}})["ok"], true);
    player.step(5);
    const char* rows[] = {"privacy", "terms", "terms_app"};
    for (const char* row : rows) {
        json f = player.focus();
        EXPECT_EQ(f["candidates"].dump().find("ok_btn"), std::string::npos) << "OK waits for every tick: " << f;
        ASSERT_TRUE(player.reach(list + row + "/check_btn"));
        player.choose();
    }
    // The OK button is the one left below the list: Down reaches it.
    player.key("down");
    player.key("down");
    std::string ok = player.focused();
    EXPECT_NE(ok.find("ok"), std::string::npos) << ok;
    player.choose();
    EXPECT_EQ(game->request({{"cmd", "wait"}, {"scene", "TitleScene"}, {"frames", 600}})["ok"], true);
    EXPECT_EQ(game->request({{"cmd", "quit"}})["ok"], true);
}

TEST(FocusScreensE2ETest, EscapePutsAHeldPieceBackAndOnlyThenLeavesThePuzzle) {
    testsupport::TempDir data;
    auto game = start(data, "SubGetDirectionPuzzleScene");
    ASSERT_TRUE(game);
    Player player(*game, Player::Mode::Keys);
    player.step(10);
    player.key("return");
    player.key("return");
    ASSERT_EQ(game->request({{"cmd", "wait"}, {"scene", "GetDirectionPuzzleScene"}, {"frames", 300}})["ok"], true);
    player.step(240);  // the board's intro
    std::string piece = player.focused();
    ASSERT_NE(piece.find("/titles/road_"), std::string::npos) << "a new puzzle's focus starts on a piece: " << piece;
    json before = game->request({{"cmd", "find"}, {"path", piece}})["object"]["rect"];
    player.choose();
    player.step(2);
    ASSERT_TRUE(endsWith(player.focused(), kRest)) << "a picked piece starts over its rest place";
    player.key("tab");  // carried over the next place
    json carried = game->request({{"cmd", "find"}, {"path", piece}})["object"]["rect"];
    EXPECT_NE(carried, before);
    player.key("escape");
    player.step(60);
    EXPECT_EQ(game->request({{"cmd", "scene"}})["scene"], "GetDirectionPuzzleScene");
    EXPECT_EQ(game->request({{"cmd", "find"}, {"path", piece}})["object"]["rect"], before) << "home again";
    EXPECT_TRUE(player.pickable(piece));
    player.key("escape");
    EXPECT_EQ(game->request({{"cmd", "wait"}, {"scene", "SubGetDirectionPuzzleScene"}, {"frames", 300}})["ok"] ||
                  game->request({{"cmd", "wait"}, {"scene", "MainScene"}, {"frames", 300}})["ok"],
              true)
        << "then Escape is the back key";
    EXPECT_EQ(game->request({{"cmd", "quit"}})["ok"], true);
}
