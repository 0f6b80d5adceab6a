// The jigsaw game of "GameScene", played through injected touches on the real scene: the choice,
// the shuffled and tilted list, dragging and snapping, the ending with praise and the next board,
// the hint and the list's scroll sounds.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Toggle.h"
#include "game/base/GameData.h"
#include "game/games/common/Pieces.h"
#include "game/games/jigsaw/Puzzle.h"
#include "game/games/jigsaw/PuzzleGameManager.h"
#include "game/games/jigsaw/PuzzlePieceImage.h"
#include "game/services/KVLanguageManager.h"
#include "game/touch/KVBaseFramework.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/Play.h"

using eng::SceneObject;
using eng::TouchPhase;
using eng::Vec2;
using eng::Vec3;

namespace {

const int kCounts[] = {4, 6, 9, 16, 24};

// Each test gets a fresh headless engine in h and drives the real scene through it. Passing the
// fixture itself to Play as a template argument lets the input and trace helpers of that base work
// on the fixture's own members.
struct JigsawTest : ::testing::Test, testsupport::Play<JigsawTest> {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    PuzzleGameManager* m = nullptr;
    uint64_t mark = 0;

    // GameData and the language manager hold static state that would outlive a test, so both are
    // reset before each one. The language is fixed to English after its reset because the praise
    // sounds are looked up under "res-en".
    void SetUp() override {
        GameData::reset();
        Kestrova::Util::KVLanguageManager::resetForTests();
        Kestrova::Util::KVLanguageManager::ContentsLanguage(plat::SystemLanguage::English);
    }
    // The board index has to be set before the load, since the scene picks its board while it
    // opens. The trace mark is also taken first, so sounds and analytics sent during the load
    // itself can be counted. m is read again after each load because a new scene brings a new
    // manager. A failed ASSERT here leaves only this helper, and the calling test runs on.
    void open(int board) {
        GameData::curBoardIndex = board;
        mark = eng::Trace::lastMark();
        ASSERT_TRUE(eng::SceneManager::loadNow("GameScene"));
        h.step(2);
        m = PuzzleGameManager::Instance;
        ASSERT_NE(m, nullptr);
    }
    SceneObject* find(const std::string& path) { return eng::World::current()->find(path); }

    void choose(int pieces) { tap(find("Canvas/Choice/PieceButtons/Count" + std::to_string(pieces))); }
    // Works only from the choice screen and only for a layout that describes as many pieces as its
    // count says. A layout with fewer pieces fails the size check, so such a test has to tap the
    // buttons itself.
    void start(int pieces) {
        choose(pieces);
        tap(find("Canvas/Choice/Start"));
        h.step(2);
        ASSERT_EQ(m->pieces.size(), static_cast<size_t>(pieces));
    }
    // Carries a piece from where it is onto its place and lets go.
    void place(Puzzle* p) {
        // The touch goes to the middle of the piece, so the piece must be inside the window. It
        // snaps in on the Moved step already; Ended only frees the finger for the next piece.
        touch(TouchPhase::Began, screenOf(p->object()->position()));
        touch(TouchPhase::Moved, screenOf(p->CorrectPosNow()));
        touch(TouchPhase::Ended, screenOf(p->CorrectPosNow()));
    }
    // The order is that of the shuffled list, so index 0 is the top piece. The result is a copy: a
    // loop over it may place pieces even when the ending empties m->pieces, and the pointers stay
    // usable after the next board has come.
    std::vector<Puzzle*> inPlay() {
        std::vector<Puzzle*> out;
        for (auto* o : m->pieces) out.push_back(o->getComponent<Puzzle>());
        return out;
    }
    // A missing image or sprite gives an empty string, so a comparison with a path fails instead
    // of crashing the test run.
    std::string boardPicture() {
        auto* img = m->boardBG->getComponent<eng::Image>();
        return img && img->sprite ? img->sprite->resourcePath() : "";
    }
};

// The play tests run once with a finger and once with the mouse.
struct JigsawPlayTest : JigsawTest, ::testing::WithParamInterface<bool> {
    // The base SetUp is hidden by this one and must be called by hand, or the static state would
    // carry over from the test before.
    void SetUp() override {
        JigsawTest::SetUp();
        mouse = GetParam();
    }
};

}  // namespace

