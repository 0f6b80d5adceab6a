// The parents' play aids in the real puzzle scenes, driven by injected touches: tap to
// place through whole boards, the left-hand layout (and drops judged as before), the helping hand
// and its bound, and calm motion (the same timings, gentle effects).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Trace.h"
#include "engine/core/Weak.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleBurst.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "game/base/GameData.h"
#include "game/base/ParentSettings.h"
#include "game/games/common/Pieces.h"
#include "game/games/common/PlayAidsLayer.h"
#include "game/games/common/ThemeGuard.h"
#include "game/games/hidenseek/HideNSeekGameManager.h"
#include "game/games/hidenseek/HideNSeekPuzzle.h"
#include "game/games/jigsaw/Puzzle.h"
#include "game/games/jigsaw/PuzzleGameManager.h"
#include "game/games/objectpuzzle/ObjectPuzzle.h"
#include "game/games/objectpuzzle/ObjectPuzzleManager.h"
#include "game/games/objectpuzzle/TargetPuzzle.h"
#include "game/games/roadfinding/FindingRoad.h"
#include "game/games/roadfinding/GetDirectionPuzzleGameManager.h"
#include "game/games/roadfinding/TilePuzzle.h"
#include "game/games/sticker/StickerPuzzle.h"
#include "game/games/sticker/StickerPuzzleGameManager.h"
#include "game/games/sticker/StickerTargetPuzzle.h"
#include "game/playaids/PlayAids.h"
#include "game/services/KVLanguageManager.h"
#include "game/touch/KVBaseFramework.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/Play.h"

using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;
using game::parents::ParentSettings;
using game::parents::PlayAids;
using Kestrova::Util::KVBaseFramework;

namespace {

struct PlayAidsTest : ::testing::Test, testsupport::Play<PlayAidsTest> {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    uint64_t mark = 0;

    void SetUp() override {
        ParentSettings::resetAll();
        GameData::reset();
        StickerPuzzleGameManager::ResetForTests();
        ThemeGuard::ResetLogged();
        Kestrova::Util::KVLanguageManager::resetForTests();
        Kestrova::Util::KVLanguageManager::ContentsLanguage(plat::SystemLanguage::English);
        // Taken last, so trace entries made by the resets lie before the mark.
        mark = eng::Trace::lastMark();
    }
    void TearDown() override { ParentSettings::resetAll(); }

    static SceneObject* find(const std::string& path) { return eng::World::current()->find(path); }
    // Looked up afresh in the current world, because a scene load can replace the framework; null
    // when the scene has no such object or component.
    static KVBaseFramework* framework() {
        SceneObject* o = find("Framework");
        return o ? o->getComponent<KVBaseFramework>() : nullptr;
    }
    // Glows the play aids put under `parent`.
    static std::vector<SceneObject*> glowsUnder(SceneObject* parent) {
        std::vector<SceneObject*> out;
        // Looks at direct children alone, so the caller must pass the object that holds the glow:
        // the canvas for a jigsaw, the place's parent for a sticker.
        for (auto* c : parent->children())
            if (c->name() == "PlayAidGlow") out.push_back(c);
        return out;
    }
    // The settle frames are stepped after the tap. The default suits the tap that picks a piece;
    // the tests pass 60 or 70 where a tile or character needs time to travel home.
    void tap(Vec2 at, int settle = 12) { tapAt(at, settle); }
    // A picked piece that grew past an edge is moved back into view.
    void expectOnScreen(SceneObject* o) {
        // One more frame lets the correction take effect before the rectangle is read; the half
        // pixel below allows for rounding at the edges.
        h.step();
        auto r = h.engine().screenRectOf(o);
        ASSERT_TRUE(r);
        const Vec2 screen = eng::Screen::size();
        EXPECT_GE(r->x, -0.5f);
        EXPECT_GE(r->y, -0.5f);
        EXPECT_LE(r->x + r->w, screen.x + 0.5f);
        EXPECT_LE(r->y + r->h, screen.y + 0.5f);
    }

    // ---- jigsaw ----
    PuzzleGameManager* jigsaw = nullptr;
    // The board index must be set before the load, and the piece count before GameStart deals the
    // list. A failed assertion in here leaves this helper but not the test that called it, so a
    // first failure may be followed by others.
    void openJigsaw(int board, int pieces) {
        GameData::curBoardIndex = board;
        ASSERT_TRUE(eng::SceneManager::loadNow("GameScene"));
        h.step(2);
        jigsaw = PuzzleGameManager::Instance;
        ASSERT_NE(jigsaw, nullptr);
        jigsaw->GameSetting(pieces);
        jigsaw->GameStart();
        h.step(2);
        ASSERT_EQ(jigsaw->pieces.size(), static_cast<size_t>(pieces));
    }
    // A snapshot of the pieces still in the list. Picked and placed pieces have another parent and
    // drop out, so callers ask again after a move, and an empty result means the board is done.
    std::vector<Puzzle*> listedPieces() {
        std::vector<Puzzle*> out;
        for (auto* c : jigsaw->puzzleParent->children())
            if (auto* p = c->getComponent<Puzzle>()) out.push_back(p);
        return out;
    }
    // Carried in one move from the list to `offset` world units from its place, and let go.
    void dropNear(Puzzle* p, Vec2 offset) {
        // The place is read at the moment of the drop, so the same offset means the same miss when
        // the left-hand layout has moved the board.
        Vec3 at = p->CorrectPosNow() + Vec3{offset.x, offset.y, 0};
        drag(screenOf(p->object()->position()), screenOf(at), 1);
        h.step(2);
    }

