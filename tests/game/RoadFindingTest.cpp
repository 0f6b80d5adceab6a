// The road-finding game of "GetDirectionPuzzleScene" on its real boards, played through injected
// touches: the themes, the choice of three tiles, the intro's timing, the drop test, the ending and
// the next theme, and the mends for thin boards, early pick-ups and missing characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Image.h"
#include "game/base/GameData.h"
#include "game/games/common/FocusPlay.h"
#include "game/games/common/Pieces.h"
#include "game/games/common/ThemeGuard.h"
#include "game/games/roadfinding/FindingRoad.h"
#include "game/games/roadfinding/GetDirectionPuzzleGameManager.h"
#include "game/games/roadfinding/QuizBox.h"
#include "game/games/roadfinding/TilePuzzle.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/Play.h"

using eng::SceneObject;
using eng::TouchPhase;
using eng::Vec2;
using eng::Vec3;

namespace {

// 15/60 is 0.25 a frame and 6 pi is 18.85, so the count is rounded up to the first whole frame at
// which the wobble is over.
constexpr int kWobbleFrames = 76;  // x grows by 15/60 a frame with three tiles: 6 pi in 75.4 frames

// Plays the real scene through injected touches. A test opens a theme, lets the intro run out,
// then presses, carries and drops tiles, and reads the outcome from the board, the manager and the
// trace. The touch, sound and analytics helpers used here come from the Play base.
struct RoadTest : ::testing::Test, testsupport::Play<RoadTest> {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    GetDirectionPuzzleGameManager* m = nullptr;
    FindingRoad* board = nullptr;
    // Trace position from just before the latest load, which keeps one play's events apart from
    // those of the play before it.
    uint64_t mark = 0;

    // The chosen theme and the logged theme values are static and would carry over from the test
    // before.
    void SetUp() override {
        GameData::reset();
        ThemeGuard::ResetLogged();
    }
    // Loads the scene with a theme value; `frames` frames are stepped after the load.
    void open(const std::string& theme, int frames = 1) {
        // Set before the load, because the board to show is picked from it.
        GameData::findRoadPuzzleIdx = theme;
        // Also before the load, so that music and analytics events sent while loading are counted.
        mark = eng::Trace::lastMark();
        ASSERT_TRUE(eng::SceneManager::loadNow("GetDirectionPuzzleScene"));
        Attach();
        h.step(frames);
    }
    // Fetches the manager and the board of the scene now loaded. It has to be called again after
    // each scene change, since the old pointers belong to objects of the previous scene.
    void Attach() {
        m = GetDirectionPuzzleGameManager::Instance;
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->findingRoadObj, nullptr);
        board = m->findingRoadObj->getComponent<FindingRoad>();
        ASSERT_NE(board, nullptr);
    }
    // Until the intro has ended and the fly-in is over.
    void playIntro() {
        // The limit of 400 frames turns an intro that never ends into a failed check instead of an
        // endless loop.
        for (int f = 0; f < 400 && !board->IntroDone(); ++f) h.step();
        ASSERT_TRUE(board->IntroDone());
        // Tiles become draggable about 0.2 s into a fly-in of 0.3 s. Ten more frames, 0.17 s, let
        // them settle in their slots.
        h.step(10);
    }