// The suffix makes the input kind readable in a failing test's name, for example
// "Input/JigsawPlayTest.<test>/Mouse" instead of "/1".
INSTANTIATE_TEST_SUITE_P(Input, JigsawPlayTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Mouse" : "Touch"; });

TEST_F(JigsawTest, AFreshSceneOpensOnTheFourPieceChoiceOfTheChosenBoard) {
    open(5);
    EXPECT_EQ(m->curBoardIdx, 5);
    EXPECT_EQ(boardPicture(), "Images/board/5/puzzle_bg");
    EXPECT_EQ(m->curPieceCnt, 4);
    EXPECT_EQ(m->puzzlePieceCnt, 4);
    EXPECT_FLOAT_EQ(m->correctDistance, 0.7f);
    // These two play while the scene opens and are counted only because open() takes its mark
    // before the load.
    EXPECT_EQ(sounds("Sounds/bgm/jigsaw"), 1);
    EXPECT_EQ(sounds("Sounds/choice"), 1);
    auto views = analytics("screen_view");
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]["screen_name"], "ZigsawPuzzleGame");

    EXPECT_TRUE(m->choice->activeInHierarchy());
    // Home belongs to the choice and Back to the game in progress; the two buttons are never both
    // shown in the states checked here.
    EXPECT_TRUE(m->homeBtn->activeInHierarchy());
    EXPECT_FALSE(m->backBtn->activeInHierarchy());
    EXPECT_FALSE(m->hintBtn->object()->activeInHierarchy());
    // Choosing another count before starting shows that layout and disables only its button.
    for (int shown : {0, 3}) {
        // Index 0 is the default of 4 pieces, checked before any tap. The counts run 4, 6, 9, 16,
        // 24, so 16 is index 3 in the layouts, the separators and the buttons alike.
        if (shown == 3) choose(16);
        SCOPED_TRACE(shown);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(m->choicePuzzle->child(i)->activeSelf(), i == shown) << i;
            EXPECT_EQ(m->Seperate->child(i)->activeSelf(), i == shown) << i;
            SceneObject* b = m->choice->child(0)->child(i);
            EXPECT_EQ(b->getComponent<eng::Selectable>()->interactable, i != shown) << i;
            EXPECT_EQ(b->find("Selected")->activeSelf(), i == shown) << i;
        }
    }
    EXPECT_EQ(m->choicePiece, m->choicePuzzle->child(3));
    EXPECT_FLOAT_EQ(m->scaleRate, 0.65f);
    // The gap is 26 units as seen, so it is divided by the scale of the parent that shrinks it: 26
    // / 0.65 = 40 units inside the list. With 24 pieces the scale is 0.86 and the gap about 30.2.
    EXPECT_FLOAT_EQ(m->spacing, 26.0f / 0.65f);
    // The cut board shows the picture assembled: every piece at its place, composed from the board.
    for (auto* p : m->choicePiece->getComponentsInChildren<Puzzle>()) {
        EXPECT_LT(Vec2::distance(p->object()->position().xy(), p->correctPos.xy()), 1e-4f);
        // Colliders stay off on the choice screen, so the assembled picture cannot be pulled apart
        // before Start.
        EXPECT_FALSE(p->boxCol->enabled());
        auto* img = p->object()->child(0)->getComponent<PuzzlePieceImage>();
        ASSERT_NE(img->sprite, nullptr);
        // With the default compose mode the headless engine composes at the full size of the mask.
        // The Drawn mode is tested separately below.
        EXPECT_EQ(img->sprite->width(), img->mask->width());
    }
}

TEST_F(JigsawTest, StartShufflesThePiecesIntoATiltedList) {
    open(3);
    start(24);
    auto plays = analytics("game_play");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0], (eng::Json{{"gameType", "ZigsawPuzzle"}, {"resType", "24_dino_shark"}}));
    EXPECT_EQ(sounds("Sounds/start"), 1);
    EXPECT_TRUE(m->backBtn->activeInHierarchy());
    EXPECT_TRUE(m->hintBtn->object()->activeInHierarchy());
    EXPECT_TRUE(m->glowObj->activeInHierarchy());
    EXPECT_TRUE(m->scrollShadow->activeInHierarchy());
    EXPECT_FALSE(m->choice->activeInHierarchy());
    EXPECT_FALSE(m->homeBtn->activeInHierarchy());
    EXPECT_FLOAT_EQ(m->puzzleParent->localScale().x, 0.86f);

    // The tilt follows the place in the list and not the piece: places 0, 1 and 2 get -10, 0 and
    // 10 degrees, and place 3 begins again at -10.
    const float tilts[] = {-10, 0, 10};
    ASSERT_EQ(m->puzzleParent->childCount(), 24);
    float heights = 0;
    std::vector<int> order;
    for (int i = 0; i < 24; ++i) {
        SceneObject* o = m->puzzleParent->child(i);
        EXPECT_EQ(o, m->pieces[static_cast<size_t>(i)]) << "list order is the shuffled order";
        EXPECT_FLOAT_EQ(o->localRotation(), tilts[i % 3]) << i;
        EXPECT_TRUE(o->getComponent<Puzzle>()->boxCol->enabled()) << i;
        heights += o->rectSize().y;
        order.push_back(o->siblingIndex());
        if (i > 0) {
            EXPECT_LT(o->position().y, m->puzzleParent->child(i - 1)->position().y) << "stacked top to bottom";
        }
    }
    // There is one gap for each piece, also after the last, so 24 gaps and not 23. With 90 units
    // of padding at both ends, everything but the pieces comes to 180 + 24 x 30.23, about 905.6
    // units.
    EXPECT_NEAR(m->puzzleParent->rectSize().y, 90 + heights + 24 * (26 / 0.86f) + 90, 0.01f);
    bool shuffled = false;
    // One piece out of its original position is enough. The count of 24 matters: an even shuffle
    // of 4 pieces would leave them in order once in 24 runs, while for 24 pieces that is
    // practically impossible.
    for (int i = 0; i < 24; ++i) shuffled |= m->pieces[static_cast<size_t>(i)]->name() != "Piece_" + std::to_string(i);
    EXPECT_TRUE(shuffled);
}

