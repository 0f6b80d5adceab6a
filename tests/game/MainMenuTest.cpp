// The main menu scene through the real engine, headless: the first-entry event popup request, the
// strip memory across a board and back, the focus growth of the buttons, where every button leads
// and the information button behind the parental gate.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <sstream>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/DrawList.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/ScrollRect.h"
#include "game/base/GameData.h"
#include "game/host/KVSceneController.h"
#include "game/scenes/ContentOldPosController.h"
#include "game/scenes/MainBtn.h"
#include "game/scenes/MainScene.h"
#include "game/services/KVLanguageManager.h"
#include "game/services/Localization.h"
#include "game/telemetry/KVFirebaseManager.h"
#include "platform/Device.h"
#include "platform/ParentalGate.h"
#include "platform/Toast.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/Taps.h"

using namespace Kestrova::Util;

namespace {

// The strip's anchored x that puts button i in the middle of the screen, whatever its width.
constexpr float kSlot = 360;
// The theme buttons hold indexes 0 to 4 and the boards follow from 5, so Board b is at 5 + b.
// Index 0 gives -740, Board0 gives -740 - 5 * 360 = -2540 and Board9 gives -5780.
constexpr float centred(int i) { return -740 - i * kSlot; }
const char* const kContent = "Canvas/Scroll View/Content";

struct MainMenuTest : ::testing::Test {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    uint64_t mark = 0;

    void SetUp() override {
        plat::Device::overrideLocale("en_US.UTF-8");
        KVLanguageManager::resetForTests();
        Localization::Reload();
        // The tests on the first entry and on the chosen board need the run's data as a fresh
        // start has it.
        GameData::reset();
        // The remembered strip positions are static and survive the engine. Left over from another
        // test they would move the strip as soon as the menu loads.
        MainScene::contentsPos = MainScene::oldContentsPos = {0, 0, 0};
        ContentOldPosController::oldPos().clear();
        KVFirebaseRemoteConfigManager::ActivateForTests({});
        KVSceneController::Instance();
        // Taken last, so nothing traced by the setup itself is counted.
        mark = eng::Trace::lastMark();
    }
    void TearDown() override {
        plat::Device::clearOverride();
        KVLanguageManager::resetForTests();
    }

    eng::SceneObject* find(const std::string& path) { return h.engine().world().find(path); }
    eng::SceneObject* content() { return find(kContent); }
    void loadMain() {
        ASSERT_TRUE(eng::SceneManager::loadNow("MainScene"));
        h.step(2);
    }
    bool waitScene(const std::string& name, int frames = 240) {
        for (int i = 0; i < frames; ++i) {
            if (eng::SceneManager::activeSceneName() == name && !KVSceneController::isLoading()) return true;
            h.step();
        }
        return false;
    }
    // Screen points are pixels from the top-left corner, as a screenshot shows them.
    void touch(eng::TouchPhase phase, eng::Vec2 p) { eng::Input::injectTouch(0, phase, testsupport::inputOf(p)); }
    void tapAt(eng::Vec2 p) {
        touch(eng::TouchPhase::Began, p);
        h.step();
        touch(eng::TouchPhase::Ended, p);
        h.step();
    }
    void tap(const std::string& path) { testsupport::tapPath(h, path); }
    // A finger drags the strip sideways and lets go; then the strip coasts to a stop.
    void swipe(float fromX, float toX) {
        touch(eng::TouchPhase::Began, {fromX, 410});
        h.step();
        for (int i = 1; i <= 12; ++i) {
            touch(eng::TouchPhase::Moved, {fromX + (toX - fromX) * i / 12, 410});
            h.step();
        }
        touch(eng::TouchPhase::Ended, {toX, 410});
        h.step(240);
    }
    void pressBack() {
        eng::Input::injectKey(eng::Key::Escape, true);
        h.step();
        eng::Input::injectKey(eng::Key::Escape, false);
        h.step();
    }
    // Moves the strip as a scroll would (its anchored position, the scroll view's unit).
    void placeStrip(float x) { content()->setAnchoredPosition({x, content()->anchoredPosition().y}); }
    // The board button nearest the middle of the screen.
    std::string boardNearTheMiddle() {
        std::string best;
        float bestDist = 1e9f;
        for (int b = 0; b < 14; ++b) {
            std::string path = std::string(kContent) + "/Board" + std::to_string(b);
            auto r = h.engine().screenRectOf(find(path));
            if (r && std::abs(r->center().x - 640) < bestDist) {
                bestDist = std::abs(r->center().x - 640);
                best = path;
            }
        }
        return best;
    }
    int count(const std::string& kind, const std::string& field, const std::string& value) {
        int n = 0;
        for (auto& e : eng::Trace::since(mark))
            if (e.kind == kind && e.data.contains(field) && e.data[field].is_string() &&
                e.data[field].get<std::string>().find(value) != std::string::npos)
                ++n;
        return n;
    }
    // Answers the open gate ("Type six times four"), rightly or not, on its keys.
    void answerGate(bool right) {
        static const std::map<std::string, int> numbers = {{"three", 3}, {"four", 4},  {"five", 5}, {"six", 6},
                                                           {"seven", 7}, {"eight", 8}, {"nine", 9}};
        std::istringstream in(plat::ParentalGate::questionText());
        std::string w;
        int product = 1, found = 0;
        while (in >> w)
            if (auto it = numbers.find(w); it != numbers.end()) product *= it->second, ++found;
        ASSERT_EQ(found, 2) << plat::ParentalGate::questionText();
        for (char c : std::to_string(right ? product : product + 1))
            tap(std::string("ParentalGate/Panel/Keys/Key") + c);
        tap("ParentalGate/Panel/OK");
    }
};

}  // namespace