    // ---- sticker ----
    StickerPuzzleGameManager* sticker = nullptr;
    // The board is chosen by a number written as text, and must be set before the scene loads.
    void openSticker(int board) {
        GameData::stickerPuzzleIdx = std::to_string(board);
        ASSERT_TRUE(eng::SceneManager::loadNow("StickerPuzzleScene"));
        h.step(2);
        sticker = StickerPuzzleGameManager::Instance;
        ASSERT_NE(sticker, nullptr);
    }
    // Like the jigsaw list, holds the stickers not yet placed; take it again after a placement.
    std::vector<StickerPuzzle*> column() {
        std::vector<StickerPuzzle*> out;
        for (auto* c : sticker->puzzleParent->children())
            if (auto* s = c->getComponent<StickerPuzzle>()) out.push_back(s);
        return out;
    }
    // Matched by puzzleIdx, since the order of places need not follow the order of the column.
    // Callers use the result without a check, so the index must come from a sticker of the open
    // board.
    StickerTargetPuzzle* placeOf(int idx) {
        for (auto* t : sticker->canvas->getComponentsInChildren<StickerTargetPuzzle>(true))
            if (t->puzzleIdx == idx) return t;
        return nullptr;
    }
    // Picks a sticker, holds it at `to` until it is full size, and lets go.
    void carry(StickerPuzzle* s, Vec2 to) { drag(screenOf(s->object()->position()), to, 12, 3); }