TEST_P(JigsawPlayTest, APieceSnapsInWhileHeldCloserThanPointSevenAndCannotBePickedAgain) {
    open(0);
    start(4);
    Puzzle* p = inPlay()[1];
    Vec3 place = p->CorrectPosNow();
    touch(TouchPhase::Began, screenOf(p->object()->position()));
    EXPECT_EQ(sounds("Sounds/pickup"), 1);
    EXPECT_EQ(p->object()->parent(), m->canvas) << "it leaves the list";

    // Exactly 0.7 units away (rounded away from the place through the screen): not yet.
    Vec2 at = screenOf(place + Vec3{0.7f, 0, 0});
    while (Vec2::distance(eng::Camera::main()->screenToWorld(at).xy(), place.xy()) < 0.7f) at.x += 0.001f;
    // The snap needs a distance strictly below 0.7. Converting to screen pixels and back can round
    // the point to just inside, so the loop above pushes it outwards by 0.001 pixel at a time
    // until it measures 0.7 or more.
    touch(TouchPhase::Moved, at);
    EXPECT_NEAR(Vec2::distance(Kestrova::Util::KVBaseFramework::curTouchPos, place.xy()), 0.7f, 1e-3f);
    EXPECT_FALSE(p->isCorrect);
    EXPECT_EQ(sounds("Sounds/right"), 0);

    touch(TouchPhase::Moved, screenOf(place + Vec3{0.69f, 0, 0}));
    EXPECT_TRUE(p->isCorrect) << "snaps while still held";
    EXPECT_EQ(sounds("Sounds/right"), 1);
    EXPECT_LT(Vec2::distance(p->object()->position().xy(), place.xy()), 1e-4f);
    EXPECT_FALSE(p->boxCol->enabled());
    EXPECT_EQ(m->curCorrectCnt, 1);
    EXPECT_NE(eng::World::current()->find("Sparkle"), nullptr) << "a sparkle where it snapped";
    // The finger is still down from the same drag. Once snapped, the piece must ignore the rest of
    // that drag, and letting go far from the place must not count as a wrong drop.
    touch(TouchPhase::Moved, screenOf(place + Vec3{2, 1, 0}));
    EXPECT_LT(Vec2::distance(p->object()->position().xy(), place.xy()), 1e-4f) << "a placed piece stays";
    touch(TouchPhase::Ended, screenOf(place + Vec3{2, 1, 0}));
    EXPECT_EQ(sounds("Sounds/wrong"), 0);
    // At 60 frames a second this is about 2.17 s, just past the sparkle's lifetime.
    h.step(130);
    EXPECT_EQ(eng::World::current()->find("Sparkle"), nullptr) << "gone after 2 s";

    // Pressing the placed piece again picks nothing.
    touch(TouchPhase::Began, screenOf(place));
    touch(TouchPhase::Moved, screenOf(place + Vec3{1, 1, 0}));
    touch(TouchPhase::Ended, screenOf(place + Vec3{1, 1, 0}));
    // The count is still the one from the first pick, which shows that the press on the placed
    // piece found nothing to lift.
    EXPECT_EQ(sounds("Sounds/pickup"), 1);
    EXPECT_LT(Vec2::distance(p->object()->position().xy(), place.xy()), 1e-4f);
}

// A tap is no drop: the piece is back at its slot in the list with no "wrong" and no miss. Code
// carrying a piece to the point the kit gives for its board snaps it in as a finger does. Home
// goes to the jigsaw menu behind the loading screen.
TEST_P(JigsawPlayTest, ATapIsNoDropTheKitPlacesAPieceAndHomeGoesThroughLoading) {
    open(1);
    start(4);
    Puzzle* p = inPlay()[0];
    // The slot is noted before the touch, because picking a piece up takes it out of the list and
    // its sibling index then means something else.
    const int slot = p->object()->siblingIndex();
    touch(TouchPhase::Began, screenOf(p->object()->position()));
    touch(TouchPhase::Ended, screenOf(p->object()->position()), 2);
    EXPECT_EQ(sounds("Sounds/wrong"), 0);
    EXPECT_EQ(p->Misses(), 0);
    EXPECT_EQ(p->object()->parent(), m->puzzleParent);
    EXPECT_EQ(p->object()->siblingIndex(), slot);
    EXPECT_TRUE(m->scrollRect->vertical);

    kit::Place* board = kit::RightPlace(*p);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->PlaceObject(), m->choicePiece);
    EXPECT_LT(Vec2::distance(board->PointFor(*p).xy(), p->CorrectPosNow().xy()), 1e-4f);
    // All four pieces can be picked now. After one is placed the count must fall to three, so code
    // that plays through the kit does not try a placed piece again.
    EXPECT_EQ(kit::Pickable().size(), 4u);
    // PutOn runs as a routine spread over frames, so its result can only be checked after some
    // steps.
    m->startRoutine(kit::PutOn(p, kit::ComponentOf(*board)));
    h.step(10);
    EXPECT_TRUE(p->isCorrect);
    EXPECT_EQ(sounds("Sounds/right"), 1);
    EXPECT_EQ(kit::Pickable().size(), 3u);

    // Home is offered on the choice screen only, so the game is left through Back first.
    m->BackBtn();
    h.step(2);
    m->HomeBtn();
    h.step(10);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "GameScene") << "the loading screen first";
    h.step(120);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "SubZigsawPuzzleScene");
}