TEST_F(MainMenuTest, TheFirstEntryOfARunAsksForTheEventPopupsOnce) {
    loadMain();
    EXPECT_EQ(count("log", "text", "[EventPopup]"), 1);
    // Loading the scene uses up the first-entry flag, which is why the second load in the same run
    // adds no request.
    EXPECT_FALSE(GameData::firstMainSceneEnter);
    loadMain();
    EXPECT_EQ(count("log", "text", "[EventPopup]"), 1);
    EXPECT_EQ(count("sound", "clip", "Sounds/bgm/main"), 1) << "the same music goes on, not restarted";
}

// The strip's place is remembered when a board is chosen. Each round goes to a board and back,
// then to a theme menu and back, and the second round starts from the place the first one
// restored, so a memory that works only once would be caught.
TEST_F(MainMenuTest, AReturnFromABoardPutsTheStripWhereItWasTwiceInARow) {
    loadMain();
    float sceneX = content()->localPosition().x;
    for (float swipeTo : {260.0f, 520.0f}) {
        swipe(1000, swipeTo);
        // Read after the strip has come to rest; this is the place that both returns have to
        // restore.
        float chosenAt = content()->localPosition().x;
        // The strip must have moved clearly to the left, or coming back to the same place would
        // prove nothing.
        ASSERT_LT(chosenAt, sceneX - 200) << "the swipe moved the strip";
        std::string board = boardNearTheMiddle();
        tap(board);
        ASSERT_TRUE(waitScene("GameScene"));
        // The number is cut from the end of the path: the five letters of "Board" are skipped, so
        // ".../Board7" gives 7.
        EXPECT_EQ(GameData::curBoardIndex, std::stoi(board.substr(board.rfind("Board") + 5)));
        pressBack();
        ASSERT_TRUE(waitScene("MainScene"));
        h.step(2);
        EXPECT_FLOAT_EQ(content()->localPosition().x, chosenAt) << "back from " << board;

        // Away through a theme menu and back without choosing: the strip stands there again.
        swipe(300, 900);
        // The scene is asked directly, with no button tapped. The strip was swiped away just
        // before, and since that place was not recorded, the return goes to the one kept from the
        // board.
        find("MainScene")->getComponent<MainScene>()->DoSubScene("SubHideNSeekScene");
        ASSERT_TRUE(waitScene("SubHideNSeekScene"));
        pressBack();
        ASSERT_TRUE(waitScene("MainScene"));
        h.step(2);
        EXPECT_FLOAT_EQ(content()->localPosition().x, chosenAt);
        // The next swipe starts here, so its distance is measured from here.
        sceneX = chosenAt;
    }
}

