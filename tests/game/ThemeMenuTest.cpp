// The five theme menus on their real scenes: the theme cards and what pressing one writes and
// loads, the scroll sound of the strip, home and back, and the strip's position memory.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/base/GameData.h"
#include "game/host/KVSceneController.h"
#include "game/scenes/ContentOldPosController.h"
#include "game/scenes/SubScene.h"
#include "game/scenes/SubSceneButton.h"
#include "game/scenes/SubStickerPuzzleScene.h"
#include "game/services/KVLanguageManager.h"
#include "game/services/KVSoundManager.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/Taps.h"

using eng::SceneObject;
using eng::TouchPhase;
using eng::Vec2;

namespace {

// One row of expectations for a theme menu. The tests walk these rows instead of repeating
// themselves per menu, so a change to a scene's cards, title or target scene has to be repeated
// here.
struct Menu {
    const char* scene;
    const char* screenView;
    const char* thumbs;
    // Card i shows picture firstThumb + i. Find the Way starts at 1, so its second card shows
    // picture 2, while the second card of the others shows picture 1.
    int firstThumb;  // picture number of the first card
    // The value each card's button carries, from first card to last. Its length is also the
    // expected number of cards, and the wheel test uses it to tell long strips from short ones.
    std::vector<std::string> values;
    const char* loads;
    const char* title;  // English
};

const std::vector<Menu>& menus() {
    static const std::vector<Menu> m = {
        {"SubZigsawPuzzleScene",
         "ZigsawPuzzleSub",
         "jigsaw",
         0,
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"},
         "GameScene",
         "Jigsaw Puzzles"},
        {"SubGetDirectionPuzzleScene",
         "GetDirectionSub",
         "findroad",
         1,
         {"1", "2", "3"},
         "GetDirectionPuzzleScene",
         "Find the Way"},
        {"SubHideNSeekScene",
         "HideNSeekSub",
         "hidenseek",
         0,
         {"0", "1", "2", "3", "4", "5"},
         "HideNSeekScene",
         "Hide and Seek"},
        {"SubObjectPuzzleScene",
         "ObjectPuzzleSub",
         "objectpuzzle",
         0,
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
         "ObjectPuzzleScene",
         "Shape Puzzles"},
        {"SubStickerPuzzleScene",
         "StickerPuzzleSub",
         "sticker",
         0,
         {"0", "3", "6", "9", "12", "15"},
         "StickerPuzzleScene",
         "Sticker Fun"},
    };
    return m;
}

// Runs a real menu scene in a headless engine. A test calls open first, because it loads the scene
// and sets the mark from which sounds and screen views are counted.
struct ThemeMenuTest : ::testing::Test {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    uint64_t mark = 0;
    // Choices and strip positions are static and would carry over from one test to the next. The
    // language is fixed because the titles are compared with their English text.
    void SetUp() override {
        GameData::reset();
        ContentOldPosController::oldPos().clear();
        Kestrova::Util::KVLanguageManager::resetForTests();
        Kestrova::Util::KVLanguageManager::ContentsLanguage(plat::SystemLanguage::English);
    }
    SubScene* open(const std::string& scene) {
        // Taken before the load, so that the screen view and sounds caused by opening the scene
        // count, and those of an earlier scene do not.
        mark = eng::Trace::lastMark();
        EXPECT_TRUE(eng::SceneManager::loadNow(scene));
        h.step(2);
        return eng::World::current()->findObjectOfType<SubScene>();
    }
    // Looked up anew at each call, so after another open it gives the strip of the scene now
    // loaded.
    SceneObject* content() { return eng::World::current()->find("Canvas/Scroll View/Content"); }
    // Injects one phase and runs one frame, so each phase of a gesture is handled in a frame of
    // its own.
    void touch(TouchPhase phase, Vec2 screen) {
        eng::Input::injectTouch(0, phase, screen);
        h.step();
    }
    // Screen point (bottom-left origin) of the middle of a UI object.
    Vec2 middleOf(SceneObject* o) {
        auto r = h.engine().screenRectOf(o);
        EXPECT_TRUE(r);
        return r ? testsupport::inputOf(r->center()) : Vec2{};
    }
    // Press and release on an object; the load it starts takes effect at the end of that frame.
    void tap(SceneObject* o) {
        // The point is worked out once, before the press. The object is not needed after the
        // release, when its scene may already be replaced, and equal points keep the tap from
        // being a drag.
        Vec2 c = middleOf(o);
        touch(TouchPhase::Began, c);
        touch(TouchPhase::Ended, c);
    }
    // Counts how often a clip was played since the last open. An entry without a clip reads as an
    // empty name and does not match.
    int sounds(const std::string& clip) {
        int n = 0;
        for (auto& e : eng::Trace::since(mark))
            if (e.kind == "sound" && e.data.value("clip", "") == clip) ++n;
        return n;
    }
    std::vector<std::string> screenViews() {
        std::vector<std::string> out;
        for (auto& e : eng::Trace::since(mark))
            if (e.kind == "analytics" && e.data.value("name", "") == "screen_view")
                out.push_back(e.data["params"]["screen_name"]);
        return out;
    }
};

}  // namespace