TEST_P(JigsawPlayTest, APieceLetGoElsewhereGoesBackToItsPlaceInTheList) {
    open(2);
    start(6);
    Puzzle* p = inPlay()[2];
    // The piece at index 2 is used because its tilt is 10 degrees. At index 1 the tilt is 0, and
    // the check that it comes back after the drop would prove nothing.
    float tilt = p->rotateAngle;
    touch(TouchPhase::Began, screenOf(p->object()->position()));
    // While a piece is carried, the list neither lays out its children nor scrolls. Each path that
    // ends a drag has to switch both on again, or the list would stay frozen.
    EXPECT_FALSE(m->puzzleParent->getComponent<eng::LayoutGroup>()->enabled());
    EXPECT_FALSE(m->scrollRect->vertical);
    // Three units is far beyond the 0.7 at which a piece snaps, so this release is a plain miss.
    touch(TouchPhase::Moved, screenOf(p->CorrectPosNow() + Vec3{3, 0, 0}), 20);
    EXPECT_FLOAT_EQ(p->object()->localScale().x, 1) << "the pick animation ends at full size";
    EXPECT_FLOAT_EQ(p->object()->localRotation(), 0);
    touch(TouchPhase::Ended, screenOf(p->CorrectPosNow() + Vec3{3, 0, 0}));
    EXPECT_EQ(sounds("Sounds/wrong"), 1);
    EXPECT_EQ(p->object()->parent(), m->puzzleParent);
    EXPECT_EQ(p->object()->siblingIndex(), 2);
    EXPECT_FLOAT_EQ(p->object()->localRotation(), tilt);
    EXPECT_TRUE(m->puzzleParent->getComponent<eng::LayoutGroup>()->enabled());
    EXPECT_TRUE(m->scrollRect->vertical);
    EXPECT_FALSE(p->isCorrect);
}

// A press and release within one frame (a quick click, or any click during a slow frame) lifts the
// piece and lets it go again: it goes back to the list and can still be carried to its place.
TEST_P(JigsawPlayTest, AQuickClickOnAListedPieceLeavesItInTheListAndPlayable) {
    open(0);
    start(9);
    Puzzle* p = inPlay()[0];
    // inject() only queues the event, while touch() also runs a frame. Two injects in a row
    // therefore reach the game in the same frame, which is the case under test.
    inject(TouchPhase::Began, screenOf(p->object()->position()));
    inject(TouchPhase::Ended, screenOf(p->object()->position()));
    h.step(30);
    EXPECT_EQ(sounds("Sounds/pickup"), 1);
    EXPECT_EQ(p->object()->parent(), m->puzzleParent) << "back in the list";
    EXPECT_TRUE(m->scrollRect->vertical);
    // Being back in the list is not enough: a piece left in a half-picked state would look right
    // but refuse the next drag.
    place(p);
    EXPECT_TRUE(p->isCorrect);
    EXPECT_EQ(m->curCorrectCnt, 1);
}

TEST_P(JigsawPlayTest, TheLastPieceBringsFourSecondsOfPraiseThenTheNextBoardAtTheSameCount) {
    open(6);
    start(6);
    auto all = inPlay();
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number if the list
    // were empty.
    for (size_t i = 0; i + 1 < all.size(); ++i) place(all[i]);
    EXPECT_EQ(m->curCorrectCnt, 5);
    Puzzle* last = all.back();
    touch(TouchPhase::Began, screenOf(last->object()->position()));
    touch(TouchPhase::Moved, screenOf(last->CorrectPosNow()));  // frame 0 of the ending
    EXPECT_TRUE(m->touchBen->activeSelf());
    EXPECT_FALSE(m->praiseObj->activeSelf());
    touch(TouchPhase::Ended, screenOf(last->CorrectPosNow()));
    // The Ended touch took one frame, so this is frame 70, and 70 / 60 = 1.17 s. The later steps
    // add up the same way: frame 73 is 1.22 s, 309 is 5.15 s and 315 is 5.25 s. They bracket the
    // start of the praise near 1.2 s and its end four seconds later. A changed frame count here
    // shifts all the checks after it.
    h.step(69);  // 1.17 s
    EXPECT_TRUE(m->touchBen->activeSelf());
    EXPECT_FALSE(m->praiseObj->activeSelf());
    h.step(3);  // 1.22 s
    EXPECT_FALSE(m->touchBen->activeSelf());
    EXPECT_TRUE(m->praiseObj->activeSelf());
    // Either praise may be chosen, so only the sum is fixed: exactly one of the two has played.
    EXPECT_EQ(sounds("Sounds/res-en/praise1") + sounds("Sounds/res-en/praise2"), 1);
    h.step(236);  // 5.15 s
    EXPECT_TRUE(m->praiseObj->activeSelf());
    EXPECT_EQ(m->curBoardIdx, 6);
    h.step(6);  // 5.25 s
    EXPECT_FALSE(m->praiseObj->activeSelf());
    EXPECT_EQ(m->curBoardIdx, 7);
    EXPECT_EQ(boardPicture(), "Images/board/7/puzzle_bg");
    EXPECT_EQ(m->curPieceCnt, 6);
    // Child 1 is the 6-piece layout, so the count just played stays chosen.
    EXPECT_TRUE(m->choicePuzzle->child(1)->activeSelf());
    EXPECT_TRUE(m->choice->activeInHierarchy());
    EXPECT_FALSE(m->backBtn->activeInHierarchy());
    EXPECT_TRUE(m->pieces.empty());
    EXPECT_EQ(m->curCorrectCnt, 0);
    // The same piece objects are used again: they return to the cut board and only take a new
    // picture. That is why pointers gathered before the ending can still be read here.
    for (auto* p : all) {
        EXPECT_EQ(p->object()->parent(), m->choicePiece);
        EXPECT_LT(Vec2::distance(p->object()->position().xy(), p->correctPos.xy()), 1e-4f);
        auto* img = p->object()->child(0)->getComponent<PuzzlePieceImage>();
        EXPECT_EQ(img->picture(), m->curBoardImage) << "pieces took the new picture";
    }
    // The same count plays again on the new board.
    start(6);
    EXPECT_EQ(analytics("game_play").back()["resType"], "6_xmas_shark");
}

