// The sticker game of "StickerPuzzleScene" played through injected touches on the real scene and
// its eighteen board templates: what takes a sticker, the column while one is held and after it
// sticks, the column's scroll sounds, and how boards follow one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "game/base/GameData.h"
#include "game/games/common/Pieces.h"
#include "game/games/common/ThemeGuard.h"
#include "game/games/sticker/StickerPuzzle.h"
#include "game/games/sticker/StickerPuzzleGameManager.h"
#include "game/games/sticker/StickerRules.h"
#include "game/games/sticker/StickerTargetPuzzle.h"
#include "game/services/KVLanguageManager.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/Play.h"

using eng::SceneObject;
using eng::TouchPhase;
using eng::Vec2;
using eng::Vec3;

namespace {

// `mark` is the point in the trace from which a test counts its events. A test that wants to count
// afresh moves it forward, as the theme test does for each board.
struct StickerTest : ::testing::Test, testsupport::Play<StickerTest> {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    StickerPuzzleGameManager* m = nullptr;
    uint64_t mark = 0;

    // The resets clear static state that outlives a scene and a test: the chosen board, the count
    // of boards played and the list of values already logged. Without the last one, a value logged
    // by an earlier test would stay silent here. The mark is taken last, so nothing from the setup
    // is counted.
    void SetUp() override {
        GameData::reset();
        StickerPuzzleGameManager::ResetForTests();
        ThemeGuard::ResetLogged();
        Kestrova::Util::KVLanguageManager::resetForTests();
        Kestrova::Util::KVLanguageManager::ContentsLanguage(plat::SystemLanguage::English);
        eng::Trace::captureLog();
        mark = eng::Trace::lastMark();
    }
    // The value must be written before the load, because the scene picks its board from it as it
    // opens. Each load brings a new manager, so `m` is fetched again and pointers to stickers or
    // places of the former scene must not be used after this call.
    void open(const std::string& value) {
        GameData::stickerPuzzleIdx = value;
        ASSERT_TRUE(eng::SceneManager::loadNow("StickerPuzzleScene"));
        h.step(2);
        m = StickerPuzzleGameManager::Instance;
        ASSERT_NE(m, nullptr);
    }
    // For valid board numbers; the string form stays open to values that are no number at all.
    void open(int board) { open(std::to_string(board)); }
    // After a scene load of the game itself: the new manager.
    void reopened() {
        m = StickerPuzzleGameManager::Instance;
        ASSERT_NE(m, nullptr);
    }

    // A point of a UI object's rectangle, `offset` local units from its centre, on the screen.
    static Vec2 screenAt(SceneObject* o, Vec2 offset = {0, 0}) {
        // The offset is added before the transform to world space, so it follows the object's own
        // scale and rotation: an offset of half the width lands on the edge at any screen size.
        Vec2 w = o->localToWorld().apply(o->rectLocal().center() + offset);
        return screenOf({w.x, w.y, 0});
    }