    // Takes the order of choice, 0 to 2 on a full board, not the tile's index on the board; at()
    // throws if fewer tiles were chosen.
    TilePuzzle* chosen(int i) { return board->choiceObjs.at(static_cast<size_t>(i))->getComponent<TilePuzzle>(); }
    // World position of a point given in the tile's parent's local units.
    static Vec3 worldOf(TilePuzzle* t, Vec3 local) {
        // Uses the parent's matrix and not the tile's own, so the result does not change while the
        // tile moves, turns or is scaled.
        Vec2 w = t->object()->parent()->localToWorld().apply({local.x, local.y});
        return {w.x, w.y, 0};
    }
    Vec3 gapOf(TilePuzzle* t) { return worldOf(t, t->correctPos); }
    // Leaves the finger down; the caller has to send the Ended touch.
    void press(TilePuzzle* t) { touch(TouchPhase::Began, screenOf(t->object()->position())); }
    // Carries a tile onto a world point and lets go there.
    void drop(TilePuzzle* t, Vec3 at) {
        press(t);
        // The move is sent a second time so that the tile already rests on the point for another
        // touch before the release decides between right and wrong.
        touch(TouchPhase::Moved, screenOf(at));
        touch(TouchPhase::Moved, screenOf(at));
        touch(TouchPhase::Ended, screenOf(at));
    }
    // Gives the name of the current state on layer 0, or "?" for one outside the list, so a failed
    // comparison prints something readable.
    std::string stateOf(eng::Animator* a) {
        for (const char* s : {"Idle", "Right", "Wrong", "Ending"})
            if (a->getCurrentStateInfo(0).isName(s)) return s;
        return "?";
    }
    // Lists the answer areas whose collider is on, that is, those a carried tile can match at this
    // moment.
    std::vector<SceneObject*> areasOn() {
        std::vector<SceneObject*> out;
        for (auto* a : board->groupQuizBox->children())
            if (a->getComponent<eng::Collider2D>()->enabled()) out.push_back(a);
        return out;
    }
};

}  // namespace

// Loads the scene five times in one test. The counts of 1 hold for each load by itself, which is
// why the ocean music is expected once on three separate occasions. The empty value and "-1" must
// behave exactly like theme 1.
TEST_F(RoadTest, EachThemeValueLoadsItsBoardMusicAndNames) {
    struct Row {
        std::string value;
        std::string board, resType, music;
        int gameIndex;
    };
    for (const Row& r : std::vector<Row>{{"1", "Canvas_finding_road_01", "ocean", "bgm_ocean", 0},
                                         {"2", "Canvas_finding_road_02", "school", "bgm_school", 1},
                                         {"3", "Canvas_finding_road_03", "space", "bgm_space", 2},
                                         {"", "Canvas_finding_road_01", "ocean", "bgm_ocean", 0},
                                         {"-1", "Canvas_finding_road_01", "ocean", "bgm_ocean", 0}}) {
        SCOPED_TRACE("theme \"" + r.value + "\"");
        open(r.value, 2);
        EXPECT_EQ(m->findingRoadObj->name(), r.board);
        EXPECT_EQ(m->m_gameIndex, r.gameIndex);
        EXPECT_EQ(sounds("Sounds/Update/findroad/" + r.music), 1);
        auto views = analytics("screen_view");
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(views[0]["screen_name"], "GetDirectionPuzzleGame");
        auto plays = analytics("game_play");
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_EQ(plays[0]["gameType"], "GetDirectionPuzzle");
        EXPECT_EQ(plays[0]["resType"], r.resType);
        EXPECT_NE(m->animPPO, nullptr);
        EXPECT_NE(m->animgrandFather, nullptr);
        EXPECT_TRUE(m->fxEnding);
    }
}

// Checks the content of the boards and not the play: the game ties tiles to answer areas by parts
// of their names, so a misnamed or misplaced object would leave a gap that cannot be filled.
TEST_F(RoadTest, EveryBoardIsPlayableContent) {
    for (const char* theme : {"1", "2", "3"}) {
        SCOPED_TRACE(theme);
        open(theme, 2);
        int tiles = board->titles->childCount();
        EXPECT_GE(tiles, 8);
        EXPECT_LE(tiles, 12);
        std::set<std::string> names;
        for (auto* t : board->titles->children()) {
            EXPECT_NE(t->name().find("road"), std::string::npos) << t->name();
            ASSERT_NE(t->getComponent<TilePuzzle>(), nullptr) << t->name();
            names.insert(t->name());
        }
        // Names must be unique, because the number in a name is what links a tile to its area.
        EXPECT_EQ(names.size(), static_cast<size_t>(tiles));
        // Every tile that can be chosen has exactly one answer area, and it lies on its gap.
        for (int i = 1; i + 1 < tiles; ++i) {
            // The loop leaves out the first and last tile, the start and the destination, which
            // are never chosen and so need no area.
            auto* t = board->titles->child(i)->getComponent<TilePuzzle>();
            std::string key = t->object()->name().substr(4);  // "road_05" -> "_05"
            int matches = 0;
            for (auto* a : board->groupQuizBox->children())
                if (a->name().find(key) != std::string::npos) {
                    ++matches;
                    Vec3 gap = gapOf(t);
                    EXPECT_NEAR(a->position().x, gap.x, 0.05) << a->name() << " " << t->object()->name();
                    EXPECT_NEAR(a->position().y, gap.y, 0.05) << a->name();
                    EXPECT_FALSE(a->getComponent<eng::Collider2D>()->enabled()) << "areas start switched off";
                }
            EXPECT_EQ(matches, 1) << t->object()->name();
        }
        EXPECT_NE(eng::World::current()->find("group_road_tile_fallen"), nullptr);
        // Children 3 to 5 of the target serve as the shadows of the three waiting tiles, so fewer
        // than six would not do.
        EXPECT_GE(board->target->childCount(), 6);
    }
}