TEST_F(JigsawTest, BoardThirteenIsFollowedByBoardZero) {
    open(13);
    EXPECT_EQ(analytics("screen_view").size(), 1u);
    // The first step must wrap from 13 to 0. The second shows that counting goes on normally from
    // there.
    m->NextStageBtn();
    EXPECT_EQ(m->curBoardIdx, 0);
    EXPECT_EQ(boardPicture(), "Images/board/0/puzzle_bg");
    m->NextStageBtn();
    EXPECT_EQ(m->curBoardIdx, 1);
}

TEST_F(JigsawTest, TheHintSendsShowHintOncePerSwitchOnAndTheEndSwitchesItOff) {
    open(4);
    start(4);
    SceneObject* hint = m->hintBtn->object();
    tap(hint);
    EXPECT_TRUE(m->hintBtn->isOn);
    EXPECT_TRUE(m->hintImage->activeSelf());
    EXPECT_FALSE(m->glowObj->activeSelf());
    EXPECT_FLOAT_EQ(hint->getComponent<eng::Image>()->color.a, 0);
    tap(hint);
    EXPECT_FALSE(m->hintImage->activeSelf());
    EXPECT_TRUE(m->glowObj->activeSelf());
    EXPECT_FLOAT_EQ(hint->getComponent<eng::Image>()->color.a, 1);
    // This third tap leaves the hint on for the ending below. Three taps give three button sounds
    // but only two "show_hint" events, since switching off sends none.
    tap(hint);
    auto hints = analytics("show_hint");
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(hints[0], (eng::Json{{"gameType", "ZigsawPuzzle"}, {"resType", "4_doctor_shark"}}));
    EXPECT_EQ(sounds("Sounds/mover"), 3);

    for (auto* p : inPlay()) place(p);
    EXPECT_FALSE(m->hintBtn->isOn) << "the end switches the hint off";
    EXPECT_FALSE(m->hintImage->activeSelf());
    EXPECT_EQ(sounds("Sounds/mover"), 4) << "one button sound for switching it off";
    EXPECT_EQ(analytics("show_hint").size(), 2u);
}

TEST_F(JigsawTest, ADragOfTheListBySixtyUnitsPlaysOneScrollSound) {
    open(9);
    start(24);
    // A point in the tray beside the pieces: the drag scrolls the list instead of taking a piece.
    Vec2 at{1024, 500};
    // A precondition of the test: with a piece under the point the touch would lift it, and the
    // list would not move at all.
    ASSERT_EQ(eng::Physics2D::overlapScreenPoint(at), nullptr);
    float y0 = m->puzzleParent->localPosition().y;
    touch(TouchPhase::Began, at);
    touch(TouchPhase::Moved, at + Vec2{0, 40});
    // The finger has moved 70 pixels in all. The first 10 are used up by the drag threshold, which
    // leaves 60 units of scrolling, just enough for the sound.
    touch(TouchPhase::Moved, at + Vec2{0, 70});
    EXPECT_NEAR(m->puzzleParent->localPosition().y - y0, 60, 0.5f) << "past the 10-pixel drag threshold";
    EXPECT_EQ(sounds("Sounds/scrollDown"), 1);
    touch(TouchPhase::Moved, at + Vec2{0, 150});
    touch(TouchPhase::Moved, at + Vec2{0, 270});
    EXPECT_EQ(sounds("Sounds/scrollDown"), 1) << "one sound per drag";
    touch(TouchPhase::Ended, at + Vec2{0, 270}, 30);
    // The next drag may play again; this one scrolls back up.
    float y1 = m->puzzleParent->localPosition().y;
    touch(TouchPhase::Began, at + Vec2{0, 200});
    touch(TouchPhase::Moved, at + Vec2{0, 160});
    touch(TouchPhase::Moved, at + Vec2{0, 120});
    // Of the 80 pixels the finger goes down, about 70 remain after the threshold. The check asks
    // for only 50, so it does not depend on where exactly the list had come to rest.
    EXPECT_LT(m->puzzleParent->localPosition().y, y1 - 50);
    EXPECT_EQ(sounds("Sounds/scrollUp"), 1);
    touch(TouchPhase::Ended, at + Vec2{0, 120});
    EXPECT_EQ(sounds("Sounds/pickup"), 0);
}

TEST_F(JigsawTest, BackReturnsToTheChoiceOfTheSameBoardWithTheCutPictureAssembled) {
    open(8);
    start(9);
    // One piece is placed first so that the correct count is 1 and pieces lie both on the board
    // and in the list. Otherwise the checks that Back resets everything would pass without any
    // work being done.
    place(inPlay()[0]);
    tap(m->backBtn);
    EXPECT_EQ(m->curBoardIdx, 8);
    EXPECT_EQ(m->curPieceCnt, 9);
    EXPECT_EQ(m->curCorrectCnt, 0);
    EXPECT_TRUE(m->pieces.empty());
    EXPECT_FALSE(m->scrollShadow->activeSelf());
    EXPECT_TRUE(m->choice->activeInHierarchy());
    for (auto* p : m->choicePiece->getComponentsInChildren<Puzzle>()) {
        EXPECT_LT(Vec2::distance(p->object()->position().xy(), p->correctPos.xy()), 1e-4f);
        EXPECT_FLOAT_EQ(p->object()->localRotation(), 0);
        EXPECT_FALSE(p->boxCol->enabled());
    }
    // All nine are children of the cut board again, the placed one as well as the eight from the
    // list.
    EXPECT_EQ(m->choicePiece->childCount(), 9);
    start(9);
    EXPECT_EQ(m->curCorrectCnt, 0);
}