    // ---- road-finding ----
    GetDirectionPuzzleGameManager* road = nullptr;
    FindingRoad* roadBoard = nullptr;
    void openRoad(const std::string& theme) {
        GameData::findRoadPuzzleIdx = theme;
        ASSERT_TRUE(eng::SceneManager::loadNow("GetDirectionPuzzleScene"));
        h.step();
        road = GetDirectionPuzzleGameManager::Instance;
        ASSERT_TRUE(road && road->findingRoadObj);
        roadBoard = road->findingRoadObj->getComponent<FindingRoad>();
        ASSERT_NE(roadBoard, nullptr);
        ASSERT_EQ(roadBoard->choiceObjs.size(), 3u);
    }
    // The road's intro played: the tiles rest in their slots.
    void playRoadIntro() {
        for (int f = 0; f < 400 && !roadBoard->IntroDone(); ++f) h.step();
        ASSERT_TRUE(roadBoard->IntroDone());
        h.step(30);
    }
};

// ---- tap to place ----

TEST_F(PlayAidsTest, TapToPlacePlaysAWholeJigsawBoardWithTapsOnly) {
    ParentSettings::setTapToPlace(true);
    openJigsaw(0, 9);
    KVBaseFramework* fw = framework();
    ASSERT_NE(fw, nullptr);
    // Nine pieces need nine rounds; the bound of 12 ends the loop if a tap stops working, and the
    // sound count below then fails.
    for (int guard = 0; guard < 12 && !listedPieces().empty(); ++guard) {
        Puzzle* p = listedPieces().front();
        SCOPED_TRACE(p->object()->name());
        tap(screenOf(p->object()->position()));
        // Picked: out of the list, lifted to full size and straightened, glowing behind it.
        ASSERT_EQ(fw->TapPicked(), p->boxCol);
        EXPECT_EQ(p->object()->parent(), jigsaw->canvas);
        EXPECT_FLOAT_EQ(p->object()->localScale().x, 1.0f);
        EXPECT_FLOAT_EQ(p->object()->localRotation(), 0.0f);
        auto glows = glowsUnder(jigsaw->canvas);
        ASSERT_EQ(glows.size(), 1u);
        EXPECT_EQ(glows[0]->siblingIndex() + 1, p->object()->siblingIndex()) << "drawn just behind the piece";
        expectOnScreen(p->object());

        tap(screenOf(p->CorrectPosNow()), 2);
        EXPECT_TRUE(p->isCorrect);
        EXPECT_EQ(fw->TapPicked(), nullptr);
        EXPECT_TRUE(glowsUnder(jigsaw->canvas).empty());
    }
    // Nine right and no wrong also shows that the first tap of a pair is not judged as a drop.
    EXPECT_EQ(sounds("Sounds/right"), 9);
    EXPECT_EQ(sounds("Sounds/wrong"), 0);
    EXPECT_TRUE(jigsaw->IsEnding());
    // Six seconds of frames, enough for the ending to run and move the index from board 0 to 1.
    h.step(6 * 60);
    EXPECT_EQ(jigsaw->curBoardIdx, 1) << "the ending ran as after dragging";
}

// A piece picked by a tap grows from the list's size to its own, next to the window's edge: every
// frame drawn while it grows shows it whole inside the window, its glow too.
TEST_F(PlayAidsTest, ATapPickedPieceStaysInsideTheWindowWhileItGrows) {
    ParentSettings::setTapToPlace(true);
    for (int count : {4, 24}) {
        SCOPED_TRACE(count);
        openJigsaw(1, count);
        Puzzle* p = listedPieces().front();
        tap(screenOf(p->object()->position()));
        ASSERT_EQ(framework()->TapPicked(), p->boxCol);
        const Vec2 screen = eng::Screen::size();
        for (int frame = 0; frame < 30; ++frame) {
            h.step();
            auto glows = glowsUnder(jigsaw->canvas);
            ASSERT_EQ(glows.size(), 1u);
            for (SceneObject* o : {p->object(), glows[0]}) {
                auto r = h.engine().screenRectOf(o);
                ASSERT_TRUE(r);
                EXPECT_GE(r->x, -0.5f) << frame << o->name();
                EXPECT_GE(r->y, -0.5f) << frame << o->name();
                EXPECT_LE(r->x + r->w, screen.x + 0.5f) << frame << o->name();
                EXPECT_LE(r->y + r->h, screen.y + 0.5f) << frame << o->name();
            }
        }
        auto glow = h.engine().screenRectOf(glowsUnder(jigsaw->canvas)[0]);
        auto piece = h.engine().screenRectOf(p->object());
        EXPECT_GT(glow->w, piece->w) << "it still glows on the sides clear of the edge";
    }
}

TEST_F(PlayAidsTest, ATapElsewhereOrOnAnotherPiecePutsThePickedPieceBack) {
    ParentSettings::setTapToPlace(true);
    openJigsaw(2, 6);
    KVBaseFramework* fw = framework();
    Puzzle* a = listedPieces()[0];
    Puzzle* b = listedPieces()[1];

    // Elsewhere on the board, far from its place: judged as a drop there, so back to the list.
    tap(screenOf(a->object()->position()));
    ASSERT_EQ(fw->TapPicked(), a->boxCol);
    // Moves three units sideways, far beyond the usual snap distance of 0.7, and picks the
    // direction by where the place lies: a place at x = 2 gives -1, one at x = -2 gives 1.
    Vec3 far = a->CorrectPosNow() + Vec3{a->CorrectPosNow().x > -1 ? -3.0f : 3.0f, 0, 0};
    tap(screenOf(far), 2);
    EXPECT_FALSE(a->isCorrect);
    EXPECT_EQ(a->object()->parent(), jigsaw->puzzleParent);
    // The sound proves that the second tap went through the same judging as a dragged drop, and
    // did not just cancel the pick.
    EXPECT_EQ(sounds("Sounds/wrong"), 1);
    EXPECT_EQ(fw->TapPicked(), nullptr);

    // On another piece: the first goes back, the second is picked.
    tap(screenOf(a->object()->position()));
    ASSERT_EQ(fw->TapPicked(), a->boxCol);
    tap(screenOf(b->object()->position()));
    EXPECT_EQ(a->object()->parent(), jigsaw->puzzleParent);
    EXPECT_EQ(fw->TapPicked(), b->boxCol);
    // One glow, not two: the first piece's glow must go when the pick passes to the second.
    EXPECT_EQ(glowsUnder(jigsaw->canvas).size(), 1u);

    // The choice switched off while a piece is picked puts it back.
    ParentSettings::setTapToPlace(false);
    // Nothing but the setting has changed, and no touch is sent; stepping frames has to be enough
    // to end the pick.
    h.step(2);
    EXPECT_EQ(fw->TapPicked(), nullptr);
    EXPECT_EQ(b->object()->parent(), jigsaw->puzzleParent);
    EXPECT_TRUE(glowsUnder(jigsaw->canvas).empty());

    // The back button while a piece is picked: nothing stays picked, and the next game's list lays
    // itself out and scrolls.
    ParentSettings::setTapToPlace(true);
    h.step();
    tap(screenOf(b->object()->position()));
    ASSERT_EQ(fw->TapPicked(), b->boxCol);
    jigsaw->BackBtn();
    h.step(2);
    EXPECT_EQ(fw->TapPicked(), nullptr);
    EXPECT_TRUE(glowsUnder(jigsaw->canvas).empty());
    jigsaw->GameStart();
    h.step(2);
    EXPECT_TRUE(jigsaw->scrollRect->vertical);
    EXPECT_TRUE(jigsaw->puzzleParent->getComponent<eng::LayoutGroup>()->enabled());
    // Read again from the new game's list rather than reusing the piece picked before the back
    // button.
    b = listedPieces()[1];
    ParentSettings::setTapToPlace(false);
    h.step();

    // Off, a tap on a piece picks nothing: it goes straight back, as it always did.
    tap(screenOf(b->object()->position()));
    EXPECT_EQ(fw->TapPicked(), nullptr);
    EXPECT_EQ(b->object()->parent(), jigsaw->puzzleParent);
}

TEST_F(PlayAidsTest, TapToPlacePlaysAWholeStickerBoardWithTapsOnly) {
    ParentSettings::setTapToPlace(true);
    openSticker(4);
    // Counted before play because the column empties as stickers are placed. The minimum of five
    // keeps an empty or nearly empty board from passing without testing much.
    const int count = static_cast<int>(column().size());
    ASSERT_GE(count, 5);
    // The bound stops a stuck loop, and it also means a board with more than ten stickers would
    // not be finished here.
    for (int guard = 0; guard < 10 && !column().empty(); ++guard) {
        StickerPuzzle* s = column().front();
        SCOPED_TRACE(s->object()->name());
        tap(screenOf(s->object()->position()));
        ASSERT_NE(framework()->TapPicked(), nullptr);
        EXPECT_FALSE(glowsUnder(sticker->canvas).empty());
        expectOnScreen(s->object());
        tap(screenOfRect(placeOf(s->puzzleIdx)->object()), 3);
        // Fatal, since a sticker that was not placed would come back as the front of the column
        // and every later round would repeat the failure.
        ASSERT_TRUE(s->isCorrect);
    }
    EXPECT_EQ(sounds("Sounds/right"), count);
    EXPECT_EQ(sounds("Sounds/wrong"), 0);
    EXPECT_TRUE(sticker->IsEnding());
    h.step(100);
    // The next board may come with a new manager, so the pointer is fetched again before it is
    // used.
    sticker = StickerPuzzleGameManager::Instance;
    ASSERT_NE(sticker, nullptr);
    EXPECT_EQ(sticker->BoardIndex(), 5) << "the next board followed as after dragging";
}

TEST_F(PlayAidsTest, TapToPlacePlaysAWholeObjectPuzzleWithTapsOnly) {
    ParentSettings::setTapToPlace(true);
    GameData::ObjectPuzzleIdx = "0";
    ASSERT_TRUE(eng::SceneManager::loadNow("ObjectPuzzleScene"));
    h.step(152);  // the intro
    ObjectPuzzleManager* m = ObjectPuzzleManager::Instance;
    ASSERT_NE(m, nullptr);
    // The last part placed ends the object, which may take its parts with it: kept as weak ids.
    std::vector<std::pair<eng::Weak<ObjectPuzzle>, eng::Weak<SceneObject>>> parts;
    // All pairs are gathered before the first tap, because placing a part changes the manager's
    // list. The part's puzzleIdx is its target's position in targetPuzzleList.
    for (ObjectPuzzle* p : m->objectPuzzleList)
        parts.emplace_back(p, m->targetPuzzleList[static_cast<size_t>(p->puzzleIdx)]->object());
    int placed = 0;
    for (auto& [part, place] : parts) {
        ObjectPuzzle* p = part.get();
        ASSERT_TRUE(p && place);
        tap(screenOf(p->object()->position()));
        ASSERT_NE(framework()->TapPicked(), nullptr);
        tap(screenOfRect(place.get()), 3);
        ++placed;
        // The sound count is checked first because it still works when the last placement has
        // taken the part away.
        EXPECT_EQ(sounds("Sounds/right"), placed) << "placed by the second tap";
        // The raw pointer from before the tap may no longer be valid, so the weak one is asked
        // again and the check skipped if the part is gone.
        if (ObjectPuzzle* still = part.get()) {
            EXPECT_TRUE(still->isCorrect);
        }
    }
    EXPECT_EQ(sounds("Sounds/wrong"), 0);
}

TEST_F(PlayAidsTest, TapToPlaceFillsTheRoadsThreeGapsWithTapsOnly) {
    ParentSettings::setTapToPlace(true);
    openRoad("2");
    auto* m = road;
    auto* board = roadBoard;
    // Tiles are tapped once the intro has ended; the limit of 400 frames turns an intro that hangs
    // into a failure instead of an endless loop.
    for (int f = 0; f < 400 && !board->IntroDone(); ++f) h.step();
    ASSERT_TRUE(board->IntroDone());
    h.step(10);
    std::vector<TilePuzzle*> tiles;
    for (SceneObject* o : board->choiceObjs) tiles.push_back(o->getComponent<TilePuzzle>());

    // A tile tapped and then a spot away from every gap: it flies back and nothing counts.
    tap(screenOf(tiles[0]->object()->position()));
    ASSERT_EQ(framework()->TapPicked(), tiles[0]->boxCol);
    // Halfway across and a twentieth of the height from the screen's zero edge, then a second of
    // frames for the flight back.
    tap(Vec2{eng::Screen::size().x / 2, eng::Screen::size().y * 0.05f}, 60);
    EXPECT_EQ(framework()->TapPicked(), nullptr);
    EXPECT_EQ(m->correctCnt, 0);
    EXPECT_FALSE(tiles[0]->IsPlaced());

    for (TilePuzzle* t : tiles) {
        SCOPED_TRACE(t->object()->name());
        tap(screenOf(t->object()->position()));
        ASSERT_EQ(framework()->TapPicked(), t->boxCol);
        // correctPos is in the tile's parent space, unlike the jigsaw's world-space place, so it
        // goes through the parent's transform before it becomes a screen point. The parent is read
        // after the pick, when the tile is in its picked state.
        Vec2 gap = t->object()->parent()->localToWorld().apply({t->correctPos.x, t->correctPos.y});
        tap(screenOf({gap.x, gap.y, 0}), 60);
        EXPECT_TRUE(t->IsPlaced());
        EXPECT_EQ(framework()->TapPicked(), nullptr);
    }
    EXPECT_EQ(m->correctCnt, 3);
    EXPECT_EQ(sounds("Sounds/right"), 3);
    EXPECT_TRUE(m->IsEnding());
}

TEST_F(PlayAidsTest, TapToPlaceFindsTheHiddenCharacterWithTwoTaps) {
    ParentSettings::setTapToPlace(true);
    GameData::hideNSeekPuzzleIdx = 1;
    ASSERT_TRUE(eng::SceneManager::loadNow("HideNSeekScene"));
    h.step(2);
    auto* m = HideNSeekGameManager::Instance;
    ASSERT_TRUE(m && m->board);
    auto pick = [&](bool hiding) -> HideNSeekPuzzle* {
        for (auto* p : m->puzzleObjs)
            if ((p->boardIdx == m->curGameIdx) == hiding) return p;
        return nullptr;
    };
    const Vec2 board = screenOf(m->board->position());

    // The wrong character, tapped and then the hiding place: it goes home, nothing is found.
    HideNSeekPuzzle* wrong = pick(false);
    ASSERT_NE(wrong, nullptr);
    // Noted before the tap, in local units, since picking may already move the character; the
    // check after the glide uses the same space.
    const Vec2 home = wrong->object()->localPosition().xy();
    tap(screenOf(wrong->object()->position()));
    ASSERT_EQ(framework()->TapPicked(), wrong->m_collider2D);
    tap(board, 70);
    EXPECT_EQ(m->correctCnt, 0);
    EXPECT_EQ(sounds("Sounds/wrong"), 1);
    EXPECT_LT(Vec2::distance(wrong->object()->localPosition().xy(), home), 20.0f) << "glided home";
    EXPECT_FALSE(wrong->touchBen);

    HideNSeekPuzzle* right = pick(true);
    ASSERT_NE(right, nullptr);
    tap(screenOf(right->object()->position()));
    ASSERT_EQ(framework()->TapPicked(), right->m_collider2D);
    // Two frames are enough here, as a find is counted and cheered without waiting for a glide.
    tap(board, 2);
    EXPECT_EQ(m->correctCnt, 1);
    EXPECT_EQ(sounds("Sounds/cheer"), 1);
    EXPECT_EQ(framework()->TapPicked(), nullptr);
}

// ---- left hand ----

TEST_F(PlayAidsTest, LeftHandMirrorsTheJigsawAndEveryDropJudgesTheSame) {
    struct Drop {
        Vec2 offset;  // world units from the place
        bool snaps;
    };
    // With a snap distance of 0.7 these sit close on both sides of it: 0.6 and 0.65 stick, 0.8
    // does not. The diagonal misses by a hair, as 0.5 both ways is about 0.707 in a straight line,
    // so a check made per axis would wrongly accept it.
    const Drop drops[] = {{{0.6f, 0}, true}, {{0, -0.65f}, true}, {{0.8f, 0}, false}, {{-0.5f, 0.5f}, false}};
    for (bool left : {false, true}) {
        SCOPED_TRACE(left ? "left hand" : "right hand");
        ParentSettings::setLeftHand(left);
        // Opened anew for each hand after the setting is written, so both layouts start from a
        // full list of six.
        openJigsaw(3, 6);
        auto tray = h.engine().screenRectOf(jigsaw->scrollShadow);
        auto home = h.engine().screenRectOf(find("Canvas/Back"));
        auto board = h.engine().screenRectOf(jigsaw->canvas);
        ASSERT_TRUE(tray && home && board);
        const float mid = eng::Screen::size().x / 2;
        // Comparing with the flag tests both hands in one line: for the left hand the tray must
        // end before the middle, and for the right hand it must not.
        EXPECT_EQ(tray->x + tray->w < mid, left) << "the tray on the hand's side";
        EXPECT_EQ(home->x > mid, left) << "the buttons on the other side";
        EXPECT_EQ(board->x + board->w / 2 > mid, left) << "the board moved over";
        // Every listed piece lies inside the tray.
        for (Puzzle* p : listedPieces()) {
            Vec2 c = screenOf(p->object()->position());
            EXPECT_GT(c.x, tray->x) << p->object()->name();
            EXPECT_LT(c.x, tray->x + tray->w) << p->object()->name();
        }
        for (const Drop& d : drops) {
            // A missed piece returns to the list and may be drawn again; that does no harm,
            // because the offset is measured from whichever piece's own place.
            Puzzle* p = listedPieces().front();
            dropNear(p, d.offset);
            EXPECT_EQ(p->isCorrect, d.snaps) << d.offset.x << "," << d.offset.y;
        }
    }
}

TEST_F(PlayAidsTest, LeftHandPutsTheStickerColumnLeftWithEveryPlaceClearOfItAtEveryScreenShape) {
    ParentSettings::setLeftHand(true);
    // Ratios of about 1.33, 1.78 and 2.17, from a squarish tablet to a long phone. The size is set
    // before the scene opens so that the layout is built for it.
    const Vec2 screens[] = {{1024, 768}, {1280, 720}, {1560, 720}};
    for (Vec2 size : screens) {
        eng::Screen::setSize(size);
        for (int board : {0, 2, 8, 10, 14, 17}) {
            SCOPED_TRACE(std::to_string(board) + " at " + std::to_string(int(size.x)));
            openSticker(board);
            auto col = h.engine().screenRectOf(sticker->scrollRect->object());
            auto tray = h.engine().screenRectOf(find("StickerBoard_" + std::to_string(board) + "/Tray"));
            auto home = h.engine().screenRectOf(find("StickerBoard_" + std::to_string(board) + "/Home"));
            ASSERT_TRUE(col && home && tray);
            EXPECT_LT(col->x + col->w, size.x / 2) << "the column on the left";
            EXPECT_LE(tray->x, 0);
            // Screen rectangles count y downwards, so the lower edge of the button is y plus
            // height, and the column must start at or after it.
            EXPECT_GE(col->y, home->y + home->h) << "the column starts below the home button";
            for (StickerPuzzle* s : column()) {
                auto r = h.engine().screenRectOf(placeOf(s->puzzleIdx)->object());
                ASSERT_TRUE(r);
                EXPECT_GT(r->x, tray->x + tray->w) << "clear of the column";
                EXPECT_LE(r->x + r->w, size.x) << "on the screen";
            }
        }
    }
    // A drop still judges the same: on its place it sticks, beside it it goes back.
    eng::Screen::setSize({1280, 720});
    // Opened again because the boards above were laid out for other sizes.
    openSticker(0);
    StickerPuzzle* s = column().front();
    SceneObject* place = placeOf(s->puzzleIdx)->object();
    // The miss comes first: once the sticker has stuck, there would be nothing left in the column
    // to carry.
    carry(s, screenOfRect(place, {place->rectSize().x * 1.2f, 0}));
    EXPECT_FALSE(s->isCorrect);
    carry(s, screenOfRect(place));
    EXPECT_TRUE(s->isCorrect);
}

TEST_F(PlayAidsTest, LeftHandPutsTheRoadTrayLeftClearOfEveryGapAndCharacterAtEveryScreenShape) {
    ParentSettings::setLeftHand(true);
    const Vec2 screens[] = {{1024, 768}, {1280, 720}, {1560, 720}};
    for (Vec2 size : screens) {
        eng::Screen::setSize(size);
        for (const char* theme : {"1", "2", "3"}) {
            SCOPED_TRACE(std::string("theme ") + theme + " at " + std::to_string(int(size.x)));
            openRoad(theme);
            playRoadIntro();
            SceneObject* map = road->findingRoadObj;
            auto tray = h.engine().screenRectOf(map->find("left_tray"));
            ASSERT_TRUE(tray);
            EXPECT_LT(tray->x + tray->w, size.x / 2) << "the tray on the left";
            // The tiles fly in to the tray's slots.
            for (SceneObject* t : roadBoard->choiceObjs) {
                Vec2 c = screenOf(t->position());
                EXPECT_GT(c.x, tray->x) << t->name();
                EXPECT_LT(c.x, tray->x + tray->w) << t->name();
            }
            auto home = h.engine().screenRectOf(road->homeBtn->object());
            ASSERT_TRUE(home);
            EXPECT_GT(home->x, size.x / 2) << "the home button on the other side";
            // Every gap and character is right of it, and on the screen; no gap under the button.
            std::vector<SceneObject*> clear = roadBoard->groupQuizBox->children();
            for (SceneObject* box : clear) {
                Vec2 c = screenOf(box->position());
                EXPECT_FALSE(c.x > home->x && c.x < home->x + home->w && c.y > home->y && c.y < home->y + home->h)
                    << box->name() << " under the home button";
            }
            for (SceneObject* c : map->find("characters")->children()) clear.push_back(c);
            for (SceneObject* o : clear) {
                auto r = h.engine().screenRectOf(o);
                ASSERT_TRUE(r) << o->name();
                EXPECT_GT(r->x, tray->x + tray->w) << o->name() << " clear of the tray";
                EXPECT_LE(r->x + r->w, size.x + 0.5f) << o->name() << " on the screen";
            }
        }
    }
    // The drops judge as before: away from its gap a tile goes home to its slot on the left, on
    // its gap it stays.
    eng::Screen::setSize({1280, 720});
    openRoad("1");
    playRoadIntro();
    auto* tile = roadBoard->choiceObjs.front()->getComponent<TilePuzzle>();
    const Vec2 home = screenOf(tile->object()->position());
    EXPECT_LT(home.x, 1280 / 4.0f);
    drag(home, {640, 36}, 4, 60);
    EXPECT_FALSE(tile->IsPlaced());
    EXPECT_LT(Vec2::distance(screenOf(tile->object()->position()), home), 2.0f) << "back in its slot";
    Vec2 gap = tile->object()->parent()->localToWorld().apply({tile->correctPos.x, tile->correctPos.y});
    drag(home, screenOf({gap.x, gap.y, 0}), 4, 60);
    EXPECT_TRUE(tile->IsPlaced());
    EXPECT_EQ(road->correctCnt, 1);
}

// ---- helping hand ----

TEST_F(PlayAidsTest, HelpFactorGrowsFromTheThirdMissAndNeverPassesTwice) {
    // The factor is 1 up to two misses and then gains a quarter for each further one: 3 gives
    // 1.25, 5 gives 1.75. It reaches 2 at the sixth and stays there, which the row with 1000 pins
    // down.
    const std::pair<int, float> rows[] = {{0, 1.0f},  {2, 1.0f}, {3, 1.25f},  {4, 1.5f},
                                          {5, 1.75f}, {6, 2.0f}, {1000, 2.0f}};
    for (auto [misses, factor] : rows) EXPECT_FLOAT_EQ(PlayAids::HelpFactor(misses), factor) << misses;
}

TEST_F(PlayAidsTest, HelpingHandWidensAJigsawPiecesSnapAfterThreeMissesAndGlowsItsPlace) {
    // The round without help makes the same drops, which shows that misses are still counted but
    // change neither the distance nor the glow.
    for (bool helping : {false, true}) {
        SCOPED_TRACE(helping ? "helping" : "off");
        ParentSettings::setHelpingHand(helping);
        openJigsaw(5, 4);
        Puzzle* p = listedPieces().front();
        // 2.5 both ways is about 3.5 units off, beyond even the widest snap of 1.4, so every one
        // of these is a sure miss.
        for (int i = 0; i < 3; ++i) dropNear(p, {2.5f, 2.5f});
        EXPECT_EQ(p->Misses(), 3);
        // Three misses give the factor 1.25, so 0.7 grows to 0.875.
        EXPECT_FLOAT_EQ(p->SnapDistance(), helping ? 0.7f * 1.25f : 0.7f);
        EXPECT_EQ(glowsUnder(jigsaw->canvas).size(), helping ? 1u : 0u);
        if (helping) {
            Vec3 glow = glowsUnder(jigsaw->canvas)[0]->position();
            EXPECT_NEAR(glow.x, p->CorrectPosNow().x, 1e-3);
            EXPECT_NEAR(glow.y, p->CorrectPosNow().y, 1e-3);
        }
        // Many more misses: bounded at twice the usual distance.
        for (int i = 0; i < 7; ++i) dropNear(p, {2.5f, 2.5f});
        EXPECT_FLOAT_EQ(p->SnapDistance(), helping ? 1.4f : 0.7f);
        // Just outside 1.4, so it must fail in both rounds and leave the piece in the list for the
        // next drop.
        dropNear(p, {1.45f, 0});
        EXPECT_FALSE(p->isCorrect) << "never beyond twice";
        // Between 0.7 and 1.4: it sticks with help and goes back without it, which is the
        // difference the aid makes.
        dropNear(p, {1.3f, 0});
        EXPECT_EQ(p->isCorrect, helping);
        EXPECT_TRUE(glowsUnder(jigsaw->canvas).empty()) << "no glow once placed, or without the choice";
    }
}

TEST_F(PlayAidsTest, HelpingHandWidensAStickersPlaceAfterThreeMissesUpToTheWholePlace) {
    ParentSettings::setHelpingHand(true);
    openSticker(0);
    StickerPuzzle* s = column().front();
    StickerTargetPuzzle* place = placeOf(s->puzzleIdx);
    SceneObject* po = place->object();
    const float w = po->rectSize().x;
    // Beside the place, far enough that even the whole place would not take it.
    const Vec2 beside = screenOfRect(po, {w * 1.3f, 0});
    for (int i = 0; i < 2; ++i) carry(s, beside);
    // The usual share is half, and two misses leave it unchanged; the third makes it 0.5 times
    // 1.25, or 0.625.
    EXPECT_FLOAT_EQ(place->CatchShare(), 0.5f);
    EXPECT_TRUE(glowsUnder(po->parent()).empty());
    carry(s, beside);
    EXPECT_EQ(s->Misses(), 3);
    EXPECT_FLOAT_EQ(place->CatchShare(), 0.625f);
    EXPECT_EQ(glowsUnder(po->parent()).size(), 1u);
    // Nine misses in all, so the factor is at its limit of 2 and the share at 0.5 times 2.
    for (int i = 0; i < 6; ++i) carry(s, beside);
    EXPECT_FLOAT_EQ(place->CatchShare(), 1.0f) << "at most the whole place";
    EXPECT_FALSE(s->isCorrect);
    // 0.85 of a width off the centre: outside the usual inner half, inside the grown area.
    carry(s, screenOfRect(po, {w * 0.85f, 0}));
    EXPECT_TRUE(s->isCorrect);
    EXPECT_TRUE(glowsUnder(po->parent()).empty());
}

// Every puzzle on the kit, opened as a child finds it, until its pieces can be picked.
struct OpenPuzzle {
    const char* name;
    void (*open)(PlayAidsTest&);
    // A miss goes a little way off sideways rather than over the board (a hider touching its
    // board while held is found).
    bool missBeside = false;
};
const OpenPuzzle kPuzzles[] = {
    {"jigsaw", [](PlayAidsTest& t) { t.openJigsaw(0, 4); }},
    {"road-finding", [](PlayAidsTest& t) { t.openRoad("2"); }},
    {"hide-and-seek",
     [](PlayAidsTest& t) {
         GameData::hideNSeekPuzzleIdx = 1;
         ASSERT_TRUE(eng::SceneManager::loadNow("HideNSeekScene"));
         t.h.step(2);  // the first hiding place chosen
     },
     true},
    {"object puzzle",
     [](PlayAidsTest&) {
         GameData::ObjectPuzzleIdx = "0";
         ASSERT_TRUE(eng::SceneManager::loadNow("ObjectPuzzleScene"));
     }},
    {"sticker", [](PlayAidsTest& t) { t.openSticker(0); }},
};

// A stuck child is shown where a piece goes, in every puzzle through the one layer: nothing before
// the game's idle time, then one mark on screen at the right place of a piece that can be picked;
// a touch takes it away, a finger held down keeps it away, and the wait starts again once the
// finger is up. Its glow breathes, or holds still with calm motion. With the choice off nothing is
// ever marked.
TEST_F(PlayAidsTest, HelpingHandMarksWhereAPieceGoesAfterTheIdleTimeInEveryPuzzle) {
    const Vec2 screen = eng::Screen::size();
    const Vec2 aside{screen.x / 2, screen.y * 0.05f};  // a touch on no piece (screen points: y up)
    for (const OpenPuzzle& puzzle : kPuzzles)
        for (int mode = 0; mode < 3; ++mode) {
            const bool helping = mode < 2, calm = mode == 1;
            SCOPED_TRACE(std::string(puzzle.name) + (!helping ? ", off" : calm ? ", calm" : ", helping"));
            ParentSettings::setHelpingHand(helping);
            ParentSettings::setCalmMotion(calm);
            puzzle.open(*this);
            if (HasFatalFailure()) return;
            for (int f = 0; f < 600 && kit::Pickable().empty(); ++f) h.step();
            ASSERT_FALSE(kit::Pickable().empty()) << "pieces to pick";
            kit::Game* game = kit::CurrentGame();
            ASSERT_NE(game, nullptr);
            const float idle = game->HelpAfterIdle();
            const auto stepSeconds = [&](float s) { h.step(static_cast<int>(s * 60)); };
            if (!helping) {
                stepSeconds(idle * 2);
                EXPECT_TRUE(kit::HelpMarks::Marked().empty());
                continue;
            }
            stepSeconds(idle - 1);
            EXPECT_TRUE(kit::HelpMarks::Marked().empty()) << "not before the idle time";
            stepSeconds(1.5f);
            auto marked = kit::HelpMarks::Marked();
            ASSERT_EQ(marked.size(), 1u);
            kit::Piece* piece = marked[0];
            EXPECT_TRUE(piece->CanPick());
            kit::Place* place = kit::RightPlace(*piece);
            ASSERT_NE(place, nullptr);
            SceneObject* glow = kit::HelpMarks::MarkOf(*piece);
            ASSERT_NE(glow, nullptr);
            EXPECT_EQ(glow->name(), "PlayAidGlow");
            auto* img = glow->getComponent<eng::Image>();
            ASSERT_NE(img, nullptr);
            const float alpha = img->color.a;
            h.step(20);
            EXPECT_EQ(img->color.a == alpha, calm) << "breathing, or still with calm motion";
            // Drawn where the piece goes: its centre on screen is the place's point for the piece.
            auto r = h.engine().screenRectOf(glow);
            ASSERT_TRUE(r);
            // As large as what the piece covers there, not a dot: at least half the piece's size as
            // it waits (pieces wait at their own size or smaller).
            auto shown = h.engine().screenRectOf(piece->Interactive()->object());
            ASSERT_TRUE(shown);
            EXPECT_GT(r->w * r->h, 0.5f * shown->w * shown->h);
            const Vec2 at = screenOf(place->PointFor(*piece));
            EXPECT_NEAR(r->x + r->w / 2, at.x, 2);
            EXPECT_NEAR(screen.y - (r->y + r->h / 2), at.y, 2);

            touch(eng::TouchPhase::Began, aside, 2);
            EXPECT_TRUE(kit::HelpMarks::Marked().empty()) << "gone at the touch";
            stepSeconds(idle + 1);
            EXPECT_TRUE(kit::HelpMarks::Marked().empty()) << "a finger held down is no idle child";
            touch(eng::TouchPhase::Ended, aside, 2);
            stepSeconds(idle - 1);
            EXPECT_TRUE(kit::HelpMarks::Marked().empty()) << "the wait starts again";
            stepSeconds(1.5f);
            EXPECT_EQ(kit::HelpMarks::Marked().size(), 1u);
        }
}

// Three drops carried away that did not place a piece mark its place in every puzzle, while the
// child keeps playing (no idle time), until the piece is placed (a hider: found).
TEST_F(PlayAidsTest, HelpingHandMarksAPiecesPlaceFromItsThirdMissInEveryPuzzle) {
    ParentSettings::setHelpingHand(true);
    const Vec2 top{eng::Screen::size().x / 2, eng::Screen::size().y * 0.92f};  // screen points: y up
    for (const OpenPuzzle& puzzle : kPuzzles) {
        SCOPED_TRACE(puzzle.name);
        puzzle.open(*this);
        if (HasFatalFailure()) return;
        for (int f = 0; f < 600 && kit::Pickable().empty(); ++f) h.step();
        kit::Piece* piece = nullptr;
        for (kit::Piece* p : kit::Pickable())
            if (!piece && kit::RightPlace(*p)) piece = p;
        ASSERT_NE(piece, nullptr);
        const eng::Weak<eng::Component> alive = kit::ComponentOf(*piece);
        for (int miss = 1; miss <= 3; ++miss) {
            EXPECT_EQ(kit::HelpMarks::MarkOf(*piece), nullptr) << "not before the third miss";
            // Carried off to the top of the screen (or aside), then time to get back home.
            const Vec2 from = screenOf(piece->Interactive()->object()->position());
            const Vec2 beside{from.x + (from.x < eng::Screen::size().x / 2 ? -90.0f : 90.0f), from.y};
            drag(from, puzzle.missBeside ? beside : top, 12, 90);
            ASSERT_TRUE(alive && piece->CanPick());
        }
        ASSERT_NE(kit::HelpMarks::MarkOf(*piece), nullptr) << "marked from the third miss";
        EXPECT_LT(kit::HelpMarks::IdleSeconds(), 2.0f) << "no idle child";
        kit::Place* place = kit::RightPlace(*piece);
        ASSERT_NE(place, nullptr);
        drag(screenOf(piece->Interactive()->object()->position()), screenOf(place->PointFor(*piece)), 6, 3);
        // Placed, or (a hider) found, which starts its count over.
        EXPECT_TRUE(!alive || piece->IsPlaced() || piece->Hand()->Misses() == 0);
        EXPECT_TRUE(kit::HelpMarks::Marked().empty()) << "gone once placed";
    }
}

// ---- calm motion ----

TEST_F(PlayAidsTest, CalmMotionKeepsTheJigsawTimingsAndSoftensItsEffects) {
    struct Seen {
        // Frame numbers counted from the end of the board; -1 means not seen yet.
        int praiseAt = -1, nextBoardAt = -1;
    };
    Seen seen[2];
    for (int calm = 0; calm < 2; ++calm) {
        SCOPED_TRACE(calm ? "calm" : "usual");
        ParentSettings::setCalmMotion(calm == 1);
        openJigsaw(1, 4);
        for (int guard = 0; guard < 6 && !listedPieces().empty(); ++guard) {
            Puzzle* p = listedPieces().front();
            drag(screenOf(p->object()->position()), screenOf(p->CorrectPosNow()), 3, 0);
        }
        ASSERT_TRUE(jigsaw->IsEnding());
        // The sparkle of a snap: a gentle fade in place, or the usual flight.
        auto bursts = eng::World::current()->findObjectsOfType<eng::ParticleBurst>();
        ASSERT_FALSE(bursts.empty());
        for (auto* b : bursts) {
            // Calm needs both gravity and spin at zero, while the usual burst needs at least one
            // of them to differ.
            EXPECT_EQ(b->gravity == 0 && b->spinMax == 0, calm == 1);
            EXPECT_EQ(b->speedMax < 1.0f, calm == 1);
        }
        SceneObject* praise = jigsaw->praiseObj;
        for (int f = 1; f <= 6 * 60; ++f) {
            h.step();
            if (seen[calm].praiseAt < 0 && praise->activeInHierarchy()) {
                seen[calm].praiseAt = f;
                // The praise shows one of two pictures, so the test follows whichever is active
                // instead of expecting a certain one.
                SceneObject* variant = praise->child(1)->activeSelf() ? praise->child(1) : praise->child(2);
                auto* anim = variant->getComponent<eng::Animator>();
                ASSERT_NE(anim, nullptr);
                EXPECT_EQ(anim->enabled(), calm == 0);
                h.step(10);
                // The ten extra frames are added to the counter, or the next board would seem to
                // come ten frames early: praise at 100 continues the loop at 111. Both rounds skip
                // alike, so their numbers stay comparable.
                f += 10;
                auto* img = variant->getComponent<eng::Image>();
                if (calm) {
                    EXPECT_FLOAT_EQ(variant->localScale().x, 1.0f) << "no pop";
                    EXPECT_FLOAT_EQ(variant->localRotation(), 0.0f);
                    EXPECT_LT(img->color.a, 0.9f) << "fading in";
                } else {
                    EXPECT_FLOAT_EQ(img->color.a, 1.0f);
                }
            }
            if (seen[calm].nextBoardAt < 0 && jigsaw->curBoardIdx == 2) seen[calm].nextBoardAt = f;
        }
        if (calm) {
            // Read after all six seconds, so a fade that stopped partway would be caught here.
            auto* img =
                (praise->child(1)->activeSelf() ? praise->child(1) : praise->child(2))->getComponent<eng::Image>();
            EXPECT_FLOAT_EQ(img->color.a, 1.0f) << "held still at full colour";
        }
    }
    // Checked before the comparison, because two runs that both missed the moment would be equal
    // at -1.
    EXPECT_GT(seen[0].praiseAt, 0);
    EXPECT_EQ(seen[1].praiseAt, seen[0].praiseAt);
    EXPECT_GT(seen[0].nextBoardAt, 0);
    EXPECT_EQ(seen[1].nextBoardAt, seen[0].nextBoardAt);
}

TEST_F(PlayAidsTest, CalmMotionFadesTheRoadTilesInsteadOfWobblingInTheSameTime) {
    int introFrames[2] = {0, 0};
    float alpha = 0;  // the tile picture's own opacity, as the usual play shows it
    for (int calm = 0; calm < 2; ++calm) {
        SCOPED_TRACE(calm ? "calm" : "usual");
        ParentSettings::setCalmMotion(calm == 1);
        openRoad("1");
        auto* board = roadBoard;
        // The last image in the first tile's subtree is taken as its picture; the fade is followed
        // on this one tile, the wobble on all three.
        eng::Image* picture = board->choiceObjs[0]->getComponentsInChildren<eng::Image>(true).back();
        // Taken in the usual round, which must therefore run first; the calm round is measured
        // against it.
        if (!calm) alpha = picture->color.a;
        // Both start from the resting values, so the loop keeps the largest turn in either
        // direction and the lowest opacity seen.
        float turned = 0, faded = alpha;
        int f = 0;
        for (; f < 400 && !board->IntroDone(); ++f) {
            h.step();
            for (SceneObject* t : board->choiceObjs) turned = std::max(turned, std::fabs(t->localRotation()));
            faded = std::min(faded, picture->color.a);
        }
        ASSERT_TRUE(board->IntroDone());
        // openRoad's own frame is left out in both rounds, so the two counts can be compared
        // exactly.
        introFrames[calm] = f;
        if (calm) {
            EXPECT_EQ(turned, 0.0f) << "no wobble";
            EXPECT_LT(faded, alpha * 0.75f) << "a gentle fade instead";
        } else {
            EXPECT_GT(turned, 15.0f);
            EXPECT_EQ(faded, alpha);
        }
        // An exact comparison on purpose of restoring: the fade must set the old opacity back, not
        // merely come close to it.
        EXPECT_EQ(picture->color.a, alpha) << "back to its own opacity";
    }
    EXPECT_EQ(introFrames[1], introFrames[0]) << "the intro takes as long";
}

}  // namespace
