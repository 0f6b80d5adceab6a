// The scene controller: loading screen timing, the touch ban, the back key and the exit toast.
#include <gtest/gtest.h>

#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "game/base/GameData.h"
#include "game/host/KVSceneController.h"
#include "game/services/KVPopupManager.h"
#include "game/touch/KVBaseFramework.h"
#include "platform/Toast.h"
#include "tests/support/HeadlessEngine.h"

using namespace Kestrova::Util;

namespace {

// Adds nothing to KVBasePopup, so what the popup tests see is the behaviour of the base class and
// the popup stack.
class TestPopup : public Kestrova::Dev::KVBasePopup {
    ENG_COMPONENT(TestPopup)
};
ENG_REGISTER_COMPONENT(TestPopup);

// The engine is a member, so it is built before SetUp and loadNow has a world to load into. The
// controller is fetched only after MainScene has loaded, and each test starts on the main menu
// with a new engine.
struct SceneFlowTest : ::testing::Test {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    KVSceneController* sc = nullptr;
    void SetUp() override {
        ASSERT_TRUE(eng::SceneManager::loadNow("MainScene"));
        sc = KVSceneController::Instance();
    }
    // Takes two frames, one with the key down and one with it up. The release has a frame of its
    // own so that the next call counts as a new press and not as the same key still held.
    void pressBack() {
        eng::Input::injectKey(eng::Key::Escape, true);
        h.step();
        eng::Input::injectKey(eng::Key::Escape, false);
        h.step();
    }
    // Counts the toasts recorded after the mark `since`. A test that takes its mark first is not
    // disturbed by toasts shown before it.
    int toasts(uint64_t since) {
        int n = 0;
        for (auto& e : eng::Trace::since(since))
            if (e.kind == "toast") ++n;
        return n;
    }
};

}  // namespace

TEST_F(SceneFlowTest, FastLoadKeepsTheLoadingScreenOneMoreSecondAndBansTouches) {
    ASSERT_NE(sc->loadingObj, nullptr) << "the loading screen comes from _common/prefabs/LoadingCanvas";
    EXPECT_FALSE(sc->loadingObj->activeSelf());
    KVSceneController::LoadingScene("GameScene");
    EXPECT_TRUE(KVSceneController::isLoading());
    EXPECT_TRUE(KVBaseFramework::isTouchBen);
    EXPECT_TRUE(sc->loadingObj->activeSelf());
    KVSceneController::LoadingScene("SubZigsawPuzzleScene");  // dropped: a load is running
    int frames = 0;
    // The limit of 300 frames ends the loop if the load never finishes, and the frame count check
    // below then fails instead of the test hanging.
    while (KVSceneController::isLoading() && frames < 300) {
        h.step();
        ++frames;
        // The two branches leave no gap: while the load runs, both the screen and the ban must
        // hold, and in the very frame the load ends GameScene must already be active.
        if (KVSceneController::isLoading()) {
            EXPECT_TRUE(KVBaseFramework::isTouchBen);
            EXPECT_TRUE(sc->loadingObj->activeSelf());
        } else {
            EXPECT_EQ(eng::SceneManager::activeSceneName(), "GameScene")
                << "no frame of the old scene without the screen";
        }
    }
    // progress reaches 0.9 within a few frames, then one more second (60 frames)
    EXPECT_GE(frames, 60);
    // The ten frames above the 60 of the extra second are the room left for progress to reach 0.9.
    EXPECT_LE(frames, 70);
    EXPECT_FALSE(KVBaseFramework::isTouchBen);
    EXPECT_FALSE(sc->loadingObj->activeSelf());
    // A second request that had been queued instead of dropped would start in these frames and
    // could move the game off GameScene.
    h.step(3);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "GameScene");
}

TEST_F(SceneFlowTest, BackTwiceWithinTwoSecondsOnTheMainMenuQuits) {
    uint64_t mark = eng::Trace::lastMark();
    pressBack();
    // With the frames of pressBack the second press comes about 32 frames after the first, roughly
    // half a second at 60 frames a second and well inside the two-second window.
    h.step(30);
    EXPECT_EQ(toasts(mark), 1);
    EXPECT_FALSE(plat::Toast::current().empty());
    EXPECT_FALSE(h.engine().quitRequested());
    pressBack();
    EXPECT_TRUE(h.engine().quitRequested());
}

TEST_F(SceneFlowTest, BackAgainAfterThreeSecondsShowsTheToastAgain) {
    uint64_t mark = eng::Trace::lastMark();
    pressBack();
    // 180 frames are three seconds, so the first press has expired. The second press must count as
    // a first one again: another toast and no quit, which makes two toasts since the mark.
    h.step(180);
    pressBack();
    h.step(5);
    EXPECT_FALSE(h.engine().quitRequested());
    EXPECT_EQ(toasts(mark), 2);
}