TEST_F(RoadTest, ThreeDistinctTilesAreChosenNeverTheStartOrTheDestination) {
    std::set<int> seen;
    for (int round = 0; round < 12; ++round) {
        // Goes through themes 1, 2, 3 in turn, so 12 rounds play each board four times.
        open(std::to_string(1 + round % 3), 2);
        int n = board->titles->childCount();
        ASSERT_EQ(board->choiceIdx.size(), 3u);
        std::set<int> distinct(board->choiceIdx.begin(), board->choiceIdx.end());
        EXPECT_EQ(distinct.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            int k = board->choiceIdx[i];
            EXPECT_GE(k, 1);
            // The last tile has index n - 1, so with 8 tiles the choice lies between 1 and 6.
            EXPECT_LE(k, n - 2);
            EXPECT_EQ(board->choiceObjs[i], board->titles->child(k));
            EXPECT_EQ(chosen(static_cast<int>(i))->idx, static_cast<int>(i));
            // Collected for theme 1 only, since an index stands for a different tile on another
            // board.
            if (round % 3 == 0) seen.insert(k);
        }
        // The areas of the chosen tiles carry their order of choice; the others -1.
        ASSERT_EQ(board->choiceQuizBox.size(), 3u);
        for (auto* a : board->groupQuizBox->children()) {
            int idx = a->getComponent<QuizBox>()->idx;
            bool belongs =
                std::find(board->choiceQuizBox.begin(), board->choiceQuizBox.end(), a) != board->choiceQuizBox.end();
            EXPECT_EQ(idx >= 0, belongs) << a->name();
            if (idx >= 0) {
                // The area with index i must carry the number of the tile chosen as i, so the two
                // lists agree in order and not just in content.
                EXPECT_NE(a->name().find(board->choiceObjs[static_cast<size_t>(idx)]->name().substr(4)),
                          std::string::npos);
            }
        }
    }
    // Four plays of theme 1 give 12 draws. The same three tiles each time would leave only 3 in
    // the set.
    EXPECT_GT(seen.size(), 4u) << "the draws vary between plays";
}