TEST_F(JigsawTest, ALayoutFileWithFewerPiecesThanItsCountIsStillPlayedToTheEnd) {
    // The 4-piece layout file shadowed by one that describes only three pieces.
    std::ifstream in(std::string(PP_GEN_ASSETS_DIR) + "/Data/jigsaw/4.json");
    // With exceptions turned off, a file that is missing or broken gives a value that is not an
    // object, and the next line reports it as a failed check.
    eng::Json layout = eng::Json::parse(in, nullptr, false);
    ASSERT_TRUE(layout.is_object());
    layout["pieces"].erase(3);
    // The changed file has to be written and the resources rescanned before open(), because the
    // scene reads its layouts while it loads.
    h.resources().write("Data/jigsaw/4.json", layout.dump());
    eng::Resources::rescan();
    open(1);
    EXPECT_FALSE(m->choicePiece->child(3)->activeSelf()) << "the undescribed piece is hidden";
    // start(4) cannot be used here, as it insists on four pieces in play.
    choose(4);
    tap(find("Canvas/Choice/Start"));
    h.step(2);
    ASSERT_EQ(m->pieces.size(), 3u);
    for (auto* p : inPlay()) place(p);
    // The ending has to go by the pieces really in play, here 3. If it waited for the chosen count
    // of 4, the board could never be finished.
    EXPECT_TRUE(m->touchBen->activeSelf()) << "the ending began";
    // 320 frames are about 5.33 s, past the 5.2 s at which the next board comes.
    h.step(320);
    EXPECT_EQ(m->curBoardIdx, 2);
}

TEST_F(JigsawTest, AResizedWindowTakesThePlacesAlongWithTheBoard) {
    open(10);
    start(16);
    Puzzle* p = inPlay()[0];
    Vec3 before = p->CorrectPosNow();
    eng::Screen::setSize({1024, 768});  // 4:3: the canvas now fits the width
    h.step(2);
    Vec3 after = p->CorrectPosNow();
    EXPECT_GT(Vec2::distance(before.xy(), after.xy()), 0.1f) << "the board shrank towards the middle";
    touch(TouchPhase::Began, screenOf(p->object()->position()));
    touch(TouchPhase::Moved, screenOf(before));
    // This asks more than the check above: the place must have moved by at least 0.7 units, or the
    // piece would snap in at the old point too.
    EXPECT_FALSE(p->isCorrect) << "the old place is not the place any more";
    touch(TouchPhase::Moved, screenOf(after));
    EXPECT_TRUE(p->isCorrect);
    touch(TouchPhase::Ended, screenOf(after));
}

TEST(JigsawPieceImageTest, ComposesTheBoardRegionWithTheMaskAlphaAndTheRimOver) {
    testsupport::HeadlessEngine h;
    // A 4 x 2 unit board at 2 pixels per unit, each pixel's red channel its x, green its y.
    SDL_Surface* b = SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = static_cast<uint8_t*>(b->pixels) + y * b->pitch + x * 4;
            // The colours name the board pixel they come from: x 3, y 2 is stored as 30, 20. A
            // composed pixel thus tells where it was taken.
            p[0] = static_cast<uint8_t>(x * 10), p[1] = static_cast<uint8_t>(y * 10), p[2] = 0, p[3] = 255;
        }
    auto board = eng::Texture::fromSurface(b, 2);
    auto mask = eng::Texture::solid(4, 2, {1, 1, 1, 1});    // region 2 x 1 units
    static_cast<uint8_t*>(mask->surface()->pixels)[3] = 0;  // the top-left pixel is outside the piece
    auto rim = eng::Texture::solid(4, 2, {0, 0, 0, 0});
    // One pitch down is row 1, and three pixels of 4 bytes along is column 3. The rest of the rim
    // is fully transparent, so only this pixel may cover the picture.
    uint8_t* r = static_cast<uint8_t*>(rim->surface()->pixels) + rim->surface()->pitch + 3 * 4;  // bottom-right
    r[0] = 200, r[1] = 100, r[2] = 50, r[3] = 255;

    // The region is given in board units from the top left: x 1 to 3 and y 1 to 2. At 2 pixels per
    // unit that is board columns 2 to 5 and rows 2 to 3, which match the 4 x 2 mask pixel for
    // pixel.
    auto out = PuzzlePieceImage::compose(board.get(), {4, 2}, {1, 1, 2, 1}, mask.get(), rim.get());
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->width(), 4);
    ASSERT_EQ(out->height(), 2);
    auto px = [&](int x, int y) {
        // Rows are stepped by the surface's pitch, which SDL may pad beyond width x 4.
        return static_cast<const uint8_t*>(out->surface()->pixels) + y * out->surface()->pitch + x * 4;
    };
    EXPECT_EQ(px(0, 0)[3], 0);
    EXPECT_EQ(px(1, 0)[0], 30) << "board x 2 + 1";
    EXPECT_EQ(px(1, 0)[1], 20) << "board y 2";
    EXPECT_EQ(px(1, 0)[3], 255);
    EXPECT_EQ(px(2, 1)[1], 30);
    EXPECT_EQ(px(3, 1)[0], 200) << "the rim covers the picture";
    EXPECT_EQ(px(3, 1)[3], 255);
    EXPECT_FLOAT_EQ(out->density(), 1) << "the mask's density";
    // A missing board and a region without width both give null instead of an empty texture.
    EXPECT_EQ(PuzzlePieceImage::compose(nullptr, {4, 2}, {1, 1, 2, 1}, mask.get(), rim.get()), nullptr);
    EXPECT_EQ(PuzzlePieceImage::compose(board.get(), {4, 2}, {1, 1, 0, 1}, mask.get(), rim.get()), nullptr);

    // At half the mask's size each pixel averages four, weighted by alpha: the transparent corner
    // (board colour 20, 20 under it) lends it no colour, only less cover.
    auto half = PuzzlePieceImage::compose(board.get(), {4, 2}, {1, 1, 2, 1}, mask.get(), rim.get(), 2, 1);
    ASSERT_NE(half, nullptr);
    ASSERT_EQ(half->width(), 2);
    ASSERT_EQ(half->height(), 1);
    const uint8_t* q = static_cast<const uint8_t*>(half->surface()->pixels);
    EXPECT_EQ(q[0], 27) << "(30 + 20 + 30) / 3, not (20 + 30 + 20 + 30) / 4";
    // Green works out the same way from the three covered pixels: (20 + 30 + 30) / 3 = 26.7,
    // rounded to 27.
    EXPECT_EQ(q[1], 27);
    EXPECT_EQ(q[3], 191) << "three of four pixels covered";
    EXPECT_EQ(q[4 + 3], 255);
    // Size is pixels divided by density: 2 / 0.5 gives the same 4 units as 4 / 1 at full size, so
    // a smaller composition does not change the layout.
    EXPECT_FLOAT_EQ(half->density(), 0.5f) << "the same native size";
    auto same = PuzzlePieceImage::compose(board.get(), {4, 2}, {1, 1, 2, 1}, mask.get(), rim.get(), 9, 9);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->width(), 4) << "never larger than the mask";
}