TEST_F(MainMenuTest, AButtonLeavingTheFocusBeforeItsGrowEndsShrinksFromItsScale) {
    struct Case {
        const char* name;
        int stripIndex;
        // Boards and theme buttons are built at different scales: a board grows from 0.6 to 0.7, a
        // theme button from 40 to 45.
        float rest, focused;
    } cases[] = {{"Board0", 5, 0.6f, 0.7f}, {"ThemeSticker", 4, 40, 45}};
    loadMain();
    // Slow motion, so the grow spans several frames (it runs on scaled time).
    eng::Time::setTimeScale(0.25f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::SceneObject* b = find(std::string(kContent) + "/" + c.name);
        ASSERT_NE(b, nullptr);
        float middle = centred(c.stripIndex);
        // Two slots off, the button is well out of focus. The frames that follow let it settle at
        // its rest scale, which the test needs as its starting point.
        placeStrip(middle + 2 * kSlot);
        h.step(60);
        ASSERT_FLOAT_EQ(b->localScale().x, c.rest);
        uint64_t before = eng::Trace::lastMark();
        placeStrip(middle);
        // At quarter speed three frames leave the grow unfinished. The checks below want it begun
        // but less than half done: for Board0 above 0.6 and below 0.65.
        h.step(3);
        float growing = b->localScale().x;
        EXPECT_GT(growing, c.rest);
        EXPECT_LT(growing, c.rest + (c.focused - c.rest) / 2);
        // One entry into focus gives one sound; a second would mean that the grow was started
        // again.
        int grows = 0;
        for (auto& e : eng::Trace::since(before))
            if (e.kind == "sound" && e.data["clip"] == "Sounds/scaleClip") ++grows;
        EXPECT_EQ(grows, 1) << "the grow sound";
        placeStrip(middle + 2 * kSlot);
        float last = growing + 1e-5f;  // the exit frame's grow step and the first shrink step cancel
        for (int frame = 0; frame < 60; ++frame) {
            h.step();
            // Each frame is compared with the one before, so the button may hold or shrink but
            // never grow again. A jump to the full focus scale before shrinking would fail here.
            EXPECT_LE(b->localScale().x, last) << "frame " << frame << " after leaving";
            last = b->localScale().x;
        }
        EXPECT_FLOAT_EQ(b->localScale().x, c.rest);
        EXPECT_FLOAT_EQ(b->localScale().y, c.rest);
    }
    // The time scale is static, so it is put back for the tests that follow.
    eng::Time::setTimeScale(1);
}

TEST_F(MainMenuTest, AFocusedButtonRestsAtItsFocusScaleAndShowsItsFocusLook) {
    loadMain();
    // This button has index 1 on the strip. Its parts are looked up once and stay valid, as the
    // scene is not loaded again in this test.
    eng::SceneObject* theme = find(std::string(kContent) + "/ThemeFindRoad");
    eng::SceneObject* cheer = theme->find("Character/Cheer");
    eng::SceneObject* sparkles = theme->find("Twinkles");
    // Index 3 is two slots away, so the unfocused look is checked first: no cheer, no sparkles,
    // rest scale.
    placeStrip(centred(3));
    h.step(10);
    EXPECT_FALSE(cheer->activeSelf());
    EXPECT_FALSE(sparkles->activeSelf());
    EXPECT_FLOAT_EQ(theme->localScale().x, 40);
    placeStrip(centred(1));
    // Time for the grow from 40 to 45 to finish, since the scale is compared with its final value.
    h.step(30);
    EXPECT_TRUE(cheer->activeSelf());
    EXPECT_TRUE(sparkles->activeSelf());
    EXPECT_FLOAT_EQ(theme->localScale().x, 45);
    EXPECT_FALSE(theme->find("Character/Idle")->activeSelf()) << "the pop animation shows the cheering pose alone";
}