TEST_F(RoadTest, IntroWobblesFliesInAndUnlocksOnTime) {
    open("1", 1);
    ASSERT_EQ(board->choiceObjs.size(), 3u);
    EXPECT_FALSE(board->groupQuizBox->activeSelf());
    std::vector<SceneObject*> shadows;
    // The shadow of chosen tile i is child 3 + i of the target.
    for (int i = 3; i < 6; ++i) shadows.push_back(board->target->child(i));
    float alphaBefore = shadows[0]->getComponent<eng::Image>()->color.a;
    // Wobble: in place, turning by up to 20 degrees, nothing draggable.
    float most = 0;
    // Runs f from 1 to 74. With the frame stepped by open() that makes 75, just under the 75.4 the
    // wobble lasts, so each check falls inside it.
    for (int f = 1; f < kWobbleFrames - 1; ++f) {
        h.step();
        for (int i = 0; i < 3; ++i) {
            most = std::max(most, std::fabs(board->choiceObjs[static_cast<size_t>(i)]->localRotation()));
            EXPECT_FALSE(chosen(i)->isSelected);
        }
    }
    // The lower bound proves that the tiles really turn; without it, tiles that stand still would
    // pass.
    EXPECT_GT(most, 15.0f);
    EXPECT_LE(most, 20.0f);
    auto* t0 = chosen(0);
    Vec3 before = t0->object()->localPosition();
    // During the wobble a tile still sits in its gap on the map, not in a waiting slot.
    EXPECT_FLOAT_EQ(before.x, t0->correctPos.x);
    // A touch during the intro does nothing.
    press(t0);
    touch(TouchPhase::Ended, screenOf(t0->object()->position()));
    EXPECT_EQ(sounds("Sounds/pickup"), 0);
    h.step(2);  // the wobble has ended: upright, flying, areas shown, the drop sound
    for (int i = 0; i < 3; ++i) EXPECT_EQ(board->choiceObjs[static_cast<size_t>(i)]->localRotation(), 0.0f);
    EXPECT_TRUE(t0->IsMoving());
    EXPECT_TRUE(board->groupQuizBox->activeSelf());
    EXPECT_EQ(sounds("Sounds/drop"), 1);
    EXPECT_FALSE(t0->isSelected);
    h.step(10);  // 0.2 s after the fly-in began: draggable, shadows brightened
    EXPECT_TRUE(board->IntroDone());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(chosen(i)->isSelected);
    eng::Color c = shadows[0]->getComponent<eng::Image>()->color;
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    // Brightening adds 26/255, about 0.1, to the alpha the shadow had before, so it is compared
    // with the value saved at the start.
    EXPECT_NEAR(c.a, alphaBefore + 26.0f / 255.0f, 1e-5);
    h.step(10);  // the 0.3 s fly-in is over: in the slots at the waiting scale
    for (int i = 0; i < 3; ++i) {
        auto* t = chosen(i);
        Vec3 slot = board->targetObjs[static_cast<size_t>(i)]->localPosition();
        EXPECT_FLOAT_EQ(t->object()->localPosition().x, slot.x);
        EXPECT_FLOAT_EQ(t->object()->localPosition().y, slot.y);
        EXPECT_FLOAT_EQ(t->object()->localScale().x, 40.0f);
        EXPECT_FLOAT_EQ(t->oldScale, 40.0f);
        EXPECT_GT(t->correctScale, 40.0f) << "waiting tiles are smaller than in the map";
    }
}

// Follows one tile through two wrong drops: one over another tile's gap, and one after it had
// already matched its own gap and left it again.
TEST_F(RoadTest, OnlyTheHeldTilesAreaReactsAndAWrongDropFliesBack) {
    open("2", 1);
    playIntro();
    auto *a = chosen(0), *b = chosen(1);
    // The slot in the parent's local units, to which a wrong drop must return; it needs worldOf
    // before it can be touched.
    Vec3 slot = a->oldPos;
    press(a);
    EXPECT_EQ(sounds("Sounds/pickup"), 1);
    // Picking a tile up grows it from the waiting scale of 40 to the size it has on the map.
    EXPECT_FLOAT_EQ(a->object()->localScale().x, a->correctScale);
    auto on = areasOn();
    // Only the held tile's own area is switched on, so the other gaps cannot answer to it.
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0]->getComponent<QuizBox>()->idx, a->idx);
    EXPECT_EQ(a->spr->sortingOrder, TilePuzzle::kOrderHeld);
    EXPECT_EQ(a->sprChild->sortingOrder, TilePuzzle::kOrderHeldChild);
    EXPECT_FLOAT_EQ(a->spr->color.a, 1.0f);
    // Carried over b's gap: b's area is off, so nothing matches; let go there, it is wrong.
    touch(TouchPhase::Moved, screenOf(gapOf(b)));
    touch(TouchPhase::Moved, screenOf(gapOf(b)), 2);
    EXPECT_FALSE(a->isCorrect);
    touch(TouchPhase::Ended, screenOf(gapOf(b)));
    EXPECT_EQ(sounds("Sounds/wrong"), 1);
    EXPECT_TRUE(areasOn().empty());
    EXPECT_EQ(a->spr->sortingOrder, TilePuzzle::kOrderStill);
    // The alpha of spr is 1 while the tile is held and 0 again once it is let go.
    EXPECT_FLOAT_EQ(a->spr->color.a, 0.0f);
    // Two frames give the animators time to take up the new state.
    h.step(2);
    EXPECT_EQ(stateOf(m->animPPO), "Wrong");
    EXPECT_EQ(stateOf(m->animgrandFather), "Wrong");
    // 20 frames, 0.33 s, are enough for the flight back to the slot.
    h.step(20);
    EXPECT_FLOAT_EQ(a->object()->localPosition().x, slot.x);
    EXPECT_FLOAT_EQ(a->object()->localScale().x, 40.0f);
    EXPECT_EQ(m->correctCnt, 0);

    // Over its own gap the match is set; any leave clears it, so a drop after leaving is wrong.
    press(a);
    touch(TouchPhase::Moved, screenOf(gapOf(a)));
    touch(TouchPhase::Moved, screenOf(gapOf(a)));
    EXPECT_TRUE(a->isCorrect);
    touch(TouchPhase::Moved, screenOf(worldOf(a, slot)));
    touch(TouchPhase::Moved, screenOf(worldOf(a, slot)));
    EXPECT_FALSE(a->isCorrect);
    touch(TouchPhase::Ended, screenOf(worldOf(a, slot)));
    // Counts run from the load of the scene, so the second wrong drop makes it 2.
    EXPECT_EQ(sounds("Sounds/wrong"), 2);
}