// In a window a piece is composed at the size it is drawn at its place, once: the list and the
// pick animation draw it smaller, and only a window made larger composes it again.
TEST_F(JigsawTest, PiecesAreComposedAtTheSizeTheyAreDrawnAtTheirPlace) {
    // The mode is static and is read while pieces are composed, so it has to be set before open().
    PuzzlePieceImage::composeSize = PuzzlePieceImage::ComposeSize::Drawn;
    // Puts the mode back when the test leaves, also when a failed ASSERT returns early. Otherwise
    // the tests that follow would compose at the drawn size.
    struct Restore {
        ~Restore() { PuzzlePieceImage::composeSize = PuzzlePieceImage::ComposeSize::Auto; }
    } restore;
    open(3);
    auto imageOf = [](Puzzle* p) { return p->object()->child(0)->getComponent<PuzzlePieceImage>(); };
    auto pieces = m->choicePiece->getComponentsInChildren<Puzzle>();
    ASSERT_EQ(pieces.size(), 4u);
    for (Puzzle* p : pieces) {
        PuzzlePieceImage* img = imageOf(p);
        auto r = h.engine().screenRectOf(img->object());
        ASSERT_TRUE(r);
        ASSERT_NE(img->sprite, nullptr);
        // Sizes are rounded up so that the picture is never coarser than the screen, with 0.01
        // taken off first to absorb float noise: a width of 120.004 gives 120 pixels, while 120.3
        // gives 121.
        EXPECT_EQ(img->sprite->width(), static_cast<int>(std::ceil(r->w - 0.01f)));
        EXPECT_EQ(img->sprite->height(), static_cast<int>(std::ceil(r->h - 0.01f)));
        EXPECT_LT(img->sprite->width() * 2, img->mask->width()) << "far fewer pixels than the mask";
        EXPECT_NEAR(img->sprite->nativeSize().x, img->mask->nativeSize().x, 0.01f);
        EXPECT_EQ(img->composeCount(), 1);
        EXPECT_TRUE(img->composedFromHalf()) << "drawn smaller than the half-size mask";
        EXPECT_FALSE(img->mask->hasPixels()) << "the full-size mask was never decoded";
    }
    start(4);
    Puzzle* p = inPlay()[0];
    touch(TouchPhase::Began, screenOf(p->object()->position()));
    h.step(30);  // grown back to full size under the finger
    EXPECT_FLOAT_EQ(p->object()->localScale().x, 1);
    touch(TouchPhase::Moved, screenOf(p->CorrectPosNow()));
    touch(TouchPhase::Ended, screenOf(p->CorrectPosNow()));
    EXPECT_TRUE(p->isCorrect);
    // The list scale, the pick animation and the drop have all changed the drawn size by now, yet
    // none of them may cause a second composition.
    for (Puzzle* q : pieces) EXPECT_EQ(imageOf(q)->composeCount(), 1) << "the list and the drag drew it smaller";

    const int before = imageOf(p)->composedSize().x;
    eng::Screen::setSize({2560, 1440});
    h.step(2);
    EXPECT_EQ(imageOf(p)->composeCount(), 2);
    // Twice the window in each direction should about double the picture. The check asks for one
    // and a half times, which leaves room for the mask's own size as the upper limit.
    EXPECT_GT(imageOf(p)->composedSize().x, before * 3 / 2);
    EXPECT_LE(imageOf(p)->sprite->width(), imageOf(p)->mask->width());
    EXPECT_FALSE(imageOf(p)->composedFromHalf()) << "drawn larger than the half-size pictures";
}