// On the window's idle pose clock (20 poses a second), an idle card's character floats by whole
// draw pixels and its badge sways by turns a pixel apart at its corners, so most poses show what
// is on screen already; its clip time still runs at full pace. The focused card hops as its clip
// poses it.
TEST_F(MainMenuTest, IdleCardsChangeByWholePixelsOnTheIdleClock) {
    struct Restore {
        ~Restore() { eng::Animator::setLoopPoseRate(0); }
    } restore;
    eng::Animator::setLoopPoseRate(20);
    loadMain();
    placeStrip(centred(1));
    h.step(60);  // ThemeFindRoad focused, its pop played out
    struct Card {
        const char* name;
        bool focused;
        eng::SceneObject *character = nullptr, *badge = nullptr;
        eng::Animator* anim = nullptr;
        float firstY = 0, lastY = 0, lastTurn = 0, lastTime = 0;
        int moves = 0, turns = 0;
    } cards[] = {{"ThemeFindRoad", true}, {"ThemeJigsaw", false}, {"ThemeHideNSeek", false}};
    auto topOf = [&](const eng::SceneObject* o) { return h.engine().screenRectOf(o)->y; };
    for (Card& c : cards) {
        eng::SceneObject* theme = find(std::string(kContent) + "/" + c.name);
        ASSERT_NE(theme, nullptr) << c.name;
        c.character = theme->find("Character");
        c.badge = theme->find("Badge");
        c.anim = theme->getComponent<eng::Animator>();
        ASSERT_TRUE(c.character && c.badge && c.anim) << c.name;
        c.firstY = c.lastY = topOf(c.character);
        c.lastTurn = c.badge->localRotation();
        c.lastTime = c.anim->getCurrentStateInfo(0).normalizedTime;
    }
    const int frames = 120;  // one cycle of the idle clip
    for (int f = 0; f < frames; ++f) {
        h.step();
        for (Card& c : cards) {
            SCOPED_TRACE(std::string(c.name) + ", frame " + std::to_string(f));
            const eng::AnimatorStateInfo info = c.anim->getCurrentStateInfo(0);
            EXPECT_TRUE(info.isName(c.focused ? "focus" : "idle"));
            EXPECT_NEAR((info.normalizedTime - c.lastTime) * info.length, eng::Time::deltaTime(), 1e-4f);
            c.lastTime = info.normalizedTime;
            const float y = topOf(c.character), turn = c.badge->localRotation();
            if (y != c.lastY) ++c.moves;
            if (turn != c.lastTurn) ++c.turns;
            if (!c.focused) {
                EXPECT_NEAR(y - c.firstY, std::round(y - c.firstY), 1e-3f) << "whole pixels";
                if (turn != c.lastTurn) {
                    // The badge is 84 px across at rest: its corners 59 px from its middle.
                    const float cornerMove =
                        std::fabs(turn - c.lastTurn) * eng::kDegToRad * 0.5f * 84 * std::sqrt(2.0f);
                    EXPECT_NEAR(cornerMove, 1.0f, 0.05f) << "a pixel at the corners";
                }
            }
            c.lastY = y;
            c.lastTurn = turn;
        }
    }
    for (const Card& c : cards) {
        SCOPED_TRACE(c.name);
        if (c.focused) {
            EXPECT_GT(c.moves, frames / 6) << "the focused card hops on every pose";
        } else {
            // 6 px up and down, 8 degrees each way: a dozen and a half steps, not the clip's 40 poses.
            EXPECT_GE(c.moves, 10) << "the float goes on";
            EXPECT_LE(c.moves, 13);
            EXPECT_GE(c.turns, 12) << "the sway goes on";
            EXPECT_LE(c.turns, 20);
        }
    }
}

TEST_F(MainMenuTest, EveryThemeButtonLeadsToItsMenu) {
    // Listed in strip order, so the index in this table is also the one that centred takes.
    const std::pair<const char*, const char*> themes[] = {{"ThemeJigsaw", "SubZigsawPuzzleScene"},
                                                          {"ThemeFindRoad", "SubGetDirectionPuzzleScene"},
                                                          {"ThemeHideNSeek", "SubHideNSeekScene"},
                                                          {"ThemeObjectPuzzle", "SubObjectPuzzleScene"},
                                                          {"ThemeSticker", "SubStickerPuzzleScene"}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(themes[i].first);
        // The round before ended in a theme menu, so the main menu has to be loaded again.
        loadMain();
        placeStrip(centred(i));
        h.step(10);
        // A mark for each round, because count() would add up the sounds of the earlier ones.
        uint64_t before = eng::Trace::lastMark();
        tap(std::string(kContent) + "/" + themes[i].first);
        // One more frame is enough: a theme menu opens at once, without the loading screen that a
        // board gets.
        h.step();
        EXPECT_EQ(eng::SceneManager::activeSceneName(), themes[i].second);
        int movers = 0;
        for (auto& e : eng::Trace::since(before))
            if (e.kind == "sound" && e.data["clip"] == "Sounds/mover") ++movers;
        EXPECT_EQ(movers, 1);
    }
}