// A tap is not a drop: the tile goes back to its slot without the "wrong" sound or the
// characters' "Wrong", however often it is tapped. The kit sees the chosen tiles as pieces whose
// own place is their gap, and a drop by code onto the gap places the tile as a finger does.
TEST_F(RoadTest, ATappedTileGoesBackQuietlyAndTheKitCarriesATileToItsGap) {
    open("1", 1);
    playIntro();
    auto* a = chosen(0);
    const Vec3 slot = a->oldPos;
    for (int i = 0; i < 3; ++i) {
        press(a);
        touch(TouchPhase::Ended, screenOf(a->object()->position()));
        h.step(20);
    }
    EXPECT_EQ(sounds("Sounds/wrong"), 0);
    EXPECT_EQ(stateOf(m->animPPO), "Idle");
    EXPECT_FLOAT_EQ(a->object()->localPosition().x, slot.x);
    EXPECT_FLOAT_EQ(a->object()->localScale().x, 40.0f);
    EXPECT_TRUE(areasOn().empty());

    EXPECT_EQ(kit::Pickable().size(), 3u);
    kit::Place* gap = kit::RightPlace(*a);
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap->PlaceObject()->getComponent<QuizBox>()->idx, a->idx);
    EXPECT_EQ(kit::PlacesFor(*a).front(), gap);
    EXPECT_NEAR(Vec2::distance(a->RestPoint().xy(), a->object()->position().xy()), 0, 1e-3f);
    m->startRoutine(kit::PutOn(a, kit::ComponentOf(*gap)));
    h.step(10);
    EXPECT_TRUE(a->IsPlaced());
    EXPECT_EQ(sounds("Sounds/right"), 1);
    EXPECT_EQ(m->correctCnt, 1);
    EXPECT_FALSE(gap->PlaceOpen()) << "a filled gap takes no other tile";
    EXPECT_EQ(kit::Pickable().size(), 2u);
}