TEST_F(SceneFlowTest, BackInAnotherSceneLoadsTheMainMenuBehindTheLoadingScreen) {
    // Loaded directly and not through the controller, so no load is running when the back key is
    // pressed.
    ASSERT_TRUE(eng::SceneManager::loadNow("SubHideNSeekScene"));
    pressBack();
    EXPECT_TRUE(KVSceneController::isLoading());
    pressBack();  // ignored while loading
    // The fast load above takes 60 to 70 frames, so 90 are enough for this one to finish.
    h.step(90);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "MainScene");
    EXPECT_FALSE(h.engine().quitRequested());
}

TEST_F(SceneFlowTest, BackWithAPopupOpenClosesItAndGoesToTheMainMenu) {
    eng::SceneObject* p = eng::SceneObject::create("Popup");
    p->addComponent<TestPopup>();
    // Adding the component is enough: no separate open call is made, yet touches are banned and
    // the popup is on the stack.
    EXPECT_TRUE(KVBaseFramework::isTouchBen);
    ASSERT_EQ(Kestrova::Dev::KVPopupManager::lstPopups().size(), 1u);
    uint64_t mark = eng::Trace::lastMark();
    pressBack();
    EXPECT_TRUE(Kestrova::Dev::KVPopupManager::lstPopups().empty());
    EXPECT_FALSE(p->activeSelf());
    EXPECT_TRUE(KVSceneController::isLoading()) << "the same press goes on to the main menu";
    EXPECT_EQ(toasts(mark), 0);
    h.step(90);
    // MainScene was already active before the press, so this line alone would pass without any
    // load. The isLoading check above is what shows that one ran.
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "MainScene");
}

// A popup destroyed without closing leaves the stack; the back key then closes the one below it.
TEST_F(SceneFlowTest, APopupDestroyedWithoutClosingLeavesTheStack) {
    using Kestrova::Dev::KVPopupManager;
    auto* below = eng::SceneObject::create("Below")->addComponent<TestPopup>();
    auto* top = eng::SceneObject::create("Top")->addComponent<TestPopup>();
    ASSERT_EQ(KVPopupManager::lstPopups().size(), 2u);
    eng::SceneObject::destroy(top->object());
    // A frame runs before the stack is read, so the test does not ask that it shrinks inside the
    // destroy call itself.
    h.step();
    ASSERT_EQ(KVPopupManager::lstPopups().size(), 1u);
    // The return value tells whether there was a popup to close: true for the one left, then false
    // on the empty stack.
    EXPECT_TRUE(KVPopupManager::RemovePopup());
    EXPECT_FALSE(below->object()->activeSelf());
    EXPECT_FALSE(KVPopupManager::RemovePopup()) << "nothing left to close";
}

// Both ways of closing (a popup's own close signal, the back key's RemovePopup) lower the ban once
// the stack is empty, and neither lowers it while a popup is still open.
TEST_F(SceneFlowTest, TheBanLiftsWhenThePopupStackEmptiesHoweverItCloses) {
    using Kestrova::Dev::KVPopupManager;
    // Both passes close the second popup by its own signal and differ only in how the last one
    // closes, since that is the close that must lift the ban.
    for (bool backKeyLast : {false, true}) {
        SCOPED_TRACE(backKeyLast ? "last closed by the back key" : "last closed by its own button");
        auto* first = eng::SceneObject::create("First")->addComponent<TestPopup>();
        auto* second = eng::SceneObject::create("Second")->addComponent<TestPopup>();
        ASSERT_EQ(KVPopupManager::lstPopups().size(), 2u);
        second->SendSignalClosePopup();
        EXPECT_TRUE(KVBaseFramework::isTouchBen) << "one popup is still open";
        if (backKeyLast)
            EXPECT_TRUE(KVPopupManager::RemovePopup());
        else
            first->SendSignalClosePopup();
        EXPECT_TRUE(KVPopupManager::lstPopups().empty());
        EXPECT_FALSE(KVBaseFramework::isTouchBen);
        h.step(40);  // the closed popups are gone
    }
}

TEST(GameDataTest, FreshStartValues) {
    // GameData is static and keeps what earlier tests left in it, so the start values can only be
    // checked after a reset. The unset values differ: hideNSeekPuzzleIdx uses -1, the other puzzle
    // indexes an empty string.
    GameData::reset();
    EXPECT_EQ(GameData::curBoardIndex, 0);
    EXPECT_EQ(GameData::hideNSeekPuzzleIdx, -1);
    EXPECT_TRUE(GameData::ObjectPuzzleIdx.empty());
    EXPECT_TRUE(GameData::stickerPuzzleIdx.empty());
    EXPECT_TRUE(GameData::findRoadPuzzleIdx.empty());
    EXPECT_TRUE(GameData::firstMainSceneEnter);
}