TEST_F(MainMenuTest, ABoardButtonStartsItsBoardBehindTheLoadingScreen) {
    loadMain();
    placeStrip(centred(5 + 9));  // Board9
    h.step(10);
    tap(std::string(kContent) + "/Board9");
    EXPECT_TRUE(KVSceneController::isLoading());
    EXPECT_EQ(GameData::curBoardIndex, 9);
    // The strip's place is stored at the tap, before the scene changes. The return from the board
    // depends on it.
    EXPECT_EQ(MainScene::oldContentsPos, content()->localPosition());
    EXPECT_EQ(count("sound", "clip", "Sounds/puzzle"), 1);
    EXPECT_TRUE(waitScene("GameScene"));
}

// The button is tapped twice, and first a wrong and then a right answer is given. A wrong answer
// closes the gate and must not ask for the popup.
TEST_F(MainMenuTest, TheInformationButtonAsksTheParentalGateFirst) {
    loadMain();
    tap("Canvas/InfoButton");
    // The tap is recorded before the gate is answered.
    EXPECT_EQ(count("analytics", "name", "info_tap"), 1);
    ASSERT_TRUE(plat::ParentalGate::isOpen());
    answerGate(false);
    EXPECT_FALSE(plat::ParentalGate::isOpen());
    EXPECT_EQ(count("log", "text", MainScene::kInfoPopupTemplate), 0) << "a failed gate leaves everything as it was";
    // This one belongs to the tap on the button; the failed gate adds none.
    EXPECT_EQ(count("sound", "clip", "Sounds/mover"), 1);

    tap("Canvas/InfoButton");
    answerGate(true);
    // The total has gone from one to three: one for the second tap and one for the popup after the
    // passed gate.
    EXPECT_EQ(count("sound", "clip", "Sounds/mover"), 3);
    // The popup's template comes later; until then the loader reports it missing.
    bool shown = find("PopupLoginInfo_landscape") != nullptr;
    // Either the popup is on the screen or the loader has logged its absence once; both show that
    // the passed gate asked for it.
    EXPECT_TRUE(shown || count("log", "text", "PopupLoginInfo_landscape 이(가) 존재하지 않습니다.") == 1);
}

// On a desktop the gate takes the keyboard as its pad: digits type, Backspace deletes, Enter is OK.
TEST_F(MainMenuTest, TheGateTakesDigitsBackspaceAndEnterFromTheKeyboard) {
    auto key = [&](eng::Key k) {
        eng::Input::injectKey(k, true);
        h.step();
        eng::Input::injectKey(k, false);
        h.step();
    };
    // Counts up from Digit0, so the digit keys have to follow one another in the enum: '7' becomes
    // Digit0 + 7.
    auto digit = [](char c) { return static_cast<eng::Key>(static_cast<int>(eng::Key::Digit0) + (c - '0')); };
    loadMain();
    tap("Canvas/InfoButton");
    ASSERT_TRUE(plat::ParentalGate::isOpen());
    key(eng::Key::Return);
    EXPECT_TRUE(plat::ParentalGate::isOpen()) << "Enter with nothing typed does nothing";
    key(eng::Key::Digit9);
    key(eng::Key::Digit1);
    EXPECT_EQ(plat::ParentalGate::typedText(), "91");
    key(eng::Key::Backspace);
    key(eng::Key::Backspace);
    // One Backspace more than there are digits: on an empty entry it has to do nothing.
    key(eng::Key::Backspace);
    EXPECT_EQ(plat::ParentalGate::typedText(), "");
    static const std::map<std::string, int> numbers = {{"three", 3}, {"four", 4},  {"five", 5}, {"six", 6},
                                                       {"seven", 7}, {"eight", 8}, {"nine", 9}};
    std::istringstream in(plat::ParentalGate::questionText());
    std::string w;
    int product = 1;
    while (in >> w)
        if (auto it = numbers.find(w); it != numbers.end()) product *= it->second;
    // The entry is empty again by now, so the product is all that Enter submits.
    for (char c : std::to_string(product)) key(digit(c));
    EXPECT_EQ(plat::ParentalGate::typedText(), std::to_string(product));
    key(eng::Key::Return);
    EXPECT_FALSE(plat::ParentalGate::isOpen());
    // The empty value matches any question, so this counts the gates that were opened: one.
    EXPECT_EQ(count("parental_gate", "question", ""), 1);
    // One is from the tap on the button, the other from the passed gate.
    EXPECT_EQ(count("sound", "clip", "Sounds/mover"), 2) << "passed: the information popup's sound";
}