// The keyboard's ring round a gap marks the whole gap, as large as the held tile hovering over it
// (the gap's answer area is a small box in the middle), and that box alone still judges a drop.
TEST_F(RoadTest, TheFocusRingRoundAGapIsAsLargeAsItsTile) {
    kit::FocusPlay::Install();
    auto tabTo = [this](SceneObject* target) {
        for (int i = 0; i < 20 && eng::Focus::focused() != target; ++i) h.pressKey(eng::Key::Tab);
        return eng::Focus::focused() == target;
    };
    open("1", 1);
    playIntro();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TilePuzzle* tile = chosen(i);
        SceneObject* gap = kit::RightPlace(*tile)->PlaceObject();
        ASSERT_TRUE(tabTo(tile->object()));  // picked up with the keyboard
        h.pressKey(eng::Key::Return);
        ASSERT_EQ(kit::Held(), tile);
        ASSERT_TRUE(tabTo(gap));
        h.step(30);  // the ring glides there
        auto ring = eng::Focus::focusedRect();
        auto shown = h.engine().screenRectOf(tile->object());
        ASSERT_TRUE(ring && shown);
        EXPECT_GE(ring->w, shown->w - 2) << "the held tile hovers over the gap inside the ring";
        EXPECT_GE(ring->h, shown->h - 2);
        EXPECT_NEAR(ring->center().x, shown->center().x, shown->w / 4);
        EXPECT_NEAR(ring->center().y, shown->center().y, shown->h / 4);
        EXPECT_LE(gap->getComponent<eng::BoxCollider2D>()->localSize().x, 30.5f) << "the answer area stays small";
        h.pressKey(eng::Key::Return);
        h.step(30);
    }
    EXPECT_EQ(m->correctCnt, 3) << "each tile put on its own gap went in";
}

TEST_F(RoadTest, ACorrectDropStaysCannotBePickedAndTheThirdEndsTheGame) {
    open("3", 1);
    playIntro();
    auto* first = chosen(0);
    drop(first, gapOf(first));
    EXPECT_EQ(sounds("Sounds/right"), 1);
    EXPECT_EQ(m->correctCnt, 1);
    EXPECT_TRUE(first->IsPlaced());
    // A correct drop puts the tile exactly on its place, wherever within the area it was let go.
    EXPECT_FLOAT_EQ(first->object()->localPosition().x, first->correctPos.x);
    EXPECT_FLOAT_EQ(first->object()->localScale().x, first->correctScale);
    // With its collider off, a later press at the same spot no longer finds the tile.
    EXPECT_FALSE(first->boxCol->enabled());
    EXPECT_FALSE(board->target->child(3)->activeSelf()) << "its shadow is hidden";
    EXPECT_TRUE(board->target->child(4)->activeSelf());
    // The tile had a child of its own before, so the sparkle is the last child and not the only
    // one.
    ASSERT_GT(first->object()->childCount(), 1);
    EXPECT_EQ(first->object()->child(first->object()->childCount() - 1)->name(), "Sparkle");
    h.step(2);
    EXPECT_EQ(stateOf(m->animPPO), "Right");
    // A placed tile cannot be picked again.
    press(first);
    touch(TouchPhase::Ended, screenOf(first->object()->position()));
    // Still the one pickup of the first drop; the press on the placed tile added none.
    EXPECT_EQ(sounds("Sounds/pickup"), 1);

    h.step(60);
    drop(chosen(1), gapOf(chosen(1)));
    h.step(60);
    EXPECT_EQ(sounds("Sounds/right"), 2);
    drop(chosen(2), gapOf(chosen(2)));
    EXPECT_EQ(sounds("Sounds/right"), 3);
    EXPECT_TRUE(m->IsEnding());
    h.step(2);
    EXPECT_EQ(stateOf(m->animPPO), "Ending") << "the third drop sets no Right";
    EXPECT_EQ(stateOf(m->animgrandFather), "Ending");
    // The ending sound follows the third drop after 0.2 s, which is 12 frames.
    h.step(12);
    EXPECT_EQ(sounds("Sounds/Update/findroad/fx_ending_space"), 1);
    // The praise waits for the main character's ending (2 s) and 1.5 s more.
    h.step(60 * 3);
    // The praise is due at 0.2 + 2 + 1.5 = 3.7 s, about 222 frames. Only 2 + 12 + 180 = 194 have
    // been stepped here, and the next 30 bring it to 224.
    EXPECT_FALSE(m->praiseObj->activeSelf());
    h.step(30);
    EXPECT_TRUE(m->praiseObj->activeSelf());
    // About three seconds after the praise appears, the next theme is stored and its scene loaded.
    h.step(60 * 3 + 5);
    EXPECT_EQ(GameData::findRoadPuzzleIdx, "1") << "theme 3 is followed by theme 1";
    Attach();
    EXPECT_EQ(m->findingRoadObj->name(), "Canvas_finding_road_01");
    EXPECT_EQ(m->correctCnt, 0);
}