TEST_F(ThemeMenuTest, EachMenuShowsItsThemesAndAButtonLoadsItsPuzzleWithTheChoice) {
    for (const Menu& menu : menus()) {
        SCOPED_TRACE(menu.scene);
        SubScene* s = open(menu.scene);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->m_subSceneName, menu.screenView);
        // Comparing the whole list also catches a screen view that is logged twice.
        EXPECT_EQ(screenViews(), std::vector<std::string>{menu.screenView});
        EXPECT_EQ(Kestrova::Util::KVSoundManager::Instance()->GetNameBGM(), "themes");
        ASSERT_NE(s->titleText, nullptr);
        EXPECT_EQ(s->titleText->text, menu.title);

        auto buttons = content()->getComponentsInChildren<SubSceneButton>();
        ASSERT_EQ(buttons.size(), menu.values.size());
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->value, menu.values[i]);
            auto* img = buttons[i]->object()->getComponent<eng::Image>();
            ASSERT_TRUE(img && img->sprite);
            // For example, the second card of Find the Way must show Images/thumbs/findroad/2.
            EXPECT_EQ(img->sprite->resourcePath(), std::string("Images/thumbs/") + menu.thumbs + "/" +
                                                       std::to_string(static_cast<int>(i) + menu.firstThumb));
        }
        // The second card is on screen at the start; pressing it chooses its theme.
        tap(buttons[1]->object());
        EXPECT_EQ(eng::SceneManager::activeSceneName(), menu.loads);
        EXPECT_FALSE(Kestrova::Util::KVSceneController::isLoading()) << "a direct load";
        // The mark is still the one set by open, so this is the only such sound from opening the
        // menu up to the press.
        EXPECT_EQ(sounds("Sounds/mover"), 1);
        // Each menu writes its choice to its own field of GameData, some as numbers and some as
        // strings. All are turned into strings to compare them with the card's value.
        std::string scene = menu.scene, written;
        if (scene == "SubZigsawPuzzleScene")
            written = std::to_string(GameData::curBoardIndex);
        else if (scene == "SubGetDirectionPuzzleScene")
            written = GameData::findRoadPuzzleIdx;
        else if (scene == "SubHideNSeekScene")
            written = std::to_string(GameData::hideNSeekPuzzleIdx);
        else if (scene == "SubObjectPuzzleScene")
            written = GameData::ObjectPuzzleIdx;
        else
            written = GameData::stickerPuzzleIdx;
        // A sticker card stands for three sets and one is picked at the press, so the second card,
        // with value 3, may write 3, 4 or 5.
        if (scene == "SubStickerPuzzleScene") {
            EXPECT_TRUE(written == "3" || written == "4" || written == "5") << written;
        } else {
            EXPECT_EQ(written, menu.values[1]);
        }
    }
}

TEST_F(ThemeMenuTest, AStickerButtonOfThreeLeadsToStickerSetThreeFourOrFive) {
    auto* s = static_cast<SubStickerPuzzleScene*>(open("SubStickerPuzzleScene"));
    std::set<std::string> seen;
    // One press proves little, as the set varies. If the three are equally likely, 60 draws miss
    // one of them with a chance of about 3 × (2/3)^60, less than one in a billion. No frame is
    // stepped here, so the menu stays loaded and s stays usable.
    for (int i = 0; i < 60; ++i) {
        s->DoStickerPuzzleScene("3");
        seen.insert(GameData::stickerPuzzleIdx);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"3", "4", "5"}));
    GameData::stickerPuzzleIdx = "keep";
    s->DoStickerPuzzleScene("three");
    EXPECT_EQ(GameData::stickerPuzzleIdx, "keep") << "a value that is not a number is ignored";
}