// Flicked up until the list shows only its end, the list loses its visible pieces one by one to
// the board: however the content shrinks, some remaining piece is always in view to be taken.
TEST_F(JigsawTest, AListThatShrinksKeepsItsRemainingPiecesInView) {
    for (int count : {9, 24}) {
        SCOPED_TRACE(count);
        // The second round starts while the first board's ending is still running. Loading the
        // scene anew drops that state and gives a new manager in m.
        open(4);
        start(count);
        Vec2 at{1024, 150};
        touch(TouchPhase::Began, at);
        touch(TouchPhase::Moved, at + Vec2{0, 300});
        touch(TouchPhase::Moved, at + Vec2{0, 560});
        // The long pause lets the flicked list run out and settle at its end before the first
        // piece is taken.
        touch(TouchPhase::Ended, at + Vec2{0, 560}, 90);
        auto onScreen = [&](SceneObject* o) {
            auto r = h.engine().screenRectOf(o);
            if (!r) return false;
            // The middle of the piece has to be inside the window, because place() presses there.
            // A piece showing only an edge does not count as in view.
            float cx = r->x + r->w / 2, cy = r->y + r->h / 2;
            return cx > 0 && cx < 1280 && cy > 0 && cy < 720;
        };
        for (int placed = 0; placed < count; ++placed) {
            // Each placed piece makes the list shorter, and the list needs some time to move its
            // remaining content back into view.
            h.step(60);
            Puzzle* next = nullptr;
            for (Puzzle* p : inPlay())
                if (!p->isCorrect && onScreen(p->object())) {
                    next = p;
                    break;
                }
            ASSERT_NE(next, nullptr) << "no piece in view after " << placed << " placed";
            place(next);
        }
        EXPECT_TRUE(m->IsEnding());
    }
}

// The wheel over the tray scrolls the list by 120 units a notch, with one scroll sound per turn.
TEST_F(JigsawTest, TheWheelScrollsTheListWithOneScrollSoundPerTurn) {
    open(9);
    start(24);
    float y0 = m->puzzleParent->localPosition().y;
    // The wheel acts on what lies under the pointer, so the pointer is first moved over the tray.
    eng::Input::injectMouse("move", {1024, 500});
    for (int i = 0; i < 3; ++i) {
        // The notches come only 3 frames apart, so they count as one turn: 3 x 120 = 360 units and
        // a single sound. The 60 frames after them end the turn, and the notch back then brings
        // its own sound and 360 - 120 = 240.
        eng::Input::injectWheel({0, -1});
        h.step(3);
    }
    h.step(60);
    EXPECT_NEAR(m->puzzleParent->localPosition().y - y0, 360, 0.5f) << "down: the list goes up";
    EXPECT_EQ(sounds("Sounds/scrollDown"), 1);
    eng::Input::injectWheel({0, 1});
    h.step(60);
    EXPECT_NEAR(m->puzzleParent->localPosition().y - y0, 240, 0.5f);
    EXPECT_EQ(sounds("Sounds/scrollUp"), 1);
    EXPECT_EQ(sounds("Sounds/pickup"), 0);
}

// With the hint on, a placed piece must stand out from the hint picture under it: the hint is a
// ghost of the picture, nearer the faint board than the finished piece. Compares what is drawn at
// one place without the hint, with it, and with its piece placed.
TEST_F(JigsawTest, APlacedPieceStandsOutFromTheHint) {
    open(0);
    start(4);
    Puzzle* p = inPlay()[0];
    Vec2 centre = screenOf(p->CorrectPosNow());
    // Draws two frames so that the latest change is visible, saves the picture and samples an 80 x
    // 80 pixel square around the place. Every second pixel in both directions gives 40 x 40 x 3 =
    // 4800 values. If the capture cannot be loaded the result is empty, which the ASSERT on the
    // last sample catches.
    auto region = [&]() {
        h.step(2);
        auto file = h.data().path() / "frame.png";
        EXPECT_TRUE(h.engine().capture(file));
        SDL_Surface* img = IMG_Load(file.string().c_str());
        SDL_Surface* rgba = img ? SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        std::vector<int> out;
        if (rgba) {
            // Screen points count y upwards from the bottom and image rows count downwards from
            // the top, hence 720 minus y for the window height used here.
            int cx = static_cast<int>(centre.x), cy = 720 - static_cast<int>(centre.y);
            for (int y = cy - 40; y < cy + 40; y += 2)
                for (int x = cx - 40; x < cx + 40; x += 2) {
                    const uint8_t* px = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
                    out.insert(out.end(), {px[0], px[1], px[2]});
                }
        }
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(img);
        return out;
    };
    // The mean difference per colour channel, on a scale of 0 to 255.
    auto distance = [](const std::vector<int>& a, const std::vector<int>& b) {
        double d = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) d += std::abs(a[i] - b[i]);
        return a.empty() ? 0.0 : d / static_cast<double>(a.size());
    };
    // The three samples must be taken in this order, because each state builds on the one before:
    // the bare board, the hint over it, then the piece with the hint still on.
    std::vector<int> faint = region();
    tap(find("Canvas/Hint"));
    ASSERT_TRUE(m->hintImage->activeSelf());
    std::vector<int> hinted = region();
    place(p);
    ASSERT_TRUE(p->isCorrect);
    // A sparkle still in the picture would be counted as a difference between the hint and the
    // placed piece.
    h.step(130);  // the sparkle has gone
    std::vector<int> placed = region();
    ASSERT_FALSE(placed.empty());
    double full = distance(faint, placed), left = distance(hinted, placed);
    // This also guards the division below: with a difference near 0 the ratio would mean nothing.
    ASSERT_GT(full, 10) << "the place shows the picture faintly before its piece comes";
    // As an example, with full = 100 and left = 70 the ratio is 0.7 and the hint goes 30 % of the
    // way, which passes. At 40 % or more it would look too much like a finished piece, and the
    // next check sets the lower limit at 15 % of the full difference.
    EXPECT_GT(left / full, 0.6) << "the hint shows " << 100 * (1 - left / full) << " % of the way to a placed piece";
    EXPECT_GT(distance(faint, hinted), 0.15 * full) << "the hint still shows more than the board alone";
}
