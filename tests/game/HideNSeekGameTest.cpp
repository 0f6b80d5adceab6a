// The hide-and-seek game of "HideNSeekScene", played through injected touches on the real scene
// and the generated boards: picking up (glow, freeze), finds released anywhere after touching the
// place, the celebration lock, the glide home of a wrong character, focus loss, three distinct
// places per game, the praise and the next theme, the home button, and the six boards' content.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "game/base/GameData.h"
#include "game/games/common/Pieces.h"
#include "game/games/hidenseek/HideNSeekBoard.h"
#include "game/games/hidenseek/HideNSeekGameManager.h"
#include "game/games/hidenseek/HideNSeekPuzzle.h"
#include "game/services/KVLanguageManager.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/Play.h"
#include "tests/support/Taps.h"

using eng::SceneObject;
using eng::TouchPhase;
using eng::Vec2;
using eng::Vec3;

namespace {

// Waits are counted in frames: a 2 s wait is 2 * 60 = 120 steps, and the small offsets below, such
// as - 8 or + 2, place a check just before or just after such a moment.
constexpr int kSecond = 60;  // headless frames per second

// Each test gets a new fixture and so a new engine. open() loads the real scene for one theme, the
// touch helpers drive it with finger 0, and the checks read the manager's fields or the trace
// since a mark.
struct HideNSeekTest : ::testing::Test, testsupport::Play<HideNSeekTest> {
    testsupport::HeadlessEngine h{{.builtInAssets = true}};
    // Borrowed from the loaded scene and set again by every open(). After a reload, a pointer kept
    // from the earlier scene must not be used.
    HideNSeekGameManager* m = nullptr;
    // Taken before the scene loads, so that the music and the analytics events sent while it opens
    // come after it.
    uint64_t mark = 0;
    uint64_t opened = 0;  // the trace after the scene's own load

    // Game data and language are process-wide and outlive a fixture, so both are put back first.
    // English is chosen after the reset, which would otherwise have the last word.
    void SetUp() override {
        GameData::reset();
        Kestrova::Util::KVLanguageManager::resetForTests();
        Kestrova::Util::KVLanguageManager::ContentsLanguage(plat::SystemLanguage::English);
    }
    // The theme must be stored before the load, because the scene picks its board from it while
    // opening. A failed ASSERT here leaves only this helper, not the test that called it.
    void open(int theme) {
        GameData::hideNSeekPuzzleIdx = theme;
        mark = eng::Trace::lastMark();
        ASSERT_TRUE(eng::SceneManager::loadNow("HideNSeekScene"));
        h.step(2);
        // Marked after the load and two frames, so scenes() reports just what the game itself
        // loads later and not the load made here.
        opened = eng::Trace::lastMark();
        m = HideNSeekGameManager::Instance;
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->puzzleObjs.size(), 6u);
        ASSERT_NE(m->board, nullptr);
    }

    // Queues one event for finger 0 at a world position, then runs frames so the game can react to
    // it. Without a step the event would not have been played yet when the caller checks.
    void touch(TouchPhase phase, Vec3 world, int frames = 1) {
        eng::Input::injectTouch(0, phase, screenOf(world));
        h.step(frames);
    }
    Vec3 boardCentre() const { return m->board->position(); }
    // A place well away from the board and from every character.
    Vec3 emptySpot() const {
        // 3.6 world units below the board's centre, used as the place to let go when a release
        // must not happen on the board.
        Vec3 b = boardCentre();
        return {b.x, b.y - 3.6f, 0};
    }

    // The character that owns the place now shown, or null if none does. curGameIdx changes after
    // each find, so this has to be asked again for every round.
    HideNSeekPuzzle* hider() const {
        for (auto* p : m->puzzleObjs)
            if (p->boardIdx == m->curGameIdx) return p;
        return nullptr;
    }
    // The first character in the manager's list that does not own the shown place. With nothing
    // changed in between, repeated calls give the same one.
    HideNSeekPuzzle* notHider() const {
        for (auto* p : m->puzzleObjs)
            if (p->boardIdx != m->curGameIdx) return p;
        return nullptr;
    }
    // Picks a character up, carries it over `over` (a frame there for the contact), then to `to`.
    void drag(HideNSeekPuzzle* p, Vec3 over, Vec3 to) {
        // The whole drag takes 1 + 2 + 2 + 1 = 6 frames. The stop at `over` gives physics time to
        // report the contact before the finger goes on, and the release is played in the last
        // frame.
        touch(TouchPhase::Began, p->object()->position());
        touch(TouchPhase::Moved, over, 2);
        touch(TouchPhase::Moved, to, 2);
        touch(TouchPhase::Ended, to);
    }
    // One complete find, released on the board itself. It returns in the frame of the release,
    // when the celebration has just begun, so callers must step through that before the next find.
    void find() {
        HideNSeekPuzzle* p = hider();
        ASSERT_NE(p, nullptr);
        drag(p, boardCentre(), boardCentre());
    }