TEST_F(MainMenuTest, TheBackKeyClosesAnOpenGateAndOnlyThenAsksToQuit) {
    loadMain();
    tap("Canvas/InfoButton");
    ASSERT_TRUE(plat::ParentalGate::isOpen());
    // The open gate takes this key press for itself, and the menu must not see it too.
    pressBack();
    EXPECT_FALSE(plat::ParentalGate::isOpen());
    // A few frames more, so that a toast arriving late would still be noticed.
    h.step(10);
    EXPECT_EQ(count("toast", "text", ""), 0);
    pressBack();
    h.step(10);
    // With no gate open the same key reaches the menu, which shows one toast and does not quit
    // yet.
    EXPECT_EQ(count("toast", "text", ""), 1);
    EXPECT_FALSE(h.engine().quitRequested());
}

// The main menu as a fresh run opens it (no strip position kept from before), `frames` in.
static bool openFreshMenu(testsupport::HeadlessEngine& h, int frames) {
    MainScene::contentsPos = MainScene::oldContentsPos = {0, 0, 0};
    ContentOldPosController::oldPos().clear();
    if (!eng::SceneManager::loadNow("MainScene")) return false;
    h.step(frames);
    return true;
}

// Flung to either end, the strip comes to rest with its first or last button in the middle of
// the screen (in focus), whatever the screen's shape.
TEST(MainMenuScreens, TheEndsOfTheStripRestInTheMiddleOnWideAndNarrowScreens) {
    const std::pair<int, int> sizes[] = {{1280, 720},  {1560, 720}, {2340, 1080}, {2520, 1080},
                                         {3240, 1080}, {1024, 768}, {720, 1280}};
    for (auto [w, hgt] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
        testsupport::HeadlessEngine h{{.width = w, .height = hgt, .builtInAssets = true}};
        ASSERT_TRUE(openFreshMenu(h, 2));
        eng::World& world = h.engine().world();
        auto* scroll = world.find("Canvas/Scroll View")->getComponent<eng::ScrollRect>();
        for (auto [fling, button, focused] :
             {std::tuple{40000.0f, "ThemeJigsaw", 45.0f}, std::tuple{-40000.0f, "Board13", 0.7f}}) {
            scroll->setVelocity({fling, 0});
            h.step(240);
            eng::SceneObject* b = world.find(std::string(kContent) + "/" + button);
            EXPECT_FLOAT_EQ(b->localScale().x, focused) << button;
            auto r = h.engine().screenRectOf(b);
            ASSERT_TRUE(r);
            EXPECT_NEAR(r->center().x, w / 2.0f, 2.0f) << button << " rests in the middle";
        }
    }
}

// The wheel over the strip scrolls it sideways, 180 units (half a button's slot) per notch.
TEST_F(MainMenuTest, TheWheelScrollsTheStrip) {
    loadMain();
    float x0 = content()->anchoredPosition().x;
    eng::Input::injectMouse("move", testsupport::inputOf({640, 410}));
    for (int i = 0; i < 2; ++i) {
        eng::Input::injectWheel({0, -1});
        h.step(3);
    }
    h.step(60);
    EXPECT_NEAR(content()->anchoredPosition().x, x0 - 360, 0.01f) << "two notches down: one button to the right";
    EXPECT_FLOAT_EQ(find(std::string(kContent) + "/ThemeObjectPuzzle")->localScale().x, 45)
        << "the next card is in focus";
}