    // Returns the stickers in column order. A sticker that is held or placed is no longer a child
    // of the column and drops out, so an index can mean another sticker after a pick. Callers that
    // need the same one keep its pointer.
    std::vector<StickerPuzzle*> listed() {
        std::vector<StickerPuzzle*> out;
        for (auto* c : m->puzzleParent->children())
            if (auto* s = c->getComponent<StickerPuzzle>()) out.push_back(s);
        return out;
    }
    // Sticker and place belong together by puzzleIdx. The result is null when no place has that
    // number, and most callers use it without a check, relying on the test that proves a place for
    // each sticker.
    StickerTargetPuzzle* placeOf(int idx) {
        for (auto* t : m->canvas->getComponentsInChildren<StickerTargetPuzzle>(true))
            if (t->puzzleIdx == idx) return t;
        return nullptr;
    }
    // Picks a sticker, holds it at `to` until it is full size, and lets go.
    void carry(StickerPuzzle* s, Vec2 to) {
        // The pick is made at the sticker's centre. The twelve frames of the move give it time to
        // grow to full size, on which the overlap with a place depends.
        touch(TouchPhase::Began, screenOf(s->object()->position()));
        touch(TouchPhase::Moved, to, 12);
        touch(TouchPhase::Ended, to, 2);
    }
    // Every sticker onto its place, the top one of the column first (always in view).
    void placeAll() {
        // Each placed sticker leaves the column, so the front is a new one every round and the
        // loop ends when the list is empty. Ten rounds cover the largest board of eight stickers,
        // and the limit stops the loop if one never leaves.
        for (int guard = 0; guard < 10 && !listed().empty(); ++guard) {
            StickerPuzzle* s = listed().front();
            carry(s, screenAt(placeOf(s->puzzleIdx)->object()));
            ASSERT_TRUE(s->isCorrect) << s->object()->name();
        }
    }
    // Keeps the order in which the events were sent, so a test can check the sequence of boards
    // and not just their number.
    std::vector<std::string> resTypes() {
        std::vector<std::string> out;
        for (auto& p : analytics("game_play")) out.push_back(p["resType"]);
        return out;
    }
    int logs(const std::string& part) {
        int n = 0;
        for (auto& e : eng::Trace::since(mark))
            if (e.kind == "log" && e.data.value("text", "").find(part) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace

TEST_F(StickerTest, EachBoardOpensWithItsThemesMusicEffectAndAnalytics) {
    struct Row {
        int board;
        const char* resType;
        const char* music;
        const char* effect;
    };
    // One board of each theme, with every position in a theme used twice. The theme is board / 3
    // and the number in resType is board % 3 + 1: board 4 gives theme 1 and position 1, so
    // "2_dino"; board 17 gives theme 5 and position 2, so "3_mart".
    const Row rows[] = {
        {0, "1_sea_animal", "bgm_sea animal", "Bubbles"},
        {4, "2_dino", "bgm_dinosaur", "Stars"},
        {8, "3_animal", "bgm_animal", "Stars"},
        {9, "1_vehicle", "bgm_vehicle", "Bubbles"},
        {13, "2_bug", "bgm_bug", "Stars"},
        {17, "3_mart", "bgm_mart", "Bubbles"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.board);
        // Moved for each row, so that the single sound and single analytics event expected below
        // are those of this board alone.
        mark = eng::Trace::lastMark();
        open(r.board);
        EXPECT_EQ(m->BoardIndex(), r.board);
        EXPECT_EQ(StickerPuzzleGameManager::curGameIdx, r.board / 3);
        EXPECT_EQ(m->m_resType, r.resType);
        EXPECT_EQ(resTypes(), std::vector<std::string>{r.resType});
        EXPECT_EQ(sounds(std::string("Sounds/Update/stickerpuzzle/") + r.music), 1);
        ASSERT_NE(m->particleObj, nullptr);
        EXPECT_NE(m->particleObj->resourcePath().find(r.effect), std::string::npos) << m->particleObj->resourcePath();
        EXPECT_EQ(m->curCorrectCnt, 0);
        // The number of stickers needed to finish equals the children of the column at the start,
        // so the column may hold nothing but stickers.
        EXPECT_EQ(m->correctCnt, m->puzzleParent->childCount());
    }
}

TEST_F(StickerTest, AnUnusableBoardValuePlaysBoardZeroAndIsLoggedOnce) {
    // 18 is one past the last board and comes twice to test the logging. "3x" and " 3" must be
    // refused whole and not read as 3, and the last value is too large for a 32-bit int.
    for (const char* value : {"18", "18", "", "abc", "-1", "3x", " 3", "99999999999"}) {
        SCOPED_TRACE(value);
        open(value);
        EXPECT_EQ(m->BoardIndex(), 0);
        EXPECT_EQ(m->m_resType, "1_sea_animal");
    }
    // The search text includes the closing quote, so each value matches only its own message, and
    // the empty value does not match the others.
    EXPECT_EQ(logs("sticker: theme value \"18\""), 1) << "once per value";
    for (const char* value : {"", "abc", "-1", "3x", " 3", "99999999999"})
        EXPECT_EQ(logs(std::string("sticker: theme value \"") + value + "\""), 1) << value;
    // A refused value leaves nothing behind that would keep a later valid one from being used.
    open("17");
    EXPECT_EQ(m->BoardIndex(), 17);
}

// Every board at 4:3, 16:9 and 19.5:9: each sticker has exactly one place, every place is on the
// screen and clear of the column and the home button, so each can be reached and finished.
TEST_F(StickerTest, EveryBoardsPlacesLieInViewAndClearOfTheColumnAndHome) {
    const Vec2 screens[] = {{1024, 768}, {1280, 720}, {1560, 720}};
    int total = 0;
    for (Vec2 size : screens) {
        // The size is set before the scene is opened, so the board is laid out for this screen
        // from the start.
        eng::Screen::setSize(size);
        for (int board = 0; board < sticker::kBoardCount; ++board) {
            SCOPED_TRACE(std::to_string(board) + " at " + std::to_string(int(size.x)));
            open(board);
            auto column = h.engine().screenRectOf(m->scrollRect->object());
            auto home = h.engine().screenRectOf(m->homeBtn->object());
            ASSERT_TRUE(column && home);
            auto stickers = listed();
            EXPECT_GE(stickers.size(), 5u);
            EXPECT_LE(stickers.size(), 8u);
            // Counted on one screen only; otherwise each board would be added three times.
            if (size.x == 1280) total += static_cast<int>(stickers.size());
            std::vector<int> idx;
            for (auto* s : stickers) idx.push_back(s->puzzleIdx);
            std::sort(idx.begin(), idx.end());
            // After sorting, equal numbers stand side by side, so finding no equal neighbours
            // means that no two stickers share a place.
            EXPECT_EQ(std::adjacent_find(idx.begin(), idx.end()), idx.end()) << "one sticker per place";
            for (auto* s : stickers) {
                StickerTargetPuzzle* t = placeOf(s->puzzleIdx);
                ASSERT_NE(t, nullptr);
                auto r = h.engine().screenRectOf(t->object());
                ASSERT_TRUE(r);
                EXPECT_GE(r->x, 0);
                EXPECT_GE(r->y, 0);
                EXPECT_LE(r->y + r->h, size.y);
                EXPECT_LT(r->x + r->w, column->x) << t->object()->name() << " lies under the column";
                // Treats the home button as reaching to the top left corner of the screen. A place
                // that starts left of its right edge and above its bottom edge counts as covered,
                // even if it would fit in the gap between the button and the screen's edge.
                bool underHome = r->x < home->x + home->w && r->y < home->y + home->h;
                EXPECT_FALSE(underHome) << t->object()->name();
                EXPECT_EQ(t->object()->rectSize(), s->object()->rectSize()) << "the sticker fills its place";
            }
        }
    }
    EXPECT_GE(total, 95);
    EXPECT_LE(total, 110);
}

TEST_F(StickerTest, OnlyTheInnerHalfOfItsPlaceTakesASticker) {
    open(0);
    // Scroll the column a little first: a sticker sent back finds its slot where the column is now.
    auto column = h.engine().screenRectOf(m->scrollRect->object());
    // Four pixels inside the column's right edge, beside the stickers. The check below makes sure
    // no collider lies there, since a touch on a sticker would pick it up and not scroll the
    // column.
    Vec2 side{column->x + column->w - 4, 360};
    ASSERT_EQ(eng::Physics2D::overlapScreenPoint(side), nullptr);
    touch(TouchPhase::Began, side);
    touch(TouchPhase::Moved, side + Vec2{0, 30});
    touch(TouchPhase::Moved, side + Vec2{0, 60});
    touch(TouchPhase::Ended, side + Vec2{0, 60}, 40);

    // The second sticker, so that going back to its slot differs from being put at the top, and
    // there is one below it to watch when the column closes up.
    StickerPuzzle* s = listed()[1];
    StickerTargetPuzzle* place = placeOf(s->puzzleIdx);
    const float w = place->object()->rectSize().x;
    const int slot = s->object()->siblingIndex();
    const Vec3 inList = s->object()->position();
    const float rotate = s->object()->localRotation();
    // The collider is half the place's size, so it reaches 0.25 w from the centre, and a sticker
    // as wide as its place reaches 0.5 w. They meet when the centres are less than 0.75 w apart:
    // the drop at 0.8 w misses and the one at 0.7 w sticks.
    EXPECT_FLOAT_EQ(place->boxCol->localSize().x, w / 2);
    EXPECT_FLOAT_EQ(place->boxCol->localSize().y, place->object()->rectSize().y / 2);

    // 0.8 widths off: it covers the outer part of its place, not the inner half.
    carry(s, screenAt(place->object(), {-0.8f * w, 0}));
    EXPECT_FALSE(s->isCorrect);
    EXPECT_EQ(sounds("Sounds/wrong"), 1);
    EXPECT_EQ(sounds("Sounds/right"), 0);
    EXPECT_EQ(s->object()->parent(), m->puzzleParent);
    EXPECT_EQ(s->object()->siblingIndex(), slot);
    EXPECT_FLOAT_EQ(s->object()->localScale().x, s->oldScale);
    EXPECT_FLOAT_EQ(s->object()->localRotation(), rotate);
    // The position is compared only after another frame, in which the column can lay out its
    // children again. The slot number and scale above are already right without it.
    h.step();
    EXPECT_LT(Vec2::distance(s->object()->position().xy(), inList.xy()), 1e-3f) << "back in its old slot";
    EXPECT_LT(place->object()->getComponent<eng::Image>()->color.a, 0.5f) << "the place still shows the silhouette";

    // 0.7 widths off: it overlaps the inner half and sticks.
    const float listHeight = m->puzzleParent->rectSize().y;
    // Height and position are noted before the drop, because the column changes as soon as the
    // sticker sticks.
    StickerPuzzle* below = listed()[2];
    const float belowY = below->object()->position().y;
    carry(s, screenAt(place->object(), {0.7f * w, 0}));
    EXPECT_TRUE(s->isCorrect);
    EXPECT_EQ(sounds("Sounds/right"), 1);
    EXPECT_EQ(sounds("Sounds/wrong"), 1);
    EXPECT_EQ(place->object()->getComponent<eng::Image>()->color, (eng::Color{1, 1, 1, 1})) << "the place shows it";
    // The place now shows the picture in full colour. The sticker turns transparent instead of
    // lying over it, and its collider goes off so that it cannot be touched again.
    EXPECT_FLOAT_EQ(s->getComponent<eng::Image>()->color.a, 0);
    EXPECT_FALSE(s->boxCol->enabled());
    EXPECT_EQ(m->curCorrectCnt, 1);
    // The list gets shorter by the sticker and by one gap between stickers, or the column could be
    // scrolled into empty space at its end.
    EXPECT_NEAR(m->puzzleParent->rectSize().y, listHeight - s->height - m->spacing, 1e-3f);
    EXPECT_EQ(listed().size(), 4u) << "it left the column";
    EXPECT_GT(below->object()->position().y, belowY) << "the column closed up";
    ASSERT_EQ(place->object()->childCount(), 1) << "the effect plays on the place";
    EXPECT_NE(place->object()->child(0)->name().find("Bubbles"), std::string::npos);
    // 125 frames are a little over two seconds at 60 frames a second.
    h.step(125);
    EXPECT_EQ(place->object()->childCount(), 0) << "the effect is gone after 2 s";

    // A placed sticker cannot be picked again.
    touch(TouchPhase::Began, screenAt(place->object()));
    touch(TouchPhase::Ended, screenAt(place->object()));
    // The two pickups are those of the two drops above; a third would mean that the placed sticker
    // was picked again.
    EXPECT_EQ(sounds("Sounds/pickup"), 2);
}

TEST_F(StickerTest, AStickerDroppedOnAnotherStickersPlaceGoesBack) {
    open(7);
    auto stickers = listed();
    StickerPuzzle* a = stickers[0];
    // The drop lands on the very centre of this place, so the distance cannot be the reason for
    // the refusal, only the different puzzleIdx.
    StickerTargetPuzzle* other = placeOf(stickers[1]->puzzleIdx);
    carry(a, screenAt(other->object()));
    EXPECT_FALSE(a->isCorrect);
    EXPECT_EQ(sounds("Sounds/wrong"), 1);
    EXPECT_EQ(a->object()->parent(), m->puzzleParent);
    EXPECT_EQ(a->object()->siblingIndex(), 0);
    EXPECT_EQ(m->curCorrectCnt, 0);
    EXPECT_LT(other->object()->getComponent<eng::Image>()->color.a, 0.5f);
}

// A tap on a sticker is no drop: it goes back to its slot with no "wrong" and no miss, and the list
// moves again. Carried by code onto its place (the kit), it sticks as with a finger.
TEST_F(StickerTest, ATappedStickerGoesBackQuietlyAndTheKitPutsOneOnItsPlace) {
    open(2);
    StickerPuzzle* s = listed()[1];
    // Began and Ended come at the same point with no move between them, which is what makes this a
    // tap and not a drop in the wrong spot.
    touch(TouchPhase::Began, screenOf(s->object()->position()));
    touch(TouchPhase::Ended, screenOf(s->object()->position()), 3);
    EXPECT_EQ(sounds("Sounds/wrong"), 0);
    EXPECT_EQ(s->Misses(), 0);
    EXPECT_EQ(s->object()->parent(), m->puzzleParent);
    EXPECT_EQ(s->object()->siblingIndex(), 1);
    EXPECT_TRUE(m->scrollRect->vertical);

    StickerTargetPuzzle* own = placeOf(s->puzzleIdx);
    // The kit must find the same place as the fixture's own search by puzzleIdx, so the two ways
    // are checked against each other.
    EXPECT_EQ(kit::RightPlace(*s), own);
    // PutOn is a routine that runs over several frames, so the result is read after ten more. It
    // must end in the same state as a finger's drop: the sound, the count and a place that is no
    // longer open.
    m->startRoutine(kit::PutOn(s, own));
    h.step(10);
    EXPECT_TRUE(s->isCorrect);
    EXPECT_EQ(s->PlacedOn(), own->object());
    EXPECT_EQ(sounds("Sounds/right"), 1);
    EXPECT_EQ(m->curCorrectCnt, 1);
    EXPECT_FALSE(own->PlaceOpen());
}

TEST_F(StickerTest, TheColumnFreezesWhileAStickerIsHeld) {
    open(5);
    StickerPuzzle* s = listed()[0];
    auto* layout = m->puzzleParent->getComponent<eng::VerticalLayoutGroup>();
    touch(TouchPhase::Began, screenOf(s->object()->position()));
    EXPECT_TRUE(s->isTouched);
    EXPECT_EQ(sounds("Sounds/pickup"), 1);
    EXPECT_EQ(s->object()->parent(), m->canvas) << "carried above the column and the board";
    // With the layout on, the column would close the gap at once, and the sticker's slot would be
    // lost before it is known whether it comes back.
    EXPECT_FALSE(layout->enabled());
    EXPECT_FALSE(m->scrollRect->vertical);
    const float y = m->puzzleParent->localPosition().y;
    // The held sticker now hangs on the canvas, so index 0 is the one that stood below it.
    const Vec3 next = listed()[0]->object()->position();
    // First up or down, the direction in which the column would scroll if it were not frozen, then
    // sideways towards the board. Each target is taken from where the sticker is at that moment.
    touch(TouchPhase::Moved, screenOf(s->object()->position()) + Vec2{0, 200}, 3);
    touch(TouchPhase::Moved, screenOf(s->object()->position()) + Vec2{-300, 0}, 10);
    EXPECT_FLOAT_EQ(m->puzzleParent->localPosition().y, y) << "the column did not scroll";
    EXPECT_EQ(listed()[0]->object()->position(), next) << "nor close the gap";
    EXPECT_FLOAT_EQ(s->object()->localScale().x, 1) << "grown to full size";
    EXPECT_FLOAT_EQ(s->object()->localRotation(), 0);
    // Letting go must bring back both the layout and the scrolling, wherever the sticker was
    // dropped; otherwise the column would stay frozen for the rest of the board.
    touch(TouchPhase::Ended, screenOf(s->object()->position()), 2);
    EXPECT_TRUE(layout->enabled());
    EXPECT_TRUE(m->scrollRect->vertical);
}

TEST_F(StickerTest, OneScrollSoundPerDragPastFiftyUnitsAndNoneBelow) {
    open(1);
    auto column = h.engine().screenRectOf(m->scrollRect->object());
    Vec2 at{column->x + column->w - 4, 300};
    ASSERT_EQ(eng::Physics2D::overlapScreenPoint(at), nullptr);
    const float y0 = m->puzzleParent->localPosition().y;
    touch(TouchPhase::Began, at);
    touch(TouchPhase::Moved, at + Vec2{0, 30});
    touch(TouchPhase::Moved, at + Vec2{0, 55});
    // The finger has moved 55 pixels, and the first 10 are used up by the threshold, which leaves
    // 45 units of scrolling.
    EXPECT_NEAR(m->puzzleParent->localPosition().y - y0, 45, 0.5f) << "past the 10-pixel drag threshold";
    EXPECT_EQ(sounds("Sounds/scrollDown") + sounds("Sounds/scrollUp"), 0) << "45 units: none";
    // 70 pixels less the threshold are 60 units, past the limit of 50, so the sound plays here.
    // The 150 and 200 that follow pass it by far and must stay silent.
    touch(TouchPhase::Moved, at + Vec2{0, 70});
    EXPECT_EQ(sounds("Sounds/scrollDown"), 1);
    touch(TouchPhase::Moved, at + Vec2{0, 150});
    touch(TouchPhase::Moved, at + Vec2{0, 200});
    EXPECT_EQ(sounds("Sounds/scrollDown"), 1) << "one per drag";
    touch(TouchPhase::Ended, at + Vec2{0, 200}, 30);
    // The next drag may play again: back down, the other sound.
    const float y1 = m->puzzleParent->localPosition().y;
    // The finger goes back by 80 pixels, 70 units after the threshold, which is enough for a
    // sound. A drag towards larger y plays scrollDown, one towards smaller y scrollUp.
    touch(TouchPhase::Began, at + Vec2{0, 200});
    touch(TouchPhase::Moved, at + Vec2{0, 160});
    touch(TouchPhase::Moved, at + Vec2{0, 120});
    EXPECT_LT(m->puzzleParent->localPosition().y, y1 - 50);
    EXPECT_EQ(sounds("Sounds/scrollUp"), 1);
    touch(TouchPhase::Ended, at + Vec2{0, 120});
    // Shows that both drags moved the column itself and never picked up a sticker.
    EXPECT_EQ(sounds("Sounds/pickup"), 0);
}

TEST(StickerRulesTest, BoardsFollowWithinTheThemeAndThePraiseMovesToTheNextTheme) {
    struct Row {
        int board;
        bool cycleEnds;
        int next;
    };
    // Inside a cycle the next board wraps within its theme of three: 2 goes to 0 and 17 to 15. At
    // the end of a cycle 3 is added, which keeps the position: 1 goes to 4 and 14 to 17. A sum
    // past the last board gives board 0 and not the remainder: 17 + 3 = 20 leads to 0, not to 2.
    const Row rows[] = {{0, false, 1}, {1, false, 2}, {2, false, 0},  {4, false, 5}, {17, false, 15},
                        {1, true, 4},  {0, true, 3},  {14, true, 17}, {15, true, 0}, {17, true, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(sticker::NextBoard(r.board, r.cycleEnds), r.next) << r.board << " " << r.cycleEnds;
}

// The cycle counts boards played, not positions: entered on board 16 it runs 16, 17, 15 with page
// turns, praises after the third, and continues in the next theme at 15 + 3 = 18, which is board 0.
TEST_F(StickerTest, ThreeBoardsOfAThemeWithPageTurnsThenThePraiseAndTheNextTheme) {
    open(16);
    const int expected[] = {17, 15};
    for (int next : expected) {
        SCOPED_TRACE(next);
        // Taken before the stickers are placed, so each round looks only for its own page turn.
        int turns = sounds("Sounds/pageTurn");
        placeAll();
        EXPECT_TRUE(m->IsEnding());
        // This check and the next enclose the moment of the page turn: not yet after 84 frames,
        // done after 96. Changing the delay in the game means changing both numbers.
        h.step(84);  // 1.4 s
        EXPECT_EQ(sounds("Sounds/pageTurn"), turns);
        h.step(12);  // 1.6 s: the page turns and the next board of the theme opens
        EXPECT_EQ(sounds("Sounds/pageTurn"), turns + 1);
        h.step(2);
        // The page turn has loaded the scene again, so `m` still points to the manager of the
        // finished board until this call.
        reopened();
        EXPECT_EQ(m->BoardIndex(), next);
        EXPECT_EQ(GameData::stickerPuzzleIdx, std::to_string(next));
        EXPECT_FALSE(m->praiseObj->activeSelf());
    }
    // The count is static and so survives the two reloads. It stands at 2 because the third board
    // has not been finished yet.
    EXPECT_EQ(StickerPuzzleGameManager::gameLoopIdx, 2);
    placeAll();
    h.step(96);  // 1.6 s
    EXPECT_TRUE(m->praiseObj->activeSelf());
    EXPECT_EQ(sounds("Sounds/pageTurn"), 2) << "no page turn at the praise";
    // The count goes back to 0 when the praise appears, not when the next theme opens, so leaving
    // during the praise does not bring it a second time.
    EXPECT_EQ(StickerPuzzleGameManager::gameLoopIdx, 0);
    // 96 + 170 = 266 frames, about 4.4 seconds after the last sticker. The praise is still up and
    // board 15 still open; 12 frames more and the next theme has been loaded.
    h.step(170);  // 4.4 s
    EXPECT_TRUE(m->praiseObj->activeSelf());
    EXPECT_EQ(m->BoardIndex(), 15);
    h.step(12);  // 4.6 s
    reopened();
    EXPECT_EQ(m->BoardIndex(), 0);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "StickerPuzzleScene");
    EXPECT_FALSE(m->praiseObj->activeSelf());
    // One event for each board opened. Boards 16, 17 and 15 have positions 1, 2 and 0 in their
    // theme, which gives the numbers 2, 3 and 1, and then board 0 of the first theme follows.
    EXPECT_EQ(resTypes(), (std::vector<std::string>{"2_mart", "3_mart", "1_mart", "1_sea_animal"}));
    // The stickers of the three boards together; the number changes if a sticker is added to or
    // taken from one of these templates.
    EXPECT_EQ(sounds("Sounds/right"), 17);
    EXPECT_EQ(sounds("Sounds/wrong"), 0);
}

TEST_F(StickerTest, HomeStartsTheCycleAgainButLeavingAnyOtherWayKeepsIt) {
    open(3);
    placeAll();
    // 100 frames reach past the page turn, which comes before frame 96, and past the load that
    // follows it.
    h.step(100);
    reopened();
    ASSERT_EQ(m->BoardIndex(), 4);
    EXPECT_EQ(StickerPuzzleGameManager::gameLoopIdx, 1) << "the game's own reload keeps the count";

    // Home: the count starts again, with the button sound, back to the sticker menu.
    eng::Input::injectTouch(0, TouchPhase::Began, screenAt(m->homeBtn->object()));
    h.step();
    eng::Input::injectTouch(0, TouchPhase::Ended, screenAt(m->homeBtn->object()));
    h.step(3);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "SubStickerPuzzleScene");
    // Home is the one way out that clears the count; the part below leaves by loading another
    // scene and expects it to stay.
    EXPECT_EQ(StickerPuzzleGameManager::gameLoopIdx, 0);
    EXPECT_EQ(sounds("Sounds/mover"), 1);

    // Left another way (the back key leads to the main menu) after one board: the count is kept,
    // also when the child comes back through the menu, so the third board played brings the praise.
    open(3);
    placeAll();
    h.step(100);
    ASSERT_EQ(StickerPuzzleGameManager::gameLoopIdx, 1);
    // Leaves without touching the home button. Until the next open, `m` points to a manager whose
    // scene is gone, so only the static count is read here.
    ASSERT_TRUE(eng::SceneManager::loadNow("MainScene"));
    h.step(2);
    EXPECT_EQ(StickerPuzzleGameManager::gameLoopIdx, 1);
    // Board 5 is the last of its theme but only the second one played in this cycle, so finishing
    // it must turn the page to board 3 and not bring the praise.
    open(5);
    EXPECT_EQ(StickerPuzzleGameManager::gameLoopIdx, 1);
    placeAll();
    h.step(100);
    reopened();
    EXPECT_EQ(m->BoardIndex(), 3) << "a page turn, not the praise";
    EXPECT_EQ(StickerPuzzleGameManager::gameLoopIdx, 2);
    placeAll();
    h.step(100);
    // Board 3 was played twice in this cycle, and both times count: the cycle goes by boards
    // finished, not by different ones.
    EXPECT_TRUE(m->praiseObj->activeSelf()) << "the third board of the cycle";
    EXPECT_EQ(StickerPuzzleGameManager::gameLoopIdx, 0);
}