TEST_F(RoadTest, ATilePickedUpAtTheEndOfItsFlyInStaysUnderTheFinger) {
    open("1", 1);
    h.step(kWobbleFrames + 14);  // draggable, the fly-in still running
    auto* t = chosen(0);
    ASSERT_TRUE(t->isSelected);
    ASSERT_TRUE(t->IsMoving());
    Vec3 slotWorld = worldOf(t, board->targetObjs[0]->localPosition());
    Vec3 finger{slotWorld.x - 1.0f, slotWorld.y + 0.5f, 0};
    touch(TouchPhase::Began, screenOf(t->object()->position()));
    touch(TouchPhase::Moved, screenOf(finger), 5);
    EXPECT_FALSE(t->IsMoving());
    EXPECT_NEAR(t->object()->position().x, finger.x, 1e-3);
    EXPECT_NEAR(t->object()->position().y, finger.y, 1e-3);
    touch(TouchPhase::Ended, screenOf(finger), 30);
    EXPECT_NEAR(t->object()->localPosition().x, board->targetObjs[0]->localPosition().x, 1e-3)
        << "it returns to its slot";
    EXPECT_FLOAT_EQ(t->object()->localScale().x, 40.0f);
}

TEST_F(RoadTest, AThinBoardEndsWhenItsChosenTilesArePlaced) {
    // Loads by hand because open() steps at least one frame, and the board makes its choice in
    // that frame.
    GameData::findRoadPuzzleIdx = "2";
    mark = eng::Trace::lastMark();
    ASSERT_TRUE(eng::SceneManager::loadNow("GetDirectionPuzzleScene"));
    Attach();
    // Before the board's first frame: keep four tiles, so only two can be chosen.
    SceneObject* aside = eng::World::current()->find("characters");
    while (board->titles->childCount() > 4) {
        // Taking away child 4 moves the later ones down, so the same index is used until only the
        // first four are left.
        SceneObject* t = board->titles->child(4);
        t->setActive(false);
        t->setParent(aside);
    }
    h.step(1);
    // Of the four tiles the first and the last are never chosen, which leaves two.
    EXPECT_EQ(board->choiceObjs.size(), 2u);
    playIntro();
    drop(chosen(0), gapOf(chosen(0)));
    h.step(60);
    EXPECT_FALSE(m->IsEnding());
    EXPECT_EQ(m->correctCnt, 1);
    drop(chosen(1), gapOf(chosen(1)));
    EXPECT_EQ(m->correctCnt, 2);
    // The game ends when the number of chosen tiles is reached, here 2, and not at a fixed three.
    EXPECT_TRUE(m->IsEnding());
    // Seven seconds cover the whole ending: 0.2 + 2 + 1.5 s to the praise and about 3 s more to
    // the next theme, 6.7 s in all.
    h.step(60 * 7);
    EXPECT_EQ(GameData::findRoadPuzzleIdx, "3");
}

TEST_F(RoadTest, WithoutTheMainCharacterTheEndingStillReachesThePraise) {
    GameData::findRoadPuzzleIdx = "1";
    ASSERT_TRUE(eng::SceneManager::loadNow("GetDirectionPuzzleScene"));
    Attach();
    // The tags are removed before the first frame, in which the manager looks for its characters,
    // so both animators stay null.
    eng::World::current()->findWithTag("PPO")->setTag("Untagged");
    eng::World::current()->findWithTag("GrandFather")->setTag("Untagged");
    h.step(1);
    EXPECT_EQ(m->animPPO, nullptr);
    EXPECT_EQ(m->animgrandFather, nullptr);
    playIntro();
    for (int i = 0; i < 3; ++i) {
        drop(chosen(i), gapOf(chosen(i)));
        h.step(10);
    }
    // The praise is due after 1.7 s, or 102 frames, and 120 are stepped. With the character's 2 s
    // added it would come only at about 222, so the check also shows that this wait is skipped.
    h.step(60 * 2);
    EXPECT_TRUE(m->praiseObj->activeSelf()) << "0.2 s, no wait for a character, 1.5 s";
}