TEST_F(ThemeMenuTest, TheStripPlaysOneScrollSoundPerDragOfMoreThanFiftyUnits) {
    open("SubZigsawPuzzleScene");
    SceneObject* strip = content();
    // Between two cards, below their row: the strip itself takes the drag.
    Vec2 at{640, 180};
    // Drags by offsets measured from the starting point, not from the previous one, and returns
    // how far the strip went left. The distance is read before the release, so inertia is not in
    // it, and the 40 frames afterwards keep one drag out of the next. The list must not be empty.
    auto drag = [&](std::vector<float> dxs) {
        float x0 = strip->localPosition().x;
        touch(TouchPhase::Began, at);
        for (float dx : dxs) touch(TouchPhase::Moved, at + Vec2{dx, 0});
        float moved = x0 - strip->localPosition().x;
        touch(TouchPhase::Ended, at + Vec2{dxs.back(), 0});
        h.step(40);
        return moved;
    };
    // The strip lags ten units behind the finger: a finger 50 to the left moves it 40, which is
    // under the fifty needed for a sound. The next drag moves it 60 and is heard.
    EXPECT_NEAR(drag({-20, -50}), 40, 0.5f);
    EXPECT_EQ(sounds("Sounds/scrollUp") + sounds("Sounds/scrollDown"), 0);
    EXPECT_NEAR(drag({-30, -70}), 60, 0.5f);
    EXPECT_EQ(sounds("Sounds/scrollUp"), 1);
    // 200 units would be enough for several sounds, yet the count rises only from 1 to 2.
    EXPECT_NEAR(drag({-30, -70, -140, -210}), 200, 0.5f);
    EXPECT_EQ(sounds("Sounds/scrollUp"), 2) << "one sound for the whole gesture";
    drag({30, 70});
    EXPECT_EQ(sounds("Sounds/scrollDown"), 1) << "towards larger x";
}

// The wheel scrolls every menu's strip, and one turn of it (notches in quick succession) plays
// one scroll sound, as one drag does.
TEST_F(ThemeMenuTest, TheWheelScrollsEachStripWithOneScrollSoundPerTurn) {
    for (const Menu& menu : menus()) {
        SCOPED_TRACE(menu.scene);
        open(menu.scene);
        SceneObject* strip = content();
        float x0 = strip->localPosition().x;
        // Puts the pointer over the strip before the wheel turns.
        eng::Input::injectMouse("move", {640, 180});
        // The notches come three frames apart and so count as one turn. The 60 frames after the
        // loop end that turn and let the strip come to rest before it is measured.
        for (int i = 0; i < 3; ++i) {
            eng::Input::injectWheel({0, -1});
            h.step(3);
        }
        h.step(60);
        float moved = x0 - strip->localPosition().x;
        // Only Find the Way, with three cards, takes the other branch. Its strip may stop early,
        // so no exact distance is expected.
        if (menu.values.size() > 4)
            EXPECT_NEAR(moved, 540, 0.5f) << "three notches of 180";
        else
            EXPECT_GE(moved, 0) << "a short strip moves no further than its end";
        // The expected sound follows from the distance really moved, so a short strip that moved
        // 50 units or less must stay silent.
        EXPECT_EQ(sounds("Sounds/scrollUp"), moved > 50 ? 1 : 0);
        eng::Input::injectWheel({0, 1});
        h.step(60);
        EXPECT_EQ(sounds("Sounds/scrollDown"), moved > 50 ? 1 : 0) << "the next turn plays again";
    }
}

TEST_F(ThemeMenuTest, HomeAndBackLeadToTheMainMenuWithoutTheLoadingScreen) {
    for (const char* button : {"Canvas/Home", "Canvas/Back"}) {
        SCOPED_TRACE(button);
        // Opened again for each button, since the tap leaves the menu. This also moves the mark,
        // so each pass counts its own sound.
        open("SubHideNSeekScene");
        tap(eng::World::current()->find(button));
        EXPECT_EQ(eng::SceneManager::activeSceneName(), "MainScene");
        EXPECT_FALSE(Kestrova::Util::KVSceneController::isLoading());
        EXPECT_EQ(sounds("Sounds/mover"), 1);
    }
}

TEST_F(ThemeMenuTest, TheStripComesBackWhereTheChildLeftIt) {
    open("SubObjectPuzzleScene");
    Vec2 at{640, 180};
    touch(TouchPhase::Began, at);
    for (float dx : {-100.0f, -250.0f, -400.0f}) touch(TouchPhase::Moved, at + Vec2{dx, 0});
    touch(TouchPhase::Ended, at + Vec2{-400, 0});
    h.step(120);  // inertia settles
    // Read after the inertia has died down, because the resting place is what must come back, not
    // the point of release.
    float left = content()->localPosition().x;
    EXPECT_LT(left, -300);
    open("SubZigsawPuzzleScene");
    // The jigsaw strip has not been moved in this test, so it must lie well to the right of the
    // one just dragged.
    EXPECT_GT(content()->localPosition().x, left + 100) << "each menu remembers its own strip";
    open("SubObjectPuzzleScene");
    EXPECT_NEAR(content()->localPosition().x, left, 0.5f);
}