// The open gate's close button sits inside its panel, clear of the menu's corner buttons behind
// it, on every screen shape.
TEST(MainMenuScreens, TheGatesCloseButtonKeepsClearOfTheCornerButtons) {
    const std::pair<int, int> sizes[] = {{1024, 768}, {1280, 720}, {1560, 720}, {2520, 1080}, {720, 1280}};
    for (auto [w, hgt] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
        testsupport::HeadlessEngine h{{.width = w, .height = hgt, .builtInAssets = true}};
        ASSERT_TRUE(eng::SceneManager::loadNow("MainScene"));
        h.step(2);
        eng::World& world = h.engine().world();
        // Opened directly instead of through a button; the answer is of no interest, as only the
        // layout is checked.
        plat::ParentalGate::open([](bool) {});
        h.step(2);
        auto close = h.engine().screenRectOf(world.find("ParentalGate/Panel/Close"));
        auto panel = h.engine().screenRectOf(world.find("ParentalGate/Panel"));
        ASSERT_TRUE(close && panel);
        EXPECT_TRUE(close->x >= panel->x && close->y >= panel->y && close->x + close->w <= panel->x + panel->w)
            << "inside the panel";
        for (const char* corner : {"Canvas/InfoButton", "Canvas/BusinessIcon"}) {
            eng::SceneObject* o = world.find(corner);
            if (!o) continue;  // the link icon is hidden unless switched on
            auto r = h.engine().screenRectOf(o);
            ASSERT_TRUE(r);
            // Two rectangles are apart when one lies wholly to the side of, above or below the
            // other. Edges that just touch count as apart: a button ending at x = 100 is clear of
            // one beginning at 100.
            bool apart = close->x >= r->x + r->w || r->x >= close->x + close->w || close->y >= r->y + r->h ||
                         r->y >= close->y + close->h;
            EXPECT_TRUE(apart) << corner;
        }
    }
}

// A fresh menu at 4:3, 16:9 and 19.5:9, as a parent sees it: the title stands clear of the strip
// (its sparkles too, frame after frame), a card is cut by each side so the strip plainly goes on,
// and the parade picture shows its whole height, bunting to hills.
TEST(MainMenuScreens, EveryShapeShowsTheStripGoingOnWithNothingOverTheTitle) {
    const std::pair<int, int> shapes[] = {{1024, 768}, {1280, 720}, {1560, 720}};
    for (auto [w, hgt] : shapes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
        testsupport::HeadlessEngine h{{.width = w, .height = hgt, .builtInAssets = true}};
        ASSERT_TRUE(openFreshMenu(h, 30));
        eng::World& world = h.engine().world();
        eng::SceneObject* content = world.find(kContent);
        eng::SceneObject* background = world.find("Canvas/Background");
        auto title = h.engine().screenRectOf(world.find("Canvas/Title"));
        ASSERT_TRUE(content && background && title);

        for (int frame = 0; frame < 120; frame += 10) {
            h.step(10);
            for (auto& it : h.engine().lastDrawList().items()) {
                eng::SceneObject* o = it.owner ? it.owner->object() : nullptr;
                if (!o || it.color.a < 0.05f || !o->isChildOf(content)) continue;
                eng::Rect r = eng::boundsOf(it.quad, 4);
                EXPECT_GE(r.y, title->y + title->h) << o->path() << " reaches into the title";
            }
        }
        bool cutLeft = false, cutRight = false;
        for (int i = 0; i < content->childCount(); ++i) {
            auto r = h.engine().screenRectOf(content->child(i));
            if (!r) continue;
            cutLeft = cutLeft || (r->x < 0 && r->x + r->w > 0.15f * r->w);
            cutRight = cutRight || (r->x < w - 0.15f * r->w && r->x + r->w > w);
        }
        EXPECT_TRUE(cutLeft) << "a card partly in view at the left";
        EXPECT_TRUE(cutRight) << "a card partly in view at the right";

        for (auto& it : h.engine().lastDrawList().items())
            if (it.owner && it.owner->object() == background) {
                EXPECT_NEAR(it.uv[1].y, 0, 1e-3) << "the picture's top, its bunting, is in view";
                EXPECT_NEAR(it.uv[0].y, 1, 1e-3) << "and its bottom, the hills";
            }
    }
}