    std::vector<std::string> scenes() const { return testsupport::scenesLoaded(opened); }
    // The state on animator layer 0, or an empty string for a character without an animator, so a
    // comparison fails instead of crashing.
    static std::string state(HideNSeekPuzzle* p) { return p->anim ? p->anim->getCurrentStateName(0) : ""; }
    // Whether the collider can be hit at present. The celebration lock and the glide home both
    // show here, which is how the tests tell who may be picked up.
    static bool pickable(HideNSeekPuzzle* p) { return p->m_collider2D && p->m_collider2D->isLive(); }
    // Counts the children's own active flags, so a hidden parent would not change the number.
    int shownPlaces() const {
        int n = 0;
        for (auto* c : m->board->children()) n += c->activeSelf() ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST_F(HideNSeekTest, EachThemeOpensItsBoardMusicAndEventsWithSixCharactersClearOfTheBoard) {
    struct Row {
        int theme;
        const char* board;
        const char* music;
        const char* resType;
    };
    const Row rows[] = {{0, "sea", "bgm_sea animals", "sea_animals"},          {1, "cheetah", "bgm_animals", "animals"},
                        {2, "kidscafe", "bgm_kids palyroom", "kids_palyroom"}, {3, "market", "bgm_market", "market"},
                        {4, "halloween", "bgm_halloween", "halloween"},        {5, "xmas", "bgm_christmas", "xmas"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.board);
        // All six themes run in one engine. open() moves the marks each time, so the counts of one
        // below belong to the current theme alone.
        open(r.theme);
        EXPECT_EQ(m->canvasObj->name(), std::string("Canvas_hide_seek_") + r.board);
        EXPECT_EQ(sounds(std::string("Sounds/Update/hidenseek/") + r.music), 1);
        auto plays = analytics("game_play");
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_EQ(plays[0]["gameType"], "HideNSeek");
        EXPECT_EQ(plays[0]["resType"], r.resType);
        auto views = analytics("screen_view");
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(views[0]["screen_name"], "HideNSeekGame");

        // Six hiding places, one shown; each character owns one place and starts away from the board.
        ASSERT_EQ(m->board->childCount(), 6);
        EXPECT_EQ(shownPlaces(), 1);
        EXPECT_TRUE(m->board->child(m->curGameIdx)->activeSelf());
        EXPECT_EQ(m->hideNSeekBoard->boardIdx, m->curGameIdx);
        // Six characters are inserted, so the set can equal 0 to 5 only if no two of them own the
        // same place.
        std::set<int> owners;
        eng::Rect area = m->board->getComponent<eng::Collider2D>()->worldBounds();
        for (auto* p : m->puzzleObjs) {
            owners.insert(p->boardIdx);
            eng::Rect r2 = p->m_collider2D->worldBounds();
            // The strict comparisons let edges touch: a character whose right side is at 2.0 does
            // not overlap a board that starts at 2.0.
            bool overlaps =
                r2.x < area.x + area.w && area.x < r2.x + r2.w && r2.y < area.y + area.h && area.y < r2.y + r2.h;
            EXPECT_FALSE(overlaps) << p->object()->name();
            EXPECT_TRUE(pickable(p));
            ASSERT_NE(p->glowObj, nullptr);
            EXPECT_FALSE(p->glowObj->activeSelf());
            auto* picture = p->object()->child(0)->find("Picture");
            ASSERT_NE(picture, nullptr);
            auto* img = picture->getComponent<eng::Image>();
            ASSERT_TRUE(img && img->sprite) << p->object()->name();
            EXPECT_EQ(img->sprite->resourcePath(), "Images/creatures/" + p->object()->name());
        }
        EXPECT_EQ(owners, (std::set<int>{0, 1, 2, 3, 4, 5}));
    }
}

TEST_F(HideNSeekTest, AnUnknownThemeValuePlaysTheFirstTheme) {
    // -1 is outside the themes 0 to 5. It must end up as index 0 in the manager too, not merely
    // show the first board.
    open(-1);
    EXPECT_EQ(m->m_gameIndex, 0);
    EXPECT_EQ(m->canvasObj->name(), "Canvas_hide_seek_sea");
    EXPECT_EQ(analytics("game_play").at(0)["resType"], "sea_animals");
}

TEST_F(HideNSeekTest, AHeldCharacterGlowsFreezesAndFollowsTheFinger) {
    open(0);
    HideNSeekPuzzle* p = notHider();
    touch(TouchPhase::Began, p->object()->position());
    EXPECT_TRUE(p->isTouch);
    EXPECT_TRUE(p->glowObj->activeSelf());
    EXPECT_EQ(state(p), "stop");
    EXPECT_EQ(sounds("Sounds/pickup"), 1);
    // The attention hop never picks a held character.
    h.step(3 * kSecond);
    // Three seconds give the hop time to come round while the finger stays down; the frozen state
    // must survive it.
    EXPECT_EQ(state(p), "stop");
    Vec3 spot = emptySpot();
    touch(TouchPhase::Moved, spot);
    // The object's centre goes to the finger in the same frame, within 0.01 units for the
    // conversion to the screen and back.
    EXPECT_NEAR(p->object()->position().x, spot.x, 0.01f);
    EXPECT_NEAR(p->object()->position().y, spot.y, 0.01f);
    touch(TouchPhase::Ended, spot);
    EXPECT_FALSE(p->glowObj->activeSelf());
}

TEST_F(HideNSeekTest, TheRightCharacterCountsWhereverItIsReleasedAfterTouchingItsPlace) {
    open(2);
    HideNSeekPuzzle* p = hider();
    int first = m->curGameIdx;
    // Released far from the board on purpose: the contact made on the way is what counts, not the
    // place of the release.
    drag(p, boardCentre(), emptySpot());
    EXPECT_EQ(m->correctCnt, 1);
    // An exact comparison, since a found character is put straight back at its start, unlike a
    // wrong one, which glides.
    EXPECT_EQ(p->object()->localPosition(), p->oldPos);
    EXPECT_EQ(state(p), "right");
    EXPECT_EQ(sounds("Sounds/cheer"), 1);
    EXPECT_EQ(sounds("Sounds/wrong"), 0);
    EXPECT_EQ(eng::World::current()->findWithTag("RightObj")->getComponent<eng::Animator>()->getCurrentStateName(0),
              "right");
    EXPECT_NE(eng::World::current()->find("FindSparkle"), nullptr);

    // Locked for the 2 s celebration: nobody can be picked up.
    for (auto* q : m->puzzleObjs) EXPECT_FALSE(pickable(q));
    HideNSeekPuzzle* other = notHider();
    touch(TouchPhase::Began, other->object()->position());
    EXPECT_FALSE(other->isTouch);
    touch(TouchPhase::Ended, other->object()->position());
    // The other character's touch took 2 frames, so this reaches frame 114 of the 120 of the
    // celebration, and the lock must still hold. The 10 frames after it reach 124, past the end.
    h.step(2 * kSecond - 8);
    EXPECT_EQ(m->curGameIdx, first);
    EXPECT_TRUE(m->IsLocked());

    h.step(10);
    EXPECT_FALSE(m->IsLocked());
    EXPECT_NE(m->curGameIdx, first);
    EXPECT_EQ(shownPlaces(), 1);
    for (auto* q : m->puzzleObjs) EXPECT_TRUE(pickable(q));
    EXPECT_EQ(eng::World::current()->find("FindSparkle"), nullptr);
}

TEST_F(HideNSeekTest, AWrongCharacterGlidesHomeInOneSecondAndCannotBePickedMeanwhile) {
    open(1);
    HideNSeekPuzzle* p = notHider();
    Vec3 home = p->object()->localPosition();
    drag(p, boardCentre(), boardCentre());
    // The length of one frame of the glide, measured from where the character was dropped: 600
    // units away would give 600 / 60 = 10 a frame. It is the tolerance for the arrival below.
    float step = Vec2::distance(p->object()->localPosition().xy(), home.xy()) / kSecond;
    EXPECT_EQ(m->correctCnt, 0);
    EXPECT_EQ(sounds("Sounds/wrong"), 1);
    EXPECT_EQ(state(p), "wrong");
    EXPECT_TRUE(p->touchBen);
    EXPECT_FALSE(pickable(p));

    h.step(kSecond / 2);
    Vec2 mid = p->object()->localPosition().xy();
    // Half-way through, it must still be clearly on its way; a jump straight home would give a
    // distance near zero.
    EXPECT_GT(Vec2::distance(mid, home.xy()), 100.0f);
    touch(TouchPhase::Began, p->object()->position());
    EXPECT_FALSE(p->isTouch);
    touch(TouchPhase::Ended, p->object()->position());

    // 30 + 2 + 30 = 62 frames since the drop, the 2 being the attempted touch, so the 60 frames of
    // the glide are over.
    h.step(kSecond / 2);
    EXPECT_FALSE(p->touchBen);
    EXPECT_TRUE(pickable(p));
    // Home, up to one frame's step (the glide is not snapped).
    EXPECT_LT(Vec2::distance(p->object()->localPosition().xy(), home.xy()), 2 * step);
    EXPECT_EQ(sounds("Sounds/wrong"), 1);
    touch(TouchPhase::Began, p->object()->position());
    EXPECT_TRUE(p->isTouch);
}

TEST_F(HideNSeekTest, AGlideHomeEndingDuringACelebrationLeavesTheCharacterLocked) {
    open(3);
    HideNSeekPuzzle* wrong = notHider();
    drag(wrong, boardCentre(), boardCentre());
    ASSERT_TRUE(wrong->touchBen);
    // The find takes 6 frames, so the glide started about 6 frames before the celebration and ends
    // well inside it. The end of the glide must not unlock the character by itself.
    find();
    ASSERT_EQ(m->correctCnt, 1);
    h.step(kSecond);  // the glide has ended, the celebration has not
    EXPECT_FALSE(wrong->touchBen);
    EXPECT_FALSE(pickable(wrong));
    // Now 120 frames after the find, the end of the celebration unlocks this character along with
    // the others.
    h.step(kSecond);
    EXPECT_TRUE(pickable(wrong));
}

TEST_F(HideNSeekTest, LosingFocusReleasesOnlyTheHeldCharacterAndCountsAFindOnce) {
    open(4);
    // Nothing held: nobody reacts.
    h.engine().setFocused(false);
    h.step();
    h.engine().setFocused(true);
    h.step();
    EXPECT_EQ(sounds("Sounds/wrong"), 0);
    for (auto* p : m->puzzleObjs) EXPECT_FALSE(p->touchBen);

    // Holding the right one over its place: the focus loss drops it there.
    HideNSeekPuzzle* p = hider();
    touch(TouchPhase::Began, p->object()->position());
    touch(TouchPhase::Moved, boardCentre(), 2);
    // The finger is still down here, so the drop comes from the focus loss alone.
    h.engine().setFocused(false);
    h.step();
    EXPECT_EQ(m->correctCnt, 1);
    EXPECT_FALSE(p->isTouch);
    // The finger lifting later, and a second focus loss, change nothing.
    touch(TouchPhase::Moved, emptySpot());
    touch(TouchPhase::Ended, emptySpot());
    h.engine().setFocused(true);
    h.step();
    h.engine().setFocused(false);
    h.step();
    EXPECT_EQ(m->correctCnt, 1);
    EXPECT_EQ(sounds("Sounds/cheer"), 1);
    EXPECT_EQ(sounds("Sounds/wrong"), 0);
    // The finger moved on to the empty spot after the drop, yet the character stayed home: it no
    // longer follows that touch.
    EXPECT_EQ(p->object()->localPosition(), p->oldPos);
}

TEST_F(HideNSeekTest, ThreeFindsOfThreeDifferentPlacesShowThePraiseAndOpenTheNextTheme) {
    // Theme 5 is the last and must wrap round to 0, while 2 simply goes on to 3.
    for (int theme : {5, 2}) {
        SCOPED_TRACE(theme);
        open(theme);
        std::set<int> shown;
        for (int k = 0; k < 3; ++k) {
            shown.insert(m->curGameIdx);
            find();
            // 122 frames, just past the 120 of the celebration, so that the next place is shown
            // and its hider can be picked up.
            h.step(2 * kSecond + 2);
        }
        EXPECT_EQ(shown.size(), 3u);
        EXPECT_EQ(m->idxCheck.size(), 3u);
        EXPECT_EQ(m->correctCnt, 3);
        SceneObject* praise = eng::World::current()->find("Canvas/Praise");
        EXPECT_EQ(praise, nullptr);  // not yet: 1.5 s after the celebration
        // 122 + 90 = 212 frames after the last find, just past the 120 + 90 = 210 at which the
        // praise is due.
        h.step(kSecond + kSecond / 2);
        praise = eng::World::current()->find("Canvas/Praise");
        ASSERT_NE(praise, nullptr);
        EXPECT_TRUE(praise->activeInHierarchy());
        EXPECT_TRUE(scenes().empty());
        h.step(3 * kSecond + 2);
        // The next theme is the same scene loaded once more; only the index kept in GameData tells
        // the two apart.
        ASSERT_EQ(scenes(), std::vector<std::string>{"HideNSeekScene"});
        EXPECT_EQ(GameData::hideNSeekPuzzleIdx, theme == 5 ? 0 : theme + 1);
    }
}

// A tap is no drop: the character stands where it stood, with no "wrong" from anyone, and can be
// picked again at once. The kit sees the board as the hider's place only, and carries it there.
TEST_F(HideNSeekTest, ATappedCharacterIsNoWrongDrop) {
    open(3);
    HideNSeekPuzzle* p = notHider();
    const Vec3 home = p->object()->localPosition();
    touch(TouchPhase::Began, p->object()->position());
    touch(TouchPhase::Ended, p->object()->position());
    EXPECT_EQ(sounds("Sounds/wrong"), 0);
    EXPECT_FALSE(p->touchBen);
    EXPECT_TRUE(pickable(p));
    EXPECT_EQ(p->object()->localPosition(), home);
    // Two more frames, so that a reaction arriving late would be noticed as well.
    h.step(2);
    EXPECT_NE(state(p), "wrong");
    EXPECT_EQ(kit::RightPlace(*p), nullptr);
    EXPECT_EQ(kit::RightPlace(*hider()), kit::PlaceOn(m->board));

    // Carried by code onto the board, the hider is found as with a finger.
    m->startRoutine(kit::PutOn(hider(), kit::ComponentOf(*kit::PlaceOn(m->board))));
    h.step(10);
    EXPECT_EQ(m->correctCnt, 1);
    EXPECT_EQ(sounds("Sounds/cheer"), 1);
    EXPECT_TRUE(m->IsLocked());
}

// During a find's celebration the attention hop goes on, the found character included.
TEST_F(HideNSeekTest, TheAttentionHopGoesOnDuringTheCelebration) {
    open(4);
    HideNSeekPuzzle* p = hider();
    drag(p, boardCentre(), emptySpot());
    ASSERT_TRUE(m->IsLocked());
    ASSERT_EQ(state(p), "right");
    bool hopped = false;
    // Each pass forces a hop, which may go to another character, so up to 60 are tried. That is
    // half of the 120-frame celebration, and the loop also stops if the lock ends.
    for (int i = 0; i < 60 && !hopped && m->IsLocked(); ++i) {
        m->elapsedTime = 10;  // the next frame hops
        h.step();
        hopped = state(p) == "idle";
    }
    EXPECT_TRUE(hopped);
    // Still locked, so the idle state came from a hop and not from the end of the celebration.
    EXPECT_TRUE(m->IsLocked());
}

TEST_F(HideNSeekTest, HomeGoesBackToTheThemeMenu) {
    open(0);
    SceneObject* home = eng::World::current()->find("Canvas/Home");
    ASSERT_NE(home, nullptr);
    auto r = h.engine().screenRectOf(home);
    ASSERT_TRUE(r);
    // The rectangle is in screen coordinates and injected touches use input coordinates, so the
    // centre has to be converted first.
    Vec2 c = testsupport::inputOf(r->center());
    eng::Input::injectTouch(0, TouchPhase::Began, c);
    h.step();
    eng::Input::injectTouch(0, TouchPhase::Ended, c);
    h.step(3);
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "SubHideNSeekScene") << "at once, not behind the loading screen";
    h.step(3 * kSecond);
    EXPECT_EQ(sounds("Sounds/mover"), 1);
    auto s = scenes();
    // Searched for rather than compared with a whole list, so another scene loaded on the way does
    // not matter.
    EXPECT_NE(std::find(s.begin(), s.end(), "SubHideNSeekScene"), s.end());
}
